// The parameters module on a demo database: the library's cache, names and
// values of the groups, the write paths and the refresh.

#include "ServerSessionTest.h"

#include "uQel_ParamsDM.h"

#include "rtl/Exception.h"
#include "rtl/Variant.h"

#include <QFile>
#include <QPointer>

namespace {

// Tests of the parameters module and the library's single cached instance, keyed by session and
// schema. Cached wraps the raw pointer from CachedGetIntParamDM into an IParamDMPtr with Adopt.
// The tests take a module through the cache, or GetIntParamDM with a factory, then check lookup,
// loaded values, read-only rules, where writes end up and the refresh. TearDown releases the
// cached module after every test so that each test starts with an empty cache. Server values are
// set with SetServerSetting before the module is first fetched, so that loading picks them up.
IParamDMPtr Cached(TOraSession *session, const QString &schema = kSchema)
{
    IParamDM *raw = nullptr;
    CachedGetIntParamDM(&raw, session, schema);
    return IParamDMPtr::Adopt(raw);
}

class ParamsDMTest : public ServerSessionTest {
protected:
    void TearDown() override
    {
        // The module is released before the base tear-down, so no cached module carries over into
        // the next test.
        ReleaseCachedParamDM();
        ServerSessionTest::TearDown();
    }
};

TEST_F(ParamsDMTest, CacheKeepsModuleForSameSessionAndSchema)
{
    const IParamDMPtr first = Cached(m_session.get());
    ASSERT_TRUE(first);
    const IParamDMPtr second = Cached(m_session.get());
    // The second call returns the same cached object instead of creating a new one.
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(first->GetSession(), m_session.get());
    EXPECT_EQ(first->GetShema(), kSchema);
    EXPECT_EQ(m_sink.Count(), 0);
}

TEST_F(ParamsDMTest, CacheReplacesModuleForOtherSchemaCaseOrSession)
{
    // QPointer becomes null when its QObject is destroyed, which is how the test sees that the
    // cache freed the old module.
    QPointer<QObject> old = Cached(m_session.get())->GetParamsDM();
    ASSERT_TRUE(old);
    // Unheld by anybody but the cache: freed when replaced.
    const IParamDMPtr lower = Cached(m_session.get(), QStringLiteral("qel"));
    ASSERT_TRUE(lower);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(lower->GetShema(), QStringLiteral("qel"));

    // Held by a caller: survives its replacement until released.
    auto other = NewSession();
    const IParamDMPtr byOther = Cached(other.get(), QStringLiteral("qel"));
    ASSERT_TRUE(byOther);
    // Another session gives a new module, while the one held in lower stays usable because the
    // caller still holds a reference.
    EXPECT_NE(byOther.get(), lower.get());
    EXPECT_EQ(lower->GetShema(), QStringLiteral("qel"));
}

TEST_F(ParamsDMTest, DestroyedSessionNeverMatches)
{
    auto first = NewSession();
    QPointer<QObject> old = Cached(first.get())->GetParamsDM();
    // Destroying the session while its module is cached must not leave an entry that a later
    // session could match.
    first.reset();
    // Whether or not the new session takes the old address, it is another session.
    auto second = NewSession();
    // The new module must belong to the second session, and the old one must have been freed when
    // it was replaced.
    const IParamDMPtr module = Cached(second.get());
    ASSERT_TRUE(module);
    EXPECT_EQ(module->GetSession(), second.get());
    EXPECT_TRUE(old.isNull());
}

TEST_F(ParamsDMTest, FailingCreationCachesNothingAndRetries)
{
    // Removing the MY_EMITENT row makes creation fail; the error text is expected to name
    // EMITENT_ID.
    m_session->Execute(QStringLiteral("DELETE FROM SRV_PARAM WHERE NAME = 'MY_EMITENT'"), {});
    // raw is set to a non-null value first, to show that the failing call writes nullptr into it.
    IParamDM *raw = reinterpret_cast<IParamDM *>(this);
    EXPECT_FALSE(CachedGetIntParamDM(&raw, m_session.get(), kSchema));
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(CachedParamDM(), nullptr);
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_EQ(m_sink.Last().Caption, QStringLiteral("uBase_ParamsDM.GetIntParamDM(\"IParamDM\"): "));
    EXPECT_EQ(m_sink.Last().Icon, TMsgIcon::Error);
    EXPECT_TRUE(m_sink.Last().Text.contains(QStringLiteral("EMITENT_ID")));

    // Rolling back restores the deleted row; creation then succeeds, so the failure was not
    // cached, and no second message is shown.
    m_session->Rollback();
    EXPECT_TRUE(Cached(m_session.get()));
    EXPECT_EQ(m_sink.Count(), 1);
}

TEST_F(ParamsDMTest, NilModuleClassIsReported)
{
    IParamDMPtr module;
    // An empty factory is reported as "ARefParamsDM = nil" rather than creating anything.
    EXPECT_FALSE(GetIntParamDM(module, {}, m_session.get(), kSchema));
    EXPECT_FALSE(module);
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_EQ(m_sink.Last().Text, QStringLiteral("uBase_ParamsDM.GetIntParamDM(\"IParamDM\"): ARefParamsDM = nil"));
}

TEST_F(ParamsDMTest, NamesIgnoreCaseAndUnknownNamesRaise)
{
    const IParamDMPtr module = Cached(m_session.get());
    ASSERT_TRUE(module);
    // Lookup ignores case, so both spellings give the same object. FindParam returns nullptr for
    // an unknown name, while ParamByName throws EAssertionFailed.
    EXPECT_EQ(module->ParamByName(QStringLiteral("e-mail&srv")), module->FindParam(QStringLiteral("E-MAIL&Srv")));
    EXPECT_NE(module->FindParam(QStringLiteral("E-MAIL&Srv")), nullptr);
    EXPECT_EQ(module->FindParam(QStringLiteral("NO_SUCH")), nullptr);
    EXPECT_THROW(module->ParamByName(QStringLiteral("NO_SUCH")), EAssertionFailed);
    EXPECT_EQ(module->ConstByName(QStringLiteral("dtpos"))->GetAsString(), QStringLiteral("POS"));
    EXPECT_EQ(module->FindConst(QStringLiteral("NO_SUCH")), nullptr);
    EXPECT_THROW(module->ConstByName(QStringLiteral("NO_SUCH")), EAssertionFailed);
}

TEST_F(ParamsDMTest, GroupsAndConstantsAreLoaded)
{
    SetServerSetting(QStringLiteral("MY_EMITENT"), QStringLiteral("7"));
    SetServerSetting(QStringLiteral("MY_FILIAL"), QStringLiteral("3"));
    const IParamDMPtr module = Cached(m_session.get());
    ASSERT_TRUE(module);
    TMyParams *params = module->GetParams();
    // stub 1, user 2, emitent 3, common 6, e-mail 4 + 17, debug 2, firm 8
    EXPECT_EQ(params->Count(), 43);
    EXPECT_EQ(module->ParamByName(QStringLiteral("EMITENT_ID"))->GetAsInteger(), 7);
    EXPECT_EQ(module->ParamByName(QStringLiteral("FILIAL_ID"))->GetAsInteger(), 3);
    EXPECT_EQ(module->ParamByName(QStringLiteral("USER_NAME"))->GetAsString(), kSchema);
    EXPECT_EQ(module->ParamByName(QStringLiteral("CURRENCY_MEASURE"))->GetAsString(), QStringLiteral("руб"));
    EXPECT_EQ(module->ParamByName(QStringLiteral("STUB"))->GetAsString(), QStringLiteral("0"));
    // Booleans from the server's 0 and 1.
    EXPECT_TRUE(module->ParamByName(QStringLiteral("FIRM_OF_EML"))->GetAsBoolean());
    EXPECT_FALSE(module->ParamByName(QStringLiteral("USER_OF_EML"))->GetAsBoolean());
    EXPECT_EQ(module->ParamByName(QStringLiteral("FIRM_OF_EML"))->DataType(), ptBoolean);

    // codes[i] is the expected value for ConstNames[i], matched by position.
    const QStringList codes = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                               QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("CLIENT"),
                               QStringLiteral("SERVICE"), QStringLiteral("POS"), QStringLiteral("GRPOS"),
                               QStringLiteral("CARD"), QStringLiteral("SHEM")};
    for (int i = 0; i < TQel_ParamsDM::ConstNames.size(); ++i) {
        TMyParam *constant = module->ConstByName(TQel_ParamsDM::ConstNames[i]);
        EXPECT_EQ(constant->GetAsString(), codes[i]) << TQel_ParamsDM::ConstNames[i].toStdString();
        EXPECT_EQ(constant->DataType(), ptVariant);
        EXPECT_TRUE(constant->ReadOnlyAlways());
    }
}

TEST_F(ParamsDMTest, SrvParamValuesGivesOneValueOrAnArray)
{
    const IParamDMPtr module = Cached(m_session.get());
    ASSERT_TRUE(module);
    QVariant value;
    // Names separated by semicolons give a variant array with one value per name, in the given
    // order; a single name gives a plain value; any unknown name throws.
    module->SrvParamValues(QStringLiteral("USER_ID;USER_NAME"), value);
    ASSERT_TRUE(VarIsArray(value));
    const QVariantList values = value.toList();
    ASSERT_EQ(values.size(), 2);
    EXPECT_EQ(values[1].toString(), kSchema);
    module->SrvParamValues(QStringLiteral("user_name"), value);
    EXPECT_EQ(value.toString(), kSchema);
    EXPECT_THROW(module->SrvParamValues(QStringLiteral("USER_NAME;NO_SUCH"), value), EAssertionFailed);
}

TEST_F(ParamsDMTest, IdentityParametersAreReadOnlyForGood)
{
    const IParamDMPtr module = Cached(m_session.get());
    ASSERT_TRUE(module);
    for (const char *name : {"EMITENT_ID", "FILIAL_ID", "FIRM_ID", "FIRM_NAME", "FIRM_ADDRESS", "USER_ID",
                             "EMITENT_NAME"}) {
        TMyParam *param = module->ParamByName(QLatin1String(name));
        // Clearing read-only is not enough for these parameters: ReadOnlyAlways still makes every
        // write throw.
        param->SetReadOnLy(false);
        EXPECT_THROW(param->SetValue(VarInteger(99)), EAssertionFailed) << name;
    }
    // Firm currency may be changed in the module, not on the server.
    TMyParam *currency = module->ParamByName(QStringLiteral("CURRENCY_MEASURE"));
    currency->SetReadOnLy(false);
    // The new value stays in the module, and SRV_PARAM keeps the old one.
    currency->SetAsString(QStringLiteral("EUR"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT VALUE FROM SRV_PARAM WHERE NAME = 'CURRENCY_MEASURE'")).toString(),
              QStringLiteral("руб"));
}

TEST_F(ParamsDMTest, WritesReachSettingsIniAndServer)
{
    const IParamDMPtr module = Cached(m_session.get());
    ASSERT_TRUE(module);
    TMyParam *server = module->ParamByName(QStringLiteral("E-MAIL&Srv"));
    // Parameters start read-only, so the first write throws; once unlocked, the value reaches the
    // settings that GetSrv reads.
    EXPECT_THROW(server->SetAsString(QStringLiteral("smtp.example.org")), EAssertionFailed);
    server->SetReadOnLy(false);
    server->SetAsString(QStringLiteral("smtp.example.org"));
    EXPECT_EQ(GetSrv(), QStringLiteral("smtp.example.org"));

    TMyParam *port = module->ParamByName(QStringLiteral("E-MAIL&Port"));
    port->SetReadOnLy(false);
    port->SetAsInteger(2525);
    EXPECT_EQ(GetPort(), 2525);

    TMyParam *user = module->ParamByName(QStringLiteral("EML_USER_NAME"));
    user->SetReadOnLy(false);
    user->SetAsString(QStringLiteral("Отдел отчётов"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT VALUE FROM SRV_PARAM WHERE NAME = 'EML_USER_NAME'")).toString(),
              QStringLiteral("Отдел отчётов"));
    TMyParam *flag = module->ParamByName(QStringLiteral("USER_OF_EML"));
    flag->SetReadOnLy(false);
    flag->SetAsBoolean(true);
    // A boolean is stored on the server as "1" or "0", the same form in which it is loaded.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT VALUE FROM SRV_PARAM WHERE NAME = 'USER_OF_EML'")).toString(),
              QStringLiteral("1"));
}

TEST_F(ParamsDMTest, StubReadsZeroAndItsWriteShowsTheBox)
{
    const IParamDMPtr module = Cached(m_session.get());
    ASSERT_TRUE(module);
    TMyParam *stub = module->ParamByName(QStringLiteral("STUB"));
    stub->SetReadOnLy(false);
    // Writing the stub only shows StubMessage, and exactly one message is expected.
    stub->SetAsString(QStringLiteral("1"));
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_EQ(m_sink.Last().Text, TBase_ParamsDMOfProject::StubMessage);
}

TEST_F(ParamsDMTest, MailPasswordStaysOutOfErrorsAndTheFile)
{
    const QString secret = QStringLiteral("Pa55-слово");
    const IParamDMPtr module = Cached(m_session.get());
    ASSERT_TRUE(module);
    TMyParam *word = module->ParamByName(QStringLiteral("E-MAIL&Wrd"));
    // The exception for a read-only write must not echo the value it refused.
    try {
        word->SetAsString(secret);
        FAIL() << "a read-only parameter was written";
    } catch (const Exception &e) {
        EXPECT_FALSE(e.message().contains(secret));
    }
    word->SetReadOnLy(false);
    word->SetAsString(secret);
    // The password can be read back through GetWrd, while the settings file's raw text and every
    // message shown must not contain it.
    EXPECT_EQ(GetWrd(), secret);
    QFile file(SettingsIniFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(QString::fromUtf8(file.readAll()).contains(secret));
    for (const QString &text : m_sink.Texts())
        EXPECT_FALSE(text.contains(secret));
}

TEST_F(ParamsDMTest, RefreshReadsAgainIntoTheSameObjects)
{
    const IParamDMPtr module = Cached(m_session.get());
    ASSERT_TRUE(module);
    TMyParam *folder = module->ParamByName(QStringLiteral("COM_SETTINGS&RepTmpltFldr"));
    TMyParam *flag = module->ParamByName(QStringLiteral("USER_OF_EML"));
    TMyParam *emitent = module->ParamByName(QStringLiteral("EMITENT_ID"));
    const int count = module->GetParams()->Count();
    const QString newFolder = m_host.Path() + QStringLiteral("/Templates2/");
    // Settings-file and server values change after loading, so only RefreshParams can bring them
    // in.
    SetRepTmpltFldr(newFolder);
    SetServerSetting(QStringLiteral("USER_OF_EML"), QStringLiteral("1"));
    SetServerSetting(QStringLiteral("MY_EMITENT"), QStringLiteral("9"));

    module->RefreshParams();

    // A parameter read-only for good takes the fresh value too, and callers
    // still cannot write it.
    EXPECT_EQ(module->ParamByName(QStringLiteral("EMITENT_ID")), emitent);
    EXPECT_EQ(emitent->GetAsInteger(), 9);
    EXPECT_TRUE(emitent->ReadOnlyAlways());
    EXPECT_THROW(emitent->SetAsInteger(5), EAssertionFailed);
    EXPECT_EQ(emitent->GetAsInteger(), 9);

    EXPECT_EQ(module->ParamByName(QStringLiteral("COM_SETTINGS&RepTmpltFldr")), folder);
    EXPECT_EQ(folder->GetAsString(), GetRepTmpltFldr());
    EXPECT_TRUE(flag->GetAsBoolean());
    EXPECT_EQ(module->GetParams()->Count(), count);
    // The refresh wrote nothing back and kept the protection.
    EXPECT_TRUE(folder->ReadOnly());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT VALUE FROM SRV_PARAM WHERE NAME = 'USER_OF_EML'")).toString(),
              QStringLiteral("1"));
    EXPECT_EQ(m_sink.Count(), 0);
    EXPECT_TRUE(module->ParamByName(QStringLiteral("EMITENT_ID"))->ReadOnlyAlways());
}

TEST_F(ParamsDMTest, ModuleFreesItselfWithTheLastReference)
{
    IParamDMPtr module;
    // The factory creates a fresh TQel_ParamsDM outside the cache, so only module and copy hold
    // references to it.
    ASSERT_TRUE(GetIntParamDM(
        module,
        [](TOraSession *session, const QString &schema) { return Create<TQel_ParamsDM>(nullptr, session, schema); },
        m_session.get(), kSchema));
    QPointer<QObject> object = module->GetParamsDM();
    IParamDMPtr copy = module;
    module.reset();
    // The module is still alive while copy holds a reference, and it is freed when the last
    // reference is reset.
    EXPECT_FALSE(object.isNull());
    copy.reset();
    EXPECT_TRUE(object.isNull());
}

} // namespace
