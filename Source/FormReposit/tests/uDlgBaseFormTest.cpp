/*
 * Tests TDlgBaseForm built through the FormServerTest fixture with schema QEL. They check which
 * base commands it hides, its button gap and its decimals. They check how CenterButtons lays out
 * OK and Cancel, and how button mode 1 places a lone OK button for two panel widths. Each test
 * frees the form it made.
 */
#include "uDlgBaseForm.h"

#include "FormServerFixture.h"

#include "vcl/ActnList.h"
#include "vcl/Buttons.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Menus.h"

namespace {

class DlgBaseFormTest : public FormServerTest {
protected:
    // No owner; keep and mode pass straight to the constructor together with the fixture's session
    // and the schema QEL.
    TDlgBaseForm *Make(bool keep = false, quint8 mode = 0)
    {
        return Create<TDlgBaseForm>(nullptr, m_session.get(), QStringLiteral("QEL"), keep, mode);
    }
};

TEST_F(DlgBaseFormTest, NavigationCommandsAreHiddenAndTheGapIsForty)
{
    auto *dlg = Make();
    EXPECT_EQ(dlg->ButtonGap(), 40);
    EXPECT_FALSE(dlg->pFirst->Visible());
    EXPECT_FALSE(dlg->pRefresh1->Visible());
    EXPECT_FALSE(dlg->N1->Visible());
    EXPECT_TRUE(dlg->pFind->Visible());
    EXPECT_EQ(dlg->GetDigitsAfterPointAmount(), 3) << "the demo's quantities carry three decimals";
    dlg->Free();
}

TEST_F(DlgBaseFormTest, CenterButtonsAroundTheGapOrKeepsThemWhenTooNarrow)
{
    auto *dlg = Make();
    dlg->SetClientSize(400, 200);
    dlg->CenterButtons();
    // OK's expected left is 20 left of the 200 centre, which is half the 40 gap, less the OK width
    // of 100 that the test takes. Cancel starts 20 right of the centre, at 220.
    EXPECT_EQ(dlg->OkBtn->Left(), 180 - 100);
    EXPECT_EQ(dlg->CancelBtn->Left(), 220);
    // At width 230 the buttons do not fit the gap layout, so CenterButtons leaves both where they
    // were.
    dlg->SetClientSize(230, 200);
    const int ok = dlg->OkBtn->Left();
    const int cancel = dlg->CancelBtn->Left();
    dlg->CenterButtons();
    EXPECT_EQ(dlg->OkBtn->Left(), ok);
    EXPECT_EQ(dlg->CancelBtn->Left(), cancel);
    dlg->Free();
}

struct ModeCase {
    const char *Name; // the case's name in the test list
    int PanelWidth;
    int Left;
    TAnchors Anchors;
};

class SingleButtonMode : public DlgBaseFormTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(SingleButtonMode, PlacesTheOkButton)
{
    auto *dlg = Make();
    dlg->SetClientSize(GetParam().PanelWidth, 200);
    ASSERT_EQ(dlg->Panel1->Width(), GetParam().PanelWidth);
    // Mode 1 keeps button positions, hides Cancel and makes OK the cancel button. Where OK lands
    // and how it is anchored depends on the panel width.
    dlg->SetButtonsMode(1);
    EXPECT_TRUE(dlg->KeepButtonPositions());
    EXPECT_FALSE(dlg->CancelBtn->Visible());
    EXPECT_EQ(dlg->OkBtn->Left(), GetParam().Left);
    EXPECT_EQ(dlg->OkBtn->Anchors(), GetParam().Anchors);
    EXPECT_TRUE(dlg->OkBtn->Cancel());
    dlg->Free();
}

// The name lambda turns each case's Name into its test name.
INSTANTIATE_TEST_SUITE_P(Widths, SingleButtonMode,
                         ::testing::Values(ModeCase{"Width306KeepsTheRightAnchor", 306, 196, akTop | akRight},
                                           ModeCase{"Width240AnchorsTheTopOnly", 240, 70, akTop}),
                         [](const ::testing::TestParamInfo<ModeCase> &info) { return std::string(info.param.Name); });

} // namespace
