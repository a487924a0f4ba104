#include "uLongPathFilesFunctions.h"

#include "uComFunctions.h"

#include "rtl/Exception.h"
#include "rtl/HostPaths.h"
#include "rtl/SafeFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

// A time a DOS date-time cannot hold (before 1980, after 2107) still belongs to a file.
bool LongFileExists(const QString &path)
{
    struct stat info{};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool LongNameTaken(const QString &path)
{
    struct stat info{};
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

int LongFileAge(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || info.isDir())
        return -1;
    const QDateTime local = info.lastModified().toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    if (date.year() < 1980 || date.year() > 2107)
        return -1;
    const quint32 dos = (quint32(date.year() - 1980) << 25) | (quint32(date.month()) << 21)
                        | (quint32(date.day()) << 16) | (quint32(time.hour()) << 11) | (quint32(time.minute()) << 5)
                        | quint32(time.second() / 2);
    return int(dos);
}

bool LongDirectoryExists(const QString &path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

bool LongCreateDir(const QString &path) { return !path.isEmpty() && QDir().mkdir(path); }

bool LongForceDirectories(const QString &path)
{
    if (path.isEmpty())
        throw EInOutError(QStringLiteral("LongForceDirectories: Unable to create directory"));
    QString dir = path;
    if (dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    if (dir.size() < 3 || LongDirectoryExists(dir))
        return true;
    const QString parent = ExtractFilePath(dir);
    if (parent.isEmpty() || parent == dir)
        return true;
    // Another process may make the same folder meanwhile: a folder that
    // exists now is what was asked for.
    if (!LongForceDirectories(parent))
        return false;
    return LongCreateDir(dir) || LongDirectoryExists(dir);
}

bool LongDeleteFile(const QString &path)
{
    const QString name = path.trimmed();
    if (name.isEmpty() || QFileInfo(name).isDir())
        return false;
    return QFile::remove(name);
}

bool LongCopyFile(const QString &source, const QString &target, bool failIfExists)
{
    if (source.isEmpty() || target.isEmpty() || !QFileInfo(source).isFile())
        return false;
    if (QFileInfo::exists(target) && (failIfExists || QFileInfo(target).isDir()))
        return false;
    // The copy takes the target's place whole; the target is never removed first.
    return CopyFileOver(source, target, nullptr);
}

bool LongMoveFile(const QString &source, const QString &target)
{
    return LongMoveFile(source, target, nullptr);
}

bool LongMoveFile(const QString &source, const QString &target, QString *reason)
{
    if (source.isEmpty() || target.isEmpty() || !QFileInfo::exists(source)) {
        if (reason)
            *reason = QString::fromLocal8Bit(std::strerror(ENOENT));
        return false;
    }
    return MoveFileOver(source, target, reason);
}

void LongCopyFiles(const QString &sources, const QString &targets)
{
    const QStringList from = ParseCommaText(sources);
    const QStringList to = ParseCommaText(targets);
    QEL_ASSERT(to.size() >= from.size(), QStringLiteral("LongCopyFiles: fewer targets than sources"));
    for (qsizetype i = 0; i < from.size(); ++i) {
        try {
            LongForceDirectories(ExtractFilePath(to.at(i)));
        } catch (const Exception &) {
            // A target without a folder: copied where it names.
        }
        LongCopyFile(from.at(i), to.at(i), false);
    }
}

QString GetUniqueFileName(const QString &fileName)
{
    if (!LongNameTaken(fileName))
        return fileName;
    const QString ext = ExtractFileExt(fileName);
    const QString stem = ChangeFileExt(fileName, QString());
    // A counter written straight after a digit would change the number the
    // name ends in (a period's end stamp would read as another moment): there
    // it is set apart, "_1", "_2", ... as the outside library's new names are.
    const bool afterDigit = !stem.isEmpty() && stem.back().isDigit();
    for (int i = afterDigit ? 1 : 0;; ++i) {
        const QString candidate = (afterDigit ? stem + QLatin1Char('_') : stem) + QString::number(i) + ext;
        if (!LongNameTaken(candidate))
            return candidate;
    }
}
