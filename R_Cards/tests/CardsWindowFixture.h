#pragma once
// The card main window on a demo database: a parameters module with the
// server constants, the console handshake of a fake host, a modal hook that
// accepts every dialog, and the report start of one catalogue entry.

#include "uFrm_Cards.h"

#include "FakeConsoleHost.h"
#include "FormServerFixture.h"
#include "QuillorInterface.h"
#include "uFilesForEMail.h"
#include "uParams.h"
#include "uRcheckObjectsDM.h"


class TCardsWindowParams : public TInterfacedObject, public IParamDM {
public:
    TOraSession *GetSession() override { return nullptr; }
    QString GetShema() override { return QStringLiteral("QEL"); }
    QObject *GetParamsDM() override { return nullptr; }
    TMyParam *FindParam(const QString &name) override { return Params.FindParam(name); }
    TMyParam *ParamByName(const QString &name) override { return Params.ParamByName(name); }
    TMyParams *GetParams() override { return &Params; }
    void SrvParamValues(const QString &name, QVariant &value) override { value = Params.GetValues(name); }
    TMyParam *FindConst(const QString &name) override { return Params.FindParam(name); }
    TMyParam *ConstByName(const QString &name) override { return Params.ParamByName(name); }
    void RefreshParams() override {}
    TMyParams Params;
};

class CardsWindowFixture : public FormServerTest {
protected:
    void SetUp() override
    {
        FormServerTest::SetUp();
        ResetConsoleState();
        FinalizeFilesForEMail();
        SetRcheckServiceGUID(QStringLiteral("{0EF61559-3F5C-47D1-8B69-6641EC49CD58}"));
        m_host = std::make_unique<TFakeConsoleHost>(m_session.get(), "QEL");
        m_params = IParamDMPtr(new TCardsWindowParams);
        auto &params = static_cast<TCardsWindowParams &>(*m_params).Params;
        const QList<QPair<const char *, const char *>> constants = {
            {"ALL_EM", "1"}, {"ALL_EXT", "2"}, {"INT_EM", "3"}, {"EXT_EM", "4"}, {"EXT_FIL", "5"}, {"INT_FIL", "6"},
            {"dtCLIENT", "CLIENT"}, {"dtSERVICE", "SERVICE"}, {"dtPOS", "POS"}, {"dtGRPOS", "GRPOS"},
            {"dtCARD", "CARD"}, {"dtSHEM", "SHEM"}};
        for (const auto &[name, value] : constants)
            params.AddParam(ptVariant, QLatin1String(name))->SetValue(QString::fromUtf8(value));
        params.AddParam(ptString, QStringLiteral("COM_SETTINGS&RepTmpltFldr"))
            ->SetAsString(QStringLiteral(QEL_TEST_HOST_DIR) + QStringLiteral("/ReportTemplates"));
        m_previousHook = SetGetIntParamDMHook([this](IParamDMPtr &module, TOraSession *, const QString &) {
            module = m_params;
            return true;
        });
        m_modal = std::make_unique<TModalHookScope>([](TCustomForm &) { return mrOk; });
    }
    void TearDown() override
    {
        m_modal.reset();
        m_host.reset();
        SetGetIntParamDMHook(m_previousHook);
        ResetConsoleState();
        FinalizeFilesForEMail();
        FormServerTest::TearDown();
    }
    TFrm_Cards *Make()
    {
        auto *w = Create<TFrm_Cards>(QStringLiteral("1"), nullptr, "0EF61559-3F5C-47D1-8B69-6641EC49CD58", "ICON1");
        w->Show();
        return w;
    }
    static QVariant Param(TFrm_Cards *w, const char *name)
    {
        return w->Params()->ParamByName(QLatin1String(name))->GetValue();
    }
    QVariant Scalar(const QString &sql, const QVariantList &binds = {})
    {
        return m_session->Select(sql, binds).Rows.value(0).value(0);
    }
    IExlReportModulePtr RunEntry(TFrm_Cards *w, int catalogue)
    {
        TRepCaptionItem item;
        item.Name = QString::fromUtf8(CardsReportCatalogue()[catalogue].Name);
        item.Caption = QString::fromUtf8(CardsReportCatalogue()[catalogue].Caption);
        IExlReportModulePtr report;
        w->FormReport_EXL(&item, report);
        return report;
    }

    std::unique_ptr<TFakeConsoleHost> m_host;
    std::unique_ptr<TModalHookScope> m_modal;
    IParamDMPtr m_params;
    TGetIntParamDMHook m_previousHook;
};
