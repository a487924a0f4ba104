/*
 * Builds the point-of-service picker on the base window: a query over v_qel_pos that can be
 * limited to one emitent, a radio group that filters the open rows by MYEMITENT, and a grid.
 * SetOwnEmitent reads the own emitent number from QEL_PARAM_PACK and reopens the query, and
 * FormShow then puts that number into the caption. GetDBItem packs the current row into a
 * seven-part ID, and MarkListItem finds a row again from the first three parts of such an ID.
 */
#include "uSelectTO.h"

#include "uComFunctions.h"
#include "uPickerFields.h"

#include "Pelmora/Pelmora.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "ora/OraPackage.h"
#include "rtl/Format.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGrids.h"
#include "vcl/ExtCtrls.h"

#include <cmath>

void TSelectTO::CreateComponents()
{
    TSelectBaseFrm::CreateComponents();
    SetCaption(QStringLiteral("Выбор ТО"));
    OraQuery1->SetSQL({QStringLiteral("SELECT PS.*,"), QStringLiteral("       '-' AS RCHECK "),
                       QStringLiteral("FROM &shema.v_qel_pos PS "),
                       QStringLiteral("where  EMITENT_ID=nvl(:EMITENT_ID, EMITENT_ID)"), QStringLiteral("&ORDER &FIELD")});
    OraQuery1->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("ORDER BY"));
    OraQuery1->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("EMITENT_ID, FILIAL_ID, ID"));
    // While the parameter is clear, nvl(:EMITENT_ID, EMITENT_ID) compares each row's emitent with
    // itself, so rows of all emitents are listed until SetOwnEmitent sets one.
    OraQuery1->ParamByName(QStringLiteral("EMITENT_ID")).Clear();
    AddCalcTextField(OraQuery1, QStringLiteral("Caption"), 100);
    OraQuery1->OnCalcFields = TEvent<TDataSet *>(this, [](TDataSet *ds) {
        // Example: emitent 12, filial 3, number 45 and name Kiosk give "[0012, 3, 45]  Kiosk",
        // because %.4d pads the emitent to four digits.
        ds->FieldByName(QStringLiteral("Caption"))
            ->SetAsString(Format(QStringLiteral("[%.4d, %d, %d]  %s"),
                                 {ds->FieldByName(QStringLiteral("EMITENT_ID"))->AsInteger(),
                                  ds->FieldByName(QStringLiteral("FILIAL_ID"))->AsInteger(),
                                  ds->FieldByName(QStringLiteral("ID"))->AsInteger(),
                                  ds->FieldByName(QStringLiteral("NAME"))->AsString()}));
    });
    OraQuery1->AfterOpen = TEvent<TDataSet *>(this, [this](TDataSet *ds) { QueryAfterOpen(ds); });

    rgPOSBelonging = Named(new TRadioGroup(this, this), "rgPOSBelonging");
    rgPOSBelonging->SetAlign(alTop);
    rgPOSBelonging->SetCaption(QStringLiteral("  Принадлежность ТО  "));
    rgPOSBelonging->SetColumns(3);
    rgPOSBelonging->SetItemsList({QStringLiteral("Свои"), QStringLiteral("Чужие"), QStringLiteral("Все")});
    // Index 2, "Все", starts with no filter, which matches the default branch of
    // rgPOSBelongingClick.
    rgPOSBelonging->SetItemIndex(2);
    rgPOSBelonging->SetHeight(40);
    rgPOSBelonging->OnClick = TNotifyEvent(this, [this](QObject *s) { rgPOSBelongingClick(s); });

    DBGrid1 = Named(new TDBGrid(this, this), "DBGrid1");
    DBGrid1->SetAlign(alClient);
    DBGrid1->SetDataSource(DataSource1);

    ParamPack = Named(new TOraPackage(this), "ParamPack");
    ParamPack->SetSession(MainSession);
    ParamPack->SetPackageName(QStringLiteral("QEL.QEL_PARAM_PACK"));
}

void TSelectTO::QueryAfterOpen(TDataSet *dataSet)
{
    ShowOnlyFields(dataSet, {{QStringLiteral("RCHECK"), QStringLiteral("Выбор")},
                             {QStringLiteral("Caption"), QStringLiteral("[Эмитент,Филиал,ТО] Название")}});
    // A display width of 1 keeps the mark column as narrow as its '-' value.
    dataSet->FieldByName(QStringLiteral("RCHECK"))->SetDisplayWidth(1);
    dataSet->FieldByName(QStringLiteral("RCHECK"))->SetVisible(FMultiSelect);
}

void TSelectTO::SetOwnEmitent(bool own)
{
    m_ownEmitent = own;
    // When own is false, the variant stays empty and the emitent restriction is lifted.
    QVariant emitent;
    if (own) {
        m_ownEmitentNumber = static_cast<int>(ParamPack->VariableByName(QStringLiteral("MY_EMITENT")).AsInteger());
        emitent = m_ownEmitentNumber;
    }
    // The query is closed before the parameter changes and opened after it, so the rows come from
    // the new emitent value.
    if (OraQuery1->Active())
        OraQuery1->Close();
    OraQuery1->ParamByName(QStringLiteral("EMITENT_ID")).SetValue(emitent);
    OraQuery1->Open();
}

void TSelectTO::FormShow(QObject *sender)
{
    TSelectBaseFrm::FormShow(sender);
    ShapePickerGrid(this, DBGrid1);
    // The caption is replaced only in own-emitent mode, and it names the number read in
    // SetOwnEmitent.
    if (m_ownEmitent)
        SetCaption(ResStr(rstrChoosePosEmitentNumber) + QLatin1Char(' ') + QString::number(m_ownEmitentNumber));
}

void TSelectTO::rgPOSBelongingClick(QObject *)
{
    switch (rgPOSBelonging->ItemIndex()) {
    case 0:
    case 1:
        // Filtering is switched off before the filter text changes and on again afterwards, so the
        // new expression applies to the open rows.
        OraQuery1->SetFiltered(false);
        OraQuery1->SetFilter(rgPOSBelonging->ItemIndex() == 0 ? QStringLiteral("MYEMITENT = 1")
                                                              : QStringLiteral("MYEMITENT = 0"));
        OraQuery1->SetFiltered(true);
        break;
    default:
        OraQuery1->SetFiltered(false);
        break;
    }
}

std::unique_ptr<TDBItem> TSelectTO::GetDBItem()
{
    TDataSet *q = Query();
    const auto field = [q](const char *name) { return q->FieldByName(QLatin1String(name)); };
    const QString name = field("NAME")->AsString();
    // The number appears twice, as an integer first and as a float fourth; MarkListItem relies on
    // the first three parts being number, emitent and filial.
    const QVariantList ids{field("ID")->AsInteger(),       field("EMITENT_ID")->AsInteger(),
                           field("FILIAL_ID")->AsInteger(), field("ID")->AsFloat(),
                           name,                            field("FIELD_FOR_FIND")->AsString(),
                           field("POS_DEPARTMENT")->AsFloat()};
    // The caption uses the same format as OnCalcFields, so the item reads as its row does in the
    // grid.
    const QString caption = Format(QStringLiteral("[%.4d, %d, %d]  %s"),
                                   {field("EMITENT_ID")->AsInteger(), field("FILIAL_ID")->AsInteger(),
                                    field("ID")->AsInteger(), name});
    return std::make_unique<TDBItem>(QVariant(ids), field("FIELD_FOR_FIND")->AsString(), caption, name);
}

// Puts the mark on the row of the item's emitent, filial and number, in either mode.
void TSelectTO::MarkListItem(TDBItem *item)
{
    // An item whose Marker() is set is neither located nor marked.
    if (item->Marker())
        return;
    const QVariantList ids = item->ID().toList();
    // An ID with fewer than three parts cannot be located, so the item is skipped.
    if (ids.size() < 3)
        return;
    TDataSet *q = Query();
    // The key order is emitent, filial, number, so the ID parts go in as ids[1], ids[2], ids[0];
    // CheckCurrentRow marks the row found.
    if (q->Locate(QStringLiteral("EMITENT_ID;FILIAL_ID;ID"), QVariantList{ids[1], ids[2], ids[0]}, loPartialKey))
        CheckCurrentRow(q);
}
