#include "Dastrel/Dastrel.h"

#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Layouts.h"
#include "vcl/StdCtrls.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

// The wait window: the text over a moving busy bar (Qt animates a bar without
// a range by itself).
class TDastrelWaitForm : public TForm {
public:
    using TForm::TForm;
    TLabel *Text = nullptr;

protected:
    void CreateComponents() override
    {
        TForm::CreateComponents();
        SetName(QStringLiteral("DastrelWaitForm"));
        SetBorderStyle(bsNone);
        SetPosition(poScreenCenter);
        SetFormStyle(fsStayOnTop);
        Text = new TLabel(this, this);
        Text->SetName(QStringLiteral("lblText"));
        Text->SetAutoSize(false);
        Text->SetAlignment(taCenter);
        auto *busy = new TProgressBar(this, this);
        busy->SetName(QStringLiteral("pbBusy"));
        busy->SetMin(0);
        busy->SetMax(0);
        QVBoxLayout *column = SetColumnLayout(this);
        AddControl(column, Text);
        AddControl(column, busy);
        FitToContent(this, 320, 0);
    }
};

// What the caller holds and deletes: closing the window with it.
class TDastrelWaitWindow : public QObject {
public:
    explicit TDastrelWaitWindow(const QString &text)
        : m_form(CreateForm<TDastrelWaitForm>())
    {
        setObjectName(QStringLiteral("DastrelWaitWindow"));
        m_form->Text->SetCaption(text);
        m_form->Show();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
    }
    ~TDastrelWaitWindow() override
    {
        if (m_form)
            m_form->Free();
    }

private:
    QPointer<TDastrelWaitForm> m_form;
};

} // namespace

extern "C" QObject *ShowGIFEx(const QString &text, int, bool)
{
    return new TDastrelWaitWindow(text);
}
