// Turnover by service end to end: the host console runs a script that opens
// Qel_Pos on a demo database, marks every object, runs the report and saves it,
// in point-of-service and in group mode under the C and the Russian locale; the
// workbook, read back with openpyxl, holds per-object (per-group) and overall
// totals equal to direct sums over SERVICING_LINE (of the groups' members).

#include "../../QEL_FormReposit/tests/PluginScriptRun.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Per-object totals (group footers, "Итого") and the overall total of column N.
QJsonObject Totals(const QString &fileName)
{
    const QString script = QStringLiteral(
        "import json, sys, openpyxl\n"
        "ws = openpyxl.load_workbook(open(sys.argv[1], 'rb')).worksheets[0]\n"
        "footers = []\n"
        "overall = None\n"
        "for row in ws.iter_rows(min_col=1, max_col=14, values_only=True):\n"
        "    if row[0] == 'Итого': footers.append(row[13])\n"
        "    elif row[0] == 'Итого по отчёту': overall = row[13]\n"
        "print(json.dumps({'footers': footers, 'overall': overall}))\n");
    return PythonJson(script, {fileName}).object();
}

TEST(PosScriptEndToEnd, TurnoverByServiceMatchesTheServicingLinesInBothModesAndLocales)
{
    QTemporaryDir dir;
    const QString db = InitDemoDatabase(dir);
    const QString period = QStringLiteral(" L.DATEOF BETWEEN '2026-11-01 00:00:00' AND '2026-11-10 23:59:59'");
    const double posTotal =
        ServerValue(db, QStringLiteral("SELECT ROUND(SUM(L.AFTER_SUMPRICE), 2) FROM SERVICING_LINE L WHERE") + period);
    const double groupTotal =
        ServerValue(db, QStringLiteral("SELECT ROUND(SUM(L.AFTER_SUMPRICE), 2) FROM SERVICING_LINE L JOIN "
                                       "POS_GROUP_ITEM G ON G.ID_POS = L.ID_POS WHERE")
                            + period);
    ASSERT_GT(posTotal, 0);
    for (const QByteArray &locale : {QByteArray("C"), QByteArray("ru_RU.UTF-8")}) {
        // In group mode "mark all" marks the groups' grid, the one on the open tab.
        for (const bool group : {false, true}) {
            SCOPED_TRACE(locale.toStdString() + (group ? " group" : " pos"));
            const QString out = QDir(dir.path()).filePath(QStringLiteral("out-%1-%2").arg(QString::fromLatin1(locale)).arg(group));
            QDir().mkpath(out);
            const QString scriptFile =
                WriteScript(QDir(dir.path()).filePath(QStringLiteral("run.qel")),
                            QStringLiteral("open Qel_Pos\n%1mark all\nperiod 2026-11-01 2026-11-10\n"
                                           "tick \"Оборот по обслуживанию\"\nset chkSrvTotal1 1\nset chkUseIBSTrn1 1\nmode save\n"
                                           "folder \"%2\"\nrun\nclose\n")
                                .arg(group ? QStringLiteral("set PageControlItems 1\n") : QString(), out));
            RunScript(db, scriptFile, dir.path(), locale);
            const QStringList files = QDir(out).entryList(QDir::Files);
            ASSERT_EQ(files.size(), 1);
            const QJsonObject totals = Totals(QDir(out).filePath(files.first()));
            double footers = 0;
            for (const QJsonValue &value : totals.value(QStringLiteral("footers")).toArray())
                footers += value.toDouble();
            const double expected = group ? groupTotal : posTotal;
            EXPECT_NEAR(footers, expected, 0.02);
            EXPECT_NEAR(totals.value(QStringLiteral("overall")).toDouble(), expected, 0.02);
            EXPECT_EQ(
                totals.value(QStringLiteral("footers")).toArray().size(),
                group ? int(ServerValue(db, QStringLiteral("SELECT COUNT(*) FROM POS_GROUP")))
                      : int(ServerValue(db, QStringLiteral("SELECT COUNT(DISTINCT ID_POS) FROM SERVICING_LINE L WHERE")
                                                + period)));
        }
    }
}

} // namespace
