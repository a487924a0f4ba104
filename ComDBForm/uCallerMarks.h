#pragma once
// The marks of a caller's data set, as the marking dialogs (GetPOSGroup, the
// condition dialog, SelectingClientOfCards) change them: every change goes
// through SetCheckFldValue, so a list whose marks the server mirrors keeps
// the server's marks in step with the ones shown.

class TCustomForm;
class TDataSet;

// The window whose rows a marking dialog marks: the active form when there is
// one, else the form that owns the data set (may be nullptr).
TCustomForm *CallerForm(TDataSet *dataSet);

// Clears every mark of the caller: through the window's server-side unmark-all
// when it is a base form that marks this set on the server, else row by row.
void ClearCallerMarks(TCustomForm *form, TDataSet *dataSet);
