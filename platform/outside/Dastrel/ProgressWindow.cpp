#include "Dastrel/ProgressWindow.h"

#include "Dastrel/EventPump.h"
#include "Dastrel/Progress.h"
#include "Pelmora/Pelmora.h"
#include "rtl/LongWork.h"
#include "rtl/SteadyClock.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Layouts.h"
#include "vcl/StdCtrls.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <utility>

namespace {

// How long a bar with a total may stand still while long work beats before it
// turns busy.
constexpr qint64 kStillMs = 500;

} // namespace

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
    // A long statement running now ends at its next beat.
    AskLongWorkStop(true);
}

void TDastrelProgressForm::SetText(const QString &text)
{
    m_text->SetCaption(text);
}

void TDastrelProgressForm::SetMax(int max)
{
    m_max = max > 0 ? max : 0;
    m_busy = false;
    m_bar->SetMin(0);
    m_bar->SetMax(m_max);
}

void TDastrelProgressForm::SetProgress(int position)
{
    if (m_busy) {
        m_busy = false;
        m_bar->SetMax(m_max);
    }
    m_position = position;
    m_bar->SetPosition(position);
}

int TDastrelProgressForm::Progress() const
{
    return m_position;
}

void TDastrelProgressForm::ShowBusy()
{
    if (m_busy || m_max == 0)
        return;
    m_busy = true;
    m_bar->SetMax(0);
}

void TDastrelProgressForm::ShowCancel(bool show)
{
    m_cancel->SetVisible(show);
}

namespace {

// One window serves every progress opened while one is up: a report run opens
// it at its start, and the counting, building and saving inside the run take
// it over with their own texts. It closes when its last holder lets it go.
struct TSharedProgress {
    QPointer<TDastrelProgressForm> Form;
    int Holders = 0;
    bool ShowsCancel = false;
    TLongWorkBeat KeptBeat;
    TEventPump Events;
    qint64 MovedAt = -1; // when the window last showed a step (SteadyClockMs)
};

TSharedProgress &Shared()
{
    static TSharedProgress shared;
    return shared;
}

// Lets the window paint and a click on Cancel reach it. Calls soon after the
// last pass are dropped: a step per row of a long walk would otherwise spend
// its time in the event loop.
void Pump(bool now)
{
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    Shared().Events.Pump(now);
}

// The window showed a step: the bar tells how far again.
void Moved()
{
    Shared().MovedAt = SteadyClockMs();
}

// A beat of long work between steps: after a while without a step the bar
// turns busy, so that the window shows the work goes on.
void BeatBetweenSteps()
{
    TSharedProgress &shared = Shared();
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    if (shared.Form && shared.MovedAt >= 0 && SteadyClockMs() - shared.MovedAt >= kStillMs)
        shared.Form->ShowBusy();
    Pump(false);
}

TDastrelProgressForm *OpenShared(const QString &caption, int mode)
{
    TSharedProgress &shared = Shared();
    if (!shared.Form) {
        shared.Form = CreateForm<TDastrelProgressForm>();
        shared.ShowsCancel = false;
        // Long work pumps events at each step: only the progress window may
        // take input meanwhile, so no other command starts in the middle.
        if (QWidget *w = shared.Form->Widget())
            w->setWindowModality(Qt::ApplicationModal);
        // A long statement or walk beats while the window is up.
        shared.KeptBeat = SetLongWorkBeat(BeatBetweenSteps);
        AskLongWorkStop(false);
    }
    ++shared.Holders;
    shared.ShowsCancel = shared.ShowsCancel || mode != 0;
    shared.Form->SetCaption(caption);
    shared.Form->ShowCancel(shared.ShowsCancel);
    return shared.Form;
}

void ReleaseShared()
{
    TSharedProgress &shared = Shared();
    if (--shared.Holders > 0)
        return;
    shared.Holders = 0;
    SetLongWorkBeat(std::exchange(shared.KeptBeat, {}));
    AskLongWorkStop(false);
    if (shared.Form)
        shared.Form->Free();
    shared.Form = nullptr;
}

class TProgress001 : public TInterfacedObject, public IProgress_001 {
public:
    TProgress001(const QString &caption, const QString &text, int max, int mode)
        : m_form(OpenShared(caption, mode))
    {
        m_form->SetText(text);
        m_form->SetMax(max);
        m_form->SetProgress(0);
        m_form->Show();
        Moved();
        Pump(true);
    }
    ~TProgress001() override { ReleaseShared(); }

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
        Moved();
        Pump(false);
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
        Moved();
        Pump(true);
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
        Moved();
        Pump(false);
        return !Cancelled();
    }
    bool Cancelled() override
    {
        const bool cancelled = !m_form || m_form->Cancelled();
        // The work ends on its own now: no statement of its way out is cut short.
        if (cancelled)
            AskLongWorkStop(false);
        return cancelled;
    }

private:
    QPointer<TDastrelProgressForm> m_form;
};

} // namespace

void GetIProgressEx(TInterfacePtr<IProgress_001> &progress, const QString &caption, const QString &text, int max,
                    int mode)
{
    progress = TInterfacePtr<IProgress_001>(new TProgress001(caption, text, max, mode));
}
