// The single-query pickers (services, emitents, tariffs and their attributes,
// loyalty programmes, discount schemes, firms, any query's rows) and the wait
// window, on the demo database through their exports.

#include "uFrmSelDTarif.h"
#include "uFrmSelDiscountScheme.h"
#include "uFrmSelFromDataSet.h"
#include "uFrmSelLoyal.h"
#include "uGIFFrm.h"
#include "uPickerExports.h"
#include "uSelectEmitent.h"
#include "uSelectServ.h"
#include "ufmSelectFirmFull.h"

#include "PickerTestSupport.h"

#include "Pelmora/Pelmora.h"
#include "ora/OraStoredProc.h"
#include "vcl/StdCtrls.h"
#include "vcl/testing/GridChecks.h"
#include "vcl/testing/WindowChecks.h"

#include <functional>

namespace {

using TListExport = std::function<bool(TDBItemList *)>;

// Fixture for the single-query pickers: it adds a modal-hook reply that accepts whatever the
// dialog lists, and a shortcut that turns a count query into an int.
class OtherPickersTest : public PickerTest {
protected:
    // Confirms the dialog with every row marked (multi) or the first row (single).
    static TModalResult TakeAll(TCustomForm &form)
    {
        // The cast is unchecked, so the hook relies on every window shown during these tests being
        // a TSelectBaseFrm picker.
        auto &picker = static_cast<TSelectBaseFrm &>(form);
        // In multi-select mode every row of the picker's query is marked before OK. In single mode
        // nothing is marked, and OK returns the current row, which is the first one after opening.
        if (picker.MultiSelect())
            picker.SetAllRecordsChecked(picker.Query(), false);
        return mrOk;
    }
    // Expected counts come from the same demo database the pickers read, so the tests follow its
    // data rather than fixed numbers.
    int Count(const QString &sql) const { return Scalar(sql).toInt(); }
};

TEST_F(OtherPickersTest, EachExportFillsItsListAndSetsOrKeepsPosSubParam)
{
    // The lambdas below capture this plain pointer by value, so they do not hold on to the
    // fixture.
    TOraSession *s = m_session.get();
    // One export under test, with what its confirmed result and its PosSubParam must look like.
    struct TCase {
        const char *Name;
        TListExport Run;
        int Rows;        // items when every row is taken
        int PosSubParam; // -1: kept
        int Elements;    // ID elements of an item
    };
    // Rows is 1 for the exports that run single-select (service, emitent, firm, any query) and is
    // the table count for the list exports, because TakeAll marks every row. The counts are read
    // once, when the list is built. GetFromDataSet's query has no RCHECK column, so it runs
    // single-select.
    const QList<TCase> cases = {
        {"GetSRVList", [s](TDBItemList *l) { return GetSRVList(s, kSchema, l); },
         Count(QStringLiteral("SELECT COUNT(*) FROM SERVICE WHERE ACTIVNOST = 1")), 0, 1},
        {"GetService", [s](TDBItemList *l) { return GetService(s, kSchema, l); }, 1, 0, 1},
        {"GetEmitent", [s](TDBItemList *l) { return GetEmitent(s, kSchema, l); }, 1, -1, 1},
        {"GetDTarifList", [s](TDBItemList *l) { return GetDTarifList(s, kSchema, l); },
         Count(QStringLiteral("SELECT COUNT(*) FROM DTARIF")), -1, 4},
        {"GetLoyalList", [s](TDBItemList *l) { return GetLoyalList(s, kSchema, l); },
         Count(QStringLiteral("SELECT COUNT(*) FROM LOYAL")), -1, 2},
        {"GetDiscountSchemesList", [s](TDBItemList *l) { return GetDiscountSchemesList(s, kSchema, l); },
         Count(QStringLiteral("SELECT COUNT(*) FROM DSCHEME")), -1, 2},
        {"GetParamsListDScheme", [s](TDBItemList *l) { return GetParamsListDScheme(s, kSchema, l, 1); },
         Count(QStringLiteral("SELECT COUNT(*) FROM DSCHEME_ATTR WHERE ID_DSCHEME = 1")), -1, 2},
        {"GetFirmFull", [s](TDBItemList *l) { return GetFirmFull(s, kSchema, l); }, 1, -1, 3},
        {"GetFromDataSet",
         [s](TDBItemList *l) { return GetFromDataSet(s, kSchema, l, QStringLiteral("SELECT ID, NAME FROM QEL.V_QEL_SERVICE"), 0, 0, QString()); },
         1, -1, 2},
    };
    // SCOPED_TRACE adds the export's name to every failure inside the loop.
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each export runs twice: once confirmed with TakeAll and once cancelled without touching
        // any row.
        for (bool confirm : {true, false}) {
            // The hook takes the place of the dialog's modal run. It captures confirm by reference
            // and ends with the iteration, so each run gets its own reply.
            TModalHookScope hook([&](TCustomForm &form) { return confirm ? TakeAll(form) : mrCancel; });
            TDBItemList list;
            EXPECT_EQ(c.Run(&list), confirm);
            // This is checked before the Cancel branch leaves, so an export that writes
            // PosSubParam must do so on both paths.
            EXPECT_EQ(list.PosSubParam(), c.PosSubParam) << "also on Cancel";
            if (!confirm)
                continue;
            // ASSERT ends the test here, so GetItem(0) is never reached on an empty list.
            ASSERT_EQ(list.Count(), c.Rows);
            // An item's ID is a QVariant list. Elements is its length, for example 4 for a tariff
            // item and 3 for a firm item.
            EXPECT_EQ(list.GetItem(0)->ID().toList().size(), c.Elements);
            EXPECT_FALSE(list.GetItem(0)->Name().isEmpty());
        }
    }
}

TEST_F(OtherPickersTest, ATariffFixingEveryAttributeGivesTheNoticeWithoutAWindow)
{
    const int tariff = Scalar(QStringLiteral("SELECT ID FROM DTARIF ORDER BY ID LIMIT 1")).toInt();
    // Counts the attributes of the tariff's discount scheme that the tariff does not yet have.
    // These are the rows GetNotUsedParamsListDTarif should offer.
    const int before = Count(QStringLiteral("SELECT COUNT(*) FROM V_QEL_DSCHEME_ATTRS A JOIN DTARIF T ON T.ID_DSCHEME = A.ID_DSCHEME "
                                            "WHERE T.ID = %1 AND A.ID_ATTRIBUTE NOT IN (SELECT ID_ATTRIBUTE FROM DTARIF_ATTR "
                                            "WHERE ID_DTARIF = %1)").arg(tariff));
    // Stays -1 if no dialog is shown, which is the expected outcome when `before` is 0.
    int shown = -1;
    {
        TModalHookScope hook([&](TCustomForm &form) {
            shown = static_cast<TSelectBaseFrm &>(form).Query()->RecordCount();
            return mrCancel;
        });
        TDBItemList list;
        GetNotUsedParamsListDTarif(m_session.get(), kSchema, &list, tariff);
        EXPECT_EQ(shown, before > 0 ? before : -1);
    }
    // Only the messages from the second call are checked, so earlier ones are dropped here.
    m_sink.Clear();
    // Gives the tariff every attribute of its scheme with the value 1. OR IGNORE skips the ones it
    // already has. After this no attribute is unused. The session's changes are rolled back after
    // the test.
    m_session->Execute(QStringLiteral("INSERT OR IGNORE INTO DTARIF_ATTR (ID_DTARIF, ID_ATTRIBUTE, VALUE) "
                                      "SELECT T.ID, A.ID_ATTRIBUTE, 1 FROM DTARIF T JOIN DSCHEME_ATTR A ON A.ID_DSCHEME = T.ID_DSCHEME "
                                      "WHERE T.ID = ?"),
                       {tariff});
    // Any window appearing in this half fails the test.
    TModalHookScope hook([](TCustomForm &) -> TModalResult { ADD_FAILURE() << "shown"; return mrCancel; });
    TDBItemList list;
    EXPECT_FALSE(GetNotUsedParamsListDTarif(m_session.get(), kSchema, &list, tariff));
    // Exactly one message, the no-records notice, is expected.
    EXPECT_EQ(m_sink.Texts(), QStringList{ResStr(rstrNoRecords)});
}

TEST_F(OtherPickersTest, ALongLoyaltyNameIsCutTo200Characters)
{
    // 300 copies of one character outside ASCII, so a cut counted in bytes would not match the
    // 200-character prefix expected below.
    const QString name(300, QChar(0x0416));
    // Only the programme with the lowest ID is renamed. The test relies on it being the row the
    // dialog starts on.
    m_session->Execute(QStringLiteral("UPDATE LOYAL SET LOYAL_NAME = ? WHERE ID_LOYAL = (SELECT MIN(ID_LOYAL) FROM LOYAL)"), {name});
    // OK without marking anything, so the single-select GetLoyal returns the current row.
    TModalHookScope hook([](TCustomForm &) { return mrOk; });
    TDBItemList list;
    ASSERT_TRUE(GetLoyal(m_session.get(), kSchema, &list));
    EXPECT_EQ(list.GetItem(0)->Name(), name.left(200));
    // The cut name is also the second element of the item's ID, not only its caption.
    EXPECT_EQ(list.GetItem(0)->ID().toList().value(1).toString(), name.left(200));
}

TEST_F(OtherPickersTest, InactiveLoyaltyProgrammesAreBeige)
{
    // Created directly rather than through an export, so no modal run happens. The second argument
    // selects multi-select mode.
    auto *picker = Create<TFrmSelLoyal>(nullptr, true, kSchema, m_session.get());
    picker->OraQuery1->Open();
    TColumn *caption = ColumnOf(picker->DBGrid1, QStringLiteral("Caption"));
    ASSERT_NE(caption, nullptr);
    // Active rows are drawn in the window colour and inactive ones in beige (209, 205, 190). A
    // selected inactive row is drawn in the highlight colour, so selection wins over the inactive
    // tint.
    for (const auto &[active, state, expected] :
         {std::tuple{1, TGridDrawState(0), ColorToQColor(clWindow)}, std::tuple{0, TGridDrawState(0), QColor(209, 205, 190)},
          std::tuple{0, TGridDrawState(gdSelected), ColorToQColor(clHighlight)}}) {
        // DrawCell paints the current row, so Locate picks a row with the wanted LOYAL_ACTIVE
        // value first.
        ASSERT_TRUE(picker->OraQuery1->Locate(QStringLiteral("LOYAL_ACTIVE"), active));
        EXPECT_EQ(DrawCell(picker->DBGrid1, caption, state).Brush, expected) << active << " state " << state;
    }
    // With this filter applied, an unselected cell is expected in the button-face colour, and a
    // selected one still in the highlight colour.
    picker->OraQuery1->SetFilter(QStringLiteral("ID < 0"));
    picker->OraQuery1->SetFiltered(true);
    // The column is looked up again after the filter change rather than reusing the earlier
    // pointer.
    caption = ColumnOf(picker->DBGrid1, QStringLiteral("Caption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(DrawCell(picker->DBGrid1, caption, 0).Brush, ColorToQColor(clBtnFace));
    EXPECT_EQ(DrawCell(picker->DBGrid1, caption, gdSelected).Brush, ColorToQColor(clHighlight));
    // The form was created outside any modal run, so the test releases it itself.
    picker->Free();
}

// --- firms ---------------------------------------------------------------------------------

struct TFirmPartCase {
    const char *Name; // the case's name in the test list
    // The ticked client types, as the numbers written into the `CLIENTTYPE = n` terms.
    QList<int> Tags;
    // In the one case that sets it, tag 1 also brings in type 3.
    bool All;
    // When set, a text part comes first, so the expected part begins with " AND ".
    bool FilterHasText;
    // The expected text, compared exactly, including the doubled spaces between terms.
    const char *Part;
};

class FirmFilterTable : public ::testing::TestWithParam<TFirmPartCase> {};

TEST_P(FirmFilterTable, BuildsTheClientTypePart)
{
    const TFirmPartCase &c = GetParam();
    // With no type ticked, the part becomes `CLIENTTYPE = 123`. The firm test below shows that
    // this part leaves no firm listed.
    EXPECT_EQ(FirmClientTypePart(c.Tags, c.All, c.FilterHasText), QString::fromUtf8(c.Part));
}

// Each case's Name becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    ClientTypes, FirmFilterTable,
    ::testing::Values(TFirmPartCase{"OneTypeAfterText", {0}, false, true, " AND ( (CLIENTTYPE = 0))"},
                      TFirmPartCase{"TwoTypesAfterText", {0, 2}, false, true, " AND ( (CLIENTTYPE = 0) OR  (CLIENTTYPE = 2))"},
                      TFirmPartCase{"AllKindsAddType3", {1}, true, false, "( (CLIENTTYPE = 1) OR  (CLIENTTYPE = 3))"},
                      TFirmPartCase{"NoTypeAfterText", {}, false, true, " AND (CLIENTTYPE = 123)"},
                      TFirmPartCase{"NoTypeAlone", {}, false, false, "(CLIENTTYPE = 123)"}),
    [](const ::testing::TestParamInfo<TFirmPartCase> &info) { return std::string(info.param.Name); });

TEST_F(OtherPickersTest, FirmTypesFilterTheFirmsAndNoTypeShowsNone)
{
    // Mode 0, with the query opened by hand because there is no modal run.
    auto *picker = Create<TfmSelectFirmFull>(nullptr, m_session.get(), 0, kSchema);
    picker->OraQuery1->Open();
    // Choosing the filial kind sets the filter to WHO=1 plus the part for the ticked client type
    // 0.
    picker->ClientKindClick(picker->btnFilial);
    EXPECT_EQ(picker->OraQuery1->Filter(), QStringLiteral("WHO=1 AND ( (CLIENTTYPE = 0))"));
    EXPECT_EQ(picker->OraQuery1->RecordCount(), Count(QStringLiteral("SELECT COUNT(*) FROM CLIENT WHERE WHO = 1 AND CLIENTTYPE = 0")));
    // Ticking the buyer box adds type 2. The row count changes at once, so a change to the box
    // re-applies the filter.
    picker->chkCTBuyer->SetChecked(true);
    EXPECT_EQ(picker->OraQuery1->RecordCount(),
              Count(QStringLiteral("SELECT COUNT(*) FROM CLIENT WHERE WHO = 1 AND CLIENTTYPE IN (0, 2)")));
    // With both boxes cleared, no type is ticked and no row remains. The filter text is printed if
    // rows are still shown.
    for (TCheckBox *box : {picker->chkCTClient, picker->chkCTBuyer})
        box->SetChecked(false);
    EXPECT_EQ(picker->OraQuery1->RecordCount(), 0) << picker->OraQuery1->Filter().toStdString();
    // The person kind drops the client-type part entirely and hides its group box.
    picker->btnPerson->SetChecked(true);
    EXPECT_EQ(picker->OraQuery1->Filter(), QStringLiteral("WHO=0"));
    EXPECT_FALSE(picker->gbFirmType->Visible());
    picker->Free();
}

// --- any query -----------------------------------------------------------------------------

TEST_F(OtherPickersTest, GenericRowsGiveTheirColumnsAsPairs)
{
    // The '-' RCHECK column makes the generic picker multi-select. ORDER BY ID puts the lowest ID
    // first.
    const QString sql = QStringLiteral("SELECT '-' AS RCHECK, ID, NAME FROM QEL.V_QEL_SERVICE ORDER BY ID");
    bool multi = false;
    TModalHookScope hook([&](TCustomForm &form) {
        auto &picker = static_cast<TFrmSelFromDataSet &>(form);
        multi = picker.MultiSelect();
        // Only the first row is marked, so exactly one item is expected back.
        picker.Query()->First();
        picker.SetRCheck(picker.Query());
        return mrOk;
    });
    TDBItemList list;
    // The two zeros are the point the dialog is placed near. The last argument is the title.
    ASSERT_TRUE(GetFromDataSet(m_session.get(), kSchema, &list, sql, 0, 0, QStringLiteral("Услуги")));
    EXPECT_TRUE(multi);
    ASSERT_EQ(list.Count(), 1);
    // Layout: element 0 is the row's ID as a number, then one [column name, value] pair per column
    // other than RCHECK. Here that is ID plus two pairs, so 3 elements.
    const QVariantList ids = list.GetItem(0)->ID().toList();
    ASSERT_EQ(ids.size(), 3);
    // The expected value is the lowest ID in SERVICE, which the test takes as the first row of
    // V_QEL_SERVICE.
    const int first = Scalar(QStringLiteral("SELECT MIN(ID) FROM SERVICE")).toInt();
    EXPECT_EQ(ids[0].toDouble(), first);
    EXPECT_EQ(ids[1].toList().value(0).toString(), QStringLiteral("ID"));
    EXPECT_EQ(ids[1].toList().value(1).toInt(), first);
    EXPECT_EQ(ids[2].toList().value(0).toString(), QStringLiteral("NAME"));
    EXPECT_EQ(ids[2].toList().value(1).toString(), list.GetItem(0)->Name());
}

TEST_F(OtherPickersTest, GenericColumnsAreLaidOutNamedFirstAndTheOthersStayShown)
{
    auto *picker = Create<TFrmSelFromDataSet>(nullptr, false, kSchema, m_session.get());
    // The columns are given out of order, with RCHECK last, to show the layout is chosen by name
    // and not by query position.
    picker->OpenText(QStringLiteral("SELECT MEASUREMENT, NAME || NAME || NAME AS STORED_VALUE, NAME, ID, "
                                    "NAME || NAME || NAME AS DESCRIPTION, '-' AS RCHECK FROM QEL.V_QEL_SERVICE"));
    QStringList order;
    QStringList shown;
    for (TField *field : picker->SP_DS->Fields()) {
        order << field->FieldName();
        if (field->Visible())
            shown << field->FieldName();
    }
    // RCHECK, ID, NAME and DESCRIPTION come first in that order. STORED_VALUE and MEASUREMENT
    // follow.
    EXPECT_EQ(order, QStringList({"RCHECK", "ID", "NAME", "DESCRIPTION", "STORED_VALUE", "MEASUREMENT"}));
    // STORED_VALUE is the only hidden field. MEASUREMENT, which is not a known name, stays
    // visible.
    EXPECT_EQ(shown, QStringList({"RCHECK", "ID", "NAME", "DESCRIPTION", "MEASUREMENT"}));
    EXPECT_EQ(picker->SP_DS->FieldByName(QStringLiteral("NAME"))->DisplayLabel(), ResStr(rstrTitle));
    // The tripled-name columns would otherwise be very wide. MEASUREMENT's width is not checked.
    for (const char *name : {"RCHECK", "ID", "NAME", "DESCRIPTION", "STORED_VALUE"})
        EXPECT_LE(picker->SP_DS->FieldByName(QLatin1String(name))->DisplayWidth(), 45) << name;
    // Created with multi off, yet multi-select after OpenText, because the text has an RCHECK
    // column.
    EXPECT_TRUE(picker->MultiSelect());
    picker->Free();
}

TEST_F(OtherPickersTest, ANonSelectTextIsRefusedAndChangesNothing)
{
    const int services = Count(QStringLiteral("SELECT COUNT(*) FROM SERVICE"));
    TModalHookScope hook([](TCustomForm &) -> TModalResult { ADD_FAILURE() << "shown"; return mrCancel; });
    TDBItemList list;
    try {
        // A DELETE must be refused with an exception whose message names GET_DATASET, and no
        // dialog may appear.
        GetFromDataSet(m_session.get(), kSchema, &list, QStringLiteral("DELETE FROM QEL.SERVICE"), 0, 0, QString());
        // Reached only if no exception was thrown.
        ADD_FAILURE() << "accepted";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("GET_DATASET"))) << e.what();
    }
    // The refused statement deleted nothing.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM SERVICE")), services);
}

TEST_F(OtherPickersTest, TheGenericPickerOpensAboveAndLeftOfAPointNearTheCorner)
{
    const QSize screen(1024, 768);
    // A 300x200 window at (1000, 700) would overrun both edges of 1024x768, so it moves left and
    // up by its size plus 16: (684, 484). At (100, 100) it fits and stays at the point. At (100,
    // 700) only the height overruns, so x is kept and y becomes 484.
    EXPECT_EQ(PlaceNearPoint(QSize(300, 200), QPoint(1000, 700), screen), QPoint(1000 - 300 - 16, 700 - 200 - 16));
    EXPECT_EQ(PlaceNearPoint(QSize(300, 200), QPoint(100, 100), screen), QPoint(100, 100));
    EXPECT_EQ(PlaceNearPoint(QSize(300, 200), QPoint(100, 700), screen), QPoint(100, 700 - 200 - 16));
    QPoint at;
    bool multi = true;
    TModalHookScope hook([&](TCustomForm &form) {
        // Records where the dialog was placed and whether it is multi-select, then cancels.
        at = QPoint(form.Left(), form.Top());
        multi = static_cast<TSelectBaseFrm &>(form).MultiSelect();
        return mrCancel;
    });
    const QRect area = Screen()->WorkAreaRect();
    TDBItemList list;
    // A point 5 pixels inside the screen's bottom-right corner, which leaves no room below or to
    // the right.
    const QPoint corner(Screen()->Width() - 5, Screen()->Height() - 5);
    // No RCHECK column in the query, so the dialog is single-select.
    GetFromDataSet(m_session.get(), kSchema, &list, QStringLiteral("SELECT ID, NAME FROM QEL.V_QEL_SERVICE"), corner.x(), corner.y(), QString());
    EXPECT_FALSE(multi);
    EXPECT_LT(at.x(), corner.x());
    EXPECT_LT(at.y(), corner.y());
    Q_UNUSED(area);
}

// --- wait window ---------------------------------------------------------------------------

TEST(WaitWindowLayout, WidensForTheWidestLineAndCentresTheLabel)
{
    const TWaitLayout wide = WaitWindowLayout(300, 75, 239, 26, 69, 0, 1000, 2);
    // In the wide case the client width grows to 385, and Left is the remaining space halved with
    // integer division: (1000 - 387) / 2 = 306.
    EXPECT_EQ(wide.ClientWidth, 385);
    EXPECT_EQ(wide.LabelWidth, 302);
    EXPECT_EQ(wide.LabelTop, 22);
    EXPECT_EQ(wide.Left, (1000 - 387) / 2);
    const TWaitLayout narrow = WaitWindowLayout(100, 75, 239, 80, 69, 10, 1000, 2);
    // In the narrow case the width keeps the third argument, 239, and Left adds the sixth
    // argument: 10 + (1000 - 241) / 2 = 389.
    EXPECT_EQ(narrow.ClientWidth, 239);
    EXPECT_EQ(narrow.LabelTop, 2);
    EXPECT_EQ(narrow.Left, 10 + (1000 - 241) / 2);
}

TEST_F(OtherPickersTest, TheWaitWindowFitsItsTextAndTakesItsTop)
{
    // The body runs once for each user language, so the width checks cover each translation.
    ForEachUserLanguage([&] {
        // With -1 and false the window is given no fixed top. Compare the call with 100 and true
        // below.
        TGIFFrm *window = ShowWaitWindow(QStringLiteral("Пожалуйста, подождите"), -1, false);
        const int width = window->ClientWidth();
        const QString longer(80, QLatin1Char('W'));
        // "\r" splits the text into lines. The 80-character second line is wider than the first
        // text, so the window must widen.
        window->SetWaitText(QStringLiteral("short\r") + longer);
        EXPECT_GT(window->ClientWidth(), width);
        const QRect area = Screen()->WorkAreaRect();
        // After widening, the window is centred again in the work area, with 1 pixel allowed for
        // rounding.
        EXPECT_NEAR(window->Left(), area.left() + (area.width() - window->Width()) / 2, 1);
        const int widened = window->ClientWidth();
        // Setting the same text again must not widen the window further.
        window->SetWaitText(QStringLiteral("short\r") + longer);
        EXPECT_EQ(window->ClientWidth(), widened);
        ExpectNothingClipped(window);
        delete window;
        // With 100 and true, the window's top is set to exactly 100.
        TGIFFrm *placed = ShowWaitWindow(QStringLiteral("x"), 100, true);
        EXPECT_EQ(placed->Top(), 100);
        delete placed;
    });
}

// --- windows -------------------------------------------------------------------------------

TEST_F(OtherPickersTest, NothingClippedInEitherLanguage)
{
    // Opens the picker's query if needed, translates the form, runs the layout checks and frees
    // the picker, so a picker passed in must not be used afterwards.
    const auto check = [](TSelectBaseFrm *picker) {
        // The generic and attribute pickers already have an open query from OpenText or
        // SelectAttributes.
        if (!picker->Query()->Active())
            picker->Query()->Open();
        // Translated as its first showing would (the clipping check lays out the hidden window).
        picker->TranslateForm();
        // The mode goes into the failure text so a clipping report names the layout it came from.
        ExpectNothingClipped(picker, picker->MultiSelect() ? QStringLiteral("multi") : QStringLiteral("single"));
        ExpectReadableGridTitles(picker);
        ExpectMarkColumnsInView(picker);
        picker->Free();
    };
    ForEachUserLanguage([&] {
        // These four pickers are checked in both modes. The emitent picker is checked
        // single-select only.
        for (bool multi : {true, false}) {
            check(Create<TSelectServ>(nullptr, multi, kSchema, m_session.get()));
            check(Create<TFrmSelDTarif>(nullptr, multi, kSchema, m_session.get()));
            check(Create<TFrmSelLoyal>(nullptr, multi, kSchema, m_session.get()));
            check(Create<TFrmSelDiscountScheme>(nullptr, multi, kSchema, m_session.get()));
        }
        check(Create<TSelectEmitent>(nullptr, false, kSchema, m_session.get()));
        auto *params = Create<TFrmSelDTarifParam>(nullptr, true, kSchema, m_session.get());
        // Loads the attributes of scheme 1, so the grid has rows before it is checked.
        params->SelectAttributes(TDTarifParamKind::OfScheme, 1);
        check(params);
        for (int mode : {0, 1})
            check(Create<TfmSelectFirmFull>(nullptr, m_session.get(), mode, kSchema));
        auto *any = Create<TFrmSelFromDataSet>(nullptr, false, kSchema, m_session.get());
        // With an RCHECK column this picker is multi-select even though it was created with false.
        any->OpenText(QStringLiteral("SELECT '-' AS RCHECK, ID, NAME, MEASUREMENT AS DESCRIPTION FROM QEL.V_QEL_SERVICE"));
        check(any);
    });
}

} // namespace
