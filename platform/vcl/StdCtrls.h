#pragma once
// Keeps the platform's unit name; the bodies lie in one file per control family (Labels.cpp, Edits.cpp, ...).
// Standard controls: labels, edits, memos, combo and list boxes, check
// boxes, radio buttons, buttons and group boxes.

#include "vcl/Classes.h"
#include "vcl/Controls.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPainter;
class QPlainTextEdit;
class TImageList;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

class TCustomLabel : public TControl {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    explicit TCustomLabel(QObject *owner = nullptr, TWinControl *parent = nullptr);

    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);
    void SetWordWrap(bool wrap);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool autoSize);
    TControl *FocusControl() const { return m_focusControl; }
    void SetFocusControl(TControl *control) { m_focusControl = control; }

protected:
    QLabel *label() const;
    void ApplyCaption(const QString &caption) override;
    void SettleSize() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool sizesToText() const;

    TAlignment m_alignment = taLeftJustify;
    bool m_wordWrap = false;
    bool m_autoSize = true;
    bool m_fitted = false;   // the caption shown was sized as AutoSize says
    mutable bool m_sizePending = false;   // hidden in a shown window: sized when shown or its size is used
    QPointer<TControl> m_focusControl;
};

class TLabel : public TCustomLabel {
    Q_OBJECT
public:
    using TCustomLabel::TCustomLabel;
};

// A label that is a windowed control (it can sit in the tab order).
class TStaticText : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    explicit TStaticText(QObject *owner = nullptr, TWinControl *parent = nullptr);

protected:
    void ApplyCaption(const QString &caption) override;
};

// The edit family: a one-line edit (TEdit), a memo, a spin edit and the
// data-aware edits all derive from this.
class TCustomEdit : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
public:
    explicit TCustomEdit(QObject *owner = nullptr);

    QString Text() const override;
    // The text passes through the translation hook.
    void SetText(const QString &text) override;
    bool ReadOnly() const { return m_readOnly; }
    virtual void SetReadOnly(bool readOnly);
    int MaxLength() const { return m_maxLength; }
    // Limits what the user types into the edit (0: no limit); a text set by
    // the program is kept whole.
    virtual void SetMaxLength(int maxLength);
    virtual void SelectAll();
    virtual void Clear() { SetText(QString()); }
    int SelStart() const;
    void SetSelStart(int start);
    int SelLength() const;
    void SetSelLength(int length);
    QString SelText() const;

    TNotifyEvent OnChange;

protected:
    // The widget's own text, without translation.
    virtual QString widgetText() const;
    virtual void setWidgetText(const QString &text);
    QLineEdit *lineEdit() const;
    // Connects a QLineEdit's change signal to OnChange.
    void bindLineEdit(QLineEdit *edit);
    virtual void DoChange() { OnChange(this); }
    bool m_settingText = false;

private:
    void LimitTypedText(QLineEdit *edit);
    // The last two texts the edit showed (for the typing limit).
    QString m_shownText;
    QString m_previousText;
    bool m_readOnly = false;
    int m_maxLength = 0;
};

class TEdit : public TCustomEdit {
    Q_OBJECT
public:
    explicit TEdit(QObject *owner = nullptr, TWinControl *parent = nullptr);
};

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// Lines of a memo as a TStrings bound to the widget.
class TCustomMemo : public TCustomEdit {
    Q_OBJECT
    Q_PROPERTY(QStringList Lines READ LinesList WRITE SetLinesList)
public:
    explicit TCustomMemo(QObject *owner = nullptr, TWinControl *parent = nullptr);
    ~TCustomMemo() override;

    TStrings *Lines() const { return m_lines.get(); }
    QStringList LinesList() const { return m_lines->ToStringList(); }
    // Every line passes through the translation hook.
    void SetLinesList(const QStringList &lines);
    void SetReadOnly(bool readOnly) override;
    void SetMaxLength(int maxLength) override;
    void SelectAll() override;
    void SetWordWrap(bool wrap);
    void SetScrollBars(TScrollStyle style);

protected:
    QPlainTextEdit *memo() const;
    QString widgetText() const override;
    void setWidgetText(const QString &text) override;

private:
    std::unique_ptr<TStrings> m_lines;
    bool m_wordWrap = true;
    TScrollStyle m_scrollBars = ssNone;
};

class TMemo : public TCustomMemo {
    Q_OBJECT
public:
    using TCustomMemo::TCustomMemo;
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class TCustomComboBox : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QStringList Items READ ItemsList WRITE SetItemsList)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
public:
    explicit TCustomComboBox(QObject *owner = nullptr, TWinControl *parent = nullptr);
    ~TCustomComboBox() override;

    // Items with their data; every item text passes through the translation hook.
    TStrings *Items() const { return m_items.get(); }
    QStringList ItemsList() const { return m_items->ToStringList(); }
    void SetItemsList(const QStringList &items) { m_items->Assign(items); }
    int ItemIndex() const;
    void SetItemIndex(int index);
    QString Text() const override;
    void SetText(const QString &text) override;
    TComboBoxStyle Style() const { return m_style; }
    // csDropDownList: the user picks an item and cannot type.
    void SetStyle(TComboBoxStyle style);
    void Clear();

    TNotifyEvent OnChange; // the user picked an item or typed
    TNotifyEvent OnSelect; // the user picked an item

protected:
    QComboBox *combo() const;

private:
    std::unique_ptr<TStrings> m_items;
    TComboBoxStyle m_style = csDropDown;
};

class TComboBox : public TCustomComboBox {
    Q_OBJECT
public:
    using TCustomComboBox::TCustomComboBox;
};

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };

// State bits of an owner-drawn item.
using TOwnerDrawState = unsigned;
constexpr TOwnerDrawState odSelected = 1, odGrayed = 2, odDisabled = 4, odChecked = 8, odFocused = 16;

// (sender, painter, item index, item rectangle, state)
using TDrawItemEvent = TEvent<QObject *, QPainter *, int, QRect, TOwnerDrawState>;

class TCustomListBox : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ ItemsList WRITE SetItemsList)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
public:
    explicit TCustomListBox(QObject *owner = nullptr, TWinControl *parent = nullptr);
    ~TCustomListBox() override;

    TStrings *Items() const { return m_items.get(); }
    QStringList ItemsList() const { return m_items->ToStringList(); }
    void SetItemsList(const QStringList &items) { m_items->Assign(items); }
    int ItemIndex() const;
    void SetItemIndex(int index);
    int Count() const { return m_items->Count(); }
    bool MultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(bool multi);
    bool Selected(int index) const;
    void SetSelected(int index, bool selected);
    void Clear() { m_items->Clear(); }

    // Owner drawing: with lbOwnerDrawFixed OnDrawItem paints every item.
    TListBoxStyle Style() const { return m_style; }
    void SetStyle(TListBoxStyle style);
    int ItemHeight() const { return m_itemHeight; }
    void SetItemHeight(int height);
    // Images shown before the item texts (index per item, -1 = none).
    TImageList *Images() const { return m_images; }
    void SetImages(TImageList *images);
    int ItemImageIndex(int index) const;
    void SetItemImageIndex(int index, int imageIndex);

    // The item at a point of the client area: -1 off the items, or with
    // `existing` false the item count below the last item.
    int ItemAtPos(const QPoint &pos, bool existing) const;
    // The rectangle of an item in the client area (empty when out of range).
    QRect ItemRect(int index) const;

    // Dragging items inside the list: with dmAutomatic, pressing on an item
    // (which selects it) and moving past the start distance begins a drag;
    // every move asks OnDragOver (no handler: not accepted); releasing drops
    // (OnDragDrop when accepted) and ends the drag (OnEndDrag, target this
    // list when accepted, else nullptr). The list's own selection does not
    // follow the mouse while dragging. The list is its own only drop target.
    TDragMode DragMode() const { return m_dragMode; }
    void SetDragMode(TDragMode mode) { m_dragMode = mode; }
    bool Dragging() const { return m_dragging; }
    // As a user drag from one item onto another (mouse press, moves, release).
    void DragItem(int fromIndex, int toIndex);
    // As a user double click on an item: it becomes the selected item (with
    // OnClick), then OnDblClick.
    void DblClickItem(int index);

    TDrawItemEvent OnDrawItem;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TEndDragEvent OnEndDrag;

protected:
    QListWidget *list() const;
    void DoDblClick() override {}
    bool m_updating = false;

private:
    friend class ListDragFilter;
    // The drag's steps, from the viewport's mouse events; true when the
    // event is used up by the drag.
    bool dragPress(const QPoint &pos);
    bool dragMove(const QPoint &pos);
    bool dragRelease(const QPoint &pos);
    void endDrag();

    std::unique_ptr<TStrings> m_items;
    TDragMode m_dragMode = dmManual;
    bool m_dragPending = false;
    bool m_dragging = false;
    bool m_dragEntered = false;
    bool m_dragAccepted = false;
    QPoint m_dragStart;
    bool m_multiSelect = false;
    TListBoxStyle m_style = lbStandard;
    int m_itemHeight = 16;
    QPointer<TImageList> m_images;
};

class TListBox : public TCustomListBox {
    Q_OBJECT
public:
    using TCustomListBox::TCustomListBox;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TButtonControl : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    explicit TButtonControl(QObject *owner = nullptr);

protected:
    void ApplyCaption(const QString &caption) override;
};

class TCheckBox : public TButtonControl {
    Q_OBJECT
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
public:
    explicit TCheckBox(QObject *owner = nullptr, TWinControl *parent = nullptr);

    bool Checked() const { return State() == cbChecked; }
    // A change of state runs OnClick, as a user click does.
    void SetChecked(bool checked) { SetState(checked ? cbChecked : cbUnchecked); }
    TCheckBoxState State() const;
    void SetState(TCheckBoxState state);
    // Toggles the box as a user click.
    void Click() override;
    void ActionChanged() override;

private:
    bool m_allowGrayed = false;
    bool m_changing = false;
};

class TRadioButton : public TButtonControl {
    Q_OBJECT
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
public:
    explicit TRadioButton(QObject *owner = nullptr, TWinControl *parent = nullptr);

    bool Checked() const;
    void SetChecked(bool checked);
    // Checks the button as a user click.
    void Click() override;

private:
    bool m_changing = false;
};

class TButton : public TButtonControl {
    Q_OBJECT
public:
    explicit TButton(QObject *owner = nullptr, TWinControl *parent = nullptr);

    // Clicking sets the parent form's ModalResult to this (before OnClick,
    // which may put it back to mrNone).
    TModalResult ModalResult() const { return m_modalResult; }
    void SetModalResult(TModalResult result) { m_modalResult = result; }
    // Enter presses the default button, Escape the cancel button.
    bool Default() const { return m_default; }
    void SetDefault(bool isDefault);
    bool Cancel() const { return m_cancel; }
    void SetCancel(bool cancel) { m_cancel = cancel; }

    void Click() override;

private:
    TModalResult m_modalResult = mrNone;
    bool m_default = false;
    bool m_cancel = false;
};

class TGroupBox : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    explicit TGroupBox(QObject *owner = nullptr, TWinControl *parent = nullptr);

protected:
    void ApplyCaption(const QString &caption) override;
};

// Removes single "&" accelerator marks ("&&" stays one "&").
QString StripHotkey(const QString &text);
