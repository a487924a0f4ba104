// The shared packages on a demo database, called through sessions of the Oracle
// stand-in the way the windows call them.

#include "DemoDbTest.h"
#include "server/ServerDatabase.h"
#include "server/ServerPackages.h"

#include "ora/OraObject.h"
#include "ora/OraPackage.h"
#include "ora/OraStoredProc.h"
#include "data/Field.h"
#include "ora/OraSession.h"
#include "ora/ProcRegistry.h"
#include "rtl/LongWork.h"
#include "rtl/testing/UserBreak.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fixture built on DemoDbTest. kDemoScale uses the same key=value form that the other suite passes
// to ParseDemoScale. Open() gives a session, as admin or as the named user.
class PackagesTest : public DemoDbTest<PackagesTest> {
public:
    static constexpr const char *kDemoScale = "cards=60,pos=6,days=20";

protected:
    // Runs a registered procedure with named arguments (objects separately).
    static std::unique_ptr<TOraCall> Call(TOraSession &session, const QString &package, const QString &name,
                                          const QVariantMap &args = {},
                                          const QMap<QString, std::shared_ptr<TOraObject>> &objects = {})
    {
        // Calls a registered procedure by package and name. An unknown procedure throws EOraError
        // before any call is made. Scalar arguments are set by name, then object arguments, then
        // the procedure runs. The call is returned so the caller can read Result, ResultCursor or
        // OutCursor from it.
        const TProcDecl *decl = TOraProcRegistry::Instance().Find(package, name);
        if (!decl)
            throw EOraError(QStringLiteral("no procedure %1.%2").arg(package, name));
        auto call = std::make_unique<TOraCall>(session, decl->FullName());
        for (auto it = args.begin(); it != args.end(); ++it)
            call->SetArg(it.key(), it.value());
        for (auto it = objects.begin(); it != objects.end(); ++it)
            call->SetArgObject(it.key(), it.value());
        session.RunProcedure(*decl, *call, decl->FullName());
        return call;
    }

    // Reads a package variable through its registered getter, on a call made for this session
    // only. An unknown variable throws EOraError.
    static QVariant Variable(TOraSession &session, const QString &package, const QString &name)
    {
        const TPackageVariableDecl *decl = TOraProcRegistry::Instance().FindVariable(package, name);
        if (!decl)
            throw EOraError(QStringLiteral("no variable %1.%2").arg(package, name));
        TOraCall call(session, package + QLatin1Char('.') + name);
        return decl->Getter(call);
    }

    // Returns the first column of the first row, or a null QVariant when the select returns no
    // rows.
    static QVariant Value(TOraSession &session, const QString &sql, const QVariantList &binds = {})
    {
        const TOraRowSet rows = session.Select(sql, binds);
        return rows.Rows.isEmpty() ? QVariant() : rows.Rows.first().value(0);
    }

    // A TARRAYOBJECT with one TDBITEM per (id, sub-id).
    static std::shared_ptr<TOraObject> Items(TOraSession &session, const QList<QPair<double, double>> &ids)
    {
        // Each item is appended at index Size(), so the array keeps the order of ids.
        // FIELD_FOR_FIND is left empty. The list tests below expect it back as the id's text, for
        // example "5" and "7".
        const TOraType itemType(&session, QStringLiteral("TDBITEM"));
        auto object = MakeOraValue(TOraType(&session, QStringLiteral("TARRAYOBJECT")));
        TOraArray &array = object->AttrAsArray(QStringLiteral("MYARRAY"));
        for (const auto &[id, subId] : ids) {
            TOraObject item(itemType);
            item.SetAttrValue(QStringLiteral("ID"), id);
            item.SetAttrValue(QStringLiteral("SUB_ID"), subId);
            item.SetAttrValue(QStringLiteral("NAME"), QStringLiteral("item %1").arg(id));
            item.SetAttrValue(QStringLiteral("CAPTION"), QStringLiteral("[%1] item").arg(id));
            item.SetAttrValue(QStringLiteral("FIELD_FOR_FIND"), QString());
            array.SetItemAsObject(array.Size(), item);
        }
        return object;
    }
    // A list of card numbers, as the card windows send it.
    static std::shared_ptr<TOraObject> CardItems(TOraSession &session, const QList<qint64> &cards)
    {
        // IDs go in as qint64 rather than double, so card numbers above 2^53 keep every digit.
        // SUB_ID is -1 for each item, and no names are set.
        const TOraType itemType(&session, QStringLiteral("TDBITEM"));
        auto object = MakeOraValue(TOraType(&session, QStringLiteral("TARRAYOBJECT")));
        TOraArray &array = object->AttrAsArray(QStringLiteral("MYARRAY"));
        for (const qint64 card : cards) {
            TOraObject item(itemType);
            item.SetAttrValue(QStringLiteral("ID"), card);
            item.SetAttrValue(QStringLiteral("SUB_ID"), -1.0);
            array.SetItemAsObject(array.Size(), item);
        }
        return object;
    }
};

const QString kTemp = QStringLiteral("QEL_REPORT_TEMP_PACK");
const QString kSelect = QStringLiteral("TEMP_SELECT_PACK");

TEST_F(PackagesTest, ParameterPackagesReadTheDemoTables)
{
    auto session = Open();
    // Both parameter packages must return the same main currency unit.
    EXPECT_EQ(Call(*session, QStringLiteral("PARAM_PACK"), QStringLiteral("GET_MAIN_MES"))->Result().toString(),
              QStringLiteral("руб"));
    EXPECT_EQ(Call(*session, QStringLiteral("PC_PARAM_PACK"), QStringLiteral("GET_MAIN_MES"))->Result().toString(),
              QStringLiteral("руб"));
    EXPECT_EQ(Variable(*session, QStringLiteral("PARAM_PACK"), QStringLiteral("DIGITS_AFTER_POINT_COST")).toInt(), 2);
    // The demo's quantities carry three decimals, and its amount setting shows them all.
    EXPECT_EQ(Variable(*session, QStringLiteral("PARAM_PACK"), QStringLiteral("DIGITS_AFTER_POINT_AMOUNT")).toInt(), 3);
    // At least one quantity has a third decimal that a second decimal cannot hold, so an amount
    // setting of 3 is really needed by the demo data.
    EXPECT_GT(Value(*session, QStringLiteral("SELECT COUNT(*) FROM QEL.SERVICING_LINE "
                                             "WHERE ROUND(AMOUNT, 2) <> AMOUNT AND ROUND(AMOUNT, 3) = AMOUNT"))
                  .toInt(),
              0);
    // REQUEST answers '1' for an existing package and '0' for an unknown one.
    EXPECT_EQ(Value(*session, QStringLiteral("SELECT QEL.REQUEST('OBJECT', 'PACKAGE', 'PARAM_PACK', NULL) AS vrequest FROM DUAL"))
                  .toString(),
              QStringLiteral("1"));
    EXPECT_EQ(Value(*session, QStringLiteral("SELECT QEL.REQUEST('OBJECT', 'PACKAGE', 'NO_SUCH_PACK', NULL) FROM DUAL")).toString(),
              QStringLiteral("0"));

    // INF_EMITENT returns a cursor with exactly one row for the demo issuer.
    const TOraRowSetPtr emitent = Call(*session, QStringLiteral("PARAM_PACK"), QStringLiteral("INF_EMITENT"))->ResultCursor();
    ASSERT_TRUE(emitent);
    ASSERT_EQ(emitent->Rows.size(), 1);
    EXPECT_EQ(emitent->Rows.first().value(emitent->ColumnIndex(QStringLiteral("FIRM_NAME"))).toString(),
              QStringLiteral("ООО \"Нефтекарт\""));
    EXPECT_EQ(emitent->Rows.first().value(emitent->ColumnIndex(QStringLiteral("EMITENT"))).toInt(), 1);
    const TOraRowSetPtr main = Call(*session, QStringLiteral("PARAM_PACK"), QStringLiteral("MAIN_SERVICE"))->ResultCursor();
    EXPECT_EQ(main->Rows.first().value(main->ColumnIndex(QStringLiteral("NAZVANIE_USLUGI"))).toString(), QStringLiteral("АИ-92"));

    // An empty package name reaches a standalone function.
    EXPECT_EQ(Call(*session, QString(), QStringLiteral("GET_USER"))->Result().toString(), QStringLiteral("Администратор отчётов"));
    EXPECT_EQ(Variable(*session, QStringLiteral("QEL_PARAM_PACK"), QStringLiteral("MY_EMITENT")).toInt(), 1);
    EXPECT_EQ(Variable(*session, QStringLiteral("QEL_PARAM_PACK"), QStringLiteral("FIRM_NAME")).toString(),
              QStringLiteral("ООО \"Нефтекарт\""));
    // The package variable must equal the client-side constant, so windows and server agree on the
    // data type name.
    EXPECT_EQ(Variable(*session, QStringLiteral("QEL_PARAM_PACK"), QStringLiteral("dtQUESTIONS")).toString(),
              ServerConst::dtQUESTIONS);

    // Report rights: the demo turns one report off for OPERATOR only.
    const QVariantMap report{{QStringLiteral("PREPORT_NAME"), QStringLiteral("70E55863-C423-4495-A5A2-48CD8B3601D7")}};
    // The same report answers 1 for the default user and 0 for OPERATOR.
    EXPECT_EQ(Call(*session, QStringLiteral("MENUPACK"), QStringLiteral("GET_ACTIVE_RIGHTS_REP"), report)->Result().toInt(), 1);
    auto operatorSession = Open(QStringLiteral("OPERATOR"));
    EXPECT_EQ(Call(*operatorSession, QStringLiteral("MENUPACK"), QStringLiteral("GET_ACTIVE_RIGHTS_REP"), report)->Result().toInt(), 0);
}

TEST_F(PackagesTest, SaveParamWritesOnlyTheEmailParameters)
{
    auto session = Open();
    Call(*session, QStringLiteral("QEL_PARAM_PACK"), QStringLiteral("SAVE_PARAM"),
         {{QStringLiteral("PNAME"), QStringLiteral("eml_user_name")}, {QStringLiteral("PVALUE"), QStringLiteral("Петров")}});
    EXPECT_EQ(Variable(*session, QStringLiteral("QEL_PARAM_PACK"), QStringLiteral("EML_USER_NAME")).toString(),
              QStringLiteral("Петров"));
    // A parameter outside the email ones is refused, and its value stays 1.
    EXPECT_THROW(Call(*session, QStringLiteral("QEL_PARAM_PACK"), QStringLiteral("SAVE_PARAM"),
                      {{QStringLiteral("PNAME"), QStringLiteral("MY_EMITENT")}, {QStringLiteral("PVALUE"), 2}}),
                 EOraError);
    EXPECT_EQ(Variable(*session, QStringLiteral("QEL_PARAM_PACK"), QStringLiteral("MY_EMITENT")).toInt(), 1);
    // Rolled back so the changed email name does not reach later tests on the shared database.
    session->Rollback();
}

TEST_F(PackagesTest, ListSendersFillTheSessionsListFromItemsOrAllObjects)
{
    auto session = Open();
    // With ALL_RECORD 0, only the two items sent come back, in the DATASET out cursor.
    auto two = Call(*session, kTemp, QStringLiteral("GET_SELECT_POSLIST"), {{QStringLiteral("ALL_RECORD"), 0}},
                    {{QStringLiteral("PID_POSLIST"), Items(*session, {{2, 3}, {5, 1}})}});
    const TOraRowSetPtr list = two->OutCursor(QStringLiteral("DATASET"));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Rows.size(), 2);
    EXPECT_EQ(list->Rows.at(1).value(list->ColumnIndex(QStringLiteral("ID"))).toInt(), 5);
    EXPECT_EQ(list->Rows.at(1).value(list->ColumnIndex(QStringLiteral("FIELD_FOR_FIND"))).toString(), QStringLiteral("5"));

    // The work lines of the two points of service: 4 lines each, the terminal changing mid-period.
    Call(*session, kTemp, QStringLiteral("INS_X$QEL_WRKLNTRM_OF_POS"),
         {{QStringLiteral("PDATEOFSTART"), QDateTime(QDate(2026, 11, 1), QTime(0, 0))},
          {QStringLiteral("PDATEOFEND"), QDateTime(QDate(2026, 11, 20), QTime(23, 59, 59))}});
    // The count depends on the POS list the previous call wrote in this session, so the order of
    // these two calls matters.
    EXPECT_EQ(Value(*session, QStringLiteral("SELECT COUNT(*) FROM QEL.X$QEL_WORKLINE_TERMINAL")).toInt(), 16);
    EXPECT_EQ(Value(*session, QStringLiteral("SELECT MIN(MOMENTOFSTART) FROM X$QEL_WORKLINE_TERMINAL")).toDateTime(),
              QDateTime(QDate(2026, 11, 1), QTime(0, 0)));

    // The list comes back in the order of its items, whatever their numbers,
    // and without the lists of other data types beside it.
    Call(*session, kTemp, QStringLiteral("GET_SELECT_CLIENTLIST"), {{QStringLiteral("ALL_RECORD"), 1}},
         {{QStringLiteral("PID_CLIENTLIST"), Items(*session, {})}});
    // The client list is filled first, so the check below also shows the POS list is not mixed
    // with rows of another data type. The items come back as 5, 3, 4, not sorted by id.
    auto reversed = Call(*session, kTemp, QStringLiteral("GET_SELECT_POSLIST"), {{QStringLiteral("ALL_RECORD"), 0}},
                         {{QStringLiteral("PID_POSLIST"), Items(*session, {{5, 1}, {3, 2}, {4, 1}})}});
    const TOraRowSetPtr inOrder = reversed->OutCursor(QStringLiteral("DATASET"));
    ASSERT_EQ(inOrder->Rows.size(), 3);
    for (const auto &[row, id] : {std::pair{0, 5}, std::pair{1, 3}, std::pair{2, 4}})
        EXPECT_EQ(inOrder->Rows.at(row).value(inOrder->ColumnIndex(QStringLiteral("ID"))).toInt(), id);
    // The client rows are cleared before the next lists are filled.
    Call(*session, kTemp, QStringLiteral("CLEAR_OF_DATATYPE"), {{QStringLiteral("PDATA_TYPE"), ServerConst::dtCLIENT}});

    // ALL_RECORD 1 with an empty list: every point of service.
    auto all = Call(*session, kTemp, QStringLiteral("GET_SELECT_POSLIST"), {{QStringLiteral("ALL_RECORD"), 1}},
                    {{QStringLiteral("PID_POSLIST"), Items(*session, {})}});
    // 6 equals pos=6 of the demo scale: ALL_RECORD 1 with an empty list gives every point of
    // service.
    EXPECT_EQ(all->OutCursor(QStringLiteral("DATASET"))->Rows.size(), 6);
    Call(*session, kTemp, QStringLiteral("GET_SELECT_SERVICELIST_TYPE"),
         {{QStringLiteral("ALL_RECORD"), 1}, {QStringLiteral("DATA_TYPE"), QStringLiteral("oil")}},
         {{QStringLiteral("PID_SERVICELIST"), Items(*session, {})}});
    // Gas is inactive but sold, so "all" keeps it.
    EXPECT_EQ(Value(*session, QStringLiteral("SELECT COUNT(*) FROM X$ARRAY WHERE DATA_TYPE = 'oil'")).toInt(), 5);

    // Clearing one data type leaves none of its rows behind.
    Call(*session, kTemp, QStringLiteral("CLEAR_OF_DATATYPE"), {{QStringLiteral("PDATA_TYPE"), ServerConst::dtPOS}});
    EXPECT_EQ(Value(*session, QStringLiteral("SELECT COUNT(*) FROM X$ARRAY WHERE DATA_TYPE = ?"), {ServerConst::dtPOS}).toInt(), 0);
    session->Rollback();
}

// A window that only fills a list says it will not read the list's rows
// back: the list arrives in the session's table exactly as when they are read
// (order, repeated items, an empty list, every object, texts beyond ASCII),
// and only the cursor is left unmade. A caller reading it gets those rows.
TEST_F(PackagesTest, AListWhoseRowsAreNotReadBackArrivesTheSame)
{
    // AllRecords is passed as ALL_RECORD. Items are (id, name) pairs sent in this order.
    struct TCase {
        const char *Name;
        int AllRecords;
        QList<std::pair<double, QString>> Items;
    };
    const QList<TCase> cases = {
        {"several items out of order", 0, {{5, QStringLiteral("five")}, {3, QStringLiteral("three")}, {4, QStringLiteral("four")}}},
        {"an item twice", 0, {{2, QStringLiteral("two")}, {6, QStringLiteral("six")}, {2, QStringLiteral("two")}}},
        {"an empty list", 0, {}},
        {"every object", 1, {}},
        {"texts beyond ASCII", 0, {{1, QStringLiteral("АЗС «Север» №1")}, {3, QStringLiteral("Ёлки-Палки, ООО")}}},
    };
    auto session = Open();
    const TOraType itemType(session.get(), QStringLiteral("TDBITEM"));
    // SUB_ID is id*10 and CAPTION is built from id and name, so every compared column carries data
    // specific to each item.
    const auto items = [&](const TCase &c) {
        auto object = MakeOraValue(TOraType(session.get(), QStringLiteral("TARRAYOBJECT")));
        TOraArray &array = object->AttrAsArray(QStringLiteral("MYARRAY"));
        for (const auto &[id, name] : c.Items) {
            TOraObject item(itemType);
            item.SetAttrValue(QStringLiteral("ID"), id);
            item.SetAttrValue(QStringLiteral("SUB_ID"), id * 10);
            item.SetAttrValue(QStringLiteral("NAME"), name);
            item.SetAttrValue(QStringLiteral("CAPTION"), QStringLiteral("[%1] %2").arg(id).arg(name));
            item.SetAttrValue(QStringLiteral("FIELD_FOR_FIND"), QString());
            array.SetItemAsObject(array.Size(), item);
        }
        return object;
    };
    // Rows of the POS data type in insertion order, with the same six columns the cursor returns.
    const auto table = [&session] {
        const TOraRowSet rows = session->Select(QStringLiteral("SELECT DATA_TYPE, ID, SUB_ID, NAME, CAPTION, FIELD_FOR_FIND "
                                                               "FROM X$ARRAY WHERE DATA_TYPE = ? ORDER BY rowid"),
                                                {ServerConst::dtPOS});
        return QList<QVariantList>(rows.Rows.List());
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Indexed by the bool: false is 0 for the read run and true is 1 for the unread run.
        QList<QVariantList> sent[2];
        // Both runs write into the same session. The size check after the second run holds only if
        // each call replaces the list's earlier rows rather than adding to them.
        for (const bool unread : {false, true}) {
            TOraStoredProc proc;
            proc.SetSession(session.get());
            proc.SetStoredProcName(QStringLiteral("QEL.QEL_REPORT_TEMP_PACK.GET_SELECT_POSLIST"));
            proc.Prepare();
            proc.ParamByName(QStringLiteral("ALL_RECORD")).SetAsFloat(c.AllRecords);
            proc.ParamByName(QStringLiteral("PID_POSLIST")).SetAsObject(items(c));
            // An unread cursor asks the procedure to fill the list without building DATASET.
            proc.ParamByName(QStringLiteral("DATASET")).SetCursorUnread(unread);
            proc.ExecProc();
            // The table is read right after the call and before the cursor, so it shows what the
            // call wrote whatever happens to the cursor.
            sent[unread] = table();
            const TOraRowSetPtr rows = proc.ParamByName(QStringLiteral("DATASET")).AsCursor();
            if (unread) {
                // When the cursor was declared unread, none comes back, and the run has nothing
                // more to compare.
                EXPECT_FALSE(rows);
                continue;
            }
            ASSERT_TRUE(rows);
            // The cursor's rows match the table column for column, in insertion order.
            EXPECT_EQ(QList<QVariantList>(rows->Rows.List()), sent[unread]);
        }
        EXPECT_EQ(sent[true], sent[false]);
        // Duplicates are kept, so "an item twice" gives 3 rows. "every object" gives all 6 points
        // of service.
        EXPECT_EQ(sent[true].size(), c.AllRecords ? 6 : c.Items.size());
    }
    session->Rollback();
}

TEST_F(PackagesTest, TemporaryListsArePrivateToTheSessionAndKeptAcrossCommit)
{
    auto first = Open();
    auto second = Open();
    const QVariantMap question{{QStringLiteral("PID"), 3}, {QStringLiteral("PSUB_ID"), 1}, {QStringLiteral("PNAME"), QString()},
                               {QStringLiteral("PCAPTION"), QString()}, {QStringLiteral("PDATA_TYPE"), ServerConst::dtQUESTIONS}};
    Call(*first, kTemp, QStringLiteral("INS_X$ARRAY"), question);
    // Committing keeps the temporary list in the writing session, as the count of 1 below shows.
    first->Commit();
    const QString count = QStringLiteral("SELECT COUNT(*) FROM QEL.X$ARRAY WHERE DATA_TYPE = 'QUESTIONS'");
    EXPECT_EQ(Value(*first, count).toInt(), 1);
    // The second session has its own temporary X$ARRAY and sees none of the first session's rows.
    EXPECT_EQ(Value(*second, count).toInt(), 0);
    Call(*first, kTemp, QStringLiteral("DEL_ID_X$ARRAY"),
         {{QStringLiteral("PID"), 3}, {QStringLiteral("PSUB_ID"), 1}, {QStringLiteral("PDATA_TYPE"), ServerConst::dtQUESTIONS}});
    EXPECT_EQ(Value(*first, count).toInt(), 0);
}

// A whole list in one call holds what a call per item adds, in the list's
// order; an item without a number fails the call, which then adds nothing.
TEST_F(PackagesTest, AListInOneCallIsWhatACallPerItemAdds)
{
    auto session = Open();
    // A SUB_ID of -1 appears twice, so these ids check that such items are stored the same way
    // whether sent one by one or in one list.
    const QList<QPair<double, double>> ids = {{7, -1}, {3, 2}, {5, -1}};
    for (const auto &[id, subId] : ids)
        Call(*session, kTemp, QStringLiteral("INS_X$ARRAY"),
             {{QStringLiteral("PID"), id}, {QStringLiteral("PSUB_ID"), subId},
              {QStringLiteral("PNAME"), QStringLiteral("item %1").arg(id)},
              {QStringLiteral("PCAPTION"), QStringLiteral("[%1] item").arg(id)}, {QStringLiteral("PDATA_TYPE"), QStringLiteral("one")}});
    // The same ids go in as one list under "all", to compare with the per-item rows under "one".
    Call(*session, kTemp, QStringLiteral("INS_X$ARRAY_LIST"), {{QStringLiteral("PDATA_TYPE"), QStringLiteral("all")}},
         {{QStringLiteral("PID_LIST"), Items(*session, ids)}});
    // typeof(ID) and typeof(SUB_ID) are selected too, so the two paths must also store the same
    // kind of value, not just equal-looking ones.
    const auto list = [&session](const char *dataType) {
        return session
            ->Select(QStringLiteral("SELECT ID, SUB_ID, NAME, CAPTION, FIELD_FOR_FIND, typeof(ID), typeof(SUB_ID) "
                                    "FROM X$ARRAY WHERE DATA_TYPE = ? ORDER BY rowid"),
                     {QLatin1String(dataType)})
            .Rows;
    };
    ASSERT_EQ(list("all").size(), 3);
    EXPECT_EQ(list("all"), list("one"));
    // FIELD_FOR_FIND of the first item, id 7, was left empty by Items and comes back as "7".
    EXPECT_EQ(list("all").at(0).at(4).toString(), QStringLiteral("7"));

    auto nameless = Items(*session, {{8, -1}, {9, -1}});
    // The second item's ID is set to null, while the first item, 8, stays valid.
    nameless->AttrAsArray(QStringLiteral("MYARRAY")).ItemAsObject(1).SetAttrValue(QStringLiteral("ID"), QVariant());
    EXPECT_THROW(Call(*session, kTemp, QStringLiteral("INS_X$ARRAY_LIST"), {{QStringLiteral("PDATA_TYPE"), QStringLiteral("bad")}},
                      {{QStringLiteral("PID_LIST"), nameless}}),
                 EOraError);
    // Even item 8, which came before the bad item, was not added: the failed call left no rows.
    EXPECT_TRUE(list("bad").isEmpty());
    session->Rollback();
}

// Card numbers of 16 to 19 digits reach the list whole, whether sent in one
// call or one by one: neighbours above 2^53 stay apart, and each finds its card.
TEST_F(PackagesTest, CardNumbersReachTheListWhole)
{
    auto session = Open();
    // 9007199254740992 is 2^53 and the next number is 2^53+1. A double cannot hold the second, so
    // the two would collapse into one value if either path went through a double. The 19-digit
    // numbers are close to the qint64 limit.
    const QList<qint64> cards = {7826010000000001LL, 9007199254740992LL, 9007199254740993LL, 7826010000000000001LL,
                                 7826010000000000002LL};
    Call(*session, kTemp, QStringLiteral("INS_X$ARRAY_LIST"), {{QStringLiteral("PDATA_TYPE"), QStringLiteral("list")}},
         {{QStringLiteral("PID_LIST"), CardItems(*session, cards)}});
    for (const qint64 card : cards)
        Call(*session, kTemp, QStringLiteral("INS_X$ARRAY"),
             {{QStringLiteral("PID"), card}, {QStringLiteral("PDATA_TYPE"), QStringLiteral("single")}});
    for (const char *dataType : {"list", "single"}) {
        const QList<QVariantList> rows =
            session->Select(QStringLiteral("SELECT ID, FIELD_FOR_FIND FROM X$ARRAY WHERE DATA_TYPE = ? ORDER BY rowid"),
                            {QLatin1String(dataType)})
                .Rows;
        ASSERT_EQ(rows.size(), cards.size()) << dataType;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i][0].toLongLong(), cards[i]) << dataType;
            // The id must be stored as a 64-bit integer in both lists, not as a floating value.
            EXPECT_EQ(rows[i][0].typeId(), QMetaType::LongLong) << dataType;
            // FIELD_FOR_FIND must spell the full decimal number. It is the number each row's card
            // is found by.
            EXPECT_EQ(rows[i][1].toString(), QString::number(cards[i])) << dataType;
        }
        // The two neighbours at 2^53 are counted as two distinct ids, not one.
        EXPECT_EQ(Value(*session, QStringLiteral("SELECT COUNT(DISTINCT ID) FROM X$ARRAY WHERE DATA_TYPE = ? "
                                                 "AND ID IN (9007199254740992, 9007199254740993)"),
                        {QLatin1String(dataType)})
                      .toInt(),
                  2)
            << dataType;
    }
    session->Rollback();
}

// A cancel of the run (the progress window's stop) asked while a long list is
// written ends the call between two of its statements with the user break: the
// call adds nothing (the rows of its first statement go too), what the
// transaction held before stays, and the next call runs whole (the stop is
// taken once). The press comes from inside the work, at its second beat.
TEST_F(PackagesTest, ACancelEndsALongListBetweenItsStatementsAndTheCallAddsNothing)
{
    auto session = Open();
    // One row exists before the long call, to show a cancel keeps what the transaction already
    // held.
    Call(*session, kTemp, QStringLiteral("INS_X$ARRAY"),
         {{QStringLiteral("PID"), 1.0}, {QStringLiteral("PDATA_TYPE"), QStringLiteral("long")}});
    QList<QPair<double, double>> ids;
    // A thousand items, ids 100 to 1099, so the call runs more than one statement and beats more
    // than once.
    for (int i = 0; i < 1000; ++i)
        ids.append({double(100 + i), -1});
    const auto items = Items(*session, ids);
    int beats = 0;
    // Installs a beat callback and keeps the previous one for restoring. The stop is asked only
    // when the count reaches exactly 2, so later beats, including those of the next call, ask
    // nothing.
    const TLongWorkBeat kept = SetLongWorkBeat([&beats] {
        if (++beats == 2)
            AskLongWorkStop(true);
    });
    const auto addList = [&] {
        Call(*session, kTemp, QStringLiteral("INS_X$ARRAY_LIST"), {{QStringLiteral("PDATA_TYPE"), QStringLiteral("long")}},
             {{QStringLiteral("PID_LIST"), items}});
    };
    const auto count = [&] {
        return Value(*session, QStringLiteral("SELECT COUNT(*) FROM X$ARRAY WHERE DATA_TYPE = 'long'")).toInt();
    };
    // If no user break ends the call, the message reports how many beats it took to write the
    // whole list.
    EXPECT_TRUE(EndsWithUserBreak([&] { addList(); })) << "the list was written whole after " << beats << " beats";
    EXPECT_EQ(count(), 1) << "the call added nothing; the row before it stays";
    // The cancel ended the call only. The transaction stays open with the earlier row in it.
    EXPECT_TRUE(session->InTransaction());
    addList();
    // The stop was taken once, so the next call writes all 1000 items beside the first row: 1001.
    EXPECT_EQ(count(), 1001);
    // The old beat and a cleared stop flag are restored, so later tests are not cancelled.
    SetLongWorkBeat(kept);
    AskLongWorkStop(false);
    session->Rollback();
}

TEST_F(PackagesTest, RcheckAllMarksUnmarksAndInvertsTheRowsOfOneSelect)
{
    auto session = Open();
    const QString guid = QStringLiteral("{GUID}");
    const auto rcheck = [&](const QString &sql, const QString &kind) {
        // PNAME_QUERY carries a trailing space while marked() counts 'OraQuery1'. The counts below
        // can only match if the package trims the name.
        Call(*session, kSelect, QStringLiteral("RCHECK_ALL"),
             {{QStringLiteral("PGUID_SERVICE"), guid}, {QStringLiteral("PNAME_QUERY"), QStringLiteral("OraQuery1 ")},
              {QStringLiteral("PSQL"), sql}, {QStringLiteral("PTYPERCHECK"), kind}});
    };
    const auto marked = [&] {
        return Value(*session, QStringLiteral("SELECT COUNT(*) FROM X$ORDER_LINES_REPORT WHERE GUID_SERVICE = ? AND NAME_QUERY = 'OraQuery1'"),
                     {guid}).toInt();
    };
    // The window's own text has a constant '-' as its RCHECK and lists only the points of service
    // with EMITENT_ID 1.
    const QString own = QStringLiteral("SELECT PS.*, '-' AS RCHECK FROM QEL.v_qel_pos PS WHERE EMITENT_ID = 1 ORDER BY ID");
    const int ownCount = Value(*session, QStringLiteral("SELECT COUNT(*) FROM V_QEL_POS WHERE EMITENT_ID = 1")).toInt();
    // cnstALL marks every row of that text.
    rcheck(own, ServerConst::cnstALL);
    EXPECT_EQ(marked(), ownCount);
    // POS:1 is among those rows, so removing its mark leaves ownCount - 1.
    Call(*session, kSelect, QStringLiteral("DEL_ORDER_LINES_REPORT"),
         {{QStringLiteral("PGUID_SERVICE"), guid}, {QStringLiteral("PNAME_QUERY"), QStringLiteral("OraQuery1")},
          {QStringLiteral("PROWID_QUERY"), QStringLiteral("POS:1")}});
    EXPECT_EQ(marked(), ownCount - 1);
    // Inverting over all six points flips each one. For example, if ownCount were 4, three marks
    // would remain after the delete, and inverting leaves 6 - 3 = 3 marked.
    rcheck(QStringLiteral("SELECT ROWID_QUERY FROM QEL.V_QEL_POS"), ServerConst::cnstINVERT);
    EXPECT_EQ(marked(), 6 - (ownCount - 1));
    // A window's own text joins the marks it changes: inverted twice, as before.
    const QString joined = QStringLiteral("SELECT DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK, PS.* "
                                          "FROM QEL.v_qel_pos PS, QEL.X$ORDER_LINES_REPORT X "
                                          "WHERE '{GUID}' = X.GUID_SERVICE(+) AND 'OraQuery1' = X.NAME_QUERY(+) "
                                          "AND PS.ROWID_QUERY = X.ROWID_QUERY(+) ORDER BY PS.ID");
    // This text joins the very marks it changes. Each row still flips once, so inverting twice
    // returns to the earlier count.
    rcheck(joined, ServerConst::cnstINVERT);
    EXPECT_EQ(marked(), ownCount - 1);
    rcheck(joined, ServerConst::cnstINVERT);
    EXPECT_EQ(marked(), 6 - (ownCount - 1));
    // cnstNOT over every point of service removes all marks of this list.
    rcheck(QStringLiteral("SELECT ROWID_QUERY FROM QEL.V_QEL_POS"), ServerConst::cnstNOT);
    EXPECT_EQ(marked(), 0);

    rcheck(own, ServerConst::cnstALL);
    // The query names with marks for the service come back as one name, without the trailing space
    // it was given.
    const TOraRowSetPtr names = Call(*session, kSelect, QStringLiteral("GET_RCHECK_QUERYLIST"),
                                     {{QStringLiteral("PGUID_SERVICE"), guid}})->ResultCursor();
    ASSERT_EQ(names->Rows.size(), 1);
    EXPECT_EQ(names->Rows.first().first().toString(), QStringLiteral("OraQuery1"));

    // Anything but one SELECT is refused and changes nothing.
    for (const char *bad : {"DELETE FROM X$ORDER_LINES_REPORT", "SELECT ROWID_QUERY FROM QEL.V_QEL_POS; DELETE FROM CARD",
                            "SELECT ROWID_QUERY FROM QEL.V_QEL_POS) X; DELETE FROM CARD; SELECT * FROM (SELECT 1",
                            "UPDATE CARD SET CURRENT_BONUS = 0"}) {
        // Each text is either not a SELECT or hides a second statement. The call throws, and the
        // marks stay at ownCount.
        EXPECT_THROW(rcheck(QLatin1String(bad), ServerConst::cnstNOT), EOraError) << bad;
        EXPECT_EQ(marked(), ownCount) << bad;
    }
    // A check kind other than the package's constants is refused too.
    EXPECT_THROW(rcheck(own, QStringLiteral("EVERYTHING")), EOraError);
    // The 60 cards of the scale, the 5 cards no servicing touches, the 8 cards of the clients
    // added for the client reports and the 4 of the namesakes and the clients sharing an
    // address, all still there.
    EXPECT_EQ(Value(*session, QStringLiteral("SELECT COUNT(*) FROM CARD")).toInt(), 77);
    session->Rollback();
}

// A marking click's call through a package made for it: the mark is in the
// store at once (another statement of the session reads it), a mark given
// twice is one row, an unmark takes away that row only, and a refused value
// comes back as the server's error, the store left as it was.
TEST_F(PackagesTest, SingleMarksReachTheStoreAtOnceAndExactly)
{
    auto session = Open();
    // Each mark is written as service/query/row and the list is sorted, so comparisons do not
    // depend on insertion order.
    const auto rows = [&] {
        QStringList keys;
        for (const QVariantList &row : session->Select(QStringLiteral("SELECT GUID_SERVICE || '/' || NAME_QUERY || '/' || ROWID_QUERY "
                                                                      "FROM X$ORDER_LINES_REPORT ORDER BY 1"), {}).Rows)
            keys << row.at(0).toString();
        return keys;
    };
    // A new package object for every call, with the arguments given by position: service, query
    // name, row key.
    const auto mark = [&](const char *procedure, const QVariantList &args) {
        TOraPackage package;
        package.SetSession(session.get());
        package.SetPackageName(QStringLiteral("QEL.TEMP_SELECT_PACK"));
        package.CallProcedure(QLatin1String(procedure), args);
    };
    mark("INS_ORDER_LINES_REPORT", {QStringLiteral("{G}"), QStringLiteral("OraQuery1"), QStringLiteral("CARD:7")});
    EXPECT_EQ(rows(), QStringList({"{G}/OraQuery1/CARD:7"}));
    // The same triple a second time stays one row. A different row key, or the same key under
    // another query name, is a new row.
    mark("INS_ORDER_LINES_REPORT", {QStringLiteral("{G}"), QStringLiteral("OraQuery1"), QStringLiteral("CARD:7")});
    mark("INS_ORDER_LINES_REPORT", {QStringLiteral("{G}"), QStringLiteral("OraQuery1"), QStringLiteral("CARD:8")});
    mark("INS_ORDER_LINES_REPORT", {QStringLiteral("{G}"), QStringLiteral("OraQueryClient"), QStringLiteral("CARD:7")});
    EXPECT_EQ(rows(), QStringList({"{G}/OraQuery1/CARD:7", "{G}/OraQuery1/CARD:8", "{G}/OraQueryClient/CARD:7"}));
    // Only the exact triple goes. The same row key under OraQueryClient stays.
    mark("DEL_ORDER_LINES_REPORT", {QStringLiteral("{G}"), QStringLiteral("OraQuery1"), QStringLiteral("CARD:7")});
    EXPECT_EQ(rows(), QStringList({"{G}/OraQuery1/CARD:8", "{G}/OraQueryClient/CARD:7"}));
    // A mark without its row is passed over, as the store's statement ignores it.
    mark("INS_ORDER_LINES_REPORT", {QStringLiteral("{G}"), QStringLiteral("OraQuery1"), QVariant()});
    EXPECT_EQ(rows(), QStringList({"{G}/OraQuery1/CARD:8", "{G}/OraQueryClient/CARD:7"}));
    // The store gone (the session's statements are kept): the next mark fails
    // with the server's text behind the caller's name.
    session->Execute(QStringLiteral("DROP TABLE temp.X$ORDER_LINES_REPORT"), {});
    for (const char *procedure : {"INS_ORDER_LINES_REPORT", "DEL_ORDER_LINES_REPORT"}) {
        try {
            mark(procedure, {QStringLiteral("{G}"), QStringLiteral("OraQuery1"), QStringLiteral("CARD:9")});
            ADD_FAILURE() << procedure << " ran without its table";
        } catch (const EOraError &e) {
            // The error starts with the caller's name and carries the store's own text.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("TOraPackage.CallProcedure: "))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("no such table"))) << e.message().toStdString();
        }
    }
    session->Rollback();
}

TEST_F(PackagesTest, MetricsCountTheLinesWithinPeriodAndRanges)
{
    auto session = Open();
    const QVariantMap period{{QStringLiteral("PDATEOFSTART"), QDateTime(QDate(2026, 11, 5), QTime(0, 0))},
                             {QStringLiteral("PDATEOFEND"), QDateTime(QDate(2026, 11, 14), QTime(23, 59, 59))}};
    // Each filter list is cleared and then filled with a null id. The totals below equal every
    // line of the period, so a null id selects every service, group and card.
    Call(*session, kTemp, QStringLiteral("CLEAR_X$SERVICE"));
    Call(*session, kTemp, QStringLiteral("INS_X$SERVICE"), {{QStringLiteral("PID_SERVICE"), QVariant()}});
    Call(*session, kTemp, QStringLiteral("CLEAR_X$POSGRPITEM"));
    Call(*session, kTemp, QStringLiteral("INS_X$POSGRPITEM"), {{QStringLiteral("PID_GROUP"), QVariant()}});
    Call(*session, kTemp, QStringLiteral("CLEAR_X$CARD"));
    Call(*session, kTemp, QStringLiteral("INS_X$CARD"), {{QStringLiteral("PID_GROUP"), QVariant()}});
    Call(*session, kTemp, QStringLiteral("CLEAR_X$METRICS"));
    QVariantMap posArgs = period;
    // IS_GROUP 0 gives one row per point of service, as the count of 6 shows.
    posArgs.insert(QStringLiteral("IS_GROUP"), 0);
    Call(*session, kTemp, QStringLiteral("INS_X$POS_METRICS"), posArgs);

    auto all = Call(*session, kTemp, QStringLiteral("GET_WHERE_METRICS"))->OutCursor(QStringLiteral("DATASET"));
    ASSERT_TRUE(all);
    EXPECT_EQ(all->Rows.size(), 6);
    double total = 0;
    int servicings = 0;
    // Sums of each point's amount and servicing count, compared below with direct selects over the
    // same period.
    for (const QVariantList &row : all->Rows) {
        total += row.value(all->ColumnIndex(QStringLiteral("SUM_AFTER_SUMPRISE"))).toDouble();
        servicings += row.value(all->ColumnIndex(QStringLiteral("TRN_CARD"))).toInt();
    }
    // The end day counts whole: lines up to 2026-11-14 23:59:59.
    EXPECT_NEAR(total, Value(*session, QStringLiteral("SELECT SUM(AFTER_SUMPRICE) FROM SERVICING_LINE WHERE DATEOF "
                                                      "BETWEEN '2026-11-05 00:00:00' AND '2026-11-14 23:59:59'")).toDouble(), 0.05);
    EXPECT_EQ(servicings, Value(*session, QStringLiteral("SELECT COUNT(*) FROM SERVICING WHERE DATEOF "
                                                         "BETWEEN '2026-11-05 00:00:00' AND '2026-11-14 23:59:59'")).toInt());

    // A range keeps the objects within it only.
    int busiest = 0;
    // The largest servicing count among the points, used as a lower bound below.
    for (const QVariantList &row : all->Rows)
        busiest = std::max(busiest, row.value(all->ColumnIndex(QStringLiteral("TRN_CARD"))).toInt());
    // A minimum equal to the largest count keeps only the rows that reach it, so at least one row
    // remains.
    auto busy = Call(*session, kTemp, QStringLiteral("GET_WHERE_METRICS"), {{QStringLiteral("TRN_CARD_MIN"), busiest}})
                    ->OutCursor(QStringLiteral("DATASET"));
    ASSERT_GE(busy->Rows.size(), 1);
    for (const QVariantList &row : busy->Rows)
        EXPECT_EQ(row.value(busy->ColumnIndex(QStringLiteral("TRN_CARD"))).toInt(), busiest);
    // A minimum above the largest count leaves nothing. A null maximum sets no upper bound.
    auto none = Call(*session, kTemp, QStringLiteral("GET_WHERE_METRICS"),
                     {{QStringLiteral("TRN_CARD_MIN"), busiest + 1}, {QStringLiteral("TRN_CARD_MAX"), QVariant()}})
                    ->OutCursor(QStringLiteral("DATASET"));
    EXPECT_TRUE(none->Rows.isEmpty());

    // Card groups with card detail: group levels filled, one row per card.
    Call(*session, kTemp, QStringLiteral("CLEAR_X$METRICS"));
    QVariantMap groupArgs = period;
    groupArgs.insert(QStringLiteral("IS_GROUP"), 1);
    groupArgs.insert(QStringLiteral("P_DETAILCARD"), 1);
    Call(*session, kTemp, QStringLiteral("INS_X$CARDS_METRICS"), groupArgs);
    auto cards = Call(*session, kTemp, QStringLiteral("GET_WHERE_METRICS"))->OutCursor(QStringLiteral("DATASET"));
    ASSERT_FALSE(cards->Rows.isEmpty());
    // With groups and card detail, the first row has both group levels named.
    EXPECT_FALSE(cards->Rows.first().value(cards->ColumnIndex(QStringLiteral("SUB_NAME_1"))).isNull());
    EXPECT_FALSE(cards->Rows.first().value(cards->ColumnIndex(QStringLiteral("SUB_NAME_2"))).isNull());
    session->Rollback();
}

// The calls as the windows make them: anonymous blocks, named procedures and
// package components on the host's session.
TEST_F(PackagesTest, WindowsReachThePackagesThroughStoredProcsAndPackages)
{
    auto session = Open();
    TOraStoredProc clients;
    clients.SetSession(session.get());
    // An anonymous block with named binds, the way a window writes it. Opening it reads the
    // DATASET cursor as the record set.
    clients.SetSQLText(QStringLiteral("begin\n  QEL.QEL_REPORT_TEMP_PACK.GET_SELECT_CLIENTLIST(:PID_CLIENTLIST, :ALL_RECORD, :DATASET);\nend;"));
    clients.Prepare();
    clients.ParamByName(QStringLiteral("ALL_RECORD")).SetAsFloat(1);
    clients.ParamByName(QStringLiteral("PID_CLIENTLIST")).SetAsObject(Items(*session, {}));
    clients.Open();
    // ALL_RECORD 1 with an empty list gives one row per client of the view.
    EXPECT_EQ(clients.RecordCount(), Value(*session, QStringLiteral("SELECT COUNT(*) FROM QEL.V_QEL_CLIENT")).toInt());

    TOraPackage marks;
    marks.SetSession(session.get());
    marks.SetPackageName(QStringLiteral("QEL.TEMP_SELECT_PACK"));
    // A positional package call that marks CLIENT:2. The count below reads the mark back through
    // the ANSI join a window would use.
    marks.CallProcedure(QStringLiteral("INS_ORDER_LINES_REPORT"),
                        {QStringLiteral("{G}"), QStringLiteral("OraQuery1"), QStringLiteral("CLIENT:2")});
    EXPECT_EQ(Value(*session, QStringLiteral(
                  "SELECT COUNT(*) FROM (SELECT DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK, CL.* "
                  "FROM QEL.v_qel_client CL LEFT JOIN QEL.X$ORDER_LINES_REPORT X ON '{G}' = X.GUID_SERVICE "
                  "AND 'OraQuery1' = X.NAME_QUERY AND CL.ROWID_QUERY = X.ROWID_QUERY) WHERE RCHECK = '+'")).toInt(), 1);
    EXPECT_EQ(marks.GetVariable(QStringLiteral("cnstINVERT")).toString(), ServerConst::cnstINVERT);

    TOraPackage params;
    params.SetSession(session.get());
    params.SetPackageName(QStringLiteral("QEL.PARAM_PACK"));
    EXPECT_EQ(params.CallFunction(QStringLiteral("GET_MAIN_MES")).toString(), QStringLiteral("руб"));
    // The same variable read through VariableByName, with the 3 decimals of the demo's amounts.
    EXPECT_EQ(params.VariableByName(QStringLiteral("DIGITS_AFTER_POINT_AMOUNT")).AsInteger(), 3);

    TOraStoredProc emitent;
    emitent.SetSession(session.get());
    // The procedure is named with its package, and opening it returns the single issuer row.
    emitent.SetStoredProcName(QStringLiteral("QEL.PARAM_PACK.INF_EMITENT"));
    emitent.Prepare();
    emitent.Open();
    ASSERT_EQ(emitent.RecordCount(), 1);
    EXPECT_EQ(emitent.FieldByName(QStringLiteral("FIRM_NAME"))->AsString(), QStringLiteral("ООО \"Нефтекарт\""));
    session->Rollback();
}

} // namespace
