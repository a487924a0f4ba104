/*
 * Grid checks for GoogleTest programs, built on the grid's own column list (VisibleColumn,
 * TitleText, Field) and its Qt table view. GridsOf collects every grid under a window, and the
 * window-wide checks run a per-grid check over each one: ExpectReadableGridTitles judges each
 * visible column's title, and ExpectMarkColumnsInView hands on-screen grids to ExpectColumnInView.
 * ExpectGridTitles picks the expected list by CurrentCheckLanguage, so it belongs inside a
 * language pass.
 */
#include "vcl/testing/GridChecks.h"

#include "data/DataSet.h"
#include "data/Field.h"
#include "vcl/DBGrids.h"
#include "vcl/testing/WindowChecks.h"

#include <QHeaderView>
#include <QRegularExpression>
#include <QTableView>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Grids with no object name are reported by class name, so failure messages never show an empty
// name.
QString GridName(const TCustomDBGrid *grid)
{
    return grid->objectName().isEmpty() ? QString::fromLatin1(grid->metaObject()->className()) : grid->objectName();
}

} // namespace

bool IsRawFieldName(const QString &title)
{
    // Matched against the trimmed title, so " ID " counts as raw; an empty title needs one
    // character to match and is not raw, leaving it to the empty-title check.
    static const QRegularExpression raw(QStringLiteral("^[A-Z0-9_]+$"));
    return raw.match(title.trimmed()).hasMatch();
}

std::vector<TCustomDBGrid *> GridsOf(const TControl *window)
{
    std::vector<TCustomDBGrid *> grids;
    if (!window)
        return grids;
    for (TCustomDBGrid *grid : window->findChildren<TCustomDBGrid *>())
        grids.push_back(grid);
    return grids;
}

QStringList GridTitles(const TCustomDBGrid *grid)
{
    QStringList titles;
    const QTableView *view = grid ? grid->View() : nullptr;
    if (!view || !view->model())
        return titles;
    const QHeaderView *header = view->horizontalHeader();
    // Walks visual positions and maps each to its logical section, so moved columns come out in
    // screen order and hidden ones are skipped.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int section = header->logicalIndex(visual);
        if (!view->isColumnHidden(section))
            titles << view->model()->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    return titles;
}

void ExpectReadableGridTitles(const TControl *window)
{
    ASSERT_NE(window, nullptr) << "ExpectReadableGridTitles: no window";
    const std::string windowName = window->Name().toStdString();
    for (TCustomDBGrid *grid : GridsOf(window)) {
        SCOPED_TRACE(windowName);
        // VisibleColumn returning null ends the walk, so i counts only the shown columns.
        for (int i = 0; grid->VisibleColumn(i); ++i) {
            const TColumn *column = grid->VisibleColumn(i);
            const QString title = column->TitleText();
            const bool ownName = title.compare(column->FieldName(), Qt::CaseInsensitive) == 0;
            // Fails for an uppercase title that is its own field name in any case, or holds an
            // underscore, or any title equal to the field name as written. Field ID_POS titled
            // "POS": raw, not its own name, no underscore, not equal, so it passes; "ID_POS"
            // fails.
            EXPECT_FALSE((IsRawFieldName(title) && (ownName || title.contains(QLatin1Char('_')))) ||
                         title == column->FieldName())
                << GridName(grid).toStdString() << ": column " << i << " is titled with the field name \""
                << title.toStdString() << '"';
            EXPECT_FALSE(title.startsWith(QLatin1Char('?')))
                << GridName(grid).toStdString() << ": column " << i << " has no title in the user's language: \""
                << title.toStdString() << '"';
            EXPECT_FALSE(title.trimmed().isEmpty())
                << GridName(grid).toStdString() << ": column " << i << " (" << column->FieldName().toStdString()
                << ") has no title";
        }
    }
}

namespace {

bool ShowsField(const TCustomDBGrid *grid, const QString &fieldName)
{
    for (int i = 0; grid->VisibleColumn(i); ++i) {
        const TField *field = grid->VisibleColumn(i)->Field();
        if (field && field->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

void ExpectMarkColumnsInView(const TControl *window, const QString &markField)
{
    ASSERT_NE(window, nullptr) << "ExpectMarkColumnsInView: no window";
    for (TCustomDBGrid *grid : GridsOf(window)) {
        if (grid->View()->isVisible() && ShowsField(grid, markField)) {
            SCOPED_TRACE(window->Name().toStdString());
            ExpectColumnInView(grid, markField);
        }
    }
}

void ExpectColumnInView(TCustomDBGrid *grid, const QString &fieldName)
{
    ASSERT_NE(grid, nullptr) << "ExpectColumnInView: no grid";
    int viewColumn = -1;
    // When several columns show the field, the last match wins.
    for (int i = 0; grid->VisibleColumn(i); ++i) {
        const TField *field = grid->VisibleColumn(i)->Field();
        if (field && field->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            viewColumn = i;
    }
    ASSERT_GE(viewColumn, 0) << GridName(grid).toStdString() << ": no column shows " << fieldName.toStdString();
    const QTableView *view = grid->View();
    const int left = view->columnViewportPosition(viewColumn);
    const int right = left + view->columnWidth(viewColumn);
    // Viewport coordinates, no scrolling: left 400 plus width 80 gives right 480, which fails in a
    // viewport 450 wide.
    EXPECT_TRUE(left >= 0 && right <= view->viewport()->width())
        << GridName(grid).toStdString() << ": the " << fieldName.toStdString() << " column lies at " << left << ".."
        << right << " of a viewport " << view->viewport()->width() << " wide";
}

void ExpectGridTitles(TCustomDBGrid *grid, const QStringList &ru, const QStringList &en, const QString &markField)
{
    ASSERT_NE(grid, nullptr) << "ExpectGridTitles: no grid";
    SCOPED_TRACE(GridName(grid).toStdString());
    // Any language other than "ru" compares against the English list.
    const bool russian = QLatin1String(CurrentCheckLanguage()) == QLatin1String("ru");
    EXPECT_EQ(GridTitles(grid), russian ? ru : en);
    if (ShowsField(grid, markField))
        ExpectColumnInView(grid, markField);
}
