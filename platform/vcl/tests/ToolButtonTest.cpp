// Tool bars take the images of their list also when the list is filled after
// the buttons (a window loads its glyphs after building its controls), and
// tool and speed buttons say what they do in a tool tip.

#include "vcl/ActnList.h"
#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/StdCtrls.h"
#include "vcl/testing/ToolButtonChecks.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QToolButton>

namespace {

// A 16 by 16 pixmap of a single colour, so any pixel sampled from a button's icon tells which list
// entry the button took.
QPixmap Filled(const QColor &colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return pixmap;
}

// The button asks for index 1 while the list is still empty. The list then gets red at 0 and green
// at 1, so a green centre pixel at (8, 8) shows the button took the second entry and not the
// first.
TEST(VclToolButtons, ImagesLoadedAfterTheButtonsReachThem)
{
    TForm form;
    auto *images = new TImageList(&form);
    auto *bar = new TToolBar(&form, &form);
    bar->SetImages(images);
    auto *mark = new TToolButton(&form, bar);
    mark->SetImageIndex(1);
    mark->SetHint(QStringLiteral("Выделить все"));
    form.Show();
    // The check must flag this button before any image exists. This proves that the later empty
    // result comes from the images arriving, and not from a check that never reports anything.
    ASSERT_FALSE(BlankToolButtons(form.Widget()).isEmpty()) << "no image yet";
    images->Add(Filled(Qt::red));
    images->Add(Filled(Qt::green));
    auto *button = qobject_cast<QToolButton *>(mark->Widget());
    // No events are processed between the Add calls and this line, so the icon has to be set by
    // Add itself.
    ASSERT_FALSE(button->icon().isNull());
    EXPECT_EQ(button->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::green));
    EXPECT_TRUE(BlankToolButtons(form.Widget()).isEmpty()) << BlankToolButtons(form.Widget()).join(u'\n').toStdString();
    images->Clear();
    // Clear must also reach the button. Otherwise it would keep showing the last pixmap from a
    // list that no longer holds it.
    EXPECT_TRUE(button->icon().isNull()) << "a cleared list leaves no stale image";
    form.Hide();
}

// The tip is the hint when there is one, else the caption without its '&' marker. For a button
// bound to an action, the action's hint and caption take those two roles.
TEST(VclToolButtons, ToolTipIsTheHintElseTheCaption)
{
    TForm form;
    auto *bar = new TToolBar(&form, &form);
    auto *own = new TToolButton(&form, bar);
    own->SetCaption(QStringLiteral("&Обратить"));
    EXPECT_EQ(own->Widget()->toolTip(), QStringLiteral("Обратить")) << "no hint: the caption";
    own->SetHint(QStringLiteral("Обратить выделение"));
    EXPECT_EQ(own->Widget()->toolTip(), QStringLiteral("Обратить выделение"));

    auto *action = new TAction(&form);
    action->SetCaption(QStringLiteral("Выбор"));
    action->SetHint(QStringLiteral("Выбор по условию"));
    auto *bound = new TToolButton(&form, bar);
    bound->SetAction(action);
    EXPECT_EQ(bound->Widget()->toolTip(), QStringLiteral("Выбор по условию"));
    // The hint is cleared after SetAction, so the bound button must follow later changes to its
    // action, not only the values it had when bound.
    action->SetHint(QString());
    EXPECT_EQ(bound->Widget()->toolTip(), QStringLiteral("Выбор"));

    auto *speed = new TSpeedButton(&form, &form);
    speed->SetHint(QStringLiteral("Все"));
    EXPECT_EQ(speed->Widget()->toolTip(), QStringLiteral("Все")) << "shown without ShowHint";
}

// UntippedSymbolButtons reports each button whose caption is symbols only and that has no tip, as
// "name: no tool tip", in creation order. The worded button is never listed. Giving two of the
// buttons a hint with ShowHint leaves only btnClear.
TEST(VclToolButtons, ButtonsWithoutWordsNeedATip)
{
    TForm form;
    const auto button = [&form](const char *name, const QString &caption) {
        auto *b = new TButton(&form, &form);
        b->SetName(QLatin1String(name));
        b->SetCaption(caption);
        return b;
    };
    button("btnWords", QStringLiteral("Выбрать"));
    auto *prior = button("btnPrior", QStringLiteral("<"));
    auto *pick = button("btnPick", QStringLiteral("..."));
    button("btnClear", QStringLiteral("\u00d7"));
    form.Show();
    EXPECT_EQ(UntippedSymbolButtons(form.Widget()),
              (QStringList{"btnPrior: no tool tip", "btnPick: no tool tip", "btnClear: no tool tip"}));
    prior->SetHint(QStringLiteral("Предыдущий период"));
    prior->SetShowHint(true);
    pick->SetHint(QStringLiteral("Выбрать"));
    pick->SetShowHint(true);
    EXPECT_EQ(UntippedSymbolButtons(form.Widget()), QStringList{"btnClear: no tool tip"});
    form.Hide();
}

// A button with a caption and no image keeps the room of its caption when
// its bar is arranged again (a window maximised and restored).
TEST(VclToolButtons, ACaptionedButtonKeepsItsWidthWhenTheBarIsResized)
{
    TForm form;
    form.SetClientSize(600, 200);
    auto *bar = new TToolBar(&form, &form);
    bar->SetAlign(alTop);
    auto *button = new TToolButton(&form, bar);
    button->SetCaption(QStringLiteral("Структура полей файла выгрузки"));
    form.Show();
    // The width the caption needs is taken once, after Show and before any resize. Each later
    // width, 900 and then 600, processes events so the bar is arranged again, and the button must
    // stay at least that wide.
    const int needed = button->Widget()->sizeHint().width();
    for (const int width : {900, 600}) {
        form.Widget()->resize(width, 200);
        QCoreApplication::processEvents();
        EXPECT_GE(button->Width(), needed) << width;
    }
    form.Hide();
}

} // namespace
