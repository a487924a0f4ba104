// The client card lists, the cards not presented and card activity on a demo
// database: the rows against the card table and the servicings, the card
// counts of the workbooks (read back with openpyxl), the scheme order and its
// refusal of other orders, and one activity row per client.

#include "AmountReportTestFixture.h"

#include "uEXLQelAmnt_Cards.h"

#include "Pelmora/Pelmora.h"
#include "xls/BandReport.h"

#include <numeric>

namespace {

const QString kPeriod = QStringLiteral("BETWEEN '2026-11-01 00:00:00' AND '2026-11-03 23:59:59'");

class AmountCardsTest : public AmountReportTest {
public:
    // Saves the report into a temporary directory and returns the number in the given column of
    // the first row labelled with the template's overall-total text. If the save fails it records
    // a failure and returns -1, and it also returns -1 when no such row exists, so the caller's
    // equality check fails instead of crashing.
    double SheetTotal(TEXLBaseQelRep_Amount &report, TEXLReport *exl, const QString &column)
    {
        QTemporaryDir out;
        const QString fileName = out.filePath(QStringLiteral("c.xlsx"));
        if (!report.Save(fileName)) {
            ADD_FAILURE() << "not saved";
            return -1;
        }
        const QJsonObject cells = ReadBack(fileName).value(QStringLiteral("cells")).toObject();
        const QString overall = exl->Dictionary().Find(QStringLiteral("resTotalReport"))->Text();
        return RowsLabelled(cells, overall, column).value(0, -1);
    }
};

TEST_F(AmountCardsTest, CardListsCountEveryCardOfTheClientsInTheirOrder)
{
    const auto objects = Clients();
    // Counts every card in the table. Each report below must give one row per card, because the
    // client set covers all the demo clients.
    const int cards = Scalar(QStringLiteral("SELECT COUNT(*) FROM CARD")).toInt();
    {
        const auto report = Prepared<TEXLQelAmnt_Cards_Number>(objects.get(), QStringLiteral("Карты"));
        EXPECT_EQ(report->DS->RecordCount(), cards);
        // The Cards_Count column must add up to the card count as well as the row count.
        EXPECT_EQ(DsSum(report->DS, "Cards_Count"), cards);
        double previous = -1;
        // The client id starts at -1, so the first row is never compared with a previous number.
        int client = -1;
        for (report->DS->First(); !report->DS->Eof(); report->DS->Next()) {
            const int id = report->DS->FieldByName(QStringLiteral("ID_CLIENT_CLOB"))->AsInteger();
            const double number = report->DS->FieldByName(QStringLiteral("GRAPH_NUM"))->AsFloat();
            // Card numbers must rise strictly only between consecutive rows of the same client; a
            // new client restarts the comparison.
            if (id == client) {
                EXPECT_GT(number, previous) << "by card number within a client";
            }
            client = id;
            previous = number;
            // No card may show a negative remaining bonus.
            EXPECT_GE(report->DS->FieldByName(QStringLiteral("BONUS_REMAINED"))->AsFloat(), 0);
        }
        // The saved sheet's overall total in column J must equal the number of cards.
        EXPECT_EQ(SheetTotal(*report, report->ExlRep, QStringLiteral("J")), cards);
    }
    const auto schemes = Prepared<TEXLQelAmnt_Cards_Schemes>(objects.get(), QStringLiteral("Карты"));
    EXPECT_EQ(schemes->DS->RecordCount(), cards);
    double previous = -1;
    int client = -1;
    for (schemes->DS->First(); !schemes->DS->Eof(); schemes->DS->Next()) {
        const int id = schemes->DS->FieldByName(QStringLiteral("ID_CLIENT_CLOB"))->AsInteger();
        const double type = schemes->DS->FieldByName(QStringLiteral("QEL_TYPE"))->AsFloat();
        // The scheme type may repeat within a client, because several cards can share a scheme, so
        // the check is non-decreasing rather than strictly rising.
        if (id == client) {
            EXPECT_GE(type, previous) << "by scheme within a client";
        }
        client = id;
        previous = type;
    }
    EXPECT_EQ(SheetTotal(*schemes, schemes->ExlRep, QStringLiteral("J")), cards);
}

// The scheme footers name the scheme's total, and the column of MAX_BONUS is
// headed as the maximum bonus, not as the current loyalty programme.
TEST_F(AmountCardsTest, SchemeTotalsAndTheMaximumBonusColumnAreCaptionedAsTheyAre)
{
    const auto objects = Clients();
    const auto schemes = Prepared<TEXLQelAmnt_Cards_Schemes>(objects.get(), QStringLiteral("Карты"));
    QTemporaryDir out;
    const QString fileName = out.filePath(QStringLiteral("s.xlsx"));
    ASSERT_TRUE(schemes->Save(fileName));
    const QJsonObject cells = ReadBack(fileName).value(QStringLiteral("cells")).toObject();
    // First pins the Russian text of each resource, then compares the sheet with ResStr, so the
    // test fails if the resource wording changes as well as if the cell does.
    EXPECT_EQ(ResStrRu(rrstrMaxBonus), QString::fromUtf8("Максимальный бонус"));
    EXPECT_EQ(cells.value(QStringLiteral("D7")).toString(), ResStr(rrstrMaxBonus));
    // One scheme footer is expected for each distinct (client, scheme) pair of the card table.
    const int schemeGroups = Scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM CARD GROUP BY CLIENT_ID, QEL_TYPE)")).toInt();
    EXPECT_EQ(ResStrRu(rrstrTotalShema), QString::fromUtf8("Итого по схеме"));
    EXPECT_EQ(RowsLabelled(cells, ResStr(rrstrTotalShema), QStringLiteral("J")).size(), schemeGroups);
    // The scheme layout must hold no card-total rows.
    EXPECT_TRUE(RowsLabelled(cells, ResStr(rrstrTotalCard), QStringLiteral("J")).isEmpty());
}

TEST_F(AmountCardsTest, AnyOtherOrderIsRefusedByTheServer)
{
    // Calls the registered GET_CLIENT_CARDS declaration directly, bypassing the report, so only
    // the server's checking of ORDERBY is exercised.
    const TProcDecl *decl = TOraProcRegistry::Instance().Find(QStringLiteral("QEL_REPORT_PACK"), QStringLiteral("GET_CLIENT_CARDS"));
    ASSERT_NE(decl, nullptr);
    // Tries a column name that is not an allowed order, a valid order with a second statement
    // appended, and an empty string; each must throw.
    for (const char *order : {"NAME", "GRAPH_NUM; DROP TABLE CARD", ""}) {
        // A fresh call object is built for every order, so no argument is carried over from the
        // previous attempt.
        TOraCall call(*m_session, decl->FullName());
        call.SetArg(QStringLiteral("ORDERBY"), QString::fromLatin1(order));
        call.SetArg(QStringLiteral("PID_CLIENT"), 1);
        call.SetArg(QStringLiteral("PWHO"), 1);
        EXPECT_ANY_THROW(m_session->RunProcedure(*decl, call, decl->FullName())) << order;
    }
}

TEST_F(AmountCardsTest, UselessCardsAreTheCardsHandedOutByThePeriodsEndWithoutAServicingInThePeriod)
{
    const auto objects = Clients();
    const auto report = Prepared<TEXLQelAmnt_UselessCards>(objects.get(), QStringLiteral("Необслуженные карты"));
    // Expects the cards delivered no later than the end of the period that have no servicing in
    // the period, matching each servicing's CARD to the card's NAME.
    const int expected =
        Scalar(QStringLiteral("SELECT COUNT(*) FROM CARD K WHERE K.DATE_DELIVERY <= '2026-11-03 23:59:59' AND NOT EXISTS "
                              "(SELECT 1 FROM SERVICING SV WHERE SV.CARD = K.NAME AND SV.DATEOF %1)")
                   .arg(kPeriod))
            .toInt();
    EXPECT_EQ(report->DS->RecordCount(), expected);
    // The overall total of the unserved-cards sheet sits in column G, not in J as in the card
    // lists.
    EXPECT_EQ(SheetTotal(*report, report->ExlRep, QStringLiteral("G")), expected);
}

TEST_F(AmountCardsTest, ActivityGivesOneRowPerClientWithItsCounts)
{
    m_window.Mask = 0;
    const auto objects = Clients();
    const auto report = Prepared<TdmEXLQelAmnt_Activity_Cards>(objects.get(), QStringLiteral("Активность карт"));
    EXPECT_EQ(report->DS->RecordCount(), objects->RecordCount());
    EXPECT_EQ(DsSum(report->DS, "SRV_TRN"), Scalar(QStringLiteral("SELECT COUNT(*) FROM SERVICING WHERE DATEOF %1").arg(kPeriod)).toInt());
    // Adding the per-client distinct card counts equals the overall distinct count only while each
    // card belongs to a single client.
    EXPECT_EQ(DsSum(report->DS, "SRV_CRD"),
              Scalar(QStringLiteral("SELECT COUNT(DISTINCT CARD) FROM SERVICING WHERE DATEOF %1").arg(kPeriod)).toInt());
    // DIS_CRD must add up to every card delivered by the end of the period, whether or not it was
    // served.
    EXPECT_EQ(DsSum(report->DS, "DIS_CRD"),
              Scalar(QStringLiteral("SELECT COUNT(*) FROM CARD WHERE DATE_DELIVERY <= '2026-11-03 23:59:59'")).toInt());
    QTemporaryDir out;
    const QString fileName = out.filePath(QStringLiteral("a.xlsx"));
    ASSERT_TRUE(report->Save(fileName));
    const QJsonObject book = ReadBack(fileName);
    EXPECT_EQ(book.value(QStringLiteral("widths")).toObject().value(QStringLiteral("D")).toDouble(), 0)
        << "no address column without the address choice";
    EXPECT_EQ(UnresolvedReferences(book.value(QStringLiteral("cells")).toObject()), QStringList());
}

} // namespace
