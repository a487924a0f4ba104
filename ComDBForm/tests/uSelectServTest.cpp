// The services picker driven as a user drives it: mouse and keys reach the
// grid through Qt's input path (the window is shown offscreen by the modal
// run), and the rows ticked so are the ones the caller gets.

#include "uSelectServ.h"

#include "uPickerExports.h"

#include "PickerTestSupport.h"

#include "vcl/DBCtrls.h"
#include "vcl/DBGrids.h"
#include "vcl/testing/GridChecks.h"
#include "vcl/testing/WindowChecks.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

class SelectServTest : public PickerTest {
protected:
    // Runs the multi-mode picker; `drive` works the shown window, which is
    // then confirmed. Returns the IDs of the caller's list.
    QList<int> RunMulti(const std::function<void(TSelectServ &, QTableView *)> &drive)
    {
        TModalHookScope hook([&](TCustomForm &form) {
            auto &picker = static_cast<TSelectServ &>(form);
            auto *view = qobject_cast<QTableView *>(picker.DBGrid1->Widget());
            EXPECT_NE(view, nullptr);
            if (view)
                drive(picker, view);
            return mrOk;
        });
        TDBItemList list;
        EXPECT_TRUE(GetSRVList(m_session.get(), kSchema, &list));
        return ItemIds(list);
    }
    // The centre of the cell of a row in the column showing the field.
    static QPoint CellCentre(TSelectServ &picker, QTableView *view, int row, const QString &field)
    {
        const int column = picker.DBGrid1->ViewColumnOf(ColumnOf(picker.DBGrid1, field));
        EXPECT_GE(column, 0) << field.toStdString();
        return view->visualRect(view->model()->index(row, column)).center();
    }
    // A user's double click as the window system delivers it: press and
    // release, then the double click in place of the second press, and its
    // release (QTest's mouseDClick sends the double-click event alone).
    static void DoubleClick(QTableView *view, const QPoint &at)
    {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    }
    // The ID of the service shown in a row.
    static int RowId(TSelectServ &picker, int row)
    {
        TDataSet *query = picker.Query();
        query->First();
        query->MoveBy(row);
        return query->FieldByName(QStringLiteral("ID"))->AsInteger();
    }
};

TEST_F(SelectServTest, AClickOnTheMarkCellTicksTheRowAndASecondUnticksIt)
{
    QList<int> want;
    const QList<int> got = RunMulti([&](TSelectServ &picker, QTableView *view) {
        for (int row : {0, 2, 1}) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, CellCentre(picker, view, row, QStringLiteral("RCHECK")));
        }
        // A click on another column moves the cursor only.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, CellCentre(picker, view, 3, QStringLiteral("Caption")));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, CellCentre(picker, view, 1, QStringLiteral("RCHECK")));
        EXPECT_EQ(MarkedIds(picker.Query()), (QList<int>{RowId(picker, 0), RowId(picker, 2)}));
        want = MarkedIds(picker.Query());
    });
    EXPECT_EQ(got, want);
    EXPECT_EQ(got.size(), 2);
}

TEST_F(SelectServTest, SpaceTicksAndUnticksTheCurrentRow)
{
    QList<int> want;
    const QList<int> got = RunMulti([&](TSelectServ &picker, QTableView *view) {
        view->setFocus();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, CellCentre(picker, view, 1, QStringLiteral("Caption")));
        ASSERT_TRUE(MarkedIds(picker.Query()).isEmpty());
        QTest::keyClick(view, Qt::Key_Space);
        EXPECT_EQ(MarkedIds(picker.Query()), QList<int>{RowId(picker, 1)});
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Space);
        QTest::keyClick(view, Qt::Key_Up);
        QTest::keyClick(view, Qt::Key_Space);
        EXPECT_EQ(MarkedIds(picker.Query()), QList<int>{RowId(picker, 2)}) << "Space again unticks";
        want = MarkedIds(picker.Query());
    });
    EXPECT_EQ(got, want);
    EXPECT_EQ(got.size(), 1);
}

// A double click ticks or unticks its row once, on the mark cell as on any
// other cell of the row.
TEST_F(SelectServTest, ADoubleClickTicksItsRowOnceWhereverItLands)
{
    QList<int> want;
    const QList<int> got = RunMulti([&](TSelectServ &picker, QTableView *view) {
        DoubleClick(view, CellCentre(picker, view, 0, QStringLiteral("Caption")));
        DoubleClick(view, CellCentre(picker, view, 2, QStringLiteral("RCHECK")));
        DoubleClick(view, CellCentre(picker, view, 3, QStringLiteral("MEASUREMENT")));
        EXPECT_EQ(MarkedIds(picker.Query()), (QList<int>{RowId(picker, 0), RowId(picker, 2), RowId(picker, 3)}));
        DoubleClick(view, CellCentre(picker, view, 3, QStringLiteral("RCHECK")));
        DoubleClick(view, CellCentre(picker, view, 0, QStringLiteral("MEASUREMENT")));
        EXPECT_EQ(MarkedIds(picker.Query()), QList<int>{RowId(picker, 2)});
        EXPECT_EQ(picker.ModalResult(), mrNone) << "in multi mode a double click does not confirm";
        want = MarkedIds(picker.Query());
    });
    EXPECT_EQ(got, want);
    EXPECT_EQ(got.size(), 1);
}

// The grid shows the mark, "[№ Услуги] Название" and the unit, in this order
// (the calculated caption came last, after the unit), the mark narrow.
TEST_F(SelectServTest, ColumnsComeInTheirOrder)
{
    QStringList shown;
    TModalHookScope hook([&](TCustomForm &form) {
        auto &picker = static_cast<TSelectServ &>(form);
        for (int i = 0; i < picker.DBGrid1->FieldCount(); ++i)
            shown << picker.DBGrid1->Fields(i)->FieldName();
        // The mark column is narrow: no wider than its title needs.
        EXPECT_LE(picker.Query()->FieldByName(QStringLiteral("RCHECK"))->DisplayWidth(), 7);
        return mrCancel;
    });
    TDBItemList list;
    EXPECT_FALSE(GetSRVList(m_session.get(), kSchema, &list));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("RCHECK"), QStringLiteral("Caption"), QStringLiteral("MEASUREMENT")}));
}

// In single mode the mark column is hidden: Space ticks nothing, and a double
// click picks the row it lands on.
TEST_F(SelectServTest, SingleModeDoubleClickPicksTheRow)
{
    int wanted = 0;
    TModalHookScope hook([&](TCustomForm &form) {
        auto &picker = static_cast<TSelectServ &>(form);
        auto *view = qobject_cast<QTableView *>(picker.DBGrid1->Widget());
        const QPoint cell = CellCentre(picker, view, 2, QStringLiteral("Caption"));
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Space);
        EXPECT_TRUE(MarkedIds(picker.Query()).isEmpty());
        wanted = RowId(picker, 2);
        picker.Query()->First();
        DoubleClick(view, cell);
        EXPECT_EQ(picker.ModalResult(), mrOk);
        return picker.ModalResult();
    });
    TDBItemList list;
    ASSERT_TRUE(GetService(m_session.get(), kSchema, &list));
    EXPECT_EQ(ItemIds(list), QList<int>{wanted});
}

} // namespace

// The shown window has every column in view at its opening size, in both
// languages: the unit column sat half off the right edge behind a name
// column as wide as a hundred-character name.
TEST_F(SelectServTest, EveryColumnIsInViewAtTheOpeningSize)
{
    ForEachUserLanguage([&] {
        int checked = 0;
        TModalHookScope hook([&checked](TCustomForm &form) {
            auto &picker = static_cast<TSelectServ &>(form);
            for (const char *field : {"RCHECK", "Caption", "MEASUREMENT"})
                ExpectColumnInView(picker.DBGrid1, QLatin1String(field));
            ++checked;
            return mrCancel;
        });
        TDBItemList list;
        GetSRVList(m_session.get(), kSchema, &list);
        EXPECT_EQ(checked, 1);
    });
}

namespace {

// The navigator is drawn for the list it moves over: on the first row the
// buttons that go on and the refresh are enabled, the ones that go back are
// not; so in a picture of the window taken at once, and in the shown picker.
TEST_F(SelectServTest, TheNavigatorIsDrawnEnabledForTheOpenList)
{
    const auto expectDrawnForTheFirstRow = [](TSelectServ &picker) {
        const auto buttons = picker.DBNavigator3->Widget()->findChildren<QToolButton *>();
        const auto enabled = [&buttons](TNavigateBtn b) { return buttons.value(int(b)) && buttons.value(int(b))->isEnabled(); };
        EXPECT_FALSE(enabled(nbFirst));
        EXPECT_FALSE(enabled(nbPrior));
        EXPECT_TRUE(enabled(nbNext));
        EXPECT_TRUE(enabled(nbLast));
        EXPECT_TRUE(enabled(nbRefresh));
    };
    {
        SCOPED_TRACE("a picture taken at once");
        auto *picker = Create<TSelectServ>(nullptr, true, kSchema, m_session.get());
        picker->Query()->Open();
        (void)picker->Widget()->grab();
        expectDrawnForTheFirstRow(*picker);
        picker->Free();
    }
    for (bool multi : {true, false}) {
        SCOPED_TRACE(multi ? "shown, multi" : "shown, single");
        TModalHookScope hook([&](TCustomForm &form) {
            QApplication::processEvents();
            expectDrawnForTheFirstRow(static_cast<TSelectServ &>(form));
            return mrCancel;
        });
        TDBItemList list;
        if (multi)
            GetSRVList(m_session.get(), kSchema, &list);
        else
            GetService(m_session.get(), kSchema, &list);
    }
}

} // namespace
