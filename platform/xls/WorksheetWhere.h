#pragma once
// The start of a sheet's error texts: "TWorksheet.Method: sheet "Name": ".

#include "xls/Worksheet.h"

#include <QString>

namespace WorksheetErrors {

inline QString Where(const TWorksheet *sheet, const char *method)
{
    return QStringLiteral("TWorksheet.%1: sheet \"%2\": ").arg(QLatin1String(method), sheet->Name());
}

} // namespace WorksheetErrors
