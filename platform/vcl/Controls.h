#pragma once
// Controls: components with a widget. A control's Owner (component tree) and
// its Parent (the windowed control its widget sits in) are two separate
// trees; destroying a control deletes its widget.

#include "vcl/Component.h"
#include "vcl/Graphics.h"
#include "vcl/Messages.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <vector>

class TAction;
class TPopupMenu;
class TWinControl;

// Modal results.
using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;
constexpr TModalResult mrClose = 11;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// Anchor bits.
using TAnchors = unsigned;
constexpr TAnchors akLeft = 1, akTop = 2, akRight = 4, akBottom = 8;

// Shift state bits.
using TShiftState = unsigned;
constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64;

// Virtual key codes.
constexpr quint16 VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18,
                  VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34, VK_END = 35, VK_HOME = 36,
                  VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40, VK_INSERT = 45, VK_DELETE = 46,
                  VK_F1 = 112, VK_F12 = 123;

// Screen cursors.
using TCursor = int;
constexpr TCursor crDefault = 0, crArrow = -2, crCross = -3, crIBeam = -4, crHourGlass = -11, crDrag = -12,
                  crNoDrop = -13, crHSplit = -14, crVSplit = -15, crSQLWait = -17, crHandPoint = -21;

using TKeyEvent = TEvent<QObject *, quint16 &, TShiftState>;
using TKeyPressEvent = TEvent<QObject *, QChar &>;
// (sender, shift, wheel delta, mouse position, handled)
using TMouseWheelEvent = TEvent<QObject *, TShiftState, int, QPoint, bool &>;

// Dragging with the mouse inside a control (list boxes): with dmAutomatic a
// press on an item and a move past the start distance begin a drag.
enum TDragMode { dmManual, dmAutomatic };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
// (sender, source, x, y, state, accept): may the source be dropped here?
using TDragOverEvent = TEvent<QObject *, QObject *, int, int, TDragState, bool &>;
// (sender, source, x, y): the source was dropped here.
using TDragDropEvent = TEvent<QObject *, QObject *, int, int>;
// (sender, target, x, y): the drag ended; the target is nullptr when the drop
// was not accepted.
using TEndDragEvent = TEvent<QObject *, QObject *, int, int>;

// Key code and shift state of a Qt key event; 0 for keys without a code.
quint16 KeyToVirtualKey(int qtKey);
int VirtualKeyToKey(quint16 virtualKey);
TShiftState ModifiersToShift(Qt::KeyboardModifiers modifiers);
Qt::KeyboardModifiers ShiftToModifiers(TShiftState shift);

class TControl : public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
public:
    explicit TControl(QObject *owner = nullptr);
    ~TControl() override;

    // The widget that shows this control (nullptr once Qt deleted it).
    QWidget *Widget() const { return m_widget; }

    TWinControl *Parent() const { return m_parent; }
    virtual void SetParent(TWinControl *parent);

    // Caption and Text are the control's window text; each class publishes
    // the one Delphi publishes for it. Texts pass through the translation hook.
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    virtual QString Text() const { return m_caption; }
    virtual void SetText(const QString &text) { SetCaption(text); }

    QString Hint() const { return m_hint; }
    void SetHint(const QString &hint);
    bool ShowHint() const { return m_showHint; }
    void SetShowHint(bool show);

    bool Enabled() const { return m_enabled; }
    virtual void SetEnabled(bool enabled);
    bool Visible() const { return m_visible; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible and every parent visible.
    bool Showing() const;

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);
    void SetBounds(int left, int top, int width, int height);
    QRect BoundsRect() const;
    int ClientWidth() const;
    int ClientHeight() const;
    virtual void SetClientSize(int width, int height);

    TAlign Align() const { return m_align; }
    void SetAlign(TAlign align);
    // Anchors act when the parent's client area is resized later: a control
    // anchored right (bottom) keeps its distance to that edge, one anchored
    // to both edges stretches.
    TAnchors Anchors() const { return m_anchors; }
    void SetAnchors(TAnchors anchors) { m_anchors = anchors; }

    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    TFont *Font() { return &m_font; }
    const TFont *Font() const { return &m_font; }

    TCursor Cursor() const { return m_cursor; }
    void SetCursor(TCursor cursor);

    TPopupMenu *PopupMenu() const;
    void SetPopupMenu(TPopupMenu *menu);

    bool Focused() const;
    bool CanFocus() const;
    void SetFocus();

    void Repaint();
    void BringToFront();

    // Runs the control's click behaviour as a user click would: the bound
    // action, else OnClick.
    virtual void Click();

    // Binds the control to an action: it shows the action's caption, hint
    // and state and runs it when clicked.
    TAction *Action() const;
    void SetAction(TAction *action);

    // Store texts that are already translated (no second pass through the
    // translation hook).
    void SetCaptionRaw(const QString &caption);
    void SetHintRaw(const QString &hint);

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TNotifyEvent OnResize;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TMouseWheelEvent OnMouseWheel;

protected:
    // Takes the widget that shows this control; called once by the
    // constructor of each control class.
    void SetWidget(QWidget *widget);
    // Puts the (translated) caption into the widget.
    virtual void ApplyCaption(const QString &caption);
    // Takes the bound action's properties.
    virtual void ActionChanged();
    virtual void ApplyHint();
    virtual void ApplyColor();
    virtual void ApplyFont();
    // Key handling; return true to swallow the key.
    virtual bool DoKeyDown(quint16 &key, TShiftState shift);
    virtual bool DoKeyPress(QChar &ch);
    virtual void DoDblClick() { OnDblClick(this); }
    bool eventFilter(QObject *watched, QEvent *event) override;
    virtual void updateWidgetVisibility();
    void Notification(QObject *component, TOperation operation) override;
    // A control whose size waits until it is shown takes it now: before its
    // size is read or set.
    virtual void SettleSize() const {}

private:
    bool handleKeyPress(QKeyEvent *event);
    bool handleWidgetEvent(QEvent *event);

    QPointer<QWidget> m_widget;
    QPointer<TWinControl> m_parent;
    QString m_caption;
    QString m_hint;
    bool m_showHint = false;
    bool m_enabled = true;
    bool m_visible = true;
    TAlign m_align = alNone;
    TAnchors m_anchors = akLeft | akTop;
    TColor m_color = clDefault;
    TFont m_font;
    TCursor m_cursor = crDefault;
    // Held as a plain object: the removal notice comes while the menu is being
    // destroyed, when it is no longer a TPopupMenu and must not be cast to one.
    QPointer<QObject> m_popupMenu;
    QPointer<TAction> m_action;
    bool m_resending = false;
};

// A control that holds other controls. Aligned children are placed in
// Delphi's order: top, bottom, left, right, then client.
class TWinControl : public TControl {
    Q_OBJECT
public:
    explicit TWinControl(QObject *owner = nullptr);
    ~TWinControl() override;

    // The widget that child controls go into.
    virtual QWidget *ClientWidget() const { return Widget(); }

    int ControlCount() const { return static_cast<int>(m_controls.size()); }
    TControl *Controls(int index) const;
    const std::vector<QPointer<TControl>> &ControlList() const { return m_controls; }

    // A registered window handle; messages sent to it reach WndProc.
    HWND Handle();

    void Realign();

    void SetTabStop(bool tabStop);

protected:
    virtual void WndProc(TMessage &message);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TControl;
    void insertControl(TControl *control);
    void removeControl(TControl *control);

    std::vector<QPointer<TControl>> m_controls;
    HWND m_handle = 0;
    bool m_tabStop = false;
    bool m_aligning = false;
    QSize m_lastClientSize;
};

// A custom control: a TWinControl over a plain widget that a derived class
// may paint (OnPaint receives a painter).
class TCustomControl : public TWinControl {
    Q_OBJECT
public:
    explicit TCustomControl(QObject *owner = nullptr, TWinControl *parent = nullptr);
    TEvent<QObject *, QPainter *> OnPaint;
};

// Runs code that a user's action started from the event loop (a click, a
// key, a menu command): an exception is handed to
// TApplication::HandleException (an error box; EAbort stays silent) instead
// of escaping into Qt, which would end the program.
void RunUserEvent(const std::function<void()> &code);

// The control whose widget is `widget` or holds it, or nullptr.
TControl *FindControl(const QWidget *widget);
