#include "MarkFormFixture.h"

#include "vcl/Dialogs.h"
#include "vcl/WindowDriver.h"

#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "data/Field.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QProxyStyle>
#include <QScrollBar>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableView>


TEST(VclDBGrid, ColumnsFollowTheGridAndTheDataSet)
{
    auto *form = CreateForm<TMarkForm>(nullptr);
    TDBGrid *grid = form->Grid;
    ASSERT_EQ(grid->Columns()->Count(), 3);
    ASSERT_EQ(grid->View()->model()->columnCount(), 2) << "the hidden ID column is not shown";
    EXPECT_EQ(grid->View()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Mark"));
    EXPECT_EQ(grid->View()->model()->data(grid->View()->model()->index(2, 1)).toString(), QStringLiteral("East"));
    EXPECT_EQ(grid->View()->columnWidth(1), 200);
    ASSERT_EQ(grid->FieldCount(), 2);
    EXPECT_EQ(grid->Fields(1)->FieldName(), QStringLiteral("NAME"));

    // Moving in the grid scrolls the data set; scrolling the data set moves the grid.
    grid->ClickCell(2, 1);
    EXPECT_EQ(form->Data->RecNo(), 3);
    EXPECT_EQ(form->scrolls, 1);
    EXPECT_EQ(grid->SelectedField()->FieldName(), QStringLiteral("NAME"));
    EXPECT_EQ(form->NameEdit->Text(), QStringLiteral("East"));
    form->Data->Last();
    EXPECT_EQ(grid->CurrentRow(), 3);
    EXPECT_EQ(grid->View()->currentIndex().row(), 3);
    EXPECT_EQ(grid->View()->model()->headerData(3, Qt::Vertical).toString(), QStringLiteral("\u25B6"));

    // Hiding a field hides its column; default columns follow the fields.
    form->Data->FieldByName(QStringLiteral("RCHECK"))->SetVisible(false);
    EXPECT_EQ(grid->View()->model()->columnCount(), 1);
    grid->Columns()->RebuildColumns();
    EXPECT_EQ(grid->Columns()->Count(), 2) << "ID and NAME, the visible fields";
    form->Free();
}

TEST(VclDBGrid, ModalHookMarksRowsInACustomDrawnMarkColumn)
{
    auto *form = CreateForm<TMarkForm>(nullptr);
    auto *ok = new TButton(form, form);
    ok->SetName(QStringLiteral("OkBtn"));
    ok->SetModalResult(mrOk);
    const QString path = QDir::temp().filePath(QStringLiteral("vcl-grid-test.png"));

    TModalHookScope hook([&](TCustomForm &dialog) {
        auto *grid = FindChildAs<TDBGrid>(&dialog, QStringLiteral("Grid"));
        grid->ClickCell(1, 0); // mark South by clicking its mark cell
        grid->ClickCell(3, 1); // only moves to West
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(grid->Widget(), &space); // marks West
        EXPECT_TRUE(SaveWindowPng(&dialog, path));
        ClickButton(&dialog, QStringLiteral("OkBtn"));
        return dialog.ModalResult();
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(markedNames(form->Data), (QStringList{"South", "West"}));
    EXPECT_GT(form->drawnMarks, 0) << "the mark column is drawn by the form";
    EXPECT_FALSE(QImage(path).isNull());
    form->Free();
}


// What a marking click changes on the screen: the mark of the clicked row.
// The other cells, the column titles and the navigator (whose buttons go off
// and on again while the mark is posted) look as they did, and the window
// shows what a whole repaint draws.
TEST(VclDBGrid, MarkingClickChangesTheClickedMarkOnly)
{
    auto *form = CreateForm<TMarkForm>(nullptr);
    form->Show();
    form->Data->Next(); // off the first row: the navigator's buttons all stay as they are
    ProcessPasses();
    QTableView *view = form->Grid->View();
    QWidget *cells = view->viewport();
    QWidget *titles = view->horizontalHeader()->viewport();
    QWidget *navigator = form->Navigator->Widget();
    const QImage cellsBefore = ShownPart(cells);
    const QImage titlesBefore = ShownPart(titles);
    const QImage navigatorBefore = ShownPart(navigator);
    ClickViewCell(view, 2, 0);
    ProcessPasses();
    EXPECT_EQ(markedNames(form->Data), QStringList{"East"});
    const QRect mark = view->visualRect(view->model()->index(2, 0));
    const QRect changed = DifferingPixels(cellsBefore, ShownPart(cells));
    EXPECT_FALSE(changed.isEmpty()) << "the mark shows";
    EXPECT_TRUE(mark.contains(changed)) << "changed: " << changed.x() << "," << changed.y() << " "
                                        << changed.width() << "x" << changed.height();
    EXPECT_TRUE(ShownPart(cells) == RepaintedWhole(cells));
    EXPECT_TRUE(ShownPart(titles) == titlesBefore);
    EXPECT_TRUE(ShownPart(navigator) == navigatorBefore);
    EXPECT_TRUE(form->Navigator->ButtonEnabled(nbNext));
    EXPECT_FALSE(form->Navigator->ButtonEnabled(nbPost));
    form->Free();
}

// The grid never edits in place: clicks, a double click and the edit key on
// a cell open no editor and change nothing but the mark.
TEST(VclDBGrid, ClicksOpenNoEditor)
{
    auto *form = CreateForm<TMarkForm>(nullptr);
    form->Show();
    ProcessPasses();
    QTableView *view = form->Grid->View();
    ClickViewCell(view, 2, 0);
    ClickViewCell(view, 2, 0);
    ClickViewCell(view, 2, 1);
    const QPoint at = view->visualRect(view->model()->index(2, 1)).center();
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &twice);
    QKeyEvent edit(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(view, &edit);
    ProcessPasses();
    EXPECT_EQ(markedNames(form->Data), QStringList{}) << "marked, then unmarked";
    EXPECT_EQ(form->Data->RecNo(), 3);
    EXPECT_EQ(form->Data->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("East"));
    EXPECT_EQ(form->Data->State(), dsBrowse);
    EXPECT_TRUE(view->viewport()->findChildren<QWidget *>().isEmpty()) << "an editor over the cells";
    EXPECT_TRUE(ShownPart(view->viewport()) == RepaintedWhole(view->viewport()));
    form->Free();
}

// The row indicator moves with a click: the window shows the current row's
// section as the others, with the indicator alone, on the row entered, and
// the row left as the other rows.
TEST(VclDBGrid, RowIndicatorFollowsTheClickedRow)
{
    auto *form = CreateForm<TMarkForm>(nullptr);
    form->Show();
    ProcessPasses();
    QTableView *view = form->Grid->View();
    QHeaderView *indicator = view->verticalHeader();
    const auto section = [indicator](int row) {
        return QRect(0, indicator->sectionViewportPosition(row), indicator->viewport()->width(),
                     indicator->sectionSize(row));
    };
    // The first row is current, no cell is selected yet.
    const QImage before = ShownPart(indicator->viewport());
    const QImage current = before.copy(section(0));
    const QImage other = before.copy(section(2));
    ASSERT_NE(current, other) << "the indicator is drawn";

    ClickViewCell(view, 2, 0);
    ProcessPasses();
    EXPECT_EQ(markedNames(form->Data), QStringList{"East"});
    EXPECT_EQ(view->model()->headerData(2, Qt::Vertical).toString(), QStringLiteral("\u25B6"));
    EXPECT_EQ(view->model()->headerData(0, Qt::Vertical).toString(), QString());
    // The clicked cell is selected; its row's section shows the indicator as
    // the first row's did, not highlighted.
    const QImage after = ShownPart(indicator->viewport());
    EXPECT_EQ(after.copy(section(2)), current) << "the row entered";
    EXPECT_EQ(after.copy(section(0)), other) << "the row left";
    EXPECT_EQ(after.copy(section(1)), before.copy(section(1)));
    EXPECT_EQ(after.copy(section(3)), before.copy(section(3)));
    EXPECT_TRUE(after == RepaintedWhole(indicator->viewport()));
    form->Free();
}


// A grid whose drawing event paints its cells whole, and the row indicator:
// after each change the window shows what a whole repaint draws, over the
// cells and past the last row, on new colours too. A grid drawn the default
// way is checked alike.
TEST(VclDBGrid, RepaintsShowWhatAWholeRepaintDraws)
{
    for (const bool drawnByForm : {true, false}) {
        SCOPED_TRACE(drawnByForm ? "cells drawn by the form" : "default drawing");
        auto *form = ShownMarkForm(drawnByForm);
        for (int pass = 0; pass < 3; ++pass)
            QApplication::processEvents();
        QTableView *view = form->Grid->View();
        QWidget *cells = view->viewport();
        QWidget *indicator = view->verticalHeader()->viewport();
        const auto check = [&](const char *step) {
            SCOPED_TRACE(step);
            for (int pass = 0; pass < 3; ++pass)
                QApplication::processEvents();
            EXPECT_TRUE(ShownPart(cells) == RepaintedWhole(cells)) << "the cells";
            EXPECT_TRUE(ShownPart(indicator) == RepaintedWhole(indicator)) << "the row indicator";
        };
        check("shown");
        ClickViewCell(view, 2, 0);
        check("a marking click");
        ClickViewCell(view, 1, 0);
        check("a click on the row above");
        // The space past the last row takes a new background colour, and the
        // sections theirs.
        QPalette palette = view->palette();
        palette.setColor(QPalette::Base, QColor(0xE0, 0xF0, 0xD0));
        palette.setColor(QPalette::Button, QColor(0xD0, 0xD8, 0xF0));
        view->setPalette(palette);
        view->verticalHeader()->setPalette(palette);
        check("new colours");
        form->Data->Last();
        check("the data set moved");
        form->Data->EmptyDataSet();
        check("no rows");
        form->Free();
    }
}

namespace {

// A look of the grid: its name and what sets it up on a shown window.
struct TGridLook {
    const char *name;
    std::function<void(TMarkForm *, QTableView *)> setUp;
};

void PrintTo(const TGridLook &look, std::ostream *os) { *os << look.name; }

const TGridLook kGridLooks[] = {
    {"PlainLook", [](TMarkForm *, QTableView *) {}},
    {"WholeRowsSelected", [](TMarkForm *form, QTableView *) { form->Grid->SetOptions(form->Grid->Options() | dgRowSelect); }},
    {"NoGridLines",
     [](TMarkForm *form, QTableView *) { form->Grid->SetOptions(form->Grid->Options() & ~(dgColLines | dgRowLines)); }},
    {"NoTitlesNorIndicator",
     [](TMarkForm *form, QTableView *) { form->Grid->SetOptions(form->Grid->Options() & ~(dgTitles | dgIndicator)); }},
    {"ColumnHiddenInTheView",
     [](TMarkForm *form, QTableView *view) {
         form->Grid->Columns()->Items(2)->SetVisible(true);
         view->setColumnHidden(1, true);
     }},
    {"RowHiddenInTheView", [](TMarkForm *, QTableView *view) { view->setRowHidden(3, true); }},
    {"ScrolledSideways",
     [](TMarkForm *form, QTableView *view) {
         form->Grid->Columns()->Items(1)->SetWidth(600);
         view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
         view->horizontalScrollBar()->setValue(17);
     }},
    {"FocusedGrid", [](TMarkForm *, QTableView *view) { view->setFocus(); }},
    {"TallerRows", [](TMarkForm *, QTableView *view) { view->verticalHeader()->setDefaultSectionSize(27); }},
    {"OneRowTaller", [](TMarkForm *, QTableView *view) { view->setRowHeight(1, 31); }},
    {"RowsMovedInTheView", [](TMarkForm *, QTableView *view) { view->verticalHeader()->moveSection(0, 3); }},
    {"ScrolledDownByPixels",
     [](TMarkForm *form, QTableView *view) {
         AddRows(form, 30);
         view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
         view->verticalScrollBar()->setValue(7);
     }},
    {"PointerOverTheIndicator",
     [](TMarkForm *, QTableView *view) {
         QWidget *indicator = view->verticalHeader()->viewport();
         const QPoint at(indicator->width() / 2, view->rowViewportPosition(2) + 3);
         QEnterEvent enter(at, indicator->mapToGlobal(at), indicator->mapToGlobal(at));
         QApplication::sendEvent(indicator, &enter);
         QMouseEvent move(QEvent::MouseMove, at, indicator->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
         QApplication::sendEvent(indicator, &move);
     }},
};

class VclDBGridLook : public ::testing::TestWithParam<TGridLook> {};

} // namespace

// Whatever the grid's look, a grid whose drawing event paints its cells
// whole shows after each change what a whole repaint draws: the current cell
// and its focus, the selection, the grid lines and what lies past the cells,
// and the row indicator's sections (the current row's and the others, rows of
// another height, scrolled by part of a row, moved, under the pointer).
TEST_P(VclDBGridLook, RepaintsShowWhatAWholeRepaintDraws)
{
    auto *form = CreateForm<TMarkForm>(nullptr);
    form->Show();
    QTableView *view = form->Grid->View();
    GetParam().setUp(form, view);
    QWidget *cells = view->viewport();
    QWidget *indicator = view->verticalHeader()->viewport();
    const auto check = [&](const char *step) {
        SCOPED_TRACE(step);
        for (int pass = 0; pass < 3; ++pass)
            QApplication::processEvents();
        EXPECT_TRUE(ShownPart(cells) == RepaintedWhole(cells)) << "the cells";
        if (indicator->isVisible()) {
            EXPECT_TRUE(ShownPart(indicator) == RepaintedWhole(indicator)) << "the row indicator";
        }
    };
    check("shown");
    const int lastColumn = view->model()->columnCount() - 1;
    ClickViewCell(view, 2, 0);
    check("a marking click");
    ClickViewCell(view, 1, 0);
    check("a click on the row above");
    ClickViewCell(view, 1, lastColumn);
    check("a click on the last column");
    ClickViewCell(view, 0, lastColumn);
    check("a click on the first row");
    ClickViewCell(view, 1, lastColumn);
    check("a click on the row below");
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(view, &down);
    check("a row down by key");
    form->Data->Last();
    check("the data set moved");
    form->Free();
}

INSTANTIATE_TEST_SUITE_P(Looks, VclDBGridLook, ::testing::ValuesIn(kGridLooks),
                         [](const ::testing::TestParamInfo<TGridLook> &info) { return std::string(info.param.name); });

namespace {

// What a drawing event may leave changed on the painter it was handed.
struct TPainterChange {
    const char *name;
    std::function<void(QPainter *, const QRect &)> change;
};

void PrintTo(const TPainterChange &change, std::ostream *os) { *os << change.name; }

const TPainterChange kPainterChanges[] = {
    {"Pen", [](QPainter *painter, const QRect &) { painter->setPen(QPen(Qt::green, 3)); }},
    {"Brush", [](QPainter *painter, const QRect &) { painter->setBrush(Qt::red); }},
    {"Font",
     [](QPainter *painter, const QRect &) {
         QFont font = painter->font();
         font.setBold(true);
         font.setPointSize(font.pointSize() + 3);
         painter->setFont(font);
     }},
    {"Clip", [](QPainter *painter, const QRect &rect) { painter->setClipRect(rect.adjusted(0, 0, -rect.width() / 2, 0)); }},
    {"Translation", [](QPainter *painter, const QRect &) { painter->translate(5, 3); }},
    {"Opacity", [](QPainter *painter, const QRect &) { painter->setOpacity(0.4); }},
    {"CompositionMode", [](QPainter *painter, const QRect &) { painter->setCompositionMode(QPainter::CompositionMode_Xor); }},
    {"RenderHints", [](QPainter *painter, const QRect &) { painter->setRenderHint(QPainter::Antialiasing); }},
    {"BackgroundMode",
     [](QPainter *painter, const QRect &) {
         painter->setBackgroundMode(Qt::OpaqueMode);
         painter->setBackground(Qt::blue);
     }},
    {"BrushOrigin", [](QPainter *painter, const QRect &) { painter->setBrushOrigin(3, 4); }},
    {"Window", [](QPainter *painter, const QRect &) { painter->setWindow(0, 0, 50, 50); }},
    {"SavedNotRestored", [](QPainter *painter, const QRect &) { painter->save(); painter->setPen(Qt::magenta); }},
    {"Everything",
     [](QPainter *painter, const QRect &rect) {
         painter->setPen(Qt::green);
         painter->setBrush(Qt::red);
         painter->setClipRect(rect);
         painter->rotate(10);
         painter->setOpacity(0.5);
     }},
};

// A painter's state as a drawing event sees it.
struct TPainterSeen {
    QPen pen;
    QBrush brush;
    QFont font;
    bool clipping;
    QTransform transform;
    qreal opacity;
    QPainter::CompositionMode composition;
    QPainter::RenderHints hints;
    Qt::BGMode backgroundMode;
    QBrush background;
    QPointF brushOrigin;
    bool viewTransform;
    bool operator==(const TPainterSeen &) const = default;
};

TPainterSeen SeenOn(const QPainter *painter)
{
    return {painter->pen(),           painter->brush(),        painter->font(),
            painter->hasClipping(),   painter->worldTransform(), painter->opacity(),
            painter->compositionMode(), painter->renderHints(), painter->backgroundMode(),
            painter->background(),    painter->brushOrigin(),  painter->viewTransformEnabled()};
}

class VclDBGridPainterChange : public ::testing::TestWithParam<TPainterChange> {};

} // namespace

// Each cell's drawing event is handed the painter as the first cell was,
// whatever the cells drawn before it left changed on it, in a whole repaint
// and in the repaint of a click; and the screen shows what a whole repaint
// draws.
TEST_P(VclDBGridPainterChange, EachCellIsHandedThePainterAsTheFirstWas)
{
    auto *form = CreateForm<TMarkForm>(nullptr);
    form->Show();
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents();
    QTableView *view = form->Grid->View();
    QWidget *cells = view->viewport();
    std::vector<TPainterSeen> seen;
    form->beforeCell = [&seen](const QPainter *painter) { seen.push_back(SeenOn(painter)); };
    form->afterCell = GetParam().change;
    const auto check = [&](const char *step, size_t fewestCells) {
        SCOPED_TRACE(step);
        ASSERT_GE(seen.size(), fewestCells);
        for (size_t cell = 1; cell < seen.size(); ++cell)
            EXPECT_TRUE(seen[cell] == seen.front()) << "cell " << cell << " of " << seen.size();
        seen.clear();
    };
    const QImage whole = RepaintedWhole(cells);
    check("a whole repaint", 8);
    ClickViewCell(view, 2, 0);
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents();
    check("a marking click", 2);
    EXPECT_TRUE(ShownPart(cells) == RepaintedWhole(cells)) << "the cells after the click";
    EXPECT_FALSE(whole.isNull());
    form->Free();
}

INSTANTIATE_TEST_SUITE_P(Changes, VclDBGridPainterChange, ::testing::ValuesIn(kPainterChanges),
                         [](const ::testing::TestParamInfo<TPainterChange> &info) {
                             return std::string(info.param.name);
                         });

// The selected cell follows the user's moves (clicks on neighbouring and far
// rows, in another column, a key, a move of the data set) and a selection
// made alone; after each the window shows what a whole repaint draws, the
// selection's highlight included.
TEST(VclDBGrid, SelectionFollowsTheCurrentCellOnTheScreen)
{
    struct TStep {
        const char *name;
        std::function<void(TMarkForm *, QTableView *)> apply;
        int row, column;   // the selected cell afterwards
    };
    const auto key = [](QTableView *view, Qt::Key code) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QApplication::sendEvent(view, &press);
    };
    const std::vector<TStep> steps = {
        {"a click two rows down", [](TMarkForm *, QTableView *view) { ClickViewCell(view, 2, 0); }, 2, 0},
        {"a click on the next row", [](TMarkForm *, QTableView *view) { ClickViewCell(view, 3, 0); }, 3, 0},
        {"a click in another column", [](TMarkForm *, QTableView *view) { ClickViewCell(view, 3, 1); }, 3, 1},
        {"a click on the first row", [](TMarkForm *, QTableView *view) { ClickViewCell(view, 0, 1); }, 0, 1},
        {"the down key", [key](TMarkForm *, QTableView *view) { key(view, Qt::Key_Down); }, 1, 1},
        {"the data set moved", [](TMarkForm *form, QTableView *) { form->Data->Next(); }, 2, 1},
        {"a cell selected alone",
         [](TMarkForm *, QTableView *view) {
             view->selectionModel()->select(view->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
         },
         0, 0},
        {"a click on the cell current before", [](TMarkForm *, QTableView *view) { ClickViewCell(view, 2, 1); }, 2, 1},
        {"a press near a cell's corner", [](TMarkForm *, QTableView *view) { PressAndDrag(view, 1, 0, {2, 2}); }, 1, 0},
        {"a drag into the next row's other column",
         [](TMarkForm *, QTableView *view) { PressAndDrag(view, 2, 0, {0, 0}, std::pair{3, 1}); }, 3, 1},
        {"a press on a grid line", [](TMarkForm *, QTableView *view) { PressAndDrag(view, 1, 1, {-1, -1}); }, 1, 1},
    };
    for (const bool drawnByForm : {true, false}) {
        SCOPED_TRACE(drawnByForm ? "cells drawn by the form" : "default drawing");
        auto *form = ShownMarkForm(drawnByForm);
        QTableView *view = form->Grid->View();
        view->setFocus();
        for (int pass = 0; pass < 3; ++pass)
            QApplication::processEvents();
        for (const TStep &step : steps) {
            SCOPED_TRACE(step.name);
            step.apply(form, view);
            for (int pass = 0; pass < 3; ++pass)
                QApplication::processEvents();
            EXPECT_EQ(view->selectionModel()->selectedIndexes(), QModelIndexList{view->model()->index(step.row, step.column)});
            EXPECT_EQ(form->Data->RecNo() - 1, view->currentIndex().row());
            EXPECT_TRUE(ShownPart(view->viewport()) == RepaintedWhole(view->viewport()));
        }
        form->Free();
    }
}

// A click whose press is painted before its release (the window system hands
// them over in two passes of the event loop): the release, which marks the
// row through an edit and a post, changes the mark on the screen alone; the
// row indicator, whose look follows the current row only, stays as it is.
TEST(VclDBGrid, MarkingReleaseChangesTheMarkAlone)
{
    auto *form = CreateForm<TMarkForm>(nullptr);
    form->Show();
    form->Data->Next();
    ProcessPasses();
    QTableView *view = form->Grid->View();
    QWidget *cells = view->viewport();
    QWidget *indicator = view->verticalHeader()->viewport();
    const QRect mark = view->visualRect(view->model()->index(2, 0));
    const QPoint at = mark.center();
    QMouseEvent press(QEvent::MouseButtonPress, at, cells->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(cells, &press);
    ProcessPasses();
    const QImage cellsPressed = ShownPart(cells);
    const QImage indicatorPressed = ShownPart(indicator);
    QMouseEvent release(QEvent::MouseButtonRelease, at, cells->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(cells, &release);
    ProcessPasses();
    EXPECT_EQ(markedNames(form->Data), QStringList{"East"});
    const QRect changed = DifferingPixels(cellsPressed, ShownPart(cells));
    EXPECT_FALSE(changed.isEmpty()) << "the mark shows";
    EXPECT_TRUE(mark.contains(changed));
    EXPECT_TRUE(ShownPart(indicator) == indicatorPressed);
    EXPECT_TRUE(ShownPart(cells) == RepaintedWhole(cells));
    form->Free();
}

// A grid whose drawing reads the mark in other cells of the row (a marked row
// coloured) shows those cells anew when the mark changes.
TEST(VclDBGrid, RowDrawnFromTheMarkShowsTheMarkChange)
{
    auto *form = CreateForm<TMarkForm>(nullptr);
    form->nameShowsMark = true;
    form->Show();
    ProcessPasses();
    QTableView *view = form->Grid->View();
    QWidget *cells = view->viewport();
    const QRect name = view->visualRect(view->model()->index(2, 1));
    EXPECT_NE(ShownPart(cells).pixelColor(name.topLeft() + QPoint(2, 2)), QColor(Qt::yellow));
    ClickViewCell(view, 2, 0);
    ProcessPasses();
    EXPECT_EQ(markedNames(form->Data), QStringList{"East"});
    EXPECT_EQ(ShownPart(cells).pixelColor(name.topLeft() + QPoint(2, 2)), QColor(Qt::yellow))
        << "the name cell of the marked row is drawn anew";
    EXPECT_TRUE(ShownPart(cells) == RepaintedWhole(cells));
    form->Free();
}

namespace {

// A write to the current row in the same pass of the event loop as a move of
// the current cell (a marking click's press and release handled before any
// repaint): what comes between the move and the write, and the write.
struct TWriteAfterMove {
    const char *name;
    bool nameShowsMark;   // the row is drawn from the mark
    std::function<void(TMarkForm *, QTableView *)> between;
    const char *field;
    QVariant value;
};

void PrintTo(const TWriteAfterMove &write, std::ostream *os) { *os << write.name; }

const TWriteAfterMove kWritesAfterMoves[] = {
    {"MarkOfTheCellEntered", false, {}, "RCHECK", true},
    {"NameOfTheRowEntered", false, {}, "NAME", QStringLiteral("Southeast")},
    {"MarkOfARowDrawnFromIt", true, {}, "RCHECK", true},
    {"MarkAfterTheViewScrolled", false,
     [](TMarkForm *, QTableView *view) { view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + 1); },
     "RCHECK", true},
    {"MarkAfterTheColumnWidened", false,
     [](TMarkForm *form, QTableView *) { form->Grid->Columns()->Items(0)->SetWidth(70); }, "RCHECK", true},
};

class VclDBGridWriteAfterMove : public ::testing::TestWithParam<TWriteAfterMove> {};

} // namespace

// The cell written is among the cells the move repaints (the view marks it
// no second time): the window shows what a whole repaint draws, whatever
// moved in between, and other cells the write changes are repainted too.
TEST_P(VclDBGridWriteAfterMove, ShowsWhatAWholeRepaintDraws)
{
    const TWriteAfterMove &write = GetParam();
    auto *form = CreateForm<TMarkForm>(nullptr);
    form->nameShowsMark = write.nameShowsMark;
    AddRows(form, 30);
    form->Show();
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents();
    QTableView *view = form->Grid->View();
    const QModelIndex entered = view->model()->index(2, 0);
    view->setCurrentIndex(entered);
    ASSERT_EQ(form->Data->RecNo(), 3);
    if (write.between)
        write.between(form, view);
    ASSERT_TRUE(form->Data->WriteCurrentValue(form->Data->FieldByName(QString::fromLatin1(write.field)), write.value));
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents();
    EXPECT_EQ(form->Data->FieldValueAt(3, form->Data->FieldByName(QString::fromLatin1(write.field))), write.value);
    QWidget *cells = view->viewport();
    EXPECT_TRUE(ShownPart(cells) == RepaintedWhole(cells));
    form->Free();
}

INSTANTIATE_TEST_SUITE_P(Writes, VclDBGridWriteAfterMove, ::testing::ValuesIn(kWritesAfterMoves),
                         [](const ::testing::TestParamInfo<TWriteAfterMove> &info) { return std::string(info.param.name); });

// A field written in place shows in the cells that show it in the current
// row, wherever the grid's columns put it (columns in another order than the
// fields, a hidden column before it, the field shown twice), and no other
// cell changes.
TEST(VclDBGrid, AWrittenFieldShowsInItsCellsInTheGridsColumnOrder)
{
    auto *form = CreateForm<TMarkForm>(nullptr);
    TDBGridColumns *columns = form->Grid->Columns();
    columns->Clear();
    for (const char *name : {"ID", "NAME", "RCHECK", "NAME"}) {
        TColumn *column = columns->Add();
        column->SetFieldName(QString::fromLatin1(name));
        column->SetWidth(60);
    }
    columns->Items(0)->SetVisible(false);
    form->Show();
    form->Data->Next();
    ProcessPasses();
    QTableView *view = form->Grid->View();
    QWidget *cells = view->viewport();
    ASSERT_EQ(view->model()->columnCount(), 3);
    const int row = form->Data->RecNo() - 1;
    const auto cell = [view, row](int column) { return view->visualRect(view->model()->index(row, column)); };
    struct TWrite {
        const char *field;
        QVariant value;
        std::vector<int> changed;   // the view columns whose cells show the write
    };
    for (const TWrite &write : {TWrite{"RCHECK", true, {1}}, TWrite{"NAME", QStringLiteral("Southwest"), {0, 2}},
                                TWrite{"ID", 20, {}}}) {
        SCOPED_TRACE(write.field);
        const QImage before = ShownPart(cells);
        ASSERT_TRUE(form->Data->WriteCurrentValue(form->Data->FieldByName(QString::fromLatin1(write.field)), write.value));
        ProcessPasses();
        const QImage after = ShownPart(cells);
        EXPECT_TRUE(after == RepaintedWhole(cells));
        QRect wantedArea;
        for (int column = 0; column < 3; ++column) {
            const bool wanted = std::find(write.changed.begin(), write.changed.end(), column) != write.changed.end();
            EXPECT_EQ(before.copy(cell(column)) != after.copy(cell(column)), wanted) << "view column " << column;
            if (wanted)
                wantedArea |= cell(column);
        }
        const QRect changed = DifferingPixels(before, after);
        EXPECT_TRUE(changed.isEmpty() || wantedArea.contains(changed)) << "a cell of another row or field changed";
    }
    EXPECT_EQ(form->NameEdit->Text(), QStringLiteral("Southwest")) << "the bound edit follows the write";
    form->Free();
}

// A data edit that is not shown (a collapsed detail panel) follows the record
// when it is shown or its text is read, not at every move.
TEST(VclDBGrid, HiddenDataEditCatchesUpWhenShownOrRead)
{
    auto *form = CreateForm<TMarkForm>(nullptr);
    form->Show();
    form->NameEdit->SetVisible(false);
    auto *line = qobject_cast<QLineEdit *>(form->NameEdit->Widget());
    ASSERT_NE(line, nullptr);
    int texts = 0;
    QObject::connect(line, &QLineEdit::textChanged, [&texts] { ++texts; });
    form->Data->Next();
    form->Data->Next();
    EXPECT_EQ(texts, 0) << "nothing laid out while hidden";
    EXPECT_EQ(form->NameEdit->Text(), QStringLiteral("East"));
    EXPECT_EQ(texts, 1);
    form->Data->Next();
    form->NameEdit->SetVisible(true);
    EXPECT_EQ(line->text(), QStringLiteral("West"));
    form->Data->Prior();
    EXPECT_EQ(line->text(), QStringLiteral("East")) << "a shown edit follows at once";
    form->Free();
}

TEST(VclDBGrid, DataAwareEditWritesOnPostAndNavigatorFollowsState)
{
    auto *form = CreateForm<TMarkForm>(nullptr);
    TDBNavigator *nav = form->Navigator;
    EXPECT_FALSE(nav->ButtonEnabled(nbFirst)) << "at the first row";
    EXPECT_TRUE(nav->ButtonEnabled(nbNext));
    EXPECT_FALSE(nav->ButtonEnabled(nbPost));

    form->NameEdit->TypeText(QStringLiteral("Central"));
    EXPECT_EQ(form->Data->State(), dsEdit);
    EXPECT_TRUE(nav->ButtonEnabled(nbPost));
    nav->BtnClick(nbPost);
    EXPECT_EQ(form->Data->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Central"));
    EXPECT_EQ(form->Data->State(), dsBrowse);

    nav->BtnClick(nbNext);
    EXPECT_EQ(form->NameEdit->Text(), QStringLiteral("South"));
    TRecordingMessageSink sink;
    TMessageSinkScope scope(&sink);
    sink.Answer(IDCANCEL);
    nav->BtnClick(nbDelete);
    EXPECT_EQ(form->Data->RecordCount(), 4) << "the confirmation was refused";
    sink.Answer(IDOK);
    nav->BtnClick(nbDelete);
    EXPECT_EQ(form->Data->RecordCount(), 3);
    form->Free();
}

namespace {

// Counts the queued calls posted to an object (a navigator's refresh).
class TQueuedCalls : public QObject {
public:
    explicit TQueuedCalls(QObject *watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::MetaCall;
        return false;
    }
};

// The buttons a navigator shows enabled.
TButtonSet EnabledButtons(TDBNavigator *nav)
{
    TButtonSet enabled = 0;
    for (int i = nbFirst; i <= nbRefresh; ++i) {
        if (nav->ButtonEnabled(TNavigateBtn(i)))
            enabled |= NavButton(TNavigateBtn(i));
    }
    return enabled;
}

} // namespace

// The navigator's buttons follow the data set once control returns to the
// event loop; a move or a written value that leaves every button as it is
// posts no refresh.
TEST(VclDBGrid, NavigatorRefreshesOnlyWhenAButtonChanges)
{
    auto *form = CreateForm<TMarkForm>(nullptr);
    TDBNavigator *nav = form->Navigator;
    TQueuedCalls queued(nav);
    const TButtonSet browsing = NavButton(nbInsert) | NavButton(nbDelete) | NavButton(nbEdit) | NavButton(nbRefresh);
    const TButtonSet back = NavButton(nbFirst) | NavButton(nbPrior);
    const TButtonSet on = NavButton(nbNext) | NavButton(nbLast);
    EXPECT_EQ(EnabledButtons(nav), browsing | on) << "at the first row";
    QCoreApplication::processEvents();

    struct TStep {
        const char *what;
        std::function<void()> act;
        int posts;
        TButtonSet buttons;
    };
    const TStep steps[] = {
        {"second row", [form] { form->Data->Next(); }, 1, browsing | back | on},
        {"third row", [form] { form->Data->Next(); }, 0, browsing | back | on},
        // A written mark is an edit and a post: the buttons pass through the edit and back.
        {"a written mark",
         [form] { form->Data->WriteCurrentValue(form->Data->FieldByName(QStringLiteral("RCHECK")), true); }, 1,
         browsing | back | on},
        {"an edit posted in one go",
         [form] {
             form->Data->Edit();
             form->Data->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Eastern"));
             form->Data->Post();
         },
         1, browsing | back | on},
        {"an edit left open", [form] { form->Data->Edit(); }, 1, NavButton(nbPost) | NavButton(nbCancel)},
        {"cancelled", [form] { form->Data->Cancel(); }, 1, browsing | back | on},
        {"last row", [form] { form->Data->Last(); }, 1, browsing | back},
    };
    for (const TStep &step : steps) {
        queued.count = 0;
        step.act();
        QCoreApplication::processEvents();
        EXPECT_EQ(queued.count, step.posts) << step.what;
        EXPECT_EQ(EnabledButtons(nav), step.buttons) << step.what;
    }
    form->Free();
}

// A bound edit follows a write of its field however the field name is
// spelt, and after the data set's fields were made anew; a write of another
// field posts the record, which the edit then shows as stored.
TEST(VclDBGrid, BoundEditFollowsItsFieldAfterAFieldListChange)
{
    for (const char *spelling : {"NAME", "name", " Name "}) {
        SCOPED_TRACE(spelling);
        auto *form = CreateForm<TMarkForm>(nullptr);
        form->Show();
        form->NameEdit->SetDataField(QString::fromLatin1(spelling));
        TClientDataSet *data = form->Data;
        data->SetRecNo(2);
        const auto write = [data](const char *field, const QVariant &value) {
            ASSERT_TRUE(data->WriteCurrentValue(data->FieldByName(QString::fromLatin1(field)), value));
        };
        write("NAME", QStringLiteral("Southern"));
        EXPECT_EQ(form->NameEdit->Text(), QStringLiteral("Southern"));
        auto *line = qobject_cast<QLineEdit *>(form->NameEdit->Widget());
        ASSERT_NE(line, nullptr);
        // A write of another field posts the record: the edit shows its field's stored value.
        line->setText(QStringLiteral("typed over"));
        write("ID", 12);
        EXPECT_EQ(line->text(), QStringLiteral("Southern")) << "a posted record shows its stored values";

        data->Close();
        data->FieldDefs().Add(QStringLiteral("NOTE"), ftString, 10);
        data->CreateDataSet();
        data->AppendRecord({true, 7, QStringLiteral("Central"), QStringLiteral("new")});
        EXPECT_EQ(line->text(), QStringLiteral("Central"));
        write("NAME", QStringLiteral("Middle"));
        EXPECT_EQ(line->text(), QStringLiteral("Middle")) << "the field made anew is followed";
        form->Free();
    }
}

namespace {

// Fusion, answering as told whether a single click activates an item.
class TSingleClickStyle : public QProxyStyle {
public:
    explicit TSingleClickStyle(bool activates)
        : QProxyStyle(QStringLiteral("Fusion"))
        , m_activates(activates)
    {
    }
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returned) const override
    {
        if (hint == SH_ItemView_ActivateItemOnSingleClick)
            return m_activates;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }

private:
    bool m_activates;
};

} // namespace

// A click's release runs the click's handler once and activates the cell
// where the style says a single click does; a handler that repaints the
// grid at once, drawn the default way, draws what a whole repaint draws.
TEST(VclDBGrid, ClickActivatesTheCellWhereTheStyleSaysSo)
{
    for (const bool activates : {false, true}) {
        SCOPED_TRACE(activates ? "a single click activates" : "a single click does not activate");
        TSingleClickStyle style(activates);
        auto *form = ShownMarkForm(false);
        for (int pass = 0; pass < 3; ++pass)
            QApplication::processEvents();
        QTableView *view = form->Grid->View();
        view->setStyle(&style);
        QWidget *cells = view->viewport();
        int clicks = 0;
        QImage drawnInHandler;
        const TDBGridClickEvent marking = form->Grid->OnCellClick;
        form->Grid->OnCellClick = TDBGridClickEvent(form, [&](TColumn *column) {
            ++clicks;
            marking(column);
            cells->repaint();
            drawnInHandler = ShownPart(cells);
        });
        std::vector<QModelIndex> activated;
        QObject::connect(view, &QAbstractItemView::activated, form,
                         [&activated](const QModelIndex &index) { activated.push_back(index); });
        ClickViewCell(view, 2, 0);
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(markedNames(form->Data), QStringList{"East"});
        EXPECT_EQ(activated, activates ? std::vector<QModelIndex>{view->model()->index(2, 0)}
                                       : std::vector<QModelIndex>{});
        EXPECT_TRUE(drawnInHandler == RepaintedWhole(cells)) << "the repaint in the click's handler";
        ClickViewCell(view, 1, 1);
        EXPECT_EQ(clicks, 2);
        EXPECT_EQ(activated.size(), activates ? 2u : 0u);
        for (int pass = 0; pass < 3; ++pass)
            QApplication::processEvents();
        EXPECT_TRUE(ShownPart(cells) == RepaintedWhole(cells)) << "the cells after the clicks";
        view->setStyle(nullptr);
        form->Free();
    }
}

namespace {

// A change of the row indicator's own look.
struct TIndicatorChange {
    const char *name;
    std::function<void(QHeaderView *)> apply;
    bool shows = true;   // the sections look other than before
};

void PrintTo(const TIndicatorChange &change, std::ostream *os) { *os << change.name; }

const TIndicatorChange kIndicatorChanges[] = {
    {"Disabled", [](QHeaderView *indicator) { indicator->setEnabled(false); }},
    {"RightToLeft", [](QHeaderView *indicator) { indicator->setLayoutDirection(Qt::RightToLeft); }, false},
    {"NewPalette",
     [](QHeaderView *indicator) {
         QPalette palette = indicator->palette();
         palette.setColor(QPalette::Button, QColor(0xF0, 0xD0, 0xC0));
         palette.setColor(QPalette::Text, Qt::darkBlue);
         palette.setColor(QPalette::ButtonText, Qt::darkBlue);
         indicator->setPalette(palette);
     }},
    {"NewFont",
     [](QHeaderView *indicator) {
         QFont font = indicator->font();
         font.setPointSize(font.pointSize() + 4);
         indicator->setFont(font);
     }},
};

class VclDBGridIndicatorChange : public ::testing::TestWithParam<TIndicatorChange> {};

} // namespace

// The row indicator's sections keep their looks between repaints: after a
// change of the indicator's own look, and back, clicks show what a whole
// repaint draws.
TEST_P(VclDBGridIndicatorChange, ClicksShowWhatAWholeRepaintDraws)
{
    auto *form = CreateForm<TMarkForm>(nullptr);
    form->Show();
    QTableView *view = form->Grid->View();
    QHeaderView *indicator = view->verticalHeader();
    const auto check = [&](const char *step) {
        SCOPED_TRACE(step);
        for (int pass = 0; pass < 3; ++pass)
            QApplication::processEvents();
        EXPECT_TRUE(ShownPart(indicator->viewport()) == RepaintedWhole(indicator->viewport()));
    };
    ClickViewCell(view, 2, 0);
    check("a click, the looks kept");
    const QImage before = RepaintedWhole(indicator->viewport());
    GetParam().apply(indicator);
    check("changed");
    ClickViewCell(view, 1, 0);
    check("a click after the change");
    ClickViewCell(view, 2, 0);
    check("a click back");
    if (GetParam().shows) {
        EXPECT_FALSE(RepaintedWhole(indicator->viewport()) == before) << "the change shows";
    }
    form->Free();
}

INSTANTIATE_TEST_SUITE_P(Changes, VclDBGridIndicatorChange, ::testing::ValuesIn(kIndicatorChanges),
                         [](const ::testing::TestParamInfo<TIndicatorChange> &info) {
                             return std::string(info.param.name);
                         });

