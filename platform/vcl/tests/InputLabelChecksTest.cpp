// The input label check: an input is named by a label that is its buddy, or
// by a label placed just before it, or it is the only input of a group box
// with a caption.

#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/testing/InputLabelChecks.h"

#include <gtest/gtest.h>

namespace {

template <typename T>
T *Placed(T *control, const char *name, int left, int top, int width = 120)
{
    control->setObjectName(QLatin1String(name));
    control->SetBounds(left, top, width, 22);
    return control;
}

TEST(VclInputLabels, EachInputNeedsALabelOrACaptionedBoxOfItsOwn)
{
    TForm form;
    form.SetClientSize(700, 400);
    auto *address = Placed(new TEdit(&form, &form), "edAddress", 8, 8);
    auto *addressLabel = Placed(new TLabel(&form, &form), "lblAddress", 200, 200, 80);
    addressLabel->SetCaption(QStringLiteral("Эл. адрес"));
    addressLabel->SetFocusControl(address);   // a buddy may stand anywhere
    Placed(new TEdit(&form, &form), "edBare", 8, 40);
    Placed(new TComboBox(&form, &form), "cbBare", 8, 72);
    auto *readOnly = Placed(new TEdit(&form, &form), "edReadOnly", 8, 104);
    readOnly->SetReadOnly(true);
    Placed(new TCheckBox(&form, &form), "chkOwnCaption", 8, 136)->SetCaption(QStringLiteral("Автопечать"));
    // A label created just before its input, left of it or above it.
    Placed(new TLabel(&form, &form), "lblFrom", 300, 8, 40)->SetCaption(QStringLiteral("С"));
    Placed(new TEdit(&form, &form), "edAfterLabel", 350, 8);
    Placed(new TLabel(&form, &form), "lblAbove", 300, 40, 100)->SetCaption(QStringLiteral("Процент"));
    Placed(new TEdit(&form, &form), "edBelowLabel", 300, 64);
    // A caption names the inputs that stand with it: a range's "from" and "to"
    // on one row or one under the other; a check box above a range names it.
    Placed(new TLabel(&form, &form), "lblRange", 300, 100, 60)->SetCaption(QStringLiteral("Диапазон"));
    Placed(new TEdit(&form, &form), "edRangeFrom", 370, 100, 60);
    Placed(new TEdit(&form, &form), "edRangeTo", 440, 100, 60);
    Placed(new TCheckBox(&form, &form), "chkCount", 300, 130, 200)->SetCaption(QStringLiteral("Кол-во карт"));
    Placed(new TEdit(&form, &form), "edCountFrom", 320, 152, 60);
    Placed(new TEdit(&form, &form), "edCountTo", 390, 152, 60);
    Placed(new TLabel(&form, &form), "lblStacked", 520, 100, 100)->SetCaption(QStringLiteral("Диапазон"));
    Placed(new TEdit(&form, &form), "edStackedFrom", 520, 124, 100);
    Placed(new TEdit(&form, &form), "edStackedTo", 520, 150, 100);
    // A label just before, but below its input, names nothing.
    Placed(new TLabel(&form, &form), "lblBelow", 500, 40, 100)->SetCaption(QStringLiteral("Ниже"));
    Placed(new TEdit(&form, &form), "edAboveLabel", 500, 8);
    auto *single = Placed(new TGroupBox(&form, &form), "gbSingle", 8, 170, 200);
    single->SetHeight(60);
    single->SetCaption(QStringLiteral("Принтер"));
    Placed(new TComboBox(&form, single), "cbPrinter", 8, 20);
    auto *twoInputs = Placed(new TGroupBox(&form, &form), "gbTwo", 220, 170, 300);
    twoInputs->SetHeight(60);
    twoInputs->SetCaption(QStringLiteral("Диапазон"));
    Placed(new TEdit(&form, twoInputs), "edFrom", 8, 20, 100);
    Placed(new TEdit(&form, twoInputs), "edTo", 150, 20, 100);
    auto *untitled = Placed(new TGroupBox(&form, &form), "gbUntitled", 8, 240, 200);
    untitled->SetHeight(60);
    Placed(new TEdit(&form, untitled), "edInUntitled", 8, 20);
    auto *hidden = Placed(new TEdit(&form, &form), "edHidden", 8, 320);
    hidden->SetVisible(false);

    QStringList lines = UnlabelledInputs(form.Widget());
    lines.sort();
    EXPECT_EQ(lines, QStringList({QStringLiteral("cbBare: no label"), QStringLiteral("edAboveLabel: no label"),
                                  QStringLiteral("edBare: no label"), QStringLiteral("edFrom: no label"),
                                  QStringLiteral("edInUntitled: no label"), QStringLiteral("edTo: no label")}));
    // A hidden label names nothing.
    addressLabel->SetVisible(false);
    EXPECT_TRUE(UnlabelledInputs(form.Widget()).contains(QStringLiteral("edAddress: no label")));
}

} // namespace
