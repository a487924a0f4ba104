/*
 * Picker of loyalty programmes. The grid shows a calculated caption built from number and name,
 * and it paints inactive programmes in a separate colour. CreateComponents wires the query, the
 * calculated field, the open handler and the cell-colour callback. GetDBItem returns the number
 * and the name cut to kNameChars.
 */
#include "uFrmSelLoyal.h"

#include "uPickerFields.h"

#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "vcl/DBGrids.h"

namespace {
// Largest number of name characters kept in an item's value and caption.
constexpr int kNameChars = 200;
}

void TFrmSelLoyal::CreateComponents()
{
    TSelectBaseFrm::CreateComponents();
    SetCaption(QStringLiteral("Выбор программы лояльности"));
    OraQuery1->SetSQL({QStringLiteral("SELECT '-' AS RCHECK,"), QStringLiteral("       V.ID_LOYAL AS ID,"),
                       QStringLiteral("       V.LOYAL_NAME,"), QStringLiteral("       V.LOYAL_ACTIVE"),
                       QStringLiteral("FROM &shema.V_QEL_LOYAL V"), QStringLiteral("&WHERE"),
                       QStringLiteral("&ORDER &FIELD")});
    OraQuery1->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("ORDER BY"));
    OraQuery1->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("ID"));
    // The calculated field must be added before the query opens. OnCalcFields then fills it for
    // each row from ID and LOYAL_NAME.
    AddCalcTextField(OraQuery1, QStringLiteral("Caption"), 100);
    OraQuery1->OnCalcFields = TEvent<TDataSet *>(this, [](TDataSet *ds) {
        ds->FieldByName(QStringLiteral("Caption"))->SetAsString(BracketCaption(ds, QStringLiteral("ID"), QStringLiteral("LOYAL_NAME")));
    });
    // Only the tick column and the calculated caption stay visible. The tick column is hidden
    // again unless FMultiSelect is set.
    OraQuery1->AfterOpen = TEvent<TDataSet *>(this, [this](TDataSet *ds) {
        ShowOnlyFields(ds, {{QStringLiteral("RCHECK"), QStringLiteral("Выбор")},
                            {QStringLiteral("Caption"), QStringLiteral("[№] Название программы лояльности")}});
        ds->FieldByName(QStringLiteral("RCHECK"))->SetVisible(FMultiSelect);
    });
    DBMemo1 = AddPickerMemo(this, "DBMemo1", QStringLiteral("LOYAL_NAME"));
    DBGrid1 = AddPickerGrid(this, "DBGrid1", QStringLiteral("Программы лояльности"));
    // The callback lets the grid ask this form for each cell's background.
    SetPickerCellColours(this, DBGrid1, [this](TGridDrawState state) { return DBGrid1CellBrush(state); });
}

TColor TFrmSelLoyal::DBGrid1CellBrush(TGridDrawState state) const
{
    if (state & gdSelected)
        return clHighlight;
    // An empty query has no drawn row to read LOYAL_ACTIVE from, so the button face is returned
    // first.
    if (!GridHasRows(DBGrid1))
        return clBtnFace;
    const QVariant active = DrawnRowValue(DBGrid1, QStringLiteral("LOYAL_ACTIVE"));
    // Only a value of exactly 1 counts as active. For example, NULL, 0 or 2 all give
    // kOutOfWorkColour.
    return active.isNull() || active.toInt() != 1 ? kOutOfWorkColour : clWindow;
}

std::unique_ptr<TDBItem> TFrmSelLoyal::GetDBItem()
{
    TDataSet *q = Query();
    // The cut name is used for both the value and the caption.
    const QString name = LeftChars(q->FieldByName(QStringLiteral("LOYAL_NAME"))->AsString(), kNameChars);
    return std::make_unique<TDBItem>(QVariant(QVariantList{q->FieldByName(QStringLiteral("ID"))->AsFloat(), name}), name);
}
