// End to end: the point-of-service reports run through the host console
// program (qel-console --script) on a demo database, in the Russian texts and
// once under a Russian locale; each saved workbook, read back with openpyxl,
// carries in its summary row the totals of a direct computation over
// SERVICING_LINE.

#include "../../QEL_FormReposit/tests/ConsoleHostFolder.h"
#include "PythonJson.h"
#include "RegionalTestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The values of every row whose first cell reads `label`, per workbook file of
// the folder (any extension: the console saves under the report format's).
QJsonObject SummaryRows(const QString &folder, const QString &label)
{
    const QString script = QStringLiteral(
        "import glob, json, os, shutil, sys, tempfile, openpyxl\n"
        "result = {}\n"
        "tmp = tempfile.mkdtemp()\n"
        "for f in sorted(glob.glob(os.path.join(sys.argv[1], '*.xls*'))):\n"
        "    copy = os.path.join(tmp, 'book.xlsx')\n"
        "    shutil.copy(f, copy)\n"
        "    ws = openpyxl.load_workbook(copy).worksheets[0]\n"
        "    rows = [[c.value for c in row] for row in ws.iter_rows() if row[0].value == sys.argv[2]]\n"
        "    result[os.path.splitext(os.path.basename(f))[0]] = {'sheet': ws.title, 'rows': rows}\n"
        "shutil.rmtree(tmp)\n"
        "print(json.dumps(result, default=str))\n");
    return PythonJson(script, {folder, label}, 120000).object();
}

class PosConsoleEndToEndTest : public ServerSessionTest {
public:
    // Runs the script through qel-console in `folder` on the suite's database
    // (or on `db`); the console's output.
    QString RunConsole(const QString &folder, const QString &steps, bool russianLocale, const QString &db = QString())
    {
        const QString script = QDir(folder).filePath(QStringLiteral("run.qel"));
        QFile file(script);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(steps.toUtf8());
        file.close();
        QProcess console;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const TConsoleHostFolder hostFolder;
        env.insert(QStringLiteral("QEL_HOST_DIR"), hostFolder.Path());
        env.insert(QStringLiteral("QEL_LANG"), QStringLiteral("ru"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (russianLocale) {
            env.insert(QStringLiteral("LC_ALL"), QStringLiteral("ru_RU.UTF-8"));
            env.insert(QStringLiteral("LANG"), QStringLiteral("ru_RU.UTF-8"));
        }
        console.setProcessEnvironment(env);
        console.setWorkingDirectory(folder);
        console.start(QStringLiteral(QEL_TEST_HOST_DIR) + QStringLiteral("/qel-console"),
                      {QStringLiteral("--db"), db.isEmpty() ? DbPath() : db, QStringLiteral("--script"), script});
        EXPECT_TRUE(console.waitForFinished(300000));
        const QString out = QString::fromUtf8(console.readAllStandardOutput());
        EXPECT_EQ(console.exitCode(), 0) << console.readAllStandardError().toStdString() << out.toStdString();
        return out;
    }

    // Amount, sum before discount, discount and sum after discount of the demo
    // period, and its servicings counted per point of service, card and service.
    QVariantList Totals() const
    {
        return m_session
            ->Select(QStringLiteral("SELECT SUM(AMOUNT), SUM(BEFORE_SUMPRICE), SUM(DISCOUNT), SUM(AFTER_SUMPRICE), "
                                    "(SELECT SUM(N) FROM (SELECT COUNT(DISTINCT ID_SERVICING) AS N FROM SERVICING_LINE "
                                    "  WHERE DATEOF BETWEEN '2026-11-01' AND '2026-11-03 23:59:59' "
                                    "  GROUP BY ID_POS, CARD, ID_SERVICE)) "
                                    "FROM SERVICING_LINE WHERE DATEOF BETWEEN '2026-11-01' AND '2026-11-03 23:59:59'"),
                     {})
            .Rows.first();
    }
};

// Every "Учитывать товарные транзакции" box of the window ticked: the reports
// count the goods lines along with fuel and services.
const QString kGoodsTicked = QStringLiteral("set chkUseIBSTrn 1\nset chkUseIBSTrn1 1\nset chkUseIBSTrn3 1\nset chkUseIBSTrn5 1\n"
                                            "set chkUseIBSTrn6 1\nset chkUseIBSTrn7 1\nset chkUseIBSTrn8 1\n");

// Each entry, the columns of its summary row (A = 0) holding amount (-1:
// none), sum before, discount and sum after.
struct TEntry {
    const char *File;
    const char *Sheet;
    int Amount;
    int Before;
    int Discount;
    int After;
};

TEST_F(PosConsoleEndToEndTest, EveryEntryGivesAWorkbookWhoseSummaryEqualsTheLines)
{
    const QString open = QStringLiteral("open Qel_Pos\nmark all\nperiod 2026-11-01 2026-11-03\n"
                                        "set chkSumAmount2 1\nset chkSrvTotal7 1\nset chkSumAmount7 1\nset chkSrvTotal8 1\n"
                                        "set chkSumAmount10 1\nset chkCountOfTrn 1\nset chkClientInfo4 1\n")
                         + kGoodsTicked;
    const QString ticks = QStringLiteral("tick \"Оборот по обслуживанию (итоги)\" \"Оборот по картам\" \"Оборот по услугам\" "
                                         "\"Оборот по ценам\" \"Отчет по скидкам\" \"Оборот по клиентам\" "
                                         "\"Оборот по обслуживанию у эмитентов\" \"Оборот по ценам в разрезе типов скидок\"\n");
    struct TRun {
        const char *Order; // the sort of turnover by cards
        bool RussianLocale;
        const char *CardsSheet;
        bool ClientServices; // turnover by clients split by service
    };
    const TRun runs[] = {{"по гр. номеру карты", false, "TurnOver_Cards_LowServices", false},
                         {"по типу услуги", true, "TurnOver_Cards_HighServices", true}};
    const QVariantList totals = Totals();
    for (const TRun &run : runs) {
        SCOPED_TRACE(run.CardsSheet);
        QTemporaryDir out;
        const QString console =
            RunConsole(out.path(),
                       open + ticks
                           + QStringLiteral("set rgrOrdBy5 \"%1\"\nset chkSrvDetail4 %2\nmode save\nfolder .\nrun\nclose\n")
                                 .arg(QString::fromUtf8(run.Order))
                                 .arg(run.ClientServices ? 1 : 0),
                       run.RussianLocale);
        const TEntry entries[] = {{"Оборот_по_обслуживанию_(итоги)", "TrnResult", 4, 5, 6, 7},
                                  {"Оборот_по_картам", run.CardsSheet, 6, 7, 8, 9},
                                  {"Оборот_по_услугам", "TurnOver_Services", 5, 6, 7, 8},
                                  {"Оборот_по_ценам", "TurnOver_Prices", 4, 6, 7, 9},
                                  {"Отчет_по_скидкам", "DiscountPercent", 6, 7, 8, 9},
                                  {"Оборот_по_обслуживанию_у_эмитентов", "TrnOfEmitent", 7, 9, 11, 12},
                                  {"Оборот_по_ценам_в_разрезе_типов_скидок", "TrnDiscont", 6, 8, 10, 11},
                                  run.ClientServices ? TEntry{"Оборот_по_клиентам", "TurnOver_Clients_Services", 5, 6, 7, 8}
                                                     : TEntry{"Оборот_по_клиентам", "TurnOverResult_Clients", -1, 5, 6, 7}};
        const QJsonObject books = SummaryRows(out.path(), QStringLiteral("Итого по отчёту"));
        for (const TEntry &e : entries) {
            SCOPED_TRACE(e.File);
            const QJsonObject book = books.value(QString::fromUtf8(e.File)).toObject();
            ASSERT_FALSE(book.isEmpty()) << console.toStdString();
            EXPECT_EQ(book.value(QStringLiteral("sheet")).toString(), QLatin1String(e.Sheet));
            const QJsonArray rows = book.value(QStringLiteral("rows")).toArray();
            ASSERT_EQ(rows.size(), 1);
            const QJsonArray row = rows.first().toArray();
            if (e.Amount >= 0) {
                EXPECT_NEAR(row.at(e.Amount).toDouble(), totals.value(0).toDouble(), 0.01);
            }
            EXPECT_NEAR(row.at(e.Before).toDouble(), totals.value(1).toDouble(), 0.01);
            EXPECT_NEAR(row.at(e.Discount).toDouble(), totals.value(2).toDouble(), 0.01);
            EXPECT_NEAR(row.at(e.After).toDouble(), totals.value(3).toDouble(), 0.01);
        }
        // Turnover by cards also counts the servicings of each card and service.
        const QJsonArray cards = books.value(QStringLiteral("Оборот_по_картам")).toObject().value(QStringLiteral("rows")).toArray();
        EXPECT_EQ(cards.first().toArray().at(5).toInt(), totals.value(4).toInt());
    }
}

// The bonus entries, with their options and without: each workbook's report
// total equals the bonus moves of the period at every point of service (a move
// counts at its servicing's point of service, or without one at its terminal's).
TEST_F(PosConsoleEndToEndTest, BonusEntriesGiveWorkbooksWhoseTotalsEqualTheMoves)
{
    const auto moves = [this](const char *condition) {
        return m_session
            ->Select(QStringLiteral("SELECT COALESCE(SUM(B.AMOUNT), 0) FROM BONUS_MOVE B "
                                    "LEFT JOIN SERVICING S ON S.ID = B.ID_SERVICING "
                                    "JOIN TERMINAL T ON T.ID = COALESCE(S.TERMINAL, B.TERMINAL) "
                                    "WHERE B.DATEOF BETWEEN '2026-11-01' AND '2026-11-03 23:59:59' AND %1")
                         .arg(QLatin1String(condition)),
                     {})
            .Rows.first()
            .value(0)
            .toDouble();
    };
    const double added = moves("B.KIND = 1");
    const double written = moves("B.KIND = 2 AND COALESCE(S.ID_OPERATION, 1) <> 2");
    const double cancelled = moves("B.KIND = 2 AND S.ID_OPERATION = 2");
    ASSERT_GT(added, 0);
    ASSERT_GT(written, 0);
    for (const bool options : {false, true}) {
        SCOPED_TRACE(options ? "with options" : "without options");
        QTemporaryDir out;
        const QString console = RunConsole(
            out.path(),
            QStringLiteral("open Qel_Pos\nmark all\nperiod 2026-11-01 2026-11-03\n"
                           "tick \"Оборот по бонусам\" \"Списанные бонусы\"\n"
                           "set chkCrdDetail11 %1\nset chkDiscount %1\nmode save\nfolder .\nrun\nclose\n")
                .arg(options ? 1 : 0),
            options);
        const QJsonObject books = SummaryRows(out.path(), QStringLiteral("Итого по отчёту"));
        const QJsonObject turnover = books.value(QStringLiteral("Оборот_по_бонусам")).toObject();
        ASSERT_FALSE(turnover.isEmpty()) << console.toStdString();
        EXPECT_EQ(turnover.value(QStringLiteral("sheet")).toString(), QLatin1String("PosBonusOverPeriod"));
        const QJsonArray bonusRow = turnover.value(QStringLiteral("rows")).toArray().first().toArray();
        EXPECT_NEAR(bonusRow.at(3).toDouble(), added, 0.05);
        EXPECT_NEAR(bonusRow.at(4).toDouble(), written, 0.05);
        EXPECT_NEAR(bonusRow.at(5).toDouble(), cancelled, 0.05);
        const QJsonObject discard = books.value(QStringLiteral("Списанные_бонусы")).toObject();
        ASSERT_FALSE(discard.isEmpty()) << console.toStdString();
        EXPECT_EQ(discard.value(QStringLiteral("sheet")).toString(),
                  options ? QLatin1String("DiscardBonusDissaf_POS") : QLatin1String("DiscardBonus_POS"));
        const QJsonArray discardRow = discard.value(QStringLiteral("rows")).toArray().first().toArray();
        EXPECT_NEAR(discardRow.at(2).toDouble(), options ? written : written + cancelled, 0.05);
        if (options) {
            EXPECT_NEAR(discardRow.at(3).toDouble(), cancelled, 0.05);
        }
    }
}

} // namespace

namespace {

// The numbers of a row from column E up to the first text (the total column's formula).
double PercentColumnsSum(const QJsonArray &row)
{
    double total = 0;
    for (int i = 4; i < row.size() && !row.at(i).isString(); ++i)
        total += row.at(i).toDouble();
    return total;
}

// The first book of the folder's books on the sheet.
QJsonObject BookOfSheet(const QJsonObject &books, const char *sheet)
{
    for (auto it = books.begin(); it != books.end(); ++it)
        if (it.value().toObject().value(QStringLiteral("sheet")).toString() == QLatin1String(sheet))
            return it.value().toObject();
    return {};
}

} // namespace

// Discount report 2 in both modes, the act of services in group mode and card
// transactions 2 in point-of-service mode (grouped both ways): the percent
// columns of the summary add up to the turnover after discount, the acts' fees
// and taxes equal a recomputation from the lines at the default agent percent,
// and the day counts equal the servicings above the threshold (none on a demo
// database where no card is served twice a day at one point of service: then
// no workbook is made).
TEST_F(PosConsoleEndToEndTest, DiscountTwoActAndCardDayCountsEqualTheLines)
{
    const QVariantList totals = Totals();
    const double after = totals.value(3).toDouble();
    const auto directRows = [this](const QString &sql) { return m_session->Select(sql, {}).Rows; };
    // Fee and tax of the acts at 0.4 percent, each member and service a row, in kopecks with halves to even.
    const double nds = directRows(QStringLiteral("SELECT NDS FROM SERVICE WHERE ID = 1")).first().value(0).toDouble();
    long double fee = 0, tax = 0;
    for (const QVariantList &row :
         directRows(QStringLiteral("SELECT ROUND(SUM(L.AFTER_SUMPRICE), 2) FROM SERVICING_LINE L "
                                   "  JOIN POS_GROUP_ITEM G ON G.ID_POS = L.ID_POS "
                                   " WHERE L.DATEOF BETWEEN '2026-11-01' AND '2026-11-03 23:59:59' "
                                   " GROUP BY G.ID_GROUP, L.ID_POS, L.ID_SERVICE"))) {
        const long double f = std::nearbyint(std::llround(row.value(0).toDouble() * 100) * 0.4L / 100);
        fee += f;
        tax += std::nearbyint(f * nds / (nds + 100));
    }
    const QVariantList above =
        directRows(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(N), 0) FROM (SELECT COUNT(*) AS N FROM SERVICING "
                                  " WHERE DATEOF BETWEEN '2026-11-01' AND '2026-11-03 23:59:59' "
                                  " GROUP BY ID_POS, CARD, date(DATEOF) HAVING COUNT(*) > 1)"))
            .first();
    const double groupAfter =
        directRows(QStringLiteral("SELECT SUM(L.AFTER_SUMPRICE) FROM SERVICING_LINE L JOIN POS_GROUP_ITEM G ON G.ID_POS = L.ID_POS "
                                  " WHERE L.DATEOF BETWEEN '2026-11-01' AND '2026-11-03 23:59:59'"))
            .first()
            .value(0)
            .toDouble();
    for (const bool group : {false, true}) {
        SCOPED_TRACE(group ? "group" : "pos");
        QTemporaryDir out;
        const QString console = RunConsole(
            out.path(),
            QStringLiteral("open Qel_Pos\n%1mark all\nperiod 2026-11-01 2026-11-03\n"
                           "tick \"Отчет по скидкам-2\" %2\nset seCnt_Dif 1\nset rgGroupType \"%3\"\n"
                           "mode save\nfolder .\nrun\nclose\n")
                .arg(group ? QStringLiteral("set PageControlItems 1\n") : QString(),
                     group ? QStringLiteral("\"Акт сдачи-приема услуг\"") : QStringLiteral("\"Транзакции карт - 2\""),
                     group ? QStringLiteral("по картам") : QStringLiteral("по ТО")),
            group);
        const QJsonObject books = SummaryRows(out.path(), QStringLiteral("Итого по отчёту"));
        const QJsonObject discount = BookOfSheet(books, "ReportByDiscount2");
        ASSERT_FALSE(discount.isEmpty()) << console.toStdString();
        const QJsonArray rows = discount.value(QStringLiteral("rows")).toArray();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_NEAR(PercentColumnsSum(rows.first().toArray()), group ? groupAfter : after, 0.02);
        if (group) {
            double fees = 0, taxes = 0;
            for (const auto &[label, sum] : {std::pair{"2. Агентское вознаграждение за период составляет:", &fees},
                                             std::pair{"в том числе НДС:", &taxes}}) {
                const QJsonObject act = BookOfSheet(SummaryRows(out.path(), QString::fromUtf8(label)), "ACT_Service");
                ASSERT_FALSE(act.isEmpty()) << console.toStdString();
                for (const QJsonValue &row : act.value(QStringLiteral("rows")).toArray())
                    *sum += row.toArray().at(8).toDouble();
            }
            EXPECT_NEAR(fees, double(fee / 100), 0.001);
            EXPECT_NEAR(taxes, double(tax / 100), 0.001);
            continue;
        }
        const QJsonObject cards = BookOfSheet(SummaryRows(out.path(), QStringLiteral("Итого")), "CountTrnCardsMore2");
        if (above.value(0).toInt() == 0) {
            EXPECT_TRUE(cards.isEmpty());
            continue;
        }
        ASSERT_FALSE(cards.isEmpty()) << console.toStdString();
        double counted = 0;
        for (const QJsonValue &row : cards.value(QStringLiteral("rows")).toArray())
            for (int i = 4; i < 7; ++i)
                counted += row.toArray().at(i).toDouble();
        EXPECT_EQ(counted, above.value(1).toDouble());
    }
}

namespace {

// Halves away from zero, as the server rounds.
double RoundMoney(double value)
{
    const double scaled = std::fabs(value) * 100;
    return std::copysign(std::floor(scaled + 0.5 + 1e-9 * std::max(1.0, scaled)) / 100, value);
}

class PosShiftsAndAgentEndToEndTest : public PosConsoleEndToEndTest {
public:
    // The sum after discount of the period's lines at every point of service
    // (group mode: once per group membership); only those of the terminals'
    // shifts with `shifts`.
    double LinesTotal(bool group, bool shifts) const
    {
        return m_session
            ->Select(QStringLiteral("SELECT COALESCE(SUM(L.AFTER_SUMPRICE), 0) FROM SERVICING_LINE L "
                                    "JOIN SERVICING S ON S.ID = L.ID_SERVICING %1 %2 "
                                    "WHERE L.DATEOF BETWEEN '2026-11-01' AND '2026-11-03 23:59:59'")
                         .arg(group ? QStringLiteral("JOIN POS_GROUP_ITEM G ON G.ID_POS = L.ID_POS") : QString(),
                              shifts ? QStringLiteral("JOIN WORKLINE_TERMINAL WT ON WT.ID_WORKLINE = S.ID_WORKLINE "
                                                      "AND WT.TERMINAL = S.TERMINAL AND S.DATEOF >= WT.MOMENTOFSTART "
                                                      "AND S.DATEOF <= COALESCE(WT.MOMENTOFEND, '9999')")
                                     : QString()),
                     {})
            .Rows.first()
            .value(0)
            .toDouble();
    }

    struct TAgentTotals {
        double Turnover = 0;
        double Fee = 0;
        double Tax = 0;
    };
    // Per group: the turnover and the fees and taxes of its points of service
    // (0.4% of each point of service's turnover, the tax at the main service's rate).
    QMap<int, TAgentTotals> AgentTotals() const
    {
        const double nds = m_session
                               ->Select(QStringLiteral("SELECT NDS FROM SERVICE WHERE ID = "
                                                       "(SELECT VALUE FROM SRV_PARAM WHERE NAME = 'MAIN_SERVICE_ID')"),
                                        {})
                               .Rows.first()
                               .value(0)
                               .toDouble();
        QMap<int, TAgentTotals> result;
        const TOraRowSet rows = m_session->Select(
            QStringLiteral("SELECT ID_GROUP, ID_POS, SUM(S) FROM (SELECT G.ID_GROUP, L.ID_POS, L.ID_SERVICE, "
                           "ROUND(SUM(L.AFTER_SUMPRICE), 2) AS S FROM SERVICING_LINE L "
                           "JOIN POS_GROUP_ITEM G ON G.ID_POS = L.ID_POS "
                           "WHERE L.DATEOF BETWEEN '2026-11-01' AND '2026-11-03 23:59:59' GROUP BY 1, 2, 3) GROUP BY 1, 2"),
            {});
        for (const QVariantList &row : rows.Rows) {
            TAgentTotals &t = result[row.at(0).toInt()];
            const double sum = row.at(2).toDouble();
            const double fee = RoundMoney(sum * 0.4 / 100);
            t.Turnover += sum;
            t.Fee += fee;
            t.Tax += RoundMoney(fee * nds / (nds + 100));
        }
        return result;
    }
};

// Card transactions (by day and by shift), the work-line reports (totals and
// lines) in both modes, and the agent report of every group: each workbook's
// report total equals the lines of the period (of the shifts where the report
// is by shift); each agent workbook's fee and tax equal those recomputed from
// the lines.
TEST_F(PosShiftsAndAgentEndToEndTest, EntriesOfShiftsAndTheAgentEqualTheLines)
{
    struct TRun {
        bool Group;
        bool Russian;
        const char *Interval;
        bool WorkLineTotals;
    };
    const TRun runs[] = {{false, false, "День", true}, {true, true, "Смена", false}, {false, true, "Смена", false},
                         {true, false, "День", true}};
    const QMap<int, TAgentTotals> agents = AgentTotals();
    ASSERT_FALSE(agents.isEmpty());
    for (const TRun &run : runs) {
        SCOPED_TRACE(QStringLiteral("group %1 interval %2 totals %3").arg(run.Group).arg(QString::fromUtf8(run.Interval)).arg(run.WorkLineTotals).toStdString());
        QTemporaryDir out;
        const QString console = RunConsole(
            out.path(),
            QStringLiteral("open Qel_Pos\n%1mark all\nperiod 2026-11-01 2026-11-03\n"
                           "tick %2\"Транзакции карт\" \"Оборот по сменам на терминалах\"\n"
                           "set ComBoxTypeInterval6 \"%3\"\nset chkBnsDetail6 1\nset chkWorkLineTotal9 %4\n"
                           "mode save\nfolder .\nrun\nclose\n")
                .arg((run.Group ? QStringLiteral("set PageControlItems 1\n") : QString()) + kGoodsTicked,
                     run.Group ? QStringLiteral("\"Отчет агента\" ") : QString(), QString::fromUtf8(run.Interval))
                .arg(run.WorkLineTotals ? 1 : 0),
            run.Russian);
        const QJsonObject books = SummaryRows(out.path(), QStringLiteral("Итого по отчёту"));
        QMap<QString, QJsonArray> bySheet;
        int agentBooks = 0;
        for (auto it = books.begin(); it != books.end(); ++it) {
            const QJsonObject book = it.value().toObject();
            const QString sheet = book.value(QStringLiteral("sheet")).toString();
            const QJsonArray rows = book.value(QStringLiteral("rows")).toArray();
            ASSERT_EQ(rows.size(), 1) << sheet.toStdString();
            bySheet[sheet] = rows.first().toArray();
            agentBooks += sheet == QLatin1String("AgentTurnOver_Services") ? 1 : 0;
        }
        const bool byShift = QString::fromUtf8(run.Interval) == QStringLiteral("Смена");
        ASSERT_TRUE(bySheet.contains(QStringLiteral("GivenCountTrnCards"))) << console.toStdString();
        EXPECT_NEAR(bySheet.value(QStringLiteral("GivenCountTrnCards")).at(13).toDouble(), LinesTotal(run.Group, byShift), 0.01);
        const QString workLines = run.WorkLineTotals ? QStringLiteral("TurnOver_WorkLineResult") : QStringLiteral("TurnOver_WorkLineDetail");
        ASSERT_TRUE(bySheet.contains(workLines)) << console.toStdString();
        EXPECT_NEAR(bySheet.value(workLines).at(run.WorkLineTotals ? 9 : 14).toDouble(), LinesTotal(run.Group, true), 0.01);
        EXPECT_EQ(agentBooks, run.Group ? int(agents.size()) : 0);
        if (!run.Group)
            continue;
        // Each group's workbook: its turnover, and the last fee and tax rows of the sheet.
        const QJsonObject fees = SummaryRows(out.path(), QStringLiteral("Вознаграждение агента"));
        const QJsonObject taxes = SummaryRows(out.path(), QStringLiteral("в т. ч. НДС"));
        int matched = 0;
        for (auto it = books.begin(); it != books.end(); ++it) {
            if (it.value().toObject().value(QStringLiteral("sheet")).toString() != QLatin1String("AgentTurnOver_Services"))
                continue;
            const double turnover = it.value().toObject().value(QStringLiteral("rows")).toArray().first().toArray().at(8).toDouble();
            const QJsonArray feeRows = fees.value(it.key()).toObject().value(QStringLiteral("rows")).toArray();
            const QJsonArray taxRows = taxes.value(it.key()).toObject().value(QStringLiteral("rows")).toArray();
            ASSERT_GE(taxRows.size(), 2);
            for (const TAgentTotals &t : agents) {
                if (std::fabs(t.Turnover - turnover) > 0.005)
                    continue;
                ++matched;
                EXPECT_NEAR(feeRows.last().toArray().at(4).toDouble(), t.Fee, 0.005);
                EXPECT_NEAR(taxRows.at(taxRows.size() - 2).toArray().at(4).toDouble(), t.Tax, 0.005);
            }
        }
        EXPECT_EQ(matched, int(agents.size()));
    }
}

} // namespace

namespace {

// The percent headings of discount report 2 (row 7 from column E up to the
// total column) and the cells of its report total row under them.
QJsonObject DiscountTwoColumns(const QString &folder)
{
    const QString script = QStringLiteral(
        "import glob, json, os, shutil, sys, tempfile, openpyxl\n"
        "files = sorted(glob.glob(os.path.join(sys.argv[1], '*.xls*')))\n"
        "tmp = tempfile.mkdtemp()\n"
        "copy = os.path.join(tmp, 'book.xlsx')\n"
        "shutil.copy(files[0], copy)\n"
        "ws = openpyxl.load_workbook(copy).worksheets[0]\n"
        "heads, totals = [], []\n"
        "summary = [r for r in range(1, ws.max_row + 1) if ws.cell(r, 1).value == sys.argv[2]]\n"
        "col = 5\n"
        "while isinstance(ws.cell(7, col).value, str) and ws.cell(7, col).value.endswith('%'):\n"
        "    heads.append(ws.cell(7, col).value)\n"
        "    totals.append(ws.cell(summary[0], col).value if summary else 'none')\n"
        "    col += 1\n"
        "shutil.rmtree(tmp)\n"
        "print(json.dumps({'books': len(files), 'heads': heads, 'totals': totals, 'summaries': len(summary)}))\n");
    return PythonJson(script, {folder, QStringLiteral("Итого по отчёту")}, 120000).object();
}

} // namespace

// Discount report 2 run from the window with one point of service marked: the
// run loop hands the module the list filtered to its marked rows, yet the
// columns come from every point of service of the list. A percent met only at
// a point of service not marked gets its column, empty in the report; the
// marked one's lines fill their own.
TEST_F(PosConsoleEndToEndTest, DiscountTwoTakesItsColumnsFromTheWholeListThroughARun)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("discount2.db"));
    InitServerDatabase(db, true, ParseDemoScale(QStringLiteral("cards=20,pos=6,days=3")));
    TOraSession session;
    session.SetServer(db);
    session.SetUsername(kSchema);
    session.Connect();
    // The lines of point of service 2 at 7.5 percent, every other line at 12.5.
    session.Execute(QStringLiteral("UPDATE SERVICING_LINE SET DISCOUNT_PERCENT = CASE ID_POS WHEN 2 THEN 7.5 ELSE 12.5 END"), {});
    session.Commit();
    const TOraRowSet counts = session.Select(
        QStringLiteral("SELECT (SELECT NAME FROM POS WHERE ID = 1), "
                       "       SUM(CASE ID_POS WHEN 1 THEN 1 ELSE 0 END), SUM(CASE ID_POS WHEN 2 THEN 1 ELSE 0 END), "
                       "       ROUND(SUM(CASE ID_POS WHEN 1 THEN AFTER_SUMPRICE ELSE 0 END), 2) "
                       "  FROM SERVICING_LINE WHERE DATEOF BETWEEN '2026-11-01' AND '2026-11-03 23:59:59'"),
        {});
    const QVariantList row = counts.Rows.value(0);
    const QString marked = row.value(0).toString();
    ASSERT_GT(row.value(1).toInt(), 0) << "point of service 1 has no line in the period";
    ASSERT_GT(row.value(2).toInt(), 0) << "point of service 2 has no line in the period";
    QTemporaryDir out;
    const QString console = RunConsole(out.path(),
                                       QStringLiteral("open Qel_Pos\nmark \"%1\"\nperiod 2026-11-01 2026-11-03\n"
                                                      "tick \"Отчет по скидкам-2\"\nmode save\nfolder .\nrun\nclose\n")
                                           .arg(marked),
                                       false, db);
    const QJsonObject book = DiscountTwoColumns(out.path());
    ASSERT_EQ(book.value(QStringLiteral("books")).toInt(), 1) << console.toStdString();
    ASSERT_EQ(book.value(QStringLiteral("summaries")).toInt(), 1) << console.toStdString();
    QStringList heads;
    for (const QJsonValue &head : book.value(QStringLiteral("heads")).toArray())
        heads << head.toString().replace(u',', u'.');
    EXPECT_EQ(heads, (QStringList{QStringLiteral("7.5%"), QStringLiteral("12.5%")})) << console.toStdString();
    const QJsonArray totals = book.value(QStringLiteral("totals")).toArray();
    ASSERT_EQ(totals.size(), 2);
    EXPECT_EQ(totals.at(0).toDouble(), 0) << "no marked line at 7.5 percent";
    EXPECT_NEAR(totals.at(1).toDouble(), row.value(3).toDouble(), 0.01);
}
