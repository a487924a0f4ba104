#include "uEXLInt.h"

#include "uLongPathFilesFunctions.h"

#include "rtl/Exception.h"
#include "rtl/HostPaths.h"
#include "rtl/SafeFile.h"
#include "xls/BandReport.h"

#include <QFile>

namespace {

// A new empty file of the folder with an unpredictable name; its mode is the
// one a saved report gets (the umask's), since the move keeps it.
QString MakeUniqueFile(const QString &folder, const QString &ext)
{
    QString reason;
    const QString file = CreateUniqueFile(folder, QString(), ext, 0666, &reason);
    if (file.isEmpty())
        throw EInOutError(QStringLiteral("BuildToFile: cannot make a file in \"%1\": %2").arg(folder, reason));
    return file;
}

// Removes the built file when the build or the move fails.
class TBuiltFile {
public:
    explicit TBuiltFile(QString path) : m_path(std::move(path)) {}
    ~TBuiltFile()
    {
        if (!m_path.isEmpty())
            QFile::remove(m_path);
    }
    TBuiltFile(const TBuiltFile &) = delete;
    TBuiltFile &operator=(const TBuiltFile &) = delete;
    const QString &Path() const { return m_path; }
    void Moved() { m_path.clear(); }

private:
    QString m_path;
};

} // namespace

void BuildToFile(TEXLReport *report, const QString &target, const QString &tempFolder)
{
    const QString ext = ExtractFileExt(target).compare(QStringLiteral(".xlsm"), Qt::CaseInsensitive) == 0
                            ? QStringLiteral(".xlsm")
                            : QStringLiteral(".xlsx");
    TBuiltFile built(MakeUniqueFile(tempFolder, ext));
    if (!report->ShowToFile(built.Path()))
        throw Exception(QStringLiteral("BuildToFile: the report \"%1\" has no data").arg(report->Name()));
    QString reason;
    if (!LongMoveFile(built.Path(), target, &reason))
        throw EInOutError(
            QStringLiteral("BuildToFile: cannot move \"%1\" to \"%2\": %3").arg(built.Path(), target, reason));
    built.Moved();
}
