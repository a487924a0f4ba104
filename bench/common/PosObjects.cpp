/*
 * Builds the objects data set from every row of V_QEL_POS, ordered by ID. Twelve fields are
 * defined first (text fields 200 wide, numbers as floats) and the set is created. Each selected
 * row is then appended with "+" in RCHECK ahead of its ten columns and an empty DiscountTypeStr
 * after them. The caller owns the result; an empty view gives a created data set with no records.
 */
#include "PosObjects.h"

#include "ora/OraSession.h"

#include <QList>
#include <QPair>

namespace QelBench {

std::unique_ptr<TClientDataSet> PosObjects(TOraSession &session)
{
    auto objects = std::make_unique<TClientDataSet>();
    const QList<QPair<const char *, TFieldType>> fields = {{"RCHECK", ftString},        {"ID", ftFloat},
                                                           {"EMITENT_ID", ftFloat},     {"FILIAL_ID", ftFloat},
                                                           {"NAME", ftString},          {"FIELD_FOR_FIND", ftString},
                                                           {"FULLNAME", ftString},      {"ADDRESS", ftString},
                                                           {"POS_DEPARTMENT", ftFloat}, {"DISCOUNT_PERSENT", ftFloat},
                                                           {"DISCOUNT_TYPE", ftFloat},  {"DiscountTypeStr", ftString}};
    for (const auto &[field, type] : fields)
        objects->FieldDefs().Add(QLatin1String(field), type, type == ftString ? 200 : 0);
    objects->CreateDataSet();
    const TOraRowSet rows = session.Select(
        QStringLiteral("SELECT ID, EMITENT_ID, FILIAL_ID, NAME, FIELD_FOR_FIND, FULLNAME, ADDRESS, POS_DEPARTMENT, "
                       "DISCOUNT_PERSENT, DISCOUNT_TYPE FROM V_QEL_POS ORDER BY ID"),
        {});
    for (const QVariantList &row : rows.Rows)
        objects->AppendRecord(QVariantList{QStringLiteral("+")} + row + QVariantList{QString()});
    return objects;
}

} // namespace QelBench
