#include "uPickerFields.h"

#include "data/DataSet.h"
#include "data/Field.h"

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
