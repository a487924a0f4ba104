#include "OraTestSchema.h"
#include "ora/OraPackage.h"

#include <gtest/gtest.h>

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
