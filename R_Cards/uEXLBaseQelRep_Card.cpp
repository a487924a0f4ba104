/*
 * Base for card report modules that build one item per card. It registers CreateCardItem as the
 * item factory and reads group mode from the ISGroup report parameter. For each item it sets the
 * period and the card number on the main procedure. DS is a plain client data set, created only
 * when a module declares fields for it.
 */
#include "uEXLBaseQelRep_Card.h"

#include "uCardsMainFormInt.h"
#include "uEXLBaseQelRepCardsOthers.h"
#include "uItemID.h"
#include "uParams.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "rtl/Exception.h"

#include <QGuiApplication>

void TEXLBaseQelRep_Card::CreateComponents()
{
    TEXLBaseQvComReport_Qel::CreateComponents();
    DS = new TClientDataSet(this);
    DS->SetName(QStringLiteral("DS"));
}

void TEXLBaseQelRep_Card::DataModuleCreate()
{
    TEXLBaseQvComReport_Qel::DataModuleCreate();
    prCreateClientItem = &TEXLBaseQelRep_Card::CreateCardItem;
}

void TEXLBaseQelRep_Card::Init()
{
    TEXLBaseQvComReport_Qel::Init();
    SetTemplateName(QStringLiteral("QEL_CardRep.xlsx"));
    AddFieldToDict(QStringLiteral("DateCaption"), QString());
}

void TEXLBaseQelRep_Card::Prepare()
{
    TEXLBaseQvComReport_Qel::Prepare();
    DS->Close();
    // A report built straight from its procedure's cursor declares no DS fields.
    if (DS->FieldDefs().Count() > 0)
        DS->CreateDataSet();
    // CountData runs even when DS stays closed.
    CountData();
    QGuiApplication::restoreOverrideCursor();
}

void TEXLBaseQelRep_Card::ReadOptions()
{
    TEXLBaseQvComReport_Qel::ReadOptions();
    // ReportParams must exist, or RepParam asserts.
    FGroupMode = RepParam(QStringLiteral("ISGroup"))->GetAsBoolean();
}

void TEXLBaseQelRep_Card::SetItemParams(TDBItem *item)
{
    TEXLBaseQvComReport_Qel::SetItemParams(item);
    TCustomOraQuery *proc = GetMainProc();
    QelCards::SetPeriodParams(proc, DT1(), DT2());
    // The period is set even without an item, but the card number needs both an item and a
    // procedure.
    if (!item || !proc)
        return;
    // Only the first of the two names that the procedure has gets the item's id value.
    for (const char *name : {"PGRAPH_NUM", "P_GRAPH_NUM"}) {
        if (TOraParam *param = proc->FindParam(QLatin1String(name))) {
            param->SetValue(item->GetIDValue());
            return;
        }
    }
}

ICardsMainForm *TEXLBaseQelRep_Card::GetMainForm() const
{
    return QelCards::MainFormOf(Owner(), QStringLiteral("TEXLBaseQelRep_Card.GetMainForm: Owner<>TFrm_Cards"));
}

TMyParam *TEXLBaseQelRep_Card::RepParam(const QString &name) const
{
    QEL_ASSERT(ReportParams, QStringLiteral("TEXLBaseQelRep_Card.RepParam: ReportParams = nil"));
    return ReportParams->ParamByName(name);
}

std::unique_ptr<TDBItem> TEXLBaseQelRep_Card::CreateCardItem(TDataSet *, TDataSet *data)
{
    const auto value = [data](const char *name) { return data->FieldByName(QLatin1String(name))->Value(); };
    const auto text = [data](const char *name) { return QVariant(data->FieldByName(QLatin1String(name))->AsString()); };
    // Group columns are optional in the row: without ID_GROUP the id is -1 and the name is empty.
    const bool grouped = data->FindField(QStringLiteral("ID_GROUP")) != nullptr;
    // Read as a 64-bit integer, so long card numbers stay whole.
    const qint64 number = data->FieldByName(QStringLiteral("NAME"))->AsLargeInt();
    // The id is an 11-value list in a fixed order, so code reading the item's id depends on these
    // positions.
    const QVariantList id{number,
                          data->FieldByName(QStringLiteral("CLIENT_ID"))->AsFloat(),
                          text("CARRIER"),
                          text("QEL_TYPE"),
                          text("QEL_TYPE_NAME"),
                          grouped ? data->FieldByName(QStringLiteral("ID_GROUP"))->AsFloat() : -1.0,
                          grouped ? text("GROUP_NAME") : QVariant(QString()),
                          value("MAX_BONUS"),
                          value("CURRENT_BONUS"),
                          value("OLD_BONUS"),
                          value("DISCONT_PERCENT")};
    // For card 1234, both item texts read "карта: 1234".
    const QString name = QStringLiteral("карта: ") + QString::number(number);
    return std::make_unique<TDBItem>(QVariant(id), name, name);
}
