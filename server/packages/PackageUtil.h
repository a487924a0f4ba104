#pragma once
// Small helpers shared by the package bodies of the server.

#include "ora/ProcRegistry.h"

#include <QString>
#include <QVariant>

#include <cmath>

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

// A number a window sent, as it is bound to SQL: whole numbers (card numbers of
// up to 19 digits) as 64-bit integers, never rounded through a double; other
// numbers as doubles; a text as the number it reads as. Null stays null.
inline QVariant ExactNumber(const QVariant &value)
{
    if (value.isNull())
        return QVariant();
    switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::Short:
    case QMetaType::UShort: case QMetaType::Long:
        return value.toLongLong();
    case QMetaType::Double: case QMetaType::Float: {
        const double d = value.toDouble();
        return std::floor(d) == d && std::fabs(d) <= 9007199254740992.0 ? QVariant(qlonglong(d)) : QVariant(d);
    }
    default:
        break;
    }
    bool whole = false;
    const qlonglong number = value.toString().trimmed().toLongLong(&whole);
    if (whole)
        return number;
    return ExactNumber(value.toDouble());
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
