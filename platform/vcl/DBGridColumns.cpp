/*
 * Implements the data grid's column titles, its columns and the column collection. Each column
 * reaches back to its grid for the data set, the view and the column model. Any change to which
 * columns are shown (field name, visibility, add, delete, clear, rebuild) resets the grid's column
 * model, while a width change goes through the grid's width pass. The collection holds the
 * grid-built default columns until Add, Delete or Clear marks it customised, and RebuildColumns
 * clears that mark. A column with no width set is sized from its field's display width in
 * characters and from the size of its header title.
 */
#include "vcl/DBGrids.h"

#include "vcl/GridColumnsModel.h"
#include "vcl/Translation.h"

#include "data/DataSet.h"
#include "data/Field.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyleOptionHeader>
#include <QTableView>

#include <algorithm>
#include <memory>

// --- TColumnTitle / TColumn --------------------------------------------------

void TColumnTitle::SetCaption(const QString &caption)
{
    // Without a column the translation hook gets a null grid.
    m_caption = TranslateIncoming(m_column ? m_column->Grid() : nullptr, TTextKind::Title, caption);
    m_captionSet = true;
    if (m_column && m_column->Grid() && m_column->Grid()->m_model) {
        // A hidden column has no view position (-1), so only a shown column's header section is
        // repainted.
        const int viewColumn = m_column->Grid()->ViewColumnOf(m_column);
        if (viewColumn >= 0)
            emit m_column->Grid()->m_model->headerDataChanged(Qt::Horizontal, viewColumn, viewColumn);
    }
}

TColumn::TColumn(TCustomDBGrid *grid)
    : m_grid(grid)
{
    // The back pointer lets SetCaption reach the grid and its model.
    m_title.m_column = this;
}

int TColumn::Index() const
{
    // This is the position in the whole collection, hidden columns included, so it can differ from
    // the view column; -1 when the grid's list does not hold this column.
    for (int i = 0; i < m_grid->m_columns.Count(); ++i) {
        if (m_grid->m_columns.Items(i) == this)
            return i;
    }
    return -1;
}

void TColumn::SetFieldName(const QString &name)
{
    m_fieldName = name;
    if (m_grid->m_model)
        m_grid->m_model->resetAll();
}

TField *TColumn::Field() const
{
    // While its cell is drawn: the field the grid looked up for the drawing
    // (a drawing event asks for it at every cell).
    if (m_grid->m_drawingColumn == this)
        return m_grid->m_drawingField;
    TDataSet *dataSet = m_grid->DataSet();
    // No data set or an empty field name gives nullptr.
    return dataSet && !m_fieldName.isEmpty() ? dataSet->FindField(m_fieldName) : nullptr;
}

int TColumn::Width() const
{
    QTableView *view = m_grid->View();
    // A shown column reports the view's actual width, which can differ from the one set after the
    // user resizes it.
    const int viewColumn = m_grid->m_model ? m_grid->m_model->viewColumnOf(this) : -1;
    if (view && viewColumn >= 0)
        return view->columnWidth(viewColumn);
    const int narrowest = view ? view->horizontalHeader()->minimumSectionSize() : 0;
    // A hidden column reports its wanted width, raised to the header's minimum: a set width of 2
    // with the grid's minimum of 4 gives 4.
    return std::max(wantedWidth(), narrowest);
}

int TColumn::wantedWidth() const
{
    return m_width >= 0 ? m_width : defaultWidth();
}

int TColumn::defaultWidth() const
{
    QTableView *view = m_grid->View();
    const QFont font = view ? view->font() : QFont();
    const QFontMetrics metrics(font);
    TField *field = Field();
    // A field's display width is held to 2..60 characters, and a column with no field gets 10.
    const int chars = field ? std::clamp(field->DisplayWidth(), 2, 60) : 10;
    // Digits are often wider than the average character; a cell keeps a
    // margin on both sides and a grid line.
    QStyle *style = view ? view->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    // With 10 characters, an average width of 7, a '0' advance of 8 and a focus margin of 2 (so
    // margin 3), this is 10*8 + 6 + 1 = 87.
    const int valueWidth = chars * std::max(metrics.averageCharWidth(), metrics.horizontalAdvance(QLatin1Char('0'))) + 2 * margin + 1;
    if (!view)
        return valueWidth;
    QStyleOptionHeader option;
    option.initFrom(view->horizontalHeader());
    option.text = TitleText();
    option.orientation = Qt::Horizontal;
    // The style's header section size for the title text sets the lower bound, so the title is not
    // cut.
    const QSize title = style->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), view->horizontalHeader());
    return std::max(valueWidth, title.width());
}

void TColumn::SetWidth(int width)
{
    // A negative width means the default, because wantedWidth only uses values of 0 and above.
    m_width = width;
    // The grid pushes every shown column's wanted width to the view.
    m_grid->applyColumnWidths();
}

void TColumn::SetVisible(bool visible)
{
    // An unchanged flag returns early, so the model is not reset.
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (m_grid->m_model)
        m_grid->m_model->resetAll();
}

QString TColumn::TitleText() const
{
    if (m_title.m_captionSet)
        return m_title.m_caption;
    TField *field = Field();
    return field ? field->DisplayLabel() : m_fieldName;
}

// --- TDBGridColumns ----------------------------------------------------------

TColumn *TDBGridColumns::Items(int index) const
{
    QEL_ASSERT(index >= 0 && index < Count(), QStringLiteral("TDBGridColumns.Items: index %1 out of range").arg(index));
    return m_items[static_cast<size_t>(index)].get();
}

TColumn *TDBGridColumns::Add()
{
    // The first Add drops the default columns, so the collection then holds only added columns.
    if (!m_customized) {
        m_items.clear();
        m_customized = true;
    }
    m_items.push_back(std::make_unique<TColumn>(m_grid));
    if (m_grid->m_model)
        m_grid->m_model->resetAll();
    return m_items.back().get();
}

void TDBGridColumns::Delete(int index)
{
    QEL_ASSERT(index >= 0 && index < Count(), QStringLiteral("TDBGridColumns.Delete: index %1 out of range").arg(index));
    // After a delete the collection counts as customised, so a later change of fields does not
    // rebuild the defaults.
    m_customized = true;
    m_items.erase(m_items.begin() + index);
    if (m_grid->m_model)
        m_grid->m_model->resetAll();
}

void TDBGridColumns::Clear()
{
    m_items.clear();
    // A cleared collection shows no columns at all, not the default ones.
    m_customized = true;
    if (m_grid->m_model)
        m_grid->m_model->resetAll();
}

void TDBGridColumns::RebuildColumns()
{
    // The flag is cleared first, because layoutChanged returns without rebuilding while the
    // collection is customised.
    m_customized = false;
    m_grid->layoutChanged();
    if (m_grid->m_model)
        m_grid->m_model->resetAll();
}

TColumn *TDBGridColumns::FindByFieldName(const QString &name) const
{
    for (const auto &column : m_items) {
        // The match ignores case, and the first match wins.
        if (column->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return column.get();
    }
    return nullptr;
}

