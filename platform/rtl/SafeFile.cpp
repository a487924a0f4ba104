#include "SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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

// The folder's entry of a renamed file reaches the disk too; a folder that
// cannot be opened for that is no failure of the save.
void SyncFolderOf(const QString &path)
{
    const int fd = ::open(Native(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool RenameOver(const QString &from, const QString &to)
{
    return StepAllowed(TFileStep::Rename, to) && std::rename(Native(from).constData(), Native(to).constData()) == 0;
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

} // namespace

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
                         QString *reason)
{
    const QString dir = folder.endsWith(u'/') ? folder : folder + u'/';
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = dir + prefix
                                  + QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, u'0')
                                  + suffix;
        int error = 0;
        if (CreateFileExclusive(candidate, mode, reason, &error))
            return candidate;
        if (error != EEXIST)
            return QString();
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
    SyncFolderOf(target);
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
    const QString temp = CreateUniqueFile(targetInfo.absolutePath(), u'.' + targetInfo.fileName() + u'.',
                                          QStringLiteral(".part"), unsigned(info.st_mode & 07777), reason);
    if (temp.isEmpty())
        return false;
    TTempFileGuard guard(temp);
    TFd to(::open(Native(temp).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (to.Get() < 0)
        return Fail(reason, QStringLiteral("cannot open \"%1\"").arg(temp));
    // The umask may have narrowed the mode at the create: the copy gets the source's.
    ::fchmod(to.Get(), info.st_mode & 07777);
    if (!CopyContent(from.Get(), to.Get(), temp))
        return Fail(reason, QStringLiteral("cannot copy \"%1\" to \"%2\"").arg(source, temp));
    if (!to.Close())
        return Fail(reason, QStringLiteral("cannot write \"%1\"").arg(temp));
    // From here the commit removes the copy when it fails.
    guard.Release();
    return CommitFileOver(temp, target, reason);
}

bool MoveFileOver(const QString &source, const QString &target, QString *reason)
{
    if (RenameOver(source, target)) {
        SyncFolderOf(target);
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
