#pragma once
// The regional report tests: a demo server database per test program, a
// session on it per test (its changes rolled back afterwards), a fresh host
// folder, a recording message sink, and doubles of server procedures
// registered for one test.

#include "ParamsOnlyDM.h"
#include "uBaseDM.h"
#include "uComFunctions.h"
#include "uParamDMInt.h"
#include "uParams.h"
#include "uINIConfig.h"

#include "ora/OraSession.h"
#include "ora/ProcRegistry.h"
#include "server/ServerDatabase.h"
#include "server/ServerPackages.h"
#include "vcl/Dialogs.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

inline const QString kSchema = QStringLiteral("QEL");

// Replaces a server procedure or function for the life of the object (a
// registration replaces one of the same name) and puts the original back.
class TProcDouble {
public:
    explicit TProcDouble(TProcDecl decl)
    {
        auto &registry = TOraProcRegistry::Instance();
        if (const TProcDecl *found = registry.Find(decl.Package, decl.Name))
            m_saved = *found;
        registry.Register(std::move(decl));
    }
    ~TProcDouble()
    {
        if (m_saved)
            TOraProcRegistry::Instance().Register(*m_saved);
    }
    TProcDouble(const TProcDouble &) = delete;
    TProcDouble &operator=(const TProcDouble &) = delete;

private:
    std::optional<TProcDecl> m_saved;
};

// A parameters module that only holds parameters and constants.
class TFakeParamDM : public TInterfacedObject, public IParamDM {
public:
    TOraSession *GetSession() override { return nullptr; }
    QString GetShema() override { return kSchema; }
    QObject *GetParamsDM() override { return nullptr; }
    TMyParam *FindParam(const QString &name) override { return Params.FindParam(name); }
    TMyParam *ParamByName(const QString &name) override { return Params.ParamByName(name); }
    TMyParams *GetParams() override { return &Params; }
    void SrvParamValues(const QString &name, QVariant &value) override { value = Params.GetValues(name); }
    TMyParam *FindConst(const QString &name) override { return Consts.FindParam(name); }
    TMyParam *ConstByName(const QString &name) override { return Consts.ParamByName(name); }
    void RefreshParams() override {}

    // The constants as the demo server has them.
    void AddServerConstants() { ::AddServerConstants(Consts); }

    TMyParams Params;
    TMyParams Consts;
};

// Installs a way to reach the parameters module for the life of the object.
class TParamDMHookScope {
public:
    explicit TParamDMHookScope(TGetIntParamDMHook hook) : m_previous(SetGetIntParamDMHook(std::move(hook))) {}
    ~TParamDMHookScope() { SetGetIntParamDMHook(std::move(m_previous)); }
    TParamDMHookScope(const TParamDMHookScope &) = delete;
    TParamDMHookScope &operator=(const TParamDMHookScope &) = delete;

private:
    TGetIntParamDMHook m_previous;
};

class TRegionalHostDir {
public:
    TRegionalHostDir() : m_previous(qgetenv("QEL_HOST_DIR"))
    {
        qputenv("QEL_HOST_DIR", m_dir.path().toUtf8());
        FinalizeINIConfig();
    }
    ~TRegionalHostDir()
    {
        FinalizeINIConfig();
        qputenv("QEL_HOST_DIR", m_previous);
    }
    TRegionalHostDir(const TRegionalHostDir &) = delete;
    TRegionalHostDir &operator=(const TRegionalHostDir &) = delete;
    QString Path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

class RegionalServerTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        RegisterServerPackages();
        s_dir = new QTemporaryDir;
        InitServerDatabase(DbPath(), true, ParseDemoScale(QStringLiteral("cards=20,pos=6,days=3")));
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    static QString DbPath() { return s_dir->filePath(QStringLiteral("demo.db")); }

    std::unique_ptr<TOraSession> NewSession() const
    {
        auto session = std::make_unique<TOraSession>();
        session->SetServer(DbPath());
        session->SetUsername(kSchema);
        session->Connect();
        return session;
    }

    void SetUp() override
    {
        m_sink.SetDefaultAnswer(IDOK);
        m_session = NewSession();
    }
    void TearDown() override
    {
        if (m_session && m_session->InTransaction())
            m_session->Rollback();
    }

    QVariant Scalar(const QString &sql, const QVariantList &binds = {}) const
    {
        return m_session->Select(sql, binds).Rows.value(0).value(0);
    }
    void SetServerSetting(const QString &name, const QVariant &value) const
    {
        m_session->Execute(QStringLiteral("UPDATE SRV_PARAM SET VALUE = ? WHERE NAME = ?"), {value, name});
    }
    void DeleteServerSetting(const QString &name) const
    {
        m_session->Execute(QStringLiteral("DELETE FROM SRV_PARAM WHERE NAME = ?"), {name});
    }

    static inline QTemporaryDir *s_dir = nullptr;
    TRegionalHostDir m_host;
    TRecordingMessageSink m_sink;
    TMessageSinkScope m_scope{&m_sink};
    std::unique_ptr<TOraSession> m_session;
};
