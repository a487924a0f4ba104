#include "vcl/StdCtrls.h"

#include "vcl/ActnList.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/Translation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTextBlock>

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
        QEL_ASSERT(index >= 0 && index <= Count(), QStringLiteral("TStrings.Insert: List index out of bounds (%1)").arg(index));
        QStringList lines = all();
        lines.insert(index, TranslateIncoming(m_owner, TTextKind::Line, text));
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

private:
    QStringList all() const
    {
        QStringList lines;
        for (int i = 0; i < Count(); ++i)
            lines << Get(i);
        return lines;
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
    if (QLabel *l = label()) {
        l->setText(StripHotkey(caption));
        if (m_autoSize && !m_wordWrap && Align() == alNone)
            l->resize(l->sizeHint());
    }
}

void TCustomLabel::SetAlignment(TAlignment alignment)
{
    m_alignment = alignment;
    if (QLabel *l = label())
        l->setAlignment(toQtAlignment(alignment));
}

void TCustomLabel::SetWordWrap(bool wrap)
{
    m_wordWrap = wrap;
    if (QLabel *l = label())
        l->setWordWrap(wrap);
}

void TCustomLabel::SetAutoSize(bool autoSize)
{
    m_autoSize = autoSize;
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
    if (auto *l = qobject_cast<QLabel *>(Widget()))
        l->setText(StripHotkey(caption));
}

// --- Edits -------------------------------------------------------------------

TCustomEdit::TCustomEdit(QObject *owner)
    : TWinControl(owner)
{
}

QLineEdit *TCustomEdit::lineEdit() const { return qobject_cast<QLineEdit *>(Widget()); }

void TCustomEdit::bindLineEdit(QLineEdit *edit)
{
    connect(edit, &QLineEdit::textChanged, this, [this] { DoChange(); });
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
    m_maxLength = std::max(0, maxLength);
    if (QLineEdit *edit = lineEdit())
        edit->setMaxLength(m_maxLength > 0 ? m_maxLength : 32767);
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

void TCustomMemo::SetLinesList(const QStringList &lines) { m_lines->Assign(lines); }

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
}

TCustomListBox::TCustomListBox(QObject *owner, TWinControl *parent)
    : TWinControl(owner)
{
    auto *list = new QListWidget;
    list->resize(121, 97);
    list->setItemDelegate(new ListDelegate(this, list));
    SetWidget(list);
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
