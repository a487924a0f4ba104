#pragma once
// The root of the report module chain: a data module with a progress window,
// a silent switch for its message boxes, the report period and a registry of
// its own components.
//
// Construction runs through Create<T>(...): the form resource
// (CreateComponents), the creation handlers (DataModuleCreate, each level
// calling its base), Silent off and ShowProgress on, the component registry,
// then Init. Descendants add their steps after these (AfterConstruction).

#include "Dastrel/Progress.h"
#include "rtl/Interface.h"
#include "vcl/Forms.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

class TScrollComponentList;

// Opens a progress window (caption, text, maximum, mode). The default is the
// form library's GetIProgressEx; tests put in a fake that cancels.
using TProgressOpener =
    std::function<void(TInterfacePtr<IProgress_001> &progress, const QString &caption, const QString &text, int max, int mode)>;
// Installs an opener (an empty one restores the default); answers the previous one.
TProgressOpener SetProgressOpener(TProgressOpener opener);

class TOvxBaseDM : public TDataModule {
    Q_OBJECT
public:
    explicit TOvxBaseDM(QObject *owner);
    ~TOvxBaseDM() override;

    void AfterConstruction() override;
    void BeforeDestruction() override;

    // Called once at the end of construction; overrides call the base first.
    virtual void Init() {}
    // Frees what Init made; overrides call the base last.
    virtual void Done() {}
    virtual void SetPeriod(const QDateTime &dt1, const QDateTime &dt2);

    void SetShowProgress(bool value) { m_showProgress = value; }
    bool ShowProgress() const { return m_showProgress; }
    void SetSilent(bool value) { m_silent = value; }
    bool Silent() const { return m_silent; }
    const QDateTime &DT1() const { return m_dt1; }
    const QDateTime &DT2() const { return m_dt2; }
    TScrollComponentList *ScrollList() const { return m_scrollList.get(); }

    void StartProgress(const QString &text, int max);
    // True when the work may go on (always with ShowProgress off).
    bool StepProgress(const QString &text);
    void RestartProgress(const QString &text, int max);
    void SetProgressText(const QString &text);
    // Moves the bar to the position without a step.
    void SetProgressPosition(int position);
    void CloseProgress();
    bool ProgressOpen() const { return static_cast<bool>(m_progress); }
    [[noreturn]] void UserBreak();

    void ModuleMsgBox(const QString &text, const QString &caption, quint8 kind) const;
    void ModuleKindMsgBox(const QString &text, quint8 kind) const;

protected:
    // The creation and destruction handlers of the form resource.
    virtual void DataModuleCreate() { DoCreate(); }
    virtual void DataModuleDestroy() { DoDestroy(); }

private:
    TInterfacePtr<IProgress_001> m_progress;
    bool m_showProgress = true;
    bool m_silent = false;
    QDateTime m_dt1;
    QDateTime m_dt2;
    std::unique_ptr<TScrollComponentList> m_scrollList;
};
