#include "Dastrel/Dastrel.h"

#include "Pelmora/Pelmora.h"
#include "vcl/Classes.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Layouts.h"
#include "vcl/StdCtrls.h"

#include <QFileInfo>

namespace {

class TDastrelFileListForm : public TForm {
public:
    using TForm::TForm;
    TMemo *Lines = nullptr;

protected:
    void CreateComponents() override
    {
        TForm::CreateComponents();
        SetName(QStringLiteral("DastrelFileListForm"));
        SetPosition(poScreenCenter);
        SetClientSize(560, 380);
        auto *bottom = new TPanel(this, this);
        bottom->SetName(QStringLiteral("pnlButtons"));
        bottom->SetAlign(alBottom);
        bottom->SetHeight(44);
        bottom->SetBevelOuter(bvNone);
        auto *close = new TButton(this, bottom);
        close->SetName(QStringLiteral("btnClose"));
        close->SetCaption(ResStr(rstrExit));
        close->SetModalResult(mrOk);
        close->SetCancel(true);
        close->SetDefault(true);
        SetColumnLayout(bottom)->addLayout(MakeRow({nullptr, close}));
        bottom->SetHeight(bottom->ClientWidget()->minimumSizeHint().height());
        Lines = new TMemo(this, this);
        Lines->SetName(QStringLiteral("memoList"));
        Lines->SetAlign(alClient);
        Lines->SetReadOnly(true);
        Lines->SetWordWrap(false);
        Lines->SetScrollBars(ssBoth);
    }
};

} // namespace

void ShowFileList1(TStrings *list, const QString &caption)
{
    auto *form = CreateForm<TDastrelFileListForm>();
    form->SetCaption(caption);
    if (list)
        form->Lines->SetLinesList(list->ToStringList());
    try {
        form->ShowModal();
    } catch (...) {
        form->Free();
        throw;
    }
    form->Free();
}

QString GetFileName(const QString &fileName, const QVariant &)
{
    if (!QFileInfo::exists(fileName))
        return fileName;
    const QFileInfo info(fileName);
    const QString folder = info.path();
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 1;; ++n) {
        const QString candidate = folder + QLatin1Char('/') + base + QLatin1Char('_') + QString::number(n) + suffix;
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}
