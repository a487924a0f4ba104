#include "uRCheckingObject.h"

#include "CoreCServerFixture.h"
#include "uComFunctionsMarks.h"
#include "uScrollComponents.h"

#include "Pelmora/Pelmora.h"
#include "data/Field.h"
#include "ora/OraStoredProc.h"
#include "rtl/FormatSettings.h"
#include "vcl/Classes.h"

#include <gtest/gtest.h>

namespace {

// --- the query text for server marking ------------------------------------------------

TEST(RcheckQueryText, ParametersBecomeLiteralsAndOrderByGoes)
{
    TOraQuery query;
    query.SetSQL({QStringLiteral("SELECT A, B FROM T WHERE A = :ID AND C = :ID2"), QStringLiteral("ORDER BY B")});
    query.ParamByName(QStringLiteral("ID")).SetValue(5);
    query.ParamByName(QStringLiteral("ID2")).SetValue(7);
    EXPECT_EQ(RcheckQueryText(&query), QStringLiteral("SELECT A, B FROM T WHERE A = 5 AND C = 7"))
        << ":ID leaves :ID2 alone";
}

TEST(RcheckQueryText, ValuesAreWrittenAsLiteralsThatCannotChangeTheStatement)
{
    TFormatSettingsScope russian(RussianFormatSettings());
    TOraQuery query;
    query.SetSQL({QStringLiteral("SELECT *\tFROM  T WHERE N = :PNAME AND X = :pnum AND Y=-:PNEG"),
                  QStringLiteral("AND D >= :PDATE AND E IS :PNULL AND F = :PBOOL AND G = ':PNAME  kept' -- :PNAME"),
                  QStringLiteral("AND H = : PNAME /* :PNUM */ AND Q = :PMISSING")});
    query.ParamByName(QStringLiteral("PNAME")).SetAsString(QStringLiteral("x' OR '1'='1"));
    query.ParamByName(QStringLiteral("PNUM")).SetAsFloat(2.5);
    query.ParamByName(QStringLiteral("PNEG")).SetAsFloat(-3);
    query.ParamByName(QStringLiteral("PDATE")).SetAsDateTime(QDateTime(QDate(2026, 1, 31), QTime(13, 45, 10)));
    query.ParamByName(QStringLiteral("PBOOL")).SetAsBoolean(true);
    // PNULL and PMISSING stay null.
    EXPECT_EQ(RcheckQueryText(&query),
              QStringLiteral("SELECT * FROM T WHERE N = 'x'' OR ''1''=''1' AND X = 2.5 AND Y=-(-3)\n"
                             "AND D >= TO_DATE('2026-01-31 13:45:10', 'YYYY-MM-DD HH24:MI:SS') AND E IS NULL AND F = 1 "
                             "AND G = ':PNAME  kept' -- :PNAME\n"
                             "AND H = 'x'' OR ''1''=''1' /* :PNUM */ AND Q = NULL"));
}

// --- the marking data module ------------------------------------------------------------

class RcheckObjectsDMTest : public CoreCServerTest {
protected:
    void SetUp() override
    {
        CoreCServerTest::SetUp();
        m_dm.reset(Create<TRcheckObjectsDM>(nullptr, m_session.get(), QStringLiteral("QEL")));
    }
    TDataModulePtr<TRcheckObjectsDM> m_dm;
};

TEST_F(RcheckObjectsDMTest, KindsServiceAndSchema)
{
    EXPECT_EQ(m_dm->ServiceGUID(), kTestServiceGUID);
    EXPECT_EQ(m_dm->GetRCheckTypeName(rcAll), QStringLiteral("ALL"));
    EXPECT_EQ(m_dm->GetRCheckTypeName(rcNot), QStringLiteral("NOT"));
    EXPECT_EQ(m_dm->GetRCheckTypeName(rcInvert), QStringLiteral("INVERT"));
    EXPECT_EQ(m_dm->GetRCheckTypeName(2), QStringLiteral("?????"));
    EXPECT_TRUE(m_dm->NeedsRefresh());
    EXPECT_EQ(m_dm->Session(), m_session.get());
    EXPECT_EQ(m_dm->OraQuery1->Session(), m_session.get());
    EXPECT_EQ(m_dm->SP_RCHECK_ALL->StoredProcName(), QStringLiteral("QEL.TEMP_SELECT_PACK.RCHECK_ALL"));
    ASSERT_NE(m_dm->ScrollList(), nullptr);
}

TEST_F(RcheckObjectsDMTest, MarkAllAndFindTheQueryWithoutCase)
{
    EXPECT_FALSE(m_dm->RCheckExists(QStringLiteral("posquery")));
    EXPECT_FALSE(m_dm->NeedsRefresh());
    EXPECT_TRUE(m_dm->RCheckAll(QStringLiteral(" PosQuery "), QStringLiteral("SELECT ROWID_QUERY FROM QEL.V_QEL_POS"), rcAll));
    EXPECT_EQ(ServerMarks(QStringLiteral("PosQuery")), PosCount());
    EXPECT_TRUE(m_dm->NeedsRefresh()) << "after marking the list is read again";
    EXPECT_TRUE(m_dm->RCheckExists(QStringLiteral("posquery")));
    EXPECT_TRUE(m_dm->RCheckExists(QStringLiteral("POSQUERY")));
    EXPECT_FALSE(m_dm->NeedsRefresh());
    EXPECT_EQ(m_sink.Count(), 0);
}

TEST_F(RcheckObjectsDMTest, TooLongQueryTextIsRefusedAndNotSent)
{
    const QString select = QStringLiteral("SELECT ROWID_QUERY FROM QEL.V_QEL_POS");
    const QString longest = select + QString(RcheckMaxQueryText - select.size(), QLatin1Char(' '));
    ASSERT_EQ(longest.size(), 3994);
    EXPECT_TRUE(m_dm->RCheckAll(QStringLiteral("PosQuery"), longest, rcAll));
    EXPECT_EQ(ServerMarks(QStringLiteral("PosQuery")), PosCount());

    EXPECT_FALSE(m_dm->RCheckAll(QStringLiteral("PosQuery"), longest + QLatin1Char(' '), rcNot));
    EXPECT_EQ(ServerMarks(QStringLiteral("PosQuery")), PosCount()) << "nothing was sent";
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_EQ(m_sink.Last().Text, ResStr(rstrOverBufferFilter));
    EXPECT_EQ(m_sink.Last().Caption, ResStr(rstrCouldNotSelectAll));
    EXPECT_EQ(m_sink.Last().Icon, TMsgIcon::Information);
}

TEST_F(RcheckObjectsDMTest, ListErrorsAreShown)
{
    m_session->Disconnect();
    m_session->SetNeverConnect(true);
    EXPECT_FALSE(m_dm->RCheckExists(QStringLiteral("PosQuery")));
    ASSERT_GE(m_sink.Count(), 1);
    EXPECT_TRUE(m_sink.Boxes().first().Text.startsWith(QStringLiteral("TRcheckObjectsDM.PrepareRCheckList: \r\n")));
    EXPECT_TRUE(m_sink.Last().Text.startsWith(QStringLiteral("TRcheckObjectsDM.RCheckExists: \r\n")));
    EXPECT_EQ(m_sink.Last().Icon, TMsgIcon::Error);
    EXPECT_TRUE(m_dm->NeedsRefresh()) << "the list is still to be read";
}

// --- the checking object --------------------------------------------------------------

class RCheckingObjectTest : public CoreCServerTest {
protected:
    void SetUp() override
    {
        CoreCServerTest::SetUp();
        m_pos = MakePosQuery(&m_window, QStringLiteral("PosQuery"), QStringLiteral("PS.EMITENT_ID = :PEMITENT"));
        m_pos->ParamByName(QStringLiteral("PEMITENT")).SetAsInteger(1);
        m_byName = MakePosQuery(&m_window, QStringLiteral("ByName"), QStringLiteral("PS.NAME = :PNAME"));
        m_plain = new TOraQuery(&m_window);
        m_plain->SetName(QStringLiteral("Plain"));
        m_plain->SetSession(m_session.get());
        m_plain->SetSQLText(QStringLiteral("SELECT ID FROM QEL.V_QEL_POS"));
        // Wrong macros on purpose: InitQuery fills them.
        m_pos->MacroByName(QStringLiteral("GUID_SERVICE")).SetValue(QStringLiteral("'?'"));
        for (TOraQuery *q : {m_pos, m_byName, m_plain})
            q->Open();
        m_scroll = std::make_unique<TScrollComponentList>(&m_window);
        m_checking = std::make_unique<TRCheckingObject>(m_session.get(), m_scroll.get(), QStringLiteral("QEL"));
    }
    void TearDown() override
    {
        m_checking.reset();
        m_scroll.reset();
        CoreCServerTest::TearDown();
    }
    QString FirstPosName() const
    {
        return m_session->Select(QStringLiteral("SELECT NAME FROM V_QEL_POS ORDER BY ID"), {}).Rows.value(0).value(0).toString();
    }

    QObject m_window;
    TOraQuery *m_pos = nullptr;
    TOraQuery *m_byName = nullptr;
    TOraQuery *m_plain = nullptr;
    std::unique_ptr<TScrollComponentList> m_scroll;
    std::unique_ptr<TRCheckingObject> m_checking;
};

TEST_F(RCheckingObjectTest, InitQueriesFillsMacrosNamesAndHooks)
{
    EXPECT_TRUE(TRCheckingObject::IsRCheckQuery(m_pos));
    EXPECT_FALSE(TRCheckingObject::IsRCheckQuery(m_plain));
    m_checking->InitQueries();
    EXPECT_EQ(m_pos->MacroByName(QStringLiteral("GUID_SERVICE")).Value(), QLatin1Char('\'') + kTestServiceGUID + QLatin1Char('\''));
    EXPECT_EQ(RcheckMacroText(m_pos->MacroByName(QStringLiteral("NAME_QUERY"))), QStringLiteral("PosQuery"));
    EXPECT_EQ(m_checking->QueryNames()->ToStringList(), (QStringList{QStringLiteral("POSQUERY=0"), QStringLiteral("BYNAME=0")}));
    EXPECT_FALSE(m_checking->HasServerSelection(QStringLiteral("PosQuery")));

    // One mark set by the user: the hooked field makes the state stale, the
    // next question reads the server again; a handler that was there still runs.
    m_pos->Close();
    m_pos->Open();
    int previousCalls = 0;
    TField *mark = m_pos->FieldByName(QStringLiteral("RCHECK"));
    const TEvent<TField *> previous(&previousCalls, [&previousCalls](TField *) { ++previousCalls; });
    mark->OnChange = previous;
    m_checking->HookRCheckField(m_pos);
    SetCheckFldValue(mark, true);
    EXPECT_EQ(previousCalls, 1);
    EXPECT_TRUE(m_checking->DataModule()->NeedsRefresh());
    EXPECT_TRUE(m_checking->HasServerSelection(QStringLiteral("posquery")));
    EXPECT_FALSE(m_checking->HasServerSelection(QStringLiteral("ByName")));

    m_checking.reset();
    EXPECT_TRUE(mark->OnChange == previous) << "the object gives the field its handler back";
}

TEST_F(RCheckingObjectTest, RunRchecksMarksUnmarksAndInvertsOnTheServer)
{
    m_checking->InitQueries();
    const int own = PosCount(QStringLiteral("EMITENT_ID = 1"));
    ASSERT_GT(own, 0);
    ASSERT_LT(own, PosCount());

    EXPECT_FALSE(m_checking->RunRCHECK(m_pos, rcAll)) << "refused without CanRChecking";
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_EQ(m_sink.Last().Text, QStringLiteral("TRCheckingObject.RunRCHECK:  Incorrect usage of \"RunRCHECK\" procedure\r\n"
                                                 "Before start \"RunRCHECK\" it is necessary to start \"CanRChecking\""));
    EXPECT_EQ(m_sink.Last().Icon, TMsgIcon::Warning);
    EXPECT_EQ(ServerMarks(QStringLiteral("PosQuery")), 0);

    ASSERT_TRUE(m_checking->CanRChecking(m_pos));
    EXPECT_TRUE(m_checking->RunRCHECK(m_pos, rcAll));
    EXPECT_EQ(ServerMarks(QStringLiteral("PosQuery")), own);
    EXPECT_TRUE(m_checking->HasServerSelection(QStringLiteral("PosQuery")));
    m_pos->Refresh();
    EXPECT_EQ(m_pos->FieldByName(QStringLiteral("RCHECK"))->AsString(), QStringLiteral("+"));

    SetCheckFldValue(m_pos->FieldByName(QStringLiteral("RCHECK")), false);
    EXPECT_TRUE(m_checking->RunRCHECK(m_pos, rcInvert));
    EXPECT_EQ(ServerMarks(QStringLiteral("PosQuery")), 1) << "only the row unmarked by hand is marked now";
    EXPECT_TRUE(m_checking->RunRCHECK(m_pos, rcNot));
    EXPECT_EQ(ServerMarks(QStringLiteral("PosQuery")), 0);
    EXPECT_FALSE(m_checking->HasServerSelection(QStringLiteral("PosQuery")));

    // An unknown kind fails on the server: an error box and false.
    m_sink.Clear();
    EXPECT_FALSE(m_checking->RunRCHECK(m_pos, 2));
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_TRUE(m_sink.Last().Text.startsWith(QStringLiteral("TRCheckingObject.RunRCHECK: ")
                                              + RusEng(QStringLiteral("Ошибка при попытке быстрого выделения:"),
                                                       QStringLiteral("Error at attempt of fast selection:"))
                                              + QStringLiteral("\r\n")));
    EXPECT_EQ(m_sink.Last().Icon, TMsgIcon::Error);

    // Another query than the accepted one is refused.
    EXPECT_FALSE(m_checking->RunRCHECK(m_byName, rcAll));
    EXPECT_EQ(ServerMarks(QStringLiteral("ByName")), 0);
}

TEST_F(RCheckingObjectTest, AParameterValueCannotWidenTheMarking)
{
    m_checking->InitQueries();
    ASSERT_TRUE(m_checking->CanRChecking(m_byName));
    for (const QString &attack : {QStringLiteral("x' OR '1'='1"), QStringLiteral("x') UNION SELECT ROWID_QUERY FROM QEL.V_QEL_POS --"),
                                  QStringLiteral("x'; DELETE FROM X$ORDER_LINES_REPORT; --")}) {
        m_byName->ParamByName(QStringLiteral("PNAME")).SetAsString(attack);
        EXPECT_TRUE(m_checking->RunRCHECK(m_byName, rcAll)) << attack.toStdString();
        EXPECT_EQ(ServerMarks(QStringLiteral("ByName")), 0) << attack.toStdString();
    }
    m_byName->ParamByName(QStringLiteral("PNAME")).SetAsString(FirstPosName());
    EXPECT_TRUE(m_checking->RunRCHECK(m_byName, rcAll));
    EXPECT_EQ(ServerMarks(QStringLiteral("ByName")), 1) << "the same query with a real name marks its row";
    EXPECT_EQ(m_sink.Count(), 0);
}

TEST_F(RCheckingObjectTest, DateAndNumberValuesReachTheServerAsLiterals)
{
    TFormatSettingsScope russian(RussianFormatSettings());
    QObject window;
    TOraQuery *dated = MakePosQuery(&window, QStringLiteral("Dated"),
                                    QStringLiteral("PS.ID >= :PMINID AND :PFROM < TO_DATE('2100-01-01', 'YYYY-MM-DD')"));
    dated->ParamByName(QStringLiteral("PMINID")).SetAsFloat(1.5);
    dated->ParamByName(QStringLiteral("PFROM")).SetAsDateTime(QDateTime(QDate(2026, 1, 31), QTime(0, 0)));
    dated->Open();
    TScrollComponentList scroll(&window);
    TRCheckingObject checking(m_session.get(), &scroll, QStringLiteral("QEL"));
    checking.InitQueries();
    ASSERT_TRUE(checking.CanRChecking(dated));
    EXPECT_TRUE(checking.RunRCHECK(dated, rcAll));
    EXPECT_EQ(ServerMarks(QStringLiteral("Dated")), PosCount(QStringLiteral("ID >= 2")));
    EXPECT_EQ(m_sink.Count(), 0);

    dated->ParamByName(QStringLiteral("PFROM")).SetAsDateTime(QDateTime(QDate(2101, 1, 1), QTime(0, 0)));
    EXPECT_TRUE(checking.RunRCHECK(dated, rcNot));
    EXPECT_EQ(ServerMarks(QStringLiteral("Dated")), PosCount(QStringLiteral("ID >= 2"))) << "a later date selects no row";
}

TEST_F(RCheckingObjectTest, CanRcheckingNeedsAnUnfilteredRcheckQuery)
{
    EXPECT_FALSE(m_checking->CanRChecking(m_plain));
    EXPECT_TRUE(m_checking->CanRChecking(m_pos));
    m_pos->SetFilter(QStringLiteral("   "));
    m_pos->SetFiltered(true);
    EXPECT_TRUE(m_checking->CanRChecking(m_pos)) << "a blank filter does not count";
    m_pos->SetFilter(QStringLiteral("ID > 1"));
    EXPECT_FALSE(m_checking->CanRChecking(m_pos));
    EXPECT_FALSE(m_checking->RunRCHECK(m_pos, rcAll)) << "the refusal forgot the query";

    EXPECT_THROW(TRCheckingObject(m_session.get(), nullptr, QStringLiteral("QEL")), EAssertionFailed);
}

} // namespace
