#include "vcl/StdCtrls.h"

#include "vcl/ActnList.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/Translation.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextCursor>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

constexpr int kImageRole = Qt::UserRole + 1;

// Items of a combo box; item data in Qt::UserRole.
class ComboItems : public TStrings {
public:
    ComboItems(TCustomComboBox *owner, QComboBox *combo)
        : m_owner(owner), m_combo(combo)
    {
    }
    int Count() const override { return m_combo ? m_combo->count() : 0; }
    QString Get(int index) const override
    {
        checkIndex(index, "Get");
        return m_combo->itemText(index);
    }
    void Put(int index, const QString &text) override
    {
        checkIndex(index, "Put");
        m_combo->setItemText(index, TranslateIncoming(m_owner, TTextKind::Item, text));
    }
    QVariant GetObject(int index) const override
    {
        checkIndex(index, "GetObject");
        return m_combo->itemData(index);
    }
    void PutObject(int index, const QVariant &object) override
    {
        checkIndex(index, "PutObject");
        m_combo->setItemData(index, object);
    }
    void Insert(int index, const QString &text, const QVariant &object) override
    {
        QEL_ASSERT(index >= 0 && index <= Count(), QStringLiteral("TStrings.Insert: List index out of bounds (%1)").arg(index));
        const QSignalBlocker block(m_combo);
        const bool keepText = m_combo->isEditable();
        const QString text0 = m_combo->currentText();
        const int current = m_combo->currentIndex();
        m_combo->insertItem(index, TranslateIncoming(m_owner, TTextKind::Item, text), object);
        // A new item does not select itself (Delphi keeps ItemIndex -1).
        if (current < 0) {
            m_combo->setCurrentIndex(-1);
            if (keepText)
                m_combo->setEditText(text0);
        }
    }
    void Delete(int index) override
    {
        checkIndex(index, "Delete");
        const QSignalBlocker block(m_combo);
        m_combo->removeItem(index);
    }
    void Clear() override
    {
        const QSignalBlocker block(m_combo);
        m_combo->clear();
    }

private:
    TCustomComboBox *m_owner;
    QPointer<QComboBox> m_combo;
};

// Items of a list box; item data in Qt::UserRole.
class ListItems : public TStrings {
public:
    ListItems(QObject *owner, QListWidget *list, const bool *checkable)
        : m_owner(owner), m_list(list), m_checkable(checkable)
    {
    }
    int Count() const override { return m_list ? m_list->count() : 0; }
    QString Get(int index) const override
    {
        checkIndex(index, "Get");
        return m_list->item(index)->text();
    }
    void Put(int index, const QString &text) override
    {
        checkIndex(index, "Put");
        m_list->item(index)->setText(TranslateIncoming(m_owner, TTextKind::Item, text));
    }
    QVariant GetObject(int index) const override
    {
        checkIndex(index, "GetObject");
        return m_list->item(index)->data(Qt::UserRole);
    }
    void PutObject(int index, const QVariant &object) override
    {
        checkIndex(index, "PutObject");
        m_list->item(index)->setData(Qt::UserRole, object);
    }
    void Insert(int index, const QString &text, const QVariant &object) override
    {
        QEL_ASSERT(index >= 0 && index <= Count(), QStringLiteral("TStrings.Insert: List index out of bounds (%1)").arg(index));
        const QSignalBlocker block(m_list);
        auto *item = new QListWidgetItem(TranslateIncoming(m_owner, TTextKind::Item, text));
        item->setData(Qt::UserRole, object);
        item->setData(kImageRole, -1);
        if (*m_checkable) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        m_list->insertItem(index, item);
    }
    void Delete(int index) override
    {
        checkIndex(index, "Delete");
        const QSignalBlocker block(m_list);
        delete m_list->takeItem(index);
    }
    void Clear() override
    {
        const QSignalBlocker block(m_list);
        m_list->clear();
    }

private:
    QObject *m_owner;
    QPointer<QListWidget> m_list;
    const bool *m_checkable;
};

// Lines of a memo.
class MemoLines : public TStrings {
public:
    MemoLines(QObject *owner, QPlainTextEdit *memo)
        : m_owner(owner), m_memo(memo)
    {
    }
    int Count() const override
    {
        if (!m_memo || m_memo->document()->isEmpty())
            return 0;
        return m_memo->document()->blockCount();
    }
    QString Get(int index) const override
    {
        checkIndex(index, "Get");
        return m_memo->document()->findBlockByNumber(index).text();
    }
    void Put(int index, const QString &text) override
    {
        checkIndex(index, "Put");
        QStringList lines = all();
        lines[index] = TranslateIncoming(m_owner, TTextKind::Line, text);
        m_memo->setPlainText(lines.join(QLatin1Char('\n')));
    }
    QVariant GetObject(int) const override { return {}; }
    void PutObject(int, const QVariant &) override {}
    void Insert(int index, const QString &text, const QVariant &) override
    {
        const int count = Count();
        QEL_ASSERT(index >= 0 && index <= count, QStringLiteral("TStrings.Insert: List index out of bounds (%1)").arg(index));
        const QString line = TranslateIncoming(m_owner, TTextKind::Line, text);
        if (index == count) {
            append(line, count);
            return;
        }
        QStringList lines = all();
        lines.insert(index, line);
        m_memo->setPlainText(lines.join(QLatin1Char('\n')));
    }
    void Delete(int index) override
    {
        checkIndex(index, "Delete");
        QStringList lines = all();
        lines.removeAt(index);
        m_memo->setPlainText(lines.join(QLatin1Char('\n')));
    }
    void Clear() override { m_memo->clear(); }

    // Every line passes through the translation hook; the document is
    // written once.
    void SetAll(const QStringList &lines)
    {
        QStringList translated;
        translated.reserve(lines.size());
        for (const QString &line : lines)
            translated << TranslateIncoming(m_owner, TTextKind::Line, line);
        m_memo->setPlainText(translated.join(QLatin1Char('\n')));
    }

private:
    QStringList all() const
    {
        QStringList lines;
        if (Count() == 0)
            return lines;
        for (QTextBlock block = m_memo->document()->firstBlock(); block.isValid(); block = block.next())
            lines << block.text();
        return lines;
    }
    // Adds a line after the last one without rewriting the document.
    void append(const QString &line, int count)
    {
        QTextCursor cursor(m_memo->document());
        cursor.movePosition(QTextCursor::End);
        if (count > 0)
            cursor.insertBlock();
        cursor.insertText(line);
    }
    QObject *m_owner;
    QPointer<QPlainTextEdit> m_memo;
};

// Draws list items through the owner-draw event, or with their image. The
// list widget owns it: the delegate is made before the box has its widget.
class ListDelegate : public QStyledItemDelegate {
public:
    ListDelegate(TCustomListBox *box, QListWidget *list)
        : QStyledItemDelegate(list), m_box(box)
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!m_box)
            return;
        if (m_box->Style() != lbStandard && m_box->OnDrawItem) {
            TOwnerDrawState state = 0;
            if (option.state & QStyle::State_Selected)
                state |= odSelected;
            if (option.state & QStyle::State_HasFocus)
                state |= odFocused;
            if (!(option.state & QStyle::State_Enabled))
                state |= odDisabled;
            if (index.data(Qt::CheckStateRole).toInt() == Qt::Checked)
                state |= odChecked;
            painter->save();
            m_box->OnDrawItem(m_box, painter, index.row(), option.rect, state);
            painter->restore();
            return;
        }
        QStyledItemDelegate::paint(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (m_box && m_box->Style() != lbStandard)
            size.setHeight(m_box->ItemHeight());
        return size;
    }

private:
    QPointer<TCustomListBox> m_box;
};

Qt::Alignment toQtAlignment(TAlignment alignment)
{
    switch (alignment) {
    case taRightJustify: return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

} // namespace

QString StripHotkey(const QString &text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString result;
    result.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
                result += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        result += text.at(i);
    }
    return result;
}

// --- Labels ------------------------------------------------------------------

TCustomLabel::TCustomLabel(QObject *owner, TWinControl *parent)
    : TControl(owner)
{
    auto *widget = new QLabel;
    widget->setAlignment(toQtAlignment(m_alignment));
    widget->resize(65, 13);
    SetWidget(widget);
    SetParent(parent);
}

QLabel *TCustomLabel::label() const { return qobject_cast<QLabel *>(Widget()); }

void TCustomLabel::ApplyCaption(const QString &caption)
{
    QLabel *l = label();
    if (!l)
        return;
    // The same text again changes nothing: no new size, no new layout (a
    // label under a list gets its caption anew at each move of the list).
    const QString text = StripHotkey(caption);
    if (text == l->text() && m_fitted)
        return;
    l->setText(text);
    m_fitted = true;
    m_sizePending = false;
    if (!sizesToText())
        return;
    // Measuring the text is the dearest part of a new caption. A label hidden
    // in a shown window (a collapsed panel under a list whose every move sets
    // it) is measured when it is shown or its size is used.
    if (!l->isVisible() && l->window()->isVisible()) {
        m_sizePending = true;
        return;
    }
    l->resize(l->sizeHint());
}

bool TCustomLabel::sizesToText() const { return m_autoSize && !m_wordWrap && Align() == alNone; }

void TCustomLabel::SettleSize() const
{
    if (!m_sizePending)
        return;
    m_sizePending = false;
    QLabel *l = label();
    if (l && sizesToText())
        l->resize(l->sizeHint());
}

bool TCustomLabel::eventFilter(QObject *watched, QEvent *event)
{
    if (m_sizePending && event->type() == QEvent::Show && watched == Widget())
        SettleSize();
    return TControl::eventFilter(watched, event);
}

void TCustomLabel::SetAlignment(TAlignment alignment)
{
    m_alignment = alignment;
    if (QLabel *l = label())
        l->setAlignment(toQtAlignment(alignment));
}

void TCustomLabel::SetWordWrap(bool wrap)
{
    SettleSize();
    m_wordWrap = wrap;
    if (QLabel *l = label())
        l->setWordWrap(wrap);
}

void TCustomLabel::SetAutoSize(bool autoSize)
{
    SettleSize();
    m_autoSize = autoSize;
    m_fitted = false;
    ApplyCaption(Caption());
}

TStaticText::TStaticText(QObject *owner, TWinControl *parent)
    : TWinControl(owner)
{
    auto *widget = new QLabel;
    widget->resize(65, 17);
    SetWidget(widget);
    SetParent(parent);
}

void TStaticText::ApplyCaption(const QString &caption)
{
    // A caption that follows a list is set at every move, mostly to the text
    // it already shows: the label is told only of a new text.
    auto *l = qobject_cast<QLabel *>(Widget());
    const QString text = StripHotkey(caption);
    if (l && l->text() != text)
        l->setText(text);
}

// --- Edits -------------------------------------------------------------------

TCustomEdit::TCustomEdit(QObject *owner)
    : TWinControl(owner)
{
}

QLineEdit *TCustomEdit::lineEdit() const { return qobject_cast<QLineEdit *>(Widget()); }

void TCustomEdit::bindLineEdit(QLineEdit *edit)
{
    // A text cut back by the typing limit arrives twice; the change runs once.
    connect(edit, &QLineEdit::textChanged, this, [this, edit] {
        if (edit->text() == m_shownText)
            return;
        m_previousText = std::exchange(m_shownText, edit->text());
        DoChange();
    });
    connect(edit, &QLineEdit::textEdited, this, [this, edit] { LimitTypedText(edit); });
}

void TCustomEdit::LimitTypedText(QLineEdit *edit)
{
    // The maximum length holds back what the user types or pastes; a longer
    // text set by the program stays whole and may only get shorter.
    const QString text = edit->text();
    const QString &before = text == m_shownText ? m_previousText : m_shownText;
    const qsizetype allowed = std::max<qsizetype>(m_maxLength, before.size());
    if (m_maxLength <= 0 || text.size() <= allowed)
        return;
    const int cursor = edit->cursorPosition();
    const qsizetype cut = std::min<qsizetype>(text.size() - allowed, cursor);
    edit->setText(text.left(cursor - cut) + text.mid(cursor));
    edit->setCursorPosition(static_cast<int>(cursor - cut));
}

QString TCustomEdit::Text() const { return widgetText(); }

void TCustomEdit::SetText(const QString &text)
{
    const QString translated = TranslateIncoming(this, TTextKind::Text, text);
    if (translated == widgetText())
        return;
    m_settingText = true;
    setWidgetText(translated);
    m_settingText = false;
}

QString TCustomEdit::widgetText() const
{
    QLineEdit *edit = lineEdit();
    return edit ? edit->text() : QString();
}

void TCustomEdit::setWidgetText(const QString &text)
{
    if (QLineEdit *edit = lineEdit())
        edit->setText(text);
}

void TCustomEdit::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (QLineEdit *edit = lineEdit())
        edit->setReadOnly(readOnly);
}

void TCustomEdit::SetMaxLength(int maxLength)
{
    // Only typing is limited (LimitTypedText): the widget's own limit would
    // also cut the texts the program sets.
    m_maxLength = std::max(0, maxLength);
}

void TCustomEdit::SetPasswordChar(QChar ch)
{
    m_passwordChar = ch;
    if (QLineEdit *edit = lineEdit())
        edit->setEchoMode(ch.isNull() ? QLineEdit::Normal : QLineEdit::Password);
}

void TCustomEdit::SelectAll()
{
    if (QLineEdit *edit = lineEdit())
        edit->selectAll();
}

int TCustomEdit::SelStart() const
{
    QLineEdit *edit = lineEdit();
    if (!edit)
        return 0;
    return edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
}

void TCustomEdit::SetSelStart(int start)
{
    if (QLineEdit *edit = lineEdit())
        edit->setCursorPosition(start);
}

int TCustomEdit::SelLength() const
{
    QLineEdit *edit = lineEdit();
    return edit ? static_cast<int>(edit->selectedText().size()) : 0;
}

void TCustomEdit::SetSelLength(int length)
{
    if (QLineEdit *edit = lineEdit())
        edit->setSelection(SelStart(), length);
}

QString TCustomEdit::SelText() const
{
    QLineEdit *edit = lineEdit();
    return edit ? edit->selectedText() : QString();
}

TEdit::TEdit(QObject *owner, TWinControl *parent)
    : TCustomEdit(owner)
{
    auto *edit = new QLineEdit;
    edit->resize(121, 21);
    SetWidget(edit);
    bindLineEdit(edit);
    SetTabStop(true);
    SetParent(parent);
}

TCustomMemo::TCustomMemo(QObject *owner, TWinControl *parent)
    : TCustomEdit(owner)
{
    auto *memo = new QPlainTextEdit;
    memo->resize(185, 89);
    SetWidget(memo);
    m_lines = std::make_unique<MemoLines>(this, memo);
    connect(memo, &QPlainTextEdit::textChanged, this, [this] { DoChange(); });
    SetTabStop(true);
    SetParent(parent);
}

TCustomMemo::~TCustomMemo() = default;

QPlainTextEdit *TCustomMemo::memo() const { return qobject_cast<QPlainTextEdit *>(Widget()); }

QString TCustomMemo::widgetText() const
{
    QPlainTextEdit *m = memo();
    return m ? m->toPlainText() : QString();
}

void TCustomMemo::setWidgetText(const QString &text)
{
    if (QPlainTextEdit *m = memo())
        m->setPlainText(text);
}

void TCustomMemo::SetLinesList(const QStringList &lines) { static_cast<MemoLines &>(*m_lines).SetAll(lines); }

void TCustomMemo::SetReadOnly(bool readOnly)
{
    TCustomEdit::SetReadOnly(readOnly);
    if (QPlainTextEdit *m = memo())
        m->setReadOnly(readOnly);
}

void TCustomMemo::SetMaxLength(int maxLength) { TCustomEdit::SetMaxLength(maxLength); }

void TCustomMemo::SelectAll()
{
    if (QPlainTextEdit *m = memo())
        m->selectAll();
}

void TCustomMemo::SetWordWrap(bool wrap)
{
    m_wordWrap = wrap;
    if (QPlainTextEdit *m = memo())
        m->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TCustomMemo::SetScrollBars(TScrollStyle style)
{
    m_scrollBars = style;
    QPlainTextEdit *m = memo();
    if (!m)
        return;
    const bool horizontal = style == ssHorizontal || style == ssBoth;
    const bool vertical = style == ssVertical || style == ssBoth;
    m->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    m->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
}

// --- Combo box ---------------------------------------------------------------

TCustomComboBox::TCustomComboBox(QObject *owner, TWinControl *parent)
    : TWinControl(owner)
{
    auto *combo = new QComboBox;
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->resize(145, 21);
    SetWidget(combo);
    m_items = std::make_unique<ComboItems>(this, combo);
    connect(combo, &QComboBox::activated, this, [this](int) {
        RunUserEvent([this] {
            OnSelect(this);
            OnChange(this);
        });
    });
    connect(combo, &QComboBox::editTextChanged, this, [this, combo](const QString &) {
        if (combo->lineEdit() && combo->lineEdit()->isModified())
            RunUserEvent([this] { OnChange(this); });
    });
    SetTabStop(true);
    SetParent(parent);
}

TCustomComboBox::~TCustomComboBox() = default;

QComboBox *TCustomComboBox::combo() const { return qobject_cast<QComboBox *>(Widget()); }

int TCustomComboBox::ItemIndex() const
{
    QComboBox *c = combo();
    if (!c)
        return -1;
    // An edited text that matches no item means no item is chosen.
    if (c->isEditable() && c->currentIndex() >= 0 && c->currentText() != c->itemText(c->currentIndex()))
        return -1;
    return c->currentIndex();
}

void TCustomComboBox::SetItemIndex(int index)
{
    QComboBox *c = combo();
    if (!c)
        return;
    const QSignalBlocker block(c);
    c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
    if (index < 0 && c->isEditable())
        c->setEditText(QString());
}

QString TCustomComboBox::Text() const
{
    QComboBox *c = combo();
    return c ? c->currentText() : QString();
}

void TCustomComboBox::SetText(const QString &text)
{
    QComboBox *c = combo();
    if (!c)
        return;
    const QString translated = TranslateIncoming(this, TTextKind::Text, text);
    const QSignalBlocker block(c);
    const int index = c->findText(translated);
    if (index >= 0 || !c->isEditable())
        c->setCurrentIndex(index);
    if (c->isEditable())
        c->setEditText(translated);
}

void TCustomComboBox::SetStyle(TComboBoxStyle style)
{
    m_style = style;
    if (QComboBox *c = combo()) {
        const QSignalBlocker block(c);
        const int index = c->currentIndex();
        c->setEditable(style == csDropDown || style == csSimple);
        c->setCurrentIndex(index);
    }
}

int TCustomComboBox::DropDownCount() const
{
    QComboBox *c = combo();
    return c ? c->maxVisibleItems() : 8;
}

void TCustomComboBox::SetDropDownCount(int count)
{
    if (QComboBox *c = combo())
        c->setMaxVisibleItems(count);
}

void TCustomComboBox::Clear()
{
    m_items->Clear();
    if (QComboBox *c = combo(); c && c->isEditable())
        c->setEditText(QString());
}

// --- List box ----------------------------------------------------------------

namespace {
const bool kNotCheckable = false;

// A wheel turned over the items reaches the list's viewport, which the control's own
// event handling does not see: it is handed to OnMouseWheel here.
class ViewportWheelFilter : public QObject {
public:
    ViewportWheelFilter(TCustomListBox *box, QObject *parent) : QObject(parent), m_box(box) {}

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel || !m_box->OnMouseWheel)
            return false;
        auto *wheel = static_cast<QWheelEvent *>(event);
        bool handled = false;
        RunUserEvent([&] {
            m_box->OnMouseWheel(m_box, ModifiersToShift(wheel->modifiers()), wheel->angleDelta().y(),
                                wheel->position().toPoint(), handled);
        });
        return handled;
    }

private:
    TCustomListBox *m_box;
};
}

// The viewport's mouse events drive the list's dragging.
class ListDragFilter : public QObject {
public:
    ListDragFilter(TCustomListBox *box, QObject *parent) : QObject(parent), m_box(box) {}

    bool eventFilter(QObject *, QEvent *event) override
    {
        const auto type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint pos = mouse->position().toPoint();
        bool used = false;
        RunUserEvent([&] {
            if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
                used = m_box->dragPress(pos);
            else if (type == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton))
                used = m_box->dragMove(pos);
            else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
                used = m_box->dragRelease(pos);
        });
        return used;
    }

private:
    TCustomListBox *m_box;
};

TCustomListBox::TCustomListBox(QObject *owner, TWinControl *parent)
    : TWinControl(owner)
{
    auto *list = new QListWidget;
    list->resize(121, 97);
    list->setItemDelegate(new ListDelegate(this, list));
    SetWidget(list);
    list->viewport()->installEventFilter(new ViewportWheelFilter(this, list->viewport()));
    list->viewport()->installEventFilter(new ListDragFilter(this, list->viewport()));
    m_items = std::make_unique<ListItems>(this, list, &kNotCheckable);
    connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem *) { RunUserEvent([this] { OnClick(this); }); });
    connect(list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *) { RunUserEvent([this] { OnDblClick(this); }); });
    SetTabStop(true);
    SetParent(parent);
}

TCustomListBox::~TCustomListBox() = default;

QListWidget *TCustomListBox::list() const { return qobject_cast<QListWidget *>(Widget()); }

int TCustomListBox::ItemIndex() const
{
    QListWidget *l = list();
    return l ? l->currentRow() : -1;
}

void TCustomListBox::SetItemIndex(int index)
{
    if (QListWidget *l = list()) {
        const QSignalBlocker block(l);
        l->setCurrentRow(index >= 0 && index < l->count() ? index : -1);
    }
}

void TCustomListBox::SetMultiSelect(bool multi)
{
    m_multiSelect = multi;
    if (QListWidget *l = list())
        l->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool TCustomListBox::Selected(int index) const
{
    QListWidget *l = list();
    QEL_ASSERT(l && index >= 0 && index < l->count(), QStringLiteral("TCustomListBox.Selected: index %1 out of range").arg(index));
    return l->item(index)->isSelected();
}

void TCustomListBox::SetSelected(int index, bool selected)
{
    QListWidget *l = list();
    QEL_ASSERT(l && index >= 0 && index < l->count(), QStringLiteral("TCustomListBox.SetSelected: index %1 out of range").arg(index));
    l->item(index)->setSelected(selected);
}

int TCustomListBox::SelCount() const
{
    QListWidget *l = list();
    return l ? static_cast<int>(l->selectedItems().size()) : 0;
}

void TCustomListBox::SetStyle(TListBoxStyle style)
{
    m_style = style;
    if (QListWidget *l = list()) {
        l->setUniformItemSizes(style == lbOwnerDrawFixed);
        l->doItemsLayout();
    }
}

void TCustomListBox::SetItemHeight(int height)
{
    m_itemHeight = height;
    if (QListWidget *l = list())
        l->doItemsLayout();
}

void TCustomListBox::SetImages(TImageList *images)
{
    m_images = images;
    for (int i = 0; i < Count(); ++i)
        SetItemImageIndex(i, ItemImageIndex(i));
}

int TCustomListBox::ItemImageIndex(int index) const
{
    QListWidget *l = list();
    if (!l || index < 0 || index >= l->count())
        return -1;
    const QVariant value = l->item(index)->data(kImageRole);
    return value.isValid() ? value.toInt() : -1;
}

void TCustomListBox::SetItemImageIndex(int index, int imageIndex)
{
    QListWidget *l = list();
    QEL_ASSERT(l && index >= 0 && index < l->count(),
               QStringLiteral("TCustomListBox.SetItemImageIndex: index %1 out of range").arg(index));
    QListWidgetItem *item = l->item(index);
    item->setData(kImageRole, imageIndex);
    item->setIcon(m_images && imageIndex >= 0 ? m_images->Icon(imageIndex) : QIcon());
}

int TCustomListBox::ItemAtPos(const QPoint &pos, bool existing) const
{
    QListWidget *l = list();
    if (!l)
        return -1;
    const QModelIndex index = l->indexAt(pos);
    if (index.isValid())
        return index.row();
    if (existing)
        return -1;
    return l->count();
}

QRect TCustomListBox::ItemRect(int index) const
{
    QListWidget *l = list();
    if (!l || index < 0 || index >= l->count())
        return {};
    return l->visualItemRect(l->item(index));
}

bool TCustomListBox::dragPress(const QPoint &pos)
{
    endDrag();
    if (m_dragMode != dmAutomatic || ItemAtPos(pos, true) < 0)
        return false;
    m_dragPending = true;
    m_dragStart = pos;
    return false; // the list selects the pressed item
}

bool TCustomListBox::dragMove(const QPoint &pos)
{
    if (!m_dragPending)
        return false;
    if (!m_dragging) {
        if ((pos - m_dragStart).manhattanLength() < QApplication::startDragDistance())
            return true;
        m_dragging = true;
    }
    bool accept = false;
    const TDragState state = m_dragEntered ? dsDragMove : dsDragEnter;
    m_dragEntered = true;
    OnDragOver(this, this, pos.x(), pos.y(), state, accept);
    m_dragAccepted = accept;
    if (QListWidget *l = list())
        l->viewport()->setCursor(accept ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
    return true;
}

bool TCustomListBox::dragRelease(const QPoint &pos)
{
    if (!m_dragging) {
        endDrag();
        return false;
    }
    const bool accepted = m_dragAccepted;
    endDrag();
    if (accepted)
        OnDragDrop(this, this, pos.x(), pos.y());
    OnEndDrag(this, accepted ? this : nullptr, pos.x(), pos.y());
    return true;
}

void TCustomListBox::endDrag()
{
    m_dragPending = m_dragging = m_dragEntered = m_dragAccepted = false;
    if (QListWidget *l = list())
        l->viewport()->unsetCursor();
}

namespace {

void SendMouse(QWidget *target, QEvent::Type type, const QPoint &pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), target->mapToGlobal(QPointF(pos)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

void TCustomListBox::DragItem(int fromIndex, int toIndex)
{
    QListWidget *l = list();
    QEL_ASSERT(l && fromIndex >= 0 && fromIndex < l->count(),
               QStringLiteral("TCustomListBox.DragItem: index %1 out of range").arg(fromIndex));
    const QPoint from = ItemRect(fromIndex).center();
    const QRect toRect = ItemRect(toIndex);
    // Past the last item when there is no such item.
    const QPoint to = toRect.isValid() ? toRect.center()
                                       : QPoint(from.x(), l->visualItemRect(l->item(l->count() - 1)).bottom() + 20);
    QWidget *viewport = l->viewport();
    SendMouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // The drag begins along the pressed line, then moves to the target.
    const QPoint step(QApplication::startDragDistance() + 1, 0);
    SendMouse(viewport, QEvent::MouseMove, from + step, Qt::NoButton, Qt::LeftButton);
    SendMouse(viewport, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    SendMouse(viewport, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

void TCustomListBox::DblClickItem(int index)
{
    QListWidget *l = list();
    QEL_ASSERT(l && index >= 0 && index < l->count(),
               QStringLiteral("TCustomListBox.DblClickItem: index %1 out of range").arg(index));
    const QPoint at = ItemRect(index).center();
    QWidget *viewport = l->viewport();
    SendMouse(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    SendMouse(viewport, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    SendMouse(viewport, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    SendMouse(viewport, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// --- Buttons -----------------------------------------------------------------

TButtonControl::TButtonControl(QObject *owner)
    : TWinControl(owner)
{
}

void TButtonControl::ApplyCaption(const QString &caption)
{
    if (auto *button = qobject_cast<QAbstractButton *>(Widget()))
        button->setText(caption);
}

TCheckBox::TCheckBox(QObject *owner, TWinControl *parent)
    : TButtonControl(owner)
{
    auto *box = new QCheckBox;
    box->resize(97, 17);
    SetWidget(box);
    connect(box, &QCheckBox::clicked, this, [this] {
        if (!m_changing)
            RunUserEvent([this] { TControl::Click(); });
    });
    SetTabStop(true);
    SetParent(parent);
}

TCheckBoxState TCheckBox::State() const
{
    auto *box = qobject_cast<QCheckBox *>(Widget());
    if (!box)
        return cbUnchecked;
    switch (box->checkState()) {
    case Qt::Checked: return cbChecked;
    case Qt::PartiallyChecked: return cbGrayed;
    default: return cbUnchecked;
    }
}

void TCheckBox::SetState(TCheckBoxState state)
{
    auto *box = qobject_cast<QCheckBox *>(Widget());
    if (!box || state == State())
        return;
    m_changing = true;
    box->setCheckState(state == cbChecked ? Qt::Checked : state == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
    m_changing = false;
    TControl::Click();
}

void TCheckBox::SetAllowGrayed(bool allow)
{
    m_allowGrayed = allow;
    if (auto *box = qobject_cast<QCheckBox *>(Widget()))
        box->setTristate(allow);
}

void TCheckBox::Click()
{
    if (!Enabled())
        return;
    TCheckBoxState next = cbChecked;
    if (State() == cbChecked)
        next = m_allowGrayed ? cbGrayed : cbUnchecked;
    else if (State() == cbGrayed)
        next = cbUnchecked;
    SetState(next);
}

void TCheckBox::ActionChanged()
{
    TButtonControl::ActionChanged();
    auto *box = qobject_cast<QCheckBox *>(Widget());
    if (!Action() || !box)
        return;
    m_changing = true;
    box->setChecked(Action()->Checked());
    m_changing = false;
}

TRadioButton::TRadioButton(QObject *owner, TWinControl *parent)
    : TButtonControl(owner)
{
    auto *button = new QRadioButton;
    button->resize(113, 17);
    SetWidget(button);
    connect(button, &QRadioButton::clicked, this, [this] {
        if (!m_changing)
            RunUserEvent([this] { TControl::Click(); });
    });
    SetTabStop(true);
    SetParent(parent);
}

bool TRadioButton::Checked() const
{
    auto *button = qobject_cast<QRadioButton *>(Widget());
    return button && button->isChecked();
}

void TRadioButton::SetChecked(bool checked)
{
    auto *button = qobject_cast<QRadioButton *>(Widget());
    if (!button || checked == button->isChecked())
        return;
    m_changing = true;
    if (!checked) {
        // Qt refuses to uncheck an exclusive radio button directly.
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
    } else {
        button->setChecked(true);
    }
    m_changing = false;
    if (checked)
        TControl::Click();
}

void TRadioButton::Click()
{
    if (Enabled())
        SetChecked(true);
}

TButton::TButton(QObject *owner, TWinControl *parent)
    : TButtonControl(owner)
{
    auto *button = new QPushButton;
    button->resize(75, 25);
    button->setAutoDefault(false);
    SetWidget(button);
    connect(button, &QPushButton::clicked, this, [this] { RunUserEvent([this] { Click(); }); });
    SetTabStop(true);
    SetParent(parent);
}

void TButton::SetDefault(bool isDefault)
{
    m_default = isDefault;
    if (auto *button = qobject_cast<QPushButton *>(Widget()))
        button->setDefault(isDefault);
}

void TButton::Click()
{
    if (!Enabled())
        return;
    TCustomForm *form = GetParentForm(this);
    if (!form) {
        TButtonControl::Click();
        return;
    }
    form->BeginModalDefer();
    try {
        form->SetModalResult(m_modalResult);
        TButtonControl::Click();
    } catch (...) {
        form->EndModalDefer();
        throw;
    }
    form->EndModalDefer();
}

// --- Group box ---------------------------------------------------------------

TGroupBox::TGroupBox(QObject *owner, TWinControl *parent)
    : TWinControl(owner)
{
    auto *box = new QGroupBox;
    box->resize(185, 105);
    box->setContentsMargins(2, 15, 2, 2);
    SetWidget(box);
    SetParent(parent);
}

void TGroupBox::ApplyCaption(const QString &caption)
{
    if (auto *box = qobject_cast<QGroupBox *>(Widget()))
        box->setTitle(caption);
}
