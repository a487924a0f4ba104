// The caller's side of the parameters module: the name map and the hook that
// replaces the lookup of ComDBForm_QEL.so's export.

#include "uParamDMInt.h"

#include "rtl/Exception.h"

#include <gtest/gtest.h>

namespace {

// MapParamName ignores case, renames only EMITENT_ID and FILIAL_ID to their MY_ names, and returns
// every other name, including the empty one, unchanged.
TEST(ParamDMIntTest, MapParamNameMapsTheEmitentNamesOnly)
{
    struct TCase {
        const char *In;
        const char *Out;
    };
    for (const TCase &c : {TCase{"EMITENT_ID", "MY_EMITENT"}, TCase{"emitent_id", "MY_EMITENT"},
                           TCase{"Filial_Id", "MY_FILIAL"}, TCase{"EMITENT_NAME", "EMITENT_NAME"},
                           TCase{"", ""}})
        EXPECT_EQ(MapParamName(QLatin1String(c.In)), QLatin1String(c.Out)) << c.In;
}

// A module that only counts its references.
class TFakeParamDM : public TInterfacedObject, public IParamDM {
public:
    // Every member returns null, an empty value or nothing; the tests only compare the module's
    // pointer.
    TOraSession *GetSession() override { return nullptr; }
    QString GetShema() override { return QStringLiteral("QEL"); }
    QObject *GetParamsDM() override { return nullptr; }
    TMyParam *FindParam(const QString &) override { return nullptr; }
    TMyParam *ParamByName(const QString &) override { return nullptr; }
    TMyParams *GetParams() override { return nullptr; }
    void SrvParamValues(const QString &, QVariant &) override {}
    TMyParam *FindConst(const QString &) override { return nullptr; }
    TMyParam *ConstByName(const QString &) override { return nullptr; }
    void RefreshParams() override {}
};

// Restores the previous hook when the scope ends, so a test's hook never outlives the test.
class THookScope {
public:
    // SetGetIntParamDMHook returns the hook it replaces, which is kept here for the destructor.
    explicit THookScope(TGetIntParamDMHook hook) : m_previous(SetGetIntParamDMHook(std::move(hook))) {}
    ~THookScope() { SetGetIntParamDMHook(std::move(m_previous)); }

private:
    TGetIntParamDMHook m_previous;
};

TEST(ParamDMIntTest, HookGivesTheModuleAndRequireNamesTheMissingOne)
{
    IParamDMPtr fake(new TFakeParamDM);
    bool give = true;
    // While give is set, the hook writes the fake into module and returns true; otherwise it
    // leaves module alone and returns false.
    THookScope scope([&](IParamDMPtr &module, TOraSession *, const QString &) {
        if (give)
            module = fake;
        return give;
    });
    IParamDMPtr module;
    EXPECT_TRUE(GetLibParamDM(module, nullptr, QStringLiteral("QEL")));
    EXPECT_EQ(module.get(), fake.get());
    EXPECT_EQ(RequireLibParamDM(nullptr, QStringLiteral("QEL"), QStringLiteral("TX.Create")).get(), fake.get());

    give = false;
    // The hook leaves module untouched, yet after a failed lookup module must be empty, so
    // GetLibParamDM itself clears it.
    EXPECT_FALSE(GetLibParamDM(module, nullptr, QStringLiteral("QEL")));
    EXPECT_FALSE(module);
    // RequireLibParamDM turns a failed lookup into an Exception whose message begins with the
    // caller name it was given.
    try {
        RequireLibParamDM(nullptr, QStringLiteral("QEL"), QStringLiteral("TX.Create"));
        FAIL() << "no error without a module";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("TX.Create: the parameters module")));
    }
}

TEST(ParamDMIntTest, WithoutTheLibraryTheLookupRaises)
{
    // This program links no ComDBForm_QEL.so: the export is not in reach.
    IParamDMPtr module;
    // With no hook installed and no library to search, the lookup raises an Exception instead of
    // returning false.
    EXPECT_THROW(GetLibParamDM(module, nullptr, QStringLiteral("QEL")), Exception);
}

} // namespace
