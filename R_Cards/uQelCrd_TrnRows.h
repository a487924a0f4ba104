#pragma once
// The servicing rows that the transaction reports share: the DS fields of a
// servicing line of a card, and the rows appended for a line of GET_CARD_TRN
// and for a write-off of WRITTEN_BONUS_TRN.

#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <map>
#include <utility>

class TReportLinesDataSet;
class TDataSet;
class TClientDataSet;
class TField;
class TWorksheet;

namespace QelCardsTrn {

// The fields from CLIENT_ID to Current_Bonus, then card_holder and
// POS_ADDRESS when `withHolder`; SERVICE of `serviceSize` characters.
void AddFieldDefs(TClientDataSet *ds, int serviceSize, bool withHolder);

// Appends the row of the current GET_CARD_TRN line. Without `clients` the
// client values are 0, 0 and empty; an empty client name becomes the
// translated "name not set" text.
void AppendLine(TClientDataSet *ds, TDataSet *cursor, bool clients, bool withHolder, const QString &where);

// AppendLine for every line of a cursor: the cursor's fields are found once,
// not per line.
class TLineRows {
public:
    TLineRows(TDataSet *cursor, bool clients, bool withHolder, const QString &where);
    // Appends the row of the cursor's current line.
    void Append(TClientDataSet *ds) const;
    // Appends the rows of the cursor's lines from the current one to its end
    // as one bulk load (the cursor is at its end afterwards).
    void AppendAll(TReportLinesDataSet *ds) const;

private:
    TField *Field(const char *name) const;
    // Hands `put` the values of the current line, in the order of AddFieldDefs.
    template <class TPut>
    void Values(TPut &&put) const;
    // The discount text of the current line, made once per percent and unit.
    QString DiscountText() const;

    TDataSet *m_cursor;
    bool m_clients;
    bool m_withHolder;
    QString m_where;
    TField *m_clientId = nullptr, *m_who = nullptr, *m_find = nullptr, *m_clientName = nullptr;
    TField *m_dateOf = nullptr, *m_percent = nullptr, *m_typeDiscount = nullptr, *m_idService = nullptr;
    // GRAPH_NUM, then POS_FULLNAME; SERVICE to DISCOUNT; TERMINAL, bonus,
    // CURRENT_BONUS; owner and POS_ADDRESS with the holder.
    TField *m_graphNum = nullptr, *m_posName = nullptr;
    QList<TField *> m_sums, m_tail, m_holder;
    mutable std::map<std::pair<uint64_t, QString>, QString> m_discountTexts;
};

// The quantity (column K) of a report row takes the cost format when the
// template's marker is "1", else the amount format.
void FormatQuantity(TWorksheet &sheet, int reportRow, const QVariant &marker, const QString &cost, const QString &amount);

// Appends the row of the current write-off (its client name stays as given).
void AppendWriteOff(TClientDataSet *ds, TDataSet *cursor, bool clients, bool withHolder, const QString &where);

} // namespace QelCardsTrn
