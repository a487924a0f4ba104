/*
 * Builds the behaviour shared by the client report modules on top of the Qel report base. It
 * creates the lines data set DS and installs CreateClientRowItem as the factory that turns each
 * client row into a report item. Before each item's data is read, it binds that item's client ID,
 * WHO and period into the main procedure. The item's ID is a list whose positions other modules
 * read through ClientItemValue. ReadOptions copies the main window's client-information mask,
 * which PhoneText and FaxText consult, so ReadOptions must run before either is used.
 */
#include "uEXLBaseQelRep_Amount.h"

#include "uAmountMainFormInt.h"
#include "uItemID.h"
#include "uParams.h"
#include "uReportLinesDataSet.h"

#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "rtl/Exception.h"

#include <QGuiApplication>

// The positions follow CreateClientRowItem: 0 ID, 1 NAME, 2 WHO, 3 FIELD_FOR_FIND, 4 ADDRESS, 5
// PHONE, 6 E_MAIL, 7 FAX. QList::value returns an empty QVariant for an index outside the list, so
// a bad position or an ID that is not a list gives an empty value.
QVariant ClientItemValue(const TDBItem *item, int index)
{
    return item->ID().toList().value(index);
}

void TEXLBaseQelRep_Amount::CreateComponents()
{
    TEXLBaseQvComReport_Qel::CreateComponents();
    // Made after the base components, so subclasses that call this first can then add their field
    // definitions to DS before Prepare creates it.
    DS = new TReportLinesDataSet(this);
    DS->SetName(QStringLiteral("DS"));
}

void TEXLBaseQelRep_Amount::DataModuleCreate()
{
    TEXLBaseQvComReport_Qel::DataModuleCreate();
    // Set after the base call so this factory is the one in effect for every client row.
    prCreateClientItem = &TEXLBaseQelRep_Amount::CreateClientRowItem;
}

void TEXLBaseQelRep_Amount::Init()
{
    TEXLBaseQvComReport_Qel::Init();
    SetTemplateName(QStringLiteral("QEL_AmountRep.xlsx"));
    AddFieldToDict(QStringLiteral("DateCaption"), QString());
}

void TEXLBaseQelRep_Amount::Prepare()
{
    TEXLBaseQvComReport_Qel::Prepare();
    // Closing and recreating on each Prepare drops the previous run's rows and applies the field
    // definitions added since.
    DS->Close();
    DS->CreateDataSet();
    CountDataCallback();
    // Pops the top of Qt's override-cursor stack, which undoes one earlier setOverrideCursor call.
    QGuiApplication::restoreOverrideCursor();
}

void TEXLBaseQelRep_Amount::AddLegendFlags()
{
    TEXLBaseQvComReport_Qel::AddLegendFlags();
    LegendFlags |= lgClient;
}

IAmountMainForm *TEXLBaseQelRep_Amount::GetMainForm() const
{
    auto *form = dynamic_cast<IAmountMainForm *>(Owner());
    QEL_ASSERT(form, QStringLiteral("TEXLBaseQelRep_Amount.GetMainForm: Owner NOT IS TFrm_Amount!"));
    return form;
}

TMyParam *TEXLBaseQelRep_Amount::RepParam(const QString &name) const
{
    QEL_ASSERT(ReportParams, QStringLiteral("TEXLBaseQelRep_Amount.RepParam: ReportParams = nil"));
    return ReportParams->ParamByName(name);
}

void TEXLBaseQelRep_Amount::ReadOptions()
{
    TEXLBaseQvComReport_Qel::ReadOptions();
    // GetMainForm asserts when the owner is not the main window, so this requires that owner.
    FClientInfoMask = GetMainForm()->GetClientInfoMask();
}

void TEXLBaseQelRep_Amount::SetProcParam(const QString &name, const QVariant &value)
{
    // Without a main procedure nothing is set. A name the procedure lacks is ignored, so
    // subclasses may pass parameters that only some procedures declare. The procedure is prepared
    // first so that FindParam has its parameter list to search.
    TCustomOraQuery *proc = GetMainProc();
    if (!proc)
        return;
    if (!proc->Prepared())
        proc->Prepare();
    if (TOraParam *param = proc->FindParam(name))
        param->SetValue(value);
}

void TEXLBaseQelRep_Amount::SetItemParams(TDBItem *item)
{
    TEXLBaseQvComReport_Qel::SetItemParams(item);
    SetProcParam(QStringLiteral("PID_CLIENT"), item->GetID());
    // WHO is element 2 of the item's ID and is passed as a double.
    SetProcParam(QStringLiteral("PWHO"), ClientItemValue(item, 2).toDouble());
    SetProcParam(QStringLiteral("PDATEOFSTART"), DT1());
    SetProcParam(QStringLiteral("PDATEOFEND"), DT2());
}

QString TEXLBaseQelRep_Amount::PhoneText(const QString &value) const
{
    // Bit value 2 of the mask chooses the telephone, and a value of spaces counts as blank.
    // Example: mask 3 and value "123" give the telephone resource text followed by ":123;".
    if ((FClientInfoMask & 2) == 0 || value.trimmed().isEmpty())
        return QString();
    return ResStr(rstr_Telephone) + u':' + value + u';';
}

QString TEXLBaseQelRep_Amount::FaxText(const QString &value) const
{
    // Bit value 4 chooses the fax, with the same blank rule as the telephone.
    if ((FClientInfoMask & 4) == 0 || value.trimmed().isEmpty())
        return QString();
    return ResStr(rstr_Fax) + u':' + value + u';';
}

std::unique_ptr<TDBItem> TEXLBaseQelRep_Amount::CreateClientRowItem(TDataSet *, TDataSet *data)
{
    // The list order fixes the indexes that ClientItemValue callers rely on, so inserting an
    // element shifts every later position. ID is read as a float, WHO as an integer and the rest
    // as strings.
    const auto text = [data](const char *name) { return QVariant(data->FieldByName(QLatin1String(name))->AsString()); };
    const QVariantList id{data->FieldByName(QStringLiteral("ID"))->AsFloat(),
                          text("NAME"),
                          data->FieldByName(QStringLiteral("WHO"))->AsInteger(),
                          text("FIELD_FOR_FIND"),
                          text("ADDRESS"),
                          text("PHONE"),
                          text("E_MAIL"),
                          text("FAX")};
    return std::make_unique<TDBItem>(QVariant(id), data->FieldByName(QStringLiteral("Caption"))->AsString());
}
