/*
 * Builds, for tests, an in-memory data set with the main window's client columns and fills it from
 * one query on the given session; the caller owns the result.
 */
#pragma once
// The client list as the main window hands it to a report: the clients of
// V_QEL_CLIENT that `keep` takes, every row marked, with the window's caption.

#include "data/ClientDataSet.h"
#include "ora/OraSession.h"

#include <QList>
#include <QPair>

#include <functional>
#include <memory>

inline std::unique_ptr<TClientDataSet> AmountClientObjects(TOraSession &session,
                                                           const std::function<bool(qint64)> &keep)
{
    auto ds = std::make_unique<TClientDataSet>();
    // The fields follow the column order of the SELECT, since each row is appended by position; a
    // field added here needs its column at the same place.
    const QList<QPair<const char *, TFieldType>> fields = {{"ID", ftFloat},
                                                           {"RCHECK", ftString},
                                                           {"NAME", ftString},
                                                           {"Caption", ftString},
                                                           {"WHO", ftFloat},
                                                           {"IN_WORK", ftFloat},
                                                           {"EXT_INFO", ftString},
                                                           {"ADDRESS", ftString},
                                                           {"PHONE", ftString},
                                                           {"E_MAIL", ftString},
                                                           {"DESCRIPTION", ftString},
                                                           {"PASSPORT", ftString},
                                                           {"FIELD_FOR_FIND", ftString},
                                                           {"ROWID_QUERY", ftString},
                                                           {"FAX", ftString}};
    for (const auto &[name, type] : fields)
        ds->FieldDefs().Add(QLatin1String(name), type, type == ftString ? 200 : 0);
    ds->CreateDataSet();
    // The literal '+' fills RCHECK and marks every row. Caption is "[ID] NAME": ID 7 with NAME
    // "Shop" gives "[7] Shop". ORDER BY ID keeps the set in ID order.
    const TOraRowSet rows = session.Select(
        QStringLiteral("SELECT ID, '+', NAME, '[' || ID || '] ' || NAME, WHO, IN_WORK, EXT_INFO, ADDRESS, PHONE, "
                       "E_MAIL, DESCRIPTION, PASSPORT, FIELD_FOR_FIND, ROWID_QUERY, FAX FROM V_QEL_CLIENT ORDER BY ID"),
        {});
    for (const QVariantList &row : rows.Rows)
        if (keep(row.at(0).toLongLong()))
            ds->AppendRecord(row);
    return ds;
}
