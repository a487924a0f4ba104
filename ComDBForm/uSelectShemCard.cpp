/*
 * Builds the card-scheme picker on the base window. Its query reads every row of V_QEL_TYPES
 * ordered by ID and gives each row a bracketed ID-and-name caption; once the query is open, the
 * grid shows only the mark column and that caption.
 */
#include "uSelectShemCard.h"

#include "uPickerFields.h"

#include "data/Field.h"
#include "ora/OraDataSet.h"

void TSelectShemCard::CreateComponents()
{
    TSelectBaseFrm::CreateComponents();
    SetCaption(QStringLiteral("Выбор схемы"));
    OraQuery1->SetSQL({QStringLiteral("SELECT '-' AS RCHECK, V.*"), QStringLiteral("FROM &shema.V_QEL_TYPES V"),
                       QStringLiteral("&ORDER &FIELD")});
    OraQuery1->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("ORDER BY"));
    OraQuery1->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("ID"));
    // The caption is a calculated text field of up to 100 characters, and OnCalcFields fills it
    // for each row from ID and NAME.
    AddCalcTextField(OraQuery1, QStringLiteral("Caption"), 100);
    OraQuery1->OnCalcFields = TEvent<TDataSet *>(this, [](TDataSet *ds) {
        ds->FieldByName(QStringLiteral("Caption"))->SetAsString(BracketCaption(ds, QStringLiteral("ID"), QStringLiteral("NAME")));
    });
    OraQuery1->AfterOpen = TEvent<TDataSet *>(this, [this](TDataSet *ds) {
        ShowOnlyFields(ds, {{QStringLiteral("RCHECK"), QStringLiteral("Выбор")},
                            {QStringLiteral("Caption"), QStringLiteral("[№ в БД] Название")}});
        // The mark column is visible only when the picker allows several choices.
        ds->FieldByName(QStringLiteral("RCHECK"))->SetVisible(FMultiSelect);
    });
    DBGrid1 = AddPickerGrid(this, "DBGrid1", QStringLiteral("Схемы"));
}
