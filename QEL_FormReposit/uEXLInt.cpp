#include "uEXLInt.h"

#include "uLongPathFilesFunctions.h"

#include "rtl/Exception.h"
#include "rtl/HostPaths.h"
#include "rtl/RunFolder.h"
#include "rtl/SafeFile.h"
#include "xls/BandReport.h"

#include <QFile>

#include <sys/stat.h>

namespace {

// A new empty owner-only file of the folder with an unpredictable name: the
// report's data stays the user's own until it is saved.
QString MakeUniqueFile(const QString &folder, const QString &ext)
{
    QString reason;
    const QString file = CreateUniqueFile(folder, QString(), ext, 0600, &reason);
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

QString BuildToFile(TEXLReport *report, const QString &target, const QString &tempFolder,
                    const TNameChooser &nextNewName)
{
    const QString ext = ExtractFileExt(target).compare(QStringLiteral(".xlsm"), Qt::CaseInsensitive) == 0
                            ? QStringLiteral(".xlsm")
                            : QStringLiteral(".xlsx");
    TBuiltFile built(MakeUniqueFile(OwnRunFolder(tempFolder), ext));
    if (!report->ShowToFile(built.Path()))
        throw Exception(QStringLiteral("BuildToFile: the report \"%1\" has no data").arg(report->Name()));
    // The saved report gets the mode of any new file; the move keeps it.
    ::chmod(QFile::encodeName(built.Path()).constData(), mode_t(NewFileMode()));
    // The target's folder existed when the save began; another console may
    // have removed it meanwhile, as it removes a day's mail folder that its
    // sent reports left empty. It is made again for this report.
    if (const QString folder = ExtractFilePath(target); !folder.isEmpty())
        LongForceDirectories(folder);
    QString reason;
    if (nextNewName) {
        bool firstAsked = false;
        const QString taken = MoveFileNew(
            built.Path(),
            [&]() {
                if (firstAsked)
                    return nextNewName();
                firstAsked = true;
                return target;
            },
            &reason);
        if (taken.isEmpty())
            throw EInOutError(QStringLiteral("BuildToFile: %1").arg(reason));
        built.Moved();
        return taken;
    }
    if (!LongMoveFile(built.Path(), target, &reason))
        throw EInOutError(
            QStringLiteral("BuildToFile: cannot move \"%1\" to \"%2\": %3").arg(built.Path(), target, reason));
    built.Moved();
    return target;
}
