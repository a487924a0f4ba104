#include "uPickerFields.h"

#include "uComFunctions.h"
#include "uSelectBaseFrm.h"

#include "data/DataSet.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGrids.h"

#include <cmath>

void ShowOnlyFields(TDataSet *dataSet, const QList<TShownField> &shown)
{
    for (TField *field : dataSet->Fields())
        field->SetVisible(false);
    for (const TShownField &entry : shown) {
        TField *field = dataSet->FindField(entry.Name);
        if (!field)
            continue;
        if (!entry.Label.isEmpty())
            field->SetDisplayLabel(entry.Label);
        field->SetVisible(true);
    }
}

TField *AddCalcTextField(TDataSet *dataSet, const QString &name, int size)
{
    return dataSet->AddField(name, ftString, size, fkCalculated);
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
        bar->SetHeight(static_cast<int>(std::lround(bar->ClientHeight() / 2.0)) - 6 + frame);
    }
    if (TField *mark = picker->Query()->FindField(picker->RCheckFld()))
        mark->SetVisible(picker->MultiSelect());
}

void ShapePickerGrid(TSelectBaseFrm *picker, TDBGrid *grid)
{
    ShapeSingleMode(picker);
    if (grid->Columns()->Count() > 1)
        fResizeColumn(grid, picker->MultiSelect() ? 1 : 0, 50);
}

QString LeftChars(const QString &text, int count)
{
    return text.left(count);
}
