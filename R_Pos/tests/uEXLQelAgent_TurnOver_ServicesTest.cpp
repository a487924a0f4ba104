// The agent report through a stand-in main window: each run of a point of
// service's rows gets its own fee and tax, rounded on their own, in exact fixed
// point (a cursor of known rows, runs not consecutive, a half kopeck), with the
// server's rounding and with a failing one; the rounding rule; the words under
// each language group; the per-service summary; and a demo group's workbook
// (read back with openpyxl) against direct sums over SERVICING_LINE.

#include "PosReportTestFixture.h"

#include "uEXLQelAgent_TurnOver_Services.h"

#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "xls/BandReport.h"

#include <optional>
#include <set>

namespace {

// Restores the language group after a test that changes it.
class TLangGroupScope {
public:
    // m_previous is initialised in the init list, so it reads the group before the body changes
    // it.
    explicit TLangGroupScope(int group) : m_previous(GetSysLangGroup()) { SetSysLangGroup(group); }
    ~TLangGroupScope() { SetSysLangGroup(m_previous); }
    // Copying is deleted so the saved group is restored once, by one destructor.
    TLangGroupScope(const TLangGroupScope &) = delete;
    TLangGroupScope &operator=(const TLangGroupScope &) = delete;

private:
    int m_previous;
};

class AgentTest : public PosReportTest {
public:
    void SetUp() override
    {
        PosReportTest::SetUp();
        // Every agent test runs in group mode unless it sets the window itself.
        m_window.SetGroup(true);
    }
    // Builds the report over the given group list through the fixture, with FTitle2 set to a short
    // text before the report is prepared.
    std::unique_ptr<TEXLQelAgent_TurnOver_Services, TDataModuleFree> Run(TDataSet *groups)
    {
        return Prepared<TEXLQelAgent_TurnOver_Services>(groups, QStringLiteral("Отчет агента"),
                                                        [](TEXLQelAgent_TurnOver_Services &r) { r.FTitle2 = QStringLiteral("x"); });
    }
    // Reads the tax rate of the service named by the MAIN_SERVICE_ID parameter. The tests use it
    // to derive taxes and to check that the fixed expectations hold.
    double MainServiceNds() const
    {
        return Scalar(QStringLiteral("SELECT NDS FROM SERVICE WHERE ID = (SELECT VALUE FROM SRV_PARAM WHERE NAME = 'MAIN_SERVICE_ID')"))
            .toDouble();
    }
};

// The server's rounding and the local one, halves away from zero on the decimal value.
TEST_F(AgentTest, RoundingHalvesAwayFromZero)
{
    struct TCase {
        double Value;
        int Digits;
        double Expected;
    };
    const TCase cases[] = {{2.675, 2, 2.68},  {-2.675, 2, -2.68}, {1.005, 2, 1.01},  {0.004999, 2, 0.0},
                           {0.005, 2, 0.01}, {2.5, 0, 3.0},      {-0.5, 0, -1.0},   {1.33336, 2, 1.33}};
    const auto groups = GroupList({1});
    const auto report = Run(groups.get());
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.Value));
        EXPECT_DOUBLE_EQ(TEXLQelAgent_TurnOver_Services::RoundLocally(c.Value, c.Digits), c.Expected);
        EXPECT_DOUBLE_EQ(report->ServerRound(c.Value, c.Digits), c.Expected);
    }
}

TEST_F(AgentTest, EachRunOfAPointOfServiceGetsItsOwnFeeInExactFixedPoint)
{
    const double nds = MainServiceNds();
    ASSERT_EQ(nds, 20) << "the expected taxes below are at 20%";
    // Point of service A, then B, then A again; the last run holds a half kopeck of fee.
    TProcDecl cursor = *TOraProcRegistry::Instance().Find(QStringLiteral("QEL_REPORT_PACK"),
                                                          QStringLiteral("GET_AGENT_POS_SERVICE_BALANSE"));
    // The cursor is built by hand, so its rows and their order are known. Point A, then B, then A
    // again makes the second A a separate run rather than a continuation of the first.
    cursor.Body = [](TOraCall &call) {
        TOraRowSet rows;
        for (const char *name : {"FIELD_FOR_FIND_POS", "ID_POS", "POS_NAME", "ID_SERVICE", "SERVICE"})
            rows.Columns << TOraColumn{QLatin1String(name), TOraDataType::String, 0};
        for (const char *name : {"AMOUNT", "BEFORE_SUMPRICE", "DISCOUNT", "AFTER_SUMPRICE", "NDS_AFTER_SUMPRICE"})
            rows.Columns << TOraColumn{QLatin1String(name), TOraDataType::Float, 0};
        // Each row has amount 1, no discount, equal before and after sums, and the given tax on
        // the sale.
        const auto row = [](const char *pos, const char *service, double after, double tax) {
            return QVariantList{QLatin1String(pos), 1, QStringLiteral("АЗС %1").arg(QLatin1String(pos)), QLatin1String(service),
                                QStringLiteral("Услуга %1").arg(QLatin1String(service)), 1.0, after, 0.0, after, tax};
        };
        rows.Rows << row("A", "1", 333.33, 55.56) << row("A", "2", 0.01, 0.0) << row("B", "1", 1000, 166.67)
                  << row("A", "1", 1.25, 0.21);
        call.SetCursor(QStringLiteral("DATASET"), rows);
    };
    // fixedRows serves the hand-built cursor for the rest of the test, in both passes.
    TProcDouble fixedRows(cursor);
    TProcDecl failing = *TOraProcRegistry::Instance().Find(QStringLiteral("QEL_PARAM_PACK"), QStringLiteral("GET_ROUND_ON_BD"));
    failing.Body = [](TOraCall &call) { call.Fail(QStringLiteral("rounding is down")); };

    const auto groups = GroupList({1});
    for (const bool serverFails : {false, true}) {
        SCOPED_TRACE(serverFails ? "local rounding" : "server rounding");
        // The failing server rounding is placed only on the second pass, and the optional ends
        // with each iteration. The first pass therefore uses the server rounding and the second
        // the local one, and both must give the same numbers.
        std::optional<TProcDouble> down;
        if (serverFails)
            down.emplace(failing);
        const auto report = Run(groups.get());
        // Fees: 333.34 -> 1.33 (tax 0.22), 1000 -> 4.00 (0.67), 1.25 -> 0.005 -> 0.01 (0.00).
        std::multiset<double> fees;
        std::multiset<double> taxes;
        int rowsWithoutFee = 0;
        for (report->DS->First(); !report->DS->Eof(); report->DS->Next()) {
            TField *fee = report->DS->FieldByName(QStringLiteral("AgentSum"));
            // Only one row of each run carries that run's fee. The other rows of the run leave
            // both the fee and its tax null.
            if (fee->IsNull()) {
                ++rowsWithoutFee;
                EXPECT_TRUE(report->DS->FieldByName(QStringLiteral("AgentSumNDS"))->IsNull());
                continue;
            }
            // Tax is the fee times 20/120, rounded: 1.33 gives 0.2216, so 0.22; 4.00 gives 0.6667,
            // so 0.67; 0.01 gives 0.0017, so 0.00.
            fees.insert(fee->AsFloat());
            taxes.insert(report->DS->FieldByName(QStringLiteral("AgentSumNDS"))->AsFloat());
        }
        EXPECT_EQ(fees, (std::multiset<double>{0.01, 1.33, 4.0}));
        EXPECT_EQ(taxes, (std::multiset<double>{0.0, 0.22, 0.67}));
        // Only the first A run has two rows, so exactly one row is left without a fee.
        EXPECT_EQ(rowsWithoutFee, 1);
        // The raw values are the sums at four decimal places. Fees are 0.01+1.33+4.00 = 5.34, so
        // 53400; taxes are 0.00+0.22+0.67 = 0.89, so 8900.
        EXPECT_EQ(report->FTotalAgentSum, TCurrency::FromRaw(53400));
        EXPECT_EQ(report->FTotalAgentNDS, TCurrency::FromRaw(8900));
        // Turnover is 333.33+0.01+1000+1.25 = 1334.59, so 13345900; its tax is 55.56+0+166.67+0.21
        // = 222.44, so 2224400.
        EXPECT_EQ(report->FTotalAfterSum, TCurrency::FromRaw(13345900));
        EXPECT_EQ(report->FTotalNDSAfterSum, TCurrency::FromRaw(2224400));
        // The per-point accumulator is expected back at zero once the last run is closed.
        EXPECT_EQ(report->FPosSum, TCurrency());
        // The per-service summary adds the rows of every point of service.
        ASSERT_EQ(report->DS_2->RecordCount(), 2);
        ASSERT_TRUE(report->DS_2->Locate(QStringLiteral("ID_SERVICE"), QStringLiteral("1")));
        EXPECT_NEAR(report->DS_2->FieldByName(QStringLiteral("AFTER_SUMPRICE"))->AsFloat(), 1334.58, 1e-9);
        EXPECT_NEAR(report->DS_2->FieldByName(QStringLiteral("NDS_AFTER_SUMPRICE"))->AsFloat(), 222.44, 1e-9);
    }
}

TEST_F(AgentTest, WordsOnlyUnderTheRussianLanguageGroup)
{
    const auto groups = GroupList({1});
    // The report is rebuilt under each language group, and the scope puts the previous group back
    // at the end of each pass.
    for (const int language : {LANG_RUSSIAN, LANG_ENGLISH}) {
        SCOPED_TRACE(language);
        TLangGroupScope scope(language);
        const auto report = Run(groups.get());
        ASSERT_GT(report->DS->RecordCount(), 0);
        QStringList words;
        // Words are collected only from rows that carry a fee, because the other rows have no sum
        // to spell out.
        for (report->DS->First(); !report->DS->Eof(); report->DS->Next())
            if (!report->DS->FieldByName(QStringLiteral("AgentSum"))->IsNull())
                words << report->DS->FieldByName(QStringLiteral("AgentSumPrice_Words"))->AsString();
        ASSERT_FALSE(words.isEmpty());
        for (const QString &text : words)
            EXPECT_EQ(text.startsWith(u'(') && text.endsWith(u')'), language == LANG_RUSSIAN) << text.toStdString();
        QTemporaryDir out;
        ASSERT_TRUE(report->Save(out.filePath(QStringLiteral("book.xlsx"))));
        // The total-in-words entry of the dictionary is read after Save and holds a text only
        // under the Russian group.
        const QString total = report->ExlRep->Dictionary().Find(QStringLiteral("SrvAfterSumprice_Words"))->Text();
        EXPECT_EQ(total.isEmpty(), language != LANG_RUSSIAN);
        if (language == LANG_RUSSIAN) {
            EXPECT_TRUE(total.contains(QStringLiteral("руб"))) << total.toStdString();
        }
    }
    // The scopes have restored the previous group by now, so InWords is checked against whichever
    // group the suite started with.
    EXPECT_EQ(TEXLQelAgent_TurnOver_Services::InWords(TCurrency::FromDouble(1.01)).isEmpty(), GetSysLangGroup() != LANG_RUSSIAN);
}

// A demo group: the fees per point of service from direct sums, the workbook's
// totals, and the per-service table filled below its template row.
TEST_F(AgentTest, DemoGroupWorkbookMatchesTheLines)
{
    const double nds = MainServiceNds();
    // A 2.5 percent fee makes the expected values depend only on the database sums.
    m_window.Set("AgentPercent", 2.5);
    const auto groups = GroupList({1});
    const auto report = Run(groups.get());
    // Turnover is summed per point of service in group 1 and rounded to kopecks, which mirrors how
    // the report forms one fee per point.
    const TOraRowSet perPos = m_session->Select(
        QStringLiteral("SELECT L.ID_POS, ROUND(SUM(L.AFTER_SUMPRICE), 2) FROM SERVICING_LINE L "
                       "JOIN POS_GROUP_ITEM G ON G.ID_POS = L.ID_POS AND G.ID_GROUP = 1 WHERE %1 GROUP BY L.ID_POS")
            .arg(kReportPeriodSql),
        {});
    ASSERT_FALSE(perPos.Rows.isEmpty());
    TCurrency fees;
    TCurrency taxes;
    TCurrency turnover;
    for (const QVariantList &row : perPos.Rows) {
        const TCurrency sum = TCurrency::FromDouble(row.at(1).toDouble());
        turnover += sum;
        // Fee is sum × 2.5 / 100, rounded; for example 1000.00 gives 25.00.
        const TCurrency fee = TCurrency::FromDouble(TEXLQelAgent_TurnOver_Services::RoundLocally(sum.ToDouble() * 2.5 / 100, 2));
        fees += fee;
        // The factor nds/(nds+100) takes the tax included in the fee. At 20 percent, a fee of
        // 25.00 gives 4.1667, so 4.17. The tax is taken from the already rounded fee.
        taxes += TCurrency::FromDouble(TEXLQelAgent_TurnOver_Services::RoundLocally(fee.ToDouble() * nds / (nds + 100), 2));
    }
    EXPECT_EQ(report->FTotalAfterSum, turnover);
    EXPECT_EQ(report->FTotalAgentSum, fees);
    EXPECT_EQ(report->FTotalAgentNDS, taxes);
    const auto text = [&report](const char *key) { return report->ExlRep->Dictionary().Find(QLatin1String(key))->Text(); };
    EXPECT_EQ(text("AgentPers"), FloatToStr(2.5));
    // The second title is the report name, a number placeholder, the word for "from" and the
    // period's end date written with the month in words.
    EXPECT_EQ(text("Title2"), ResStr(rstr_AgentReport) + QStringLiteral(" №__ ") + ResStr(rstr_FROM) + u' '
                                  + FormatDateTime(QStringLiteral("dd mmmm yyyy"), kReportTo));

    QTemporaryDir out;
    const QString fileName = out.filePath(QStringLiteral("book.xlsx"));
    ASSERT_TRUE(report->Save(fileName));
    const QJsonObject book = ReadBack(fileName);
    const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
    const QList<double> total = RowsLabelled(cells, text("resTotalReport"), QStringLiteral("I"));
    ASSERT_EQ(total.size(), 1);
    EXPECT_NEAR(total.first(), turnover.ToDouble(), 0.005);
    // The fee total sits in column E of the first row labelled with the fee, after the report's totals.
    double summaryFee = -1;
    int summaryRow = 0;
    // Finds the row number of the total label in column A. The fee row is then looked for in the
    // four rows below it.
    for (auto it = cells.begin(); it != cells.end(); ++it)
        if (it.key().startsWith(u'A') && it.value().toString() == text("resTotalReport"))
            summaryRow = it.key().mid(1).toInt();
    for (int row = summaryRow + 1; row < summaryRow + 5 && summaryFee < 0; ++row)
        if (cells.value(QStringLiteral("A%1").arg(row)).toString() == QStringLiteral("Вознаграждение агента"))
            summaryFee = cells.value(QStringLiteral("E%1").arg(row)).toDouble();
    EXPECT_NEAR(summaryFee, fees.ToDouble(), 0.005);
    // One row of the service table per service, in column E above the report's totals.
    int serviceRows = 0;
    for (report->DS_2->First(); !report->DS_2->Eof(); report->DS_2->Next()) {
        const QString service = report->DS_2->FieldByName(QStringLiteral("SERVICE"))->AsString();
        // A service counts when its name appears in column E above the totals row, which is where
        // the table is filled below its template row.
        for (auto it = cells.begin(); it != cells.end(); ++it)
            if (it.key().startsWith(u'E') && it.key().mid(1).toInt() < summaryRow && it.value().toString() == service)
                ++serviceRows;
    }
    EXPECT_EQ(serviceRows, report->DS_2->RecordCount());
    EXPECT_FALSE(cells.contains(QStringLiteral("L16"))) << "the marker column is cleared";
    EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();
}

// A service whose name reads as a formula is shown by its name in the
// per-service table (filled by the module) as in the detail lines (filled by
// the band builder): a text of the database never becomes a formula.
TEST_F(AgentTest, AServiceNamedLikeAFormulaStaysAName)
{
    m_window.Set("AgentPercent", 2.5);
    // Renames the lowest service id that has lines in the period for group 1, so the name is sure
    // to appear in both the detail lines and the per-service table.
    m_session->Execute(QStringLiteral("UPDATE SERVICE SET NAME = '=2+3' WHERE ID = (SELECT MIN(L.ID_SERVICE) FROM "
                                      "SERVICING_LINE L JOIN POS_GROUP_ITEM G ON G.ID_POS = L.ID_POS AND G.ID_GROUP = 1 "
                                      "WHERE %1)")
                           .arg(kReportPeriodSql),
                       {});
    const auto groups = GroupList({1});
    const auto report = Run(groups.get());
    QTemporaryDir out;
    const QString fileName = out.filePath(QStringLiteral("book.xlsx"));
    ASSERT_TRUE(report->Save(fileName));
    // openpyxl reports a data_type for each cell that starts with "=": "s" for text, "f" for a
    // formula. Every such cell must be text.
    const QJsonObject kinds =
        PythonJson(QStringLiteral("import json, sys, openpyxl\n"
                                  "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                  "print(json.dumps({c.coordinate: c.data_type for row in ws.iter_rows() for c in row "
                                  "if isinstance(c.value, str) and c.value.startswith('=')}))\n"),
                   {fileName})
            .object();
    int texts = 0;
    for (auto it = kinds.begin(); it != kinds.end(); ++it) {
        EXPECT_EQ(it.value().toString(), QStringLiteral("s")) << it.key().toStdString() << " holds a formula";
        // Column E holds the per-service table, so at least one text there shows that the module's
        // own fill kept the name.
        texts += it.key().startsWith(u'E');
    }
    EXPECT_GE(texts, 1) << "the per-service table names the service";
}

TEST_F(AgentTest, NoRowsNoFeeAndAZeroPercentGivesZeroFees)
{
    // A zero percent gives zero fees and taxes, while turnover is still counted.
    m_window.Set("AgentPercent", 0.0);
    const auto groups = GroupList({1});
    const auto report = Run(groups.get());
    EXPECT_EQ(report->FTotalAgentSum, TCurrency());
    EXPECT_EQ(report->FTotalAgentNDS, TCurrency());
    EXPECT_GT(report->FTotalAfterSum, TCurrency());

    TProcDecl empty = *TOraProcRegistry::Instance().Find(QStringLiteral("QEL_REPORT_PACK"),
                                                         QStringLiteral("GET_AGENT_POS_SERVICE_BALANSE"));
    // The real body is captured by value before Body is replaced, so the wrapper calls the
    // original procedure and not itself.
    const auto real = empty.Body;
    empty.Body = [real](TOraCall &call) {
        real(call);
        // The real cursor is kept with its columns and has only its rows cleared, so the report
        // sees the usual layout with nothing in it.
        TOraRowSet rows = *call.OutCursor(QStringLiteral("DATASET"));
        rows.Rows.clear();
        call.SetCursor(QStringLiteral("DATASET"), rows);
    };
    m_window.Set("AgentPercent", 1.0);
    TProcDouble none(empty);
    // With no rows, the percent of 1.0 has nothing to apply to, and the fee total stays zero.
    const auto nothing = Run(groups.get());
    EXPECT_EQ(nothing->DS->RecordCount(), 0);
    EXPECT_EQ(nothing->FTotalAgentSum, TCurrency());
}

} // namespace
