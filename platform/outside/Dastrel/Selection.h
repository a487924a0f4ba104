#pragma once
// Marking rows through their mark column (RCHECK by convention): a text
// column holds "+" or "-", a numeric one 1 or 0, a Boolean one true or false.

#include <QString>

class TDataSet;
class TField;

// Whether the mark field's value counts as marked.
bool IsRowMarked(const TField *field);
// Writes the mark in the form the field's type asks for.
void SetRowMark(TField *field, bool marked);

// Marks (mode 0), unmarks (1) or inverts (3) the mark of every row the data
// set shows. The current record is kept. Raises when the data set has no
// such field or the mode is unknown.
void MarkAllRows(TDataSet *dataSet, int mode, const QString &fieldName);
