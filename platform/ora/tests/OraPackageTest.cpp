#include "OraTestSchema.h"
#include "ora/OraPackage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

TEST(OraPackage, VariablesAreReadWithTheirTypes)
{
    TestDatabase db;
    auto s = db.Open();
    TOraPackage pack;
    pack.SetName("PARAM_PACK");
    pack.SetSession(s.get());
    pack.SetPackageName("QEL.TEST_PACK");
    EXPECT_EQ(pack.VariableByName("cnstall").AsString(), QString("ALL"));
    EXPECT_EQ(pack.VariableByName("DIGITS").AsInteger(), 2);
    EXPECT_EQ(pack.VariableByName("DIGITS").Value().typeId(), QMetaType::LongLong);
    EXPECT_TRUE(pack.VariableByName("FLAG").AsBoolean());
    EXPECT_EQ(pack.VariableByName("START_DATE").AsDate(), QDate(2024, 1, 31));
    EXPECT_DOUBLE_EQ(pack.VariableByName("RATE").AsFloat(), 12.5);
    EXPECT_EQ(pack.VariableByName("RATE").AsString(), QString("12.5"));
    EXPECT_THROW(pack.VariableByName("cnstALL").AsFloat(), EConvertError);
    EXPECT_THROW(pack.VariableByName("NO_SUCH"), EOraError);

    // The package name changes at run time.
    pack.SetPackageName("QEL.OTHER_PACK");
    EXPECT_DOUBLE_EQ(pack.GetVariable("RATE").toDouble(), 3.0);
    pack.SetPackageName("OTHER_SCHEMA.TEST_PACK");
    EXPECT_THROW(pack.GetVariable("RATE"), EOraError);
    pack.SetPackageName("QEL.NO_SUCH_PACK");
    EXPECT_THROW(pack.GetVariable("RATE"), EOraError);
}

TEST(OraPackage, ProceduresAndFunctionsWithPositionalArguments)
{
    TestDatabase db;
    auto s = db.Open();
    TOraPackage pack;
    pack.SetSession(s.get());
    pack.SetPackageName("QEL.TEST_PACK");
    pack.CallProcedure("Log", {QString("first")});
    EXPECT_EQ(s->Select("SELECT TEXT FROM LOG", {}).Rows.at(0).at(0).toString(), QString("first"));
    EXPECT_DOUBLE_EQ(pack.CallFunction("add", {2, 0.5}).toDouble(), 2.5);
    EXPECT_THROW(pack.CallFunction("LOG", {QString("x")}), EOraError);
    EXPECT_THROW(pack.CallProcedure("LOG", {1, 2}), EOraError);
    EXPECT_THROW(pack.CallProcedure("LOG_AND_FAIL", {QString("y")}), EOraError);
    EXPECT_EQ(s->Select("SELECT COUNT(*) FROM LOG", {}).Rows.at(0).at(0).toInt(), 1);
}

TEST(OraPackage, UsesTheDefaultSessionAndRefusesAClosedOne)
{
    TestDatabase db;
    auto s = db.Open();
    TOraSession::SetDefaultSession(s.get());
    TOraPackage pack;
    pack.SetPackageName("QEL.TEST_PACK");
    EXPECT_EQ(pack.GetVariable("cnstALL").toString(), QString("ALL"));
    TOraSession::SetDefaultSession(nullptr);
    TOraSession closed;
    closed.SetNeverConnect(true);
    pack.SetSession(&closed);
    EXPECT_THROW(pack.GetVariable("cnstALL"), EOraError);
}

// A package finds a procedure once and keeps it; a registration again, or of
// many more procedures, is followed by every package, kept or made anew.
TEST(OraPackage, AProcedureRegisteredAgainIsFoundAnewThroughAnyPackage)
{
    TestDatabase db;
    auto s = db.Open();
    auto &registry = TOraProcRegistry::Instance();
    const auto registerLogging = [&](const QString &text) {
        registry.Register({"TEST_PACK", "LOG_KEPT", {}, [text](TOraCall &c) {
                               c.Exec("INSERT INTO LOG(TEXT) VALUES (?)", {text});
                           }});
    };
    const auto callThroughNew = [&] {
        TOraPackage made; // as a marking click makes one per call
        made.SetSession(s.get());
        made.SetPackageName("QEL.TEST_PACK");
        made.CallProcedure("log_kept");
    };
    TOraPackage kept;
    kept.SetSession(s.get());
    kept.SetPackageName("QEL.TEST_PACK");
    EXPECT_THROW(kept.CallProcedure("LOG_KEPT"), EOraError); // not found yet, and not kept so
    registerLogging("first");
    kept.CallProcedure("LOG_KEPT");
    callThroughNew();
    registerLogging("second");
    kept.CallProcedure("LOG_KEPT");
    callThroughNew();
    for (int i = 0; i < 200; ++i)
        registry.Register({QStringLiteral("KEPT_PACK_%1").arg(i), "NOTHING", {}, [](TOraCall &) {}});
    registerLogging("third");
    kept.CallProcedure("LOG_KEPT");
    callThroughNew();
    QStringList texts;
    for (const QVariantList &row : s->Select("SELECT TEXT FROM LOG ORDER BY ID", {}).Rows) texts << row.at(0).toString();
    EXPECT_EQ(texts, QStringList({"first", "first", "second", "second", "third", "third"}));
    // Another schema's package is not this session's, kept or not.
    TOraPackage other;
    other.SetSession(s.get());
    other.SetPackageName("OTHER.TEST_PACK");
    EXPECT_THROW(other.CallProcedure("LOG_KEPT"), EOraError);
    EXPECT_TRUE(registry.HasPackage("kept_pack_7"));
    EXPECT_FALSE(registry.HasPackage("KEPT_PACK_200"));
}

// A procedure of input values only gets its arguments as given, by any case
// of their names; the ones not given are declared and null.
TEST(OraPackage, ArgumentsOfAnInputOnlyProcedureAreItsDeclaredParameters)
{
    TestDatabase db;
    auto s = db.Open();
    auto &registry = TOraProcRegistry::Instance();
    registry.Register({"TEST_PACK", "ECHO_ARGS",
                       {{"PTEXT", TOraDataType::String}, {"PNUM", TOraDataType::Float}, {"PLAST", TOraDataType::String}},
                       [](TOraCall &c) {
                           QStringList seen;
                           for (const char *name : {"ptext", "PNum", "PLAST", "PNONE"})
                               seen << QStringLiteral("%1=%2%3").arg(QLatin1String(name),
                                                                      c.HasArg(QLatin1String(name)) ? "" : "?",
                                                                      c.In(QLatin1String(name)).isNull()
                                                                          ? QStringLiteral("null")
                                                                          : c.In(QLatin1String(name)).toString());
                           c.Exec("INSERT INTO LOG(TEXT) VALUES (?)", {seen.join(u' ')});
                       }});
    TOraPackage pack;
    pack.SetSession(s.get());
    pack.SetPackageName("QEL.TEST_PACK");
    pack.CallProcedure("echo_args", {QStringLiteral("a"), 2.5});
    pack.CallProcedure("ECHO_ARGS", {QVariant(), 7, QStringLiteral("z")});
    EXPECT_THROW(pack.CallProcedure("ECHO_ARGS", {1, 2, 3, 4}), EOraError);
    QStringList texts;
    for (const QVariantList &row : s->Select("SELECT TEXT FROM LOG ORDER BY ID", {}).Rows) texts << row.at(0).toString();
    EXPECT_EQ(texts, QStringList({"ptext=a PNum=2.5 PLAST=null PNONE=?null", "ptext=null PNum=7 PLAST=z PNONE=?null"}));

    // Set again, an argument takes the new value.
    TOraCall call(*s, "TEST");
    call.SetArg("pText", "first");
    call.SetArg("PTEXT", "second");
    EXPECT_EQ(call.In("ptext").toString(), QStringLiteral("second"));
    EXPECT_TRUE(call.HasArg("PText"));
    EXPECT_FALSE(call.HasArg("PTEX"));
}

// --- a procedure called again and again (TOraProcedureCall) ---

namespace {

const char *const kPutPair = "INSERT INTO PAIRS (A, B) VALUES (?, ?)";

// TEST_PACK.PUT_PAIR: one statement over a session's own list of pairs.
void RegisterPutPair(const QString &sql = QString::fromLatin1(kPutPair))
{
    TOraProcRegistry::Instance().Register(TProcDecl::Statement(
        "TEST_PACK", "PUT_PAIR", {{"PA", TOraDataType::String}, {"PB", TOraDataType::String}}, sql));
}

std::unique_ptr<TOraSession> OpenWithPairs(TestDatabase &db)
{
    auto s = db.Open();
    s->Execute("CREATE TEMP TABLE PAIRS(A TEXT NOT NULL CHECK (A <> 'bad'), B TEXT)", {});
    return s;
}

// The pairs as "A|B", a null B as "<null>", in the order written, one line
// each (readable in a failure).
std::string Pairs(TOraSession &s, int from = 0)
{
    QStringList pairs;
    for (const QVariantList &row : s.Select("SELECT A, B FROM PAIRS ORDER BY ROWID", {}).Rows)
        pairs << row.at(0).toString() + u'|' + (row.at(1).isNull() ? QStringLiteral("<null>") : row.at(1).toString());
    return pairs.mid(from).join(u'\n').toStdString();
}

std::string ErrorOf(const std::function<void()> &run)
{
    try {
        run();
    } catch (const std::exception &e) {
        return e.what();
    }
    return "<no error>";
}

} // namespace

// Texts that change in length, in script, from empty to null and back, or stay
// the same reach the table as a package call with the same arguments writes them.
TEST(OraProcedureCall, WritesWhatAPackageCallWrites)
{
    RegisterPutPair();
    TestDatabase db;
    auto viaCall = OpenWithPairs(db);
    auto viaPackage = OpenWithPairs(db);
    const QList<QStringList> calls = {
        {"1", "Qry"},      {"2", "Qry"},          {"12345678901", "Qry"}, {"3", "qRY"},  {"Ёлка", "Запрос"},
        {"4", "Запрос"},   {"", "b"},             {"5", QString()},       {"6", ""},     {"7", QString()},
        {"x", "Qry"},      {"x", "Qry"},          {"Ё", "É"},             {"e", "E"}};
    TOraProcedureCall call("qel.test_pack", "put_pair");
    TOraPackage package;
    package.SetSession(viaPackage.get());
    package.SetPackageName("QEL.TEST_PACK");
    for (const QStringList &texts : calls) {
        call.SetText(0, texts[0]);
        call.SetText(1, texts[1]);
        call.Run(viaCall.get());
        package.CallProcedure("PUT_PAIR", {texts[0], texts[1]});
    }
    EXPECT_EQ(Pairs(*viaCall), Pairs(*viaPackage));
    EXPECT_EQ(viaCall->Select("SELECT COUNT(*) FROM PAIRS", {}).Rows.at(0).at(0).toInt(), calls.size());

    // A position never given is null, as an argument a package call leaves out.
    TOraProcedureCall first("QEL.TEST_PACK", "PUT_PAIR");
    first.SetText(0, "only");
    first.Run(viaCall.get());
    first.Run(viaCall.get());
    EXPECT_EQ(Pairs(*viaCall, int(calls.size())), "only|<null>\nonly|<null>");
}

// The statement is the session's: a call follows the session it is given, a
// session closed and opened again, a table made anew in another shape, and
// the procedure registered again with another statement.
TEST(OraProcedureCall, FollowsSessionsTablesAndRegistrations)
{
    RegisterPutPair();
    TestDatabase db;
    auto one = OpenWithPairs(db);
    auto two = OpenWithPairs(db);
    TOraProcedureCall call("QEL.TEST_PACK", "PUT_PAIR");
    const auto put = [&](TOraSession &s, const QString &a) {
        call.SetText(0, a);
        call.SetText(1, "b");
        call.Run(&s);
    };
    put(*one, "1");
    put(*one, "2");
    put(*two, "3");
    put(*one, "4");
    EXPECT_EQ(Pairs(*one), "1|b\n2|b\n4|b");
    EXPECT_EQ(Pairs(*two), "3|b");

    one->Disconnect();
    one->Connect();
    one->Execute("CREATE TEMP TABLE PAIRS(B TEXT, A TEXT NOT NULL)", {});
    put(*one, "5");
    put(*one, "6");
    EXPECT_EQ(Pairs(*one), "5|b\n6|b");

    one->Execute("DROP TABLE PAIRS", {});
    one->Execute("CREATE TEMP TABLE PAIRS(EXTRA TEXT DEFAULT 'x', A TEXT NOT NULL, B TEXT)", {});
    put(*one, "7");
    EXPECT_EQ(Pairs(*one), "7|b");

    RegisterPutPair("INSERT INTO PAIRS (A, B) VALUES (? || '!', ?)");
    put(*one, "8");
    put(*one, "9");
    RegisterPutPair();
    put(*one, "10");
    put(*one, "11");
    EXPECT_EQ(Pairs(*one), "7|b\n8!|b\n9!|b\n10|b\n11|b");
}

// Calls of one procedure on one session take turns with the session's one
// statement: each writes its own texts, those it set before included, also
// after another call that set the same texts went away.
TEST(OraProcedureCall, CallsOfOneProcedureTakeTurns)
{
    RegisterPutPair();
    TestDatabase db;
    auto s = OpenWithPairs(db);
    TOraProcedureCall first("QEL.TEST_PACK", "PUT_PAIR");
    TOraProcedureCall second("QEL.TEST_PACK", "PUT_PAIR");
    const auto put = [&](TOraProcedureCall &call, const QString &a, const QString &b) {
        call.SetText(0, a);
        call.SetText(1, b);
        call.Run(s.get());
    };
    put(first, "1", "x");
    put(first, "2", "x");
    put(second, "3", "y");
    put(first, "4", "x");
    put(second, "4", "y");
    put(first, "4", "x");
    {
        TOraProcedureCall gone("QEL.TEST_PACK", "PUT_PAIR");
        put(gone, "5", "z");
        put(gone, "6", "z");
    }
    TOraProcedureCall later("QEL.TEST_PACK", "PUT_PAIR");
    put(later, "7", "z");
    put(second, "8", "y");
    EXPECT_EQ(Pairs(*s), "1|x\n2|x\n3|y\n4|x\n4|y\n4|x\n5|z\n6|z\n7|z\n8|y");
}

// A statement that fails reports as a package call does, leaves nothing
// behind and leaves the call ready for the next one; so does a name that
// resolves to nothing.
TEST(OraProcedureCall, AFailureReportsAsAPackageCallDoes)
{
    RegisterPutPair();
    TestDatabase db;
    auto s = OpenWithPairs(db);
    TOraPackage package;
    package.SetSession(s.get());
    package.SetPackageName("QEL.TEST_PACK");
    const std::string expected = ErrorOf([&] { package.CallProcedure("PUT_PAIR", {QStringLiteral("bad"), QStringLiteral("b")}); });
    EXPECT_EQ(expected.rfind("TOraPackage.CallProcedure: TEST_PACK.PUT_PAIR: CHECK constraint failed", 0), 0u) << expected;

    TOraProcedureCall call("QEL.TEST_PACK", "PUT_PAIR");
    call.SetText(1, "b");
    for (const char *a : {"bad", "good", "bad", "bad", "fine"}) {
        call.SetText(0, a);
        EXPECT_EQ(ErrorOf([&] { call.Run(s.get()); }), qstrcmp(a, "bad") == 0 ? expected : "<no error>") << a;
    }
    EXPECT_EQ(Pairs(*s), "good|b\nfine|b");

    TOraProcedureCall missing("QEL.TEST_PACK", "NO_SUCH_PROC");
    EXPECT_EQ(ErrorOf([&] { missing.Run(s.get()); }), ErrorOf([&] { package.CallProcedure("NO_SUCH_PROC"); }));
    call.SetPackageName("OTHER.TEST_PACK");
    EXPECT_EQ(ErrorOf([&] { call.Run(s.get()); }),
              ErrorOf([&] {
                  package.SetPackageName("OTHER.TEST_PACK");
                  package.CallProcedure("PUT_PAIR", {QStringLiteral("fine"), QStringLiteral("b")});
              }));
}
