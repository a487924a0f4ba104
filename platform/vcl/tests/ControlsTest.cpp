/*
 * Tests the control layer built on Qt widgets: combo and list boxes with item data, images, owner
 * drawing, drag and drop and double clicks, check lists, spin edits, date pickers, status bars,
 * speed and tool buttons, check boxes and memos, auto-sized labels whose caption changes while
 * hidden, static texts placed in rows and how they repaint, and a form freed at process exit. Most
 * tests build a TForm on the stack and create controls with the form as owner and parent, so each
 * control goes with the form; the tests that compare pixels show the form and process events
 * first, so layout and painting have happened before the grab.
 */
#include "vcl/Buttons.h"
#include "vcl/CheckLst.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/Layouts.h"
#include "vcl/StdCtrls.h"
#include "vcl/Translation.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QScreen>

#include <cstdlib>
#include <functional>
#include <memory>

TEST(VclControls, ComboBoxItemsWithDataAndReadOnlyStyle)
{
    TForm form;
    auto *combo = new TComboBox(&form, &form);
    // csDropDownList is the read-only style; AddObject stores an integer with each entry, read
    // back through Objects and found by IndexOfObject.
    combo->SetStyle(csDropDownList);
    combo->Items()->AddObject(QStringLiteral("Cards"), 101);
    combo->Items()->AddObject(QStringLiteral("Clients"), 102);
    EXPECT_EQ(combo->ItemIndex(), -1) << "adding items selects none";
    combo->SetItemIndex(1);
    EXPECT_EQ(combo->Text(), QStringLiteral("Clients"));
    EXPECT_EQ(combo->Items()->Objects(combo->ItemIndex()).toInt(), 102);
    EXPECT_EQ(combo->Items()->IndexOfObject(101), 0);
    // After Delete(0) one item is left; Clear then leaves no selection, ItemIndex -1.
    combo->Items()->Delete(0);
    EXPECT_EQ(combo->Items()->Count(), 1);
    combo->Clear();
    EXPECT_EQ(combo->ItemIndex(), -1);
}

TEST(VclControls, ListBoxOwnerDrawingAndImages)
{
    TForm form;
    form.SetClientSize(200, 120);
    auto *images = new TImageList(&form);
    QPixmap red(16, 16);
    red.fill(Qt::red);
    images->Add(red);
    auto *list = new TListBox(&form, &form);
    list->SetBounds(0, 0, 200, 120);
    list->Items()->Assign(QStringList{"one", "two"});
    list->SetImages(images);
    // Only item 1 gets image 0; item 0 reports -1, no image.
    list->SetItemImageIndex(1, 0);
    EXPECT_EQ(list->ItemImageIndex(1), 0);
    EXPECT_EQ(list->ItemImageIndex(0), -1);

    QList<int> drawn;
    // With lbOwnerDrawFixed and 20-pixel lines in a 120-pixel box, both lines are in view, so a
    // paint calls OnDrawItem for index 0 and 1.
    list->SetStyle(lbOwnerDrawFixed);
    list->SetItemHeight(20);
    list->OnDrawItem = TDrawItemEvent(&form, [&](QObject *, QPainter *painter, int index, QRect rect, TOwnerDrawState) {
        drawn << index;
        painter->drawText(rect, list->Items()->Strings(index));
    });
    form.Show();
    // grab() renders the widget off screen, which runs the paint and thus OnDrawItem without
    // waiting for the event loop.
    list->Widget()->grab();
    EXPECT_TRUE(drawn.contains(0));
    EXPECT_TRUE(drawn.contains(1));
}

// A list box of five lines that records its drag events and clicks.
struct TDragRecorder {
    TForm Form;
    TListBox *List = nullptr;
    QStringList Events;
    int Clicks = 0;
    int DblClicks = 0;
    // While true, OnDragOver accepts a drag from the list over one of its lines; cleared, it
    // refuses every drop.
    bool AcceptOverLines = true;

    TDragRecorder()
    {
        // 160 pixels of 20-pixel lines with five entries: the lines cover y 0 to 99, so a point at
        // y 150 lies below the last line.
        Form.SetClientSize(200, 160);
        List = new TListBox(&Form, &Form);
        List->SetBounds(0, 0, 200, 160);
        List->SetItemHeight(20);
        List->SetStyle(lbOwnerDrawFixed);
        List->Items()->Assign(QStringList{"a", "b", "c", "d", "e"});
        List->SetDragMode(dmAutomatic);
        List->OnDragOver = TDragOverEvent(&Form, [this](QObject *, QObject *source, int x, int y, TDragState state,
                                                       bool &accept) {
            // ItemAtPos with true gives -1 off the lines, so a drop is accepted only over an
            // existing line and only from this list.
            accept = AcceptOverLines && source == List && List->ItemAtPos(QPoint(x, y), true) >= 0;
            Events << QStringLiteral("over %1 %2").arg(state == dsDragEnter ? "enter" : "move").arg(List->ItemAtPos(QPoint(x, y), true));
        });
        List->OnDragDrop = TDragDropEvent(&Form, [this](QObject *, QObject *, int x, int y) {
            Events << QStringLiteral("drop %1").arg(List->ItemAtPos(QPoint(x, y), true));
        });
        // The target is the list after an accepted drop and something else after a refused one,
        // logged as "none".
        List->OnEndDrag = TEndDragEvent(&Form, [this](QObject *, QObject *target, int x, int y) {
            Events << QStringLiteral("end %1 %2").arg(target == List ? "list" : "none").arg(List->ItemAtPos(QPoint(x, y), true));
        });
        List->OnClick = TNotifyEvent(&Form, [this](QObject *) { ++Clicks; });
        List->OnDblClick = TNotifyEvent(&Form, [this](QObject *) { ++DblClicks; });
        Form.Show();
    }
};

TEST(VclControls, ListBoxDragsItemsOntoItsOwnLines)
{
    TDragRecorder r;
    EXPECT_EQ(r.List->ItemAtPos(r.List->ItemRect(3).center(), true), 3);
    EXPECT_EQ(r.List->ItemAtPos(QPoint(5, 150), true), -1) << "below the last line";
    EXPECT_EQ(r.List->ItemAtPos(QPoint(5, 150), false), 5);
    EXPECT_FALSE(r.List->ItemRect(5).isValid());

    r.List->DragItem(1, 3);
    EXPECT_EQ(r.List->ItemIndex(), 1) << "the pressed line is selected, the selection does not follow the mouse";
    EXPECT_EQ(r.Events, (QStringList{"over enter 1", "over move 3", "drop 3", "end list 3"}));
    EXPECT_FALSE(r.List->Dragging());
    EXPECT_EQ(r.Clicks, 0) << "a drag is no click";

    // A drop the list refuses still ends the drag, without a target.
    r.Events.clear();
    // Index 5 has no line, so ItemAtPos gives -1 there, OnDragOver refuses, no "drop" is logged
    // and the end reports no target.
    r.List->DragItem(4, 5);
    EXPECT_EQ(r.Events, (QStringList{"over enter 4", "over move -1", "end none -1"}));

    // Without automatic dragging the mouse only selects.
    r.Events.clear();
    r.List->SetDragMode(dmManual);
    r.List->DragItem(0, 2);
    EXPECT_TRUE(r.Events.isEmpty());
}

TEST(VclControls, ListBoxDoubleClickSelectsTheItemFirst)
{
    TDragRecorder r;
    int selectedAtDblClick = -1;
    // The handler replaces the recorder's own, so it counts itself and notes the selection seen at
    // that moment.
    r.List->OnDblClick = TNotifyEvent(&r.Form, [&](QObject *) {
        ++r.DblClicks;
        selectedAtDblClick = r.List->ItemIndex();
    });
    r.List->DblClickItem(2);
    EXPECT_EQ(r.DblClicks, 1);
    EXPECT_EQ(selectedAtDblClick, 2);
    // At least one click is counted, since the first press of a double click is also a click.
    EXPECT_GE(r.Clicks, 1);
    EXPECT_TRUE(r.Events.isEmpty()) << "a double click starts no drag";
}

TEST(VclControls, ListBoxesFreeTheirItemDelegate)
{
    // A QPointer turns null when its object is destroyed; after the form leaves its scope, both
    // being null shows each list's delegate went with its list.
    QPointer<QAbstractItemDelegate> plain;
    QPointer<QAbstractItemDelegate> checked;
    {
        TForm form;
        auto *list = new TListBox(&form, &form);
        auto *checkList = new TCheckListBox(&form, &form);
        plain = qobject_cast<QAbstractItemView *>(list->Widget())->itemDelegate();
        checked = qobject_cast<QAbstractItemView *>(checkList->Widget())->itemDelegate();
        ASSERT_TRUE(plain);
        ASSERT_TRUE(checked);
    }
    EXPECT_FALSE(plain) << "a list box's delegate outlives the list";
    EXPECT_FALSE(checked) << "a check list box's delegate outlives the list";
}

TEST(VclControls, CheckListBoxTicksDisabledItemsAndData)
{
    TForm form;
    auto *list = new TCheckListBox(&form, &form);
    list->Items()->AddObject(QStringLiteral("a"), 1);
    list->Items()->AddObject(QStringLiteral("b"), 2);
    list->Items()->AddObject(QStringLiteral("c"), 3);
    int clicks = 0;
    list->OnClickCheck = TNotifyEvent(&form, [&](QObject *) { ++clicks; });
    // Item 1 is disabled before the ticks are set, so CheckAll ticks items 0 and 2 only and, being
    // called from code, runs no OnClickCheck.
    list->SetItemEnabled(1, false);
    list->CheckAll(cbChecked);
    EXPECT_EQ(clicks, 0) << "ticks set from code run no OnClickCheck";
    EXPECT_TRUE(list->Checked(0));
    EXPECT_FALSE(list->Checked(1)) << "a disabled item keeps its tick";
    // ToggleCheck leaves the disabled item 1 unticked; on item 2 it removes the tick and runs
    // OnClickCheck once, leaving only item 0 ticked.
    list->ToggleCheck(1);
    EXPECT_FALSE(list->Checked(1));
    list->ToggleCheck(2);
    EXPECT_FALSE(list->Checked(2));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(list->CheckedCount(), 1);
    EXPECT_EQ(list->Items()->Objects(2).toInt(), 3);
}

TEST(VclControls, SmallControlsKeepTheirValues)
{
    TForm form;
    auto *spin = new TSpinEdit(&form, &form);
    spin->SetMinValue(1);
    spin->SetMaxValue(10);
    // 25 is above the maximum 10 and is kept as 10; a text of "4" is read as the value 4.
    spin->SetValue(25);
    EXPECT_EQ(spin->Value(), 10);
    spin->SetText(QStringLiteral("4"));
    EXPECT_EQ(spin->Value(), 4);
    EXPECT_TRUE(spin->InheritsFrom(QStringLiteral("TCustomEdit")));

    auto *picker = new TDateTimePicker(&form, &form);
    picker->SetFormat(QStringLiteral("dd.MM.yyyy"));
    picker->SetDate(QDate(2026, 3, 1));
    EXPECT_EQ(picker->Date(), QDate(2026, 3, 1));
    EXPECT_TRUE(HasProperty(picker, QStringLiteral("Format")));
    EXPECT_TRUE(HasProperty(picker, QStringLiteral("Date")));

    auto *status = new TStatusBar(&form, &form);
    status->AddPanel(QStringLiteral("Rows: 0"), 100);
    status->AddPanel();
    status->SetPanelText(1, QStringLiteral("ready"));
    EXPECT_EQ(status->PanelText(0), QStringLiteral("Rows: 0"));
    EXPECT_EQ(status->PanelText(1), QStringLiteral("ready"));
    EXPECT_EQ(status->Align(), alBottom);

    auto *speed1 = new TSpeedButton(&form, &form);
    auto *speed2 = new TSpeedButton(&form, &form);
    speed1->SetGroupIndex(1);
    speed2->SetGroupIndex(1);
    // Speed buttons sharing GroupIndex 1 act as a radio pair: clicking the second releases the
    // first.
    speed1->Click();
    speed2->Click();
    EXPECT_FALSE(speed1->Down());
    EXPECT_TRUE(speed2->Down());

    auto *bar = new TToolBar(&form, &form);
    auto *b1 = new TToolButton(&form, bar);
    auto *sep = new TToolButton(&form, bar);
    sep->SetStyle(tbsSeparator);
    auto *b2 = new TToolButton(&form, bar);
    EXPECT_EQ(b1->Left(), bar->Widget()->contentsRect().x());
    // The first button starts at the bar's contents edge; the separator between them puts the
    // second one button width plus 8 pixels further.
    EXPECT_EQ(b2->Left(), b1->Left() + bar->ButtonWidth() + 8);

    auto *check = new TCheckBox(&form, &form);
    int clicks = 0;
    check->OnClick = TNotifyEvent(&form, [&](QObject *) { ++clicks; });
    // Setting Checked from code also runs OnClick, and Click toggles back to unchecked and runs it
    // again: two calls.
    check->SetChecked(true);
    check->Click();
    EXPECT_FALSE(check->Checked());
    EXPECT_EQ(clicks, 2);
}

// Filling a memo writes its document once, whatever the number of lines, and
// every line still passes through the translation hook; lines added one by one
// go after the last.
TEST(VclControls, MemoTakesAllLinesInOneWrite)
{
    TForm form;
    auto *memo = new TMemo(&form, &form);
    int changes = 0;
    memo->OnChange = TNotifyEvent(&form, [&](QObject *) { ++changes; });
    QStringList lines;
    for (int i = 0; i < 500; ++i)
        lines << QStringLiteral("line %1").arg(i);
    {
        // The hook upper-cases every line while this scope lasts; lines added after it keep their
        // case, as the last check shows.
        TTranslateHookScope hook([](QObject *, TTextKind, const QString &text) { return text.toUpper(); });
        memo->SetLinesList(lines);
    }
    // 500 lines in one SetLinesList raise OnChange once.
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(memo->Lines()->Count(), 500);
    EXPECT_EQ(memo->Lines()->Strings(0), QStringLiteral("LINE 0"));
    EXPECT_EQ(memo->Lines()->Strings(499), QStringLiteral("LINE 499"));

    memo->SetLinesList({});
    EXPECT_EQ(memo->Lines()->Count(), 0);
    memo->Lines()->Add(QStringLiteral("first"));
    memo->Lines()->Add(QStringLiteral("second"));
    // Insert(1) puts the line between "first" and "second".
    memo->Lines()->Insert(1, QStringLiteral("between"));
    EXPECT_EQ(memo->LinesList(), (QStringList{"first", "between", "second"}));
}

// A label that sizes itself to its caption, hidden in a shown window (a
// collapsed panel), is measured when it is shown or its size is used: what
// each use sees is what it saw when the label was sized at once.
struct THiddenLabelCase {
    const char *Name;
    // Use runs while the panel is hidden, right after the long caption is set; Expected maps the
    // caption-fitted rectangle to the geometry the label must have once shown.
    std::function<void(TLabel *, TPanel *)> Use;   // after the new caption
    std::function<QRect(const QRect &fitted)> Expected;
};

class HiddenLabel : public ::testing::TestWithParam<THiddenLabelCase> {};

// The label starts at (8, 8) at 20 by 13, too small for its captions; the panel is hidden after
// the form is shown, so the caption changes in a shown window while the label itself is hidden.
TEST_P(HiddenLabel, IsSizedToItsCaptionWhenShownOrMeasured)
{
    TForm form;
    form.SetClientSize(400, 200);
    auto *panel = new TPanel(&form, &form);
    panel->SetBounds(0, 0, 400, 100);
    auto *label = new TLabel(&form, panel);
    label->SetBounds(8, 8, 20, 13);
    label->SetCaption(QStringLiteral("Bonus:"));
    form.Show();
    panel->Hide();
    ASSERT_TRUE(form.Widget()->isVisible());
    ASSERT_FALSE(label->Widget()->isVisible());
    label->SetCaption(QStringLiteral("Bonus for the previous month:"));
    GetParam().Use(label, panel);
    panel->Show();
    // The label's size hint is its caption's, wherever the label is.
    const QRect fitted(QPoint(8, 8), label->Widget()->sizeHint());
    EXPECT_GT(fitted.width(), 60);
    // The widget's geometry must match both the case's expectation and the control's own
    // BoundsRect.
    EXPECT_EQ(label->Widget()->geometry(), GetParam().Expected(fitted));
    EXPECT_EQ(label->Widget()->geometry(), label->BoundsRect());
}

INSTANTIATE_TEST_SUITE_P(
    VclControls, HiddenLabel,
    ::testing::Values(
        THiddenLabelCase{"Shown", [](TLabel *, TPanel *) {}, [](const QRect &fitted) { return fitted; }},
        THiddenLabelCase{"WidthRead",
                         [](TLabel *label, TPanel *) {
                             // Reading the size while hidden already gives the caption's size, not
                             // the stale 20 by 13.
                             EXPECT_EQ(label->Width(), label->Widget()->sizeHint().width());
                             EXPECT_EQ(label->ClientHeight(), label->Widget()->sizeHint().height());
                         },
                         [](const QRect &fitted) { return fitted; }},
        THiddenLabelCase{"BoundsSetAfter",
                         [](TLabel *label, TPanel *) { label->SetBounds(4, 30, 60, 20); },
                         [](const QRect &) { return QRect(4, 30, 60, 20); }},
        THiddenLabelCase{"LeftSetAfter", [](TLabel *label, TPanel *) { label->SetLeft(50); },
                         [](const QRect &fitted) { return fitted.translated(42, 0); }},
        THiddenLabelCase{"AutoSizeOffAfter", [](TLabel *label, TPanel *) { label->SetAutoSize(false); },
                         [](const QRect &fitted) { return fitted; }},
        THiddenLabelCase{"CaptionAgainAfterShowing",
                         [](TLabel *label, TPanel *panel) {
                             // The label is shown once with another caption, hidden again and
                             // given back the long one; the final geometry must fit the long
                             // caption, not the one seen while shown.
                             panel->Show();
                             label->SetCaption(QStringLiteral("Discount percent, previous month:"));
                             panel->Hide();
                             label->SetCaption(QStringLiteral("Bonus for the previous month:"));
                         },
                         [](const QRect &fitted) { return fitted; }}),
    [](const ::testing::TestParamInfo<THiddenLabelCase> &info) { return std::string(info.param.Name); });

// A caption that follows the current record sits in its row at a fixed place:
// a new text is shown at once, the row keeps its layout (a longer text is cut
// at the place's edge), and the panel's colour shows around the text.
TEST(VclControls, ChangingTextKeepsItsPlaceInTheRow)
{
    TForm form;
    form.SetClientSize(300, 60);
    auto *strip = new TPanel(&form, &form);
    strip->SetAlign(alTop);
    strip->SetHeight(21);
    strip->SetColor(clMoneyGreen);
    auto *prefix = new TStaticText(&form, strip);
    prefix->SetCaption(QStringLiteral("Card"));
    auto *value = new TStaticText(&form, strip);
    // The prefix takes a fixed place in the row and the value is added as a changing text; the row
    // then goes into the strip's column layout.
    QHBoxLayout *row = MakeRow({});
    AddControl(row, prefix);
    AddChangingText(row, value, 1);
    SetColumnLayout(strip, 0)->addLayout(row);
    form.Show();
    QApplication::processEvents();

    const QRect prefixPlace = prefix->Widget()->geometry();
    const QRect valuePlace = value->Widget()->geometry();
    EXPECT_GT(valuePlace.left(), prefixPlace.right());
    // The value's place runs from past the prefix to the strip's right contents edge.
    EXPECT_EQ(valuePlace.right(), strip->Widget()->contentsRect().right()) << "the rest of the row";
    EXPECT_GE(valuePlace.height(), value->Widget()->fontMetrics().height());

    // The repeated text is 180 characters, far wider than the 300-pixel row: the label holds it
    // all, yet its place, the prefix's place and the strip's width stay as they were.
    const QString longText = QStringLiteral("70000001 ").repeated(20);
    value->SetCaption(longText);
    QApplication::processEvents();
    EXPECT_EQ(qobject_cast<QLabel *>(value->Widget())->text(), longText);
    EXPECT_EQ(value->Widget()->geometry(), valuePlace);
    EXPECT_EQ(prefix->Widget()->geometry(), prefixPlace);
    EXPECT_EQ(strip->Width(), form.ClientWidth()) << "the row is not widened by the text";

    // The place follows the row when the window is resized.
    form.SetClientSize(400, 60);
    QApplication::processEvents();
    EXPECT_EQ(value->Widget()->geometry().right(), strip->Widget()->contentsRect().right());

    // The panel's colour, also after a change, under the text's empty end.
    value->SetCaption(QStringLiteral("7"));
    strip->SetColor(clSkyBlue);
    QApplication::processEvents();
    const QImage shown = strip->Widget()->grab().toImage();
    const QRect place = value->Widget()->geometry();
    // A point 2 pixels inside the right edge, on the middle line, lies past the short "7", so it
    // must show the strip's new colour.
    EXPECT_EQ(shown.pixelColor(place.right() - 2, place.center().y()), ColorToQColor(clSkyBlue));

    // A hidden text takes no room in its row.
    value->Hide();
    QApplication::processEvents();
    EXPECT_FALSE(value->Widget()->isVisible());
    bool placeShown = false;
    // After the value is hidden, no other direct child of the strip is visible in its place.
    for (QWidget *child : strip->Widget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        placeShown = placeShown || (child != prefix->Widget() && child != value->Widget() && child->isVisible());
    EXPECT_FALSE(placeShown);
}

// A new text, whatever it keeps of the old one, shows at once what a whole
// repaint of the label shows.
TEST(VclControls, ANewTextShowsWhatAWholeRepaintShows)
{
    struct TCase {
        const char *name;
        QString before, after;
        Qt::Alignment alignment;
    };
    // Each case changes a shown label's text; the on-screen pixels under the label must equal a
    // fresh render of the same area.
    const TCase cases[] = {
        {"next card", QStringLiteral("70000019"), QStringLiteral("70000020"), Qt::AlignLeft | Qt::AlignVCenter},
        {"longer", QStringLiteral("Карта 7"), QStringLiteral("Карта 70 (WAVE)"), Qt::AlignLeft | Qt::AlignVCenter},
        {"shorter", QStringLiteral("AVAVAVAV 12"), QStringLiteral("AVAVAVAV 1"), Qt::AlignLeft | Qt::AlignVCenter},
        {"new first character", QStringLiteral("10000001"), QStringLiteral("20000001"), Qt::AlignLeft | Qt::AlignVCenter},
        {"centred", QStringLiteral("70000019"), QStringLiteral("70000020"), Qt::AlignCenter},
        {"ampersand", QStringLiteral("7000&&1"), QStringLiteral("7000&&2"), Qt::AlignLeft | Qt::AlignVCenter},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        TForm form;
        form.SetClientSize(300, 40);
        auto *value = new TStaticText(&form, &form);
        value->SetBounds(10, 10, 200, 19);
        auto *label = qobject_cast<QLabel *>(value->Widget());
        label->setAlignment(c.alignment);
        label->setTextFormat(Qt::PlainText);
        value->SetCaption(c.before);
        form.Show();
        QApplication::processEvents();
        // The new text comes after the first paint, so only the update is drawn; the label's text
        // must be the caption passed through StripHotkey, as the ampersand case needs.
        value->SetCaption(c.after);
        QApplication::processEvents();
        EXPECT_EQ(label->text(), StripHotkey(c.after));
        // grabWindow reads what the window shows on screen, while grab() on the form renders the
        // area anew, so equality means the update left nothing stale.
        const QImage shown = QGuiApplication::primaryScreen()
                                 ->grabWindow(form.Widget()->winId())
                                 .toImage()
                                 .copy(label->geometry())
                                 .convertToFormat(QImage::Format_RGB32);
        const QImage whole = form.Widget()->grab(label->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shown, whole);
    }
}

// A static text draws what a label with the same text, font, colours, frame
// and place draws: a plain line that fits as much as a text it hands to the
// label (too long or high for it, another font's characters, underlined,
// disabled, aligned otherwise, an indent or a margin).
TEST(VclControls, StaticTextDrawsAsALabel)
{
    struct TCase {
        const char *name;
        QString text;
        QSize size;
        // Defaults: a point size of 0 keeps the font's size, an indent of -1 and a margin of 0 are
        // QLabel's own defaults.
        int pointSize = 0;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool enabled = true;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
        int indent = -1;
        int margin = 0;
        QFrame::Shape frame = QFrame::NoFrame;
    };
    const QSize strip(300, 19);
    const TCase cases[] = {
        {"card number", QStringLiteral("70000020"), strip},
        {"Cyrillic and pairs", QStringLiteral("Карта 70 (WAVE) AV To"), strip},
        {"bold", QStringLiteral("Гр. номер"), strip, 0, true},
        {"italic", QStringLiteral("Wj_|ÁÉ fi"), strip, 0, false, true},
        {"larger font, odd height", QStringLiteral("Иванов Иван"), QSize(300, 24), 13},
        {"even height", QStringLiteral("7000"), QSize(300, 20)},
        {"higher than the label", QStringLiteral("70000020"), QSize(300, 8)},
        {"wider than the label", QStringLiteral("Иванов Иван Иванович, ООО «Ромашка»"), QSize(60, 19)},
        {"another font's characters", QStringLiteral("70 \u2603 \u4E2D"), strip},
        {"underlined", QStringLiteral("70000020"), strip, 0, false, false, true},
        {"disabled", QStringLiteral("70000020"), strip, 0, false, false, false, false},
        {"centred", QStringLiteral("70000020"), strip, 0, false, false, false, true, Qt::AlignCenter},
        {"indent", QStringLiteral("70000020"), strip, 0, false, false, false, true, Qt::AlignLeft | Qt::AlignVCenter, 5},
        {"margin", QStringLiteral("70000020"), QSize(300, 23), 0, false, false, false, true,
         Qt::AlignLeft | Qt::AlignVCenter, -1, 2},
        {"frame", QStringLiteral("70000020"), QSize(300, 23), 0, false, false, false, true,
         Qt::AlignLeft | Qt::AlignVCenter, -1, 0, QFrame::Box},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        TForm form;
        form.SetClientSize(320, 60);
        auto *value = new TStaticText(&form, &form);
        value->SetBounds(4, 4, c.size.width(), c.size.height());
        value->SetCaption(c.text);
        auto *ours = qobject_cast<QLabel *>(value->Widget());
        // A plain QLabel child of the form gets the same font, colours, alignment, indent, margin,
        // frame and geometry as the static text's label, to serve as the reference.
        QLabel plain(c.text, form.Widget());
        for (QLabel *label : {ours, &plain}) {
            QFont font = label->font();
            if (c.pointSize > 0)
                font.setPointSize(c.pointSize);
            font.setBold(c.bold);
            font.setItalic(c.italic);
            font.setUnderline(c.underline);
            label->setFont(font);
            QPalette palette = label->palette();
            palette.setColor(QPalette::Window, QColor(0xC0, 0xDC, 0xC0));
            palette.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
            label->setPalette(palette);
            label->setAutoFillBackground(true);
            label->setEnabled(c.enabled);
            label->setAlignment(c.alignment);
            label->setIndent(c.indent);
            label->setMargin(c.margin);
            label->setFrameShape(c.frame);
            label->setGeometry(4, 4, c.size.width(), c.size.height());
        }
        form.Show();
        QApplication::processEvents();
        // grab() renders each label off screen, so the two are compared apart from what is drawn
        // over them in the window.
        EXPECT_TRUE(ours->grab().toImage() == plain.grab().toImage());
        // A text the label draws itself, then a short one again: the window
        // shows what the label draws.
        for (const QString &text : {QStringLiteral("Иванов Иван Иванович, ООО «Ромашка», ") + c.text, c.text}) {
            value->SetCaption(text);
            plain.setText(text);
            QApplication::processEvents();
            // The screen pixels under our label, after each caption change, must match the
            // reference label's render.
            const QImage shown = QGuiApplication::primaryScreen()
                                     ->grabWindow(form.Widget()->winId())
                                     .toImage()
                                     .copy(ours->geometry())
                                     .convertToFormat(QImage::Format_RGB32);
            EXPECT_TRUE(shown == plain.grab().toImage().convertToFormat(QImage::Format_RGB32)) << text.toStdString();
        }
    }
}

// A window held by a static made before the first control is freed at exit
// after every later static: the list of forms and the table that finds a
// control by its widget must still be there for it (they were gone: the form
// was not taken out of the list, and both were read after being freed).
TEST(VclControls, WindowOfAnEarlierStaticIsFreedAtExit)
{
    // The threadsafe style runs the statement in a fresh child process that starts the test
    // program again, so the statics and exit below touch only that child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Made before the window, gone right after it: the run ends there,
            // with the forms the screen still lists.
            struct TEnd {
                // std::_Exit ends at once with the number of forms the screen still lists,
                // skipping any static destructors left; the expected exit code 0 needs the freed
                // form to have left that list.
                ~TEnd() { std::_Exit(Screen()->FormCount()); }
            };
            static TEnd end;
            static std::unique_ptr<TForm> form;
            form = std::make_unique<TForm>();
            new TPanel(form.get(), form.get());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
