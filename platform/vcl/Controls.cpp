/*
 * Builds the control layer on top of TComponent: each TControl owns one QWidget, recorded in a
 * global widget-to-control map, and filters that widget's events so that key, focus, wheel, resize
 * and double-click events reach the control's handlers. Key codes and modifiers are translated
 * between Qt values and the virtual-key and shift-state values those handlers use. A TWinControl
 * keeps an ordered list of child controls placed in its client widget and lays them out in
 * Realign, first applying anchors for unaligned children, then stacking aligned children in top,
 * bottom, left, right and client passes. TCustomControl supplies a widget whose painting is
 * forwarded to the control's OnPaint.
 */
#include "vcl/Controls.h"

#include "vcl/ActnList.h"
#include "vcl/Menus.h"
#include "vcl/Translation.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {

// Never destroyed: a control held by a static may be freed at exit after
// every static made later than it was.
QHash<const QWidget *, TControl *> &controlOfWidget()
{
    static QHash<const QWidget *, TControl *> &map = *new QHash<const QWidget *, TControl *>;
    return map;
}

// Paints through the owning control's OnPaint; the QPointer makes painting stop once the control
// has been deleted.
class PaintWidget : public QWidget {
public:
    explicit PaintWidget(TCustomControl *control)
        : m_control(control)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_control)
            return;
        QPainter painter(this);
        m_control->OnPaint(m_control, &painter);
    }

private:
    QPointer<TCustomControl> m_control;
};

struct KeyPair {
    int qt;
    quint16 vk;
};

// Keys that have no arithmetic mapping; Backtab shares VK_TAB and Enter shares VK_RETURN with
// Return, so the reverse lookup returns the first listed Qt key for those codes.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},       {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},  {Qt::Key_Enter, VK_RETURN},  {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},     {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},    {Qt::Key_PageUp, VK_PRIOR},  {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},        {Qt::Key_Home, VK_HOME},     {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},          {Qt::Key_Right, VK_RIGHT},   {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Insert, VK_INSERT},  {Qt::Key_Delete, VK_DELETE},
};

} // namespace

quint16 KeyToVirtualKey(int qtKey)
{
    // Letters and digits pass through unchanged.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return static_cast<quint16>(qtKey);
    // Function keys map by offset: Qt::Key_F1 + 2 (F3) becomes VK_F1 + 2.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return static_cast<quint16>(VK_F1 + (qtKey - Qt::Key_F1));
    for (const KeyPair &pair : kKeys) {
        if (pair.qt == qtKey)
            return pair.vk;
    }
    // Zero means the key has no virtual-key code; the key handlers treat zero as nothing to
    // report.
    return 0;
}

int VirtualKeyToKey(quint16 virtualKey)
{
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9'))
        return virtualKey;
    if (virtualKey >= VK_F1 && virtualKey < VK_F1 + 24)
        return Qt::Key_F1 + (virtualKey - VK_F1);
    for (const KeyPair &pair : kKeys) {
        if (pair.vk == virtualKey)
            return pair.qt;
    }
    return 0;
}

TShiftState ModifiersToShift(Qt::KeyboardModifiers modifiers)
{
    TShiftState shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= ssShift;
    if (modifiers & Qt::ControlModifier)
        shift |= ssCtrl;
    if (modifiers & Qt::AltModifier)
        shift |= ssAlt;
    return shift;
}

Qt::KeyboardModifiers ShiftToModifiers(TShiftState shift)
{
    Qt::KeyboardModifiers modifiers;
    if (shift & ssShift)
        modifiers |= Qt::ShiftModifier;
    if (shift & ssCtrl)
        modifiers |= Qt::ControlModifier;
    if (shift & ssAlt)
        modifiers |= Qt::AltModifier;
    return modifiers;
}

TControl *FindControl(const QWidget *widget)
{
    // Walks up the widget parents, so an inner widget of a control still resolves to that control.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (TControl *control = controlOfWidget().value(w))
            return control;
    }
    return nullptr;
}

// --- TControl ----------------------------------------------------------------

TControl::TControl(QObject *owner)
    : TComponent(owner)
{
    // Every change of the font object is pushed to the widget at once.
    m_font.SetOnChange([this] { ApplyFont(); });
}

TControl::~TControl()
{
    // Owned components are freed first, then the control leaves its parent's list, and its widget
    // is unregistered and unhooked before deletion, so no event of the dying widget reaches this
    // control.
    DestroyComponents();
    if (m_parent)
        m_parent->removeControl(this);
    if (m_widget) {
        controlOfWidget().remove(m_widget);
        m_widget->removeEventFilter(this);
        QObject::disconnect(m_widget, nullptr, this, nullptr);
        delete m_widget.data();
    }
}

void TControl::SetWidget(QWidget *widget)
{
    // A control gets its widget exactly once; a null widget or a second call fails the assertion.
    QEL_ASSERT(widget && !m_widget, QStringLiteral("TControl.SetWidget: widget already set"));
    m_widget = widget;
    controlOfWidget().insert(widget, this);
    // The map entry also goes if the widget is deleted by some other path.
    connect(widget, &QObject::destroyed, this, [widget] { controlOfWidget().remove(widget); });
    widget->installEventFilter(this);
    // Hidden until the control has a parent; updateWidgetVisibility shows it only when it is both
    // Visible and parented.
    widget->hide();
}

void TControl::SetParent(TWinControl *parent)
{
    if (parent == m_parent)
        return;
    // Only direct self-parenting is checked here.
    QEL_ASSERT(parent != this, QStringLiteral("TControl.SetParent: a control cannot be its own parent"));
    if (m_parent)
        m_parent->removeControl(this);
    m_parent = parent;
    if (m_widget) {
        // Geometry is saved and reapplied around QWidget::setParent, and visibility is recomputed
        // afterwards because Qt hides a widget when its parent changes.
        const QRect geometry = m_widget->geometry();
        m_widget->setParent(parent ? parent->ClientWidget() : nullptr);
        m_widget->setGeometry(geometry);
    }
    if (parent)
        parent->insertControl(this);
    updateWidgetVisibility();
    // The new parent lays out again so an aligned control takes its place at once.
    if (parent)
        parent->Realign();
}

void TControl::SetCaption(const QString &caption)
{
    // Text given by callers passes through TranslateIncoming; SetCaptionRaw stores action text
    // without it.
    m_caption = TranslateIncoming(this, TTextKind::Caption, caption);
    ApplyCaption(m_caption);
}

void TControl::ApplyCaption(const QString &) {}

void TControl::SetHint(const QString &hint)
{
    m_hint = TranslateIncoming(this, TTextKind::Hint, hint);
    ApplyHint();
}

void TControl::SetShowHint(bool show)
{
    m_showHint = show;
    ApplyHint();
}

void TControl::ApplyHint()
{
    // The same tip again changes nothing (a count label gets its hint anew at
    // each move of its list).
    const QString tip = m_showHint ? m_hint : QString();
    if (m_widget && m_widget->toolTip() != tip)
        m_widget->setToolTip(tip);
}

void TControl::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    if (m_widget)
        m_widget->setEnabled(enabled);
}

void TControl::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    updateWidgetVisibility();
    // Only aligned controls change their siblings' layout, so unaligned ones skip the realign.
    if (m_parent && m_align != alNone)
        m_parent->Realign();
}

void TControl::updateWidgetVisibility()
{
    if (!m_widget)
        return;
    m_widget->setVisible(m_visible && m_parent);
}

bool TControl::Showing() const
{
    // A control is showing only if it and every parent up the chain are visible; the root decides
    // by its widget's real visibility.
    if (!m_visible || !m_widget)
        return false;
    return m_parent ? m_parent->Showing() : m_widget->isVisible();
}

int TControl::Left() const { return m_widget ? m_widget->x() : 0; }
int TControl::Top() const { return m_widget ? m_widget->y() : 0; }
int TControl::Width() const
{
    SettleSize();
    return m_widget ? m_widget->width() : 0;
}

int TControl::Height() const
{
    SettleSize();
    return m_widget ? m_widget->height() : 0;
}

void TControl::SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
void TControl::SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
void TControl::SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
void TControl::SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }

void TControl::SetBounds(int left, int top, int width, int height)
{
    if (!m_widget)
        return;
    SettleSize();
    // Negative sizes are clamped to 0.
    m_widget->setGeometry(left, top, std::max(0, width), std::max(0, height));
    if (m_parent && m_align != alNone)
        m_parent->Realign();
    // A hidden window gets its resize event only when shown: place the
    // children now.
    if (auto *self = qobject_cast<TWinControl *>(this))
        self->Realign();
}

QRect TControl::BoundsRect() const { return QRect(Left(), Top(), Width(), Height()); }

int TControl::ClientWidth() const
{
    SettleSize();
    return m_widget ? m_widget->contentsRect().width() : 0;
}

int TControl::ClientHeight() const
{
    SettleSize();
    return m_widget ? m_widget->contentsRect().height() : 0;
}

void TControl::SetClientSize(int width, int height)
{
    if (!m_widget)
        return;
    const QMargins margins = m_widget->contentsMargins();
    // Adds the widget's content margins: a 100x50 client area with 2-pixel margins on each side
    // asks for a 104x54 widget.
    SetBounds(Left(), Top(), width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
}

void TControl::SetAlign(TAlign align)
{
    if (align == m_align)
        return;
    m_align = align;
    if (m_parent)
        m_parent->Realign();
}

void TControl::SetColor(TColor color)
{
    m_color = color;
    ApplyColor();
}

void TControl::ApplyColor()
{
    // clDefault leaves the style's palette untouched; any other colour fills window, base and
    // button roles, and autofill makes the background actually paint.
    if (!m_widget || m_color == clDefault)
        return;
    QPalette palette = m_widget->palette();
    const QColor color = ColorToQColor(m_color);
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Base, color);
    palette.setColor(QPalette::Button, color);
    m_widget->setPalette(palette);
    m_widget->setAutoFillBackground(true);
}

void TControl::ApplyFont()
{
    if (!m_widget)
        return;
    // The font is built on the widget's current font, and its colour goes to all three text roles
    // so labels, edits and buttons all follow it.
    m_widget->setFont(m_font.ToQFont(m_widget->font()));
    QPalette palette = m_widget->palette();
    const QColor color = ColorToQColor(m_font.Color());
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    m_widget->setPalette(palette);
    m_widget->update();
}

void TControl::SetCursor(TCursor cursor)
{
    m_cursor = cursor;
    if (!m_widget)
        return;
    switch (cursor) {
    // Both wait cursors show Qt's wait cursor; any cursor not listed falls back to the widget's
    // inherited cursor.
    case crHourGlass:
    case crSQLWait: m_widget->setCursor(Qt::WaitCursor); break;
    case crHandPoint: m_widget->setCursor(Qt::PointingHandCursor); break;
    case crIBeam: m_widget->setCursor(Qt::IBeamCursor); break;
    default: m_widget->unsetCursor(); break;
    }
}

TPopupMenu *TControl::PopupMenu() const { return static_cast<TPopupMenu *>(m_popupMenu.data()); }

TAction *TControl::Action() const { return m_action; }

void TControl::SetPopupMenu(TPopupMenu *menu)
{
    // The free notification on the menu lets Notification clear m_popupMenu when that menu is
    // freed, so the control never pops up a deleted menu.
    if (TPopupMenu *previous = PopupMenu())
        previous->RemoveFreeNotification(this);
    m_popupMenu = menu;
    if (menu)
        menu->FreeNotification(this);
    if (!m_widget)
        return;
    m_widget->setContextMenuPolicy(menu ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
    // Earlier connections are removed first so a second SetPopupMenu does not open two menus per
    // request.
    QObject::disconnect(m_widget, &QWidget::customContextMenuRequested, this, nullptr);
    if (menu) {
        connect(m_widget, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
            RunUserEvent([this, pos] {
                // The menu and widget are checked again at request time, since either may have
                // gone since the connection was made.
                if (TPopupMenu *popup = PopupMenu(); popup && m_widget)
                    popup->Popup(m_widget->mapToGlobal(pos), this);
            });
        });
    }
}

void TControl::Notification(QObject *component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // Forgets the popup menu when that menu announces its removal.
    if (operation == TOperation::opRemove && component == m_popupMenu.data())
        m_popupMenu = nullptr;
}

bool TControl::Focused() const { return m_widget && m_widget->hasFocus(); }

bool TControl::CanFocus() const
{
    return m_widget && m_enabled && Showing() && m_widget->focusPolicy() != Qt::NoFocus;
}

void TControl::SetFocus()
{
    if (m_widget)
        m_widget->setFocus(Qt::OtherFocusReason);
}

void TControl::Repaint()
{
    if (m_widget)
        m_widget->update();
}

void TControl::BringToFront()
{
    if (m_widget)
        m_widget->raise();
}

void TControl::Click()
{
    // An assigned action takes over the click; OnClick is not called in that case.
    if (m_action) {
        m_action->Execute();
        return;
    }
    OnClick(this);
}

void TControl::SetAction(TAction *action)
{
    if (m_action)
        QObject::disconnect(m_action, nullptr, this, nullptr);
    m_action = action;
    if (!action)
        return;
    // Any later change of the action is copied into the control again.
    connect(action, &TAction::Changed, this, [this] { ActionChanged(); });
    ActionChanged();
}

void TControl::ActionChanged()
{
    if (!m_action)
        return;
    SetCaptionRaw(m_action->Caption());
    SetHintRaw(m_action->Hint());
    SetEnabled(m_action->Enabled());
    SetVisible(m_action->Visible());
}

void TControl::SetCaptionRaw(const QString &caption)
{
    m_caption = caption;
    ApplyCaption(m_caption);
}

void TControl::SetHintRaw(const QString &hint)
{
    m_hint = hint;
    ApplyHint();
}

bool TControl::DoKeyDown(quint16 &key, TShiftState shift)
{
    OnKeyDown(this, key, shift);
    // A handler consumes the key by setting it to 0.
    return key == 0;
}

bool TControl::DoKeyPress(QChar &ch)
{
    OnKeyPress(this, ch);
    return ch.isNull();
}

bool TControl::handleKeyPress(QKeyEvent *event)
{
    // The resent event below must reach the widget untouched, so it is not handled a second time.
    if (m_resending)
        return false;
    quint16 key = KeyToVirtualKey(event->key());
    const TShiftState shift = ModifiersToShift(event->modifiers());
    // Keys without a virtual-key code skip OnKeyDown and go straight to the character step.
    if (key && DoKeyDown(key, shift))
        return true;
    const QString text = event->text();
    // Only events carrying exactly one character reach OnKeyPress; function keys, for one, carry
    // none.
    if (text.size() != 1)
        return false;
    QChar ch = text.at(0);
    if (DoKeyPress(ch))
        return true;
    // An unchanged character lets the original event through to the widget.
    if (ch == text.at(0) || !m_widget)
        return false;
    // The handler replaced the character: the widget gets the new one.
    QKeyEvent replaced(QEvent::KeyPress, event->key(), event->modifiers(), QString(ch));
    m_resending = true;
    QCoreApplication::sendEvent(m_widget, &replaced);
    m_resending = false;
    return true;
}

bool TControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_widget.data())
        return TComponent::eventFilter(watched, event);
    // One reference captured: the function object holds it in place, where
    // three would be allocated at every event of the widget.
    struct TCall {
        TControl *control;
        QEvent *event;
        bool result = false;
    } call{this, event};
    // Returning true from the filter stops Qt from delivering the event to the widget.
    RunUserEvent([&call] { call.result = call.control->handleWidgetEvent(call.event); });
    return call.result;
}

bool TControl::handleWidgetEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        return handleKeyPress(static_cast<QKeyEvent *>(event));
    case QEvent::KeyRelease: {
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        quint16 key = KeyToVirtualKey(keyEvent->key());
        if (!key)
            return false;
        OnKeyUp(this, key, ModifiersToShift(keyEvent->modifiers()));
        // True only when OnKeyUp set the key to 0, which consumes the release.
        return key == 0;
    }
    case QEvent::MouseButtonDblClick:
        DoDblClick();
        return false;
    case QEvent::FocusIn:
        OnEnter(this);
        return false;
    case QEvent::FocusOut:
        OnExit(this);
        return false;
    case QEvent::Resize:
        OnResize(this);
        return false;
    case QEvent::Wheel: {
        if (!OnMouseWheel)
            return false;
        auto *wheel = static_cast<QWheelEvent *>(event);
        bool handled = false;
        OnMouseWheel(this, ModifiersToShift(wheel->modifiers()), wheel->angleDelta().y(),
                     wheel->position().toPoint(), handled);
        // The handler's flag decides whether the widget still scrolls.
        return handled;
    }
    default:
        return false;
    }
}

// --- TWinControl -------------------------------------------------------------

TWinControl::TWinControl(QObject *owner)
    : TControl(owner)
{
}

TWinControl::~TWinControl()
{
    DestroyComponents();
    if (m_handle)
        DeallocateHWnd(m_handle);
    // Children owned elsewhere lose their parent rather than point at a dead one.
    const auto children = m_controls;
    for (const auto &child : children) {
        if (child)
            child->SetParent(nullptr);
    }
}

TControl *TWinControl::Controls(int index) const
{
    QEL_ASSERT(index >= 0 && index < ControlCount(),
               QStringLiteral("TWinControl.Controls: index %1 out of range").arg(index));
    return m_controls[static_cast<size_t>(index)];
}

HWND TWinControl::Handle()
{
    if (!m_handle) {
        QPointer<TWinControl> self(this);
        // Allocated on first use; the QPointer makes messages arriving after this control's
        // deletion do nothing.
        m_handle = AllocateHWnd([self](TMessage &message) {
            if (self)
                self->WndProc(message);
        });
    }
    return m_handle;
}

void TWinControl::WndProc(TMessage &message)
{
    if (message.Msg == WM_SETTEXT) {
        // WM_SETTEXT carries UTF-8 text in LParam; the result 1 reports it handled.
        SetText(QString::fromUtf8(LParamToPointer<const char>(message.LParam)));
        message.Result = 1;
    }
}

void TWinControl::SetTabStop(bool tabStop)
{
    m_tabStop = tabStop;
    // Without a tab stop the control can still take focus by click.
    if (Widget())
        Widget()->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

void TWinControl::insertControl(TControl *control)
{
    m_controls.emplace_back(control);
    // The child's widget is watched, and so is the client widget (or the own widget when there is
    // no separate client), so a resize of the client area triggers Realign.
    if (control->Widget())
        control->Widget()->installEventFilter(this);
    if (auto *client = ClientWidget(); client && client != Widget())
        client->installEventFilter(this);
    else if (Widget())
        Widget()->installEventFilter(this);
}

void TWinControl::removeControl(TControl *control)
{
    // Also prunes entries for controls already deleted.
    std::erase_if(m_controls, [control](const QPointer<TControl> &p) { return p.isNull() || p == control; });
    if (control->Widget())
        control->Widget()->removeEventFilter(this);
}

bool TWinControl::eventFilter(QObject *watched, QEvent *event)
{
    // Resizes caused by Realign itself are ignored, which stops endless re-layout.
    if (event->type() == QEvent::Resize && watched == ClientWidget() && !m_aligning)
        Realign();
    return TControl::eventFilter(watched, event);
}

void TWinControl::Realign()
{
    QWidget *client = ClientWidget();
    // The flag also blocks re-entry through resize events raised by the setGeometry calls below.
    if (!client || m_aligning)
        return;
    m_aligning = true;
    QRect free = client->contentsRect();
    // Anchors act on the change since the last layout: growing from 400 to 500 wide gives dw 100,
    // which widens a left-and-right anchored child by 100 or moves a right-only child 100 to the
    // right.
    if (m_lastClientSize.isValid() && m_lastClientSize != free.size()) {
        const int dw = free.width() - m_lastClientSize.width();
        const int dh = free.height() - m_lastClientSize.height();
        for (const auto &child : m_controls) {
            if (!child || child->Align() != alNone || !child->Widget())
                continue;
            const TAnchors anchors = child->Anchors();
            QRect g = child->Widget()->geometry();
            if ((anchors & akRight) && (anchors & akLeft))
                g.setWidth(std::max(0, g.width() + dw));
            else if (anchors & akRight)
                g.moveLeft(g.left() + dw);
            if ((anchors & akBottom) && (anchors & akTop))
                g.setHeight(std::max(0, g.height() + dh));
            else if (anchors & akBottom)
                g.moveTop(g.top() + dh);
            child->Widget()->setGeometry(g);
        }
    }
    m_lastClientSize = free.size();
    int x = free.x(), y = free.y(), w = free.width(), h = free.height();
    // Each pass takes its children in list order and trims the free rectangle: in a 400x300 client
    // at the origin, a top child 30 high takes (0,0,400,30), a bottom child 20 high takes
    // (0,280,400,20), and a client child gets (0,30,400,250).
    for (TAlign pass : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (const auto &child : m_controls) {
            if (!child || child->Align() != pass || !child->Visible() || !child->Widget())
                continue;
            QWidget *cw = child->Widget();
            switch (pass) {
            case alTop:
                cw->setGeometry(x, y, std::max(0, w), cw->height());
                y += cw->height();
                h -= cw->height();
                break;
            case alBottom:
                cw->setGeometry(x, y + h - cw->height(), std::max(0, w), cw->height());
                h -= cw->height();
                break;
            case alLeft:
                cw->setGeometry(x, y, cw->width(), std::max(0, h));
                x += cw->width();
                w -= cw->width();
                break;
            case alRight:
                cw->setGeometry(x + w - cw->width(), y, cw->width(), std::max(0, h));
                w -= cw->width();
                break;
            default:
                cw->setGeometry(x, y, std::max(0, w), std::max(0, h));
                break;
            }
        }
    }
    // Every client-aligned child gets the same remaining rectangle, so a later one covers an
    // earlier one.
    m_aligning = false;
}

// --- TCustomControl ----------------------------------------------------------

TCustomControl::TCustomControl(QObject *owner, TWinControl *parent)
    : TWinControl(owner)
{
    // The widget must exist before SetParent so that the parenting moves and shows it.
    SetWidget(new PaintWidget(this));
    SetParent(parent);
}
