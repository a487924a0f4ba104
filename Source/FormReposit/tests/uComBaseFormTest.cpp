/*
 * Tests for the translating base window and the design window. Each test may set the user's
 * language through a scope object, builds a window with CreateForm, checks how its texts are
 * translated, collected or stored, and frees it with Free. The two test window classes first
 * create their controls in CreateComponents, then register them for translation in SetCaptions.
 * The first showing runs the translation pass and then AfterTranslate. Phrase harvesting is
 * checked in memory through CollectPhrases, and in the translation database opened through an
 * Oracle-style session.
 */
#include "uComBaseForm.h"
#include "uDesignForm.h"
#include "uPhraseHarvest.h"

#include "OvxComponents/OvxSources.h"
#include "Pelmora/Pelmora.h"
#include "ora/OraSession.h"
#include "rtl/HostPaths.h"
#include "vcl/ActnList.h"
#include "vcl/Buttons.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "vcl/WindowDriver.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Sets the user's language for one test.
class LanguageScope {
public:
    explicit LanguageScope(int langId) { SetUserAppLangId(langId); }
    // Resets the language to 0 when the scope ends, so the next test starts without this test's
    // language, even after a failed ASSERT returns early.
    ~LanguageScope() { SetUserAppLangId(0); }
};

// A root window with a label that the test registers for translation.
class TTestRootForm : public TComBaseForm {
    Q_OBJECT
public:
    using TComBaseForm::TComBaseForm;
    TLabel *Label1 = nullptr;
    // Counts calls of AfterTranslate. The tests expect 1 after the first showing for an English
    // user, 0 for a Russian user, and still 1 after a second showing.
    int AfterTranslateCalls = 0;

protected:
    void CreateComponents() override
    {
        // The base call runs first, so components it creates exist before this window adds its
        // own.
        TComBaseForm::CreateComponents();
        Label1 = new TLabel(this, this);
        Label1->SetName(QStringLiteral("Label1"));
        Label1->SetCaption(QStringLiteral("Период"));
    }
    void SetCaptions() override
    {
        TComBaseForm::SetCaptions();
        // Registers the label after the base captions, so the translation pass covers it;
        // TranslatesOnceAtFirstShowing checks its caption afterwards.
        AddTranslatedComponent(Label1);
    }
    void AfterTranslate() override { ++AfterTranslateCalls; }
};

TEST(ComBaseForm, RussianUserGetsNoTranslationListAndTextsStayAsTheyAre)
{
    LanguageScope russian(LANG_RUSSIAN);
    auto *form = CreateForm<TTestRootForm>(nullptr);
    // For a Russian user no translation list is made, any text comes back unchanged, and showing
    // never calls AfterTranslate.
    EXPECT_FALSE(form->AppTranslation());
    EXPECT_FALSE(form->HasTranslationList());
    EXPECT_EQ(form->TranslateText(QStringLiteral("Неизвестный текст")), QStringLiteral("Неизвестный текст"));
    form->Show();
    EXPECT_EQ(form->AfterTranslateCalls, 0);
    form->Free();
}

TEST(ComBaseForm, TranslateTextRules)
{
    LanguageScope english(LANG_ENGLISH);
    auto *form = CreateForm<TTestRootForm>(nullptr);
    // Three rules traced: a text with no Cyrillic letters is returned as it is, an unknown Russian
    // text gets a leading "?", and a known one matches TranslateAppText.
    EXPECT_EQ(form->TranslateText(QStringLiteral("Plain text")), QStringLiteral("Plain text"));
    EXPECT_EQ(form->TranslateText(QStringLiteral("Никому не известный текст")),
              QStringLiteral("?Никому не известный текст"));
    EXPECT_EQ(form->TranslateText(QStringLiteral("Период")), TranslateAppText(QStringLiteral("Период")));
    form->Free();
}

// A text that went through translation comes back unchanged from a second
// pass: translated, marked as missing ("?") or as its own translation ("!").
TEST(ComBaseForm, ATranslatedTextIsNeverTranslatedAgain)
{
    LanguageScope english(LANG_ENGLISH);
    auto *form = CreateForm<TTestRootForm>(nullptr);
    for (const QString &text : {QStringLiteral("Период"), QStringLiteral("Никому не известный текст"),
                                QStringLiteral(" Никому не известный текст "), QStringLiteral("Plain text")}) {
        SCOPED_TRACE(text.toStdString());
        const QString once = form->TranslateText(text);
        EXPECT_EQ(form->TranslateText(once), once);
        const QString report = form->TranslateRepText(text);
        EXPECT_EQ(form->TranslateRepText(report), report);
        // A report-text result is also stable under TranslateText, as it is when shown in a
        // control.
        EXPECT_EQ(form->TranslateText(report), report) << "a report text shown in a control";
    }
    EXPECT_EQ(form->TranslateText(QStringLiteral("?")), QStringLiteral("?")) << "no Russian text after the mark";
    form->Free();
}

// A control whose code set a translated text keeps it through the window's
// translation pass.
TEST(ComBaseForm, TheTranslationPassKeepsATextTheCodeTranslated)
{
    LanguageScope english(LANG_ENGLISH);
    auto *form = CreateForm<TTestRootForm>(nullptr);
    const QString marked = form->TranslateText(QStringLiteral("Никому не известный текст"));
    // The caption is wrapped in blanks, and the pass must keep them and add no second "?" mark:
    // the expected result is " ?Никому не известный текст ".
    form->Label1->SetCaption(QStringLiteral(" ") + marked + QStringLiteral(" "));
    form->Show();
    EXPECT_EQ(form->Label1->Caption(), QStringLiteral(" ?Никому не известный текст "));
    form->Free();
}

// A window whose action list, actions, radio group and grid are registered.
class TTestCommandsForm : public TComBaseForm {
    Q_OBJECT
public:
    using TComBaseForm::TComBaseForm;
    TAction *Action1 = nullptr;
    TRadioGroup *Group1 = nullptr;

protected:
    void CreateComponents() override
    {
        TComBaseForm::CreateComponents();
        Action1 = new TAction(this);
        Action1->SetName(QStringLiteral("Action1"));
        Action1->SetCaption(QStringLiteral("Период"));
        // ActionList1 comes from the base CreateComponents, so the base call above must come
        // first.
        Action1->SetActionList(ActionList1);
        Group1 = new TRadioGroup(this, this);
        Group1->SetName(QStringLiteral("Group1"));
        Group1->SetCaption(QStringLiteral("Фильтр"));
        Group1->SetItemsList({QStringLiteral("Все"), QStringLiteral("Никому не известный текст")});
        // Index 1 is chosen so the test can check that translating the items keeps the selection.
        Group1->SetItemIndex(1);
    }
    void SetCaptions() override
    {
        TComBaseForm::SetCaptions();
        // The list is registered before its action; the test below checks that the action is still
        // translated in that order.
        for (QObject *component : {static_cast<QObject *>(ActionList1), static_cast<QObject *>(Action1),
                                   static_cast<QObject *>(Group1)})
            AddTranslatedComponent(component);
    }
};

// The walk asks about an action's list once more when it adds the action: a
// listed action is translated though its list was asked about first. A radio
// group's items are translated too, its choice kept.
TEST(ComBaseForm, ListedActionsAndRadioItemsAreTranslated)
{
    LanguageScope english(LANG_ENGLISH);
    auto *form = CreateForm<TTestCommandsForm>(nullptr);
    form->Show();
    EXPECT_EQ(form->Action1->Caption(), TranslateAppText(QStringLiteral("Период")));
    EXPECT_EQ(form->Group1->Caption(), TranslateAppText(QStringLiteral("Фильтр")));
    EXPECT_EQ(form->Group1->ItemsList(),
              (QStringList{TranslateAppText(QStringLiteral("Все")), QStringLiteral("?Никому не известный текст")}));
    EXPECT_EQ(form->Group1->ItemIndex(), 1);
    form->Free();
}

TEST(ComBaseForm, TranslatesOnceAtFirstShowing)
{
    LanguageScope english(LANG_ENGLISH);
    auto *form = CreateForm<TTestRootForm>(nullptr);
    ASSERT_TRUE(form->HasTranslationList());
    form->Show();
    EXPECT_EQ(form->AfterTranslateCalls, 1);
    // The translation list is dropped after the first pass, which is why Hide then Show leaves the
    // call count at 1.
    EXPECT_FALSE(form->HasTranslationList());
    EXPECT_EQ(form->Label1->Caption(), TranslateAppText(QStringLiteral("Период")));
    form->Hide();
    form->Show();
    EXPECT_EQ(form->AfterTranslateCalls, 1);
    form->Free();
}

TEST(ComBaseForm, DefaultSourcesHoldTheNumberedEntries)
{
    auto *form = CreateForm<TTestRootForm>(nullptr);
    TOvxDefSources *sources = form->DefSources();
    ASSERT_NE(sources, nullptr);
    EXPECT_EQ(form->OvxSourcesReference->Sources(), sources);
    // Entries are numbered and compared as strings; numbers 100 and 120 hold no entry.
    EXPECT_EQ(sources->Entry(98), QStringLiteral("16711680"));
    EXPECT_EQ(sources->Entry(101), ResStr(rstr_fmtmsg_ErrorText));
    EXPECT_EQ(sources->Entry(145), ResStr(rstrQuarter));
    EXPECT_FALSE(sources->HasEntry(100));
    EXPECT_FALSE(sources->HasEntry(120));
    EXPECT_EQ(form->acTrelbyExist->ShortCut(), 24699);
    form->Free();
}

TEST(ComBaseForm, HarvestCollectsTrimmedRussianPhrasesOnce)
{
    auto *form = CreateForm<TTestRootForm>(nullptr);
    form->SetCaption(QStringLiteral("Окно"));
    form->PhraseList() << QStringLiteral("  Заголовок отчета ") << QStringLiteral("Period") << QStringLiteral("Окно");
    // The result is sorted and holds each phrase once. "Окно" comes from both the caption and the
    // list but appears once, the padded phrase is trimmed, and the Latin "Period" is kept because
    // it came from the window's own list. The label's "Период" is added from the controls.
    const QStringList phrases = form->CollectPhrases();
    // The window's own phrase list is taken as it is; controls only with Russian texts.
    EXPECT_EQ(phrases, (QStringList{QStringLiteral("Period"), QStringLiteral("Заголовок отчета"),
                                    QStringLiteral("Окно"), QStringLiteral("Период")}));
    form->Free();
}

TEST(ComBaseForm, HarvestWritesLibraryClassAndPhrasesIntoTheTranslationDatabase)
{
    QTemporaryDir dir;
    // Points the host directory at a fresh temporary directory for this test; the variable is
    // unset at the end.
    qputenv("QEL_HOST_DIR", dir.path().toUtf8());
    // The library path becomes the project name "Qel_Pos.dpr". The empty phrase is not stored, and
    // the second harvest for the same library and class adds no row: one DPR row, one DFM row, two
    // phrases.
    HarvestPhrases(QStringLiteral("/x/Qel_Pos.so"), QStringLiteral("TFrm_Pos"),
                   {QStringLiteral("Окно"), QString(), QStringLiteral("Период")});
    HarvestPhrases(QStringLiteral("/x/Qel_Pos.so"), QStringLiteral("TFrm_Pos"), {QStringLiteral("Окно")});
    TOraSession session;
    session.SetServer(TranslationDbFile());
    session.SetUsername(QStringLiteral("LANG"));
    session.Connect();
    const auto dpr = session.Select(QStringLiteral("SELECT ID_DPR, NAME FROM LANG.DPR"), {});
    ASSERT_EQ(dpr.Rows.size(), 1);
    EXPECT_EQ(dpr.Rows[0][1].toString(), QStringLiteral("Qel_Pos.dpr"));
    const auto dfm = session.Select(QStringLiteral("SELECT NAME, IS_TRANSLIT FROM LANG.DFM"), {});
    ASSERT_EQ(dfm.Rows.size(), 1);
    EXPECT_EQ(dfm.Rows[0][0].toString(), QStringLiteral("TFrm_Pos"));
    EXPECT_EQ(dfm.Rows[0][1].toInt(), 1);
    const auto phrases = session.Select(QStringLiteral("SELECT TEXT FROM LANG.RUSSIAN_PHRASE ORDER BY TEXT"), {});
    EXPECT_EQ(phrases.Rows.size(), 2);
    session.Disconnect();
    qunsetenv("QEL_HOST_DIR");
}

TEST(DesignForm, ResourceAndButtons)
{
    auto *form = CreateForm<TDesignForm>(nullptr);
    EXPECT_EQ(form->ClientWidth(), 336);
    EXPECT_EQ(form->pnlButtons->Height(), 41);
    EXPECT_EQ(form->OkBtn->ModalResult(), mrOk);
    EXPECT_EQ(form->CancelBtn->ModalResult(), mrCancel);
    // Setting a caption and glyph number 51 changes the caption, and leaves the button with two
    // glyphs.
    form->SetButtonGlyph(form->OkBtn, QStringLiteral("Да"), 51);
    EXPECT_EQ(form->OkBtn->Caption(), QStringLiteral("Да"));
    EXPECT_EQ(form->OkBtn->NumGlyphs(), 2);
    form->Free();
}

} // namespace

#include "uComBaseFormTest.moc"
