/*
 * Picker of discount schemes. CreateComponents fills OraQuery1 with the schemes sorted by name and
 * sets up the grid and the description memo. GetDBItem later turns the current row into an item.
 */
#include "uFrmSelDiscountScheme.h"

#include "uPickerFields.h"

#include "data/Field.h"
#include "ora/OraDataSet.h"

void TFrmSelDiscountScheme::CreateComponents()
{
    TSelectBaseFrm::CreateComponents();
    SetCaption(QStringLiteral("Выбор схемы скидки"));
    OraQuery1->SetSQL({QStringLiteral("SELECT '-' AS RCHECK,"), QStringLiteral("       SCH.ID,"),
                       QStringLiteral("       SCH.DSCHEME_NAME,"), QStringLiteral("       SCH.DESCRIPTION"),
                       QStringLiteral("FROM &shema.V_QEL_DISCOUNT_SCHEMES SCH"), QStringLiteral("&ORDER &FIELD")});
    OraQuery1->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("ORDER BY"));
    OraQuery1->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("DSCHEME_NAME"));
    // Runs on every open. Only the tick, number and name columns stay visible, and the tick column
    // is hidden again unless FMultiSelect is set.
    OraQuery1->AfterOpen = TEvent<TDataSet *>(this, [this](TDataSet *ds) {
        ShowOnlyFields(ds, {{QStringLiteral("RCHECK"), QStringLiteral("Выбрать")},
                            {QStringLiteral("ID"), QStringLiteral("№ Схемы")},
                            {QStringLiteral("DSCHEME_NAME"), QStringLiteral("Название схемы")}});
        ds->FieldByName(QStringLiteral("RCHECK"))->SetVisible(FMultiSelect);
    });
    DBMemo1 = AddPickerMemo(this, "DBMemo1", QStringLiteral("DESCRIPTION"));
    DBGrid1 = AddPickerGrid(this, "DBGrid1", QStringLiteral("Схемы скидки"));
}

std::unique_ptr<TDBItem> TFrmSelDiscountScheme::GetDBItem()
{
    TDataSet *q = Query();
    const QString name = q->FieldByName(QStringLiteral("DSCHEME_NAME"))->AsString();
    // The scheme name is both the second element of the value and the caption, for example [12.0,
    // name] with that name as the caption.
    return std::make_unique<TDBItem>(QVariant(QVariantList{q->FieldByName(QStringLiteral("ID"))->AsFloat(), name}), name);
}
