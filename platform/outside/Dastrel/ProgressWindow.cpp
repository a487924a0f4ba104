#include "Dastrel/ProgressWindow.h"

#include "Dastrel/Progress.h"
#include "Pelmora/Pelmora.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Layouts.h"
#include "vcl/StdCtrls.h"

#include <QCoreApplication>
#include <QPointer>

TDastrelProgressForm::TDastrelProgressForm(QObject *owner)
    : TForm(owner)
{
}

void TDastrelProgressForm::CreateComponents()
{
    TForm::CreateComponents();
    SetName(QStringLiteral("DastrelProgressForm"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetFormStyle(fsStayOnTop);
    m_text = new TLabel(this, this);
    m_text->SetName(QStringLiteral("lblText"));
    m_text->SetAutoSize(false);

    m_bar = new TProgressBar(this, this);
    m_bar->SetName(QStringLiteral("ProgressBar"));

    m_cancel = new TButton(this, this);
    m_cancel->SetName(QStringLiteral("btnCancel"));
    m_cancel->SetCaption(ResStr(rstr_to_Cancel));
    m_cancel->SetCancel(true);
    m_cancel->OnClick = TNotifyEvent(this, &TDastrelProgressForm::CancelClick);

    // The window widens with a longer text.
    QVBoxLayout *column = SetColumnLayout(this);
    AddControl(column, m_text);
    AddControl(column, m_bar);
    column->addLayout(MakeRow({nullptr, m_cancel, nullptr}));
    FitToContent(this, 420, 0);
}

void TDastrelProgressForm::CancelClick(QObject *)
{
    m_cancelled = true;
    m_cancel->SetEnabled(false);
}

void TDastrelProgressForm::SetText(const QString &text)
{
    m_text->SetCaption(text);
}

void TDastrelProgressForm::SetMax(int max)
{
    m_bar->SetMin(0);
    m_bar->SetMax(max > 0 ? max : 0);
}

void TDastrelProgressForm::SetProgress(int position)
{
    m_bar->SetPosition(position);
}

int TDastrelProgressForm::Progress() const
{
    return m_bar->Position();
}

void TDastrelProgressForm::ShowCancel(bool show)
{
    m_cancel->SetVisible(show);
}

namespace {

class TProgress001 : public TInterfacedObject, public IProgress_001 {
public:
    TProgress001(const QString &caption, const QString &text, int max, int mode)
        : m_form(CreateForm<TDastrelProgressForm>())
    {
        m_form->SetCaption(caption);
        m_form->SetText(text);
        m_form->SetMax(max);
        m_form->ShowCancel(mode != 0);
        // Long work pumps events at each step: only the progress window may
        // take input meanwhile, so no other command starts in the middle.
        if (QWidget *w = m_form->Widget())
            w->setWindowModality(Qt::ApplicationModal);
        m_form->Show();
        Pump();
    }
    ~TProgress001() override
    {
        if (m_form)
            m_form->Free();
    }

    IInterface *QueryInterface(const QString &guid) override
    {
        if (guid.compare(QLatin1String(IID_IProgress_001), Qt::CaseInsensitive) != 0)
            return nullptr;
        AddRef();
        return static_cast<IProgress_001 *>(this);
    }

    void SetCaption(const QString &caption) override
    {
        if (m_form)
            m_form->SetCaption(caption);
    }
    void SetText(const QString &text) override
    {
        if (m_form)
            m_form->SetText(text);
        Pump();
    }
    void SetMax(int max) override
    {
        if (m_form)
            m_form->SetMax(max);
    }
    void Restart(const QString &text, int max) override
    {
        if (!m_form)
            return;
        m_form->SetText(text);
        m_form->SetMax(max);
        m_form->SetProgress(0);
        Pump();
    }
    void SetPosition(int position) override
    {
        if (m_form)
            m_form->SetProgress(position);
    }
    bool Step(const QString &text) override
    {
        if (!m_form)
            return false;
        m_form->SetText(text);
        m_form->SetProgress(m_form->Progress() + 1);
        Pump();
        return !Cancelled();
    }
    bool Cancelled() override { return !m_form || m_form->Cancelled(); }

private:
    // Lets the window paint and a click on Cancel reach it.
    static void Pump() { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); }

    QPointer<TDastrelProgressForm> m_form;
};

} // namespace

void GetIProgressEx(TInterfacePtr<IProgress_001> &progress, const QString &caption, const QString &text, int max,
                    int mode)
{
    progress = TInterfacePtr<IProgress_001>(new TProgress001(caption, text, max, mode));
}
