// The e-mail address dialogs, driven through the modal hook.

#include "uFrmEditEMailItems.h"
#include "uFrmEmailList.h"

#include "Dastrel/MailAddress.h"
#include "vcl/ActnList.h"
#include "vcl/Dialogs.h"
#include "vcl/Graphics.h"
#include "vcl/StdCtrls.h"
#include "vcl/testing/LanguageChecks.h"
#include "vcl/testing/WindowChecks.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <functional>

namespace {

// Drives the e-mail list dialog and its one-address dialog without a user. Edit installs a modal
// hook for the length of one EditEMailList call and sends each form that opens to a handler. The
// one-address form goes to m_onItem, which answers mrCancel when unset; every other form goes to
// the test's onList callback. Messages the dialogs raise go to m_sink, whose default answer each
// test sets before a question can be asked. The tests then read the address string EditEMailList
// rewrote and its return value, which tells whether the list changed. Tests that need no modal run
// create the forms directly and free them.
class EMailDialogsTest : public ::testing::Test {
protected:
    // Runs EditEMailList; `onList` drives the list dialog, `onItem` the
    // one-address dialog (each returns the button pressed).
    bool Edit(QString &addresses, const std::function<TModalResult(TFrmEmailList &)> &onList)
    {
        // The sink scope ends when EditEMailList returns, but m_sink is a member, so the tests can
        // still read the recorded messages afterwards.
        TMessageSinkScope sinkScope(&m_sink);
        TModalHookScope hook([&](TCustomForm &form) -> TModalResult {
            // The one-address form must be recognised by class name first, because every form not
            // recognised here is cast to the list dialog.
            if (form.inherits("TFrmEditEMailItems"))
                return m_onItem ? m_onItem(static_cast<TFrmEditEMailItems &>(form)) : mrCancel;
            return onList(static_cast<TFrmEmailList &>(form));
        });
        // The caption passed here must appear as the list dialog's title. The limit of 100 caps
        // the stored text; the add test works the room left out of it.
        return EditEMailList(addresses, QStringLiteral("[7] Иванов"), 100);
    }

    TRecordingMessageSink m_sink;
    // Kept as a member so one handler can serve every Edit call within a test; tests reset it when
    // they need another answer.
    std::function<TModalResult(TFrmEditEMailItems &)> m_onItem;
};

TEST_F(EMailDialogsTest, ResultsOfTheListDialog)
{
    struct Case {
        const char *Name;
        QString Stored;
        std::function<void(TFrmEmailList &)> Act;
        TModalResult Button;
        bool Changed;
        QString After;
    };
    // An unchanged OK keeps the stored text exactly, blanks included. Any change rewrites the list
    // joined by commas without blanks, and deleting the only address leaves an empty string.
    const Case cases[] = {
        {"OK unchanged", QStringLiteral(" a@x.ru, b@y.ru "), nullptr, mrOk, false, QStringLiteral(" a@x.ru, b@y.ru ")},
        {"Cancel after a change", QStringLiteral("a@x.ru"), [](TFrmEmailList &d) { d.FList.Clear(); }, mrCancel, false,
         QStringLiteral("a@x.ru")},
        {"reordering alone", QStringLiteral("a@x.ru, b@y.ru"),
         [](TFrmEmailList &d) {
             d.FList.SetSelected(0);
             d.lstbxEmailListEndDrag(1);
         },
         mrOk, true, QStringLiteral("b@y.ru,a@x.ru")},
        {"delete the last one", QStringLiteral("a@x.ru"),
         [](TFrmEmailList &d) {
             d.FList.SetSelected(0);
             // Deleting asks a question, answered with the default mrYes set at the start of each
             // case.
             d.actDelExecute(nullptr);
         },
         mrOk, true, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Every case starts with mrYes, so a question raised by a change is confirmed.
        m_sink.SetDefaultAnswer(mrYes);
        QString addresses = c.Stored;
        QString title;
        const bool changed = Edit(addresses, [&](TFrmEmailList &dialog) {
            title = dialog.StaticText1->Caption();
            if (c.Act)
                c.Act(dialog);
            return c.Button;
        });
        EXPECT_EQ(changed, c.Changed);
        EXPECT_EQ(addresses, c.After);
        EXPECT_EQ(title, QStringLiteral("[7] Иванов"));
    }
}

// Without the blank after the comma, the two addresses take 45 + 1 + 49 = 95 characters. A new
// address also needs its comma, which leaves 100 - 95 - 1 = 4 characters for the add box.
TEST_F(EMailDialogsTest, AddTakesTheRoomLeftAndFillsTheList)
{
    // 95 characters stored: the add box allows 4 more.
    QString addresses = QString(40, u'a') + QStringLiteral("@x.ru, ") + QString(44, u'b') + QStringLiteral("@y.ru");
    int maxLength = -1;
    bool addEnabledAfter = true;
    m_onItem = [&](TFrmEditEMailItems &item) {
        // The length limit is read when the one-address dialog opens, before any text is set.
        maxLength = item.edtEMailItems->MaxLength();
        item.edtEMailItems->SetText(QStringLiteral("c@zz"));
        return mrOk;
    };
    ASSERT_TRUE(Edit(addresses, [&](TFrmEmailList &dialog) {
        EXPECT_TRUE(dialog.actAddAddr->Enabled());
        dialog.actAddAddrExecute(nullptr);
        addEnabledAfter = dialog.actAddAddr->Enabled();
        return mrOk;
    }));
    EXPECT_EQ(maxLength, 4);
    // After the add, the list text reaches exactly 100 characters, so the add action turns itself
    // off.
    EXPECT_FALSE(addEnabledAfter);
    EXPECT_TRUE(addresses.endsWith(QStringLiteral(",c@zz")));
    EXPECT_EQ(addresses.size(), 100);
}

TEST_F(EMailDialogsTest, AFullStoredTextOpensWithAddDisabled)
{
    // 95 + 5 = 100 characters leave no room even for a comma, so the dialog opens with the add
    // action disabled. OK returns false because nothing changed.
    QString addresses = QString(95, u'a') + QStringLiteral("@x.ru");
    bool addEnabled = true;
    EXPECT_FALSE(Edit(addresses, [&](TFrmEmailList &dialog) {
        addEnabled = dialog.actAddAddr->Enabled();
        return mrOk;
    }));
    EXPECT_FALSE(addEnabled);
}

TEST_F(EMailDialogsTest, TwoPastedAddressesAreRefusedAndTheDialogStays)
{
    QString addresses = QStringLiteral("a@x.ru");
    bool stayed = false;
    m_sink.SetDefaultAnswer(mrOk);
    m_onItem = [&](TFrmEditEMailItems &item) {
        // Two addresses in one box are refused: the attempt to close with OK is turned back, and
        // the modal result stays mrNone.
        item.edtEMailItems->SetText(QStringLiteral("b@y.ru, c@z.ru"));
        item.SetModalResult(mrOk);
        stayed = item.ModalResult() == mrNone;
        item.edtEMailItems->SetText(QStringLiteral(" c@z .ru "));
        return mrOk;
    };
    ASSERT_TRUE(Edit(addresses, [](TFrmEmailList &dialog) {
        dialog.actAddAddrExecute(nullptr);
        return mrOk;
    }));
    EXPECT_TRUE(stayed);
    // Only the refusal of the pasted pair is reported; the corrected address raises no message.
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_EQ(addresses, QStringLiteral("a@x.ru,c@z.ru")) << "a blank inside one address still goes";
}

// What cannot be an address is refused with the message of the address
// check that the send uses too, and the dialog stays for a correction; on
// adding and on changing alike.
TEST_F(EMailDialogsTest, WhatCannotBeAnAddressIsRefusedAndTheDialogStays)
{
    struct Case {
        const char *Name;
        // A member-function pointer lets one loop run both the add and the change path on the same
        // input.
        void (TFrmEmailList::*Act)(QObject *);
        QString After;
    };
    const Case cases[] = {{"add", &TFrmEmailList::actAddAddrExecute, QStringLiteral("a@x.ru,c@z.ru")},
                          {"change", &TFrmEmailList::actEditAddrExecute, QStringLiteral("c@z.ru")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        m_sink.Clear();
        m_sink.SetDefaultAnswer(mrOk);
        QString addresses = QStringLiteral("a@x.ru");
        bool stayed = false;
        m_onItem = [&](TFrmEditEMailItems &item) {
            item.edtEMailItems->SetText(QStringLiteral("abc"));
            item.SetModalResult(mrOk);
            // The first close attempt must be turned back, since "abc" cannot be an address.
            stayed = item.ModalResult() == mrNone;
            item.edtEMailItems->SetText(QStringLiteral("c@z.ru"));
            item.SetModalResult(mrOk);
            // Returns whatever the form settled on after the valid text, so a refused second
            // attempt would show up in the result.
            return item.ModalResult();
        };
        ASSERT_TRUE(Edit(addresses, [&](TFrmEmailList &dialog) {
            dialog.FList.SetSelected(0);
            (dialog.*c.Act)(nullptr);
            return mrOk;
        }));
        EXPECT_TRUE(stayed);
        ASSERT_EQ(m_sink.Count(), 1);
        // The refusal text must be exactly the one MailAddressFault gives for the rejected input.
        EXPECT_EQ(m_sink.Last().Text, MailAddressFault(QStringLiteral("abc")));
        EXPECT_EQ(addresses, c.After);
    }
}

TEST_F(EMailDialogsTest, ChangingToAListedAddressSelectsItAndEmptyDeletes)
{
    QString addresses = QStringLiteral("a@x.ru,b@y.ru");
    int selected = -1;
    m_onItem = [](TFrmEditEMailItems &item) {
        item.edtEMailItems->SetText(QStringLiteral("b@y.ru"));
        return mrOk;
    };
    EXPECT_FALSE(Edit(addresses, [&](TFrmEmailList &dialog) {
        dialog.FList.SetSelected(0);
        dialog.actEditAddrExecute(nullptr);
        selected = dialog.lstbxEmailList->ItemIndex();
        return mrOk;
    }));
    EXPECT_EQ(selected, 1);
    m_onItem = [](TFrmEditEMailItems &item) {
        item.edtEMailItems->SetText(QString());
        return mrOk;
    };
    EXPECT_TRUE(Edit(addresses, [&](TFrmEmailList &dialog) {
        dialog.FList.SetSelected(0);
        dialog.actEditAddrExecute(nullptr);
        return mrOk;
    }));
    EXPECT_EQ(addresses, QStringLiteral("b@y.ru"));
    EXPECT_EQ(m_sink.Count(), 0) << "changing to empty deletes without the question";
}

TEST_F(EMailDialogsTest, ClearAsksAndNoKeepsTheList)
{
    // mrNo keeps the list and mrYes empties it; in both cases exactly one question is asked.
    for (const auto &[answer, after] : QList<QPair<int, QString>>{{mrNo, QStringLiteral("a@x.ru")}, {mrYes, QString()}}) {
        m_sink.Clear();
        m_sink.SetDefaultAnswer(answer);
        QString addresses = QStringLiteral("a@x.ru");
        Edit(addresses, [](TFrmEmailList &dialog) {
            dialog.actClearExecute(nullptr);
            return mrOk;
        });
        EXPECT_EQ(addresses, after);
        EXPECT_EQ(m_sink.Count(), 1);
    }
}

TEST_F(EMailDialogsTest, ForbiddenKeysAreNotTyped)
{
    // Created without an owner, so the test frees it itself at the end.
    auto *item = CreateForm<TFrmEditEMailItems>(nullptr);
    for (const QChar ch : QStringLiteral(" ,\"*/:<>?[\\]|")) {
        QChar key = ch;
        item->edtEMailItems->OnKeyPress(item->edtEMailItems, key);
        // Each forbidden character is replaced by QChar(27), so it is never typed. On failure the
        // character's code is printed.
        EXPECT_EQ(key, QChar(27)) << int(ch.unicode());
    }
    QChar key = u'a';
    item->edtEMailItems->OnKeyPress(item->edtEMailItems, key);
    // An ordinary letter passes through unchanged.
    EXPECT_EQ(key, u'a');
    item->Free();
}

// Reordering with the mouse: the line pressed and the line it is dropped on
// change places; a drop below the lines changes nothing.
TEST_F(EMailDialogsTest, DraggingALineOntoAnotherSwapsThem)
{
    const struct {
        const char *Name;
        int From;
        int To;
        bool Changed;
        const char *After;
    } cases[] = {
        {"first onto last", 0, 2, true, "c@z.ru,b@y.ru,a@x.ru"},
        {"last onto first", 2, 0, true, "c@z.ru,b@y.ru,a@x.ru"},
        {"middle onto itself", 1, 1, false, "a@x.ru, b@y.ru, c@z.ru"},
        {"below the lines", 0, 3, false, "a@x.ru, b@y.ru, c@z.ru"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QString addresses = QStringLiteral("a@x.ru, b@y.ru, c@z.ru");
        int selected = -2;
        const bool changed = Edit(addresses, [&](TFrmEmailList &dialog) {
            dialog.lstbxEmailList->DragItem(c.From, c.To);
            selected = dialog.lstbxEmailList->ItemIndex();
            return mrOk;
        });
        EXPECT_EQ(changed, c.Changed);
        EXPECT_EQ(addresses, QLatin1String(c.After));
        // After a real swap the line stays selected at its drop position. After a drop past the
        // end, the selection stays on the line pressed.
        EXPECT_EQ(selected, c.To < 3 ? c.To : c.From) << "the moved line stays chosen";
    }
}

TEST_F(EMailDialogsTest, DoubleClickChangesTheLineClicked)
{
    QString offered;
    m_onItem = [&](TFrmEditEMailItems &item) {
        offered = item.GetText();
        item.SetText(QStringLiteral("new@x.ru"));
        return mrOk;
    };
    QString addresses = QStringLiteral("a@x.ru, b@y.ru");
    EXPECT_TRUE(Edit(addresses, [](TFrmEmailList &dialog) {
        // The double-clicked line, not the selected one, is offered for change and then replaced.
        dialog.lstbxEmailList->DblClickItem(1);
        return mrOk;
    }));
    EXPECT_EQ(offered, QStringLiteral("b@y.ru"));
    EXPECT_EQ(addresses, QStringLiteral("a@x.ru,new@x.ru"));
}

// Each line is drawn on its own: image 13 before the chosen line, image 12
// before the others, the address after the image.
TEST_F(EMailDialogsTest, LinesAreDrawnWithTheImageOfTheirState)
{
    auto *list = CreateForm<TFrmEmailList>(nullptr);
    // The list draws with images 12 and 13, so the image list must hold at least 14.
    ASSERT_GE(list->ImageList1->Count(), 14);
    EXPECT_EQ(list->lstbxEmailList->Style(), lbOwnerDrawFixed);
    EXPECT_EQ(list->lstbxEmailList->DragMode(), dmAutomatic);
    list->lstbxEmailList->Items()->Assign(QStringList{QStringLiteral("a@x.ru")});
    // Paints row 0 onto a black image, so any pixel the handler leaves unpainted stays black and
    // shows up in the checks.
    const auto draw = [list](TOwnerDrawState state) {
        QImage image(200, 20, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        list->lstbxEmailList->OnDrawItem(list->lstbxEmailList, &painter, 0, QRect(0, 0, 200, 20), state);
        painter.end();
        return image;
    };
    // Draws the given image at (2, 2) over the window colour and crops the 16 by 16 square, the
    // same place and background the row uses.
    const auto imageAt = [list](int index) {
        QImage image(200, 20, QImage::Format_ARGB32);
        image.fill(ColorToQColor(clWindow));
        QPainter painter(&image);
        list->ImageList1->Draw(&painter, 2, 2, index);
        painter.end();
        return image.copy(2, 2, 16, 16);
    };
    const QImage plain = draw(0);
    const QImage chosen = draw(odSelected);
    // The far-right top pixel lies past both the image and the text, so it shows the background
    // fill: the window colour when plain and the highlight colour when selected.
    EXPECT_EQ(plain.pixelColor(199, 0), ColorToQColor(clWindow)) << "the rectangle is filled";
    EXPECT_EQ(chosen.pixelColor(199, 0), ColorToQColor(clHighlight));
    EXPECT_EQ(plain.copy(2, 2, 16, 16), imageAt(TFrmEmailList::kImageLine));
    EXPECT_NE(imageAt(TFrmEmailList::kImageLine), imageAt(TFrmEmailList::kImageSelectedLine));
    // The text begins after the image: nothing of it left of image width + 8.
    bool textBefore = false, textAfter = false;
    // Skips the 16 by 16 image square at (2, 2). Any other pixel not in the window colour is text;
    // it counts as too early when it lies left of the image width plus 8.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 200; ++x)
            if (plain.pixelColor(x, y) != ColorToQColor(clWindow) && (x < 2 || x >= 18 || y < 2 || y >= 18))
                (x < list->ImageList1->Width() + 8 ? textBefore : textAfter) = true;
    EXPECT_FALSE(textBefore);
    EXPECT_TRUE(textAfter);
    list->Free();
}

TEST_F(EMailDialogsTest, NothingIsClipped)
{
    ForEachUserLanguage([] {
        auto *list = CreateForm<TFrmEmailList>(nullptr);
        list->StaticText1->SetCaption(QStringLiteral("[7] Иванов"));
        TreatAsData(list->StaticText1); // the client's name
        // Two stored addresses give the list lines to lay out, so the check covers a filled list
        // as well as the labels.
        list->FStartList = {QStringLiteral("a@x.ru"), QStringLiteral("b@y.ru")};
        ExpectNothingClipped(list);
        ExpectNothingClipped(list->FEditDialog);
        // Adding an address: the edit is named by its label.
        list->FEditDialog->SetMode(TFrmEditEMailItems::emAdd);
        ExpectNothingClipped(list->FEditDialog, QStringLiteral("add"));
        // The add mode's label must lead keyboard focus to the address edit.
        EXPECT_EQ(list->FEditDialog->lblEMailItems->FocusControl(), list->FEditDialog->edtEMailItems);
        list->Free();
    });
}

} // namespace
