#include "uComFuncOfServices.h"

#include "uComFormGFG.h"
#include "uINIConfig.h"

#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/HostPaths.h"

#include <QLibrary>

QString GetModuleName() { return ModuleFilePath(reinterpret_cast<const void *>(&GetModuleName)); }

QString GetServiceGUID(const QString &libraryFileName)
{
    using TGetServiceList = const char *const *(*)();
    QLibrary library(libraryFileName);
    const auto getServiceList = reinterpret_cast<TGetServiceList>(library.resolve("GetServiceList"));
    QEL_ASSERT(getServiceList, QStringLiteral("GetServiceGUID: @GetServiceList = nil!!!"));
    const char *const *list = getServiceList();
    const QString guid = list && list[0] ? QString::fromUtf8(list[0]) : QString();
    library.unload();
    return guid;
}

QString GetOwnServiceGUID() { return GetServiceGUID(GetModuleName()); }

void DefaultPeriodOn(int defRepPeriod, const QDate &today, QDateTime &start, QDateTime &end)
{
    const QDate month = defRepPeriod == 1 ? today : IncMonth(today, -1);
    const QDateTime any(month, QTime(12, 0));
    start = StartOfTheMonth(any);
    end = EndOfTheMonth(any);
}

void GetDefaultPeriod(QDateTime &start, QDateTime &end)
{
    DefaultPeriodOn(GetDefRepPeriod(), QDate::currentDate(), start, end);
}

void GetFormPeriod(QDateTime &start, QDateTime &end, const QString &formName)
{
    bool useStored = false;
    if (GetDebugCAN() && GetDebugApply())
        useStored = GetDebugLastPeriod();
    else
        useStored = GetCurrDay() && IsClosingDateToday(formName);
    if (useStored) {
        const QDateTime storedStart = GetStartingDate(formName);
        const QDateTime storedEnd = GetEndingDate(formName);
        if (storedStart.isValid() && storedEnd.isValid()) {
            start = storedStart;
            end = storedEnd;
            return;
        }
    }
    GetDefaultPeriod(start, end);
}
