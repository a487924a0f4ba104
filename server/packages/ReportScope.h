#pragma once
// Conditions that the report procedures of the server share: the card scope
// relative to a line's point of service, the goods-line rule, and "an empty
// temporary list stands for all".

#include "ora/ProcRegistry.h"

#include <QString>
#include <QVariantList>

namespace ServerPkg {

// A piece of WHERE text with its `?` values in order.
struct TSqlCondition {
    QString Sql;
    QVariantList Binds;

    // Appends " AND (other)" with its values.
    void And(const TSqlCondition &other);
};

// The card scope of PTYPECRD (the code of QEL_PARAM_PACK's scope variables),
// relative to the point of service of each line: ALL_EM every card; INT_EM/EXT_EM
// the cards of the point of service's own / another emitent; INT_FIL/EXT_FIL the
// own emitent's cards of the point of service's own / another filial. ALL_EXT,
// which no window offers, any other code and a null fail the call naming it.
// `card` and `pos` are the aliases of a CARD row and a POS (or V_QEL_POS) row.
TSqlCondition CardScopeCondition(TOraCall &call, const QString &param, const QString &card, const QString &pos);

// P_SEPARATE_IBS_TRN, "count the goods transactions": 1 counts the goods lines
// (services of type 'good', the shop's transactions) along with fuel and other
// services; 0 or null leaves the goods lines out. `service` is the alias of a
// SERVICE row.
TSqlCondition SeparateIbsCondition(TOraCall &call, const QString &param, const QString &service);

// The lines other than goods: what a procedure without P_SEPARATE_IBS_TRN
// counts where it is the totals form of a report whose other form takes the
// goods choice, so that both forms give one total with the box unticked.
// `service` is the alias of a SERVICE row.
TSqlCondition WithoutGoods(const QString &service);

// The unserved cards of a period, one rule for every report that lists them: a
// card handed out (DATE_DELIVERY) on or before the period's end with no
// servicing in the period. `card` is the alias of a CARD (or V_QEL_CARD) row;
// `start` and `end` are the period's bounds as the tables hold moments.
TSqlCondition UnservedCard(const QString &card, const QVariant &start, const QVariant &end);

// `column` is in the X$ARRAY list of the data type, or that list is empty (all).
TSqlCondition InListOrAll(const QString &column, const QString &dataType);

} // namespace ServerPkg
