/*
 * Helpers that pickers call while building and reshaping their grids. ShowOnlyFields and
 * SetPickerLabels set visibility and translated labels on a query's fields, and FitTextColumns
 * widens text columns to fit their data. The Add and Shape helpers create a grid or memo on
 * DataSource1 and adjust the tool bar and the mark column for single mode. SetPickerCellColours
 * sends every cell draw to the picker's mark-column drawing first and otherwise to a colour chosen
 * by the caller.
 */
#include "uPickerFields.h"

#include "uComFunctions.h"
#include "uFieldLabels.h"
#include "uSelectBaseFrm.h"

#include "data/DataSet.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGrids.h"

#include <algorithm>
#include <cmath>

namespace {

// Shown text columns get the display width of their longest value, so that a
// column declared without a width shows its values whole.
void FitTextColumns(TDataSet *dataSet, const QList<TField *> &fields)
{
    // Rows are read from 1 to RecordCount, so an empty set leaves every width as it is. Widths
    // count characters and only ever grow.
    const int rows = dataSet->RecordCount();
    for (TField *field : fields) {
        if (field->DataType() != ftString && field->DataType() != ftWideString)
            continue;
        int widest = field->DisplayWidth();
        for (int row = 1; row <= rows; ++row)
            widest = std::max(widest, static_cast<int>(dataSet->FieldValueAt(row, field).toString().size()));
        if (widest > field->DisplayWidth())
            field->SetDisplayWidth(widest);
    }
}

// A label in the user's language, translated as the window owning the data set
// translates its texts: fields made when a picker's query opens come after the
// window's translation pass.
QString LabelInUserLanguage(const TDataSet *dataSet, const QString &label)
{
    if (IsMarkedUntranslated(label))
        return label;
    // Walks the parents from the data set upwards, and the first TComBaseForm ancestor translates
    // the label. Without such an ancestor, the label is returned unchanged.
    for (const QObject *owner = dataSet; owner; owner = owner->parent())
        if (owner->inherits("TComBaseForm"))
            return static_cast<const TComBaseForm *>(owner)->TranslateText(label);
    return label;
}

} // namespace

void ShowOnlyFields(TDataSet *dataSet, const QList<TShownField> &shown)
{
    // Every field is hidden first, so a field missing from the list stays hidden. Listed names
    // that are not found are skipped without error.
    for (TField *field : dataSet->Fields())
        field->SetVisible(false);
    QList<TField *> fitted;
    for (const TShownField &entry : shown) {
        TField *field = dataSet->FindField(entry.Name);
        if (!field)
            continue;
        // An empty label keeps whatever label the field already has.
        if (!entry.Label.isEmpty())
            field->SetDisplayLabel(LabelInUserLanguage(dataSet, entry.Label));
        field->SetVisible(true);
        fitted << field;
    }
    // Fitting reads row values, so it runs only on an open set.
    if (dataSet->Active())
        FitTextColumns(dataSet, fitted);
}

void SetPickerLabels(TDataSet *dataSet, const QList<TShownField> &labels)
{
    for (const TShownField &entry : labels)
        dataSet->FieldByName(entry.Name)->SetDisplayLabel(LabelInUserLanguage(dataSet, entry.Label));
}

TField *AddCalcTextField(TDataSet *dataSet, const QString &name, int size)
{
    return dataSet->AddField(name, ftString, size, fkCalculated);
}

void SetPickerCellColours(TSelectBaseFrm *picker, TDBGrid *grid, TCellBrush brush)
{
    grid->OnDrawColumnCell = TDrawColumnCellEvent(
        grid, [picker, grid, brush](QObject *, QPainter *painter, const QRect &rect, int, TColumn *column,
                                    TGridDrawState state) {
            // A true return means the mark column was drawn, so the brush is not asked for that
            // cell.
            if (picker->DrawRCheckColumn(grid, painter, rect, column))
                return;
            TBaseForm::DrawCellOnColour(grid, painter, rect, column, state, brush(state));
        });
}

TColor CardStateColour(const QVariant &idCardState)
{
    // A null state is checked before toInt, which would otherwise read it as 0 and fall to the
    // default.
    if (idCardState.isNull())
        return clWindow;
    switch (idCardState.toInt()) {
    case 2:
        return static_cast<TColor>(0x00C7C7E9);
    case 3:
        return kOutOfWorkColour;
    case 4:
    case 100:
        return clBtnFace;
    default:
        return clWindow;
    }
}

QString BracketCaption(TDataSet *dataSet, const QString &idField, const QString &nameField)
{
    return QStringLiteral("[%1] %2").arg(dataSet->FieldByName(idField)->AsString(),
                                         dataSet->FieldByName(nameField)->AsString());
}

TDBGrid *AddPickerGrid(TSelectBaseFrm *picker, const char *name, const QString &hint)
{
    auto *grid = Named(new TDBGrid(picker, picker), name);
    grid->SetAlign(alClient);
    grid->SetHint(hint);
    grid->SetDataSource(picker->DataSource1);
    return grid;
}

TDBMemo *AddPickerMemo(TSelectBaseFrm *picker, const char *name, const QString &field, int height)
{
    auto *memo = Named(new TDBMemo(picker, picker), name);
    memo->SetAlign(alBottom);
    memo->SetHeight(height);
    memo->SetReadOnly(true);
    memo->SetDataSource(picker->DataSource1);
    memo->SetDataField(field);
    return memo;
}

void ShapeSingleMode(TSelectBaseFrm *picker)
{
    if (!picker->MultiSelect()) {
        TToolBar *bar = picker->ToolBar3;
        const int frame = bar->Height() - bar->ClientHeight();
        // The frame is added back so that the client area becomes half its old height less 6. For
        // example, client height 40 and frame 4 give lround(20)-6+4=18.
        bar->SetHeight(static_cast<int>(std::lround(bar->ClientHeight() / 2.0)) - 6 + frame);
    }
    // A query without the mark field is left as it is; otherwise the field is shown only in multi
    // mode.
    if (TField *mark = picker->Query()->FindField(picker->RCheckFld()))
        mark->SetVisible(picker->MultiSelect());
}

void ShapePickerGrid(TSelectBaseFrm *picker, TDBGrid *grid)
{
    ShapeSingleMode(picker);
    // In multi mode index 1 skips the mark column, and in single mode index 0 is used. A grid with
    // one column is left untouched.
    if (grid->Columns()->Count() > 1)
        fResizeColumn(grid, picker->MultiSelect() ? 1 : 0, 50);
}

QString LeftChars(const QString &text, int count)
{
    return text.left(count);
}

QString JoinedFilter(const QList<TFilterChoice> &choices)
{
    QStringList parts;
    for (const TFilterChoice &choice : choices) {
        // Item 0 adds First, item 1 adds Second, and any other index adds nothing. For example,
        // choices {0,A,B}, {1,C,D} and {2,E,F} give "A AND D"; no choices give an empty string.
        if (choice.ItemIndex == 0)
            parts << choice.First;
        else if (choice.ItemIndex == 1)
            parts << choice.Second;
    }
    return parts.join(QStringLiteral(" AND "));
}
