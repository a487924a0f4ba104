// Turnover by bonuses and written-off bonuses on a demo database, through a
// stand-in main window: the workbooks (read back with openpyxl) against direct
// sums over BONUS_MOVE (a move counts at its servicing's point of service, or
// without a servicing at its terminal's), the service texts, the card and
// terminal levels and the sheet of each mode and option.

#include "PosReportTestFixture.h"

#include "uEXLPosBonusOverPeriod.h"
#include "uEXLQelRep_DiscardBonus.h"

#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "rtl/Exception.h"
#include "xls/BandReport.h"

namespace {

// The leading and trailing spaces let the condition be pasted between other SQL words. The range
// runs to the last second of its final day.
const QString kMovePeriodSql = QStringLiteral(" B.DATEOF BETWEEN '2026-11-01 00:00:00' AND '2026-11-03 23:59:59' ");

class BonusTest : public PosReportTest {
public:
    QList<int> AllPos() const
    {
        QList<int> ids;
        for (const QVariantList &row : m_session->Select(QStringLiteral("SELECT ID FROM POS ORDER BY ID"), {}).Rows)
            ids << row.at(0).toInt();
        return ids;
    }
    // The bonus moves of the period at the objects (every point of service, or
    // the members of groups 1 and 2, once per membership).
    QString Moves(bool group) const
    {
        // COALESCE picks the servicing's terminal when the move has a servicing, and the move's
        // own terminal otherwise. That is how a move finds its point of service.
        const QString from = QStringLiteral("FROM BONUS_MOVE B LEFT JOIN SERVICING S ON S.ID = B.ID_SERVICING "
                                            "LEFT JOIN TERMINAL T ON T.ID = COALESCE(S.TERMINAL, B.TERMINAL) ");
        // In group mode, a point that belongs to both groups joins twice, and its moves count
        // twice.
        return group ? from + QStringLiteral("JOIN POS_GROUP_ITEM G ON G.ID_POS = T.ID_POS AND G.ID_GROUP IN (1, 2) WHERE %1")
                                  .arg(kMovePeriodSql)
                     : from + QStringLiteral("WHERE T.ID_POS IS NOT NULL AND %1").arg(kMovePeriodSql);
    }
    double MoveSum(bool group, const QString &condition) const
    {
        // COALESCE turns an empty match into 0. The condition is joined with AND onto the WHERE
        // that Moves ends with.
        return Scalar(QStringLiteral("SELECT COALESCE(SUM(B.AMOUNT), 0) %1 AND %2").arg(Moves(group), condition)).toDouble();
    }
    // Group mode uses groups 1 and 2, matching the IN (1, 2) of Moves; otherwise every point of
    // service is listed by id.
    std::unique_ptr<TClientDataSet> Objects(bool group) { return group ? GroupList({1, 2}) : PosList(AllPos()); }
    QJsonObject Cells(TEXLBaseQelRep_POS &report)
    {
        // The workbook is read back before the temporary directory is removed on return.
        QTemporaryDir out;
        const QString fileName = out.filePath(QStringLiteral("book.xlsx"));
        EXPECT_TRUE(report.Save(fileName));
        const QJsonObject cells = ReadBack(fileName).value(QStringLiteral("cells")).toObject();
        ExpectFinishedSheet(report, cells);
        return cells;
    }
};

TEST_F(BonusTest, ServiceTextOfARowWithoutService)
{
    // Each case gives a service id, a written-off amount and the expected service text.
    struct TCase {
        int Service;
        double Written;
        QString Expected;
    };
    // A nonzero service always shows its name. Service 0 shows the added text only when nothing is
    // written off, and the written text for any nonzero amount, negative included.
    const TCase cases[] = {{7, 3.5, QStringLiteral("Бензин")},
                           {7, 0, QStringLiteral("Бензин")},
                           {0, 0, ResStr(rrstrAddedBonusWithoutService)},
                           {0, 12.25, ResStr(rrstrWrittenBonusWithoutService)},
                           {0, -1, ResStr(rrstrWrittenBonusWithoutService)}};
    for (const TCase &c : cases)
        EXPECT_EQ(TEXLPosBonusOverPeriod::ServiceText(c.Service, QStringLiteral("Бензин"), c.Written), c.Expected)
            << c.Service << " " << c.Written;
}

TEST_F(BonusTest, TurnoverByBonusesEqualsTheMovesInBothModes)
{
    // The count makes sure the period holds moves without a servicing, so that the service-0 rows
    // below are exercised.
    const double period = Scalar(QStringLiteral("SELECT COUNT(*) FROM BONUS_MOVE B WHERE B.ID_SERVICING IS NULL AND %1")
                                     .arg(kMovePeriodSql))
                              .toDouble();
    ASSERT_GT(period, 0) << "the demo period holds moves without a servicing";
    // All four combinations of group mode and card detail are run, each with its own spy, objects
    // and report.
    for (const bool group : {false, true}) {
        for (const bool cards : {false, true}) {
            SCOPED_TRACE(QStringLiteral("group %1 cards %2").arg(group).arg(cards).toStdString());
            m_window.SetGroup(group);
            m_window.Checked = cards ? QSet<QString>{QStringLiteral("chkCrdDetail11")} : QSet<QString>{};
            TProcSpy spy(QStringLiteral("QEL_REPORT_PACK"), QStringLiteral("POS_BONUS_OVER_PERIOD"));
            const auto objects = Objects(group);
            const auto report = Prepared<TEXLPosBonusOverPeriod>(objects.get(), QStringLiteral("Оборот по бонусам"));
            ASSERT_FALSE(spy.Calls.isEmpty());
            for (const QVariantMap &args : spy.Calls) {
                EXPECT_EQ(args.value(QStringLiteral("P_IS_CARD_IN_DETAIL")).toInt(), cards ? 1 : 0);
                EXPECT_EQ(args.value(QStringLiteral("P_IS_GROUP")).toInt(), group ? 1 : 0);
                // The emitent parameter is passed only outside group mode.
                EXPECT_EQ(args.value(QStringLiteral("P_EMITENT_ID")).isNull(), group);
            }
            const double added = MoveSum(group, QStringLiteral("B.KIND = 1"));
            // COALESCE(S.ID_OPERATION, 1) keeps moves without a servicing among ordinary
            // write-offs, because NULL <> 2 would drop them. Only servicings with operation 2
            // count as cancellations.
            const double written = MoveSum(group, QStringLiteral("B.KIND = 2 AND COALESCE(S.ID_OPERATION, 1) <> 2"));
            const double cancelled = MoveSum(group, QStringLiteral("B.KIND = 2 AND S.ID_OPERATION = 2"));
            EXPECT_NEAR(DsSum(report->DS, "added_bonus"), added, 0.05);
            EXPECT_NEAR(DsSum(report->DS, "written_bonus"), written, 0.05);
            EXPECT_NEAR(DsSum(report->DS, "written_bonus_refuse_trn"), cancelled, 0.05);
            // Every service-0 row carries the text that fits its amounts; cards
            // are named only with the detail.
            int loose = 0;
            for (report->DS->First(); !report->DS->Eof(); report->DS->Next()) {
                const auto f = [&report](const char *name) { return report->DS->FieldByName(QLatin1String(name)); };
                // The card number is filled on every row with the detail and left empty on every
                // row without it.
                EXPECT_EQ(f("card_number")->AsString().isEmpty(), !cards);
                if (f("service_id")->AsInteger() != 0)
                    continue;
                ++loose;
                EXPECT_EQ(f("service_name")->AsString(),
                          ResStr(f("written_bonus")->AsFloat() != 0 ? rrstrWrittenBonusWithoutService
                                                                     : rrstrAddedBonusWithoutService));
            }
            EXPECT_GT(loose, 0);
            const QJsonObject cells = Cells(*report);
            // The GroupHeader2 band is present only when cards are detailed, and so are the card
            // total rows checked below.
            EXPECT_EQ(report->exlrptMain->Bands().FindBand(QStringLiteral("GroupHeader2")) != nullptr, cards);
            const auto text = [&report](const char *key) { return report->exlrptMain->Dictionary().Find(QLatin1String(key))->Text(); };
            // The first row labelled with the report total holds added bonuses in column D and
            // written-off bonuses in column E.
            EXPECT_NEAR(RowsLabelled(cells, text("resTotalReport"), QStringLiteral("D")).value(0), added, 0.05);
            EXPECT_NEAR(RowsLabelled(cells, text("resTotalReport"), QStringLiteral("E")).value(0), written, 0.05);
            EXPECT_EQ(RowsLabelled(cells, text("resTotalCard"), QStringLiteral("D")).isEmpty(), !cards);
            EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();
        }
    }
}

TEST_F(BonusTest, WrittenOffBonusesChooseTheSheetAndLevelByModeAndOption)
{
    for (const bool group : {false, true}) {
        for (const bool apart : {false, true}) {
            SCOPED_TRACE(QStringLiteral("group %1 apart %2").arg(group).arg(apart).toStdString());
            m_window.SetGroup(group);
            // The chkDiscount option is what sets P_DIS_TYPE to 1 in the procedure's arguments.
            m_window.Checked = apart ? QSet<QString>{QStringLiteral("chkDiscount")} : QSet<QString>{};
            TProcSpy spy(QStringLiteral("QEL_REPORT_PACK"), QStringLiteral("POS_WRITTEN_OF_BONUS"));
            const auto objects = Objects(group);
            const auto report = Prepared<TEXLQelRep_DiscardBonus>(objects.get(), QStringLiteral("Списанные бонусы"));
            for (const QVariantMap &args : spy.Calls)
                EXPECT_EQ(args.value(QStringLiteral("P_DIS_TYPE")).toInt(), apart ? 1 : 0);
            EXPECT_EQ(report->exlrptMain->TemplSheet(), TEXLQelRep_DiscardBonus::SheetName(group, apart));
            // The second group level appears only outside group mode.
            EXPECT_EQ(report->exlrptMain->Bands().FindBand(QStringLiteral("GroupHeader2")) != nullptr, !group);
            // One report row per written-off move; in group mode, a point in both groups
            // contributes its moves twice.
            EXPECT_EQ(report->DS->RecordCount(), Scalar(QStringLiteral("SELECT COUNT(*) %1 AND B.KIND = 2").arg(Moves(group))).toInt());
            const double all = MoveSum(group, QStringLiteral("B.KIND = 2"));
            // Without the option, cancellations are not separated, so ADDED_BONUS holds every
            // write-off and the cancellation column holds zero.
            const double cancelled = apart ? MoveSum(group, QStringLiteral("B.KIND = 2 AND S.ID_OPERATION = 2")) : 0.0;
            EXPECT_NEAR(DsSum(report->DS, "ADDED_BONUS"), all - cancelled, 0.05);
            EXPECT_NEAR(DsSum(report->DS, "ADDED_BONUS_DASSAF"), cancelled, 0.05);
            const QJsonObject cells = Cells(*report);
            const auto text = [&report](const char *key) { return report->exlrptMain->Dictionary().Find(QLatin1String(key))->Text(); };
            EXPECT_NEAR(RowsLabelled(cells, text("resTotalReport"), QStringLiteral("C")).value(0), all - cancelled, 0.05);
            // Outside group mode there is one terminal total per distinct point and terminal pair
            // with write-offs; in group mode there are none.
            EXPECT_EQ(RowsLabelled(cells, text("resTotalTerminal"), QStringLiteral("C")).size(),
                      group ? 0
                            : Scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 %1 AND B.KIND = 2 GROUP BY T.ID_POS, T.ID)")
                                         .arg(Moves(false)))
                                  .toInt());
            EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();
        }
    }
}

// A return's write-off by cancellation and an accrual without a servicing,
// added to the demo rows at point of service 1: the cancellation stands apart
// under the returned service, the accrual is a service-0 row with the added
// text, and the written-off report moves the cancellation to its own column
// only with the option.
TEST_F(BonusTest, CancellationsAndAccrualsWithoutServicingStandApart)
{
    // The first servicing at point 1 lends its card, client and terminal, and MAX(ID) + 1 gives an
    // id no servicing uses yet.
    const QVariantList head =
        m_session->Select(QStringLiteral("SELECT S.CARD, S.CLIENT_ID, S.TERMINAL, (SELECT MAX(ID) + 1 FROM SERVICING) "
                                         "FROM SERVICING S WHERE S.ID_POS = 1 ORDER BY S.ID LIMIT 1"),
                          {})
            .Rows.first();
    const QVariant card = head.at(0), terminal = head.at(2), id = head.at(3);
    // Operation 2 marks the new servicing as the one whose write-off counts as a cancellation.
    m_session->Execute(QStringLiteral("INSERT INTO SERVICING (ID, DATEOF, CARD, CLIENT_ID, ID_POS, TERMINAL, SHIFT_NUM, CHECK_NUM, "
                                      "ID_OPERATION) VALUES (?, '2026-11-02 10:00:00', ?, ?, 1, ?, 1, 1, 2)"),
                       {id, card, head.at(1), terminal});
    // The line returns one unit of service 2 with negative sums, so the cancellation is reported
    // under that service.
    m_session->Execute(QStringLiteral("INSERT INTO SERVICING_LINE (ID_SERVICING, DATEOF, ID_POS, CARD, ID_SERVICE, AMOUNT, BASE_PRICE, "
                                      "AFTER_PRICE, BEFORE_SUMPRICE, AFTER_SUMPRICE, DISCOUNT) "
                                      "VALUES (?, '2026-11-02 10:00:00', 1, ?, 2, -1, 50, 50, -50, -50, 0)"),
                       {id, card});
    m_session->Execute(QStringLiteral("INSERT INTO BONUS_MOVE (CARD, DATEOF, KIND, AMOUNT, ID_SERVICING) "
                                      "VALUES (?, '2026-11-02 10:00:00', 2, 7.5, ?)"),
                       {card, id});
    // The accrual has a terminal but no servicing, so it counts at that terminal's point of
    // service.
    m_session->Execute(QStringLiteral("INSERT INTO BONUS_MOVE (CARD, DATEOF, KIND, AMOUNT, TERMINAL) "
                                      "VALUES (?, '2026-11-02 11:00:00', 1, 3.25, ?)"),
                       {card, terminal});
    ASSERT_TRUE(m_session->InTransaction()) << "the added rows are rolled back after the test";
    const QString returned = Scalar(QStringLiteral("SELECT NAME FROM SERVICE WHERE ID = 2")).toString();
    const auto objects = PosList({1});
    {
        const auto report = Prepared<TEXLPosBonusOverPeriod>(objects.get(), QStringLiteral("Оборот по бонусам"));
        // The demo rows hold returns and accruals without a servicing of their own at point 1.
        const double cancelled = MoveSum(false, QStringLiteral("B.KIND = 2 AND S.ID_OPERATION = 2 AND T.ID_POS = 1"));
        const double accrued = MoveSum(false, QStringLiteral("B.KIND = 1 AND B.ID_SERVICING IS NULL AND T.ID_POS = 1"));
        ASSERT_GE(cancelled, 7.5);
        ASSERT_GE(accrued, 3.25);
        // All cancellations at point 1 land in the cancellation column, the added 7.5 among them.
        EXPECT_NEAR(DsSum(report->DS, "written_bonus_refuse_trn"), cancelled, 1e-6);
        bool cancelRow = false, accrualRow = false;
        for (report->DS->First(); !report->DS->Eof(); report->DS->Next()) {
            const auto f = [&report](const char *name) { return report->DS->FieldByName(QLatin1String(name)); };
            if (f("written_bonus_refuse_trn")->AsFloat() != 0 && f("service_id")->AsInteger() == 2) {
                cancelRow = true;
                EXPECT_EQ(f("service_name")->AsString(), returned);
            }
            // Service 0 with nothing written off is the accrual row. Its added bonus must equal
            // every accrual without a servicing at point 1, so they share one row.
            if (f("service_id")->AsInteger() == 0 && f("written_bonus")->AsFloat() == 0) {
                accrualRow = true;
                EXPECT_NEAR(f("added_bonus")->AsFloat(), accrued, 1e-6);
                EXPECT_EQ(f("service_name")->AsString(), ResStr(rrstrAddedBonusWithoutService));
            }
        }
        EXPECT_TRUE(cancelRow);
        EXPECT_TRUE(accrualRow);
    }
    for (const bool apart : {false, true}) {
        SCOPED_TRACE(apart ? "apart" : "together");
        m_window.Checked = apart ? QSet<QString>{QStringLiteral("chkDiscount")} : QSet<QString>{};
        const auto report = Prepared<TEXLQelRep_DiscardBonus>(objects.get(), QStringLiteral("Списанные бонусы"));
        const double all = MoveSum(false, QStringLiteral("B.KIND = 2 AND T.ID_POS = 1"));
        const double cancelled = MoveSum(false, QStringLiteral("B.KIND = 2 AND S.ID_OPERATION = 2 AND T.ID_POS = 1"));
        EXPECT_NEAR(DsSum(report->DS, "ADDED_BONUS_DASSAF"), apart ? cancelled : 0.0, 1e-6);
        // Moving the cancellation to its own column lowers ADDED_BONUS by the same amount, so
        // without the option the two columns together match the total.
        EXPECT_NEAR(DsSum(report->DS, "ADDED_BONUS"), apart ? all - cancelled : all, 0.005);
    }
}

// The card number is required: a write-off row without one fails the append.
TEST_F(BonusTest, AWriteOffWithoutCardNumberFails)
{
    const TProcDecl *real = TOraProcRegistry::Instance().Find(QStringLiteral("QEL_REPORT_PACK"), QStringLiteral("POS_WRITTEN_OF_BONUS"));
    TProcDecl decl = *real;
    // The procedure is replaced by a single row whose CARD_NUM is NULL, with the other columns
    // filled.
    decl.Body = [](TOraCall &call) {
        call.SetResultCursor(call.Query(QStringLiteral("SELECT 1 AS TER_NUM, '2026-11-01 10:00:00' AS DATE_OF, NULL AS CARD_NUM, "
                                                       "5 AS ADDED_BONUS, 0 AS ADDED_BONUS_DISS"),
                                        {}));
    };
    TProcDouble nullCard(decl);
    const auto objects = PosList({1});
    try {
        // Building the report must throw; reaching the next line means no exception came.
        Prepared<TEXLQelRep_DiscardBonus>(objects.get(), QStringLiteral("Списанные бонусы"));
        ADD_FAILURE() << "no failure";
    } catch (const Exception &e) {
        // The message must name the CARD_NUM field so the failing column can be seen.
        EXPECT_TRUE(e.message().contains(QLatin1String("CARD_NUM"))) << e.message().toStdString();
    }
}

} // namespace
