#pragma once
// Small helpers shared by the package bodies of the server.

#include "ora/ProcRegistry.h"

#include <QString>

namespace ServerPkg {

inline TProcParamDecl In(const QString &name, TOraDataType type)
{
    return {name, type, TParamDirection::In, QString()};
}
inline TProcParamDecl Out(const QString &name, TOraDataType type)
{
    return {name, type, TParamDirection::Out, QString()};
}
inline TProcParamDecl InOutObject(const QString &name, const QString &typeName)
{
    return {name, TOraDataType::Object, TParamDirection::InOut, typeName};
}

// A setting of SRV_PARAM as text; null when it is not set.
QVariant Setting(TOraCall &call, const QString &name);

// The servicing period of a call: the text bounds of the first pair of period
// parameters the procedure declares (PDATEOFSTART/PDATEOFEND, P_DATE_OF_START/
// P_DATE_OF_END, P_DATE_BEGIN/P_DATE_END, P_BEGINNING/P_ENDING, P_DATE_FROM/
// P_DATE_END) as ISO text, inclusive. The end is used as it arrives (midnight
// included); only an end with no time part at all covers its whole day.
// A missing bound fails the call.
struct TPeriod {
    QVariant Start;
    QVariant End;
};
TPeriod CallPeriod(TOraCall &call);

// Registration steps of the packages, run once by RegisterServerPackages.
void RegisterTempSelectPack();
void RegisterQelReportTempPack();
void RegisterParamPacks();
void RegisterSessionObjects();
void RegisterPosReportPacks();
void RegisterPosBalancePacks();
void RegisterPosClientPacks();
void RegisterPosLinePacks();
void RegisterPosBonusPacks();
void RegisterPosActPacks();
void RegisterPosWorkLinePacks();
void RegisterPosAgentPacks();
void RegisterPickerPacks();
void RegisterQelClientPacks();
void RegisterCardReportPacks();
void RegisterQelExportDataPack();

} // namespace ServerPkg
