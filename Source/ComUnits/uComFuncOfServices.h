#pragma once
// The deliverable's own file and service identifier, and the default and
// remembered report periods.

#include <QDate>
#include <QDateTime>
#include <QString>

// The full file name of the running deliverable (the library itself, not
// the host program).
QString GetModuleName();
// Loads the library, calls its GetServiceList export and returns the first
// identifier of the list; the library is released again. A library without
// that export is an assertion failure.
QString GetServiceGUID(const QString &libraryFileName);
QString GetOwnServiceGUID();

// The default report period by the DefRepPeriod setting: 0 the previous
// calendar month, 1 the current one (first day 00:00 to last day
// 23:59:59.999).
void GetDefaultPeriod(QDateTime &start, QDateTime &end);
// The same for a given setting and day.
void DefaultPeriodOn(int defRepPeriod, const QDate &today, QDateTime &start, QDateTime &end);
// The period a window starts with: the remembered one where the debug or
// current-day switches ask for it and it is complete, else the default.
void GetFormPeriod(QDateTime &start, QDateTime &end, const QString &formName);
