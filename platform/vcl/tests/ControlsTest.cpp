#include "vcl/Buttons.h"
#include "vcl/CheckLst.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QPainter>
#include <QPointer>

TEST(VclControls, ComboBoxItemsWithDataAndReadOnlyStyle)
{
    TForm form;
    auto *combo = new TComboBox(&form, &form);
    combo->SetStyle(csDropDownList);
    combo->Items()->AddObject(QStringLiteral("Cards"), 101);
    combo->Items()->AddObject(QStringLiteral("Clients"), 102);
    EXPECT_EQ(combo->ItemIndex(), -1) << "adding items selects none";
    combo->SetItemIndex(1);
    EXPECT_EQ(combo->Text(), QStringLiteral("Clients"));
    EXPECT_EQ(combo->Items()->Objects(combo->ItemIndex()).toInt(), 102);
    EXPECT_EQ(combo->Items()->IndexOfObject(101), 0);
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
    list->SetItemImageIndex(1, 0);
    EXPECT_EQ(list->ItemImageIndex(1), 0);
    EXPECT_EQ(list->ItemImageIndex(0), -1);

    QList<int> drawn;
    list->SetStyle(lbOwnerDrawFixed);
    list->SetItemHeight(20);
    list->OnDrawItem = TDrawItemEvent(&form, [&](QObject *, QPainter *painter, int index, QRect rect, TOwnerDrawState) {
        drawn << index;
        painter->drawText(rect, list->Items()->Strings(index));
    });
    form.Show();
    list->Widget()->grab();
    EXPECT_TRUE(drawn.contains(0));
    EXPECT_TRUE(drawn.contains(1));
}

TEST(VclControls, ListBoxesFreeTheirItemDelegate)
{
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
    list->SetItemEnabled(1, false);
    list->CheckAll(cbChecked);
    EXPECT_EQ(clicks, 0) << "ticks set from code run no OnClickCheck";
    EXPECT_TRUE(list->Checked(0));
    EXPECT_FALSE(list->Checked(1)) << "a disabled item keeps its tick";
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

    auto *progress = new TProgressBar(&form, &form);
    progress->SetMax(50);
    progress->SetStep(20);
    progress->StepIt();
    progress->StepIt();
    progress->StepIt();
    EXPECT_EQ(progress->Position(), 50);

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
    EXPECT_EQ(b2->Left(), b1->Left() + bar->ButtonWidth() + 8);

    auto *check = new TCheckBox(&form, &form);
    int clicks = 0;
    check->OnClick = TNotifyEvent(&form, [&](QObject *) { ++clicks; });
    check->SetChecked(true);
    check->Click();
    EXPECT_FALSE(check->Checked());
    EXPECT_EQ(clicks, 2);
}
