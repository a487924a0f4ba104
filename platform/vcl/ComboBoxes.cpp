/*
 * Binds combo box items to the TStrings interface through ComboItems, which reads and writes the
 * QComboBox directly. Texts are translated as they come in, and structural edits block the combo's
 * signals so they raise no user events. TCustomComboBox maps ItemIndex, Text and Style onto the
 * same widget; it starts editable, and only user picks or typing run OnSelect or OnChange.
 */
#include "vcl/StdCtrls.h"

#include "vcl/Translation.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// Items of a combo box; item data in Qt::UserRole.
class ComboItems : public TStrings {
public:
    ComboItems(TCustomComboBox *owner, QComboBox *combo)
        : m_owner(owner), m_combo(combo)
    {
    }
    // The QPointer turns null once the combo is destroyed, and the list then reads as empty.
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
        // Blocking signals keeps the insert from running the OnChange handlers.
        const QSignalBlocker block(m_combo);
        const bool keepText = m_combo->isEditable();
        const QString text0 = m_combo->currentText();
        const int current = m_combo->currentIndex();
        // Inserting into an empty combo can make the new item current, so the previous state is
        // checked and restored below.
        m_combo->insertItem(index, TranslateIncoming(m_owner, TTextKind::Item, text), object);
        // A new item does not select itself (Delphi keeps ItemIndex -1).
        if (current < 0) {
            m_combo->setCurrentIndex(-1);
            // setCurrentIndex(-1) can clear an editable box's typed text, so the text read before
            // the insert is written back.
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
    // This raw pointer to the owning combo box is used only for translation.
    TCustomComboBox *m_owner;
    QPointer<QComboBox> m_combo;
};

} // namespace

// --- Combo box ---------------------------------------------------------------

TCustomComboBox::TCustomComboBox(QObject *owner, TWinControl *parent)
    : TWinControl(owner)
{
    auto *combo = new QComboBox;
    // NoInsert stops a typed text from being added as a new item when the user presses Enter.
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->resize(145, 21);
    SetWidget(combo);
    m_items = std::make_unique<ComboItems>(this, combo);
    // activated comes only from user picks, so OnSelect and then OnChange run for those alone.
    connect(combo, &QComboBox::activated, this, [this](int) {
        RunUserEvent([this] {
            OnSelect(this);
            OnChange(this);
        });
    });
    connect(combo, &QComboBox::editTextChanged, this, [this, combo](const QString &) {
        // Only typing marks the line edit modified; texts set from code raise no OnChange.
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
    // For example, with items "Red" and "Blue", item 0 current and "Re" typed, the check above
    // returns -1.
    return c->currentIndex();
}

void TCustomComboBox::SetItemIndex(int index)
{
    QComboBox *c = combo();
    if (!c)
        return;
    const QSignalBlocker block(c);
    // An out-of-range index clears the selection as -1.
    c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
    // An editable box also gets its text cleared, so no stale text suggests an item.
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
    // findText matches the whole text, case-sensitive. A non-editable box with no match shows no
    // item (-1).
    const int index = c->findText(translated);
    if (index >= 0 || !c->isEditable())
        c->setCurrentIndex(index);
    // An editable box shows the exact text, even when it matches no item.
    if (c->isEditable())
        c->setEditText(translated);
}

void TCustomComboBox::SetStyle(TComboBoxStyle style)
{
    m_style = style;
    if (QComboBox *c = combo()) {
        const QSignalBlocker block(c);
        // Changing editability can reset the selection, so the index is read first and restored
        // after.
        const int index = c->currentIndex();
        // csDropDown and csSimple are editable; any other style is not.
        c->setEditable(style == csDropDown || style == csSimple);
        c->setCurrentIndex(index);
    }
}

void TCustomComboBox::Clear()
{
    m_items->Clear();
    // An editable box also gets an empty edit text, so no text is left after the items are gone.
    if (QComboBox *c = combo(); c && c->isEditable())
        c->setEditText(QString());
}
