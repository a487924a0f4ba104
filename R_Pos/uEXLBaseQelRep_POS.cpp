/*
 * The shared base of the point-of-service reports: it keeps an in-memory lines data set DS, takes
 * its single or group mode from the ISGroup report parameter, and binds each report item to the
 * main procedure's parameters before dispatching the item to the mode's fill operation.
 * ReadOptions has to run before the per-item calls, because FGroupMode and the item factory chosen
 * there decide which SetParams_* and FillDS_* run. Subclasses supply the fill operations and add
 * their own procedure parameters on top of the base ones.
 */
#include "uEXLBaseQelRep_POS.h"

#include "uItemID.h"
#include "uParams.h"
#include "uPosMainFormInt.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "rtl/Exception.h"
#include "vcl/Forms.h"

#include <QGuiApplication>

namespace {

// Returns the field's variant as read, so numeric fields stay numeric; FieldText below gives the
// string form instead.
QVariant FieldValue(TDataSet *data, const char *name)
{
    return data->FieldByName(QLatin1String(name))->Value();
}

QVariant FieldText(TDataSet *data, const char *name)
{
    return data->FieldByName(QLatin1String(name))->AsString();
}

} // namespace

void TEXLBaseQelRep_POS::CreateComponents()
{
    TEXLBaseQvComReport_Qel::CreateComponents();
    // DS is owned by this module and stays without rows until Prepare recreates it from the field
    // definitions that subclasses add in their own CreateComponents.
    DS = new TReportLinesDataSet(this);
    DS->SetName(QStringLiteral("DS"));
}

void TEXLBaseQelRep_POS::Init()
{
    TEXLBaseQvComReport_Qel::Init();
    SetTemplateName(QStringLiteral("QEL_PosRep.xlsx"));
    AddFieldToDict(QStringLiteral("DateCaption"), QString());
}

// DS is closed and recreated after the base Prepare so that rows from a previous run are gone
// before CountDataCallback. One level of the application override cursor is popped at the end.
void TEXLBaseQelRep_POS::Prepare()
{
    TEXLBaseQvComReport_Qel::Prepare();
    DS->Close();
    DS->CreateDataSet();
    CountDataCallback();
    QGuiApplication::restoreOverrideCursor();
}

void TEXLBaseQelRep_POS::AddLegendFlags()
{
    TEXLBaseQvComReport_Qel::AddLegendFlags();
    // Exactly one of the two legend symbols is added, chosen by FGroupMode, so this depends on
    // ReadOptions having run first.
    LegendFlags |= FGroupMode ? lgPOSGroup : lgPOS;
}

IPosMainForm *TEXLBaseQelRep_POS::GetMainForm() const
{
    // The cast yields null when the owner does not implement IPosMainForm, and the assertion then
    // reports it.
    auto *form = dynamic_cast<IPosMainForm *>(Owner());
    QEL_ASSERT(form, QStringLiteral("TEXLBaseQelRep_POS.GetMainForm: Owner<>TFrm_Pos"));
    return form;
}

TMyParam *TEXLBaseQelRep_POS::RepParam(const QString &name) const
{
    QEL_ASSERT(ReportParams, QStringLiteral("TEXLBaseQelRep_POS.RepParam: ReportParams = nil"));
    return ReportParams->ParamByName(name);
}

void TEXLBaseQelRep_POS::ReadOptions()
{
    TEXLBaseQvComReport_Qel::ReadOptions();
    // The mode is read here and also fixes the item factory, so items built later match the
    // parameter and fill path that the mode selects.
    FGroupMode = RepParam(QStringLiteral("ISGroup"))->GetAsBoolean();
    prCreateClientItem = FGroupMode ? &TEXLBaseQelRep_POS::CreateGrPosItem : &TEXLBaseQelRep_POS::CreatePosItem;
}

void TEXLBaseQelRep_POS::SetItemParams(TDBItem *item)
{
    TEXLBaseQvComReport_Qel::SetItemParams(item);
    if (FGroupMode)
        SetParams_GrPos(item);
    else
        SetParams_Pos(item);
}

bool TEXLBaseQelRep_POS::FillItemData(TDBItem *item)
{
    // The base result is returned unchanged, and the mode's fill runs whatever that result is.
    const bool result = TEXLBaseQvComReport_Qel::FillItemData(item);
    if (FGroupMode)
        FillDS_GrPos(item);
    else
        FillDS_Pos(item);
    return result;
}

void TEXLBaseQelRep_POS::SetProcParam(const QString &name, const QVariant &value)
{
    TCustomOraQuery *proc = GetMainProc();
    if (!proc)
        return;
    // The procedure is prepared on demand so its parameter list exists before FindParam. A name
    // the procedure lacks is skipped silently, so the base and subclass setters may each pass
    // names that only some procedures have.
    if (!proc->Prepared())
        proc->Prepare();
    if (TOraParam *param = proc->FindParam(name))
        param->SetValue(value);
}

void TEXLBaseQelRep_POS::SetParams_Pos(TDBItem *item)
{
    const QVariantList id = item->ID().toList();
    SetProcParam(QStringLiteral("PID_POS"), id.value(0).toDouble());
    SetProcParam(QStringLiteral("IS_Group"), 0);
    SetProcParam(QStringLiteral("PID_POS_EMT"), id.value(1).toDouble());
    SetProcParam(QStringLiteral("PID_POS_FIL"), id.value(2).toDouble());
    SetProcParam(QStringLiteral("PDATEOFSTART"), DT1());
    SetProcParam(QStringLiteral("PDATEOFEND"), DT2());
}

void TEXLBaseQelRep_POS::SetParams_GrPos(TDBItem *item)
{
    // In group mode only the group's ID, entry 0 of the list built by CreateGrPosItem, is passed.
    SetProcParam(QStringLiteral("PID_POS"), item->ID().toList().value(0).toDouble());
    SetProcParam(QStringLiteral("IS_Group"), 1);
    SetProcParam(QStringLiteral("PDATEOFSTART"), DT1());
    SetProcParam(QStringLiteral("PDATEOFEND"), DT2());
}

std::unique_ptr<TDBItem> TEXLBaseQelRep_POS::CreatePosItem(TDataSet *, TDataSet *data)
{
    // The order of this ten-entry list is a contract: SetParams_Pos and subclasses read it by
    // index. FILIAL_ID is stored as an integer and the text fields as strings.
    const QVariantList id{FieldValue(data, "ID"),
                          FieldValue(data, "EMITENT_ID"),
                          data->FieldByName(QStringLiteral("FILIAL_ID"))->AsInteger(),
                          FieldText(data, "NAME"),
                          FieldText(data, "FIELD_FOR_FIND"),
                          FieldValue(data, "POS_DEPARTMENT"),
                          FieldValue(data, "DISCOUNT_TYPE"),
                          FieldValue(data, "DISCOUNT_PERSENT"),
                          FieldText(data, "DiscountTypeStr"),
                          FieldText(data, "ADDRESS")};
    const QString name = data->FieldByName(QStringLiteral("FULLNAME"))->AsString();
    // FULLNAME serves as both text arguments of the item. The master data set is not read.
    return std::make_unique<TDBItem>(QVariant(id), name, name);
}

std::unique_ptr<TDBItem> TEXLBaseQelRep_POS::CreateGrPosItem(TDataSet *, TDataSet *data)
{
    // There are thirteen entries read by index elsewhere: 2 is the firm ID (kept null when the
    // field is null), 3 and 4 are INN and KPP, 5 is DOGOVOR, 7 is FIRM_NAME, 8 is FIRM_ADDRES, 10
    // is DESCRIPTION, and 11 is AGENT_PERCENT as text. The last entry is an empty string.
    const QVariantList id{data->FieldByName(QStringLiteral("ID"))->AsFloat(),
                          FieldValue(data, "NAME"),
                          data->FieldByName(QStringLiteral("ID_FIRM"))->IsNull()
                              ? QVariant()
                              : QVariant(data->FieldByName(QStringLiteral("ID_FIRM"))->AsFloat()),
                          FieldText(data, "FIRM_INN"),
                          FieldText(data, "FIRM_KPP"),
                          FieldText(data, "DOGOVOR"),
                          FieldText(data, "FULLFIRM_NAME"),
                          FieldText(data, "FIRM_NAME"),
                          FieldText(data, "FIRM_ADDRES"),
                          FieldText(data, "FIELD_FOR_FIND"),
                          FieldText(data, "DESCRIPTION"),
                          FieldText(data, "AGENT_PERCENT"),
                          QString()};
    const QString name = data->FieldByName(QStringLiteral("FULLNAME"))->AsString();
    return std::make_unique<TDBItem>(QVariant(id), name, name);
}
