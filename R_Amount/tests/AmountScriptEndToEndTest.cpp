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

} // namespace
