#include "uOraFunctions.h"

#include "CoreATestSupport.h"

#include "data/ClientDataSet.h"
#include "ora/OraDataSet.h"
#include "ora/OraErrorHandler.h"
#include "ora/OraPackage.h"
#include "ora/OraSession.h"
#include "ora/OraStoredProc.h"
#include "rtl/Exception.h"
#include "vcl/Component.h"
#include "vcl/Dialogs.h"

#include <gtest/gtest.h>

namespace {

class OraFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_sink.SetDefaultAnswer(IDOK);
        m_owner.SetName(QStringLiteral("DataModule"));
    }
    template <typename T>
    T *Add(const QString &name)
    {
        auto *component = new T(&m_owner);
        component->setObjectName(name);
        return component;
    }

    TComponent m_owner;
    TRecordingMessageSink m_sink;
    TMessageSinkScope m_scope{&m_sink};
};

TEST_F(OraFunctionsTest, SchemaName)
{
    QString name = QStringLiteral("OLD.PACK");
    fSetShemaName(name, QStringLiteral("NEW"));
    EXPECT_EQ(name, QStringLiteral("NEW.PACK"));
    name = QStringLiteral("A.B.C");
    fSetShemaName(name, QStringLiteral("NEW"));
    EXPECT_EQ(name, QStringLiteral("NEW.B.C"));
    name = QStringLiteral("PACK");
    try {
        fSetShemaName(name, QStringLiteral("NEW"));
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("uOraFunctions.fSetShemaName: Symbol \".\" is not found in \"PACK\""));
    }
}

TEST_F(OraFunctionsTest, RewritesComponentsWithTagZero)
{
    auto *query = Add<TOraQuery>(QStringLiteral("qPos"));
    query->SetSQLText(QStringLiteral("select * from &Shema.V_QEL_POS"));
    auto *fixedQuery = Add<TSmartQuery>(QStringLiteral("qFixed"));
    fixedQuery->SetSQLText(QStringLiteral("select * from &Shema.V_QEL_POS"));
    fixedQuery->MacroByName(QStringLiteral("Shema")).SetValue(QStringLiteral("DESIGN"));
    fixedQuery->SetTag(1);
    auto *package = Add<TOraPackage>(QStringLiteral("pkParam"));
    package->SetPackageName(QStringLiteral("QEL.PARAM_PACK"));
    auto *fixedPackage = Add<TOraPackage>(QStringLiteral("pkFixed"));
    fixedPackage->SetPackageName(QStringLiteral("QEL.PARAM_PACK"));
    fixedPackage->SetTag(1);
    auto *proc = Add<TOraStoredProc>(QStringLiteral("spIns"));
    proc->SetStoredProcName(QStringLiteral("QEL.TEMP_PACK.INS"));
    proc->Params().Add(QStringLiteral("P_ID")).SetValue(42);

    fSetShema(&m_owner, QStringLiteral("PROD"));
    EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(query->MacroByName(QStringLiteral("Shema")).Value(), QStringLiteral("PROD"));
    EXPECT_EQ(fixedQuery->MacroByName(QStringLiteral("Shema")).Value(), QStringLiteral("DESIGN"));
    EXPECT_EQ(package->PackageName(), QStringLiteral("PROD.PARAM_PACK"));
    EXPECT_EQ(fixedPackage->PackageName(), QStringLiteral("QEL.PARAM_PACK"));
    EXPECT_EQ(proc->StoredProcName(), QStringLiteral("PROD.TEMP_PACK.INS"));
    EXPECT_EQ(proc->Params().ParamByName(QStringLiteral("P_ID")).Value().toInt(), 42);

    // Already on the schema: nothing changes.
    fSetShema(&m_owner, QStringLiteral("PROD"));
    EXPECT_EQ(proc->StoredProcName(), QStringLiteral("PROD.TEMP_PACK.INS"));
    EXPECT_EQ(proc->Params().ParamByName(QStringLiteral("P_ID")).Value().toInt(), 42);
}

TEST_F(OraFunctionsTest, QueryWithoutMacroGivesABoxAndTheRunGoesOn)
{
    auto *query = Add<TOraQuery>(QStringLiteral("qPlain"));
    query->SetSQLText(QStringLiteral("select 1 from dual"));
    auto *package = Add<TOraPackage>(QStringLiteral("pkAfter"));
    package->SetPackageName(QStringLiteral("QEL.PACK"));
    fSetShema(&m_owner, QStringLiteral("NEW"));
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_TRUE(m_sink.Last().Text.startsWith(QStringLiteral("Component: qPlain:\n")));
    EXPECT_EQ(m_sink.Last().Icon, TMsgIcon::Error);
    EXPECT_EQ(package->PackageName(), QStringLiteral("NEW.PACK"));
}

TEST_F(OraFunctionsTest, NameWithoutPointStopsTheRun)
{
    auto *bad = Add<TOraPackage>(QStringLiteral("pkBad"));
    bad->SetPackageName(QStringLiteral("PARAM_PACK"));
    auto *after = Add<TOraPackage>(QStringLiteral("pkAfter"));
    after->SetPackageName(QStringLiteral("QEL.PACK"));
    try {
        fSetShema(&m_owner, QStringLiteral("NEW"));
        FAIL();
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("pkBad: uOraFunctions.fSetShemaName: ")));
    }
    EXPECT_EQ(after->PackageName(), QStringLiteral("QEL.PACK"));
}

TEST_F(OraFunctionsTest, EmptySchemaGivesABox)
{
    auto *package = Add<TOraPackage>(QStringLiteral("pk"));
    package->SetPackageName(QStringLiteral("QEL.PACK"));
    fSetShema(&m_owner, QString());
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_EQ(m_sink.Last().Text, QStringLiteral("uOraFunctions.fSetShema: \nSchema is not define"));
    EXPECT_EQ(package->PackageName(), QStringLiteral("QEL.PACK"));
}

TEST_F(OraFunctionsTest, SessionGoesToServerComponentsOnly)
{
    TOraSession session;
    auto *query = Add<TOraQuery>(QStringLiteral("q"));
    auto *proc = Add<TOraStoredProc>(QStringLiteral("sp"));
    auto *package = Add<TOraPackage>(QStringLiteral("pk"));
    auto *handler = Add<TOraErrorHandler>(QStringLiteral("eh"));
    auto *other = Add<TClientDataSet>(QStringLiteral("cds"));
    SetOraSession(&m_owner, &session);
    EXPECT_EQ(query->Session(), &session);
    EXPECT_EQ(proc->Session(), &session);
    EXPECT_EQ(package->Session(), &session);
    EXPECT_EQ(handler->Session(), &session);
    EXPECT_EQ(other->objectName(), QStringLiteral("cds")); // untouched, no session of its own
}

} // namespace
