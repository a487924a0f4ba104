/*
 * Provides the root window that translates itself once, at its first show. The constructor creates
 * the list of components to translate only when application texts need translation.
 * CreateComponents and AddTranslatedComponent fill that list, and TranslateForm, called from
 * DoShow, runs the TLang pass with a filter that lets through only listed components. Afterwards
 * it handles radio items and grid titles, then drops the list so that the pass never runs again.
 * The file also fills the default source table and collects the window's texts for the phrase
 * harvest.
 */
#include "uComBaseForm.h"

#include "Lang/uLangComp.h"
#include "OvxComponents/LocaleFormats.h"
#include "OvxComponents/OvxSources.h"
#include "OvxComponents/ReportSettings.h"
#include "OvxComponents/ScrollDateTime.h"
#include "Pelmora/Pelmora.h"
#include "data/DataSet.h"
#include "data/Field.h"
#include "rtl/HostPaths.h"
#include "uComFunctions.h"
#include "uOvxResLib.h"
#include "uPhraseHarvest.h"
#include "uTrelbyInt.h"
#include "vcl/ActnList.h"
#include "vcl/Classes.h"
#include "vcl/DBGrids.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QMetaProperty>
#include <QStyleOptionHeader>
#include <QTableView>

#include <algorithm>

namespace {

constexpr TShortCut TrelbyShortCut = 24699; // Ctrl+Shift+F12

// A text that went through translation already: the package's text in the
// user's language, or a text marked "?" (the tables lack it) or "!" (its
// translation is the text itself). A text is translated once: a window
// that shows a text its code translated, and then runs its translation pass
// over the control, must not mark it again ("??...").
bool AlreadyTranslated(const QString &text)
{
    if (IsOwnLangText(text))
        return true;
    const bool marked = text.startsWith(QLatin1Char('?')) || text.startsWith(QLatin1Char('!'));
    // A lone "?" or "!" is treated as ordinary text, not as a mark.
    return marked && text.size() > 1;
}

QString MarkTranslation(const QString &text, const QString &translated)
{
    // Examples: no translation found gives "?text"; a translation equal to the text gives "!text";
    // anything else is returned unmarked.
    if (translated.isEmpty())
        return QStringLiteral("?") + text;
    if (translated == text)
        return QStringLiteral("!") + text;
    return translated;
}

// The translation applies only when the user's language needs it: for a
// Russian user the package leaves texts as they are.
QString TranslateAppTextRule(const QString &text)
{
    // Texts without high characters are returned unchanged, and so are texts that are already
    // marked.
    if (!NeedAppTranslation() || !HasHighChars(text) || AlreadyTranslated(text))
        return text;
    return MarkTranslation(text, TranslateAppText(text));
}

QString TranslateRepTextRule(const QString &text)
{
    // Report texts skip the high-character check the application rule makes.
    if (!NeedRepTranslation() || AlreadyTranslated(text))
        return text;
    return MarkTranslation(text, TranslateRepText(text));
}

bool HasProperty(const QObject *object, const char *name)
{
    return object->metaObject()->indexOfProperty(name) >= 0;
}

QString ReadText(const QObject *object, const char *name)
{
    const QVariant value = object->property(name);
    return value.canConvert<QString>() ? value.toString() : QString();
}

void AddPhrase(QStringList &phrases, const QString &text)
{
    // The text is checked before trimming; only the trimmed form is stored.
    if (HasHighChars(text))
        phrases << text.trimmed();
}

void CollectControlPhrases(const TWinControl *parent, QStringList &phrases)
{
    for (const QPointer<TControl> &control : parent->ControlList()) {
        // These controls are skipped together with their children, because the continue also skips
        // the recursion below.
        if (!control || control->InheritsFrom(QStringLiteral("TReportSettings")) ||
            control->InheritsFrom(QStringLiteral("TScrollDateTime")))
            continue;
        for (const char *name : {"Caption", "Hint", "Text"})
            if (HasProperty(control, name))
                AddPhrase(phrases, ReadText(control, name));
        for (const char *name : {"Hints", "Items", "Lines"})
            if (HasProperty(control, name))
                for (const QString &line : control->property(name).toStringList())
                    AddPhrase(phrases, line);
        if (auto *grid = qobject_cast<TCustomDBGrid *>(control.data()))
            for (int i = 0; i < grid->Columns()->Count(); ++i)
                AddPhrase(phrases, grid->Columns()->Items(i)->Title()->Caption());
        if (auto *winControl = qobject_cast<TWinControl *>(control.data()))
            CollectControlPhrases(winControl, phrases);
    }
}

// A translated title can be longer than the column the window sized for the
// Russian one: the column grows to show it whole.
void WidenForTitle(TCustomDBGrid *grid, TColumn *column)
{
    auto *table = qobject_cast<QTableView *>(grid->Widget());
    if (!table || !column->Visible())
        return;
    QHeaderView *header = table->horizontalHeader();
    QStyleOptionHeader option;
    option.initFrom(header);
    option.text = column->TitleText();
    option.orientation = Qt::Horizontal;
    // Room for the sort arrow is added only when the header shows one.
    if (header->isSortIndicatorShown())
        option.sortIndicator = QStyleOptionHeader::SortDown;
    const int needed = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width();
    // The column only grows; a wider column is left as it is.
    if (needed > column->Width())
        column->SetWidth(needed);
}

} // namespace

QString TranslateAppTextOf(const QString &text)
{
    return TranslateAppTextRule(text);
}

QString TranslateRepTextOf(const QString &text)
{
    return TranslateRepTextRule(text);
}

TComBaseForm::TComBaseForm(QObject *owner) : TVariantForm(owner)
{
    m_translationFlags = (NeedAppTranslation() ? tfAppTexts : 0) | (NeedRepTranslation() ? tfRepTexts : 0);
    // Without application translation the list stays null, so AddTranslatedComponent stores
    // nothing and TranslateForm returns at once.
    if (AppTranslation())
        m_translateList = std::make_unique<std::vector<QPointer<QObject>>>();
}

TComBaseForm::~TComBaseForm() = default;

void TComBaseForm::CreateComponents()
{
    // A window is named after its class without the "T", as its resource names it.
    if (Name().isEmpty()) {
        // For example, "ns::TMainForm" gives "MainForm"; a class name without a leading T is used
        // whole.
        QString name = QString::fromLatin1(metaObject()->className()).section(QStringLiteral("::"), -1);
        if (name.startsWith(QLatin1Char('T')))
            name.remove(0, 1);
        SetName(name);
    }
    SetColor(clBtnFace);
    OvxSourcesReference = new TOvxSourcesReference(this);
    OvxSourcesReference->SetName(QStringLiteral("OvxSourcesReference"));
    ActionList1 = new TActionList(this);
    ActionList1->SetName(QStringLiteral("ActionList1"));
    acTrelbyExist = new TAction(this);
    acTrelbyExist->SetName(QStringLiteral("acTrelbyExist"));
    acTrelbyExist->SetActionList(ActionList1);
    acTrelbyExist->SetShortCut(TrelbyShortCut);
    acTrelbyExist->OnExecute = TNotifyEvent(this, [this](QObject *sender) { acTrelbyExistExecute(sender); });
    OnClose = TCloseEvent(this, [this](QObject *sender, TCloseAction &action) { FormClose(sender, action); });
    OnCreate = TNotifyEvent(this, [this](QObject *sender) { FormCreate(sender); });
    OnDestroy = TNotifyEvent(this, [this](QObject *sender) { FormDestroy(sender); });
    OnShow = TNotifyEvent(this, [this](QObject *sender) { FormShow(sender); });
}

void TComBaseForm::InitForm()
{
    if (uOvxResLib::OvxResHandle())
        LoadGlyphs();
    SetCaptions();
}

void TComBaseForm::SetCaptions()
{
    // The table is owned by the application object, not by this window.
    m_defSources = new TOvxDefSources(Application());
    InitSources(m_defSources);
    OvxSourcesReference->SetSources(m_defSources);
    // The source reference joins the first translation pass.
    AddTranslatedComponent(OvxSourcesReference);
}

void TComBaseForm::FormCreate(QObject *)
{
    m_closing = false;
    m_phrases.clear();
    applyToControls(this);
}

// Every control with a source reference gets the window's; controls with a
// date format take the locale's date, time or date-time format.
void TComBaseForm::applyToControls(TWinControl *parent)
{
    for (const QPointer<TControl> &control : parent->ControlList()) {
        if (!control)
            continue;
        if (HasProperty(control, "SourceReference")) {
            control->setProperty("SourceReference", QVariant::fromValue<QObject *>(OvxSourcesReference));
            if (control->InheritsFrom(QStringLiteral("TScrollDateTime")))
                AddTranslatedComponent(control);
        }
        if (HasProperty(control, "Format") && HasProperty(control, "Date")) {
            // The format is upper-cased before the checks: "dd.mm.yyyy" has no H and takes the
            // date format, "hh:nn" takes the time format, and a format with both H and D takes the
            // date-time format.
            const QString format = ReadText(control, "Format").toUpper();
            const bool hasH = format.contains(QLatin1Char('H'));
            const bool hasD = format.contains(QLatin1Char('D'));
            QString locale;
            if (!hasH)
                locale = GetLocaleDateFormat();
            else if (!hasD)
                locale = GetLocaleTimeFormat();
            else
                locale = GetLocaleDateTimeFormat();
            control->setProperty("Format", locale);
        }
        if (auto *winControl = qobject_cast<TWinControl *>(control.data()))
            applyToControls(winControl);
    }
}

void TComBaseForm::FormClose(QObject *, TCloseAction &)
{
    m_closing = true;
}

void TComBaseForm::FormDestroy(QObject *)
{
    m_phrases.clear();
}

void TComBaseForm::FormShow(QObject *) {}

void TComBaseForm::DoShow()
{
    TVariantForm::DoShow();
    // A window that is closing while it is shown is not translated.
    if (!m_closing)
        TranslateForm();
}

QString TComBaseForm::TranslateText(const QString &text) const
{
    return TranslateAppTextRule(text);
}

QString TComBaseForm::TranslateRepText(const QString &text) const
{
    return TranslateRepTextRule(text);
}

void TComBaseForm::AddTranslatedComponent(QObject *component)
{
    if (m_translateList && component)
        m_translateList->push_back(component);
}

void TComBaseForm::LeaveUntranslated(QObject *component)
{
    // Erasing an absent component does nothing.
    if (m_translateList)
        std::erase(*m_translateList, component);
}

void TComBaseForm::TranslateComponent(QObject *component, int mode)
{
    if (!AppTranslation() || !component)
        return;
    // A listed component leaves the list when it is first asked about; the
    // walk asks again about the action list of an action and the menu of a
    // menu item, which must get the same answer.
    std::vector<QObject *> accepted;
    TLang lang;
    lang.OnFilter = TLangFilterEvent(this, [this, &accepted](QObject *candidate, bool &skip, int &) {
        // The window itself always passes the filter, so the walk reaches its children.
        if (!m_translateList || candidate == this) {
            skip = false;
            return;
        }
        auto &list = *m_translateList;
        const auto it = std::find(list.begin(), list.end(), candidate);
        if (it != list.end()) {
            // A listed component is moved into accepted the first time it is asked about, so the
            // next time it is found there and gets the same answer.
            list.erase(it);
            accepted.push_back(candidate);
        }
        // Components that are not listed are skipped, so the pass translates only what was
        // registered.
        skip = std::find(accepted.begin(), accepted.end(), candidate) == accepted.end();
    });
    lang.OnTranslate = TLangTranslateEvent(this, [this](TLang *, TLangItem *, QString &text) {
        text = TranslateText(text);
    });
    lang.AddComponents(component, {}, mode);
    lang.TranslateAll();
    // The pass above covers captions; the texts of radio items and grid titles are translated only
    // for accepted components.
    for (QObject *object : accepted) {
        if (auto *group = qobject_cast<TCustomRadioGroup *>(object))
            TranslateRadioItems(group);
        else if (auto *grid = qobject_cast<TCustomDBGrid *>(object))
            TranslateGridTitles(grid);
    }
}

// A grid's column titles: a title set on the column, else the label of the
// column's field (the grid shows it and the grid report heads its column
// with it). The cells are data and stay as they are.
void TComBaseForm::TranslateGridTitles(TCustomDBGrid *grid) const
{
    TDBGridColumns *columns = grid->Columns();
    for (int i = 0; i < columns->Count(); ++i) {
        TColumn *column = columns->Items(i);
        if (!column->Title()->Caption().isEmpty()) {
            column->Title()->SetCaption(TranslateText(column->Title()->Caption()));
            continue;
        }
        TField *field = column->Field();
        // Without a title, the field's DisplayLabel is translated and written back only when it
        // changed.
        const QString label = field ? TranslateText(field->DisplayLabel()) : QString();
        if (field && label != field->DisplayLabel())
            field->SetDisplayLabel(label);
    }
    // Columns are widened after every title is set, so each width fits the final text.
    for (int i = 0; i < columns->Count(); ++i)
        WidenForTitle(grid, columns->Items(i));
}

// The items of a radio group are the texts of its buttons; the group keeps
// its chosen item.
void TComBaseForm::TranslateRadioItems(TCustomRadioGroup *group) const
{
    TStrings *items = group->Items();
    for (int i = 0; i < items->Count(); ++i) {
        const QString translated = TranslateText(items->Strings(i));
        // An item is written only when its text changed.
        if (translated != items->Strings(i))
            items->Put(i, translated);
    }
}

void TComBaseForm::TranslateForm()
{
    if (!AppTranslation() || !m_translateList)
        return;
    // The list is reset when this function returns, by any path, so a second call returns at the
    // top. The filter still uses the list during the pass.
    struct TListRelease {
        std::unique_ptr<std::vector<QPointer<QObject>>> &list;
        ~TListRelease() { list.reset(); }
    } release{m_translateList};
    // Mode 5 is used when SetExtendedTranslation was called, mode 1 otherwise.
    TranslateComponent(this, m_extendedTranslation ? (lwOwned | lwNotRoot) : lwOwned);
    AfterTranslate();
}

void TComBaseForm::InitSources(TOvxDefSources *sources)
{
    static const std::pair<int, const TResString *> entries[] = {
        {101, &rstr_fmtmsg_ErrorText},
        {102, &rstrFldrNotExsts},
        {103, &rstr_fmtcnf_CreteFldr},
        {104, &rstr_fmtmsg_FldrNotExsts},
        {105, &rstr_fmtmsg_FldrNotCrtd},
        {106, &rstr_msg_CheckNameIsCorrect},
        {107, &rstr_fmtmsg_EnableValueRange},
        {108, &rstrAutoPrint},
        {109, &rstrInCopies},
        {110, &rstrPrinter},
        {111, &rstrUseCurrentRecord},
        {112, &rstrFormUnderNewName},
        {113, &rstrSaveUnderNewName},
        {114, &rstrFldrSaveReport},
        {115, &rstrFldrSendReport},
        {116, &rstr_cnf_FldrSendToChange},
        {117, &rstr_act_FldrSendChange},
        {118, &rstrAtFixedAddr},
        {119, &rstrAddresseeSubFldr},
        {121, &rstrIncorrectSymbols},
        {122, &rstrIncorrectSymbolsInTitle},
        {123, &rstr_to_Open},
        {124, &rstr_to_Create},
        {125, &rstr_to_Minimize},
        {126, &rstr_to_Maximaze},
        {127, &rstr_to_View},
        {128, &rstr_act_SavingInFile},
        {129, &rstrSendingEMail},
        {130, &rstr_to_FldrOpenCrtd},
        {131, &rstr_to_Clear},
        {132, &rstr_to_Choice},
        {133, &rstr_act_SelectOfFldr},
        {134, &rstr_to_SelectFldr},
        {135, &rstr_to_DeSelectFldr},
        {136, &rstrSearch},
        {137, &rstr_fmtmsg_ImpossibleDatasForFinding},
        {138, &rstr_msg_SearchFieldIsNotSelected},
        {139, &rstrDay},
        {140, &rstrMonth},
        {141, &rstrYar},
        {142, &rstr_subdir_sending_report},
        {143, &rstr_addresse_subdir},
        {144, &rstr_subdir_save_report},
        {145, &rstrQuarter},
    };
    // The table of entries is built even for a null argument, but nothing is written.
    if (!sources)
        return;
    for (const auto &[number, res] : entries)
        sources->SetEntry(number, ResStr(*res));
    const QString blue = QString::number(16711680);
    // Entries 98 and 99 get the same value.
    sources->SetEntry(98, blue);
    sources->SetEntry(99, blue);
}

QStringList TComBaseForm::CollectPhrases() const
{
    QStringList phrases;
    AddPhrase(phrases, Caption());
    CollectControlPhrases(this, phrases);
    for (const QString &phrase : m_phrases)
        phrases << phrase.trimmed();
    // Empty phrases are dropped, and sorting puts duplicates side by side before removeDuplicates.
    phrases.removeAll(QString());
    phrases.sort();
    phrases.removeDuplicates();
    return phrases;
}

void TComBaseForm::acTrelbyExistExecute(QObject *)
{
    const QString trelby = JoinPath({HostExeDir(), QStringLiteral("Trelby.so")});
    // Nothing happens when the library is absent next to the executable.
    if (!QFileInfo::exists(trelby))
        return;
    ShowMessage(TranslateText(QStringLiteral("Библиотека \"%1\" загружена")).arg(trelby));
    // Harvesting runs only for a Russian user language; other languages get a message and stop.
    if (GetUserAppLangId() != LANG_RUSSIAN) {
        ShowMessage(TranslateText(QStringLiteral("Запустите русскую версию!")));
        return;
    }
    // The module is found by the address of a function in this code, so the harvest goes to the
    // module that contains it, under the window's class name.
    HarvestPhrases(ModuleFilePath(reinterpret_cast<const void *>(&TranslateAppTextOf)),
                   QString::fromLatin1(metaObject()->className()), CollectPhrases());
    ShowMessage(QStringLiteral("Слова скопированы"));
}
