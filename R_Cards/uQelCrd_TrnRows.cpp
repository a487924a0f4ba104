#include "uQelCrd_TrnRows.h"

#include "uEXLBaseQelRepCardsOthers.h"

#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "rtl/Format.h"

namespace QelCardsTrn {

void AddFieldDefs(TClientDataSet *ds, int serviceSize, bool withHolder)
{
    TFieldDefs &defs = ds->FieldDefs();
    defs.Add(QStringLiteral("CLIENT_ID"), ftFloat, 0, true);
    defs.Add(QStringLiteral("WHO"), ftInteger);
    defs.Add(QStringLiteral("CLNT_FIELD_FOR_FIND"), ftString, 4000);
    defs.Add(QStringLiteral("CLIENT_NAME"), ftString, 122);
    defs.Add(QStringLiteral("GRAPH_NUM"), ftFloat);
    defs.Add(QStringLiteral("DATEOF"), ftDateTime, 0, true);
    defs.Add(QStringLiteral("POS_FULLNAME"), ftString, 100);
    defs.Add(QStringLiteral("ID_SERVICE"), ftString, 100);
    defs.Add(QStringLiteral("SERVICE"), ftString, serviceSize);
    for (const char *name : {"AMOUNT", "BASE_PRICE", "BEFORE_SUMPRICE", "AFTER_PRICE", "AFTER_SUMPRICE", "DISCOUNT"})
        defs.Add(QLatin1String(name), ftFloat);
    defs.Add(QStringLiteral("TYPE_DISCOUNT"), ftString, 30);
    for (const char *name : {"TERMINAL", "bonus", "Current_Bonus"})
        defs.Add(QLatin1String(name), ftFloat);
    if (!withHolder)
        return;
    defs.Add(QStringLiteral("card_holder"), ftString, 40);
    defs.Add(QStringLiteral("POS_ADDRESS"), ftString, 255);
}

QString TypeDiscount(TDataSet *cursor)
{
    const double percent = cursor->FieldByName(QStringLiteral("DISCOUNT_PERCENT"))->AsFloat();
    return Format(QStringLiteral("%.2f"), {percent}) + cursor->FieldByName(QStringLiteral("TYPE_DISCOUNT"))->AsString();
}

namespace {

QVariantList ClientValues(TDataSet *c, bool clients, const char *findField, bool substituteName, const QString &where)
{
    if (!clients)
        return {0.0, 0, QString(), QString()};
    QString name = c->FieldByName(QStringLiteral("CLIENT_NAME"))->AsString();
    if (name.isEmpty() && substituteName)
        name = ResStr(rstr_ClientNameNotExists);
    return {QelCards::Required(c, QStringLiteral("CLIENT_ID"), where), c->FieldByName(QStringLiteral("WHO"))->Value(),
            c->FieldByName(QLatin1String(findField))->AsString(), name};
}

} // namespace

void AppendLine(TClientDataSet *ds, TDataSet *c, bool clients, bool withHolder, const QString &where)
{
    const auto f = [c](const char *name) { return c->FieldByName(QLatin1String(name))->Value(); };
    QVariantList row = ClientValues(c, clients, "CLNT_FIELD_FOR_FIND", true, where);
    row << f("GRAPH_NUM") << QelCards::Required(c, QStringLiteral("DATEOF"), where) << f("POS_FULLNAME")
        << c->FieldByName(QStringLiteral("ID_SERVICE"))->AsString() << f("SERVICE") << f("AMOUNT") << f("BASE_PRICE")
        << f("BEFORE_SUMPRICE") << f("AFTER_PRICE") << f("AFTER_SUMPRICE") << f("DISCOUNT") << TypeDiscount(c)
        << f("TERMINAL") << f("bonus") << f("CURRENT_BONUS");
    if (withHolder)
        row << f("owner") << f("POS_ADDRESS");
    ds->AppendRecord(row);
}

void AppendWriteOff(TClientDataSet *ds, TDataSet *c, bool clients, bool withHolder, const QString &where)
{
    const auto f = [c](const char *name) { return c->FieldByName(QLatin1String(name))->Value(); };
    QVariantList row = ClientValues(c, clients, "FIELD_FOR_FIND", false, where);
    row << f("GRAPH_NUM") << QelCards::Required(c, QStringLiteral("date_of"), where) << f("pos_fullname");
    for (int i = 0; i < 9; ++i)
        row << QVariant();
    row << f("terminal") << f("bonus") << f("CURRENT_BONUS");
    if (withHolder)
        row << f("owner") << f("POS_ADDRESS");
    ds->AppendRecord(row);
}

} // namespace QelCardsTrn
