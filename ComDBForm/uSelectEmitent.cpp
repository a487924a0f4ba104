/*
 * Sets up the emitent picker: OraQuery1 over V_EMITENT is the picker's query, with one grid over
 * it. Q_DEmitent over V_DEMITENT gets the same SQL shape, caption and visible columns.
 */
#include "uSelectEmitent.h"

#include "uPickerFields.h"

#include "data/Field.h"
#include "ora/OraDataSet.h"

namespace {

// The view name is appended after the shema macro, and the rows are ordered by ID. The event
// handlers are owned by the query itself, so each query carries its own caption and column setup.
void PrepareEmitentQuery(TOraQuery *query, const QString &view)
{
    query->SetSQL({QStringLiteral("SELECT * FROM &shema.%1").arg(view), QStringLiteral("&ORDER &FIELD")});
    query->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("ORDER BY"));
    query->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("ID"));
    AddCalcTextField(query, QStringLiteral("Caption"), 100);
    query->OnCalcFields = TEvent<TDataSet *>(query, [](TDataSet *ds) {
        ds->FieldByName(QStringLiteral("Caption"))->SetAsString(BracketCaption(ds, QStringLiteral("ID"), QStringLiteral("NAME")));
    });
    query->AfterOpen = TEvent<TDataSet *>(query, [](TDataSet *ds) {
        ShowOnlyFields(ds, {{QStringLiteral("RCHECK"), QStringLiteral("Выбрать")},
                            {QStringLiteral("Caption"), QStringLiteral("Название эмитента")},
                            {QStringLiteral("FIRM_NAME"), QStringLiteral("Фирма")}});
    });
}

} // namespace

void TSelectEmitent::CreateComponents()
{
    TSelectBaseFrm::CreateComponents();
    SetCaption(QStringLiteral("Выбор эмитентов"));
    PrepareEmitentQuery(OraQuery1, QStringLiteral("V_EMITENT"));
    Q_DEmitent = Named(new TOraQuery(this), "Q_DEmitent");
    Q_DEmitent->SetSession(MainSession);
    PrepareEmitentQuery(Q_DEmitent, QStringLiteral("V_DEMITENT"));
    DBGrid1 = AddPickerGrid(this, "DBGrid1", QStringLiteral("Эмитенты"));
}
