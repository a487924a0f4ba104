#include "Trelby/Trelby.h"

#include "Pelmora/Pelmora.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

namespace {

// The dialog's own modal results, apart from the standard ones.
constexpr TModalResult kContinueResult = 100 + trContinue;
constexpr TModalResult kSkipResult = 100 + trSkipReport;

bool g_enabled = false;
bool g_beforeReport = false;

class TTrelbyOptionsForm : public TForm {
public:
    using TForm::TForm;
    TCheckBox *Enable = nullptr;
    TCheckBox *BeforeReport = nullptr;

protected:
    void CreateComponents() override
    {
        TForm::CreateComponents();
        SetName(QStringLiteral("TrelbyOptionsForm"));
        SetCaption(RusEng(QStringLiteral("Отладочные параметры"), QStringLiteral("Debug options")));
        SetBorderStyle(bsDialog);
        SetPosition(poScreenCenter);
        SetClientSize(400, 130);
        Enable = new TCheckBox(this, this);
        Enable->SetName(QStringLiteral("chkEnable"));
        Enable->SetCaption(RusEng(QStringLiteral("Отладка включена"), QStringLiteral("Debugging on")));
        Enable->SetBounds(12, 12, 370, 20);
        BeforeReport = new TCheckBox(this, this);
        BeforeReport->SetName(QStringLiteral("chkBeforeReport"));
        BeforeReport->SetCaption(RusEng(QStringLiteral("Останавливаться перед каждым отчётом по e-mail"),
                                        QStringLiteral("Stop before each e-mailed report")));
        BeforeReport->SetBounds(12, 40, 370, 20);
        AddButton(QStringLiteral("btnContinue"), RusEng(QStringLiteral("Продолжить"), QStringLiteral("Continue")),
                  kContinueResult, 12)
            ->SetDefault(true);
        AddButton(QStringLiteral("btnSkip"), RusEng(QStringLiteral("Пропустить отчёт"), QStringLiteral("Skip report")),
                  kSkipResult, 140);
        AddButton(QStringLiteral("btnCancel"), ResStr(rstr_to_Cancel), mrCancel, 268)->SetCancel(true);
    }

private:
    TButton *AddButton(const QString &name, const QString &caption, TModalResult result, int left)
    {
        auto *b = new TButton(this, this);
        b->SetName(name);
        b->SetCaption(caption);
        b->SetModalResult(result);
        b->SetBounds(left, 88, 120, 28);
        return b;
    }
};

} // namespace

extern "C" {

bool _CnfDebugOptionsExt(int &resultCode)
{
    resultCode = 0;
    auto *form = CreateForm<TTrelbyOptionsForm>();
    form->Enable->SetChecked(g_enabled);
    form->BeforeReport->SetChecked(g_beforeReport);
    TModalResult result = mrCancel;
    try {
        result = form->ShowModal();
    } catch (...) {
        form->Free();
        throw;
    }
    const bool confirmed = result == kContinueResult || result == kSkipResult;
    if (confirmed) {
        g_enabled = form->Enable->Checked();
        g_beforeReport = form->BeforeReport->Checked();
        resultCode = result - 100;
    }
    form->Free();
    return confirmed;
}

bool _TrelbyIsEnable()
{
    return g_enabled;
}

bool _TrelbyIsBeforeReport()
{
    return g_beforeReport;
}

void _SetTrelbyIsEnable(bool enable)
{
    g_enabled = enable;
}

void _SetTrelbyIsBeforeReport(bool beforeReport)
{
    g_beforeReport = beforeReport;
}

} // extern "C"
