// Monthly turnover, card group history and unserved cards on the demo
// database: rows against the tables for the same cards and period, the month
// percent text, the two forms of the monthly report and the hidden columns.

#include "CardsServerTest.h"

#include "uEXLQelCrd_CardGroupHistory.h"
#include "uEXLQelCrd_MonthTurnoverSRV.h"
#include "udmexlUnservedCards.h"

#include "Pelmora/Pelmora.h"
#include "ora/ProcRegistry.h"
#include "rtl/FormatSettings.h"
#include "xls/BandReport.h"

#include <QScopeGuard>

// MonthPercentText gives empty text for both a zero and a null variant, and otherwise the number
// followed by a percent sign. The separator is read from FormatSettings so the expectation holds
// under any locale: 12.5 becomes "12", the separator, then "5%", and 100.0 has no fractional part,
// so it is "100%".
TEST(QelCardsMonthPercentText, EmptyForZeroElseGeneralFormWithPercent)
{
    const QString point(FormatSettings().DecimalSeparator);
    EXPECT_EQ(MonthPercentText(QVariant(0.0)), QString());
    EXPECT_EQ(MonthPercentText(QVariant()), QString());
    EXPECT_EQ(MonthPercentText(QVariant(12.5)), QStringLiteral("12") + point + QStringLiteral("5%"));
    EXPECT_EQ(MonthPercentText(QVariant(100.0)), QStringLiteral("100%"));
}

// The month columns have no year: a period may touch twelve calendar months at
// most, its first and last month counted.
TEST(QelCardsMonthLimit, APeriodTouchingMoreThanTwelveMonthsIsRefusedInTheUsersLanguage)
{
    // Each case pairs a period's first and last day with the number of calendar months it touches.
    struct TCase {
        QDate Begin;
        QDate End;
        int Months;
    };
    // Worked counts: 15 Jan 2026 to 14 Jan 2027 is a day short of a year but touches January of
    // both years, so 13. 31 Dec 2025 to 1 Jan 2027 touches December, all twelve months of 2026 and
    // January, so 14. 1 to 3 Nov touches one month.
    const TCase cases[] = {{QDate(2026, 1, 15), QDate(2027, 1, 14), 13},
                           {QDate(2026, 1, 1), QDate(2026, 12, 31), 12},
                           {QDate(2026, 2, 1), QDate(2027, 1, 31), 12},
                           {QDate(2026, 11, 1), QDate(2026, 11, 3), 1},
                           {QDate(2025, 12, 31), QDate(2027, 1, 1), 14}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Begin.toString(Qt::ISODate).toStdString());
        // The period runs from midnight of the first day to 23:59:59 of the last, so the whole
        // last day is inside it.
        const QDateTime begin(c.Begin, QTime(0, 0));
        const QDateTime end(c.End, QTime(23, 59, 59));
        EXPECT_EQ(MonthsTouched(begin, end), c.Months);
        // The refusal text is empty exactly when twelve or fewer months are touched. The first
        // argument is only the report title put into the text.
        EXPECT_EQ(MonthLimitRefusal(QStringLiteral("R"), begin, end).isEmpty(), c.Months <= 12);
    }
    const QDateTime begin(QDate(2026, 1, 15), QTime(0, 0));
    const QDateTime end(QDate(2027, 1, 14), QTime(23, 59, 59));
    // In both languages the refusal must carry the report title, the count 13 and a word of the
    // user's language.
    for (const bool russian : {true, false}) {
        SetUserAppLangId(russian ? LANG_RUSSIAN : LANG_ENGLISH);
        const QString text = MonthLimitRefusal(QStringLiteral("Месячные обороты по услугам"), begin, end);
        EXPECT_TRUE(text.contains(QStringLiteral("Месячные обороты по услугам")));
        EXPECT_TRUE(text.contains(QStringLiteral("13")));
        EXPECT_TRUE(text.contains(russian ? QStringLiteral("сократите") : QStringLiteral("shorten"))) << text.toStdString();
    }
    // Language id 0 is set back so the language chosen last in the loop does not stay set.
    SetUserAppLangId(0);
}

// The fixture adds nothing to CardsServerTest and only groups these tests.
class CardLaterReportsTest : public CardsServerTest {};

// Refused before anything is fetched: the procedure is never called.
TEST_F(CardLaterReportsTest, MonthlyTurnoverRefusesAPeriodOfThirteenMonthsBeforeFetching)
{
    SendCards(AllCards());
    // The registered declaration is copied, its body wrapped to count calls, and the copy
    // registered in its place. The untouched copy goes back through the scope guard on any exit
    // from the test.
    TProcDecl spy = *TOraProcRegistry::Instance().Find(QStringLiteral("QEL_CARD_PACK"),
                                                       QStringLiteral("CARD_MONTH_TURNOVER_SERVICES"));
    const TProcDecl saved = spy;
    int calls = 0;
    // The original body is captured by value, so the wrapper calls it and not itself.
    spy.Body = [&calls, body = spy.Body](TOraCall &call) {
        ++calls;
        body(call);
    };
    TOraProcRegistry::Instance().Register(spy);
    const auto restore = qScopeGuard([&] { TOraProcRegistry::Instance().Register(saved); });
    m_window.SetControl("chbDetailServices", false);
    QString refusal;
    // Preparation is expected to throw. If it does not, refusal stays empty and the startsWith
    // check below fails.
    try {
        Prepared<TdmEXLQelCrd_MonthTurnoverSRV>([](TdmEXLQelCrd_MonthTurnoverSRV &r) {
            r.SetPeriod(QDateTime(QDate(2026, 1, 15), QTime(0, 0)), QDateTime(QDate(2027, 1, 14), QTime(23, 59, 59)));
        });
    } catch (const std::exception &e) {
        refusal = QString::fromUtf8(e.what());
    }
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("TdmEXLQelCrd_MonthTurnoverSRV.Prepare: "))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("13"))) << refusal.toStdString();
    // No call at all shows the refusal came before the turnover procedure was reached.
    EXPECT_EQ(calls, 0);
    // Twelve months are built as before.
    const auto year = Prepared<TdmEXLQelCrd_MonthTurnoverSRV>([](TdmEXLQelCrd_MonthTurnoverSRV &r) {
        // 1 Jan to 31 Dec touches exactly twelve months, so preparation goes on and the wrapped
        // procedure is called.
        r.SetPeriod(QDateTime(QDate(2026, 1, 1), QTime(0, 0)), QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
    });
    EXPECT_GT(calls, 0);
}

TEST_F(CardLaterReportsTest, MonthlyTurnoverPerCardOrPerCardAndService)
{
    SendCards(AllCards());
    // The servicing lines of the cards sent under card_sel in 1 to 3 Nov 2026. Every reference
    // query in this test is built from this fragment.
    const QString lines = QStringLiteral("FROM SERVICING_LINE L WHERE L.DATEOF BETWEEN '2026-11-01 00:00:00' AND '2026-11-03 23:59:59' "
                                         "AND L.CARD IN (SELECT ID FROM X$ARRAY WHERE DATA_TYPE = 'card_sel')");
    for (const bool detail : {false, true}) {
        SCOPED_TRACE(detail);
        m_window.SetControl("chbDetailServices", detail);
        const auto report = Prepared<TdmEXLQelCrd_MonthTurnoverSRV>();
        // Without detail there is one row per card; with detail, one per card and service, so the
        // GROUP BY gains L.ID_SERVICE.
        EXPECT_EQ(report->DS->RecordCount(),
                  Scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 %1 GROUP BY L.CARD%2)")
                             .arg(lines, detail ? QStringLiteral(", L.ID_SERVICE") : QString()))
                      .toInt());
        // The Nov column summed over all rows must match the lines' AFTER_SUMPRICE total within
        // 0.05.
        double november = 0;
        for (report->DS->First(); !report->DS->Eof(); report->DS->Next()) {
            november += report->DS->FieldByName(QStringLiteral("Nov"))->AsFloat();
            // The period lies in November: all of a row's turnover, 100 %, and no other month. A row
            // whose sale and return cancel out has no turnover and so no percent.
            const bool none = report->DS->FieldByName(QStringLiteral("Nov"))->AsFloat() == 0;
            EXPECT_EQ(report->DS->FieldByName(QStringLiteral("PERCENT_11"))->AsString(), none ? QString() : QStringLiteral("100%"));
            EXPECT_EQ(report->DS->FieldByName(QStringLiteral("PERCENT_10"))->AsString(), QString());
            // Months outside the period stay null, not zero.
            EXPECT_TRUE(report->DS->FieldByName(QStringLiteral("Oct"))->IsNull());
        }
        EXPECT_NEAR(november, Scalar(QStringLiteral("SELECT SUM(L.AFTER_SUMPRICE) ") + lines).toDouble(), 0.05);
        EXPECT_EQ(report->LegendFlags, lgClient);

        QTemporaryDir out;
        ASSERT_TRUE(report->Save(out.filePath(QStringLiteral("month.xlsx"))));
        const QJsonObject book = ReadBack(out.filePath(QStringLiteral("month.xlsx")));
        const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
        ExpectAllResolved(cells);
        // Column E is hidden (width 0) exactly when the per-service detail is off.
        EXPECT_EQ(book.value(QStringLiteral("widths")).toObject().value(QStringLiteral("E")).toDouble() == 0, !detail);
        EXPECT_EQ(report->ExlRep->Bands().FindBand(QStringLiteral("GroupHeader1")) != nullptr, detail);
        // The card-total footer text from the report's dictionary is counted among the saved
        // cells. The detail form has one per distinct card; the plain form has none.
        const QString footer = report->ExlRep->Dictionary().Find(QStringLiteral("resTotalCard"))->Text();
        int footers = 0;
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            footers += it.value().toString() == footer ? 1 : 0;
            // No cell address beginning with AE may remain in the saved book.
            EXPECT_FALSE(it.key().startsWith(QLatin1String("AE"))) << it.key().toStdString();
        }
        EXPECT_EQ(footers, detail ? Scalar(QStringLiteral("SELECT COUNT(DISTINCT L.CARD) ") + lines).toInt() : 0);
    }
}

TEST_F(CardLaterReportsTest, GroupHistoryGivesEveryMembershipWithThePreviousOneAndTheSigns)
{
    SendCards(AllCards());
    const auto report = Prepared<TdmEXLQelCrd_CardGroupHistory>();
    // There is one row per CARD_SUBGROUP_ITEM, that is, per membership.
    EXPECT_EQ(report->DS->RecordCount(), Scalar(QStringLiteral("SELECT COUNT(*) FROM CARD_SUBGROUP_ITEM")).toInt());
    int moves = 0;
    for (report->DS->First(); !report->DS->Eof(); report->DS->Next()) {
        // A row with no previous group is a card's first membership; every other row is a move.
        if (report->DS->FieldByName(QStringLiteral("old_group_id"))->IsNull())
            continue;
        ++moves;
        // In the demo data every move goes from group 22 to group 21.
        EXPECT_EQ(report->DS->FieldByName(QStringLiteral("old_group_id"))->AsInteger(), 22);
        EXPECT_EQ(report->DS->FieldByName(QStringLiteral("group_id"))->AsInteger(), 21);
    }
    // Each card has exactly one first membership, so moves equal memberships minus distinct cards.
    EXPECT_EQ(moves, Scalar(QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT CARD) FROM CARD_SUBGROUP_ITEM")).toInt());
    QTemporaryDir out;
    ASSERT_TRUE(report->Save(out.filePath(QStringLiteral("hist.xlsx"))));
    const QJsonObject cells = ReadBack(out.filePath(QStringLiteral("hist.xlsx"))).value(QStringLiteral("cells")).toObject();
    ExpectAllResolved(cells);
    QStringList texts;
    for (auto it = cells.begin(); it != cells.end(); ++it)
        texts << it.value().toString();
    // The sheet must contain the Russian texts of both resources.
    EXPECT_TRUE(texts.contains(QString::fromUtf8(rrstr_smb_GroupSubGroup.Ru)));
    EXPECT_TRUE(texts.contains(QString::fromUtf8(rrstrSymbols.Ru)));
}

TEST_F(CardLaterReportsTest, UnservedCardsAreTheCardsHandedOutByThePeriodsEndWithoutAServicingAndTheFaxColumnIsOptional)
{
    SendCards(AllCards());
    for (const bool fax : {false, true}) {
        SCOPED_TRACE(fax);
        const auto report = Prepared<TdmexlUnservedCards>([fax](TdmexlUnservedCards &r) { r.FShowFax = fax; });
        // Reference count: cards delivered by the period's end that have no SERVICING in 1 to 3
        // Nov, for each fax setting.
        const int expected = Scalar(QStringLiteral("SELECT COUNT(*) FROM CARD K WHERE K.DATE_DELIVERY <= '2026-11-03 23:59:59' "
                                                   "AND NOT EXISTS (SELECT 1 FROM SERVICING SV WHERE SV.CARD = K.NAME AND SV.DATEOF "
                                                   "BETWEEN '2026-11-01 00:00:00' AND '2026-11-03 23:59:59')"))
                                 .toInt();
        EXPECT_EQ(report->DS->RecordCount(), expected);
        // With no such card there is no row to read and nothing to save.
        if (expected == 0)
            continue;
        report->DS->First();
        // The first row's expiry date is formatted day.month.year.
        EXPECT_EQ(report->DS->FieldByName(QStringLiteral("EXPIRY_DATE"))->AsString(), QStringLiteral("31.12.2028"));
        QTemporaryDir out;
        ASSERT_TRUE(report->Save(out.filePath(QStringLiteral("un.xlsx"))));
        const QJsonObject book = ReadBack(out.filePath(QStringLiteral("un.xlsx")));
        ExpectAllResolved(book.value(QStringLiteral("cells")).toObject());
        // Column E is hidden exactly when the fax column is off.
        EXPECT_EQ(book.value(QStringLiteral("widths")).toObject().value(QStringLiteral("E")).toDouble() == 0, !fax);
    }
}
