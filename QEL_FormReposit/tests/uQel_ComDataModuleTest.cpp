// The regional data module on a demo database with a fake parameters module:
// the senders and the lists they leave in X$ARRAY, the clean-ups, the scope
// codes and the assertions.

#include "RegionalTestSupport.h"

#include "uItemID.h"
#include "uQel_ComDataModule.h"

#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraStoredProc.h"
#include "rtl/Exception.h"
#include "rtl/Variant.h"

#include <QSet>

namespace {

using TModulePtr = std::unique_ptr<TQel_DataModule, TDataModuleFree>;

// Counts the calls of a server procedure and runs the original (or fails).
class TProcSpy {
public:
    // Replaces a registered server procedure with a copy whose body counts each call, records its
    // PDATA_TYPE argument, optionally fails, and then runs the original body.
    TProcSpy(const QString &package, const QString &name, bool fail = false)
    {
        const TProcDecl *found = TOraProcRegistry::Instance().Find(package, name);
        EXPECT_NE(found, nullptr);
        TProcDecl spy = *found;
        const TProcBody original = found->Body;
        // The body captures this, so the spy must outlive every call made through the double.
        spy.Body = [this, original, fail](TOraCall &call) {
            ++Calls;
            Args << call.In(QStringLiteral("PDATA_TYPE")).toString();
            if (fail)
                call.Fail(QStringLiteral("the clean-up is refused"));
            original(call);
        };
        // The copy is held in m_double for as long as the spy lives.
        m_double = std::make_unique<TProcDouble>(std::move(spy));
    }
    int Calls = 0;
    QStringList Args;

private:
    std::unique_ptr<TProcDouble> m_double;
};

class DataModuleTest : public ServerSessionTest {
public:
    void SetUp() override
    {
        ServerSessionTest::SetUp();
        // Server constants are added before the fake is shared; the module's data-type and scope
        // codes are expected to come from them.
        auto *fake = new TFakeParamDM;
        fake->AddServerConstants();
        m_fake = IParamDMPtr(fake);
    }
    TModulePtr MakeModule() { return TModulePtr(Create<TQel_DataModule>(nullptr, m_session.get(), kSchema)); }

    // Counts the X$ARRAY rows that the senders left under one data type.
    int Rows(const QString &dataType) const
    {
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM X$ARRAY WHERE DATA_TYPE = ?"), {dataType}).toInt();
    }
    // The text is appended after FROM, so a view followed by a WHERE clause can be counted too.
    int Count(const QString &view) const { return Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + view).toInt(); }

    // Items as the pickers give them: ID array (ID, sub-ID), name.
    static std::unique_ptr<TDBItemList> List(const QList<QPair<double, double>> &ids, int posSubParam)
    {
        // Each item's ID array holds the ID and then the sub-ID, so the sub-ID sits at position 1;
        // posSubParam tells the module this, and -1 means no sub-ID.
        auto list = std::make_unique<TDBItemList>();
        for (const auto &[id, sub] : ids)
            list->Add(std::make_unique<TDBItem>(VarArrayOf({id, sub}), QStringLiteral("item %1").arg(id)));
        list->SetPosSubParam(posSubParam);
        return list;
    }

    // The points of service (or groups) as a window's marked list.
    std::unique_ptr<TClientDataSet> MarkedRows(const QString &view, const QSet<int> &marked, bool groups = false) const
    {
        // The data set mirrors a window's picker: RCHECK "+" marks a row, and the other columns
        // are copied from the view in ID order. Groups have no POS_DEPARTMENT.
        auto data = std::make_unique<TClientDataSet>();
        data->FieldDefs().Add(QStringLiteral("RCHECK"), ftString, 1);
        data->FieldDefs().Add(QStringLiteral("ID"), ftFloat);
        data->FieldDefs().Add(QStringLiteral("NAME"), ftString, 100);
        data->FieldDefs().Add(QStringLiteral("CAPTION"), ftString, 200);
        data->FieldDefs().Add(QStringLiteral("FIELD_FOR_FIND"), ftString, 100);
        if (!groups)
            data->FieldDefs().Add(QStringLiteral("POS_DEPARTMENT"), ftFloat);
        data->CreateDataSet();
        const QString columns = groups ? QStringLiteral("ID, NAME, FULLNAME, FIELD_FOR_FIND")
                                       : QStringLiteral("ID, NAME, FULLNAME, FIELD_FOR_FIND, POS_DEPARTMENT");
        for (const QVariantList &row :
             m_session->Select(QStringLiteral("SELECT %1 FROM %2 ORDER BY ID").arg(columns, view), {}).Rows) {
            // The mark comes first, then the selected columns, in the same order as the field
            // definitions above.
            QVariantList values{marked.contains(row.at(0).toInt()) ? QStringLiteral("+") : QStringLiteral("-")};
            values << row;
            data->AppendRecord(values);
        }
        return data;
    }

    IParamDMPtr m_fake;
    bool m_give = true;
    TParamDMHookScope m_hook{[this](IParamDMPtr &module, TOraSession *, const QString &) {
        if (m_give)
            module = m_fake;
        return m_give;
    }};
};

TEST_F(DataModuleTest, ListSendersByEmptinessAndAllRecords)
{
    struct TSender {
        const char *Name;
        std::function<bool(TQel_DataModule &, TDBItemList *, bool)> Send;
        QString DataType;
        const TResString *Empty;
        QString AllObjects;
        bool Registers;
        int PosSubParam;
    };
    // Each entry gives the data type the sender writes, the text shown for an empty list, the set
    // that counts every object, whether it registers a clean-up, and the sub-ID position. Service
    // types write under the given "oil" type and register no clean-up.
    const QList<TSender> senders = {
        {"clients", [](TQel_DataModule &m, TDBItemList *l, bool a) { return m.ToSendBaseClientList(l, a); },
         QStringLiteral("CLIENT"), &rstr_NotSelectClients, QStringLiteral("V_QEL_CLIENT"), true, 1},
        {"services", [](TQel_DataModule &m, TDBItemList *l, bool a) { return m.ToSendBaseServiceList(l, a); },
         // "All" services: the active ones and those sold although inactive.
         QStringLiteral("SERVICE"), &rstr_NotSelectServices,
         QStringLiteral("V_QEL_SERVICE S WHERE ACTIVNOST = 1 OR EXISTS (SELECT 1 FROM SERVICING_LINE L WHERE L.ID_SERVICE = S.ID)"),
         true,
         -1},
        {"points of service", [](TQel_DataModule &m, TDBItemList *l, bool a) { return m.ToSendBasePOSList(l, a); },
         QStringLiteral("POS"), &rstr_NotSelectPOS, QStringLiteral("V_QEL_POS"), true, 1},
        {"cards", [](TQel_DataModule &m, TDBItemList *l, bool a) { return m.ToSendBaseCardList(l, a); },
         QStringLiteral("CARD"), &rstr_msg_CardsNotChosen, QStringLiteral("V_QEL_CARD"), true, 1},
        {"schemes", [](TQel_DataModule &m, TDBItemList *l, bool a) { return m.ToSendBaseShemList(l, a); },
         QStringLiteral("SHEM"), &rstr_NotSelectServices, QStringLiteral("V_QEL_TYPES"), true, -1},
        {"service types",
         [](TQel_DataModule &m, TDBItemList *l, bool a) { return m.ToSendBaseServiceTypeList(l, a, QStringLiteral("oil")); },
         QStringLiteral("oil"), &rstr_NotSelectServices, QString(), false, -1},
    };
    for (const TSender &s : senders) {
        for (const bool empty : {true, false}) {
            // Each sender runs four times: with an empty list or two items, and each with and
            // without all records.
            for (const bool all : {false, true}) {
                SCOPED_TRACE(std::string(s.Name) + (empty ? " empty" : " two items") + (all ? " all" : ""));
                m_sink.Clear();
                // A new module for each run keeps one run's clean-ups out of the next.
                const TModulePtr module = MakeModule();
                const auto list = List(empty ? QList<QPair<double, double>>{}
                                             : QList<QPair<double, double>>{{1, 11}, {2, 12}},
                                       s.PosSubParam);
                const bool sent = s.Send(*module, list.get(), all);
                // An empty list without all records is refused. The sender returns false and shows
                // one message, the empty-list text plus "!" under the incorrect-parameters
                // caption, and it writes no rows and registers no clean-up.
                if (empty && !all) {
                    EXPECT_FALSE(sent);
                    ASSERT_EQ(m_sink.Count(), 1);
                    EXPECT_EQ(m_sink.Last().Text, ResStr(*s.Empty) + u'!');
                    EXPECT_EQ(m_sink.Last().Caption, ResStr(rstr_IncorrectParams));
                    EXPECT_EQ(Rows(s.DataType), 0);
                    EXPECT_TRUE(module->CleanUps().empty());
                    continue;
                }
                EXPECT_TRUE(sent);
                EXPECT_EQ(m_sink.Count(), 0);
                EXPECT_EQ(module->CleanUps().size(), s.Registers ? 1u : 0u);
                // With an empty list and all records, every object of the kind is sent; for
                // service types the test only checks that some rows arrive.
                if (empty) {
                    // ALL_RECORD 1: every object of the kind.
                    if (!s.AllObjects.isEmpty()) {
                        EXPECT_EQ(Rows(s.DataType), Count(s.AllObjects));
                    } else {
                        EXPECT_GT(Rows(s.DataType), 0);
                    }
                } else {
                    // Two items send two rows. Item 2's sub-ID of 12 is sent only when the list
                    // has a sub-ID position; otherwise SUB_ID is NULL.
                    EXPECT_EQ(Rows(s.DataType), 2);
                    const QVariant sub = Scalar(QStringLiteral("SELECT SUB_ID FROM X$ARRAY WHERE DATA_TYPE = ? AND ID = 2"),
                                                {s.DataType});
                    if (s.PosSubParam >= 0) {
                        EXPECT_EQ(sub.toInt(), 12);
                    } else {
                        EXPECT_TRUE(sub.isNull());
                    }
                }
                // ClearSentLists removes the rows of senders that register a clean-up, and the
                // DELETE empties the table for the next run whatever is left.
                module->ClearSentLists();
                if (s.Registers) {
                    EXPECT_EQ(Rows(s.DataType), 0);
                }
                m_session->Execute(QStringLiteral("DELETE FROM X$ARRAY"), {});
            }
        }
    }
}

TEST_F(DataModuleTest, ListSentTwiceIsClearedOnce)
{
    TProcSpy clear(QStringLiteral("QEL_REPORT_TEMP_PACK"), QStringLiteral("CLEAR_OF_DATATYPE"));
    const TModulePtr module = MakeModule();
    const auto services = List({{1, 0}}, -1);
    ASSERT_TRUE(module->ToSendBaseServiceList(services.get(), false));
    ASSERT_TRUE(module->ToSendBaseServiceList(services.get(), false));
    const auto clients = List({{1, 1}}, 1);
    ASSERT_TRUE(module->ToSendBaseClientList(clients.get(), false));
    // Every send registers a clean-up, three in all, but clearing calls CLEAR_OF_DATATYPE only
    // once per data type, in the order the types were first sent: SERVICE, then CLIENT.
    EXPECT_EQ(module->CleanUps().size(), 3u);
    module->ClearSentLists();
    EXPECT_EQ(clear.Args, (QStringList{QStringLiteral("SERVICE"), QStringLiteral("CLIENT")}));
    EXPECT_TRUE(module->CleanUps().empty());
    EXPECT_EQ(Rows(QStringLiteral("SERVICE")), 0);
}

// A list sent before a report goes to the server's table only: the module
// reads no rows back, so the server makes none (every client is 33,000 rows
// at a real base) and the procedure holds none afterwards.
TEST_F(DataModuleTest, ASentListIsNotReadBack)
{
    const TModulePtr module = MakeModule();
    const auto none = List({}, 1);
    ASSERT_TRUE(module->ToSendBaseClientList(none.get(), true));
    EXPECT_EQ(Rows(QStringLiteral("CLIENT")), Count(QStringLiteral("V_QEL_CLIENT")));
    // The client procedure's DATASET cursor parameter holds nothing after the send.
    EXPECT_FALSE(module->SP_FilArrayTableClient->ParamByName(QStringLiteral("DATASET")).AsCursor());
    module->ClearSentLists();
}

TEST_F(DataModuleTest, MarkedPointsOfServiceWithTheirDepartment)
{
    const TModulePtr module = MakeModule();
    const auto pos = MarkedRows(QStringLiteral("V_QEL_POS"), {2, 4});
    // The picker's own filter is set so the test can show that the module puts it back after
    // sending.
    pos->SetFilter(QStringLiteral("ID > 0"));
    pos->SetFiltered(true);
    ASSERT_TRUE(module->ToSendBasePOSList(pos.get(), true, QStringLiteral("ID")));
    // Only rows 2 and 4 are marked, so exactly those two reach X$ARRAY, each with its
    // POS_DEPARTMENT as the sub-ID.
    const auto rows = m_session->Select(
        QStringLiteral("SELECT X.ID, X.SUB_ID, P.POS_DEPARTMENT FROM X$ARRAY X JOIN V_QEL_POS P ON P.ID = X.ID "
                       " WHERE X.DATA_TYPE = 'POS' ORDER BY X.ID"),
        {});
    ASSERT_EQ(rows.Rows.size(), 2);
    EXPECT_EQ(rows.Rows[0][0].toInt(), 2);
    EXPECT_EQ(rows.Rows[1][0].toInt(), 4);
    for (const QVariantList &row : rows.Rows)
        EXPECT_EQ(row[1].toDouble(), row[2].toDouble());
    // The window's own filter is back.
    EXPECT_TRUE(pos->Filtered());
    EXPECT_EQ(pos->Filter(), QStringLiteral("ID > 0"));
    EXPECT_EQ(module->CleanUps(), std::vector<TQel_DataModule::TCleanUp>{TQel_DataModule::cuPOS});
}

TEST_F(DataModuleTest, NothingMarkedMeansEveryObjectOnlyWithAllRecords)
{
    struct TCase {
        bool Groups;
        bool All;
    };
    // Covers all four combinations of groups or points of service, with all records on or off.
    for (const TCase &c : {TCase{false, true}, TCase{true, true}, TCase{false, false}, TCase{true, false}}) {
        SCOPED_TRACE(std::string(c.Groups ? "groups" : "points") + (c.All ? " all" : ""));
        m_sink.Clear();
        const TModulePtr module = MakeModule();
        const QString view = c.Groups ? QStringLiteral("V_QEL_POSGROUP") : QStringLiteral("V_QEL_POS");
        const QString type = c.Groups ? QStringLiteral("GRPOS") : QStringLiteral("POS");
        const auto rows = MarkedRows(view, {}, c.Groups);
        const bool sent = c.Groups ? module->ToSendBaseGroupPOSList(rows.get(), c.All, QStringLiteral("ID"))
                                   : module->ToSendBasePOSList(rows.get(), c.All, QStringLiteral("ID"));
        // With nothing marked, sending succeeds only with all records, and then every object of
        // the view is sent.
        EXPECT_EQ(sent, c.All);
        if (c.All) {
            EXPECT_EQ(Rows(type), Count(view));
            EXPECT_EQ(m_sink.Count(), 0);
        } else {
            EXPECT_EQ(Rows(type), 0);
            ASSERT_EQ(m_sink.Count(), 1);
            EXPECT_EQ(m_sink.Last().Text, ResStr(c.Groups ? rstr_NotSelectGroupPOS : rstr_NotSelectPOS) + u'!');
            EXPECT_TRUE(module->CleanUps().empty());
        }
        // The data set had no filter, and it has none afterwards, whether the send succeeded or
        // not.
        EXPECT_FALSE(rows->Filtered());
        m_session->Execute(QStringLiteral("DELETE FROM X$ARRAY"), {});
    }
}

TEST_F(DataModuleTest, MarkedGroupsSendTheirKeyAsSubId)
{
    const TModulePtr module = MakeModule();
    const auto groups = MarkedRows(QStringLiteral("V_QEL_POSGROUP"), {1}, true);
    ASSERT_TRUE(module->ToSendBaseGroupPOSList(groups.get(), false, QStringLiteral("ID")));
    // Group 1 is sent with its own ID, 1, as the sub-ID, and it is the only GRPOS row.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT SUB_ID FROM X$ARRAY WHERE DATA_TYPE = 'GRPOS' AND ID = 1")).toInt(), 1);
    EXPECT_EQ(Rows(QStringLiteral("GRPOS")), 1);
}

TEST_F(DataModuleTest, WorkLinesNeedTheirListFirst)
{
    const TModulePtr module = MakeModule();
    const QDateTime from(QDate(2000, 1, 1), QTime(0, 0));
    const QDateTime to(QDate(2100, 1, 1), QTime(0, 0));
    try {
        // Before any list of points of service has been sent, the call raises EAssertionFailed
        // with both false and true as the first argument.
        module->ToSendBaseWorkLineTrmList(false, from, to);
        FAIL() << "work lines without the list of points of service";
    } catch (const EAssertionFailed &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("uQel_ComDataModule.TQel_DataModule.ToSendBaseWorkLineTrmList:\n"
                                                          "Необходимо предарительно выполнить \"ToSendBasePOSList\"!\n")));
    }
    EXPECT_THROW(module->ToSendBaseWorkLineTrmList(true, from, to), EAssertionFailed);

    const auto pos = List({{1, 0}, {2, 0}}, 1);
    // Once the points of service are sent, work lines go into X$QEL_WORKLINE_TERMINAL and
    // cuWorkLine is registered after cuPOS; clearing then empties that table.
    ASSERT_TRUE(module->ToSendBasePOSList(pos.get(), false));
    module->ToSendBaseWorkLineTrmList(false, from, to);
    EXPECT_GT(Scalar(QStringLiteral("SELECT COUNT(*) FROM X$QEL_WORKLINE_TERMINAL")).toInt(), 0);
    EXPECT_EQ(module->CleanUps(),
              (std::vector<TQel_DataModule::TCleanUp>{TQel_DataModule::cuPOS, TQel_DataModule::cuWorkLine}));
    module->ClearSentLists();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM X$QEL_WORKLINE_TERMINAL")).toInt(), 0);
}

TEST_F(DataModuleTest, SubParamPositionIsRequiredForClientsPointsAndCards)
{
    const TModulePtr module = MakeModule();
    // The list has a sub-ID in each item, but its position is -1, which these three senders
    // refuse.
    const auto list = List({{1, 1}}, -1);
    struct TCase {
        std::function<bool()> Send;
        const char *Text;
    };
    // Each message names the sender and its list argument, and says which field's content the
    // sub-ID position is expected to hold.
    const TCase cases[] = {
        {[&] { return module->ToSendBaseClientList(list.get(), false); },
         "TQel_DataModule.ToSendBaseClientList: pClientsList.PosSubParam=-1!!!\n"
         "PosSubParam - позиция в списке, где хранится содержимое поля \"QUILLOR_WHO\"."},
        {[&] { return module->ToSendBasePOSList(list.get(), false); },
         "TQel_DataModule.ToSendBasePOSList: pPOSList.PosSubParam=-1!!!\n"
         "PosSubParam - позиция в списке, где хранится содержимое поля \"POS_DEPARTMENT\"."},
        {[&] { return module->ToSendBaseCardList(list.get(), false); },
         "TQel_DataModule.ToSendBaseCardList: pCardsList.PosSubParam=-1!!!\n"
         "PosSubParam - позиция в списке, где хранится содержимое поля \"CLIENT_ID\"."},
    };
    for (const TCase &c : cases) {
        try {
            c.Send();
            ADD_FAILURE() << "no assertion: " << c.Text;
        } catch (const EAssertionFailed &e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.Text))) << e.message().toStdString();
        }
    }
    // None of the refused sends registers a clean-up.
    EXPECT_TRUE(module->CleanUps().empty());
}

TEST_F(DataModuleTest, OneCardIsSentWithItsClient)
{
    const TModulePtr module = MakeModule();
    // A null card item is refused.
    EXPECT_THROW(module->ToSendBaseCardList(static_cast<TDBItem *>(nullptr), false), EAssertionFailed);
    const QVariantList card = m_session->Select(QStringLiteral("SELECT NAME, CLIENT_ID FROM V_QEL_CARD LIMIT 1"), {}).Rows.at(0);
    TDBItem item(VarArrayOf({card[0].toDouble(), card[1].toDouble()}), QStringLiteral("card"));
    ASSERT_TRUE(module->ToSendBaseCardList(&item, false));
    // The card's CLIENT_ID, the second entry of its ID array, is sent as the sub-ID.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT SUB_ID FROM X$ARRAY WHERE DATA_TYPE = 'CARD'")).toDouble(), card[1].toDouble());
    EXPECT_EQ(module->CleanUps(), std::vector<TQel_DataModule::TCleanUp>{TQel_DataModule::cuCard});
}

TEST_F(DataModuleTest, CodesAndScopesFromTheConstants)
{
    const TModulePtr module = MakeModule();
    EXPECT_EQ(module->dtCLIENT, QStringLiteral("CLIENT"));
    EXPECT_EQ(module->dtSHEM, QStringLiteral("SHEM"));
    // GetScopeCode is static, ignores case in the scope name, and returns an empty string for an
    // unknown scope.
    EXPECT_EQ(TQel_DataModule::GetScopeCode(QStringLiteral("int_em")), QStringLiteral("3"));
    EXPECT_EQ(TQel_DataModule::GetScopeCode(QStringLiteral("INT_FIL")), QStringLiteral("6"));
    EXPECT_EQ(TQel_DataModule::GetScopeCode(QStringLiteral("NO_SCOPE")), QString());
}

TEST_F(DataModuleTest, DestructionShowsFailingCleanUpsAndGoesOn)
{
    TModulePtr module = MakeModule();
    const auto services = List({{1, 0}}, -1);
    const auto clients = List({{1, 1}}, 1);
    ASSERT_TRUE(module->ToSendBaseServiceList(services.get(), false));
    ASSERT_TRUE(module->ToSendBaseClientList(clients.get(), false));
    // The failing spy is installed only after both sends, so that only the clean-ups fail.
    TProcSpy clear(QStringLiteral("QEL_REPORT_TEMP_PACK"), QStringLiteral("CLEAR_OF_DATATYPE"), true);
    // Destroying the module runs both clean-ups despite the failures, throws nothing, and shows
    // one error message per failure.
    EXPECT_NO_THROW(module.reset());
    EXPECT_EQ(clear.Calls, 2);
    ASSERT_EQ(m_sink.Count(), 2);
    EXPECT_EQ(m_sink.Last().Icon, TMsgIcon::Error);
    EXPECT_TRUE(m_sink.Last().Text.contains(QStringLiteral("the clean-up is refused")));
}

TEST_F(DataModuleTest, ClearSentListsPassesServerErrorsOn)
{
    const TModulePtr module = MakeModule();
    const auto services = List({{1, 0}}, -1);
    const auto clients = List({{1, 1}}, 1);
    ASSERT_TRUE(module->ToSendBaseServiceList(services.get(), false));
    ASSERT_TRUE(module->ToSendBaseClientList(clients.get(), false));
    {
        TProcSpy clear(QStringLiteral("QEL_REPORT_TEMP_PACK"), QStringLiteral("CLEAR_OF_DATATYPE"), true);
        // The first failure passes out of ClearSentLists. The failed service clean-up is then gone
        // from the list, and only cuClient remains.
        EXPECT_THROW(module->ClearSentLists(), Exception);
    }
    EXPECT_EQ(module->CleanUps(), std::vector<TQel_DataModule::TCleanUp>{TQel_DataModule::cuClient});
}

TEST_F(DataModuleTest, NoParametersModuleFailsConstruction)
{
    // With no parameters module, construction raises an Exception whose message names AfterCreate.
    m_give = false;
    try {
        MakeModule();
        FAIL() << "a data module without the parameters module";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("TQel_DataModule.AfterCreate: the parameters module")));
    }
}

} // namespace
