/*
 * Checks how TLang translates the texts of components under one owner. AddComponents gathers items
 * under flags, exclusions and an optional filter. TranslateAll then hands each text, or each part
 * of it, to OnTranslate and writes the result back. The fixture builds named components under a
 * shared owner, and its handler records every piece it receives and replaces pieces found in a
 * small dictionary. The tests pin the handling of parts, accelerator ampersands, comment prefixes,
 * padding, list lines, hints, tags, data-bound controls, hidden tabs and the text hook.
 */
#include "uLangComp.h"

#include "CoreATestSupport.h"
#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "rtl/Exception.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGrids.h"
#include "vcl/Component.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/Translation.h"

#include <gtest/gtest.h>

#include <QMap>

#include <memory>

namespace {

// A window with controls; OnTranslate upper-cases known words and records
// every piece it is handed.
class LangCompTest : public ::testing::Test {
protected:
    // The owner holds every component made by make and frees them with the fixture.
    LangCompTest() : owner(std::make_unique<TComponent>())
    {
        dictionary = {{"Total", "Itogo"}, {"Sum", "Summa"}, {"Open", "Otkryt"}, {"&Open", "&Otkryt"},
                      {"Word", "Slovo"}, {"one", "odin"}, {"two", "dva"}, {"three", "tri"},
                      {"Hint", "Podskazka"}, {"Item", "Punkt"}, {"Page", "Stranica"}, {"Label", "Metka"}};
    }

    // Creates a component of type T owned by the fixture's owner and names it, so the owner frees
    // it.
    template <typename T>
    T *make(const char *name)
    {
        auto *c = new T(owner.get());
        c->SetName(QString::fromLatin1(name));
        return c;
    }

    // Builds a fresh TLang on each call, so handlers and items never carry over between
    // translations, while pieces keeps growing across calls.
    void translate(int flags = lwOwned | lwNotRoot, const QList<QObject *> &exclusions = {})
    {
        TLang lang;
        // Records the exact text received before replacing it, so tests can see what was stripped
        // or split.
        lang.OnTranslate = TLangTranslateEvent(this, [this](TLang *, TLangItem *, QString &text) {
            pieces << text;
            const auto it = dictionary.find(text);
            if (it != dictionary.end())
                text = it.value();
        });
        // The filter is installed only when a test has set one.
        if (filter)
            lang.OnFilter = filter;
        lang.AddComponents(owner.get(), exclusions, flags);
        lang.TranslateAll();
    }

    std::unique_ptr<TComponent> owner;
    QMap<QString, QString> dictionary;
    QStringList pieces;
    TLangFilterEvent filter;
};

TEST_F(LangCompTest, LabelPartsAccelAndComments)
{
    auto *parts = make<TLabel>("Parts");
    parts->SetCaption(QStringLiteral("Total | Sum"));
    auto *button = make<TButton>("Button1");
    button->SetCaption(QStringLiteral("&Word"));
    auto *edit = make<TEdit>("Edit1");
    edit->SetText(QStringLiteral("&Open"));
    auto *comment = make<TLabel>("Comment");
    comment->SetCaption(QStringLiteral("//Word"));
    auto *padded = make<TLabel>("Padded");
    padded->SetCaption(QStringLiteral("  Sum  "));
    auto *named = make<TLabel>("Label");
    named->SetCaption(QStringLiteral("Label"));
    translate();

    // A label's " | " separates parts that are translated one by one and joined by a single space.
    EXPECT_EQ(parts->Caption(), QStringLiteral("Itogo Summa"));
    // The ampersand is removed before lookup ("Word") and put back afterwards.
    EXPECT_EQ(button->Caption(), QStringLiteral("&Slovo"));
    EXPECT_EQ(edit->Text(), QStringLiteral("&Otkryt")); // handed whole, "&" included
    // The "//" prefix is removed and the rest is kept untranslated.
    EXPECT_EQ(comment->Caption(), QStringLiteral("Word"));
    // Surrounding blanks are kept, and only "Sum" is looked up.
    EXPECT_EQ(padded->Caption(), QStringLiteral("  Summa  "));
    // A caption equal to the component's name is never handed over.
    EXPECT_EQ(named->Caption(), QStringLiteral("Label"));
    EXPECT_TRUE(pieces.contains(QStringLiteral("Word")));
    EXPECT_TRUE(pieces.contains(QStringLiteral("&Open")));
    EXPECT_FALSE(pieces.contains(QStringLiteral("Label")));
    EXPECT_EQ(pieces.count(QStringLiteral("Word")), 1); // the comment's word never reached OnTranslate
}

TEST_F(LangCompTest, AccelPositionAndPartsWithoutPartFlag)
{
    dictionary.insert(QStringLiteral("Save as"), QStringLiteral("Sohranit kak"));
    dictionary.insert(QStringLiteral("A B"), QStringLiteral("X Y"));
    auto *button = make<TButton>("Btn");
    button->SetCaption(QStringLiteral("Save &as"));
    auto *other = make<TButton>("Btn2");
    other->SetCaption(QStringLiteral("A | B")); // not a label: one part, " | " becomes a blank
    translate();
    // The "&" goes back at the same character index, not before the same letter: after "Save " it
    // sat at index 5, so it lands after "Sohra".
    EXPECT_EQ(button->Caption(), QStringLiteral("Sohra&nit kak"));
    EXPECT_EQ(other->Caption(), QStringLiteral("X Y"));
}

TEST_F(LangCompTest, MemoLinesComboAndListItems)
{
    // Memo lines and combo and list items are handed over one line at a time.
    auto *memo = make<TMemo>("Memo1");
    memo->Lines()->Assign(QStringList{"one", "two", "three"});
    auto *combo = make<TComboBox>("Combo1");
    combo->Items()->Assign(QStringList{"Item", "Word"});
    combo->SetItemIndex(1);
    auto *list = make<TListBox>("List1");
    list->Items()->Assign(QStringList{"Sum", "Total"});
    translate();

    EXPECT_EQ(memo->Lines()->ToStringList(), (QStringList{"odin", "dva", "tri"}));
    EXPECT_TRUE(pieces.contains(QStringLiteral("one")) && pieces.contains(QStringLiteral("three")));
    EXPECT_EQ(combo->Items()->ToStringList(), (QStringList{"Punkt", "Slovo"}));
    // The combo keeps its selected index through the rewrite of its items.
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(list->Items()->ToStringList(), (QStringList{"Summa", "Itogo"}));
}

TEST_F(LangCompTest, HintsMenusActionsFieldsAndTheNoTranslateTag)
{
    auto *label = make<TLabel>("L1");
    label->SetCaption(QStringLiteral("Sum"));
    label->SetHint(QStringLiteral("Hint"));
    auto *kept = make<TLabel>("Kept");
    kept->SetCaption(QStringLiteral("Sum"));
    kept->SetHint(QStringLiteral("Hint"));
    // The tag 2147483647 keeps the caption as it is, while the hint is still translated.
    kept->SetTag(2147483647);
    auto *item = make<TMenuItem>("Mi1");
    item->SetCaption(QStringLiteral("Open"));
    item->SetHint(QStringLiteral("Hint"));
    auto *tagged = make<TMenuItem>("Mi2");
    tagged->SetCaption(QStringLiteral("Open"));
    tagged->SetHint(QStringLiteral("Hint"));
    tagged->SetTag(2147483647);
    auto *action = make<TAction>("Act1");
    action->SetCaption(QStringLiteral("Total"));
    action->SetHint(QStringLiteral("Hint"));
    auto *ds = new TClientDataSet(owner.get());
    ds->setObjectName(QStringLiteral("Ds"));
    ds->FieldDefs().Add(QStringLiteral("SUMMA"), ftInteger);
    ds->CreateDataSet();
    ds->FieldByName(QStringLiteral("SUMMA"))->SetDisplayLabel(QStringLiteral("Sum"));
    translate();

    EXPECT_EQ(label->Hint(), QStringLiteral("Podskazka"));
    EXPECT_EQ(kept->Caption(), QStringLiteral("Sum"));
    EXPECT_EQ(kept->Hint(), QStringLiteral("Podskazka"));
    EXPECT_EQ(item->Caption(), QStringLiteral("Otkryt"));
    EXPECT_EQ(item->Hint(), QStringLiteral("Podskazka"));
    EXPECT_EQ(tagged->Caption(), QStringLiteral("Open"));
    EXPECT_EQ(tagged->Hint(), QStringLiteral("Podskazka"));
    EXPECT_EQ(action->Caption(), QStringLiteral("Itogo"));
    EXPECT_EQ(action->Hint(), QStringLiteral("Podskazka"));
    // The field's display label is checked only when fields appear among the data set's
    // components.
    if (ComponentsOf(ds).empty())
        GTEST_SKIP() << "fields are not listed as the data set's components";
    EXPECT_EQ(ds->FieldByName(QStringLiteral("SUMMA"))->DisplayLabel(), QStringLiteral("Summa"));
}

// Data-bound controls and grids show data: only their hints are translated,
// their values are never handed over nor written back, and the data set
// stays in browse state.
TEST_F(LangCompTest, DataBoundControlsKeepTheirValuesAndTheDataSetStaysInBrowse)
{
    auto *ds = new TClientDataSet(owner.get());
    ds->setObjectName(QStringLiteral("Clients"));
    ds->FieldDefs().Add(QStringLiteral("ADDRESS"), ftString, 40);
    ds->CreateDataSet();
    ds->AppendRecord({QStringLiteral("Total")});
    ds->First();
    auto *source = new TDataSource(owner.get());
    source->setObjectName(QStringLiteral("Source"));
    source->SetDataSet(ds);
    auto *edit = make<TDBEdit>("AddressEdit");
    edit->SetDataSource(source);
    edit->SetDataField(QStringLiteral("ADDRESS"));
    edit->SetHint(QStringLiteral("Hint"));
    auto *memo = make<TDBMemo>("AddressMemo");
    memo->SetDataSource(source);
    memo->SetDataField(QStringLiteral("ADDRESS"));
    auto *grid = make<TDBGrid>("Grid");
    grid->SetDataSource(source);
    // Confirms the edit shows the field value before translation, so the checks below mean
    // something.
    ASSERT_EQ(edit->Text(), QStringLiteral("Total"));
    translate();

    // The data set stays in browse state, so nothing opened it for editing, and the field text
    // never reached OnTranslate.
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ADDRESS"))->AsString(), QStringLiteral("Total"));
    EXPECT_EQ(edit->Text(), QStringLiteral("Total"));
    EXPECT_EQ(memo->LinesList(), QStringList{QStringLiteral("Total")});
    EXPECT_FALSE(pieces.contains(QStringLiteral("Total"))) << pieces.join(u'|').toStdString();
    EXPECT_EQ(edit->Hint(), QStringLiteral("Podskazka"));
}

TEST_F(LangCompTest, HiddenTabSheetExclusionsAndFilter)
{
    auto *pages = make<TPageControl>("Pages");
    auto *shown = make<TTabSheet>("Shown");
    shown->SetPageControl(pages);
    shown->SetCaption(QStringLiteral("Page"));
    auto *hidden = make<TTabSheet>("Hidden");
    hidden->SetPageControl(pages);
    hidden->SetCaption(QStringLiteral("Page"));
    hidden->SetTabVisible(false);
    auto *excluded = make<TLabel>("Excluded");
    excluded->SetCaption(QStringLiteral("Sum"));
    auto *filtered = make<TLabel>("Filtered");
    filtered->SetCaption(QStringLiteral("Sum"));
    // The filter sets skip only for the filtered label.
    filter = TLangFilterEvent(this, [filtered](QObject *c, bool &skip, int &) { skip = c == filtered; });
    // The excluded label is passed in the exclusions list, and the sheet with a hidden tab is left
    // as it is.
    translate(lwOwned | lwNotRoot, {excluded});

    EXPECT_EQ(shown->Caption(), QStringLiteral("Stranica"));
    EXPECT_EQ(hidden->Caption(), QStringLiteral("Page"));
    EXPECT_EQ(excluded->Caption(), QStringLiteral("Sum"));
    EXPECT_EQ(filtered->Caption(), QStringLiteral("Sum"));
}

TEST_F(LangCompTest, TranslationLeavesTheHookAsItWas)
{
    auto *label = make<TLabel>("L1");
    label->SetCaption(QStringLiteral("Sum"));
    // No text hook is installed outside a translation, and TLang removes its own hook when done.
    EXPECT_FALSE(HasTranslateHook());
    translate();
    EXPECT_FALSE(HasTranslateHook());
    // Other controls' texts set during a translation still pass the outer hook.
    TTranslateHookScope outer([](QObject *, TTextKind, const QString &t) { return t + QStringLiteral("!"); });
    // Texts set while the outer hook is installed pass through it, which appends "!". TLang must
    // put this hook back after translating rather than clearing it.
    label->SetCaption(QStringLiteral("Total"));
    EXPECT_EQ(label->Caption(), QStringLiteral("Total!"));
    translate();
    EXPECT_TRUE(HasTranslateHook());
    // The outer hook is still active after the second translation.
    EXPECT_EQ(TranslateIncoming(nullptr, TTextKind::Caption, QStringLiteral("x")), QStringLiteral("x!"));
}

TEST_F(LangCompTest, TranslateTextRulesAndAddComponentsResult)
{
    auto *label = make<TLabel>("L1");
    TLang lang;
    QStringList seen;
    lang.OnTranslate = TLangTranslateEvent(&seen, [&](TLang *, TLangItem *, QString &t) {
        seen << t;
        t = t.toUpper();
    });
    // AddComponents returns the last item added; with one label, that is item 0.
    TLangItem *last = lang.AddComponents(owner.get(), {}, lwOwned | lwNotRoot);
    ASSERT_EQ(last, lang.GetItem(0));
    EXPECT_EQ(lang.IndexOfComponent(label), 0);
    // A label gets comment, accelerator, reserved and parts handling.
    EXPECT_EQ(last->Flags(), lfComment | lfAccel | lfReserved | lfParts);

    // Whitespace-only text comes back untouched.
    QString text = QStringLiteral("   ");
    lang.TranslateText(last, text);
    EXPECT_EQ(text, QStringLiteral("   "));
    text = QStringLiteral("a |  | b");
    lang.TranslateText(last, text);
    // Parts "a", "" and "b" are joined with single spaces, so the empty part leaves two blanks.
    EXPECT_EQ(text, QStringLiteral("A  B")); // the empty part stays empty
    text = QStringLiteral("x&y | &z");
    lang.TranslateText(last, text);
    // Accelerator handling applies to the first part only: "xy" is looked up there, while "&z" is
    // handed over with its ampersand.
    EXPECT_EQ(text, QStringLiteral("X&Y &Z")); // only the first part loses its "&"
    EXPECT_TRUE(seen.contains(QStringLiteral("xy")));
    EXPECT_TRUE(seen.contains(QStringLiteral("&z")));
    text = QStringLiteral("&");
    lang.TranslateText(last, text);
    EXPECT_EQ(text, QStringLiteral("&")); // one character: no accelerator handling
}

TEST(LangCompAssertTest, ControlAdapterForANonControl)
{
    TComponent plain;
    plain.SetName(QStringLiteral("Plain"));
    try {
        // The adapter's constructor asserts that the component is a control, and its message names
        // the component and its class.
        TConrolTxtExt adapter(&plain, nullptr);
        FAIL();
    } catch (const EAssertionFailed &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("TConrolExt.Create: Plain(TComponent) not is TControl")))
            << e.message().toStdString();
    }
}

} // namespace
