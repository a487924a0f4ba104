/*
 * Implements forms, data modules, the screen and the application object on top of Qt widgets. Each
 * form owns a FormWidget window that passes program-driven show and hide, activation changes and
 * close-box requests back into the form's Do* events; the last two go through RunUserEvent, so a
 * throwing handler ends in HandleException. Forms register themselves in a process-wide list that
 * TScreen reads. ShowModal pushes onto a modal stack, then either calls an installed modal hook or
 * runs a local QEventLoop, which closeModal quits once ModalResult is set and the close queries
 * agree. The application object filters key presses of all widgets into form shortcuts and dialog
 * keys, and runs the idle pass whenever the event dispatcher is about to block.
 */
#include "vcl/Forms.h"

#include "vcl/ActnList.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/QtLanguage.h"
#include "vcl/StdCtrls.h"

#include "Pelmora/Pelmora.h"
#include "rtl/ReportedError.h"
#include "rtl/ServerRefusal.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QScreen>

#include <algorithm>

namespace {

// Never destroyed: a form held by a static may be freed at exit after every
// static made later than it was.
std::vector<TCustomForm *> &formRegistry()
{
    // Forms append themselves in construction order and their destructor erases them, so the list
    // holds only live forms.
    static std::vector<TCustomForm *> &forms = *new std::vector<TCustomForm *>;
    return forms;
}

// The order in which forms were last shown modally (innermost last).
std::vector<QPointer<TCustomForm>> &modalStack()
{
    // Entries are QPointers, so a form freed while stacked reads as null; ShowModal's exit guard
    // removes null entries along with its own.
    static std::vector<QPointer<TCustomForm>> stack;
    return stack;
}

// The work area of the primary screen; with no screen the fallback is a fixed 1024 by 768
// rectangle at the origin.
QRect screenRect()
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return QRect(0, 0, 1024, 768);
}

} // namespace

// The window of a form: hands show, hide, activation and the close box to it.
class FormWidget : public QWidget {
public:
    // m_form is a QPointer, so it goes null when the form's QObject part dies; detach clears it
    // earlier, at the start of the form's destructor.
    explicit FormWidget(TCustomForm *form)
        : m_form(form)
    {
    }
    // The form is going: its window reports nothing more.
    void detach() { m_form = nullptr; }

protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        // Spontaneous show and hide events come from the window system, such as minimising and
        // restoring, so only shows and hides the program makes raise OnShow and OnHide.
        if (m_form && !event->spontaneous())
            m_form->widgetShown();
    }
    void hideEvent(QHideEvent *event) override
    {
        QWidget::hideEvent(event);
        if (m_form && !event->spontaneous())
            m_form->widgetHidden();
    }
    void changeEvent(QEvent *event) override
    {
        QWidget::changeEvent(event);
        if (m_form && event->type() == QEvent::ActivationChange) {
            const bool active = isActiveWindow();
            // Running the handler inside RunUserEvent turns an exception from OnActivate or
            // OnDeactivate into an error box instead of letting it escape Qt's event dispatch.
            RunUserEvent([this, active] {
                if (m_form)
                    m_form->widgetActivationChanged(active);
            });
        }
    }
    void closeEvent(QCloseEvent *event) override
    {
        // Ignoring the event keeps Qt from closing the window itself; Close decides, through
        // OnCloseQuery and OnClose, whether to hide, minimise, free or stay open.
        event->ignore();
        RunUserEvent([this] {
            if (m_form)
                m_form->widgetCloseRequested();
        });
    }

private:
    QPointer<TCustomForm> m_form;
};

// --- TCustomForm -------------------------------------------------------------

TCustomForm::TCustomForm(QObject *owner)
    : TWinControl(owner)
{
    Application(); // the application object watches the keys of every form
    FollowUserLanguage();
    auto *widget = new FormWidget(this);
    widget->resize(400, 300);
    SetWidget(widget);
    // Forms start hidden; Show, ShowModal or SetVisible(true) reveal them.
    TControl::SetVisible(false);
    formRegistry().push_back(this);
}

TCustomForm::~TCustomForm()
{
    // Detaching first means no event sent while the widget is torn down calls back into a
    // half-destroyed form.
    if (auto *widget = dynamic_cast<FormWidget *>(Widget()))
        widget->detach();
    std::erase(formRegistry(), this);
    // A form destroyed during its own modal loop ends that loop; ShowModal then finds its QPointer
    // null and returns mrCancel.
    if (m_loop)
        m_loop->quit();
}

void TCustomForm::AfterConstruction()
{
    m_creating = true;
    // The guard clears m_creating even when a creation step throws.
    auto done = qScopeGuard([this] { m_creating = false; });
    CreateComponents();
    InitForm();
    DoCreate();
    AfterFormCreated();
}

void TCustomForm::BeforeDestruction()
{
    // Hiding before DoDestroy lets OnHide run while the form is still whole.
    if (Widget() && Widget()->isVisible())
        Widget()->hide();
    DoDestroy();
}

void TCustomForm::DoCreate() { OnCreate(this); }
void TCustomForm::DoDestroy() { OnDestroy(this); }
void TCustomForm::DoShow() { OnShow(this); }
void TCustomForm::DoHide() { OnHide(this); }
void TCustomForm::DoActivate() { OnActivate(this); }
void TCustomForm::DoDeactivate() { OnDeactivate(this); }
void TCustomForm::DoClose(TCloseAction &action) { OnClose(this, action); }

void TCustomForm::ApplyCaption(const QString &caption)
{
    if (Widget())
        Widget()->setWindowTitle(caption);
}

void TCustomForm::updateWidgetVisibility()
{
    // A form placed inside another control behaves as an ordinary child; only a top-level form
    // positions and shows its own window.
    if (Parent() || !Widget()) {
        TWinControl::updateWidgetVisibility();
        return;
    }
    if (Visible()) {
        placeOnShow();
        Widget()->show();
    } else {
        Widget()->hide();
    }
}

void TCustomForm::SetVisible(bool visible) { TWinControl::SetVisible(visible); }

void TCustomForm::Show()
{
    SetVisible(true);
    if (Widget()) {
        Widget()->raise();
        Widget()->activateWindow();
    }
}

void TCustomForm::Hide() { SetVisible(false); }

void TCustomForm::placeOnShow()
{
    // Placement happens once, at the first show; later shows keep the position the window has by
    // then.
    if (m_placed || !Widget())
        return;
    m_placed = true;
    QRect area = screenRect();
    switch (m_position) {
    case poMainFormCenter:
    case poOwnerFormCenter: {
        // If the anchor is missing, hidden or the form itself, the screen work area is used.
        // Example: an owner whose frame starts at x 100 and is 600 wide centres a 200-wide form
        // near x 300.
        TCustomForm *anchor = m_position == poMainFormCenter ? Application()->MainForm()
                                                             : qobject_cast<TCustomForm *>(Owner());
        if (anchor && anchor != this && anchor->Widget() && anchor->Widget()->isVisible())
            area = anchor->Widget()->frameGeometry();
        break;
    }
    case poScreenCenter:
    case poDesktopCenter: break;
    // Other positions leave the window where Qt or the creation code put it.
    default: return;
    }
    QRect frame = Widget()->frameGeometry();
    frame.moveCenter(area.center());
    Widget()->move(frame.topLeft());
}

void TCustomForm::widgetShown()
{
    DoShow();
}

void TCustomForm::widgetHidden()
{
    DoHide();
}

void TCustomForm::widgetActivationChanged(bool active)
{
    if (active)
        DoActivate();
    else
        DoDeactivate();
}

void TCustomForm::widgetCloseRequested() { Close(); }

bool TCustomForm::CloseQuery()
{
    // Starts true, so with no OnCloseQuery handler the form may close.
    bool canClose = true;
    OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::Close()
{
    // A modal form closes through SetModalResult, so the close queries run in closeModal and the
    // modal loop, not Close, ends the show.
    if (m_modal) {
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery())
        return;
    // FreeOnClose only picks the default action; an OnClose handler may change it, and caNone
    // keeps the form open.
    TCloseAction action = m_freeOnClose ? caFree : caHide;
    DoClose(action);
    switch (action) {
    case caNone: return;
    case caHide: Hide(); return;
    case caMinimize: SetWindowState(wsMinimized); return;
    // Hiding before the deferred free lets OnHide run first.
    case caFree: Hide(); Release(); return;
    }
}

void TCustomForm::Release()
{
    // The queued call runs only after the events already posted; the free goes through
    // RunUserEvent, so an exception from OnDestroy becomes an error box.
    QMetaObject::invokeMethod(this, [this] { RunUserEvent([this] { Free(); }); }, Qt::QueuedConnection);
}

void TCustomForm::SetModalResult(TModalResult result)
{
    m_modalResult = result;
    // While a defer is open the result is only stored. Example: BeginModalDefer, OnClick sets mrOk
    // (stored, count 1), EndModalDefer drops the count to 0 and closeModal runs.
    if (m_modal && result != mrNone && m_modalDefer == 0)
        closeModal();
}

void TCustomForm::EndModalDefer()
{
    // An unmatched EndModalDefer at count zero does nothing, so the count never goes negative.
    if (m_modalDefer > 0 && --m_modalDefer == 0 && m_modal && m_modalResult != mrNone)
        closeModal();
}

bool TCustomForm::DialogKey(quint16 key)
{
    if (key != VK_RETURN && key != VK_ESCAPE)
        return false;
    // Enter inside a button or memo belongs to that control, so the default button is not pressed.
    TControl *focused = FindControl(QApplication::focusWidget());
    if (key == VK_RETURN && focused && (focused->InheritsFrom(QStringLiteral("TButtonControl")) ||
                                        focused->InheritsFrom(QStringLiteral("TCustomMemo"))))
        return false;
    // Breadth-first walk over the components the form owns and those they own; pending grows
    // during the loop, so it is indexed rather than iterated, as push_back can invalidate
    // iterators. The first showing, enabled button in this form that matches wins.
    std::vector<QObject *> pending = ComponentsOf(this);
    for (size_t i = 0; i < pending.size(); ++i) {
        auto *button = qobject_cast<TButton *>(pending[i]);
        if (button && GetParentForm(button) == this && button->Showing() && button->Enabled() &&
            (key == VK_RETURN ? button->Default() : button->Cancel())) {
            button->Click();
            return true;
        }
        for (QObject *child : ComponentsOf(pending[i]))
            pending.push_back(child);
    }
    return false;
}

void TCustomForm::closeModal()
{
    // A form already hidden has nothing to close, and its result stays as set.
    if (!Visible())
        return;
    // Resetting to mrNone keeps the modal loop running, so a later SetModalResult can try again.
    if (!CloseQuery()) {
        m_modalResult = mrNone;
        return;
    }
    TCloseAction action = m_freeOnClose ? caFree : caHide;
    DoClose(action);
    if (action == caNone) {
        m_modalResult = mrNone;
        return;
    }
    // The free waits until ShowModal has read the result; hiding and quitting the loop end
    // loop.exec.
    m_freeAfterModal = action == caFree;
    Hide();
    if (m_loop)
        m_loop->quit();
}

TModalResult TCustomForm::ShowModal()
{
    if (m_modal)
        throw EInvalidOperation(QStringLiteral("TCustomForm.ShowModal: %1 is already modal").arg(Name()));
    if (Visible())
        throw EInvalidOperation(QStringLiteral("TCustomForm.ShowModal: Cannot make a visible window modal"));
    // self detects the form being freed during the hook or the loop.
    QPointer<TCustomForm> self(this);
    m_modal = true;
    m_modalResult = mrNone;
    m_freeAfterModal = false;
    modalStack().emplace_back(this);
    // Runs on every way out, throws included: removes this form and any freed forms from the stack
    // and makes the window non-modal again.
    auto leave = qScopeGuard([self] {
        std::erase_if(modalStack(), [&](const QPointer<TCustomForm> &f) { return f.isNull() || f == self; });
        if (!self)
            return;
        self->m_modal = false;
        self->m_loop = nullptr;
        if (self->Widget())
            self->Widget()->setWindowModality(Qt::NonModal);
    });
    if (Widget())
        Widget()->setWindowModality(Qt::ApplicationModal);
    Show();
    if (const TModalHook &hook = CurrentModalHook()) {
        // The copy keeps the callable alive even if the hook is replaced or removed while it runs.
        const TModalHook running = hook;
        const TModalResult answer = running(*this);
        if (!self)
            throw EModalHookError(QStringLiteral("TCustomForm.ShowModal: the modal hook freed the form"));
        // The hook's answer counts only when nothing set a result during the hook; SetModalResult
        // then runs closeModal, whose queries may still refuse.
        if (m_modalResult == mrNone && answer != mrNone)
            SetModalResult(answer);
        // Still mrNone means the close queries refused or the hook answered mrNone; the form is
        // hidden before the error is thrown.
        if (m_modalResult == mrNone) {
            Hide();
            throw EModalHookError(
                QStringLiteral("TCustomForm.ShowModal: the modal hook left %1 open (result %2 was refused)")
                    .arg(Name())
                    .arg(answer));
        }
    } else if (m_modalResult == mrNone && Visible()) {
        // The loop runs only when no result was set during Show (by OnShow, say) and the form is
        // still visible.
        QEventLoop loop;
        m_loop = &loop;
        loop.exec();
        // The form was freed while the loop ran; its members must not be touched.
        if (!self)
            return mrCancel;
        m_loop = nullptr;
    }
    const TModalResult result = m_modalResult;
    // Release only queues the free, so the form stays usable until pending events are processed.
    if (m_freeAfterModal)
        Release();
    return result;
}

void TCustomForm::SetIcon(const QIcon &icon)
{
    m_icon = icon;
    if (Widget())
        Widget()->setWindowIcon(icon);
}

void TCustomForm::applyWindowFlags()
{
    QWidget *widget = Widget();
    if (!widget || Parent())
        return;
    // Plain Qt::Window covers bsSingle and bsSizeable.
    Qt::WindowFlags flags = Qt::Window;
    switch (m_borderStyle) {
    case bsNone: flags |= Qt::FramelessWindowHint; break;
    case bsDialog: flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint; break;
    case bsToolWindow:
    case bsSizeToolWin: flags = Qt::Tool; break;
    default: break;
    }
    if (m_formStyle == fsStayOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    // setWindowFlags hides a visible widget, so it is shown again afterwards.
    const bool wasVisible = widget->isVisible();
    widget->setWindowFlags(flags);
    if (wasVisible)
        widget->show();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle style)
{
    m_borderStyle = style;
    applyWindowFlags();
}

void TCustomForm::SetFormStyle(TFormStyle style)
{
    m_formStyle = style;
    applyWindowFlags();
}

TWindowState TCustomForm::WindowState() const
{
    if (!Widget())
        return wsNormal;
    // Minimised is tested first because a window minimised from maximised carries both states.
    if (Widget()->isMinimized())
        return wsMinimized;
    return Widget()->isMaximized() ? wsMaximized : wsNormal;
}

void TCustomForm::SetWindowState(TWindowState state)
{
    if (!Widget())
        return;
    switch (state) {
    case wsMinimized: Widget()->setWindowState(Qt::WindowMinimized); break;
    case wsMaximized: Widget()->setWindowState(Qt::WindowMaximized); break;
    default: Widget()->setWindowState(Qt::WindowNoState); break;
    }
}

TControl *TCustomForm::ActiveControl() const
{
    QWidget *focus = Widget() ? Widget()->focusWidget() : nullptr;
    TControl *control = FindControl(focus);
    // Focus on the form itself counts as no active control.
    return control == this ? nullptr : control;
}

void TCustomForm::SetActiveControl(TControl *control)
{
    if (control)
        control->SetFocus();
}

bool TCustomForm::Active() const { return Widget() && Widget()->isActiveWindow(); }

bool TCustomForm::IsShortCut(TShortCut shortCut)
{
    // Zero means no shortcut, so it never matches.
    if (shortCut == 0)
        return false;
    QWidget *focus = QApplication::focusWidget();
    // Popup menus are checked only when focus is in this form, from the focused control up through
    // its parents.
    if (focus && FormOfWidget(focus) == this) {
        for (TControl *control = FindControl(focus); control; control = control->Parent()) {
            if (control->PopupMenu() && control->PopupMenu()->IsShortCut(shortCut))
                return true;
        }
    }
    // Only action lists owned directly by the form are asked, not those owned by its components.
    for (QObject *component : ComponentsOf(this)) {
        auto *list = qobject_cast<TActionList *>(component);
        if (list && list->IsShortCut(shortCut))
            return true;
    }
    return false;
}

TCustomForm *GetParentForm(const TControl *control)
{
    for (const TControl *c = control; c; c = c->Parent()) {
        // Embedded forms, which have a Parent, are passed over, so the result is the top-level
        // form.
        if (auto *form = qobject_cast<TCustomForm *>(const_cast<TControl *>(c)); form && !form->Parent())
            return form;
    }
    return nullptr;
}

TCustomForm *FormOfWidget(const QWidget *widget)
{
    if (!widget)
        return nullptr;
    return GetParentForm(FindControl(widget));
}

// --- TDataModule -------------------------------------------------------------

TDataModule::TDataModule(QObject *owner)
    : TComponent(owner)
{
}

void TDataModule::AfterConstruction()
{
    // A data module has no InitForm or AfterFormCreated step.
    CreateComponents();
    DoCreate();
}

void TDataModule::BeforeDestruction() { DoDestroy(); }

// --- TScreen -----------------------------------------------------------------

void TScreen::SetCursor(TCursor cursor)
{
    // Each non-default cursor pushes exactly one override, which the next change pops; returning
    // on an unchanged cursor keeps that balance. Example: crHourGlass, then crIBeam pops the wait
    // cursor and pushes the I-beam, then crDefault pops it and pushes nothing.
    if (cursor == m_cursor)
        return;
    if (m_cursor != crDefault)
        QApplication::restoreOverrideCursor();
    m_cursor = cursor;
    switch (cursor) {
    case crDefault: return;
    case crHourGlass:
    case crSQLWait: QApplication::setOverrideCursor(Qt::WaitCursor); return;
    case crHandPoint: QApplication::setOverrideCursor(Qt::PointingHandCursor); return;
    case crIBeam: QApplication::setOverrideCursor(Qt::IBeamCursor); return;
    // Unlisted cursors still push an override (the arrow), so the next change has one to pop.
    default: QApplication::setOverrideCursor(Qt::ArrowCursor); return;
    }
}

TCustomForm *TScreen::ActiveForm() const
{
    // With no Qt active window, the innermost visible modal form stands in.
    if (TCustomForm *form = FormOfWidget(QApplication::activeWindow()))
        return form;
    const auto &stack = modalStack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (*it && (*it)->Visible())
            return *it;
    }
    return nullptr;
}

int TScreen::FormCount() const { return static_cast<int>(formRegistry().size()); }

TCustomForm *TScreen::Forms(int index) const
{
    QEL_ASSERT(index >= 0 && index < FormCount(), QStringLiteral("TScreen.Forms: index %1 out of range").arg(index));
    return formRegistry()[static_cast<size_t>(index)];
}

// A copy, so callers may iterate while forms are created or destroyed.
std::vector<TCustomForm *> TScreen::FormList() const { return formRegistry(); }

QRect TScreen::WorkAreaRect() const { return screenRect(); }

int TScreen::Width() const
{
    QScreen *screen = QGuiApplication::primaryScreen();
    // The whole screen, unlike WorkAreaRect, which excludes the areas the system reserves.
    return screen ? screen->geometry().width() : 1024;
}

int TScreen::Height() const
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 768;
}

// --- TApplication ------------------------------------------------------------

TApplication::TApplication(QObject *owner)
    : TComponent(owner)
{
    setObjectName(QStringLiteral("Application"));
    FollowUserLanguage();
    m_title = QCoreApplication::applicationName();
    // A filter on the application instance sees the events of every object before they are
    // delivered, which is how eventFilter gets all key presses.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance()) {
        // aboutToBlock fires each time the dispatcher runs out of events, so Idle runs once per
        // approach to idle.
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { Idle(); });
    }
}

TApplication::~TApplication()
{
    // Only the window Handle() allocated is released; a handle given through SetHandle is left
    // alone.
    if (m_ownHandle)
        DeallocateHWnd(m_ownHandle);
}

HWND TApplication::Handle()
{
    if (m_handle)
        return m_handle;
    if (!m_ownHandle) {
        // The handler is looked up when each message arrives, so SetMainWindowProc still takes
        // effect after Handle() has made the window.
        m_ownHandle = AllocateHWnd([this](TMessage &message) {
            if (m_mainWindowProc)
                m_mainWindowProc(message);
        });
    }
    return m_ownHandle;
}

void TApplication::SetMainWindowProc(TWndMethod handler) { m_mainWindowProc = std::move(handler); }

TCustomForm *TApplication::ActiveForm() const { return Screen()->ActiveForm(); }

void TApplication::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TApplication::Idle()
{
    // Action updates or OnIdle that process events can reach the dispatcher again; the nested call
    // returns at once.
    if (m_idleRunning)
        return;
    m_idleRunning = true;
    auto done = qScopeGuard([this] { m_idleRunning = false; });
    RunUserEvent([this] {
        UpdateActionLists();
        OnIdle(this);
    });
}

void TApplication::HandleException(const std::exception &error)
{
    // Only the framework's Exception carries inheritsFrom and message; other exceptions fall back
    // to what().
    const auto *exception = dynamic_cast<const Exception *>(&error);
    // Silent, or already shown to the user where it was first caught: no box.
    if ((exception && exception->inheritsFrom(QStringLiteral("EAbort"))) || IsErrorReported(error))
        return;
    if (OnException) {
        OnException(this, error);
        return;
    }
    // A server refusal reaches the user as its reason in the user's language.
    const QString text =
        UserErrorText(exception ? exception->message() : QString::fromUtf8(error.what()), IsUserLangRussian());
    // If showing the box throws, the error is logged instead, so HandleException itself does not
    // throw.
    try {
        TCustomForm *active = Screen()->ActiveForm();
        MessageBox(active ? active->Widget() : nullptr, text, m_title, MB_OK | MB_ICONERROR);
    } catch (const std::exception &boxError) {
        qWarning("TApplication.HandleException: %s (the error box failed: %s)", qPrintable(text), boxError.what());
    }
}

void RunUserEvent(const std::function<void()> &code)
{
    // No exception leaves here: the callers run inside Qt event handling, which must not be
    // unwound by exceptions.
    try {
        code();
    } catch (const std::exception &error) {
        Application()->HandleException(error);
    } catch (...) {
        Application()->HandleException(std::runtime_error("unknown exception"));
    }
}

void TApplication::Beep()
{
    ++m_beepCount;
    QApplication::beep();
}

bool TApplication::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses sent to widgets are examined; other events pass to the base filter.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return TComponent::eventFilter(watched, event);
    auto *widget = static_cast<QWidget *>(watched);
    // A key event climbs to the parents of its receiver; look at it once.
    if (event == m_keyEvent && m_keyReceiver && m_keyReceiver != widget && widget->isAncestorOf(m_keyReceiver))
        return false;
    // Example: an unhandled key in a line edit is passed up to its parent; the filter sees the
    // same event with the parent as receiver and lets it through untouched.
    m_keyEvent = event;
    m_keyReceiver = widget;
    auto *key = static_cast<QKeyEvent *>(event);
    const quint16 code = KeyToVirtualKey(key->key());
    // Lone modifier presses and keys with no virtual-key mapping pass through.
    if (!code || code == VK_SHIFT || code == VK_CONTROL || code == VK_MENU)
        return false;
    TCustomForm *form = FormOfWidget(widget);
    if (!form)
        return false;
    // A key typed into another top-level window parented to the form (a
    // message box, a file dialog) belongs to that window alone: it must not
    // press the form's default button or run the form's shortcuts underneath.
    if (!form->Widget() || widget->window() != form->Widget()->window())
        return false;
    const TShortCut shortCut = ShortCutOf(code, ModifiersToShift(key->modifiers()));
    // Only unmodified keys, keypad ones included, may press default or cancel buttons; shortcuts
    // accept any modifiers.
    const bool plain = key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier;
    bool taken = false;
    // Shortcuts are tried first; returning true consumes the event, so the focused widget never
    // receives it.
    RunUserEvent([&] { taken = form->IsShortCut(shortCut) || (plain && form->DialogKey(code)); });
    return taken;
}

TApplication *Application()
{
    static QPointer<TApplication> application;
    // A QPointer, so if the application object is deleted the next call makes a fresh one, created
    // without an owner.
    if (!application)
        application = new TApplication(nullptr);
    return application;
}

TScreen *Screen()
{
    static QPointer<TScreen> screen;
    // Like Application(): a deleted screen object is replaced on the next call.
    if (!screen)
        screen = new TScreen;
    return screen;
}
