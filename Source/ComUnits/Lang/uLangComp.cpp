/*
 * Gives each component of a window an adapter that knows where its texts live, then sends every
 * text through TranslateText, which cuts it into lines and parts and hands each part to
 * OnTranslate. TLang::AddComponents walks the owned components depth first, asks the exclusions
 * and OnFilter about each one and about its action list, menu or data set, and keeps one TLangItem
 * for each component an adapter accepts. TranslateAll then calls each adapter's Apply in the order
 * added. Field, menu, action and check-box adapters read and write their properties directly.
 * Control adapters write their texts back to the control while a translation hook routes the texts
 * meant for that control through HandleMessage, which translates them on the way in.
 */
#include "uLangComp.h"

#include "data/DataSet.h"
#include "data/Field.h"
#include "rtl/Exception.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrls.h"
#include "vcl/Component.h"
#include "vcl/Controls.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include <QRegularExpression>

#include <limits>

namespace {

// A component whose tag equals this value keeps its text: a menu item keeps its caption, and a
// text control is unhooked so that only its hint is translated.
constexpr qint64 kNoTranslateTag = std::numeric_limits<qint32>::max(); // 2147483647

// Tests the class by name, so a descendant of the named class also matches.
bool is(const QObject *component, const char *className)
{
    return InheritsFromClassName(component, QLatin1String(className));
}

// Codes 0 to 32 are the space and the control characters such as tab, CR and LF. translatePart
// cuts them off both ends of a part and puts them back after translation.
bool belowSpace(QChar c) { return c.unicode() < 33; }

// Controls that show a field's value or a data set's rows: their text is
// data, and writing it back would put the data set into edit state.
bool dataBound(const QObject *component)
{
    return is(component, "TDBEdit") || is(component, "TDBMemo") || is(component, "TCustomDBGrid");
}

} // namespace

// --- TComponentExt --------------------------------------------------------------

TComponentExt::TComponentExt(QObject *component, TTranslateFn translate)
    : m_component(component), m_translate(std::move(translate)), m_tag(ComponentTag(component)),
      m_hasHint(HasProperty(component, QStringLiteral("Hint"))),
      m_hasCaption(HasProperty(component, QStringLiteral("Caption"))),
      m_hasText(HasProperty(component, QStringLiteral("Text")))
{
}

TComponentExt::~TComponentExt() = default;

// An adapter is made only for a component with at least one of these properties. TField is the
// exception: CreateAdapter tests for it before calling this.
bool TComponentExt::Accepts(QObject *component)
{
    return HasProperty(component, QStringLiteral("Hint")) || HasProperty(component, QStringLiteral("Caption"))
           || HasProperty(component, QStringLiteral("Text"));
}

// Does nothing once the component is destroyed (the QPointer is then null) or when the component
// lacks the property. An unchanged text is not written back.
void TComponentExt::translateProperty(const char *name)
{
    const QString property = QLatin1String(name);
    if (!m_component || !HasProperty(m_component, property))
        return;
    const QString text = GetPropText(m_component, property);
    const QString translated = translate(text);
    if (translated != text)
        SetPropText(m_component, property, translated);
}

// --- Non-control adapters -----------------------------------------------------

QString TFieldExt::GetText() const
{
    // A field's text is its DisplayLabel rather than a property. It is empty once the field is
    // destroyed.
    auto *field = static_cast<TField *>(m_component.data());
    return field ? field->DisplayLabel() : QString();
}

void TFieldExt::Apply()
{
    auto *field = static_cast<TField *>(m_component.data());
    if (!field)
        return;
    const QString text = field->DisplayLabel();
    const QString translated = translate(text);
    if (translated != text)
        field->SetDisplayLabel(translated);
}

QString TMenuItemExt::GetText() const { return GetPropText(m_component, QStringLiteral("Caption")); }

// The hint is always translated; the caption is translated only when the tag is not
// kNoTranslateTag.
void TMenuItemExt::Apply()
{
    translateProperty("Hint");
    if (m_tag != kNoTranslateTag)
        translateProperty("Caption");
}

QString TCustomActionExt::GetText() const { return GetPropText(m_component, QStringLiteral("Caption")); }

void TCustomActionExt::Apply()
{
    translateProperty("Hint");
    translateProperty("Caption");
}

void TCustomcxCheckBoxExt::Apply()
{
    translateProperty("Hint");
    translateProperty("Caption");
}

// --- Control adapters -----------------------------------------------------------

TConrolExt::TConrolExt(QObject *component, TTranslateFn translate) : TComponentExt(component, std::move(translate))
{
    // Every control adapter casts its component to TControl, so a component of another class is
    // rejected here.
    QEL_ASSERT(is(component, "TControl"), QStringLiteral("TConrolExt.Create: %1(%2) not is TControl")
                                              .arg(component->objectName(), ClassNameOf(component)));
}

TConrolExt::~TConrolExt() = default;

// The whole incoming text goes through the item's function, and so through TranslateText with the
// item's flags.
QString TConrolExt::HandleMessage(TTextKind, const QString &text) { return translate(text); }

// An unhooked adapter does not run the action at all. The holder keeps what SetTranslateHook
// returned, and the new hook passes to it every text not meant for this control, or returns such a
// text unchanged when the holder is empty. Only non-hint texts for this control, and only while
// m_translating is set, go to HandleMessage. The Restore guard puts the held hook back, or clears
// the hook, when the action returns or throws.
void TConrolExt::withHook(const std::function<void()> &action)
{
    if (!m_hooked)
        return;
    QObject *target = m_component;
    auto holder = std::make_shared<TTranslateHook>();
    *holder = SetTranslateHook([this, target, holder](QObject *component, TTextKind kind, const QString &text) {
        if (component == target && m_translating && kind != TTextKind::Hint)
            return HandleMessage(kind, text);
        return *holder ? (*holder)(component, kind, text) : text;
    });
    struct Restore {
        std::shared_ptr<TTranslateHook> previous;
        ~Restore()
        {
            if (*previous)
                SetTranslateHook(*previous);
            else
                ClearTranslateHook();
        }
    } restore{holder};
    action();
}

// The hint is translated directly because the hook lets hints pass. The component is not tested
// for null here, so Apply tests it first.
void TConrolExt::applyHint()
{
    auto *control = static_cast<TControl *>(m_component.data());
    const QString hint = control->Hint();
    const QString translated = translate(hint);
    if (translated != hint)
        control->SetHint(translated);
}

// The Back guard resets m_translating even on an exception, so the hook answers for this control
// only during this call.
void TConrolExt::Apply()
{
    if (!m_component)
        return;
    m_translating = true;
    struct Back {
        bool &flag;
        ~Back() { flag = false; }
    } back{m_translating};
    applyHint();
    withHook([this] { applyTexts(); });
}

TConrolTxtExt::TConrolTxtExt(QObject *component, TTranslateFn translate) : TConrolExt(component, std::move(translate))
{
    // A control is unhooked when it carries the no-translate tag, has neither Caption nor Text, or
    // shows data, since writing a data-bound text back could put its data set into edit state.
    if (m_tag == kNoTranslateTag || !HasText() || dataBound(component))
        Unhook();
}

bool TConrolTxtExt::HasText() const { return m_hasCaption || m_hasText; }

QString TConrolTxtExt::GetText() const
{
    // Caption wins when a control has both properties.
    return GetPropText(m_component, m_hasCaption ? QStringLiteral("Caption") : QStringLiteral("Text"));
}

// Writes the property's own value back. The set passes through the hook installed by withHook,
// which replaces the text with its translation on its way into the control.
void TConrolTxtExt::applyTexts()
{
    const QString property = m_hasCaption ? QStringLiteral("Caption") : QStringLiteral("Text");
    SetPropText(m_component, property, GetPropText(m_component, property));
}

bool TCustomMemoExt::HasText() const { return HasProperty(m_component, QStringLiteral("Lines")); }

QString TCustomMemoExt::HandleMessage(TTextKind kind, const QString &text)
{
    // The translated lines come back joined by CR LF; the widget keeps "\n".
    QString translated = TConrolTxtExt::HandleMessage(kind, text);
    translated.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return translated;
}

void TCustomComboBoxExt::applyTexts()
{
    auto *combo = static_cast<TCustomComboBox *>(m_component.data());
    // The item index is read first and set back last, so the selection ends where it was after the
    // text and every item have been rewritten through the hook.
    const int index = combo->ItemIndex();
    combo->SetText(combo->Text());
    TStrings *items = combo->Items();
    for (int i = 0; i < items->Count(); ++i)
        items->Put(i, items->Get(i));
    combo->SetItemIndex(index);
}

void TCustomListBoxExt::applyTexts()
{
    // TCustomListBoxExt derives from TConrolExt, so TConrolTxtExt's checks never unhook it; only
    // its items are rewritten.
    auto *list = static_cast<TCustomListBox *>(m_component.data());
    const int index = list->ItemIndex();
    TStrings *items = list->Items();
    for (int i = 0; i < items->Count(); ++i)
        items->Put(i, items->Get(i));
    list->SetItemIndex(index);
}

// --- TLangItem ----------------------------------------------------------------

TLangItem::TLangItem(TLang *lang, QObject *component) : m_lang(lang), m_component(component) {}

TLangItem::~TLangItem() = default;

bool TLangItem::CreateAdapter()
{
    QObject *c = m_component;
    if (!c)
        return false;
    // Each adapter's text goes through TranslateText with this item, so the flags set below decide
    // how the text is cut.
    auto fn = [lang = m_lang, this](const QString &text) {
        QString result = text;
        lang->TranslateText(this, result);
        return result;
    };
    std::unique_ptr<TComponentExt> adapter;
    // is() matches descendants, so the more specific classes are tested first, and a class that
    // inherits several of these names gets the first match. TField needs none of the text
    // properties.
    if (is(c, "TField"))
        adapter = std::make_unique<TFieldExt>(c, fn);
    else if (!TComponentExt::Accepts(c))
        return false;
    else if (is(c, "TMenuItem"))
        adapter = std::make_unique<TMenuItemExt>(c, fn);
    else if (is(c, "TAction"))
        adapter = std::make_unique<TCustomActionExt>(c, fn);
    else if (is(c, "TCustomMemo"))
        adapter = std::make_unique<TCustomMemoExt>(c, fn);
    else if (is(c, "TCustomEdit"))
        adapter = std::make_unique<TCustomEditExt>(c, fn);
    else if (is(c, "TCustomComboBox"))
        adapter = std::make_unique<TCustomComboBoxExt>(c, fn);
    else if (is(c, "TCustomListBox"))
        adapter = std::make_unique<TCustomListBoxExt>(c, fn);
    else if (is(c, "TcxCustomCheckBox"))
        adapter = std::make_unique<TCustomcxCheckBoxExt>(c, fn);
    else if (is(c, "TCustomLabel"))
        adapter = std::make_unique<TCustomLabelExt>(c, fn);
    else if (is(c, "TButtonControl"))
        adapter = std::make_unique<TButtonControlExt>(c, fn);
    else if (is(c, "TControl")) {
        // A sheet whose tab is hidden gets no item.
        if (is(c, "TTabSheet") && !static_cast<TTabSheet *>(c)->TabVisible())
            return false;
        adapter = std::make_unique<TConrolTxtExt>(c, fn);
    } else
        return false;
    // The start flags lfComment|lfAccel|lfReserved are 56. A label adds lfParts, giving 58. A memo
    // drops lfAccel and adds lfMultiLine and lfParts, giving 27.
    m_flags = adapter->AdjustFlags(m_flags);
    m_adapter = std::move(adapter);
    return true;
}

// --- TLang --------------------------------------------------------------------

TLang::TLang() = default;

TLang::~TLang() { m_items.clear(); }

TLangItem *TLang::AddItem(QObject *component)
{
    auto item = std::make_unique<TLangItem>(this, component);
    // When no adapter takes the component, the item is destroyed and nothing is added.
    if (!item->CreateAdapter())
        return nullptr;
    m_items.push_back(std::move(item));
    return m_items.back().get();
}

// This is a linear search that returns -1 when no item matches. An item whose component is
// destroyed reports null.
int TLang::IndexOfComponent(const QObject *component) const
{
    for (int i = 0; i < Count(); ++i) {
        if (m_items[i]->Component() == component)
            return i;
    }
    return -1;
}

// Exclusions are tested before OnFilter. OnFilter may also change the flags, and walk then uses
// the changed flags for this component and everything below it.
bool TLang::refused(QObject *component, const QList<QObject *> &exclusions, int &flags)
{
    if (exclusions.contains(component))
        return true;
    if (!OnFilter)
        return false;
    bool skip = false;
    OnFilter(component, skip, flags);
    return skip;
}

bool TLang::relatedRefused(QObject *component, const QList<QObject *> &exclusions)
{
    QObject *related = nullptr;
    if (is(component, "TAction"))
        related = static_cast<TAction *>(component)->ActionList();
    else if (is(component, "TMenuItem")) {
        auto *item = static_cast<TMenuItem *>(component);
        related = item->Parent();
        // A top-level menu item has no parent item, so the popup or main menu that holds it is
        // tested instead.
        if (!related && item->parent() && (is(item->parent(), "TPopupMenu") || is(item->parent(), "TMainMenu")))
            related = item->parent();
    } else if (is(component, "TField"))
        related = static_cast<TField *>(component)->DataSet();
    if (!related)
        return false;
    // Flag changes made by the filter for the related component are discarded.
    int flags = 0;
    return refused(related, exclusions, flags);
}

void TLang::walk(QObject *component, const QList<QObject *> &exclusions, int flags, TLangItem *&last)
{
    if (refused(component, exclusions, flags))
        return;
    // Owned components are added before their owner, so a root that gets an item is the last one
    // added. lwNotRoot is cleared for the children, so with flags 5 the children are added but the
    // root is not.
    if (flags & lwOwned) {
        for (QObject *owned : ComponentsOf(component))
            walk(owned, exclusions, flags & ~lwNotRoot, last);
    }
    if (flags & lwNotRoot)
        return;
    // A component is kept out when its action list, menu or data set is refused.
    if (relatedRefused(component, exclusions))
        return;
    if (TLangItem *item = AddItem(component))
        last = item;
}

TLangItem *TLang::AddComponents(QObject *root, const QList<QObject *> &exclusions, int walkFlags)
{
    TLangItem *last = nullptr;
    if (root)
        walk(root, exclusions, walkFlags, last);
    return last;
}

void TLang::TranslateAll()
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (TComponentExt *adapter = m_items[i]->Adapter())
            adapter->Apply();
    }
}

QString TLang::translatePart(TLangItem *item, const QString &part, quint8 &flags)
{
    TTextDfnInfo info;
    int begin = 0;
    int end = part.size();
    // For example, the part "  &Save " gives Leading "  ", Trailing " " and core "&Save".
    while (begin < end && belowSpace(part.at(begin)))
        ++begin;
    while (end > begin && belowSpace(part.at(end - 1)))
        --end;
    // A part made only of blanks is returned unchanged.
    if (begin == end)
        return part;
    info.Leading = part.left(begin);
    info.Trailing = part.mid(end);
    QString core = part.mid(begin, end - begin);

    // A comment part is shown without its slashes and blanks, and OnTranslate never sees it.
    if ((flags & lfComment) && core.startsWith(QLatin1String("//")))
        return core.mid(2).trimmed();

    // In "&Save" the "&" is found at index 0, so AmpPos is 1 and "Save" is translated. A core of a
    // single character keeps its "&".
    if ((flags & lfAccel) && core.size() > 1) {
        const int amp = core.left(10).indexOf(QLatin1Char('&'));
        if (amp >= 0) {
            info.AmpPos = amp + 1;
            core.remove(amp, 1);
        }
    }
    if (OnTranslate)
        OnTranslate(this, item, core);
    // The "&" goes back at the same index, clipped to the length of the translation. With no
    // OnTranslate set, the part comes back as it was.
    if (info.AmpPos > 0)
        core.insert(std::min<int>(info.AmpPos - 1, core.size()), QLatin1Char('&'));
    return info.Leading + core + info.Trailing;
}

void TLang::TranslateText(TLangItem *item, QString &text)
{
    // A blank text is left as it is, and so is a text the caller passes without an item, apart
    // from the default flags below.
    if (text.trimmed().isEmpty())
        return;
    quint8 flags = item ? item->Flags() : quint8(lfComment | lfAccel);
    const TStrList lines = (flags & lfMultiLine) ? text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))
                                                 : TStrList{text};
    // A one-line text equal to the component's name is kept, so a control that still shows its own
    // name is not translated.
    if (lines.size() == 1 && item && item->Component() && lines.first() == item->Component()->objectName())
        return;

    const QString separator = QStringLiteral(" | ");
    TStrList out;
    for (const QString &line : lines) {
        // Without lfParts, each " | " becomes one space. With it, "A | B" is split into "A" and
        // "B", and the two translations are joined by one space.
        const TStrList parts = (flags & lfParts) ? line.split(separator)
                                                 : TStrList{QString(line).replace(separator, QStringLiteral(" "))};
        TStrList translated;
        for (const QString &part : parts) {
            translated << translatePart(item, part, flags);
            flags &= ~lfAccel; // only the first part of the first line has an "&"
        }
        out << translated.join(QLatin1Char(' '));
    }
    // Lines always come back joined by CR LF, whatever break the input used. TCustomMemoExt turns
    // them back into "\n".
    text = out.join(QStringLiteral("\r\n"));
}
