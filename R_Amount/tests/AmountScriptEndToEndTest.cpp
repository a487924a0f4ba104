// Client reports end to end: the host console runs a script that opens
// Qel_Amount on a demo database, marks every client, runs a report and saves
// it; the workbooks, read back with openpyxl, hold per-client and overall
// totals equal to direct sums over the demo tables. Report 0 in both forms
// under the C and the Russian locale; the turnover by cards without the
// service detail, by points of service with it, and the current bonus on the
// private persons' cards without it, under the Russian locale.

#include "../../host/tests/ConsoleHostFolder.h"

#include <QDir>
#include <QMap>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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
    QProcess python;
    python.start(QStringLiteral(QEL_SYSTEM_PYTHON), {QStringLiteral("-c"), script, fileName, QString::number(column)});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

double SqlValue(const QString &db, const QString &sql)
{
    QProcess server;
    server.start(QStringLiteral(QEL_SERVER_EXE), {QStringLiteral("sql"), db, sql});
    server.waitForFinished(60000);
    const QStringList lines = QString::fromUtf8(server.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? -1 : lines.last().trimmed().toDouble();
}

// Every row of the first sheet, values only (null for an empty cell).
QJsonArray SheetRows(const QString &fileName)
{
    const QString script = QStringLiteral(
        "import json, sys, openpyxl\n"
        "ws = openpyxl.load_workbook(open(sys.argv[1], 'rb')).worksheets[0]\n"
        "print(json.dumps([list(r) for r in ws.iter_rows(values_only=True)], default=str))\n");
    QProcess python;
    python.start(QStringLiteral(QEL_SYSTEM_PYTHON), {QStringLiteral("-c"), script, fileName});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

// The first column of every row of a query, as numbers.
QList<double> SqlColumn(const QString &db, const QString &sql)
{
    QProcess server;
    server.start(QStringLiteral(QEL_SERVER_EXE), {QStringLiteral("sql"), db, sql});
    server.waitForFinished(60000);
    QStringList lines = QString::fromUtf8(server.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QList<double> values;
    for (qsizetype i = 1; i < lines.size(); ++i)
        values << lines.at(i).section(u'|', 0, 0).trimmed().toDouble();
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
        QFile scriptFile(QDir(s_dir->path()).filePath(name + QStringLiteral(".qel")));
        EXPECT_TRUE(scriptFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        scriptFile.write(QStringLiteral("open Qel_Amount\n%1mark all\nperiod 2026-11-01 2026-11-10\nmode save\n"
                                        "folder \"%2\"\nrun\nclose\n")
                             .arg(steps, out)
                             .toUtf8());
        scriptFile.close();
        RunProgram(QStringLiteral(QEL_CONSOLE_EXE), {QStringLiteral("--db"), s_db, QStringLiteral("--script"), scriptFile.fileName()},
                   s_dir->path(), "ru_RU.UTF-8");
        const QStringList files = QDir(out).entryList(QDir::Files);
        EXPECT_EQ(files.size(), 1) << files.join(u' ').toStdString();
        return files.isEmpty() ? QJsonArray() : SheetRows(QDir(out).filePath(files.first()));
    }

    // A sum over the servicing lines of the ten days, grouped by `group`
    // (empty: one row).
    QList<double> Lines(const QString &value, const QString &group = QString()) const
    {
        return SqlColumn(s_db, QStringLiteral("SELECT %1 FROM SERVICING_LINE L JOIN SERVICING SV ON SV.ID = L.ID_SERVICING "
                                              "WHERE L.DATEOF BETWEEN '2026-11-01 00:00:00' AND '2026-11-10 23:59:59' %2")
                                   .arg(value, group.isEmpty() ? QString() : QStringLiteral("GROUP BY ") + group));
    }

    static QTemporaryDir *s_dir;
    static QString s_db;
};

QTemporaryDir *AmountConsoleRun::s_dir = nullptr;
QString AmountConsoleRun::s_db;

const QString kAfter = QStringLiteral("ROUND(SUM(L.AFTER_SUMPRICE), 2)");

// "Оборот по картам" without the service detail: a line per card (its number in
// column A), a footer per client and the report's total in column I.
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
    EXPECT_NEAR(overall, Lines(kAfter).value(0), 0.011);
    ExpectSameValues(footers, Lines(kAfter, QStringLiteral("SV.CLIENT_ID")), "client footers");
    ExpectSameValues(cards, Lines(kAfter, QStringLiteral("L.CARD")), "card lines");
}

// "Оборот по ТО" with the service detail: within each client a header per point
// of service, a line per service (code text in B, servicings in F) and the point's
// footer; then the client's footer; the report's total in column J.
TEST_F(AmountConsoleRun, TurnoverByPointsOfServiceWithServiceDetail)
{
    const QJsonArray rows =
        Run(QStringLiteral("pos"), QStringLiteral("tick \"Оборот по ТО\"\nset ChBoxSRVDetail2 1\n"));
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

TEST(AmountScriptEndToEnd, ClientTurnoverInBothFormsMatchesTheServicingLinesInBothLocales)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("demo.db"));
    RunProgram(QStringLiteral(QEL_SERVER_EXE),
               {QStringLiteral("init"), db, QStringLiteral("--demo"), QStringLiteral("--scale"),
                QStringLiteral("cards=60,pos=6,days=10")},
               dir.path());
    const QString lines = QStringLiteral(" FROM SERVICING_LINE L JOIN SERVICING SV ON SV.ID = L.ID_SERVICING "
                                         "WHERE L.DATEOF BETWEEN '2026-11-01 00:00:00' AND '2026-11-10 23:59:59'");
    const double total = SqlValue(db, QStringLiteral("SELECT ROUND(SUM(L.AFTER_SUMPRICE), 2)") + lines);
    const int clients = int(SqlValue(db, QStringLiteral("SELECT COUNT(DISTINCT SV.CLIENT_ID)") + lines));
    const int allClients = int(SqlValue(db, QStringLiteral("SELECT COUNT(*) FROM CLIENT")));
    ASSERT_GT(total, 0);
    for (const QByteArray &locale : {QByteArray("C"), QByteArray("ru_RU.UTF-8")}) {
        for (const bool details : {false, true}) {
            SCOPED_TRACE(locale.toStdString() + (details ? " details" : " totals"));
            const QString out =
                QDir(dir.path()).filePath(QStringLiteral("out-%1-%2").arg(QString::fromLatin1(locale)).arg(details));
            QDir().mkpath(out);
            QFile scriptFile(QDir(dir.path()).filePath(QStringLiteral("run.qel")));
            ASSERT_TRUE(scriptFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
            scriptFile.write(QStringLiteral("open Qel_Amount\nmark all\nperiod 2026-11-01 2026-11-10\n"
                                            "tick \"Оборот по обслуживанию\"\n%1set ChBoxSumAmount1 1\nmode save\n"
                                            "folder \"%2\"\nrun\nclose\n")
                                 .arg(details ? QStringLiteral("set ChBoxTurnOverTotal 0\n") : QString(), out)
                                 .toUtf8());
            scriptFile.close();
            RunProgram(QStringLiteral(QEL_CONSOLE_EXE),
                       {QStringLiteral("--db"), db, QStringLiteral("--script"), scriptFile.fileName()}, dir.path(), locale);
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

} // namespace
