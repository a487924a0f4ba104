#pragma once
// The card main window on a demo database: a parameters module with the
// server constants, the console handshake of a fake host, a modal hook that
// accepts every dialog, and the report start of one catalogue entry.

#include "uFrm_Cards.h"

#include "../../QEL_FormReposit/tests/PluginWindowFixture.h"

class CardsWindowFixture : public PluginWindowFixture {
protected:
    CardsWindowFixture() : PluginWindowFixture(QStringLiteral("{0EF61559-3F5C-47D1-8B69-6641EC49CD58}")) {}
    void SetUp() override
    {
        PluginWindowFixture::SetUp();
        UseBuildTemplates();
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
        item.ItemIndex = catalogue;   // the window lists the whole catalogue in order
        IExlReportModulePtr report;
        w->FormReport_EXL(&item, report);
        return report;
    }
};
