/*
 * Two pickers that fill Oracle queries at build time and turn the current row into a TDBItem when
 * asked. TFrmSelDTarif lists tariffs together with their discount scheme. TFrmSelDTarifParam
 * builds three attribute queries that share one column list through PrepareAttrQuery.
 * SelectAttributes must then run before the list is read: it picks one query, binds the owner id,
 * points DataSource1 at that query and opens it.
 */
#include "uFrmSelDTarif.h"

#include "uPickerFields.h"

#include "Pelmora/Pelmora.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "vcl/DBGrids.h"

// --- TFrmSelDTarif -------------------------------------------------------------------------

void TFrmSelDTarif::CreateComponents()
{
    TSelectBaseFrm::CreateComponents();
    SetCaption(QStringLiteral("Выбор тарифа"));
    // &shema, &ORDER and &FIELD are macros set as text before the query runs. Here they give ORDER
    // BY DSCHEME_NAME,DTARIF_NAME, so tariffs come grouped by scheme. RCHECK is a constant '-'
    // column that serves as the tick column.
    OraQuery1->SetSQL({QStringLiteral("SELECT '-' AS RCHECK,"), QStringLiteral("       TR.ID,"),
                       QStringLiteral("       TR.DTARIF_NAME,"), QStringLiteral("       TR.DESCRIPTION,"),
                       QStringLiteral("       TR.ID_DSCHEME,"), QStringLiteral("       TR.DSCHEME_NAME"),
                       QStringLiteral("FROM &shema.V_QEL_DTARIF TR"), QStringLiteral("&ORDER &FIELD")});
    OraQuery1->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("ORDER BY"));
    OraQuery1->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("DSCHEME_NAME,DTARIF_NAME"));
    // Runs on every open. Only the four listed columns stay visible, with these captions, and the
    // tick column is then hidden again unless FMultiSelect is set.
    OraQuery1->AfterOpen = TEvent<TDataSet *>(this, [this](TDataSet *ds) {
        ShowOnlyFields(ds, {{QStringLiteral("RCHECK"), QStringLiteral("Выбор")},
                            {QStringLiteral("ID"), QStringLiteral("№")},
                            {QStringLiteral("DTARIF_NAME"), QStringLiteral("Название тарифа")},
                            {QStringLiteral("DSCHEME_NAME"), QStringLiteral("Сх. лояльности")}});
        ds->FieldByName(QStringLiteral("RCHECK"))->SetVisible(FMultiSelect);
    });
    DBMemo1 = AddPickerMemo(this, "DBMemo1", QStringLiteral("DESCRIPTION"));
    DBGrid1 = AddPickerGrid(this, "DBGrid1", QStringLiteral("Тарифы"));
}

std::unique_ptr<TDBItem> TFrmSelDTarif::GetDBItem()
{
    TDataSet *q = Query();
    const QString name = q->FieldByName(QStringLiteral("DTARIF_NAME"))->AsString();
    // The item value is [ID, name, ID_DSCHEME, DSCHEME_NAME], with both IDs read as floats, so the
    // caller also gets the tariff's scheme. The caption is the tariff name.
    const QVariantList ids{q->FieldByName(QStringLiteral("ID"))->AsFloat(), name,
                           q->FieldByName(QStringLiteral("ID_DSCHEME"))->AsFloat(),
                           q->FieldByName(QStringLiteral("DSCHEME_NAME"))->AsString()};
    return std::make_unique<TDBItem>(QVariant(ids), name);
}

// --- TFrmSelDTarifParam --------------------------------------------------------------------

namespace {

const QString kAttrColumns = QStringLiteral("SELECT '-' AS RCHECK, SH_ATTR.ID_DSCHEME, SH_ATTR.ID_ATTRIBUTE AS ID, "
                                            "SH_ATTR.DB_NAME, SH_ATTR.ABBREVIATION, SH_ATTR.DESCRIPTION");

// Appends the sort macro line to the given text and sorts by ABBREVIATION. On open it shows only
// the tick column and the abbreviation, and RCHECK stays visible here in every mode.
void PrepareAttrQuery(TOraQuery *query, const QStringList &lines, TSelectBaseFrm *picker)
{
    query->SetSQL(lines + QStringList{QStringLiteral("&ORDER &FIELD")});
    query->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("ORDER BY"));
    query->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("ABBREVIATION"));
    query->AfterOpen = TEvent<TDataSet *>(picker, [](TDataSet *ds) {
        ShowOnlyFields(ds, {{QStringLiteral("RCHECK"), QStringLiteral("Выбрать")},
                            {QStringLiteral("ABBREVIATION"), QStringLiteral("Название параметра")}});
    });
}

} // namespace

void TFrmSelDTarifParam::CreateComponents()
{
    TSelectBaseFrm::CreateComponents();
    SetCaption(QStringLiteral("Выбор параметров  тарифа"));
    const QString tariffJoin = QStringLiteral("FROM &shema.V_QEL_DSCHEME_ATTRS SH_ATTR, &shema.V_QEL_DTARIF TR");
    // Query for NotUsedOfTariff: the attributes of the tariff's scheme that have no
    // V_QEL_DTARIF_ATTRS row for the same tariff. :PID_DTARIF appears twice under one name, so the
    // single value set in SelectAttributes fills both.
    PrepareAttrQuery(OraQuery1,
                     {kAttrColumns, tariffJoin, QStringLiteral("WHERE TR.ID_DSCHEME = SH_ATTR.ID_DSCHEME"),
                      QStringLiteral("  AND TR.ID = :PID_DTARIF"),
                      QStringLiteral("  AND NOT EXISTS (SELECT 1 FROM &shema.V_QEL_DTARIF_ATTRS V"),
                      QStringLiteral("                   WHERE V.ID_ATTRIBUTE = SH_ATTR.ID_ATTRIBUTE"),
                      QStringLiteral("                     AND V.ID_DTARIF = :PID_DTARIF)")},
                     this);
    Q_DTarifParam = Named(new TOraQuery(this), "Q_DTarifParam");
    Q_DTarifParam->SetSession(MainSession);
    // OfTariff: every attribute of the tariff's scheme, used or not.
    PrepareAttrQuery(Q_DTarifParam,
                     {kAttrColumns, tariffJoin, QStringLiteral("WHERE TR.ID_DSCHEME = SH_ATTR.ID_DSCHEME"),
                      QStringLiteral("  AND TR.ID = :PID_DTARIF")},
                     this);
    Q_DSchemeParam = Named(new TOraQuery(this), "Q_DSchemeParam");
    Q_DSchemeParam->SetSession(MainSession);
    // OfScheme: the attributes of a scheme given directly by its ID, with no tariff join.
    PrepareAttrQuery(Q_DSchemeParam,
                     {kAttrColumns, QStringLiteral("FROM &shema.V_QEL_DSCHEME_ATTRS SH_ATTR"),
                      QStringLiteral("WHERE SH_ATTR.ID_DSCHEME = :PID_DSCHEME")},
                     this);
    DBMemo1 = AddPickerMemo(this, "DBMemo1", QStringLiteral("DESCRIPTION"));
    DBGrid1 = AddPickerGrid(this, "DBGrid1", QString());
}

void TFrmSelDTarifParam::SelectAttributes(TDTarifParamKind kind, double id)
{
    m_ownerID = id;
    // The defaults fit NotUsedOfTariff. The two other kinds switch the query and the hint, and
    // OfScheme alone also switches the parameter name to PID_DSCHEME.
    TOraQuery *query = OraQuery1;
    QString hint = ResStr(rstrNotFixedDTarifParams);
    QString param = QStringLiteral("PID_DTARIF");
    if (kind == TDTarifParamKind::OfTariff) {
        query = Q_DTarifParam;
        hint = ResStr(rstrFixedDTarifParams);
    } else if (kind == TDTarifParamKind::OfScheme) {
        query = Q_DSchemeParam;
        hint = ResStr(rstrAllowableDTarifParams);
        param = QStringLiteral("PID_DSCHEME");
    }
    DBGrid1->SetHint(hint);
    SetCurrentDataSet(query);
    // The grid reads DataSource1, so it has to be rebound to whichever query was chosen for this
    // call.
    DataSource1->SetDataSet(query);
    // Open on a query that is already active would not run it again, so it is closed first and
    // then reopened with the new id.
    if (query->Active())
        query->Close();
    query->ParamByName(param).SetValue(id);
    query->Open();
}

std::unique_ptr<TDBItem> TFrmSelDTarifParam::GetDBItem()
{
    TDataSet *q = Query();
    const QString name = q->FieldByName(QStringLiteral("ABBREVIATION"))->AsString();
    // The item value is [ID as float, ABBREVIATION], and the abbreviation is also the caption.
    return std::make_unique<TDBItem>(QVariant(QVariantList{q->FieldByName(QStringLiteral("ID"))->AsFloat(), name}), name);
}
