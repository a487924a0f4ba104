/*
 * Runs the root module's construction steps, drives the progress window through a replaceable
 * opener and sends message boxes only while Silent is off.
 */
#include "uOvxBaseDM.h"

#include "uComFunctions.h"
#include "uScrollComponents.h"

#include "Pelmora/Pelmora.h"

namespace {

TProgressOpener &Opener()
{
    // A function-local static, built on first use, so it exists before any module is created.
    static TProgressOpener opener;
    return opener;
}

void OpenProgress(TInterfacePtr<IProgress_001> &progress, const QString &caption, const QString &text, int max, int mode)
{
    if (Opener())
        Opener()(progress, caption, text, max, mode);
    else
        GetIProgressEx(progress, caption, text, max, mode);
}

} // namespace

TProgressOpener SetProgressOpener(TProgressOpener opener)
{
    return std::exchange(Opener(), std::move(opener));
}

TOvxBaseDM::TOvxBaseDM(QObject *owner) : TDataModule(owner) {}

TOvxBaseDM::~TOvxBaseDM()
{
    m_progress.reset();
}

void TOvxBaseDM::AfterConstruction()
{
    CreateComponents();
    DataModuleCreate();
    // These are set after DataModuleCreate, so a creation handler's Silent or ShowProgress is
    // overwritten; set them in Init or later.
    m_silent = false;
    m_showProgress = true;
    // The registry exists only from here on: creation handlers see a null ScrollList(), Init does
    // not.
    m_scrollList = std::make_unique<TScrollComponentList>(this);
    Init();
}

void TOvxBaseDM::BeforeDestruction()
{
    DataModuleDestroy();
}

void TOvxBaseDM::SetPeriod(const QDateTime &dt1, const QDateTime &dt2)
{
    m_dt1 = dt1;
    m_dt2 = dt2;
}

void TOvxBaseDM::StartProgress(const QString &text, int max)
{
    if (!m_showProgress)
        return;
    // A second StartProgress replaces the open window rather than stacking one.
    m_progress.reset();
    OpenProgress(m_progress, ResStr(rstrLoading), text, max, 5);
}

bool TOvxBaseDM::StepProgress(const QString &text)
{
    // With progress hidden, every progress call does nothing and StepProgress keeps answering
    // true, so loops never stop.
    if (!m_showProgress)
        return true;
    // With progress shown, StartProgress must come first or this assertion fires.
    QEL_ASSERT(m_progress, QStringLiteral("TOvxBaseDM: FIProgresss is not created"));
    return m_progress->Step(text);
}

void TOvxBaseDM::RestartProgress(const QString &text, int max)
{
    if (!m_showProgress)
        return;
    QEL_ASSERT(m_progress, QStringLiteral("TOvxBaseDM: FIProgress is not created"));
    m_progress->Restart(text, max);
}

void TOvxBaseDM::SetProgressText(const QString &text)
{
    if (!m_showProgress)
        return;
    QEL_ASSERT(m_progress, QStringLiteral("TOvxBaseDM: FIProgress is not created"));
    m_progress->SetText(text);
}

void TOvxBaseDM::SetProgressPosition(int position)
{
    if (!m_showProgress)
        return;
    QEL_ASSERT(m_progress, QStringLiteral("TOvxBaseDM: FIProgress is not created"));
    m_progress->SetPosition(position);
}

void TOvxBaseDM::CloseProgress()
{
    // Unlike the other progress calls, closing neither checks ShowProgress nor asserts an open
    // window.
    m_progress.reset();
}

void TOvxBaseDM::UserBreak()
{
    RaiseUserBreak();
}

void TOvxBaseDM::ModuleMsgBox(const QString &text, const QString &caption, quint8 kind) const
{
    if (!m_silent)
        MsgBox(text, caption, kind);
}

void TOvxBaseDM::ModuleKindMsgBox(const QString &text, quint8 kind) const
{
    if (!m_silent)
        KindMsgBox(text, kind);
}
