#include "RunFolder.h"

#include "Exception.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const LockName = "/.lock";
// A folder still being set up by a starting process is left alone this long.
constexpr time_t SetUpSeconds = 60;

QByteArray Native(const QString &path) { return QFile::encodeName(path); }

[[noreturn]] void Fail(const QString &what)
{
    throw EInOutError(
        QStringLiteral("OwnRunFolder: %1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno))));
}

QString Trimmed(const QString &folder)
{
    QString path = QDir::cleanPath(folder);
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

struct TRunFolder {
    QString path;
    int lock = -1; // open for the life of the process, or until the folder is made anew
};

// Made under a "new-" name, locked, then renamed to "run-", so that a
// cleaning process never sees an unlocked folder of a running one.
TRunFolder MakeRunFolder(const QString &shared)
{
    QByteArray pattern = Native(shared + QStringLiteral("/new-XXXXXX"));
    if (!::mkdtemp(pattern.data()))
        Fail(QStringLiteral("cannot create a folder in \"%1\"").arg(shared));
    const QString made = QFile::decodeName(pattern);
    const int lock = ::open(Native(made + QLatin1String(LockName)).constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (lock >= 0)
            ::close(lock);
        QDir(made).removeRecursively();
        errno = error;
        Fail(QStringLiteral("cannot lock \"%1\"").arg(made));
    }
    const QString folder = shared + QStringLiteral("/run-") + made.mid(shared.size() + 5);
    if (::rename(pattern.constData(), Native(folder).constData()) != 0) {
        const int error = errno;
        ::close(lock);
        QDir(made).removeRecursively();
        errno = error;
        Fail(QStringLiteral("cannot rename \"%1\"").arg(made));
    }
    return {folder, lock};
}

// A real folder (no link to one) of this user.
bool IsOwnFolder(const QString &folder, struct stat *info)
{
    return ::lstat(Native(folder).constData(), info) == 0 && S_ISDIR(info->st_mode) && info->st_uid == ::geteuid();
}

bool IsOldFolder(const QString &folder)
{
    struct stat info{};
    return IsOwnFolder(folder, &info) && ::time(nullptr) - info.st_mtime > SetUpSeconds;
}

// A folder whose lock nobody holds belongs to a process that has ended.
bool IsLeftOver(const QString &folder)
{
    struct stat info{};
    if (!IsOwnFolder(folder, &info))
        return false;
    const int lock = ::open(Native(folder + QLatin1String(LockName)).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (lock < 0)
        return errno == ENOENT && IsOldFolder(folder);
    const bool free = ::flock(lock, LOCK_EX | LOCK_NB) == 0;
    ::close(lock);
    return free;
}

struct TRunFolders {
    std::mutex lock;
    QHash<QString, TRunFolder> byShared;
};

TRunFolders &RunFolders()
{
    static TRunFolders folders;
    return folders;
}

} // namespace

QString OwnRunFolder(const QString &shared)
{
    const QString parent = Trimmed(shared);
    TRunFolders &folders = RunFolders();
    const std::lock_guard<std::mutex> guard(folders.lock);
    if (const auto found = folders.byShared.find(parent); found != folders.byShared.end()) {
        struct stat info{};
        if (IsOwnFolder(found->path, &info))
            return found->path;
        // Removed from outside while the process ran: made anew.
        ::close(found->lock);
        folders.byShared.erase(found);
    }
    RemoveEndedRunFolders(parent);
    const TRunFolder made = MakeRunFolder(parent);
    folders.byShared.insert(parent, made);
    return made.path;
}

void RemoveEndedRunFolders(const QString &shared)
{
    try {
        const QString parent = Trimmed(shared);
        const QStringList entries =
            QDir(parent).entryList({QStringLiteral("run-*"), QStringLiteral("new-*")},
                                   QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QString &name : entries) {
            const QString folder = parent + u'/' + name;
            const bool leftOver = name.startsWith(QLatin1String("new-")) ? IsOldFolder(folder) : IsLeftOver(folder);
            if (leftOver)
                QDir(folder).removeRecursively();
        }
    } catch (...) {
        // Cleaning is a courtesy: a folder that cannot be read or removed stays.
    }
}
