#pragma once
// The in-memory client data set: made from its field definitions by
// CreateDataSet, filled by Append/Post, kept while closed and opened again.

#include "data/DataSet.h"

class TClientDataSet : public TDataSet {
    Q_OBJECT
public:
    explicit TClientDataSet(QObject *owner = nullptr);
    ~TClientDataSet() override;

    // Closes the set, drops its records, makes fields from FieldDefs (or
    // FieldDefs from the persistent data fields when FieldDefs is empty) and
    // opens it empty. EDatabaseError when there are no fields at all.
    void CreateDataSet();
    // Drops every record of an open set.
    void EmptyDataSet();

protected:
    QString ErrorClassName() const override { return QStringLiteral("TClientDataSet"); }
    // Opening a set that was never created: EDatabaseError "Missing data provider or data packet".
    void InternalOpen() override;
    // Keeps the records: the set shows them again when opened.
    void InternalClose() override;

private:
    bool m_created = false;
};
