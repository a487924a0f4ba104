#pragma once
// Forms, data modules, the application object and the screen.
//
// Construction runs in two phases: CreateForm<T>(owner, ...) constructs the
// object, then AfterConstruction() runs the creation steps as virtual calls:
//   CreateComponents()  - the form resource: builds the components
//   InitForm()          - base initialisation of the form classes
//   DoCreate()          - the OnCreate event
//   AfterFormCreated()  - a hook after the creation handlers
// Base forms of the system override AfterConstruction() (or single steps) to
// define their own order. Destruction: Free() runs BeforeDestruction()
// (OnDestroy), then deletes.

#include "vcl/Controls.h"

#include <QIcon>

#include <functional>
#include <vector>

class QEventLoop;
class TActionList;

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
                 poMainFormCenter, poOwnerFormCenter };
enum TFormStyle { fsNormal, fsStayOnTop };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };

using TCloseEvent = TEvent<QObject *, TCloseAction &>;
using TCloseQueryEvent = TEvent<QObject *, bool &>;
using TShortCut = quint16;

QEL_EXCEPTION_CLASS(EInvalidOperation, Exception);

class TCustomForm : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    explicit TCustomForm(QObject *owner = nullptr);
    ~TCustomForm() override;

    void AfterConstruction() override;
    void BeforeDestruction() override;

    // Visibility of the window itself.
    void SetVisible(bool visible) override;
    void Show();
    void Hide();
    // Closes as the user would: OnCloseQuery, then OnClose with the close
    // action (caHide, or caFree with FreeOnClose); a modal form gets
    // ModalResult mrCancel instead.
    void Close();
    // Frees the form once the events pending now are processed.
    void Release();

    // Runs the form modally through the modal hook when one is installed
    // (Dialogs.h), else in a local event loop; returns ModalResult.
    virtual TModalResult ShowModal();
    bool IsModal() const { return m_modal; }
    TModalResult ModalResult() const { return m_modalResult; }
    // A non-zero result closes a modal form, unless OnCloseQuery or OnClose
    // refuses; then the result falls back to mrNone.
    void SetModalResult(TModalResult result);

    virtual bool CloseQuery();

    // While deferred, a ModalResult set by a button click closes the form
    // only when the click is over (its OnClick may set mrNone again).
    void BeginModalDefer() { ++m_modalDefer; }
    void EndModalDefer();

    // Enter and Escape: presses the default or the cancel button.
    virtual bool DialogKey(quint16 key);

    QIcon Icon() const { return m_icon; }
    void SetIcon(const QIcon &icon);
    void SetBorderStyle(TFormBorderStyle style);
    TPosition Position() const { return m_position; }
    void SetPosition(TPosition position) { m_position = position; }
    void SetFormStyle(TFormStyle style);
    TWindowState WindowState() const;
    void SetWindowState(TWindowState state);
    bool FreeOnClose() const { return m_freeOnClose; }
    void SetFreeOnClose(bool freeOnClose) { m_freeOnClose = freeOnClose; }

    TControl *ActiveControl() const;
    void SetActiveControl(TControl *control);
    bool Active() const;

    // Form shortcuts: the popup menus of the focused control chain, then the
    // form's action lists. True when a command took the key.
    virtual bool IsShortCut(TShortCut shortCut);

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TNotifyEvent OnDestroy;

protected:
    virtual void CreateComponents() {}
    virtual void InitForm() {}
    virtual void DoCreate();
    virtual void AfterFormCreated() {}
    virtual void DoDestroy();
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoActivate();
    virtual void DoDeactivate();
    virtual void DoClose(TCloseAction &action);
    void ApplyCaption(const QString &caption) override;
    void updateWidgetVisibility() override;
    bool RenamesOnClash() const override { return true; }

private:
    friend class FormWidget;
    void placeOnShow();
    void applyWindowFlags();
    void closeModal();
    void widgetShown();
    void widgetHidden();
    void widgetActivationChanged(bool active);
    void widgetCloseRequested();

    QIcon m_icon;
    TFormBorderStyle m_borderStyle = bsSizeable;
    TPosition m_position = poDesigned;
    TFormStyle m_formStyle = fsNormal;
    bool m_freeOnClose = false;
    bool m_modal = false;
    bool m_creating = false;
    bool m_placed = false;
    bool m_freeAfterModal = false;
    int m_modalDefer = 0;
    TModalResult m_modalResult = mrNone;
    QEventLoop *m_loop = nullptr;
};

class TForm : public TCustomForm {
    Q_OBJECT
public:
    using TCustomForm::TCustomForm;
};

// The form a control lies in, or nullptr.
TCustomForm *GetParentForm(const TControl *control);
// The form shown by that window, or nullptr.
TCustomForm *FormOfWidget(const QWidget *widget);

// A non-visual container of components with the same two-phase life.
class TDataModule : public TComponent {
    Q_OBJECT
public:
    explicit TDataModule(QObject *owner = nullptr);

    void AfterConstruction() override;
    void BeforeDestruction() override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;

protected:
    virtual void CreateComponents() {}
    virtual void DoCreate() { OnCreate(this); }
    virtual void DoDestroy() { OnDestroy(this); }
    bool RenamesOnClash() const override { return true; }
};

// Constructs a form (or data module) and runs its creation steps.
template <typename T, typename... Args>
T *CreateForm(Args &&...args)
{
    return Create<T>(std::forward<Args>(args)...);
}

class TScreen : public QObject {
    Q_OBJECT
public:
    TCursor Cursor() const { return m_cursor; }
    // Sets the cursor for the whole application (crDefault restores).
    void SetCursor(TCursor cursor);
    TCustomForm *ActiveForm() const;
    int FormCount() const;
    TCustomForm *Forms(int index) const;
    std::vector<TCustomForm *> FormList() const;
    QRect WorkAreaRect() const;
    int Width() const;
    int Height() const;

private:
    TCursor m_cursor = crDefault;
};

class TApplication : public TComponent {
    Q_OBJECT
public:
    explicit TApplication(QObject *owner = nullptr);
    ~TApplication() override;

    TCustomForm *MainForm() const { return m_mainForm; }
    void SetMainForm(TCustomForm *form) { m_mainForm = form; }
    // The host's own main window when it is no form (the console): the
    // windows that place themselves below the main window look at it when
    // no main form is set. Null when none is shown.
    QWidget *MainWindow() const { return m_mainWindow.data(); }
    void SetMainWindow(QWidget *window) { m_mainWindow = window; }

    // Creates a form owned by the application; the first becomes MainForm.
    template <typename T, typename... Args>
    T *CreateForm(Args &&...args)
    {
        T *form = Create<T>(this, std::forward<Args>(args)...);
        if (!m_mainForm)
            m_mainForm = form;
        return form;
    }

    // The application's main window handle: the host's main window when it
    // set one, otherwise the application's own hidden window.
    HWND Handle();
    void SetHandle(HWND handle) { m_handle = handle; }
    // Handler of the application's own window (messages sent to Handle()).
    void SetMainWindowProc(TWndMethod handler);

    TCustomForm *ActiveForm() const;
    QString Title() const { return m_title; }
    void SetTitle(const QString &title) { m_title = title; }

    // Handles the events waiting now, deferred frees included.
    void ProcessMessages();
    // The idle pass: updates the actions of every action list.
    void Idle();
    void Beep();
    int BeepCount() const { return m_beepCount; }
    // An exception from a user's action: OnException when assigned, else an
    // error box with its message. EAbort is silent.
    void HandleException(const std::exception &error);
    TEvent<QObject *, const std::exception &> OnException;

    TNotifyEvent OnIdle;

private:
    bool eventFilter(QObject *watched, QEvent *event) override;

    QPointer<TCustomForm> m_mainForm;
    QPointer<QWidget> m_mainWindow;
    HWND m_handle = 0;
    HWND m_ownHandle = 0;
    TWndMethod m_mainWindowProc;
    QString m_title;
    int m_beepCount = 0;
    bool m_idleRunning = false;
    const QEvent *m_keyEvent = nullptr;
    QPointer<QWidget> m_keyReceiver;
};

// The application object and the screen; made on first use (a
// QApplication must exist by then).
TApplication *Application();
TScreen *Screen();
