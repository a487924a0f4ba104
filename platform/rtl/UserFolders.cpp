#include "rtl/UserFolders.h"

#include "rtl/HostPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

std::atomic<THostDirAccess> g_hostDirAccess{THostDirAccess::Probe};

// The program's folder in each of the user's base folders.
const QString kAppFolder = QStringLiteral("qel-reports");

QString HostOrDot(const QString &hostDir) { return hostDir.isEmpty() ? QStringLiteral(".") : hostDir; }

// <base>/qel-reports for one of the user's base folders.
QString UserFolder(QStandardPaths::StandardLocation base)
{
    return JoinPath({QStandardPaths::writableLocation(base), kAppFolder});
}

// Writes all of data to the descriptor; false with errno set on failure.
bool WriteAll(int fd, const QByteArray &data)
{
    const char *at = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        at += written;
        left -= written;
    }
    return true;
}

// Puts a copy of source at target when target is not there yet. The copy is
// made owner-only from its creation (Settings.ini holds the mail password),
// written whole under a private name, and then linked to target, which never
// replaces a file: of two programs starting at once, one puts its copy in
// place and the other finds it there, complete, and keeps it.
void CopyOwnerOnly(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = in.readAll();
    const QFileInfo info(target);
    QByteArray temp = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC); // O_CREAT | O_EXCL, mode 0600
    if (fd < 0)
        return;
    const bool written = WriteAll(fd, data) && ::fsync(fd) == 0;
    ::close(fd);
    if (written && ::link(temp.constData(), QFile::encodeName(target).constData()) != 0 && errno != EEXIST)
        ::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, QFile::encodeName(target).constData(), RENAME_NOREPLACE);
    ::unlink(temp.constData());
}

// Copies the INI files of the program folder that the settings folder lacks.
// Done once per pair of folders and process: a copy the user deletes while
// the program runs is not brought back behind the user's back.
void CopyHostIniFiles(const QString &hostDir, const QString &settingsDir)
{
    static QMutex mutex;
    static QSet<QString> done;
    const QMutexLocker lock(&mutex);
    const QString key = hostDir + u'\n' + settingsDir;
    if (done.contains(key))
        return;
    done.insert(key);
    QDir().mkpath(settingsDir);
    const QDir host(hostDir);
    const auto files = host.entryInfoList({QStringLiteral("*.ini")}, QDir::Files | QDir::Readable);
    for (const QFileInfo &file : files) {
        const QString target = QDir(settingsDir).filePath(file.fileName());
        if (!QFileInfo(target).exists() && !QFileInfo(target).isSymLink())
            CopyOwnerOnly(file.absoluteFilePath(), target);
    }
}

} // namespace

const char *const InstalledMarkerName = "qel-reports.installed";

bool IsInstalledProgram(const QString &hostDir)
{
    return QFileInfo(JoinPath({HostOrDot(hostDir), QString::fromLatin1(InstalledMarkerName)})).isFile();
}

bool FolderWritable(const QString &folder)
{
    return access(QFile::encodeName(HostOrDot(folder)).constData(), W_OK | X_OK) == 0;
}

void SetHostDirAccess(THostDirAccess access) { g_hostDirAccess = access; }

bool HostDirWritable(const QString &hostDir)
{
    switch (g_hostDirAccess.load()) {
    case THostDirAccess::Writable:
        return true;
    case THostDirAccess::ReadOnly:
        return false;
    case THostDirAccess::Probe:
        break;
    }
    if (IsInstalledProgram(hostDir))
        return false;
    // Only a folder that is there can be read-only; a missing one keeps
    // everything beside the program, where it is made when needed.
    return FolderWritable(hostDir) || !QFileInfo(HostOrDot(hostDir)).isDir();
}

QString SettingsDir(const QString &hostDir)
{
    if (HostDirWritable(hostDir))
        return hostDir;
    const QString folder = UserFolder(QStandardPaths::GenericConfigLocation);
    CopyHostIniFiles(hostDir, folder);
    return folder;
}

QString SettingsDir() { return SettingsDir(HostExeDir()); }

QString SettingsFile(const QString &name) { return JoinPath({SettingsDir(), name}); }

QString ReportTempDir()
{
    const QString host = HostExeDir();
    if (HostDirWritable(host))
        return JoinPath({host, QStringLiteral("ReportTemp")});
    return JoinPath({UserFolder(QStandardPaths::GenericCacheLocation), QStringLiteral("ReportTemp")});
}

QString ReportsDir()
{
    const QString host = HostExeDir();
    if (HostDirWritable(host))
        return JoinPath({HostOrDot(host), QStringLiteral("Reports")});
    return JoinPath({QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QStringLiteral("Reports")});
}

QString DataDir(const QString &hostDir)
{
    if (HostDirWritable(hostDir))
        return hostDir;
    return UserFolder(QStandardPaths::GenericDataLocation);
}

QString SendDir()
{
    if (!IsInstalledProgram(HostExeDir()))
        return JoinPath({CurrentDir(), QStringLiteral("Out")});
    return JoinPath({ExtractFilePath(ReportsDir()), QStringLiteral("Out")});
}
