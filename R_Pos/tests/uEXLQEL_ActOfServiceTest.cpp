// Act of services: the fee and tax in exact fixed point by the percent of the
// sum after discount and by the base price over runs of one point of service
// (consecutive or not), halves of a kopeck going to the even one; the percent
// entered or each group's own; the requisites texts; the amounts in words by
// the language group; on the demo database, the fee and tax recomputed from the
// servicing lines, and the workbook read back with openpyxl.

#include "PosReportTestFixture.h"

#include "uEXLQEL_ActOfService.h"

#include "Pelmora/Pelmora.h"
#include "rtl/DateTime.h"
#include "xls/BandReport.h"
#include "xls/Workbook.h"
#include "xls/Worksheet.h"

#include <cmath>

namespace {

using TReport = TfrmEXLQEL_ActOfService;

TCurrency Money(double value)
{
    return TCurrency::FromDouble(value);
}

TEST(ActOfServiceFee, HalvesOfAKopeckGoToTheEvenOneAndRunsFollowThePointsOfService)
{
    EXPECT_EQ(TReport::Round2(1250), Money(0.12));
    EXPECT_EQ(TReport::Round2(1350), Money(0.14));
    EXPECT_EQ(TReport::Round2(-1250), Money(-0.12));
    EXPECT_EQ(TReport::Round2(1251), Money(0.13));
    struct Case {
        const char *What;
        std::vector<TReport::TFeeRow> Rows;
        double Percent;
        bool BasePrice;
        double Fee;
        double Tax;
    };
    const Case cases[] = {
        // 10% of 1.25 is 0.125: the even kopeck 0.12; its tax 0.02.
        {"percent, half a kopeck", {{1, Money(2), Money(1.25)}}, 10, false, 0.12, 0.02},
        // Each row's fee and tax rounded before summing: 0.12 + 0.14, tax 0.02 + 0.02.
        {"percent, two rows", {{1, Money(2), Money(1.25)}, {2, Money(2), Money(1.35)}}, 10, false, 0.26, 0.04},
        // Runs 1.00 (pos 1), 0.08 (pos 2, 0.20 - 0.12), 0.10 (pos 1 again): taxes 0.17 + 0.01 + 0.02.
        {"base price, runs not consecutive",
         {{1, Money(10), Money(6)}, {2, Money(0.25), Money(0.2)}, {1, Money(2), Money(1.1)}}, 50, true, 1.18, 0.20},
        // The same rows with point of service 1 together: runs 1.10 and 0.08, taxes 0.18 + 0.01.
        {"base price, runs consecutive",
         {{1, Money(10), Money(6)}, {1, Money(2), Money(1.1)}, {2, Money(0.25), Money(0.2)}}, 50, true, 1.18, 0.19},
        {"no rows", {}, 10, true, 0, 0},
        {"no percent", {{1, Money(100), Money(90)}}, 0, false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        const TReport::TFee fee = TReport::ComputeFee(c.Rows, c.Percent, 20, c.BasePrice);
        EXPECT_EQ(fee.Fee, Money(c.Fee));
        EXPECT_EQ(fee.Tax, Money(c.Tax));
    }
}

class ActOfServiceTest : public PosReportTest {
public:
    void SetUp() override
    {
        PosReportTest::SetUp();
        m_window.SetGroup(true);
        m_langGroup = GetSysLangGroup();
    }
    void TearDown() override
    {
        SetSysLangGroup(m_langGroup);
        PosReportTest::TearDown();
    }

    std::unique_ptr<TReport, TDataModuleFree> Act(TDataSet *objects, double percent, bool basePrice)
    {
        return Prepared<TReport>(objects, QStringLiteral("Акт сдачи-приема услуг"), [&](TReport &r) {
            r.FPercentGiven = percent > 0;
            if (r.FPercentGiven)
                r.FAgentPercent = percent;
            r.FUseBasePrice = basePrice;
            r.FFormingDate = QDate(2026, 11, 30);
        });
    }

    // The fee and tax recomputed from the lines of a group's members, each point
    // of service and service a row, in the order the mode asks for.
    std::pair<double, double> Expected(int group, double percent, bool basePrice)
    {
        const TOraRowSet rows = m_session->Select(
            QStringLiteral("SELECT L.ID_POS, ROUND(SUM(L.BEFORE_SUMPRICE), 2), ROUND(SUM(L.AFTER_SUMPRICE), 2) "
                           "  FROM SERVICING_LINE L WHERE L.ID_POS IN (SELECT ID_POS FROM POS_GROUP_ITEM WHERE ID_GROUP = ?) "
                           "   AND %1 GROUP BY L.ID_POS, L.ID_SERVICE ORDER BY %2")
                .arg(kReportPeriodSql, basePrice ? QStringLiteral("L.ID_POS, L.ID_SERVICE") : QStringLiteral("L.ID_SERVICE, L.ID_POS")),
            {group});
        const long double nds = m_session->Select(QStringLiteral("SELECT NDS FROM SERVICE WHERE ID = 1"), {}).Rows.first().value(0).toDouble();
        // In kopecks, halves to even.
        const auto kop = [](long double v) { return std::nearbyint(v); };
        const long double p = percent;
        long double fee = 0, tax = 0, run = 0;
        int pos = rows.Rows.isEmpty() ? 0 : rows.Rows.first().value(0).toInt();
        const auto close = [&] {
            fee += run;
            tax += kop(nds * run / (nds + 100));
        };
        for (const QVariantList &row : rows.Rows) {
            const long double before = std::llround(row.value(1).toDouble() * 100);
            const long double after = std::llround(row.value(2).toDouble() * 100);
            if (!basePrice) {
                const long double f = kop(after * p / 100);
                fee += f;
                tax += kop(f * nds / (nds + 100));
                continue;
            }
            if (row.value(0).toInt() != pos) {
                close();
                run = 0;
                pos = row.value(0).toInt();
            }
            run += after - kop(before * (1 - p / 100));
        }
        if (basePrice)
            close();
        fee /= 100;
        tax /= 100;
        return {double(fee), double(tax)};
    }

    int m_langGroup = LANG_RUSSIAN;
};

TEST_F(ActOfServiceTest, FeeAndTaxPerGroupEqualTheLinesInBothModes)
{
    SetSysLangGroup(LANG_RUSSIAN);
    for (const bool basePrice : {false, true}) {
        SCOPED_TRACE(basePrice ? "base price" : "percent");
        const auto objects = GroupList({1, 2});
        const auto report = Act(objects.get(), 3.5, basePrice);
        ASSERT_EQ(report->DS->RecordCount(), 2);
        int g = 1;
        for (report->DS->First(); !report->DS->Eof(); report->DS->Next(), ++g) {
            const auto [fee, tax] = Expected(g, 3.5, basePrice);
            ASSERT_GT(fee, 0);
            EXPECT_NEAR(report->DS->FieldByName(QStringLiteral("AgentSum"))->AsFloat(), fee, 0.001) << g;
            EXPECT_NEAR(report->DS->FieldByName(QStringLiteral("AgentSumNDS"))->AsFloat(), tax, 0.001) << g;
            EXPECT_TRUE(report->DS->FieldByName(QStringLiteral("AgentSumS"))->AsString().contains(QStringLiteral("руб."))) << g;
            EXPECT_TRUE(report->DS->FieldByName(QStringLiteral("AgentVatS"))->AsString().contains(QStringLiteral("коп."))) << g;
        }
    }
}

TEST_F(ActOfServiceTest, EachGroupsOwnPercentWithoutAnEnteredOneAndNoActWithoutLines)
{
    m_session->StartTransaction();
    m_session->Execute(QStringLiteral("UPDATE POS_GROUP SET AGENT_PERCENT = 7.5 WHERE ID = 1"), {});
    // Group 3 has no servicings in the period.
    m_session->Execute(QStringLiteral("DELETE FROM POS_GROUP_ITEM WHERE ID_GROUP = 3"), {});
    const auto objects = GroupList({1, 2, 3});
    const auto report = Act(objects.get(), 0, false);
    ASSERT_EQ(report->DS->RecordCount(), 2);
    report->DS->First();
    EXPECT_NEAR(report->DS->FieldByName(QStringLiteral("AgentSum"))->AsFloat(), Expected(1, 7.5, false).first, 0.001);
    // Group 2's percent is empty: fee 0.
    report->DS->Next();
    EXPECT_EQ(report->DS->FieldByName(QStringLiteral("AgentSum"))->AsFloat(), 0);
}

TEST_F(ActOfServiceTest, RequisitesTextsAndWordsByLanguageGroup)
{
    SetSysLangGroup(LANG_ENGLISH);
    const auto objects = GroupList({1});
    const auto report = Act(objects.get(), 2, false);
    ASSERT_EQ(report->DS->RecordCount(), 1);
    report->DS->First();
    EXPECT_TRUE(report->DS->FieldByName(QStringLiteral("AgentSumS"))->AsString().isEmpty());
    EXPECT_TRUE(report->DS->FieldByName(QStringLiteral("AgentVatS"))->AsString().isEmpty());
    const TOraRowSet firm = m_session->Select(
        QStringLiteral("SELECT F.NAME, F.INN, F.KPP, F.ADDRESS, F.SETT_ACC, F.BANK_NAME, F.CORR_ACC, F.BIK, F.OKPO, F.MANAGER "
                       "  FROM POS_GROUP G JOIN FIRM F ON F.ID = G.ID_FIRM WHERE G.ID = 1"),
        {});
    const QVariantList f = firm.Rows.first();
    const auto s = [&f](int i) { return f.value(i).toString(); };
    const QString props = s(0) + u'\n' + QStringLiteral("ИНН ") + s(1) + QStringLiteral(" КПП ") + s(2) + u'\n' + s(3) + u'\n'
                          + QStringLiteral("Р/С ") + s(4) + u'\n' + s(5) + u'\n' + QStringLiteral("К/С ") + s(6) + u'\n'
                          + QStringLiteral("БИК ") + s(7) + u'\n' + QStringLiteral("ОКПО ") + s(8);
    EXPECT_EQ(report->DS->FieldByName(QStringLiteral("Props"))->AsString(), props);
    EXPECT_EQ(report->DS->FieldByName(QStringLiteral("MANAGER"))->AsString(), s(9));
    const auto dict = [&report](const char *key) { return report->EXLRep->Dictionary().Find(QLatin1String(key))->Text(); };
    EXPECT_TRUE(dict("Emitent_props").endsWith(u'\n'));
    EXPECT_EQ(dict("Emitent_props").count(u'\n'), 8);
    EXPECT_EQ(dict("Dt1"), DateToStr(kReportFrom));
    EXPECT_EQ(dict("DateOfCreate"), DateToStr(QDate(2026, 11, 30)));
    EXPECT_FALSE(dict("Emitent_name").isEmpty());
}

TEST_F(ActOfServiceTest, WorkbookHoldsOneActPerGroup)
{
    SetSysLangGroup(LANG_RUSSIAN);
    const auto objects = GroupList({1, 2});
    const auto report = Act(objects.get(), 3.5, false);
    QTemporaryDir out;
    const QString fileName = out.filePath(QStringLiteral("act.xlsx"));
    ASSERT_TRUE(report->Save(fileName));
    const QJsonObject cells = ReadBack(fileName).value(QStringLiteral("cells")).toObject();
    ASSERT_FALSE(cells.isEmpty());
    // Acts start at rows 2 and 31; each shows its fee in I14 of its block.
    for (const int block : {0, 29}) {
        EXPECT_EQ(cells.value(QStringLiteral("A%1").arg(2 + block)).toString(), QStringLiteral("АКТ сдачи-приема услуг"));
        EXPECT_NEAR(cells.value(QStringLiteral("I%1").arg(14 + block)).toDouble(), Expected(1 + block / 29, 3.5, false).first, 0.001);
        EXPECT_FALSE(cells.value(QStringLiteral("A%1").arg(7 + block)).toString().contains(u'#'));
    }
    EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();
    // The second act starts a new page; the first shares its page with the title row.
    const TPageSetup &page = report->EXLRep->Workbook()->Sheet(0)->PageSetup();
    EXPECT_EQ(page.rowBreaks, std::vector<int>{31});
    // Each act prints whole across the page, whatever font a program has: the
    // sheet is fit to one page wide and left free down, which keeps the breaks.
    EXPECT_TRUE(page.fitToPage);
    EXPECT_EQ(page.fitToWidth, 1);
    EXPECT_EQ(page.fitToHeight, 0);
    EXPECT_TRUE(report->IncompleteActs().isEmpty());
}

// A group whose agent firm or contract number is missing still gets its act,
// and is named among the incomplete ones; a complete group is not.
TEST_F(ActOfServiceTest, AGroupWithoutContractDataIsListedAsIncomplete)
{
    SetSysLangGroup(LANG_RUSSIAN);
    m_session->StartTransaction();
    const auto cases = {QStringLiteral("UPDATE POS_GROUP SET ID_FIRM = NULL WHERE ID = 2"),
                        QStringLiteral("UPDATE FIRM SET DOGOVOR = NULL WHERE ID = (SELECT ID_FIRM FROM POS_GROUP WHERE ID = 2)")};
    for (const QString &sql : cases) {
        SCOPED_TRACE(sql.toStdString());
        m_session->Execute(sql, {});
        const auto objects = GroupList({1, 2});
        const auto report = Act(objects.get(), 3.5, false);
        EXPECT_EQ(report->DS->RecordCount(), 2);
        EXPECT_EQ(report->IncompleteActs(), QStringList{QStringLiteral("Группа ТО №2")});
        m_session->Rollback();
        m_session->StartTransaction();
    }
    m_session->Rollback();
}

} // namespace
