#include "SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TFileFaultHook &FaultHook()
{
    static TFileFaultHook hook;
    return hook;
}

QByteArray Native(const QString &path) { return QFile::encodeName(path); }

// Runs the fault hook of a step; a fault sets errno and answers false.
bool StepAllowed(TFileStep step, const QString &path)
{
    const TFileFaultHook &hook = FaultHook();
    if (!hook)
        return true;
    if (const int error = hook(step, path); error != 0) {
        errno = error;
        return false;
    }
    return true;
}

bool Fail(QString *reason, const QString &what)
{
    const int error = errno;
    if (reason)
        *reason = what.isEmpty() ? QString::fromLocal8Bit(std::strerror(error))
                                 : QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(error)));
    errno = error;
    return false;
}

// Closes a descriptor when it goes.
class TFd {
public:
    explicit TFd(int fd) : m_fd(fd) {}
    ~TFd() { Close(); }
    TFd(const TFd &) = delete;
    TFd &operator=(const TFd &) = delete;
    int Get() const { return m_fd; }
    int Take()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    bool Close()
    {
        if (m_fd < 0)
            return true;
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Removes a temporary file unless the work with it succeeded.
class TTempFileGuard {
public:
    explicit TTempFileGuard(QString path) : m_path(std::move(path)) {}
    ~TTempFileGuard()
    {
        if (!m_path.isEmpty()) {
            const int error = errno;
            ::unlink(Native(m_path).constData());
            errno = error;
        }
    }
    TTempFileGuard(const TTempFileGuard &) = delete;
    TTempFileGuard &operator=(const TTempFileGuard &) = delete;
    void Release() { m_path.clear(); }

private:
    QString m_path;
};

int OpenExclusive(const QString &path, int flags, unsigned mode)
{
    if (!StepAllowed(TFileStep::Create, path))
        return -1;
    int fd;
    do
        fd = ::open(Native(path).constData(), flags | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(mode));
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool WriteAll(int fd, const char *data, size_t size, const QString &path)
{
    while (size > 0) {
        if (!StepAllowed(TFileStep::Write, path))
            return false;
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool SyncFd(int fd, const QString &path) { return StepAllowed(TFileStep::Sync, path) && ::fsync(fd) == 0; }

// Takes the lock of a temporary file, waiting for a sweep that holds it.
bool LockFd(int fd)
{
    int result;
    do
        result = ::flock(fd, LOCK_EX);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

// The name still leads to the open file (no sweep removed it meanwhile).
bool NameHoldsFd(int fd, const QString &path)
{
    struct stat opened{};
    struct stat named{};
    return ::fstat(fd, &opened) == 0 && ::lstat(Native(path).constData(), &named) == 0
           && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// ".<name>.<16 hex digits>.part", as TStagedFile and the workbook writer name
// their hidden copies.
bool IsPartFileName(const char *name)
{
    const size_t length = std::strlen(name);
    constexpr size_t tail = 1 + 16 + 5; // ".<hex>.part"
    if (name[0] != '.' || length < 1 + 1 + tail || std::strcmp(name + length - 5, ".part") != 0)
        return false;
    const char *hex = name + length - tail;
    if (hex[0] != '.')
        return false;
    for (int i = 1; i <= 16; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(hex[i])))
            return false;
    return true;
}

bool RenameOver(const QString &from, const QString &to)
{
    return StepAllowed(TFileStep::Rename, to) && std::rename(Native(from).constData(), Native(to).constData()) == 0;
}

// Flushes a finished file that is given by its name.
bool SyncFile(const QString &path)
{
    TFd fd(::open(Native(path).constData(), O_RDONLY | O_CLOEXEC));
    return fd.Get() >= 0 && SyncFd(fd.Get(), path);
}

// Renames without replacing: EEXIST when anything is under the name. A file
// system without such a rename gets a link and then the unlink of the old name.
bool RenameNew(const QString &from, const QString &to)
{
    if (!StepAllowed(TFileStep::Rename, to))
        return false;
    const QByteArray source = Native(from);
    const QByteArray target = Native(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    if (::link(source.constData(), target.constData()) != 0)
        return false;
    ::unlink(source.constData());
    return true;
}

// The longest name the folder takes, in bytes.
long NameLimit(const QString &folder)
{
    const long limit = ::pathconf(Native(folder).constData(), _PC_NAME_MAX);
    return limit > 0 ? limit : NAME_MAX;
}

// The prefix, cut at a character so that prefix + fixedBytes stays within the limit.
QString FitPrefix(const QString &folder, QString prefix, qsizetype fixedBytes)
{
    const long limit = NameLimit(folder);
    while (!prefix.isEmpty() && Native(prefix).size() + fixedBytes > limit) {
        prefix.chop(1);
        if (!prefix.isEmpty() && prefix.back().isHighSurrogate())
            prefix.chop(1);
    }
    return prefix;
}

QString RandomHex() { return QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, u'0'); }

QString WithSlash(const QString &folder) { return folder.endsWith(u'/') ? folder : folder + u'/'; }

const QString &PartSuffix()
{
    static const QString suffix = QStringLiteral(".part");
    return suffix;
}

// An unnamed file is named through its /proc link, which needs /proc.
bool CanNameUnnamedFiles()
{
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

// Asks for names until one is taken: take(name) answers false with errno
// EEXIST for a name taken meanwhile. A chooser that answers nothing, or the
// name just refused again, ends the search.
QString TakeNewName(const TNameChooser &choose, const std::function<bool(const QString &)> &take, QString *reason)
{
    QString refused;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = choose();
        if (name.isEmpty() || name == refused)
            break;
        if (take(name))
            return name;
        if (errno != EEXIST) {
            Fail(reason, QStringLiteral("cannot save \"%1\"").arg(name));
            return QString();
        }
        refused = name;
    }
    errno = EEXIST;
    Fail(reason, QStringLiteral("cannot save \"%1\"").arg(refused));
    return QString();
}

// Copies the open source into the open target descriptor.
bool CopyContent(int from, int to, const QString &target)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        if (!WriteAll(to, buffer, size_t(n), target))
            return false;
    }
}

// A file just saved under its name: the name goes to the disk, and what
// stopped saves left in the folder goes.
void Named(const QString &path)
{
    SyncFolderOf(path);
    RemoveLeftPartFiles(QFileInfo(path).absolutePath());
}

} // namespace

void SyncFolderOf(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!StepAllowed(TFileStep::SyncFolder, folder))
        return;
    const int fd = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

THeldFileLock &THeldFileLock::operator=(THeldFileLock &&other) noexcept
{
    if (this != &other) {
        Release();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

int THeldFileLock::Take()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void THeldFileLock::Release()
{
    if (m_fd < 0)
        return;
    const int error = errno;
    ::close(m_fd);
    m_fd = -1;
    errno = error;
}

bool RemoveUnlockedFile(const QString &path)
{
    const QByteArray native = Native(path);
    TFd fd(::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info{};
    if (fd.Get() < 0 || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
        return false;
    // Removed while the lock is held, and only when the name still leads to
    // the file locked: a writer that opens it afterwards finds its name gone.
    return NameHoldsFd(fd.Get(), path) && ::unlink(native.constData()) == 0;
}

void RemoveLeftPartFiles(const QString &folder)
{
    const int error = errno;
    DIR *dir = ::opendir(Native(folder).constData());
    if (!dir)
        return;
    QStringList found;
    while (const dirent *entry = ::readdir(dir))
        if (IsPartFileName(entry->d_name))
            found << WithSlash(folder) + QFile::decodeName(entry->d_name);
    ::closedir(dir);
    for (const QString &path : found)
        RemoveUnlockedFile(path);
    errno = error;
}

unsigned NewFileMode()
{
    // The umask is read from /proc: setting it to read it would race with
    // files made at the same moment on another thread.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            if (!line.startsWith("Umask:"))
                continue;
            bool ok = false;
            const unsigned mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok)
                return 0666u & ~mask;
        }
    }
    return 0644u;
}

TFileFaultHook SetFileFaultHook(TFileFaultHook hook)
{
    TFileFaultHook previous = std::move(FaultHook());
    FaultHook() = std::move(hook);
    return previous;
}

bool CreateFileExclusive(const QString &path, unsigned mode, QString *reason, int *error)
{
    TFd fd(OpenExclusive(path, O_WRONLY, mode));
    if (error)
        *error = fd.Get() < 0 ? errno : 0;
    if (fd.Get() < 0)
        return Fail(reason, QStringLiteral("cannot create \"%1\"").arg(path));
    return true;
}

QString CreateUniqueFile(const QString &folder, const QString &prefix, const QString &suffix, unsigned mode,
                         QString *reason, THeldFileLock *lock)
{
    const QString dir = WithSlash(folder);
    const QString fitted = FitPrefix(folder, prefix, 16 + Native(suffix).size());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = dir + fitted + RandomHex() + suffix;
        if (!lock) {
            int error = 0;
            if (CreateFileExclusive(candidate, mode, reason, &error))
                return candidate;
            if (error != EEXIST)
                return QString();
            continue;
        }
        TFd fd(OpenExclusive(candidate, O_RDWR, mode));
        if (fd.Get() < 0) {
            if (errno != EEXIST) {
                Fail(reason, QStringLiteral("cannot create \"%1\"").arg(candidate));
                return QString();
            }
            continue;
        }
        if (!LockFd(fd.Get())) {
            Fail(reason, QStringLiteral("cannot lock \"%1\"").arg(candidate));
            ::unlink(Native(candidate).constData());
            return QString();
        }
        // A sweep that took the new file for a leftover in the moment before
        // the lock has removed it: another name is taken.
        if (!NameHoldsFd(fd.Get(), candidate))
            continue;
        *lock = THeldFileLock(fd.Get());
        (void)fd.Take();
        return candidate;
    }
    return QString();
}

bool CommitFileOver(const QString &finished, const QString &target, QString *reason)
{
    TTempFileGuard guard(finished);
    {
        TFd fd(::open(Native(finished).constData(), O_RDONLY | O_CLOEXEC));
        if (fd.Get() < 0)
            return Fail(reason, QStringLiteral("cannot open \"%1\"").arg(finished));
        if (!SyncFd(fd.Get(), finished))
            return Fail(reason, QStringLiteral("cannot write \"%1\" to the disk").arg(finished));
    }
    if (!RenameOver(finished, target))
        return Fail(reason, QStringLiteral("cannot rename \"%1\" to \"%2\"").arg(finished, target));
    guard.Release();
    Named(target);
    return true;
}

bool CopyFileOver(const QString &source, const QString &target, QString *reason)
{
    TFd from(::open(Native(source).constData(), O_RDONLY | O_CLOEXEC));
    if (from.Get() < 0)
        return Fail(reason, QStringLiteral("cannot open \"%1\"").arg(source));
    struct stat info{};
    if (::fstat(from.Get(), &info) != 0)
        return Fail(reason, QStringLiteral("cannot read \"%1\"").arg(source));
    const QFileInfo targetInfo(target);
    TStagedFile copy;
    if (!copy.Create(targetInfo.absolutePath(), targetInfo.fileName(), unsigned(info.st_mode & 07777), reason))
        return false;
    if (!CopyContent(from.Get(), copy.Handle(), copy.Path()))
        return Fail(reason, QStringLiteral("cannot copy \"%1\" to \"%2\"").arg(source, copy.Path()));
    return copy.CommitOver(target, reason);
}

bool MoveFileOver(const QString &source, const QString &target, QString *reason)
{
    // The content reaches the disk before the name does.
    if (!SyncFile(source))
        return Fail(reason, QStringLiteral("cannot write \"%1\" to the disk").arg(source));
    if (RenameOver(source, target)) {
        Named(target);
        return true;
    }
    if (errno != EXDEV)
        return Fail(reason, QString());
    // Another file system: a whole copy takes the target's place, then the source goes.
    if (!CopyFileOver(source, target, reason))
        return false;
    ::unlink(Native(source).constData());
    return true;
}

namespace {

// Copies source into a staged file of the first chosen name's folder, which
// then takes a new name.
QString CopyFileNew(const QString &source, const QString &first, const TNameChooser &choose, QString *reason)
{
    TFd from(::open(Native(source).constData(), O_RDONLY | O_CLOEXEC));
    if (from.Get() < 0) {
        Fail(reason, QStringLiteral("cannot open \"%1\"").arg(source));
        return QString();
    }
    struct stat info{};
    if (::fstat(from.Get(), &info) != 0) {
        Fail(reason, QStringLiteral("cannot read \"%1\"").arg(source));
        return QString();
    }
    const QFileInfo firstInfo(first);
    TStagedFile copy;
    if (!copy.Create(firstInfo.absolutePath(), firstInfo.fileName(), unsigned(info.st_mode & 07777), reason))
        return QString();
    if (!CopyContent(from.Get(), copy.Handle(), copy.Path())) {
        Fail(reason, QStringLiteral("cannot copy \"%1\" to \"%2\"").arg(source, copy.Path()));
        return QString();
    }
    bool firstAsked = false;
    return copy.CommitNew(
        [&]() {
            if (firstAsked)
                return choose();
            firstAsked = true;
            return first;
        },
        reason);
}

} // namespace

QString MoveFileNew(const QString &source, const TNameChooser &choose, QString *reason)
{
    if (!SyncFile(source)) {
        Fail(reason, QStringLiteral("cannot write \"%1\" to the disk").arg(source));
        return QString();
    }
    QString otherFileSystem;
    const QString taken = TakeNewName(
        choose,
        [&](const QString &name) {
            if (RenameNew(source, name))
                return true;
            if (errno == EXDEV)
                otherFileSystem = name;
            return false;
        },
        reason);
    if (!taken.isEmpty()) {
        Named(taken);
        return taken;
    }
    if (otherFileSystem.isEmpty())
        return QString();
    const QString copied = CopyFileNew(source, otherFileSystem, choose, reason);
    if (!copied.isEmpty())
        ::unlink(Native(source).constData());
    return copied;
}

// --- TStagedFile ---------------------------------------------------------------

TStagedFile::~TStagedFile()
{
    Discard();
}

QString TStagedFile::Path() const
{
    return m_tempPath.isEmpty() ? WithSlash(m_folder) + m_hint : m_tempPath;
}

bool TStagedFile::Create(const QString &folder, const QString &hint, unsigned finalMode, QString *reason)
{
    Discard();
    m_folder = folder;
    m_hint = hint;
    m_mode = finalMode;
    if (!StepAllowed(TFileStep::Create, folder))
        return Fail(reason, QStringLiteral("cannot create a file in \"%1\"").arg(folder));
    if (CanNameUnnamedFiles()) {
        m_fd = ::open(Native(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        // Locked before it can have a name (the hidden one of LinkOver).
        if (m_fd >= 0 && LockFd(m_fd))
            return true;
        Discard();
    }
    // A file system without unnamed files: an owner-only hidden name.
    THeldFileLock lock;
    m_tempPath = CreateUniqueFile(folder, u'.' + hint + u'.', PartSuffix(), 0600, nullptr, &lock);
    if (m_tempPath.isEmpty())
        return Fail(reason, QStringLiteral("cannot create a file in \"%1\"").arg(folder));
    m_fd = lock.Take();
    return true;
}

bool TStagedFile::Finish(QString *reason)
{
    if (m_fd < 0) {
        errno = EBADF;
        return Fail(reason, QStringLiteral("cannot write \"%1\"").arg(Path()));
    }
    if (::fchmod(m_fd, mode_t(m_mode)) != 0 || !SyncFd(m_fd, Path())) {
        Fail(reason, QStringLiteral("cannot write \"%1\" to the disk").arg(Path()));
        Discard();
        return false;
    }
    return true;
}

bool TStagedFile::LinkNew(const QString &name)
{
    if (!m_tempPath.isEmpty()) {
        if (!RenameNew(m_tempPath, name))
            return false;
        m_tempPath.clear();
        return true;
    }
    if (!StepAllowed(TFileStep::Rename, name))
        return false;
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(m_fd);
    return ::linkat(AT_FDCWD, link.constData(), AT_FDCWD, Native(name).constData(), AT_SYMLINK_FOLLOW) == 0;
}

bool TStagedFile::LinkOver(const QString &target)
{
    if (m_tempPath.isEmpty()) {
        // An unnamed file gets a hidden name first, which is then renamed over
        // the target at once: a rename is the only step that replaces a name
        // whole. (The naming counts as one step for the hook.)
        if (!StepAllowed(TFileStep::Rename, target))
            return false;
        const QString prefix = FitPrefix(m_folder, u'.' + m_hint + u'.', 16 + PartSuffix().size());
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(m_fd);
        for (int attempt = 0;; ++attempt) {
            const QString candidate = WithSlash(m_folder) + prefix + RandomHex() + PartSuffix();
            if (::linkat(AT_FDCWD, link.constData(), AT_FDCWD, Native(candidate).constData(), AT_SYMLINK_FOLLOW) == 0) {
                m_tempPath = candidate;
                break;
            }
            if (errno != EEXIST || attempt == 100)
                return false;
        }
        if (std::rename(Native(m_tempPath).constData(), Native(target).constData()) != 0)
            return false;
        m_tempPath.clear();
        return true;
    }
    if (!RenameOver(m_tempPath, target))
        return false;
    m_tempPath.clear();
    return true;
}

bool TStagedFile::CommitOver(const QString &target, QString *reason)
{
    if (!Finish(reason))
        return false;
    if (!LinkOver(target)) {
        Fail(reason, QStringLiteral("cannot rename \"%1\" to \"%2\"").arg(Path(), target));
        Discard();
        return false;
    }
    Discard();
    Named(target);
    return true;
}

QString TStagedFile::CommitNew(const TNameChooser &choose, QString *reason)
{
    if (!Finish(reason))
        return QString();
    const QString taken = TakeNewName(choose, [this](const QString &name) { return LinkNew(name); }, reason);
    Discard();
    if (!taken.isEmpty())
        Named(taken);
    return taken;
}

void TStagedFile::Discard()
{
    const int error = errno;
    // The name goes while the lock is still held.
    if (!m_tempPath.isEmpty()) {
        ::unlink(Native(m_tempPath).constData());
        m_tempPath.clear();
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    errno = error;
}
