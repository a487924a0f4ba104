/*
 * Tests TOraStoredProc on a TestDatabase fixture. Prepare describes a named procedure or an
 * anonymous block from the registry, ExecProc runs it, and Open turns a cursor parameter or a
 * function result into the set's rows. Each test sets a stored procedure name or SQL text,
 * prepares, sets parameters by name and runs. Other cases cover values kept across a new Prepare,
 * errors and the undoing of their work, object and collection parameters, the beats and cancel of
 * long array sizing, and a declaration registered again. Several tests write to the process-wide
 * registry.
 */
#include "OraTestSchema.h"
#include "ora/OraObject.h"
#include "ora/OraStoredProc.h"
#include "rtl/LongWork.h"
#include "rtl/testing/UserBreak.h"

#include <gtest/gtest.h>

// Each test gets its own database file, an open session and one procedure object named SP_Test.
class OraStoredProcTest : public ::testing::Test {
protected:
    // The session must be set before Prepare. The name set here starts the procedure's error
    // messages, as the error test checks.
    void SetUp() override
    {
        session = db.Open();
        proc.SetName("SP_Test");
        proc.SetSession(session.get());
    }
    // Members are destroyed in reverse order: proc goes first, then session, then db. This order
    // matters because proc holds only a raw pointer to session.
    TestDatabase db;
    std::unique_ptr<TOraSession> session;
    TOraStoredProc proc;
};

TEST_F(OraStoredProcTest, PrepareDescribesTheProcedureWithoutCase)
{
    // The name matches regardless of case, and parameters are reported upper-cased.
    proc.SetStoredProcName("qel.Test_Pack.get_client");
    proc.Prepare();
    ASSERT_EQ(proc.ParamCount(), 4);
    const TOraParam *p = proc.FindParam("pdateof");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Name(), QString("PDATEOF"));
    EXPECT_EQ(p->DataType(), TOraDataType::DateTime);
    EXPECT_EQ(p->ParamType(), TParamDirection::Out);
    EXPECT_EQ(proc.ParamByName("PCOUNT").ParamType(), TParamDirection::InOut);
    EXPECT_EQ(proc.FindParam("NO_SUCH"), nullptr);
    EXPECT_THROW(proc.ParamByName("NO_SUCH"), EDatabaseError);
    // After Prepare, no parameter holds a value yet.
    for (const TOraParam &param : proc.Params()) EXPECT_TRUE(param.IsNull()) << param.Name().toStdString();

    proc.ParamByName("PID").SetAsFloat(1);
    proc.ParamByName("PCOUNT").SetAsInteger(41);
    // GET_CLIENT reads client 1 and adds one to PCOUNT, so 41 becomes 42.
    proc.ExecProc();
    EXPECT_EQ(proc.ParamByName("PNAME").AsString(), QString("Alpha"));
    EXPECT_EQ(proc.ParamByName("PDATEOF").AsDateTime(), QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30)));
    EXPECT_EQ(proc.ParamByName("PCOUNT").AsInteger(), 42);

    // A function is described with its result first.
    TOraStoredProc fn;
    fn.SetSession(session.get());
    fn.SetStoredProcName("QEL.TEST_PACK.ADD");
    fn.Prepare();
    // A function's RESULT is item 0, with the Result direction.
    EXPECT_EQ(fn.Params().Items(0).Name(), QString("RESULT"));
    EXPECT_EQ(fn.Params().Items(0).ParamType(), TParamDirection::Result);
    fn.ParamByName("a").SetAsFloat(1.25);
    fn.ParamByName("b").SetAsFloat(2);
    fn.ExecProc();
    // The result is 1.25 + 2 = 3.25.
    EXPECT_DOUBLE_EQ(fn.ParamByName("RESULT").AsFloat(), 3.25);
}

TEST_F(OraStoredProcTest, RenamingKeepsParameterValues)
{
    // A parameter added under the OLD schema name survives the rename. Open then prepares with it:
    // PWHO 20 matches only Gamma.
    proc.SetStoredProcName("OLD.TEST_PACK.CLIENTS");
    proc.Params().Add("PWHO", TOraDataType::Float).SetAsFloat(20);
    proc.SetStoredProcName("QEL.TEST_PACK.CLIENTS");
    proc.Open();
    ASSERT_EQ(proc.RecordCount(), 1);
    EXPECT_EQ(proc.FieldByName("NAME")->AsString(), QString("Gamma"));
}

TEST_F(OraStoredProcTest, CursorOutParameterAndFunctionCursorAreDataSets)
{
    proc.SetStoredProcName("QEL.TEST_PACK.CLIENTS");
    proc.Prepare();
    EXPECT_EQ(proc.ParamByName("DATASET").DataType(), TOraDataType::Cursor);
    proc.ParamByName("PWHO").SetAsFloat(10);
    // WHO 10 matches Alpha and Beta.
    proc.Open();
    ASSERT_EQ(proc.RecordCount(), 2);
    // Field names match regardless of case; the first row is client 1.
    EXPECT_EQ(proc.FieldByName("dateof")->AsDateTime(), QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30)));
    proc.Close();

    // An anonymous block assigning a function's cursor to RESULT.
    TOraStoredProc block;
    block.SetSession(session.get());
    block.SetSQL({"begin", "  :RESULT := QEL.TEST_PACK.CARDS_OF(:PCLIENT);", "end;"});
    block.Prepare();
    // RESULT takes the cursor type and the Result direction from the function it is assigned from,
    // and PCLIENT takes the function's Float type.
    EXPECT_EQ(block.ParamByName("result").DataType(), TOraDataType::Cursor);
    EXPECT_EQ(block.ParamByName("result").ParamType(), TParamDirection::Result);
    EXPECT_EQ(block.ParamByName("PCLIENT").DataType(), TOraDataType::Float);
    block.ParamByName("PCLIENT").SetAsFloat(1);
    block.Open();
    // Client 1 has two cards.
    ASSERT_EQ(block.RecordCount(), 2);
    EXPECT_EQ(block.FieldByName("STATE")->AsString(), QString("OK"));
    block.ParamByName("PCLIENT").SetAsFloat(3);
    // Refresh runs again with the new value: client 3 has one card.
    block.Refresh();
    EXPECT_EQ(block.RecordCount(), 1);

    // The function by name: its result cursor.
    TOraStoredProc fn;
    fn.SetSession(session.get());
    fn.SetStoredProcName("QEL.TEST_PACK.CARDS_OF");
    fn.Prepare();
    fn.ParamByName("PCLIENT").SetAsFloat(2);
    fn.Open();
    // Client 2 has no cards, so the result cursor is empty.
    EXPECT_TRUE(fn.IsEmpty());
}

TEST_F(OraStoredProcTest, OpenKeepsTheCursorRowsOnlyInTheSet)
{
    proc.SetStoredProcName("QEL.TEST_PACK.CLIENTS");
    proc.Prepare();
    proc.ParamByName("PWHO").SetAsFloat(10);
    // ExecProc hands the cursor on in its parameter.
    proc.ExecProc();
    ASSERT_TRUE(proc.ParamByName("DATASET").AsCursor());
    // ExecProc leaves the cursor, with both rows, in the DATASET parameter.
    EXPECT_EQ(proc.ParamByName("DATASET").AsCursor()->Rows.size(), 2);

    // Open reads it into the set: the fetched rows are not held a second time.
    proc.Open();
    EXPECT_EQ(proc.RecordCount(), 2);
    // After Open, the parameter no longer holds the cursor; the rows live only in the set.
    EXPECT_FALSE(proc.ParamByName("DATASET").AsCursor());
    proc.Refresh();
    EXPECT_EQ(proc.RecordCount(), 2);
    EXPECT_FALSE(proc.ParamByName("DATASET").AsCursor());
}

// Prepared again (once per object of a report), a procedure keeps the values
// set so far; parameters that no longer match the declaration are described
// anew: a type changed by hand, a parameter added by hand, a declaration that
// changed in between.
TEST_F(OraStoredProcTest, PreparedAgainKeepsValuesAndFollowsTheDeclaration)
{
    auto &r = TOraProcRegistry::Instance();
    // Registers PREPARED_AGAIN again with the given parameters plus DATASET. Its body selects PA
    // back as column A, so the value reaching the server can be read.
    const auto declare = [&r](QList<TProcParamDecl> params) {
        params.append({"DATASET", TOraDataType::Cursor, TParamDirection::Out});
        r.Register({"TEST_PACK", "PREPARED_AGAIN", params,
                    [](TOraCall &c) { c.SetCursor("DATASET", c.Query("SELECT ? AS A", {c.In("PA")})); }});
    };
    declare({{"PA", TOraDataType::Float, TParamDirection::In}});
    proc.SetStoredProcName("QEL.TEST_PACK.PREPARED_AGAIN");
    // A full cycle: close, unprepare, prepare.
    const auto again = [this] {
        proc.Close();
        proc.Unprepare();
        proc.Prepare();
    };
    proc.Prepare();
    proc.ParamByName("PA").SetAsFloat(7);
    again();
    ASSERT_EQ(proc.ParamCount(), 2);
    EXPECT_DOUBLE_EQ(proc.ParamByName("PA").AsFloat(), 7);
    proc.Open();
    // The value kept from before the new Prepare reached the procedure: A is 7.
    EXPECT_DOUBLE_EQ(proc.FieldByName("A")->AsFloat(), 7);

    proc.ParamByName("PA").SetDataType(TOraDataType::String);
    again();
    // A type changed by hand goes back to the declared Float.
    EXPECT_EQ(proc.ParamByName("PA").DataType(), TOraDataType::Float);

    proc.Params().Add("EXTRA").SetAsInteger(1);
    again();
    // A parameter absent from the declaration is dropped.
    EXPECT_EQ(proc.FindParam("EXTRA"), nullptr);

    declare({{"PA", TOraDataType::Float, TParamDirection::In}, {"PB", TOraDataType::String, TParamDirection::In}});
    again();
    // PB is inserted at position 1 in declaration order. PA keeps 7 and PB starts null.
    ASSERT_EQ(proc.ParamCount(), 3);
    EXPECT_EQ(proc.Params().Items(1).Name(), QString("PB"));
    EXPECT_DOUBLE_EQ(proc.ParamByName("PA").AsFloat(), 7);
    EXPECT_TRUE(proc.ParamByName("PB").IsNull());
}

TEST_F(OraStoredProcTest, ErrorsNameTheProcedureAndUndoItsWork)
{
    // LOG_AND_FAIL inserts a LOG row and then fails.
    proc.SetSQL({"begin", "  QEL.TEST_PACK.LOG_AND_FAIL(:PTEXT);", "end;"});
    proc.Prepare();
    proc.ParamByName("PTEXT").SetAsString("x");
    try {
        proc.ExecProc();
        FAIL();
    } catch (const EOraError &e) {
        EXPECT_TRUE(e.message().contains("ORA-20001: refused after logging")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("TEST_PACK.LOG_AND_FAIL"));
        // The message starts with the method and the object name, and it carries the server error
        // and the procedure name.
        EXPECT_TRUE(e.message().startsWith("TOraStoredProc.ExecProc: SP_Test"));
    }
    // The LOG insert made before the failure is undone.
    EXPECT_EQ(session->Select("SELECT COUNT(*) FROM LOG", {}).Rows[0][0].toInt(), 0);

    TOraStoredProc unknown;
    unknown.SetSession(session.get());
    unknown.SetStoredProcName("QEL.TEST_PACK.NO_SUCH");
    EXPECT_THROW(unknown.Prepare(), EOraError);
    // The procedure exists under TEST_PACK, but it is not found under the OTHER schema.
    unknown.SetStoredProcName("OTHER.TEST_PACK.LOG"); // another schema
    EXPECT_THROW(unknown.Prepare(), EOraError);
    unknown.SetStoredProcName(QString());
    unknown.SetSQL({"begin QEL.TEST_PACK.LOG(:A, :B); end;"});
    // LOG declares one parameter, but the block passes two.
    EXPECT_THROW(unknown.Prepare(), EOraError);
}

// Sizing a list of many items (the cards of a run) is long work: it beats, and
// a shorter size drops the items past it.
TEST_F(OraStoredProcTest, ALongListBeatsWhileItIsSized)
{
    TOraArray array(TOraType(session.get(), "QEL.TARRAY"));
    int beats = 0;
    // SetLongWorkBeat returns the previous beat, which is restored right after sizing.
    const TLongWorkBeat kept = SetLongWorkBeat([&] { ++beats; });
    array.SetSize(20000);
    SetLongWorkBeat(kept);
    EXPECT_EQ(array.Size(), 20000);
    // Sizing 20000 items beats at least four times.
    EXPECT_GE(beats, 4);
    array.ItemAsObject(19999).SetAttrValue("ID", 7);
    // Shrinking to 3 drops the item at 19999, and index 3 is then out of range.
    array.SetSize(3);
    EXPECT_EQ(array.Size(), 3);
    EXPECT_THROW(array.ItemAsObject(3), EOraError);
}

// A cancel of the run (the progress window's stop) pressed while a long list
// is sized ends the sizing with the user break at its next beat: the list
// keeps the items made so far and can be sized again. The press comes from
// inside the sizing, at its first beat.
TEST_F(OraStoredProcTest, ACancelEndsTheSizingOfALongList)
{
    TOraArray array(TOraType(session.get(), "QEL.TARRAY"));
    int beats = 0;
    // The beat asks for a stop on its first call, from inside the sizing.
    const TLongWorkBeat kept = SetLongWorkBeat([&] {
        if (++beats == 1)
            AskLongWorkStop(true);
    });
    EXPECT_TRUE(EndsWithUserBreak([&] { array.SetSize(20000); })) << "the list was sized whole";
    SetLongWorkBeat(kept);
    // Clears the stop request so later long work in the run is not broken.
    AskLongWorkStop(false);
    EXPECT_EQ(beats, 1);
    // The break came at the first beat, and by then the list held 4096 items, which it keeps.
    EXPECT_EQ(array.Size(), 4096);
    array.SetSize(5000);
    EXPECT_EQ(array.Size(), 5000);
}

TEST_F(OraStoredProcTest, ObjectTypeParameters)
{
    // Type names match regardless of case; an unknown name or another schema throws.
    const TOraType itemType(session.get(), "QEL.TDBITEM");
    const TOraType arrayType(session.get(), "QEL.TARRAY");
    const TOraType objectType(session.get(), "qel.tarrayobject");
    EXPECT_THROW(TOraType(session.get(), "QEL.NO_SUCH_TYPE"), EOraError);
    EXPECT_THROW(TOraType(session.get(), "OTHER.TDBITEM"), EOraError);
    EXPECT_TRUE(arrayType.IsCollection());

    // item is reused for every element and is never reset, so values from earlier passes stay set
    // on it.
    TOraObject item(itemType);
    auto array = std::make_shared<TOraArray>(arrayType);
    auto list = std::make_shared<TOraObject>(objectType);
    for (int i = 0; i < 3; ++i) {
        item.SetAttrValue("ID", i + 1);
        item.SetAttrValue("NAME", QString("N%1").arg(i + 1));
        item.SetAttrValue("CAPTION", QString("[%1]").arg(i + 1));
        item.SetAttrValue("FIELD_FOR_FIND", QString::number(i + 1));
        if (i == 0) item.SetAttrValue("SUB_ID", 77);
        // Setting at the index equal to the size grows the array by one, so three passes give size
        // 3.
        array->SetItemAsObject(i, item);
        list->AttrAsArray("MYARRAY").SetItemAsObject(i, item);
    }
    EXPECT_EQ(array->Size(), 3);
    // SUB_ID was set only when i was 0, yet item 2 carries 77 because the work object kept it.
    EXPECT_EQ(array->ItemAsObject(2).AttrValue("SUB_ID").toInt(), 77); // the work object is not cleared
    EXPECT_THROW(item.SetAttrValue("NO_SUCH", 1), EOraError);
    EXPECT_THROW(array->ItemAsObject(3), EOraError);

    proc.SetSQL({"begin", "  QEL.TEST_PACK.INS_LIST(:PID_LIST, :PDATA_TYPE, :DATASET);", "end;"});
    proc.Prepare();
    EXPECT_EQ(proc.ParamByName("PID_LIST").DataType(), TOraDataType::Object);
    // The parameter is declared InOut with the object type TARRAYOBJECT.
    EXPECT_EQ(proc.ParamByName("PID_LIST").ParamType(), TParamDirection::InOut);
    proc.ParamByName("PID_LIST").SetAsObject(list);
    proc.ParamByName("PDATA_TYPE").SetAsString("CL");
    // INS_LIST inserts the three items into the session's temporary list and returns them ordered
    // by ID.
    proc.Open();
    ASSERT_EQ(proc.RecordCount(), 3);
    EXPECT_EQ(proc.FieldByName("NAME")->AsString(), QString("N1"));
    EXPECT_EQ(proc.FieldByName("SUB_ID")->AsInteger(), 77);
    proc.Last();
    EXPECT_EQ(proc.FieldByName("CAPTION")->AsString(), QString("[3]"));

    // An empty list: empty collections.
    auto empty = std::make_shared<TOraObject>(objectType);
    EXPECT_EQ(empty->AttrAsArray("MYARRAY").Size(), 0);
    proc.Close();
    proc.ParamByName("PID_LIST").SetAsObject(empty);
    // A different data type keeps the CL rows, still in the session's temporary table, out of this
    // result.
    proc.ParamByName("PDATA_TYPE").SetAsString("EMPTY");
    proc.Open();
    EXPECT_TRUE(proc.IsEmpty());
    // A null object is the procedure's error.
    proc.Close();
    // A null object makes the procedure report an error, which comes back as EOraError.
    proc.ParamByName("PID_LIST").SetAsObject(nullptr);
    EXPECT_THROW(proc.ExecProc(), EOraError);
}

TEST_F(OraStoredProcTest, StandaloneFunctionsAndLiteralArguments)
{
    // A standalone function, with no package; it returns the session's user name.
    proc.SetStoredProcName("QEL.TEST_USER");
    proc.Prepare();
    ASSERT_EQ(proc.ParamCount(), 1);
    proc.ExecProc();
    EXPECT_EQ(proc.ParamByName("RESULT").AsString(), QString("tester"));

    TOraStoredProc block;
    block.SetSession(session.get());
    // Literal arguments work both positionally and by name, and a doubled quote is unescaped.
    block.SetSQL({"begin :R := QEL.TEST_REQUEST('OBJECT', P2 => 'PACKAGE'); QEL.TEST_PACK.LOG('it''s'); end;"});
    block.ExecProc();
    EXPECT_EQ(block.ParamByName("R").AsString(), QString("OBJECT/PACKAGE"));
    EXPECT_EQ(session->Select("SELECT TEXT FROM LOG", {}).Rows.at(0).at(0).toString(), QString("it's"));
}

// A stored procedure finds its declaration once and keeps it while its name,
// its session's schema and the registry stay the same: a procedure registered
// again (and the registry grown by others in between) runs its new body.
TEST_F(OraStoredProcTest, AKeptDeclarationFollowsARegistrationAgain)
{
    auto &r = TOraProcRegistry::Instance();
    // Registers a procedure whose body sets PV to a fixed value.
    const auto declare = [&r](const QString &name, int value) {
        r.Register({"TEST_PACK", name, {{"PV", TOraDataType::Float, TParamDirection::Out}},
                    [value](TOraCall &c) { c.SetOut("PV", value); }});
    };
    declare("KEPT_DECL", 1);
    declare("KEPT_OTHER", 10);
    proc.SetStoredProcName("QEL.TEST_PACK.KEPT_DECL");
    proc.ExecProc();
    EXPECT_EQ(proc.ParamByName("PV").AsInteger(), 1);
    declare("KEPT_DECL", 2);
    for (int i = 0; i < 64; ++i)
        declare(QStringLiteral("KEPT_FILLER%1").arg(i), i);
    proc.ExecProc();
    // After the registration again, and 64 more entries in between, ExecProc runs the new body and
    // returns 2.
    EXPECT_EQ(proc.ParamByName("PV").AsInteger(), 2);
    proc.SetStoredProcName("QEL.TEST_PACK.KEPT_OTHER");
    proc.ExecProc();
    // A new name finds its own declaration.
    EXPECT_EQ(proc.ParamByName("PV").AsInteger(), 10);
}
