#pragma once
// The point-of-service main window on a demo database: a parameters module
// with the server constants, the console handshake of a fake host, a modal
// hook that counts the summaries it accepts (or hands a dialog to the test),
// and the switch between the window's two modes.

#include "uFrm_Pos.h"

#include "uParams.h"

#include "../../QEL_FormReposit/tests/PluginWindowFixture.h"

#include "vcl/ComCtrls.h"

class PosWindowFixture : public PluginWindowFixture {
protected:
    PosWindowFixture() : PluginWindowFixture(QStringLiteral("{22334C9C-0ECB-4556-B1E9-114E8412406A}")) {}
    void SetUp() override
    {
        PluginWindowFixture::SetUp();
        UseBuildTemplates();
    }
    // A dialog m_dialog does not answer is a summary, accepted.
    TModalResult Dialog(TCustomForm &form) override
    {
        if (m_dialog)
            return m_dialog(form);
        ++m_summaries;
        return mrOk;
    }
    TFrm_Pos *Make()
    {
        auto *w = Create<TFrm_Pos>(QStringLiteral("1"), nullptr, "22334C9C-0ECB-4556-B1E9-114E8412406A", "ICON1");
        w->Show();
        return w;
    }
    static QVariant Param(TFrm_Pos *w, const char *name) { return w->Params()->ParamByName(QLatin1String(name))->GetValue(); }
    static void SwitchMode(TFrm_Pos *w, bool group)
    {
        w->PageControlItems->SelectPage(group ? w->TS_GRPOS : w->TS_POS);
    }

    int m_summaries = 0;
};
