/*
 * Tests how actions drive a form: a shortcut typed into an edit runs the form's action, an idle
 * pass updates the actions of shown forms only, a button and a menu item bound to an action follow
 * its caption, shortcut and visibility and run it, a popup menu keeps radio groups and gives up
 * when OnPopup aborts, and a control drops a popup menu that is freed. Each test builds an
 * ActionForm, whose destructor frees the form and with it every action, list, edit, menu and item
 * made with the form as owner.
 */
#include "vcl/ActnList.h"
#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>

namespace {

// Fields are initialised in declaration order, so the form exists before the list, actions and
// edit that take it as owner; finds counts the runs of the find action.
struct ActionForm {
    TForm *form = Create<TForm>(nullptr);
    TActionList *list = new TActionList(form);
    TAction *find = new TAction(form);
    TAction *swallow = new TAction(form);
    TEdit *edit = new TEdit(form, form);
    int finds = 0;

    // The form is shown here, so the idle-pass test sees its actions until it hides the form.
    ActionForm()
    {
        find->SetName(QStringLiteral("pFind"));
        find->SetCaption(QStringLiteral("Find"));
        find->SetShortCut(ShortCutOf('F', ssCtrl));
        find->SetActionList(list);
        find->OnExecute = TNotifyEvent(form, [this](QObject *) { ++finds; });
        // The swallow action has no name or caption; it exists only for its Ctrl+Delete shortcut
        // and its empty handler.
        swallow->SetShortCut(ShortCutOf(VK_DELETE, ssCtrl));
        swallow->SetActionList(list);
        swallow->OnExecute = TNotifyEvent(form, [](QObject *) {});
        form->Show();
    }
    ~ActionForm() { form->Free(); }

    // A key as the user types it into the edit.
    bool press(int key, Qt::KeyboardModifiers modifiers)
    {
        // The event is sent straight to the edit's widget, with no window system in between;
        // ignore() first, because a QEvent starts out accepted, so isAccepted() afterwards tells
        // whether a receiver took the key.
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        event.ignore();
        QApplication::sendEvent(edit->Widget(), &event);
        return event.isAccepted();
    }
};

} // namespace

TEST(VclActions, ShortCutFiresTheActionOfTheForm)
{
    ActionForm f;
    f.edit->SetText(QStringLiteral("abc"));
    f.press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(f.finds, 1);

    // A disabled action does not run; its update handler decides.
    f.find->OnUpdate = TNotifyEvent(f.form, [&f](QObject *) { f.find->SetEnabled(false); });
    // The action is enabled again before this press; the update handler runs before the shortcut
    // is served and disables it in time, so finds stays at 1.
    f.press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(f.finds, 1);

    // Ctrl+Delete is taken by the do-nothing action and never reaches the edit.
    f.edit->SetSelStart(0);
    f.press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(f.edit->Text(), QStringLiteral("abc"));
    // SelStart 0 puts the caret before "a", so a plain Delete reaches the edit and removes one
    // character: "abc" becomes "bc".
    f.press(Qt::Key_Delete, Qt::NoModifier);
    EXPECT_EQ(f.edit->Text(), QStringLiteral("bc"));
}

// One idle pass runs OnUpdate once for the shown form; after Hide, a second pass leaves the count
// at 1.
TEST(VclActions, IdlePassUpdatesActionsOfVisibleForms)
{
    ActionForm f;
    int updates = 0;
    f.find->OnUpdate = TNotifyEvent(f.form, [&](QObject *) { ++updates; });
    Application()->Idle();
    EXPECT_EQ(updates, 1);
    f.form->Hide();
    Application()->Idle();
    EXPECT_EQ(updates, 1);
}

TEST(VclActions, BoundControlsAndMenuItemsFollowTheAction)
{
    ActionForm f;
    auto *button = new TButton(f.form, f.form);
    button->SetAction(f.find);
    auto *menu = new TPopupMenu(f.form);
    auto *item = new TMenuItem(f.form);
    item->SetName(QStringLiteral("pFind1"));
    item->SetAction(f.find);
    menu->Items()->Add(item);

    // The button takes the action's caption and the menu item its Ctrl+F shortcut as soon as they
    // are bound.
    EXPECT_EQ(button->Caption(), QStringLiteral("Find"));
    EXPECT_EQ(item->ShortCut(), ShortCutOf('F', ssCtrl));
    f.find->SetCaption(QStringLiteral("Search"));
    f.find->SetVisible(false);
    EXPECT_EQ(button->Caption(), QStringLiteral("Search"));
    EXPECT_EQ(item->Caption(), QStringLiteral("Search"));
    EXPECT_FALSE(button->Visible());
    EXPECT_FALSE(item->Visible());

    // Clicking the bound button and menu item runs OnExecute even while the action is invisible:
    // two clicks make finds 2.
    button->Click();
    item->Click();
    EXPECT_EQ(f.finds, 2);
}

TEST(VclActions, PopupMenuRadioItemsAndAbandonedPopup)
{
    ActionForm f;
    auto *menu = new TPopupMenu(f.form);
    auto *byName = new TMenuItem(f.form);
    auto *byCode = new TMenuItem(f.form);
    auto *line = new TMenuItem(f.form);
    auto *other = new TMenuItem(f.form);
    for (TMenuItem *item : {byName, byCode}) {
        item->SetRadioItem(true);
        item->SetGroupIndex(1);
        item->SetAutoCheck(true);
    }
    byName->SetCaption(QStringLiteral("By name"));
    byCode->SetCaption(QStringLiteral("By code"));
    line->SetCaption(QStringLiteral("-"));
    other->SetCaption(QStringLiteral("Other"));
    other->SetVisible(false);
    for (TMenuItem *item : {byName, byCode, line, other})
        menu->Items()->Add(item);

    // Both items are radio items in group 1 with AutoCheck, so clicking one checks it and unchecks
    // the other.
    byName->Click();
    EXPECT_TRUE(byName->Checked());
    byCode->Click();
    EXPECT_TRUE(byCode->Checked());
    EXPECT_FALSE(byName->Checked());

    bool focusedGrid = false;
    // Throwing EAbort from OnPopup makes Popup return false and leaves no menu built; once the
    // handler stops throwing, Popup returns true and builds a QMenu.
    menu->OnPopup = TNotifyEvent(f.form, [&](QObject *) {
        if (!focusedGrid)
            throw EAbort(QStringLiteral("no grid"));
    });
    EXPECT_FALSE(menu->Popup(QPoint(10, 10), f.edit));
    EXPECT_EQ(menu->CurrentMenu(), nullptr);
    focusedGrid = true;
    EXPECT_TRUE(menu->Popup(QPoint(10, 10), f.edit));
    ASSERT_NE(menu->CurrentMenu(), nullptr);
    const auto actions = menu->CurrentMenu()->actions();
    // Index 0 is "By name", 1 is "By code", checked because it was clicked last, and 2 is the
    // separator made from the "-" caption.
    ASSERT_EQ(actions.size(), 3) << "two items and the separator; the hidden item is left out";
    EXPECT_TRUE(actions.at(2)->isSeparator());
    EXPECT_TRUE(actions.at(1)->isChecked());
    // The open menu is closed before the fixture frees the form.
    menu->CurrentMenu()->close();
}

// A control hears of its popup menu's end while the menu is half destroyed;
// it lets go of the menu without treating it as a menu any more.
TEST(VclActions, ControlLetsGoOfItsFreedPopupMenu)
{
    ActionForm f;
    auto *menu = new TPopupMenu(f.form);
    f.edit->SetPopupMenu(menu);
    ASSERT_EQ(f.edit->PopupMenu(), menu);
    // Freeing the menu clears the edit's reference, so PopupMenu reads nullptr and another menu
    // can be set afterwards.
    menu->Free();
    EXPECT_EQ(f.edit->PopupMenu(), nullptr);
    auto *other = new TPopupMenu(f.form);
    f.edit->SetPopupMenu(other);
    EXPECT_EQ(f.edit->PopupMenu(), other);
}
