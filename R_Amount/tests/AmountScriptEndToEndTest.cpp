// Client reports end to end: the host console runs a script that opens
// Qel_Amount on a demo database, marks every client, runs a report and saves
// it; the workbooks, read back with openpyxl, hold per-client and overall
// totals equal to direct sums over the demo tables. Report 0 in both forms
// under the C and the Russian locale; the turnover by cards without the
// service detail, by points of service with it, and the current bonus on the
// private persons' cards without it, under the Russian locale; and report 0
// in e-mail mode, each client's workbook sent to a loopback SMTP server at the
// client's own addresses.

#include "../../QEL_FormReposit/tests/PluginScriptRun.h"

#include <QDir>
#include <QMap>
#include <QRegularExpression>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The client footers ("Итого") and the overall total ("Итого по отчёту") of a
// column (1-based).
QJsonObject Totals(const QString &fileName, int column)
{
    const QString script = QStringLiteral(
        "import json, sys, openpyxl\n"
        "ws = openpyxl.load_workbook(open(sys.argv[1], 'rb')).worksheets[0]\n"
        "col = int(sys.argv[2])\n"
        "footers = []\n"
        "overall = None\n"
        "lines = 0\n"
        "for row in ws.iter_rows(min_col=1, max_col=col, values_only=True):\n"
        "    if row[0] == 'Итого': footers.append(row[col - 1])\n"
        "    elif row[0] == 'Итого по отчёту': overall = row[col - 1]\n"
        "    elif isinstance(row[0], str) and row[0].startswith('['): lines += 1\n"
        "print(json.dumps({'footers': footers, 'overall': overall, 'lines': lines}, default=str))\n");
    return PythonJson(script, {fileName, QString::number(column)}).object();
}

// Every row of the first sheet, values only (null for an empty cell).
QJsonArray SheetRows(const QString &fileName)
{
    const QString script = QStringLiteral(
        "import json, sys, openpyxl\n"
        "ws = openpyxl.load_workbook(open(sys.argv[1], 'rb')).worksheets[0]\n"
        "print(json.dumps([list(r) for r in ws.iter_rows(values_only=True)], default=str))\n");
    return PythonJson(script, {fileName}).array();
}

// The first column of every row of a query, as numbers.
QList<double> SqlColumn(const QString &db, const QString &sql)
{
    QList<double> values;
    for (const QStringList &cells : ServerRows(db, sql))
        values << cells.value(0).toDouble();
    return values;
}

QList<double> Sorted(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values;
}

void ExpectSameValues(const QList<double> &actual, const QList<double> &expected, const char *what)
{
    const QList<double> a = Sorted(actual), e = Sorted(expected);
    ASSERT_EQ(a.size(), e.size()) << what;
    for (qsizetype i = 0; i < a.size(); ++i)
        EXPECT_NEAR(a.at(i), e.at(i), 0.011) << what << " #" << i;
}

QString Cell(const QJsonArray &row, int column)
{
    return column < row.size() ? row.at(column).toVariant().toString() : QString();
}

double Number(const QJsonArray &row, int column)
{
    return column < row.size() ? row.at(column).toDouble() : 0.0;
}

bool IsNumber(const QJsonArray &row, int column)
{
    return column < row.size() && row.at(column).isDouble();
}

// One console run of the demo database over the first ten days, every client
// of the list marked; `steps` set the report's options. Gives the rows of the
// one workbook it saves.
class AmountConsoleRun : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        s_db = s_dir->filePath(QStringLiteral("demo.db"));
        RunProgram(QStringLiteral(QEL_SERVER_EXE),
                   {QStringLiteral("init"), s_db, QStringLiteral("--demo"), QStringLiteral("--scale"),
                    QStringLiteral("cards=60,pos=6,days=10")},
                   s_dir->path());
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    QJsonArray Run(const QString &name, const QString &steps)
    {
        const QString out = QDir(s_dir->path()).filePath(name);
        QDir().mkpath(out);
        const QString scriptFile =
            WriteScript(QDir(s_dir->path()).filePath(name + QStringLiteral(".qel")),
                        QStringLiteral("open Qel_Amount\n%1mark all\nperiod 2026-11-01 2026-11-10\nmode save\n"
                                       "folder \"%2\"\nrun\nclose\n")
                            .arg(steps, out));
        RunScript(s_db, scriptFile, s_dir->path(), "ru_RU.UTF-8");
        const QStringList files = QDir(out).entryList(QDir::Files);
        EXPECT_EQ(files.size(), 1) << files.join(u' ').toStdString();
        return files.isEmpty() ? QJsonArray() : SheetRows(QDir(out).filePath(files.first()));
    }

    // A sum over the servicing lines of the ten days (without `goods`, the
    // goods lines left out), grouped by `group` (empty: one row).
    QList<double> Lines(const QString &value, const QString &group = QString(), bool goods = true) const
    {
        return SqlColumn(s_db, QStringLiteral("SELECT %1 FROM SERVICING_LINE L JOIN SERVICING SV ON SV.ID = L.ID_SERVICING "
                                              "WHERE L.DATEOF BETWEEN '2026-11-01 00:00:00' AND '2026-11-10 23:59:59' %2 %3")
                                   .arg(value,
                                        goods ? QString()
                                              : QStringLiteral("AND L.ID_SERVICE NOT IN "
                                                               "(SELECT ID FROM SERVICE WHERE SERVICE_TYPE = 'good')"),
                                        group.isEmpty() ? QString() : QStringLiteral("GROUP BY ") + group));
    }

    static QTemporaryDir *s_dir;
    static QString s_db;
};

QTemporaryDir *AmountConsoleRun::s_dir = nullptr;
QString AmountConsoleRun::s_db;

const QString kAfter = QStringLiteral("ROUND(SUM(L.AFTER_SUMPRICE), 2)");

// "Оборот по картам" without the service detail: a line per card (its number in
// column A), a footer per client and the report's total in column I; the
// goods lines left out, as this form has no goods choice.
TEST_F(AmountConsoleRun, TurnoverByCardsWithoutServiceDetail)
{
    const QJsonArray rows = Run(QStringLiteral("cards"), QStringLiteral("tick \"Оборот по картам\"\n"));
    QList<double> footers, cards;
    double overall = 0;
    bool summary = false;
    for (const QJsonValue &value : rows) {
        const QJsonArray row = value.toArray();
        if (Cell(row, 0) == QStringLiteral("Итого"))
            footers << Number(row, 8);
        else if (Cell(row, 0) == QStringLiteral("Итого по отчёту"))
            overall = Number(row, 8), summary = true;
        else if (IsNumber(row, 0))
            cards << Number(row, 8);
    }
    ASSERT_TRUE(summary);
    EXPECT_NEAR(overall, Lines(kAfter, QString(), false).value(0), 0.011);
    ExpectSameValues(footers, Lines(kAfter, QStringLiteral("SV.CLIENT_ID"), false), "client footers");
    ExpectSameValues(cards, Lines(kAfter, QStringLiteral("L.CARD"), false), "card lines");
}

// "Оборот по ТО" with the service detail and goods transactions counted: within
// each client a header per point of service, a line per service (code text in
// B, servicings in F) and the point's footer; then the client's footer; the
// report's total in column J.
TEST_F(AmountConsoleRun, TurnoverByPointsOfServiceWithServiceDetail)
{
    const QJsonArray rows =
        Run(QStringLiteral("pos"), QStringLiteral("tick \"Оборот по ТО\"\nset ChBoxSRVDetail2 1\nset chkUseIBSTrn4 1\n"));
    QList<double> pointFooters, clientFooters, lines, servicings;
    double overall = 0;
    bool summary = false, afterFooter = false;
    for (const QJsonValue &value : rows) {
        const QJsonArray row = value.toArray();
        const QString a = Cell(row, 0);
        if (a == QStringLiteral("Итого")) {
            (afterFooter ? clientFooters : pointFooters) << Number(row, 9);
            afterFooter = true;
            continue;
        }
        if (a == QStringLiteral("Итого по отчёту"))
            overall = Number(row, 9), summary = true;
        else if (a.isEmpty() && !Cell(row, 1).isEmpty())
            lines << Number(row, 9), servicings << Number(row, 5);
        if (!a.isEmpty() || !Cell(row, 1).isEmpty())
            afterFooter = false;
    }
    ASSERT_TRUE(summary);
    EXPECT_NEAR(overall, Lines(kAfter).value(0), 0.011);
    ExpectSameValues(clientFooters, Lines(kAfter, QStringLiteral("SV.CLIENT_ID")), "client footers");
    ExpectSameValues(pointFooters, Lines(kAfter, QStringLiteral("SV.CLIENT_ID, L.ID_POS")), "point footers");
    ExpectSameValues(lines, Lines(kAfter, QStringLiteral("SV.CLIENT_ID, L.ID_POS, L.ID_SERVICE")), "service lines");
    ExpectSameValues(servicings, Lines(QStringLiteral("COUNT(DISTINCT L.ID_SERVICING)"),
                                       QStringLiteral("SV.CLIENT_ID, L.ID_POS, L.ID_SERVICE")),
                     "servicings per service");
}

// "Текущий остаток на картах ЧЛ" without the service detail, over the private
// persons: a line per card (number in E, current bonus in F, 1 or 0 in G).
TEST_F(AmountConsoleRun, CurrentBonusOnPrivatePersonsCardsWithoutServiceDetail)
{
    const QJsonArray rows = Run(QStringLiteral("bonus"), QStringLiteral("set SelectionBoxWho \"Частные лица\"\n"
                                                                        "tick \"Текущий остаток на картах ЧЛ\"\n"));
    QMap<qint64, double> bonus;
    for (qsizetype i = 7; i < rows.size(); ++i) {
        const QJsonArray row = rows.at(i).toArray();
        if (!IsNumber(row, 4))
            continue;
        bonus.insert(qint64(Number(row, 4)), Number(row, 5));
        EXPECT_TRUE(Number(row, 6) == 0 || Number(row, 6) == 1) << Cell(row, 6).toStdString();
    }
    const QString cards = QStringLiteral("FROM CARD K JOIN CLIENT C ON C.ID = K.CLIENT_ID WHERE C.WHO = 0 ORDER BY K.NAME");
    const QList<double> numbers = SqlColumn(s_db, QStringLiteral("SELECT K.NAME ") + cards);
    const QList<double> expected = SqlColumn(s_db, QStringLiteral("SELECT K.CURRENT_BONUS ") + cards);
    ASSERT_EQ(bonus.size(), numbers.size());
    for (qsizetype i = 0; i < numbers.size(); ++i)
        EXPECT_NEAR(bonus.value(qint64(numbers.at(i)), -1), expected.at(i), 0.005) << qint64(numbers.at(i));
    // Private persons with two cards show both.
    EXPECT_GT(SqlColumn(s_db, QStringLiteral("SELECT COUNT(*) FROM (SELECT K.CLIENT_ID FROM CARD K JOIN CLIENT C ON "
                                            "C.ID = K.CLIENT_ID WHERE C.WHO = 0 GROUP BY 1 HAVING COUNT(*) = 2)"))
                  .value(0),
              1);
}

QString ScriptWord(QString text)
{
    return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// E-mail mode with each client's own addresses, over three clients: two
// addresses (one comma text), one address, none. `send` delivers each client's
// workbook to the loopback SMTP server, addressed to that client's addresses
// only; the client without an address is listed as refused.
TEST_F(AmountConsoleRun, EMailModeSendsEachClientItsWorkbookAtItsOwnAddresses)
{
    const QList<QStringList> clients = ServerRows(
        s_db, QStringLiteral("SELECT ID, NAME, E_MAIL FROM CLIENT WHERE ID = 1 OR NAME IN ('ООО \"Вектор-Транс\"', "
                             "'ООО \"Тихая гавань\"') ORDER BY ID"));
    ASSERT_EQ(clients.size(), 3);
    QMap<QString, QStringList> byAddresses; // sorted addresses -> the client's ID and name
    QString refused;
    QStringList names;
    for (const QStringList &client : clients) {
        ASSERT_EQ(client.size(), 3);
        names << ScriptWord(client.at(1));
        if (client.at(2) == QLatin1String("NULL")) {
            refused = client.at(1);
            continue;
        }
        QStringList addresses = client.at(2).split(u',');
        addresses.sort();
        byAddresses.insert(addresses.join(u','), {client.at(0), client.at(1)});
    }
    ASSERT_FALSE(refused.isEmpty());
    ASSERT_EQ(byAddresses.size(), 2);
    ASSERT_EQ(byAddresses.firstKey().count(u',') + byAddresses.lastKey().count(u','), 1) << "one client with two addresses";

    TLoopbackSmtp smtp;
    ASSERT_GT(smtp.Port(), 0) << "the loopback SMTP server did not start";
    TConsoleHostFolder host;
    host.UseSmtp(smtp.Port());
    const QString send = QDir(s_dir->path()).filePath(QStringLiteral("send"));
    const QString scriptFile = WriteScript(
        QDir(s_dir->path()).filePath(QStringLiteral("mail.qel")),
        QStringLiteral("open Qel_Amount\nmark %1\nperiod 2026-11-01 2026-11-10\ntick \"Оборот по обслуживанию\"\n"
                       "mode email\nfolder \"%2\"\nset chkCurrentAddress 1\nrun\nanswer yes\nsend\nclose\n")
            .arg(names.join(u' '), send));
    const QString out = RunScript(s_db, scriptFile, s_dir->path(), host, "ru_RU.UTF-8");
    EXPECT_TRUE(out.contains(QStringLiteral("mail: 2 sent, 0 not sent"))) << out.toStdString();
    const QString refusals = out.section(QStringLiteral("Отказано в формировании"), 1);
    EXPECT_TRUE(refusals.contains(refused)) << out.toStdString();
    ASSERT_EQ(smtp.MessageCount(), 2) << out.toStdString();
    for (int n = 1; n <= 2; ++n) {
        QStringList recipients = smtp.Recipients(n);
        recipients.sort();
        const QString key = recipients.join(u',');
        ASSERT_TRUE(byAddresses.contains(key)) << key.toStdString();
        const QStringList client = byAddresses.take(key);
        EXPECT_FALSE(refusals.contains(client.at(1))) << client.at(1).toStdString();
        const QString received = QDir(s_dir->path()).filePath(QStringLiteral("received%1").arg(n));
        QDir().mkpath(received);
        const QStringList mail = ReadMail(smtp.Message(n), received);
        const QStringList entries = mail.filter(QRegularExpression(QStringLiteral("^zip:")));
        EXPECT_EQ(entries, QStringList{QStringLiteral("zip:Оборот_по_обслуживанию.xlsx")}) << mail.join(u'\n').toStdString();
        // The workbook holds this client's line only, with the client's total.
        const QJsonArray rows = SheetRows(QDir(received).filePath(QStringLiteral("Оборот_по_обслуживанию.xlsx")));
        QStringList lines;
        double overall = 0;
        for (const QJsonValue &value : rows) {
            const QJsonArray row = value.toArray();
            if (Cell(row, 0).startsWith(u'['))
                lines << Cell(row, 0);
            else if (Cell(row, 0) == QStringLiteral("Итого по отчёту"))
                overall = Number(row, 8);
        }
        EXPECT_EQ(lines, QStringList{QStringLiteral("[%1] %2").arg(client.at(0), client.at(1))});
        // The totals form has no goods choice and leaves the goods lines out.
        EXPECT_NEAR(overall,
                    Lines(kAfter, QStringLiteral("SV.CLIENT_ID HAVING SV.CLIENT_ID = %1").arg(client.at(0)), false).value(0),
                    0.011);
    }
}

TEST(AmountScriptEndToEnd, ClientTurnoverInBothFormsMatchesTheServicingLinesInBothLocales)
{
    QTemporaryDir dir;
    const QString db = InitDemoDatabase(dir);
    // Both forms leave the goods lines out: the totals have no goods choice,
    // and the details run with "Учитывать товарные транзакции" unticked.
    const QString lines = QStringLiteral(" FROM SERVICING_LINE L JOIN SERVICING SV ON SV.ID = L.ID_SERVICING "
                                         "WHERE L.DATEOF BETWEEN '2026-11-01 00:00:00' AND '2026-11-10 23:59:59' "
                                         "AND L.ID_SERVICE NOT IN (SELECT ID FROM SERVICE WHERE SERVICE_TYPE = 'good')");
    const double total = ServerValue(db, QStringLiteral("SELECT ROUND(SUM(L.AFTER_SUMPRICE), 2)") + lines);
    const int clients = int(ServerValue(db, QStringLiteral("SELECT COUNT(DISTINCT SV.CLIENT_ID)") + lines));
    const int allClients = int(ServerValue(db, QStringLiteral("SELECT COUNT(*) FROM CLIENT")));
    ASSERT_GT(total, 0);
    for (const QByteArray &locale : {QByteArray("C"), QByteArray("ru_RU.UTF-8")}) {
        for (const bool details : {false, true}) {
            SCOPED_TRACE(locale.toStdString() + (details ? " details" : " totals"));
            const QString out =
                QDir(dir.path()).filePath(QStringLiteral("out-%1-%2").arg(QString::fromLatin1(locale)).arg(details));
            QDir().mkpath(out);
            const QString scriptFile =
                WriteScript(QDir(dir.path()).filePath(QStringLiteral("run.qel")),
                            QStringLiteral("open Qel_Amount\nmark all\nperiod 2026-11-01 2026-11-10\n"
                                           "tick \"Оборот по обслуживанию\"\n%1set ChBoxSumAmount1 1\nmode save\n"
                                           "folder \"%2\"\nrun\nclose\n")
                                .arg(details ? QStringLiteral("set ChBoxTurnOverTotal 0\n") : QString(), out));
            RunScript(db, scriptFile, dir.path(), locale);
            const QStringList files = QDir(out).entryList(QDir::Files);
            ASSERT_EQ(files.size(), 1);
            // Column P of the details (after the discount), column I of the totals.
            const QJsonObject totals = Totals(QDir(out).filePath(files.first()), details ? 16 : 9);
            EXPECT_NEAR(totals.value(QStringLiteral("overall")).toDouble(), total, 0.02);
            if (details) {
                double footers = 0;
                for (const QJsonValue &value : totals.value(QStringLiteral("footers")).toArray())
                    footers += value.toDouble();
                EXPECT_NEAR(footers, total, 0.02);
                EXPECT_EQ(totals.value(QStringLiteral("footers")).toArray().size(), clients);
            } else {
                EXPECT_EQ(totals.value(QStringLiteral("lines")).toInt(), allClients) << "a line per client";
            }
        }
    }
}

// The turnover with prize-terminal write-offs (with the table per service)
// and the questionnaire report over every client: the servicing and write-off
// totals, the four counts and the listed card bonuses equal direct SQL over the
// demo tables, under the C and the Russian locale.
TEST(AmountScriptEndToEnd, PrizeTurnoverAndQuestionnaireMatchTheDemoTablesInBothLocales)
{
    QTemporaryDir dir;
    const QString db = InitDemoDatabase(dir);
    const QString period = QStringLiteral("BETWEEN '2026-11-01 00:00:00' AND '2026-11-10 23:59:59'");
    const QString lines = QStringLiteral(" FROM SERVICING_LINE L WHERE L.DATEOF ") + period;
    const QString prizes = QStringLiteral(" FROM BONUS_MOVE B JOIN TERMINAL T ON T.ID = B.TERMINAL AND T.IS_PRIZE = 1 "
                                          "WHERE B.KIND = 2 AND B.ID_SERVICING IS NULL AND B.DATEOF ") + period;
    const double after = ServerValue(db, QStringLiteral("SELECT ROUND(SUM(L.AFTER_SUMPRICE), 2)") + lines);
    const double accrued = ServerValue(db, QStringLiteral("SELECT ROUND(SUM(L.BONUS_ACCRUED), 2)") + lines);
    const int lineCount = int(ServerValue(db, QStringLiteral("SELECT COUNT(*)") + lines));
    const int cards = int(ServerValue(db, QStringLiteral("SELECT COUNT(DISTINCT L.CARD)") + lines));
    const double prized = ServerValue(db, QStringLiteral("SELECT ROUND(SUM(B.AMOUNT), 2)") + prizes);
    const int prizeCount = int(ServerValue(db, QStringLiteral("SELECT COUNT(*)") + prizes));
    const int prizeCards = int(ServerValue(db, QStringLiteral("SELECT COUNT(DISTINCT B.CARD)") + prizes));
    const double bonus =
        ServerValue(db, QStringLiteral("SELECT ROUND(SUM(B.AMOUNT), 2) FROM BONUS_MOVE B WHERE B.KIND = 1 "
                                       "AND B.DATEOF ")
                            + period);
    ASSERT_GT(lineCount, 0);
    ASSERT_GT(prizeCount, 0);
    const QString script = QStringLiteral(
        "import json, sys, openpyxl\n"
        "out = {}\n"
        "for name in sys.argv[1:]:\n"
        "    ws = openpyxl.load_workbook(open(name, 'rb')).worksheets[0]\n"
        "    rows = {r[0].row: [c.value for c in r] for r in ws.iter_rows(min_col=1, max_col=17)}\n"
        "    title = rows.get(1, [None])[0]\n"
        "    found = {}\n"
        "    for n, r in rows.items():\n"
        "        if r[0] == 'Итого по обслуживаниям': found['trn'] = r; found['trnCards'] = rows[n + 1][4]; found['trnCount'] = rows[n + 2][4]\n"
        "        if r[0] == 'Итого списано на призовых терминалах': found['prize'] = r; found['prizeCards'] = rows[n + 1][4]; found['prizeCount'] = rows[n + 2][4]\n"
        "        if r[0] == 'Итого': found['total'] = r\n"
        "    out[title] = found\n"
        "print(json.dumps(out, default=str))\n");
    for (const QByteArray &locale : {QByteArray("C"), QByteArray("ru_RU.UTF-8")}) {
        SCOPED_TRACE(locale.toStdString());
        const QString out = QDir(dir.path()).filePath(QStringLiteral("prize-") + QString::fromLatin1(locale));
        QDir().mkpath(out);
        const QString scriptFile = WriteScript(
            QDir(dir.path()).filePath(QStringLiteral("prize.qel")),
            QStringLiteral("open Qel_Amount\nmark all\nperiod 2026-11-01 2026-11-10\n"
                           "tick \"Оборот по обслуживанию с учетом списаний на призовых терминалах\" "
                           "\"Бонусы по картам и анкетные данные клиентов\"\n"
                           "set ChBoxSumAmount3 1\nset ChBoxSRVTotal1 1\nmode save\nfolder \"%1\"\nrun\nclose\n")
                .arg(out));
        RunScript(db, scriptFile, dir.path(), locale);
        QStringList files;
        for (const QString &file : QDir(out).entryList(QDir::Files))
            files << QDir(out).filePath(file);
        ASSERT_EQ(files.size(), 2);
        const QJsonObject books = PythonJson(script, files).object();
        ASSERT_FALSE(books.isEmpty());
        QJsonObject prize;
        QJsonObject forms;
        for (auto it = books.begin(); it != books.end(); ++it)
            (it.value().toObject().contains(QStringLiteral("trn")) ? prize : forms) = it.value().toObject();
        const QJsonArray trn = prize.value(QStringLiteral("trn")).toArray();
        const QJsonArray written = prize.value(QStringLiteral("prize")).toArray();
        ASSERT_EQ(trn.size(), 17);
        ASSERT_EQ(written.size(), 17);
        // Columns M to P: before discount, discount, after discount, bonus.
        EXPECT_NEAR(trn.at(14).toDouble(), after, 0.02);
        EXPECT_NEAR(trn.at(15).toDouble(), accrued, 0.02);
        EXPECT_NEAR(written.at(12).toDouble(), prized, 0.02);
        EXPECT_NEAR(written.at(15).toDouble(), -prized, 0.02);
        EXPECT_EQ(prize.value(QStringLiteral("trnCount")).toVariant().toInt(), lineCount);
        EXPECT_EQ(prize.value(QStringLiteral("trnCards")).toVariant().toInt(), cards);
        EXPECT_EQ(prize.value(QStringLiteral("prizeCount")).toVariant().toInt(), prizeCount);
        EXPECT_EQ(prize.value(QStringLiteral("prizeCards")).toVariant().toInt(), prizeCards);
        // The questionnaire's total of the card bonuses (column D).
        EXPECT_NEAR(forms.value(QStringLiteral("total")).toArray().at(3).toDouble(), bonus, 0.02);
    }
}

} // namespace
