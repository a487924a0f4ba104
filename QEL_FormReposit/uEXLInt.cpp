#include "uEXLInt.h"

#include "uLongPathFilesFunctions.h"

#include "rtl/Exception.h"
#include "rtl/HostPaths.h"
#include "xls/BandReport.h"

#include <QTemporaryFile>

namespace {

// A new empty file of the folder, kept after the object goes.
QString MakeUniqueFile(const QString &folder, const QString &ext)
{
    QTemporaryFile file(IncludeTrailingPathDelimiter(folder) + QStringLiteral("XXXXXXXX") + ext);
    file.setAutoRemove(false);
    if (!file.open())
        throw EInOutError(QStringLiteral("BuildToFile: cannot make a file in \"%1\": %2").arg(folder, file.errorString()));
    return file.fileName();
}

} // namespace

void BuildToFile(TEXLReport *report, const QString &target, const QString &tempFolder)
{
    const QString ext = ExtractFileExt(target).compare(QStringLiteral(".xlsm"), Qt::CaseInsensitive) == 0
                            ? QStringLiteral(".xlsm")
                            : QStringLiteral(".xlsx");
    const QString temp = MakeUniqueFile(tempFolder, ext);
    try {
        if (!report->ShowToFile(temp))
            throw Exception(QStringLiteral("BuildToFile: the report \"%1\" has no data").arg(report->Name()));
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    if (!LongMoveFile(temp, target))
        throw EInOutError(QStringLiteral("BuildToFile: cannot move \"%1\" to \"%2\"").arg(temp, target));
}
