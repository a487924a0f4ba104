/*
 * Turns a field table into persistent fields of a data set, one added field per row, each given
 * its label and visibility.
 */
#include "uFieldTable.h"

#include "data/DataSet.h"
#include "data/Field.h"

void AddFields(TDataSet *dataSet, std::span<const TFieldDecl> fields)
{
    for (const TFieldDecl &decl : fields) {
        TField *field = dataSet->AddField(QLatin1String(decl.Name), decl.Type, decl.Size, decl.Kind);
        if (decl.Label)
            field->SetDisplayLabel(QString::fromUtf8(decl.Label));
        field->SetVisible(decl.Visible);
    }
}
