#pragma once
// The servicing rows that the transaction reports share: the DS fields of a
// servicing line of a card, and the rows appended for a line of GET_CARD_TRN
// and for a write-off of WRITTEN_BONUS_TRN.

#include <QString>

class TDataSet;
class TClientDataSet;

namespace QelCardsTrn {

// The fields from CLIENT_ID to Current_Bonus, then card_holder and
// POS_ADDRESS when `withHolder`; SERVICE of `serviceSize` characters.
void AddFieldDefs(TClientDataSet *ds, int serviceSize, bool withHolder);

// "5.00%": the percent with two decimals (the locale's separator) and the unit.
QString TypeDiscount(TDataSet *cursor);

// Appends the row of the current GET_CARD_TRN line. Without `clients` the
// client values are 0, 0 and empty; an empty client name becomes the
// translated "name not set" text.
void AppendLine(TClientDataSet *ds, TDataSet *cursor, bool clients, bool withHolder, const QString &where);

// Appends the row of the current write-off (its client name stays as given).
void AppendWriteOff(TClientDataSet *ds, TDataSet *cursor, bool clients, bool withHolder, const QString &where);

} // namespace QelCardsTrn
