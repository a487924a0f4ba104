/*
 * Finds the window behind a data set and clears that set's marks, using the window's server-side
 * unmark-all when it offers one.
 */
#include "uCallerMarks.h"

#include "uBaseForm.h"
#include "uComFunctionsMarks.h"

#include "data/DataSet.h"
#include "data/Field.h"
#include "vcl/Forms.h"

TCustomForm *CallerForm(TDataSet *dataSet)
{
    if (TCustomForm *active = Screen()->ActiveForm())
        return active;
    // With no active form, walks up the owners of the data set and returns the first form; a null
    // data set gives nullptr.
    for (QObject *owner = dataSet ? dataSet->parent() : nullptr; owner; owner = owner->parent()) {
        if (InheritsFromClassName(owner, QStringLiteral("TCustomForm")))
            return static_cast<TCustomForm *>(owner);
    }
    return nullptr;
}

void ClearCallerMarks(TCustomForm *form, TDataSet *dataSet)
{
    if (form && InheritsFromClassName(form, QStringLiteral("TBaseForm"))) {
        auto *window = static_cast<TBaseForm *>(form);
        if (window->IsServerRCheck(dataSet, rckUnCheckAll)) {
            TBaseForm::SetAllRecordsUnchecked(window, dataSet, false);
            return;
        }
    }
    TField *mark = dataSet->FieldByName(RCheckFieldName());
    // In the row path every row from the first is visited and only marked rows are changed; the
    // cursor ends at Eof.
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
        if (GetCheckFldValue(mark))
            SetCheckFldValue(mark, false);
    }
}
