#include "TempFolder.h"

#include "Exception.h"
#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const LockName = "/.lock";
// A folder still being set up by a starting process is left alone this long.
constexpr time_t SetUpSeconds = 60;
// The folder of an ended process is kept this long: a viewer may still show
// a workbook of it.
constexpr time_t KeptSeconds = 24 * 60 * 60;

QByteArray Native(const QString &path) { return QFile::encodeName(path); }

QString SystemReason() { return QString::fromLocal8Bit(std::strerror(errno)); }

[[noreturn]] void Fail(const QString &what)
{
    throw EInOutError(QStringLiteral("PrivateTempFolder: %1: %2").arg(what, SystemReason()));
}

// A real folder (not a link) of this user that nobody else can enter.
bool IsPrivateFolder(const QString &folder)
{
    struct stat info{};
    return ::lstat(Native(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()
           && (info.st_mode & 077) == 0;
}

// The places of the user's folder, in the order they are tried: the system
// temporary folder, where any local user may have taken the name first, then
// folders that only the user owns.
QStringList UserRootCandidates()
{
    QStringList roots{QDir::tempPath() + QStringLiteral("/qel-") + QString::number(::geteuid())};
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && IsPrivateFolder(runtime))
        roots << runtime + QStringLiteral("/qel-reports");
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!cache.isEmpty())
        roots << cache + QStringLiteral("/qel-reports/tmp");
    return roots;
}

// The user's folder: the first place where it is, or can be made, a private
// folder of this user. Empty when there is none; `refused` names the first
// place and why it was passed over.
QString UserRoot(bool make, QString *refused = nullptr)
{
    const QStringList roots = UserRootCandidates();
    for (qsizetype i = 0; i < roots.size(); ++i) {
        const QString &root = roots.at(i);
        if (make) {
            // The folders above a place of the user's own are the user's too.
            if (i > 0)
                QDir().mkpath(QFileInfo(root).absolutePath());
            if (::mkdir(Native(root).constData(), 0700) != 0 && errno != EEXIST) {
                if (refused && refused->isEmpty())
                    *refused = QStringLiteral("cannot create \"%1\": %2").arg(root, SystemReason());
                continue;
            }
        }
        if (IsPrivateFolder(root))
            return root;
        if (refused && refused->isEmpty())
            *refused = QStringLiteral("\"%1\" is not a private folder of this user").arg(root);
    }
    return QString();
}

// Made under a "new-" name, locked, then renamed to "run-", so that a
// cleaning process never sees an unlocked folder of a running one.
QString MakeProcessFolder()
{
    QString refused;
    const QString root = UserRoot(true, &refused);
    if (root.isEmpty()) {
        errno = EPERM;
        Fail(refused);
    }
    QByteArray pattern = Native(root + QStringLiteral("/new-XXXXXX"));
    if (!::mkdtemp(pattern.data()))
        Fail(QStringLiteral("cannot create a folder in \"%1\"").arg(root));
    const QString made = QFile::decodeName(pattern);
    const int lock = ::open(Native(made + QLatin1String(LockName)).constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0)
        Fail(QStringLiteral("cannot lock \"%1\"").arg(made));
    // The lock descriptor stays open for the life of the process.
    const QString folder = root + QStringLiteral("/run-") + made.mid(root.size() + 5);
    if (::rename(pattern.constData(), Native(folder).constData()) != 0)
        Fail(QStringLiteral("cannot rename \"%1\"").arg(made));
    return folder;
}

// A real folder (never a link) of this user, unchanged for longer than `seconds`.
bool IsOldFolder(const QString &folder, time_t seconds)
{
    struct stat info{};
    return ::lstat(Native(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()
           && ::time(nullptr) - info.st_mtime > seconds;
}

// A folder whose lock nobody holds belongs to a process that has ended.
bool IsLeftOver(const QString &folder)
{
    if (!IsOldFolder(folder, KeptSeconds))
        return false;
    const int lock = ::open(Native(folder + QLatin1String(LockName)).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (lock < 0)
        return errno == ENOENT;
    const bool free = ::flock(lock, LOCK_EX | LOCK_NB) == 0;
    ::close(lock);
    return free;
}

QString &ProcessFolder()
{
    static QString folder;
    return folder;
}

} // namespace

QString PrivateTempFolder()
{
    QString &folder = ProcessFolder();
    if (folder.isEmpty())
        folder = MakeProcessFolder();
    return folder;
}

QString NewPrivateTempFile(const QString &stem, const QString &suffix)
{
    QString reason;
    const QString file = CreateUniqueFile(PrivateTempFolder(), stem + u'-', suffix, 0600, &reason);
    if (file.isEmpty())
        throw EInOutError(QStringLiteral("NewPrivateTempFile: %1").arg(reason));
    return file;
}

void RemoveTempLeftovers()
{
    try {
        const QString root = UserRoot(false);
        if (root.isEmpty())
            return;
        const QString own = ProcessFolder();
        const QStringList entries = QDir(root).entryList({QStringLiteral("run-*"), QStringLiteral("new-*")},
                                                         QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QString &name : entries) {
            const QString folder = root + u'/' + name;
            if (folder == own)
                continue;
            // A link is never followed: only real folders are looked into (IsOldFolder).
            const bool leftOver = name.startsWith(QLatin1String("new-")) ? IsOldFolder(folder, SetUpSeconds) : IsLeftOver(folder);
            if (leftOver)
                QDir(folder).removeRecursively();
        }
    } catch (...) {
        // Cleaning is a courtesy: a folder that cannot be read or removed stays.
    }
}
