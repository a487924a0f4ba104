#pragma once
// Field set-up shared by the pickers: their queries make their data fields
// from the rows each time they open, so labels and visibility are applied
// after every opening; calculated captions are persistent fields.

#include <QList>
#include <QString>

class TDataSet;
class TField;

struct TShownField {
    QString Name;
    QString Label;
};

// Hides every field of the set, then shows the named ones with their labels.
void ShowOnlyFields(TDataSet *dataSet, const QList<TShownField> &shown);
// A persistent calculated text field of that size (the set must be closed).
TField *AddCalcTextField(TDataSet *dataSet, const QString &name, int size);
// "[<id>] <name>" of two fields of the current row.
QString BracketCaption(TDataSet *dataSet, const QString &idField, const QString &nameField);
