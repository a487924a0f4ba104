#include "Dastrel/Selection.h"

#include "Dastrel/Dastrel.h"
#include "data/DataSet.h"
#include "data/Field.h"
#include "rtl/Exception.h"

bool IsRowMarked(const TField *field)
{
    const QVariant value = field->AsVariant();
    if (value.isNull())
        return false;
    switch (field->DataType()) {
    case ftBoolean:
        return field->AsBoolean();
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftMemo:
    case ftWideMemo:
        return field->AsString().trimmed() == QLatin1String("+");
    default:
        return value.toDouble() != 0;
    }
}

void SetRowMark(TField *field, bool marked)
{
    switch (field->DataType()) {
    case ftBoolean:
        field->SetAsBoolean(marked);
        return;
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftMemo:
    case ftWideMemo:
        field->SetAsString(marked ? QStringLiteral("+") : QStringLiteral("-"));
        return;
    default:
        field->SetAsInteger(marked ? 1 : 0);
        return;
    }
}

void MarkAllRows(TDataSet *dataSet, int mode, const QString &fieldName)
{
    QEL_ASSERT(dataSet, "Dastrel.MarkAllRows: DataSet = nil");
    if (mode != dsmCheckAll && mode != dsmUnCheckAll && mode != dsmInvert)
        throw Exception(QStringLiteral("Dastrel.MarkAllRows: unknown mode %1").arg(mode));
    if (!dataSet->Active())
        return;
    TField *field = dataSet->FieldByName(fieldName);
    dataSet->CheckBrowseMode();
    const TBookmark bookmark = dataSet->GetBookmark();
    dataSet->DisableControls();
    try {
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
            const bool marked = mode == dsmCheckAll ? true : mode == dsmUnCheckAll ? false : !IsRowMarked(field);
            if (marked == IsRowMarked(field) && !field->AsVariant().isNull())
                continue;
            dataSet->Edit();
            SetRowMark(field, marked);
            dataSet->Post();
        }
    } catch (...) {
        if (dataSet->State() != dsBrowse)
            dataSet->Cancel();
        dataSet->EnableControls();
        throw;
    }
    if (dataSet->BookmarkValid(bookmark))
        dataSet->GotoBookmark(bookmark);
    dataSet->EnableControls();
}
