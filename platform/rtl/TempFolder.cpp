#include "TempFolder.h"

#include "Exception.h"
#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

QByteArray Native(const QString &path) { return QFile::encodeName(path); }

QString SystemReason() { return QString::fromLocal8Bit(std::strerror(errno)); }

[[noreturn]] void Fail(const QString &what)
{
    throw EInOutError(QStringLiteral("PrivateTempFolder: %1: %2").arg(what, SystemReason()));
}

QString UserRoot() { return QDir::tempPath() + QStringLiteral("/qel-") + QString::number(::geteuid()); }

// The user's folder exists, is a real folder of this user and nobody else can enter it.
void MakeUserRoot(const QString &root)
{
    const QByteArray path = Native(root);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        Fail(QStringLiteral("cannot create \"%1\"").arg(root));
    struct stat info{};
    if (::lstat(path.constData(), &info) != 0)
        Fail(QStringLiteral("cannot read \"%1\"").arg(root));
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        errno = EPERM;
        Fail(QStringLiteral("\"%1\" is not a folder of this user").arg(root));
    }
    if ((info.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
        Fail(QStringLiteral("cannot make \"%1\" private").arg(root));
}

// Made under a "new-" name, locked, then renamed to "run-", so that a
// cleaning process never sees an unlocked folder of a running one.
QString MakeProcessFolder()
{
    const QString root = UserRoot();
    MakeUserRoot(root);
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

bool IsOldFolder(const QString &folder)
{
    struct stat info{};
    return ::lstat(Native(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode)
           && ::time(nullptr) - info.st_mtime > SetUpSeconds;
}

// A folder whose lock nobody holds belongs to a process that has ended.
bool IsLeftOver(const QString &folder)
{
    const int lock = ::open(Native(folder + QLatin1String(LockName)).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (lock < 0)
        return errno == ENOENT && IsOldFolder(folder);
    const bool free = ::flock(lock, LOCK_EX | LOCK_NB) == 0;
    ::close(lock);
    return free;
}

QString &ProcessFolder()
{
    static QString folder;
    return folder;
}

// Every process that loads this library clears what ended processes left.
const struct TCleanAtStart {
    TCleanAtStart() { RemoveTempLeftovers(); }
} cleanAtStart;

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
        const QString root = UserRoot();
        struct stat info{};
        if (::lstat(Native(root).constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
            return;
        const QString own = ProcessFolder();
        const QStringList entries = QDir(root).entryList({QStringLiteral("run-*"), QStringLiteral("new-*")},
                                                         QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QString &name : entries) {
            const QString folder = root + u'/' + name;
            if (folder == own)
                continue;
            const bool leftOver = name.startsWith(QLatin1String("new-")) ? IsOldFolder(folder) : IsLeftOver(folder);
            if (leftOver)
                QDir(folder).removeRecursively();
        }
    } catch (...) {
        // Cleaning is a courtesy: a folder that cannot be read or removed stays.
    }
}
