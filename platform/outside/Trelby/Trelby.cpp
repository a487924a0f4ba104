#include "Trelby/Trelby.h"

#include "Pelmora/Pelmora.h"
#include "vcl/Forms.h"
#include "vcl/Layouts.h"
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
        Enable = new TCheckBox(this, this);
        Enable->SetName(QStringLiteral("chkEnable"));
        Enable->SetCaption(RusEng(QStringLiteral("Отладка включена"), QStringLiteral("Debugging on")));
        BeforeReport = new TCheckBox(this, this);
        BeforeReport->SetName(QStringLiteral("chkBeforeReport"));
        BeforeReport->SetCaption(RusEng(QStringLiteral("Останавливаться перед каждым отчётом по e-mail"),
                                        QStringLiteral("Stop before each e-mailed report")));
        TButton *proceed = AddButton(QStringLiteral("btnContinue"), RusEng(QStringLiteral("Продолжить"), QStringLiteral("Continue")),
                                     kContinueResult);
        proceed->SetDefault(true);
        TButton *skip = AddButton(QStringLiteral("btnSkip"), RusEng(QStringLiteral("Пропустить отчёт"), QStringLiteral("Skip report")),
                                  kSkipResult);
        TButton *cancel = AddButton(QStringLiteral("btnCancel"), ResStr(rstr_to_Cancel), mrCancel);
        cancel->SetCancel(true);
        QVBoxLayout *column = SetColumnLayout(this);
        AddControl(column, Enable);
        AddControl(column, BeforeReport);
        column->addStretch(1);
        column->addLayout(MakeRow({nullptr, proceed, skip, cancel}));
        FitToContent(this, 400, 130);
    }

private:
    TButton *AddButton(const QString &name, const QString &caption, TModalResult result)
    {
        auto *b = new TButton(this, this);
        b->SetName(name);
        b->SetCaption(caption);
        b->SetModalResult(result);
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
