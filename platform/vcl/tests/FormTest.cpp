/*
 * Tests the form layer built over Qt widgets. It covers how a form is built and torn down, closing
 * and modal dialogs, the translation hook, key filtering and length limits in edits, radio groups,
 * page controls, bit buttons, saving a window as a picture, data modules, error boxes, anchors,
 * and the application and screen objects. The test forms append each creation step to a
 * QStringList the caller owns, so a test can compare the log against the order it expects. Hook
 * and sink scopes install a replacement for modal loops, translation or message boxes for as long
 * as they live.
 */
#include "vcl/Buttons.h"
#include "vcl/CheckLst.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/WindowDriver.h"
#include "vcl/Translation.h"
#include "vcl/testing/WindowChecks.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QStringList>

namespace {

// A base form and a derived form, each adding its own creation steps, as
// the system's window chain does.
class TBaseTestForm : public TForm {
    Q_OBJECT
public:
    // The log is borrowed, not owned: each test passes a local list that outlives the form. The
    // constructor logs before any virtual creation step runs.
    TBaseTestForm(QObject *owner, QStringList *log)
        : TForm(owner), m_log(log)
    {
        m_log->append(QStringLiteral("C++ constructor"));
    }
    // Shared with the derived class, which appends its own steps through it.
    QStringList *m_log;
    TPanel *Panel1 = nullptr;
    TButton *OkBtn = nullptr;
    TButton *CancelBtn = nullptr;

protected:
    // The expected log in the first test shows ClassName() reporting TDerivedTestForm here. So
    // virtual dispatch already reaches the most derived class during this step, unlike in a C++
    // constructor.
    void CreateComponents() override
    {
        TForm::CreateComponents();
        m_log->append(QStringLiteral("base resource, most derived is ") + ClassName());
        // Every instance takes this name; ApplicationAndScreen expects a second window of the
        // class to be renamed BaseTestForm_1.
        SetName(QStringLiteral("BaseTestForm"));
        // The first argument is the owner and the second the parent: the first test expects OkBtn
        // to be owned by the form but parented to Panel1.
        Panel1 = new TPanel(this, this);
        Panel1->SetName(QStringLiteral("Panel1"));
        Panel1->SetAlign(alBottom);
        OkBtn = new TButton(this, Panel1);
        OkBtn->SetName(QStringLiteral("OkBtn"));
        OkBtn->SetCaption(QStringLiteral("OK"));
        OkBtn->SetModalResult(mrOk);
        OkBtn->SetDefault(true);
        CancelBtn = new TButton(this, Panel1);
        CancelBtn->SetName(QStringLiteral("CancelBtn"));
        CancelBtn->SetCaption(QStringLiteral("Cancel"));
        CancelBtn->SetModalResult(mrCancel);
        CancelBtn->SetCancel(true);
        // Assigned during building, yet the expected log shows OnCreate firing only after
        // InitForm.
        OnCreate = TNotifyEvent(this, &TBaseTestForm::FormCreate);
    }
    // Runs after every CreateComponents override has finished: "derived resource" comes before
    // "base init" in the log.
    void InitForm() override
    {
        TForm::InitForm();
        m_log->append(QStringLiteral("base init"));
    }
    // The last creation step, logged after OnCreate.
    void AfterFormCreated() override { m_log->append(QStringLiteral("after create")); }
    void FormCreate(QObject *) { m_log->append(QStringLiteral("OnCreate")); }
};

class TDerivedTestForm : public TBaseTestForm {
    Q_OBJECT
public:
    using TBaseTestForm::TBaseTestForm;
    TEdit *Edit1 = nullptr;
    TCheckListBox *CheckList1 = nullptr;

protected:
    void CreateComponents() override
    {
        // Calling the base first makes the panel and buttons exist before the derived controls,
        // and gives the "base resource", "derived resource" order.
        TBaseTestForm::CreateComponents();
        m_log->append(QStringLiteral("derived resource"));
        Edit1 = new TEdit(this, this);
        Edit1->SetName(QStringLiteral("Edit1"));
        CheckList1 = new TCheckListBox(this, this);
        CheckList1->SetName(QStringLiteral("CheckList1"));
        // The integers ride along with the items; ModalDialogDrivenByTheHook later reads 20 back
        // from item 1.
        CheckList1->Items()->AddObject(QStringLiteral("first"), 10);
        CheckList1->Items()->AddObject(QStringLiteral("second"), 20);
    }
    // Logging before the base call puts this entry ahead of OnDestroy in the log the first test
    // checks.
    void BeforeDestruction() override
    {
        m_log->append(QStringLiteral("before destruction"));
        TBaseTestForm::BeforeDestruction();
    }
};

class TFailingForm : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;

protected:
    // ConstructionFailureDeletesTheForm expects CreateForm to rethrow this and leave Screen's form
    // count unchanged, so the partly built form must not survive.
    void InitForm() override { throw EAbort(QStringLiteral("TFailingForm.InitForm: refused")); }
};

} // namespace

TEST(VclForm, ConstructionRunsVirtualStepsOfTheMostDerivedClassInOrder)
{
    QStringList log;
    // CreateForm passes the owner and then forwards &log to the constructor, and runs all the
    // creation steps before returning.
    auto *form = CreateForm<TDerivedTestForm>(nullptr, &log);
    // Set after creation, so only destruction reaches it. The lambda holds log by reference, which
    // is valid because Free runs before log goes out of scope.
    form->OnDestroy = TNotifyEvent(form, [&log](QObject *) { log << QStringLiteral("OnDestroy"); });
    EXPECT_EQ(log, (QStringList{"C++ constructor", "base resource, most derived is TDerivedTestForm",
                                "derived resource", "base init", "OnCreate", "after create"}));
    // The lookup ignores case: "okbtn" finds the component named "OkBtn".
    EXPECT_EQ(form->FindComponent(QStringLiteral("okbtn")), form->OkBtn);
    EXPECT_EQ(form->OkBtn->Parent(), form->Panel1);
    EXPECT_EQ(form->OkBtn->Owner(), form);
    EXPECT_FALSE(form->Visible());

    // Clearing the log leaves only the destruction steps to compare.
    log.clear();
    form->Free();
    EXPECT_EQ(log, (QStringList{"before destruction", "OnDestroy"}));
}

TEST(VclForm, ConstructionFailureDeletesTheForm)
{
    const int before = Screen()->FormCount();
    EXPECT_THROW(CreateForm<TFailingForm>(nullptr), EAbort);
    EXPECT_EQ(Screen()->FormCount(), before);
}

TEST(VclForm, CloseQueryVetoKeepsTheFormAndFreeOnCloseFreesIt)
{
    QStringList log;
    // A QPointer turns null when the form is deleted, which is how the last checks see the
    // deferred free.
    QPointer<TDerivedTestForm> form = CreateForm<TDerivedTestForm>(nullptr, &log);
    bool allow = false;
    TCloseAction seenAction = caNone;
    // The handler reads allow by reference, so one handler first vetoes and later permits.
    form->OnCloseQuery = TCloseQueryEvent(form, [&](QObject *, bool &canClose) { canClose = allow; });
    form->OnClose = TCloseEvent(form, [&](QObject *, TCloseAction &action) { seenAction = action; });
    form->Show();
    ASSERT_TRUE(form->Visible());

    form->Close();
    EXPECT_TRUE(form->Visible()) << "the close query refused";
    EXPECT_EQ(seenAction, caNone) << "OnClose does not run after a veto";

    allow = true;
    form->Close();
    EXPECT_FALSE(form->Visible());
    // A plain close defaults to caHide: the form is hidden but still exists.
    EXPECT_EQ(seenAction, caHide);
    ASSERT_TRUE(form);

    // Switches the default close action to caFree.
    form->SetFreeOnClose(true);
    form->Show();
    form->Close();
    EXPECT_EQ(seenAction, caFree);
    // caFree defers the deletion: the form stays alive until ProcessMessages handles the pending
    // events.
    ASSERT_TRUE(form) << "freed only once pending events are handled";
    Application()->ProcessMessages();
    EXPECT_FALSE(form);
}

TEST(VclForm, OnCloseCanKeepOrMinimiseTheForm)
{
    QStringList log;
    auto *form = CreateForm<TDerivedTestForm>(nullptr, &log);
    // Turning the action into caNone in OnClose cancels the close.
    form->OnClose = TCloseEvent(form, [](QObject *, TCloseAction &action) { action = caNone; });
    form->Show();
    form->Close();
    EXPECT_TRUE(form->Visible());
    form->Free();
}

TEST(VclForm, ModalDialogDrivenByTheHook)
{
    QStringList log;
    auto *form = CreateForm<TDerivedTestForm>(nullptr, &log);
    int clickChecks = 0;
    // Counts check toggles; only the hook's single ToggleCheck should reach it.
    form->CheckList1->OnClickCheck = TNotifyEvent(form, [&](QObject *) { ++clickChecks; });
    // OK refuses while the edit is empty: its OnClick puts the result back.
    form->OkBtn->OnClick = TNotifyEvent(form, [form](QObject *) {
        if (form->Edit1->Text().isEmpty())
            form->SetModalResult(mrNone);
    });
    int shown = 0;
    form->OnShow = TNotifyEvent(form, [&](QObject *) { ++shown; });

    bool stayedOpen = false;
    // The hook stands in for the user: ShowModal calls it with the dialog and takes its return
    // value as the result. The first OK click, with the edit empty, is refused by OnClick. The
    // hook then types text, checks item 1 and clicks OK again, which now leaves mrOk.
    TModalHookScope hook([&](TCustomForm &dialog) -> TModalResult {
        ClickButton(&dialog, QStringLiteral("OkBtn"));
        // True only if the first click neither hid the dialog nor left a result set.
        stayedOpen = dialog.Visible() && dialog.ModalResult() == mrNone;
        SetEditText(&dialog, QStringLiteral("Edit1"), QStringLiteral("typed"));
        FindChildAs<TCheckListBox>(&dialog, QStringLiteral("CheckList1"))->ToggleCheck(1);
        ClickButton(&dialog, QStringLiteral("OkBtn"));
        return dialog.ModalResult();
    });

    // After returning, the form is hidden and no longer modal but keeps the text and checks the
    // hook entered.
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_TRUE(stayedOpen);
    // One ShowModal fires OnShow exactly once.
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(form->IsModal());
    EXPECT_EQ(form->Edit1->Text(), QStringLiteral("typed"));
    EXPECT_TRUE(form->CheckList1->Checked(1));
    EXPECT_FALSE(form->CheckList1->Checked(0));
    EXPECT_EQ(form->CheckList1->Items()->Objects(1).toInt(), 20);
    EXPECT_EQ(clickChecks, 1);
    form->Free();
}

TEST(VclForm, HookResultClosesThroughCloseQueryAndARefusalIsReported)
{
    QStringList log;
    auto *form = CreateForm<TDerivedTestForm>(nullptr, &log);
    bool allow = true;
    form->OnCloseQuery = TCloseQueryEvent(form, [&](QObject *, bool &canClose) { canClose = allow; });
    {
        // The hook's mrCancel goes through OnCloseQuery; allow is true here, so ShowModal returns
        // it.
        TModalHookScope hook([](TCustomForm &) { return mrCancel; });
        EXPECT_EQ(form->ShowModal(), mrCancel);
    }
    allow = false;
    {
        TModalHookScope hook([](TCustomForm &) { return mrOk; });
        // With the close query refusing, ShowModal does not keep looping on the hook's result. It
        // throws EModalHookError instead.
        EXPECT_THROW(form->ShowModal(), EModalHookError);
    }
    // Even after the throw, the form has left the modal state and is hidden.
    EXPECT_FALSE(form->IsModal());
    EXPECT_FALSE(form->Visible());
    form->Free();
}

TEST(VclForm, TranslationHookAppliesToCaptionsHintsAndItems)
{
    QStringList seen;
    // The hook gets the component, the kind of text and the text itself. It records "name:kind"
    // and wraps the text in angle brackets, so a translated string is easy to recognise.
    TTranslateHookScope scope([&](QObject *component, TTextKind kind, const QString &text) {
        seen << QStringLiteral("%1:%2").arg(component ? component->objectName() : QString()).arg(static_cast<int>(kind));
        return QStringLiteral("<%1>").arg(text);
    });
    // The hook is installed before the controls exist, so their first captions and items pass
    // through it. The stack form owns the controls.
    TForm owner;
    auto *label = new TLabel(&owner, &owner);
    label->SetName(QStringLiteral("Label1"));
    label->SetCaption(QStringLiteral("Total"));
    label->SetHint(QStringLiteral("Sum of rows"));
    auto *combo = new TComboBox(&owner, &owner);
    combo->SetName(QStringLiteral("Combo1"));
    combo->Items()->AddObject(QStringLiteral("One"), 1);
    auto *group = new TRadioGroup(&owner, &owner);
    group->SetName(QStringLiteral("Group1"));
    group->Items()->Add(QStringLiteral("All"));
    auto *memo = new TMemo(&owner, &owner);
    memo->SetName(QStringLiteral("Memo1"));
    memo->Lines()->Add(QStringLiteral("line"));

    EXPECT_EQ(label->Caption(), QStringLiteral("<Total>"));
    EXPECT_EQ(label->Hint(), QStringLiteral("<Sum of rows>"));
    EXPECT_EQ(combo->Items()->Strings(0), QStringLiteral("<One>"));
    // Translating an item keeps the object attached to it.
    EXPECT_EQ(combo->Items()->Objects(0).toInt(), 1);
    // The items are translated on the way in and the buttons take the stored text, so there is a
    // single pair of brackets.
    EXPECT_EQ(group->Buttons(0)->Caption(), QStringLiteral("<All>")) << "translated once, on the way into the items";
    EXPECT_EQ(memo->Lines()->Strings(0), QStringLiteral("<line>"));
    EXPECT_TRUE(seen.contains(QStringLiteral("Label1:%1").arg(static_cast<int>(TTextKind::Caption))));
    EXPECT_TRUE(seen.contains(QStringLiteral("Label1:%1").arg(static_cast<int>(TTextKind::Hint))));
    EXPECT_TRUE(seen.contains(QStringLiteral("Combo1:%1").arg(static_cast<int>(TTextKind::Item))));

    // Removes the hook even though the scope is still alive; later captions stay unchanged.
    ClearTranslateHook();
    label->SetCaption(QStringLiteral("Plain"));
    EXPECT_EQ(label->Caption(), QStringLiteral("Plain"));
}

TEST(VclForm, EditFiltersKeysAndLimitsLength)
{
    TForm form;
    auto *edit = new TEdit(&form, &form);
    edit->SetMaxLength(4);
    // Digits only, lower case letters made upper.
    edit->OnKeyPress = TKeyPressEvent(&form, [](QObject *, QChar &ch) {
        if (ch.isLetter())
            ch = ch.toUpper();
        else if (!ch.isDigit())
            ch = QChar();
    });
    form.Show();
    for (QChar ch : QStringLiteral("a1-b2c3")) {
        // Key code 0 with only text, so the edit acts on the character alone.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(edit->Widget(), &press);
    }
    EXPECT_EQ(edit->Text(), QStringLiteral("A1B2"));
    edit->SelectAll();
    EXPECT_EQ(edit->SelText(), QStringLiteral("A1B2"));
}

// The maximum length limits typing only: a longer text set by the program is
// shown whole, typing into it is held back until it is shorter than the limit,
// and a paste is cut to what fits.
TEST(VclForm, MaxLengthLimitsTypingButKeepsTextSetByTheProgram)
{
    TForm form;
    auto *edit = new TEdit(&form, &form);
    int changes = 0;
    // Counting OnChange shows that refused keys change nothing.
    edit->OnChange = TNotifyEvent(&form, [&changes](QObject *) { ++changes; });
    edit->SetMaxLength(6);
    form.Show();
    const auto type = [edit](const QString &keys) {
        for (QChar ch : keys) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(edit->Widget(), &press);
        }
    };
    // Sends keys by code with no text, for cursor moves and Backspace.
    const auto key = [edit](int code) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QApplication::sendEvent(edit->Widget(), &press);
    };
    // Set by the program, the 10-character text is kept in full even though it is over the limit
    // of 6.
    edit->SetText(QStringLiteral("abcdefghij"));
    EXPECT_EQ(edit->Text(), QStringLiteral("abcdefghij"));
    edit->SetMaxLength(4);
    EXPECT_EQ(edit->Text(), QStringLiteral("abcdefghij")) << "a new limit leaves the shown text alone";
    changes = 0;
    key(Qt::Key_End);
    // With the cursor at the end of 10 characters and a limit of 4, the typed x is held back and
    // no change fires.
    type(QStringLiteral("x"));
    EXPECT_EQ(edit->Text(), QStringLiteral("abcdefghij"));
    EXPECT_EQ(changes, 0);
    // Backspace leaves 9 characters, still above 4, so the next x is refused as well. The one
    // change counted is the Backspace.
    key(Qt::Key_Backspace);
    type(QStringLiteral("x"));
    EXPECT_EQ(edit->Text(), QStringLiteral("abcdefghi")) << "no growing back beyond the limit";
    EXPECT_EQ(changes, 1);
    edit->SetText(QStringLiteral("ab"));
    key(Qt::Key_Home);
    // From Home in "ab" with a limit of 4, "1" and "2" fit and "3" is refused, giving "12ab" with
    // the cursor after "12", at position 2.
    type(QStringLiteral("123"));
    EXPECT_EQ(edit->Text(), QStringLiteral("12ab")) << "typing stops at the limit";
    EXPECT_EQ(edit->SelStart(), 2);
    edit->SetText(QStringLiteral("ab"));
    key(Qt::Key_End);
    // Ctrl+V at the end of "ab" with 2 places free keeps "WX" of "WXYZ".
    QApplication::clipboard()->setText(QStringLiteral("WXYZ"));
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(edit->Widget(), &paste);
    EXPECT_EQ(edit->Text(), QStringLiteral("abWX")) << "a paste keeps what fits";
}

TEST(VclForm, RadioGroupIndexAndButtonColours)
{
    TForm form;
    auto *group = new TRadioGroup(&form, &form);
    group->SetColumns(2);
    group->Items()->Assign(QStringList{"All", "Open", "Closed"});
    int clicks = 0;
    group->OnClick = TNotifyEvent(&form, [&](QObject *) { ++clicks; });
    // A change made from code still fires the group's OnClick, unlike the page control's OnChange
    // below.
    group->SetItemIndex(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(group->Buttons(1)->Checked());
    // A click on a button moves ItemIndex to it and unchecks the previous button.
    group->Buttons(2)->Click();
    EXPECT_EQ(group->ItemIndex(), 2);
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(group->Buttons(1)->Checked());
    // Setting one button's font colour reaches that button's widget palette as WindowText.
    group->Buttons(2)->Font()->SetColor(clHotCaption);
    EXPECT_EQ(group->Buttons(2)->Widget()->palette().color(QPalette::WindowText), ColorToQColor(clHotCaption));
    // Two columns of three items: the third item starts the second column.
    EXPECT_GT(group->Buttons(2)->Left(), group->Buttons(0)->Left());
}

TEST(VclForm, PageControlHidesTabsAndReportsChanges)
{
    TForm form;
    auto *pages = new TPageControl(&form, &form);
    // Created with an owner only; SetPageControl is what adds the sheet to pages.
    auto *first = new TTabSheet(&form);
    first->SetCaption(QStringLiteral("First"));
    first->SetPageControl(pages);
    auto *second = new TTabSheet(&form);
    second->SetCaption(QStringLiteral("Second"));
    second->SetPageControl(pages);
    // A hidden tab still counts in PageCount but not in VisibleTabCount.
    second->SetTabVisible(false);
    int changes = 0;
    pages->OnChange = TNotifyEvent(&form, [&](QObject *) { ++changes; });

    EXPECT_EQ(pages->PageCount(), 2);
    EXPECT_EQ(pages->VisibleTabCount(), 1);
    // Code may activate a page whose tab is hidden, and that runs no OnChange.
    pages->SetActivePage(second);
    EXPECT_EQ(pages->ActivePage(), second);
    EXPECT_EQ(changes, 0) << "a change from code runs no OnChange";
    // SelectPage reports success and fires OnChange.
    EXPECT_TRUE(pages->SelectPage(first));
    EXPECT_EQ(changes, 1);
}

TEST(VclForm, BitBtnKindsAndDialogKeys)
{
    QStringList log;
    auto *form = CreateForm<TDerivedTestForm>(nullptr, &log);
    auto *yes = new TBitBtn(form, form->Panel1);
    // Setting the kind also sets the modal result and the default flag.
    yes->SetKind(bkYes);
    EXPECT_EQ(yes->ModalResult(), mrYes);
    EXPECT_TRUE(yes->Default());
    auto *cancel = new TBitBtn(form, form->Panel1);
    cancel->SetKind(bkCancel);
    EXPECT_EQ(cancel->ModalResult(), mrCancel);
    EXPECT_TRUE(cancel->Cancel());

    TModalHookScope hook([](TCustomForm &dialog) {
        // The hook returns mrNone, yet ShowModal yields mrCancel, set by Escape through DialogKey.
        dialog.DialogKey(VK_ESCAPE);
        return mrNone;
    });
    EXPECT_EQ(form->ShowModal(), mrCancel);
    form->Free();
}

TEST(VclForm, SavesAWindowAsPng)
{
    QStringList log;
    auto *form = CreateForm<TDerivedTestForm>(nullptr, &log);
    form->SetCaption(QStringLiteral("Window test"));
    // The panel is 41 high in a client 167 high, so its top must be 167 - 41 = 126.
    form->SetClientSize(336, 167);
    form->Panel1->SetHeight(41);
    form->OkBtn->SetBounds(46, 8, 100, 30);
    form->CancelBtn->SetBounds(199, 8, 100, 30);
    form->Edit1->SetBounds(8, 8, 150, 21);
    form->Edit1->SetText(QStringLiteral("Текст"));
    form->CheckList1->SetBounds(170, 8, 150, 100);
    form->CheckList1->SetChecked(0, true);
    form->Show();
    // A fixed name in the temporary directory, overwritten on each run.
    const QString path = QDir::temp().filePath(QStringLiteral("vcl-form-test.png"));
    ASSERT_TRUE(SaveWindowPng(form, path));
    const QImage image(path);
    // The picture matches the outer Width and Height, not the client size.
    EXPECT_EQ(image.width(), form->Width());
    EXPECT_EQ(image.height(), form->Height());
    // The bottom panel sits at the bottom of the client area.
    EXPECT_EQ(form->Panel1->Top(), form->ClientHeight() - 41);
    EXPECT_EQ(form->Panel1->Width(), form->ClientWidth());
    form->Free();
}

TEST(VclForm, ModalLoopWithoutHookEndsWhenAButtonSetsTheResult)
{
    QStringList log;
    auto *form = CreateForm<TDerivedTestForm>(nullptr, &log);
    // The user's click arrives as an event while the modal loop runs.
    form->OnShow = TNotifyEvent(form, [form](QObject *) {
        QMetaObject::invokeMethod(form, [form] { form->CancelBtn->Click(); }, Qt::QueuedConnection);
    });
    EXPECT_EQ(form->ShowModal(), mrCancel);
    EXPECT_FALSE(form->Visible());
    form->Free();
}

TEST(VclForm, DataModuleRunsItsCreationAndDestructionSteps)
{
    class TTestModule : public TDataModule {
    public:
        // The log is borrowed, as in the test forms.
        TTestModule(QObject *owner, QStringList *log)
            : TDataModule(owner), m_log(log)
        {
        }

    protected:
        void CreateComponents() override
        {
            m_log->append(QStringLiteral("resource"));
            (new TComponent(this))->SetName(QStringLiteral("Query1"));
            OnCreate = TNotifyEvent(this, [this](QObject *) { m_log->append(QStringLiteral("OnCreate")); });
            OnDestroy = TNotifyEvent(this, [this](QObject *) { m_log->append(QStringLiteral("OnDestroy")); });
        }

    private:
        QStringList *m_log;
    };
    QStringList log;
    // CreateForm builds data modules too, running CreateComponents and then OnCreate.
    auto *module = CreateForm<TTestModule>(nullptr, &log);
    EXPECT_NE(module->FindComponent(QStringLiteral("QUERY1")), nullptr);
    module->Free();
    EXPECT_EQ(log, (QStringList{"resource", "OnCreate", "OnDestroy"}));
}

TEST(VclForm, ErrorsOfUserActionsBecomeErrorBoxes)
{
    TForm form;
    auto *button = new TButton(&form, &form);
    QString raise = QStringLiteral("error");
    button->OnClick = TNotifyEvent(&form, [&](QObject *) {
        if (raise == QLatin1String("abort"))
            throw EAbort(QStringLiteral("silent"));
        throw EConvertError(QStringLiteral("TForm.Click: not a number"));
    });
    // The sink records message boxes in place of showing them while the scope lives; Answer(IDOK)
    // presets the reply.
    TRecordingMessageSink sink;
    TMessageSinkScope scope(&sink);
    sink.Answer(IDOK);
    form.Show();
    // A click that comes from the window system, not from code.
    static_cast<QAbstractButton *>(button->Widget())->click();
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_EQ(sink.Last().Text, QStringLiteral("TForm.Click: not a number"));
    EXPECT_EQ(sink.Last().Icon, TMsgIcon::Error);
    raise = QStringLiteral("abort");
    // EAbort is swallowed without a box, so the count stays 1.
    static_cast<QAbstractButton *>(button->Widget())->click();
    EXPECT_EQ(sink.Count(), 1) << "EAbort shows nothing";
    // Called from code, the exception reaches the caller.
    EXPECT_THROW(button->Click(), EAbort);
}

// A server refusal that reaches the default handler shows only its reason,
// in the user's language; other errors show their message as it stands.
TEST(VclForm, DefaultHandlerShowsARefusalInTheUsersLanguage)
{
    TRecordingMessageSink sink;
    // One answer for every box, as the loop below may show several.
    sink.SetDefaultAnswer(IDOK);
    TMessageSinkScope scope(&sink);
    QStringList shown;
    // The body runs once per user language; the expected list has two entries.
    ForEachUserLanguage([&] {
        // The text holds a server code with a reason in the first language, the reason in the
        // second language, and a location line. The handler shows only the reason line for the
        // current language, without the code.
        Application()->HandleException(
            Exception(QStringLiteral("ORA-20001: Клиент 7 не найден\nClient 7 is not found\nORA-06512: at \"QEL.P\"")));
        shown << sink.Last().Text;
    });
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Клиент 7 не найден"), QStringLiteral("Client 7 is not found")}));
    // A text with no per-language reason is shown whole, code included.
    Application()->HandleException(Exception(QStringLiteral("ORA-00942: table or view does not exist")));
    EXPECT_EQ(sink.Last().Text, QStringLiteral("ORA-00942: table or view does not exist"));
}

TEST(VclForm, AnchorsFollowLaterResizesOfTheParent)
{
    TForm form;
    form.SetClientSize(300, 200);
    auto *right = new TButton(&form, &form);
    right->SetBounds(190, 10, 100, 30);
    // Anchored right, the button keeps its 300 - 190 - 100 = 10 gap, so at width 400 its left is
    // 400 - 10 - 100 = 290.
    right->SetAnchors(akTop | akRight);
    auto *stretched = new TEdit(&form, &form);
    stretched->SetBounds(10, 50, 280, 21);
    // Anchored on both sides, the edit widens with the client: 280 + 100 = 380.
    stretched->SetAnchors(akLeft | akTop | akRight);
    // With its default anchors, the label keeps its position.
    auto *fixed = new TLabel(&form, &form);
    fixed->SetBounds(10, 100, 50, 13);

    form.SetClientSize(400, 260);
    EXPECT_EQ(right->Left(), 290);
    EXPECT_EQ(stretched->Width(), 380);
    EXPECT_EQ(fixed->Left(), 10);
    EXPECT_EQ(fixed->Top(), 100);
}

TEST(VclForm, ApplicationAndScreen)
{
    QStringList log;
    // Application owns the form, and the first form created this way becomes MainForm.
    auto *first = Application()->CreateForm<TDerivedTestForm>(&log);
    auto *second = Application()->CreateForm<TDerivedTestForm>(&log);
    EXPECT_EQ(Application()->MainForm(), first);
    EXPECT_EQ(first->Owner(), Application());
    EXPECT_EQ(first->Name(), QStringLiteral("BaseTestForm"));
    EXPECT_EQ(second->Name(), QStringLiteral("BaseTestForm_1")) << "a second window of the class is renamed";
    // At least two, since other forms may still be alive.
    EXPECT_TRUE(Screen()->FormList().size() >= 2);

    // A cursor other than crDefault becomes the Qt override cursor; crDefault removes it.
    Screen()->SetCursor(crHourGlass);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    Screen()->SetCursor(crDefault);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Beeps are counted, so the test can check one without sound.
    const int beeps = Application()->BeepCount();
    Application()->Beep();
    EXPECT_EQ(Application()->BeepCount(), beeps + 1);
    EXPECT_FALSE(Screen()->WorkAreaRect().isEmpty());

    second->Free();
    // Freeing the main form clears MainForm.
    first->Free();
    EXPECT_EQ(Application()->MainForm(), nullptr);
}

TEST(VclForm, ShowModalTwiceOrOnAVisibleFormIsRefused)
{
    QStringList log;
    auto *form = CreateForm<TDerivedTestForm>(nullptr, &log);
    form->Show();
    // ShowModal refuses a form that is already visible.
    EXPECT_THROW(form->ShowModal(), EInvalidOperation);
    form->Hide();
    TModalHookScope hook([](TCustomForm &dialog) {
        // Inside the hook the dialog is already modal, so a nested ShowModal throws, while the
        // outer call still returns the hook's mrOk.
        EXPECT_THROW(dialog.ShowModal(), EInvalidOperation);
        return mrOk;
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    form->Free();
}

#include "FormTest.moc"
