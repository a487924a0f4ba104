#pragma once
// The grid dialogs of the form library: sort, find and filter over a data
// set. Which fields each dialog offers follows the field's Tag (the grid
// field option tag the windows store): 0 offers a field to every dialog;
// otherwise bit 0x01 offers it for sorting, 0x02 for filtering and 0x04 for
// finding (so FF offers everything and FC only finding).
//
// Each dialog is a form named DastrelSortForm, DastrelFindForm or
// DastrelFilterForm run through ShowModal (and so through the modal hook).

#include <QString>
#include <QStringList>

class TDataSet;
class TField;

enum class TGridFieldUse { Sort = 0x01, Filter = 0x02, Find = 0x04 };
bool FieldOfferedFor(const TField *field, TGridFieldUse use);

// The sort dialog; OK orders the data set by the chosen fields (a local
// index "DastrelSort"), or back to its own order when none is chosen.
void RunSortDialog(TDataSet *dataSet, const QString &hint);

// The find dialog; searches from the row after the current one, wrapping
// round, for a row whose field text contains (or, without "any part",
// begins with) the text. Found: the data set stands on it and fieldIndex is
// the field's index in Fields(); not found: a notice, nothing moves.
void RunFindDialog(TDataSet *dataSet, const QString &hint, int &fieldIndex);

// Filter operators of the filter dialog, in the order of its list.
enum class TFilterOperator { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual, BeginsWith, IsEmpty, IsNotEmpty };

// The filter text for the data sets' filter expressions: "[NAME] = 'text'",
// numbers in invariant form, Booleans TRUE/FALSE, quotes doubled. Raises
// EConvertError when the value does not suit the field's type.
QString BuildFilterText(const TField *field, TFilterOperator op, const QString &value);

// The filter dialog; Apply sets the filter (state 1), Remove clears it
// (state 0), Cancel leaves both as they were.
void RunFilterDialog(TDataSet *dataSet, int &filterState, const QString &hint);
