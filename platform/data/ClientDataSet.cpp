#include "data/ClientDataSet.h"

#include "data/DataSetPrivate.h"

TClientDataSet::TClientDataSet(QObject *owner) : TDataSet(owner) {}

TClientDataSet::~TClientDataSet() = default;

void TClientDataSet::CreateDataSet()
{
    Close();
    if (FieldDefs().IsEmpty()) {
        for (TField *field : Fields()) {
            if (field->FieldKind() == fkData)
                FieldDefs().Add(field->FieldName(), field->DataType(), field->Size(), field->Required());
        }
    }
    if (FieldDefs().IsEmpty())
        DatabaseError("CreateDataSet", QStringLiteral("Field definitions are missing"));
    m_created = true;
    ClearRecords();
    d->storeSignature.clear();
    Open();
}

void TClientDataSet::EmptyDataSet()
{
    d->checkActive("EmptyDataSet");
    Cancel();
    ClearRecords();
    d->invalidateOrder();
    d->resetCursor();
    DataEvent(deDataSetChange);
}

void TClientDataSet::InternalOpen()
{
    if (!m_created)
        DatabaseError("Open", QStringLiteral("Missing data provider or data packet"));
}

void TClientDataSet::InternalClose()
{
    // The records stay; opening shows them again.
}
