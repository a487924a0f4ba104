// Client turnover end to end: the host console runs a script that opens
// Qel_Amount on a demo database, marks every client, runs report 0 in both
// forms and saves them, under the C and the Russian locale; the workbooks,
// read back with openpyxl, hold per-client and overall totals equal to direct
// sums over the servicing lines.

#include "../../host/tests/ConsoleHostFolder.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

// The turnover with prize-terminal write-offs (with the table per service)
// and the questionnaire report over every client: the servicing and write-off
// totals, the four counts and the listed card bonuses equal direct SQL over the
// demo tables, under the C and the Russian locale.
TEST(AmountScriptEndToEnd, PrizeTurnoverAndQuestionnaireMatchTheDemoTablesInBothLocales)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("demo.db"));
    RunProgram(QStringLiteral(QEL_SERVER_EXE),
               {QStringLiteral("init"), db, QStringLiteral("--demo"), QStringLiteral("--scale"),
                QStringLiteral("cards=60,pos=6,days=10")},
               dir.path());
    const QString period = QStringLiteral("BETWEEN '2026-11-01 00:00:00' AND '2026-11-10 23:59:59'");
    const QString lines = QStringLiteral(" FROM SERVICING_LINE L WHERE L.DATEOF ") + period;
    const QString prizes = QStringLiteral(" FROM BONUS_MOVE B JOIN TERMINAL T ON T.ID = B.TERMINAL AND T.IS_PRIZE = 1 "
                                          "WHERE B.KIND = 2 AND B.ID_SERVICING IS NULL AND B.DATEOF ") + period;
    const double after = SqlValue(db, QStringLiteral("SELECT ROUND(SUM(L.AFTER_SUMPRICE), 2)") + lines);
    const double accrued = SqlValue(db, QStringLiteral("SELECT ROUND(SUM(L.BONUS_ACCRUED), 2)") + lines);
    const int lineCount = int(SqlValue(db, QStringLiteral("SELECT COUNT(*)") + lines));
    const int cards = int(SqlValue(db, QStringLiteral("SELECT COUNT(DISTINCT L.CARD)") + lines));
    const double prized = SqlValue(db, QStringLiteral("SELECT ROUND(SUM(B.AMOUNT), 2)") + prizes);
    const int prizeCount = int(SqlValue(db, QStringLiteral("SELECT COUNT(*)") + prizes));
    const int prizeCards = int(SqlValue(db, QStringLiteral("SELECT COUNT(DISTINCT B.CARD)") + prizes));
    const double bonus = SqlValue(db, QStringLiteral("SELECT ROUND(SUM(B.AMOUNT), 2) FROM BONUS_MOVE B WHERE B.KIND = 1 "
                                                     "AND B.DATEOF ") + period);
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
        QFile scriptFile(QDir(dir.path()).filePath(QStringLiteral("prize.qel")));
        ASSERT_TRUE(scriptFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        scriptFile.write(QStringLiteral("open Qel_Amount\nmark all\nperiod 2026-11-01 2026-11-10\n"
                                        "tick \"Оборот по обслуживанию с учетом списаний на призовых терминалах\" "
                                        "\"Бонусы по картам и анкетные данные клиентов\"\n"
                                        "set ChBoxSumAmount3 1\nset ChBoxSRVTotal1 1\nmode save\nfolder \"%1\"\nrun\nclose\n")
                             .arg(out)
                             .toUtf8());
        scriptFile.close();
        RunProgram(QStringLiteral(QEL_CONSOLE_EXE), {QStringLiteral("--db"), db, QStringLiteral("--script"), scriptFile.fileName()},
                   dir.path(), locale);
        QStringList files;
        for (const QString &file : QDir(out).entryList(QDir::Files))
            files << QDir(out).filePath(file);
        ASSERT_EQ(files.size(), 2);
        QProcess python;
        python.start(QStringLiteral(QEL_SYSTEM_PYTHON), QStringList{QStringLiteral("-c"), script} + files);
        ASSERT_TRUE(python.waitForFinished(60000));
        ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        const QJsonObject books = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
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
