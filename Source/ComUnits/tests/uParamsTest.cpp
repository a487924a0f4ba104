#include "uParams.h"

#include "CoreATestSupport.h"

#include "ora/OraPackage.h"
#include "ora/OraSession.h"
#include "ora/ProcRegistry.h"
#include "rtl/Exception.h"
#include "rtl/Variant.h"
#include "vcl/Dialogs.h"

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {

TEST(ParamsTest, FirstWriteFixesTheType)
{
    TMyParams params;
    TMyParam *p = params.AddParam(ptUnknown, QStringLiteral("P"));
    EXPECT_TRUE(p->IsNull());
    p->SetValue(VarInteger(5));
    EXPECT_EQ(p->DataType(), ptInteger);
    p->SetValue(VarOleStr(QStringLiteral("x")));
    EXPECT_EQ(p->DataType(), ptInteger);
    EXPECT_EQ(p->GetAsString(), QStringLiteral("x"));

    const std::pair<QVariant, TMyParamType> cases[] = {
        {VarSmallint(1), ptInteger},  {VarByte(1), ptInteger},      {VarWord(1), ptInteger},
        {VarShortInt(1), ptInteger},  {VarLongWord(1), ptFloat},    {VarSingle(1), ptFloat},
        {VarDouble(1.5), ptFloat},    {VarDate(QDateTime::currentDateTime()), ptDateTime},
        {VarAnsiString(QStringLiteral("a")), ptString}, {VarBoolean(true), ptBoolean},
        {VarInt64(1), ptUnknown},     {Null(), ptUnknown},
    };
    for (const auto &[value, type] : cases) {
        TMyParam *q = params.AddParam(ptUnknown, QStringLiteral("Q"));
        q->SetValue(value);
        EXPECT_EQ(q->DataType(), type) << VarType(value);
        params.Remove(q);
    }
    EXPECT_EQ(params.Count(), 1);
}

TEST(ParamsTest, TypedReadersAndNull)
{
    TMyParams params;
    TMyParam *p = params.AddParam(ptUnknown, QStringLiteral("P"));
    int reads = 0;
    p->OnBeforeGetParam = TNotifyEvent(&reads, [&](QObject *sender) {
        EXPECT_EQ(sender, p);
        ++reads;
    });
    p->SetValue(Null());
    EXPECT_TRUE(p->IsNull());
    EXPECT_EQ(p->GetAsInteger(), 0);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(p->GetAsString(), QString());
    EXPECT_FALSE(p->GetAsBoolean());
    EXPECT_EQ(p->GetAsFloat(), 0.0);
    EXPECT_FALSE(p->GetAsDateTime().isValid());
    EXPECT_EQ(reads, 5);

    p->SetAsBoolean(true);
    EXPECT_EQ(p->DataType(), ptBoolean);
    EXPECT_EQ(p->GetAsString(), QStringLiteral("True"));
    p->SetAsFloat(2.5);
    EXPECT_EQ(p->GetAsFloat(), 2.5);
    p->SetAsString(QStringLiteral("12"));
    EXPECT_EQ(p->GetAsInteger(), 12);
    p->SetAsString(QStringLiteral("twelve"));
    EXPECT_THROW(p->GetAsInteger(), EConvertError);
    p->SetAsInteger(7);
    EXPECT_EQ(p->GetValue(), VarInteger(7));
}

TEST(ParamsTest, AfterSetRunsOnceAndNotRecursively)
{
    TMyParams params;
    TMyParam *p = params.AddParam(ptInteger, QStringLiteral("P"));
    int writes = 0;
    p->OnAfterSetParam = TNotifyEvent(&writes, [&](QObject *) {
        ++writes;
        p->SetAsInteger(p->GetAsInteger() + 1); // no second event from inside
    });
    p->SetAsInteger(1);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(p->GetAsInteger(), 2);
}

TEST(ParamsTest, ReadOnly)
{
    TMyParams params;
    TMyParam *p = params.AddParam(ptInteger, QStringLiteral("Locked"));
    p->SetReadOnLy(true);
    try {
        p->SetAsInteger(1);
        FAIL();
    } catch (const EAssertionFailed &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral(
            "uParams.TMyParam._ShowError (Error 2000) by operation \"Locked\" : parameter\n"
            "Parameter is ReadOnly (FReadOnly=True), for writing value execute SetReadOnLy(False).")))
            << e.message().toStdString();
    }
    p->SetReadOnLy(false);
    p->SetAsInteger(1);
    p->SetAlwaysReadOnly();
    p->SetReadOnLy(false);
    EXPECT_TRUE(p->ReadOnly());
    try {
        p->SetValue(VarInteger(2));
        FAIL();
    } catch (const EAssertionFailed &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("(Error 2000)")));
        EXPECT_TRUE(e.message().contains(QStringLiteral("Parameter always is ReadOnly(FReadOnlyAlways=True).")));
    }
    EXPECT_EQ(p->GetAsInteger(), 1);
}

TEST(ParamsTest, PointerAndOwnedObject)
{
    TMyParams params;
    TMyParam *p = params.AddParam(ptPointer, QStringLiteral("Ptr"));
    EXPECT_TRUE(p->IsNull());
    int target = 0;
    p->SetAsPointer(&target);
    EXPECT_FALSE(p->IsNull());
    p->SetDataType(ptPersistent);
    EXPECT_EQ(p->AsPointer(), nullptr);
    QPointer<QObject> watched;
    {
        auto object = std::make_unique<QObject>();
        watched = object.get();
        p->SetAsObject(std::move(object));
    }
    EXPECT_FALSE(p->IsNull());
    p->SetDataType(ptString);
    EXPECT_TRUE(watched.isNull()); // freed on leaving ptPersistent
}

TEST(ParamsTest, LookupAndValues)
{
    TMyParams params;
    params.AddParam(ptInteger, QStringLiteral("ID"))->SetAsInteger(3);
    params.AddParam(ptString, QStringLiteral("NAME"))->SetAsString(QStringLiteral("n"));
    EXPECT_EQ(params.ParamByName(QStringLiteral("id"))->GetAsInteger(), 3);
    EXPECT_EQ(params.FindParam(QStringLiteral("none")), nullptr);
    try {
        params.ParamByName(QStringLiteral("none"));
        FAIL();
    } catch (const EAssertionFailed &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral(
            "uParams.TMyParam._ShowError (Error 2001) by operation \"none\" : parameter\n\"none\" parameter is not exists")));
    }
    EXPECT_EQ(params.Count(), 2);
    EXPECT_EQ(VarArrayElements(params.GetValues(QStringLiteral("ID;NAME"))),
              (QVariantList{VarInteger(3), VarOleStr(QStringLiteral("n"))}));
    EXPECT_EQ(params.GetValues(QStringLiteral("name")), VarOleStr(QStringLiteral("n")));
}

class VariableToTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        auto &r = TOraProcRegistry::Instance();
        r.RegisterVariable(QStringLiteral("UPARAMS_TEST_PACK"), QStringLiteral("TXT"), TOraDataType::String,
                           QVariant(QStringLiteral("text")));
        r.RegisterVariable(QStringLiteral("UPARAMS_TEST_PACK"), QStringLiteral("ONE"), TOraDataType::Integer,
                           QVariant(1));
        r.RegisterVariable(QStringLiteral("UPARAMS_TEST_PACK"), QStringLiteral("DIGITS_AFTER_POINT_COST"),
                           TOraDataType::String, QVariant(QStringLiteral("not a number")));
        r.RegisterVariable(QStringLiteral("UPARAMS_TEST_PACK"), QStringLiteral("DIGITS_AFTER_POINT_AMOUNT"),
                           TOraDataType::Integer, QVariant(4));
    }
    void SetUp() override
    {
        // A database with nothing in it (the session refuses an empty file).
        const QString file = m_dir.filePath(QStringLiteral("db.sqlite"));
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 1", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        m_session.SetServer(file);
        m_session.SetUsername(QStringLiteral("QEL"));
        m_session.Connect();
        m_package.SetName(QStringLiteral("TestPack"));
        m_package.SetSession(&m_session);
        m_package.SetPackageName(QStringLiteral("UPARAMS_TEST_PACK"));
    }
    QTemporaryDir m_dir;
    TOraSession m_session;
    TOraPackage m_package;
};

TEST_F(VariableToTest, ConvertsByType)
{
    QVariant value;
    VariableTo(ptString, &m_package, QStringLiteral("TXT"), value);
    EXPECT_EQ(value.toString(), QStringLiteral("text"));
    VariableTo(ptBoolean, &m_package, QStringLiteral("ONE"), value);
    EXPECT_EQ(value, VarBoolean(true));
    VariableTo(ptFloat, &m_package, QStringLiteral("ONE"), value);
    EXPECT_EQ(value, VarDouble(1));
    VariableTo(ptString, &m_package, QStringLiteral("DIGITS_AFTER_POINT_AMOUNT"), value);
    EXPECT_EQ(value, VarInteger(4));
    VariableTo(ptFloat, &m_package, QStringLiteral("DIGITS_AFTER_POINT_COST"), value);
    EXPECT_EQ(value, VarInteger(2)); // unreadable: 2
    VariableTo(ptInteger, &m_package, QStringLiteral("DIGITS_AFTER_POINT_CURRENCY"), value);
    EXPECT_EQ(value, VarInteger(2)); // missing: 2
}

TEST_F(VariableToTest, Failures)
{
    QVariant value;
    try {
        VariableTo(ptBoolean, &m_package, QStringLiteral("TXT"), value);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(
            QStringLiteral("uParams.VariableTo: Error at reading a variable of package \"TestPack.TXT\"\n")));
        EXPECT_TRUE(e.message().endsWith(
            QStringLiteral("\n BOOLEAN  variables from PACKAGE necessary representing as NUMBER")));
    }
    EXPECT_THROW(VariableTo(ptInteger, &m_package, QStringLiteral("NO_SUCH"), value), Exception);
    EXPECT_THROW(VariableTo(ptInteger, nullptr, QStringLiteral("TXT"), value), EAssertionFailed);

    TRecordingMessageSink sink;
    sink.SetDefaultAnswer(IDOK);
    TMessageSinkScope scope(&sink);
    value = VarInteger(9);
    VariableTo(ptPointer, &m_package, QStringLiteral("TXT"), value);
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_EQ(sink.Last().Text, QStringLiteral("uParams.VariableTo: incorrect type of parameter (is not realized)"));
    EXPECT_TRUE(VarIsEmpty(value));
}

} // namespace
