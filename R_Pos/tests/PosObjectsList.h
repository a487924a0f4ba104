/*
 * Builds an in-memory dataset of the points of service read from V_QEL_POS. Each row gets a
 * leading mark column, then the selected columns, then a trailing discount-text column. The
 * caller's predicate picks "+" or "-" for each row by ID, and the caller owns the returned
 * dataset.
 */
#pragma once
// The point-of-service list as the main window shows it and hands it to a
// report: every point of service of V_QEL_POS, marked when `marked` says so,
// with the window's text of its contract discount.

#include "data/ClientDataSet.h"
#include "ora/OraSession.h"

#include <QList>
#include <QPair>

#include <functional>
#include <memory>

// marked is called once per row, with the ID converted to int.
inline std::unique_ptr<TClientDataSet> PosObjectsList(TOraSession &session, const std::function<bool(int)> &marked)
{
    auto ds = std::make_unique<TClientDataSet>();
    // The field order must match the record built below: RCHECK, then the ten selected columns in
    // SELECT order, then DiscountTypeStr.
    const QList<QPair<const char *, TFieldType>> fields = {{"RCHECK", ftString},        {"ID", ftFloat},
                                                           {"EMITENT_ID", ftFloat},     {"FILIAL_ID", ftFloat},
                                                           {"NAME", ftString},          {"FIELD_FOR_FIND", ftString},
                                                           {"FULLNAME", ftString},      {"ADDRESS", ftString},
                                                           {"POS_DEPARTMENT", ftFloat}, {"DISCOUNT_PERSENT", ftFloat},
                                                           {"DISCOUNT_TYPE", ftFloat},  {"DiscountTypeStr", ftString}};
    for (const auto &[name, type] : fields)
        ds->FieldDefs().Add(QLatin1String(name), type, type == ftString ? 200 : 0);
    // CreateDataSet must come after all field definitions and before any AppendRecord.
    ds->CreateDataSet();
    const TOraRowSet rows = session.Select(
        QStringLiteral("SELECT ID, EMITENT_ID, FILIAL_ID, NAME, FIELD_FOR_FIND, FULLNAME, ADDRESS, POS_DEPARTMENT, "
                       "DISCOUNT_PERSENT, DISCOUNT_TYPE FROM V_QEL_POS ORDER BY ID"),
        {});
    for (const QVariantList &row : rows.Rows) {
        // Column 8 is DISCOUNT_PERSENT. A zero or null percent leaves the text empty; 5 gives "5%
        // с цены".
        const double percent = row.at(8).toDouble();
        ds->AppendRecord(QVariantList{marked(row.at(0).toInt()) ? QStringLiteral("+") : QStringLiteral("-")} + row
                         + QVariantList{percent == 0 ? QString() : QStringLiteral("%1% с цены").arg(percent)});
    }
    return ds;
}
