/*
 * Shares helpers for the card report modules and provides the base for modules that run their
 * stored procedure once for the whole card selection. The QelCards helpers find the owning main
 * window, set optional and period parameters on a procedure, and read required cursor fields. The
 * base replaces DS with a lines data set and clears the card item factory. Before a count it
 * empties DS, and after each item's data is filled it lets the module copy its cursor into DS.
 */
#include "uEXLBaseQelRepCardsOthers.h"

#include "uReportLinesDataSet.h"
#include "uCardsMainFormInt.h"
#include "uParams.h"

#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "ora/OraStoredProc.h"
#include "rtl/Exception.h"

#include <QGuiApplication>

QString FormatPhoneNumber(const QString &phone)
{
    // For example, "12345678901" gives "(1234) 567-8901" after the resource text and ':', followed
    // by ';'.
    if (phone.isEmpty())
        return QString();
    // Shorter numbers are padded at the front: "12345" becomes six blanks and then 12345, which
    // gives "(    )   1-2345".
    const QString padded = phone.rightJustified(11, u' ');
    const QString text = u'(' + padded.mid(0, 4) + QStringLiteral(") ") + padded.mid(4, 3) + u'-' + padded.mid(7, 10);
    return ResStr(rstr_ShortTelephone) + u':' + text + u';';
}

namespace QelCards {

ICardsMainForm *MainFormOf(QObject *owner, const QString &text)
{
    // An owner that does not implement the interface, null included, gives null and fails the
    // assertion.
    auto *form = dynamic_cast<ICardsMainForm *>(owner);
    QEL_ASSERT(form, text);
    return form;
}

void SetParamIfAny(TCustomOraQuery *proc, const QString &name, const QVariant &value)
{
    if (!proc)
        return;
    // Parameters are looked up only after the procedure is prepared, and a name it lacks is
    // ignored.
    if (!proc->Prepared())
        proc->Prepare();
    if (TOraParam *param = proc->FindParam(name))
        param->SetValue(value);
}

void SetPeriodParams(TCustomOraQuery *proc, const QDateTime &begin, const QDateTime &end)
{
    if (!proc)
        return;
    if (!proc->Prepared())
        proc->Prepare();
    // Returns the first listed name the procedure has. A procedure with both PDATEOFSTART and
    // P_DATE_BEGIN therefore gets the begin only in PDATEOFSTART.
    const auto first = [proc](std::initializer_list<const char *> names) -> TOraParam * {
        for (const char *name : names) {
            if (TOraParam *param = proc->FindParam(QLatin1String(name)))
                return param;
        }
        return nullptr;
    };
    if (TOraParam *param = first({"PDATEOFSTART", "P_DATE_OF_START", "P_DATE_BEGIN"}))
        param->SetValue(begin);
    if (TOraParam *param = first({"PDATEOFEND", "P_DATE_OF_END", "P_DATE_END"}))
        param->SetValue(end);
}

QVariant Required(TDataSet *cursor, const QString &field, const QString &where)
{
    const QVariant value = cursor->FieldByName(field)->Value();
    // A null value raises an Exception naming both where and the field.
    if (value.isNull())
        throw Exception(where + QStringLiteral(": the server gave no value for the required field ") + field);
    return value;
}

} // namespace QelCards

void TEXLBaseQelRep_OthersCards::CreateComponents()
{
    TEXLBaseQvComReport_Qel::CreateComponents();
    // DS and m_linesDS are the same object: DS serves generic client data set use, and LinesDS
    // serves bulk loading.
    m_linesDS = new TReportLinesDataSet(this);
    DS = m_linesDS;
    DS->SetName(QStringLiteral("DS"));
}

void TEXLBaseQelRep_OthersCards::DataModuleCreate()
{
    TEXLBaseQvComReport_Qel::DataModuleCreate();
    // Cleared after the base runs, so the module has no card item factory.
    prCreateClientItem = nullptr;
}

TOraStoredProc *TEXLBaseQelRep_OthersCards::CardProc(const QString &componentName, const QString &procName)
{
    auto *proc = new TOraStoredProc(this);
    proc->SetName(componentName);
    proc->SetSession(MainSession);
    // The procedure always lives in the xxxx.QEL_CARD_PACK package on the main session.
    proc->SetStoredProcName(QStringLiteral("xxxx.QEL_CARD_PACK.") + procName);
    return proc;
}

void TEXLBaseQelRep_OthersCards::Init()
{
    TEXLBaseQvComReport_Qel::Init();
    SetTemplateName(QStringLiteral("QEL_CardRep.xlsx"));
    AddFieldToDict(QStringLiteral("DateCaption"), QString());
}

void TEXLBaseQelRep_OthersCards::Prepare()
{
    TEXLBaseQvComReport_Qel::Prepare();
    // DS is closed and recreated empty from its field defs, so each count starts without the
    // previous run's rows.
    DS->Close();
    DS->CreateDataSet();
    SetCountByItems(false);
    DoCountData();
    // Restores the cursor once counting is done.
    QGuiApplication::restoreOverrideCursor();
}

void TEXLBaseQelRep_OthersCards::DoCountData()
{
    CountDataCallback();
}

void TEXLBaseQelRep_OthersCards::SetItemParams(TDBItem *item)
{
    TEXLBaseQvComReport_Qel::SetItemParams(item);
    SetParams_Cards();
}

bool TEXLBaseQelRep_OthersCards::FillItemData(TDBItem *item)
{
    // FillDS_Cards runs after the base fill, and the base's result is returned unchanged.
    const bool result = TEXLBaseQvComReport_Qel::FillItemData(item);
    FillDS_Cards();
    return result;
}

void TEXLBaseQelRep_OthersCards::SetParams_Cards()
{
    // Puts DT1 and DT2 on whatever procedure GetMainProc gives; when there is none, nothing is
    // set.
    QelCards::SetPeriodParams(GetMainProc(), DT1(), DT2());
}

void TEXLBaseQelRep_OthersCards::SetProcParam(const QString &name, const QVariant &value)
{
    QelCards::SetParamIfAny(GetMainProc(), name, value);
}

ICardsMainForm *TEXLBaseQelRep_OthersCards::GetMainForm() const
{
    return QelCards::MainFormOf(Owner(), QStringLiteral("TEXLBaseQelRep_Others.GetMainForm: Owner<>TFrm_Cards"));
}

TMyParam *TEXLBaseQelRep_OthersCards::RepParam(const QString &name) const
{
    QEL_ASSERT(ReportParams, QStringLiteral("TEXLBaseQelRep_OthersCards.RepParam: ReportParams = nil"));
    return ReportParams->ParamByName(name);
}

QVariant TEXLBaseQelRep_OthersCards::Option(const QString &control) const
{
    return GetMainForm()->ControlValue(control);
}
