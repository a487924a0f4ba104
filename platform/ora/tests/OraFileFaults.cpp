/*
 * Creates the file faults the tests need by doing the risky work in forked children. RunInChild
 * forks a child that, as asked, gets its own mount namespace with a folder bound read-only, then
 * gives up root. The child runs the body and writes its text into a pipe, and the parent reads to
 * end of file and then reaps the child. TOraLogHolder forks a child that opens the file, turns off
 * automatic checkpoints and runs the SQL. That child reports the result as one byte on one pipe,
 * then blocks on a second pipe until the parent closes its end or kills it.
 */
#include "OraFileFaults.h"

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// The user and group ids the child takes when it gives up root.
constexpr uid_t kNobody = 65534;

// Reads errno when called, so it must come straight after the failing call.
QString Errno(const char *what) { return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(std::strerror(errno))); }

bool WriteFile(const char *path, const QByteArray &text)
{
    const int fd = open(path, O_WRONLY);
    if (fd < 0) return false;
    // A short write counts as failure, and so does -1, since neither equals the size.
    const bool ok = write(fd, text.constData(), size_t(text.size())) == text.size();
    close(fd);
    return ok;
}

// A mount namespace of the child's own, with folder bound read-only over
// itself. A user who is not root gets it inside a user namespace of its own.
QString MountReadOnly(const QString &folder)
{
    if (geteuid() == 0) {
        if (unshare(CLONE_NEWNS) != 0) return QStringLiteral("SKIP: ") + Errno("unshare");
    } else {
        const uid_t uid = geteuid();
        const gid_t gid = getegid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return QStringLiteral("SKIP: ") + Errno("unshare");
        // The kernel refuses an unprivileged gid_map until setgroups is denied, so this write must
        // come first.
        WriteFile("/proc/self/setgroups", "deny");
        // Maps only the caller's own uid and gid onto themselves, one id each, so the folder's
        // owner stays the same inside the namespace.
        if (!WriteFile("/proc/self/uid_map", QByteArray::number(uid) + ' ' + QByteArray::number(uid) + " 1")
            || !WriteFile("/proc/self/gid_map", QByteArray::number(gid) + ' ' + QByteArray::number(gid) + " 1"))
            return QStringLiteral("SKIP: ") + Errno("uid_map");
    }
    const QByteArray path = QFile::encodeName(folder);
    // Private propagation keeps the bind and remount below from reaching the parent's mounts.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return QStringLiteral("SKIP: ") + Errno("mount private");
    if (mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0) return QStringLiteral("SKIP: ") + Errno("mount bind");
    // A bind mount ignores MS_RDONLY on creation; only this remount makes it read-only.
    if (mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        return QStringLiteral("SKIP: ") + Errno("remount read-only");
    return {};
}

QString DropRoot()
{
    if (geteuid() != 0) return {};
    // The gid is changed before the uid because, once the uid is no longer root, the gid can no
    // longer be changed.
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) return QStringLiteral("SKIP: ") + Errno("setuid");
    return {};
}

void Answer(int fd, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0) break;
        done += n;
    }
}

} // namespace

bool ChildIsRoot(const TOraChildSetup &setup) { return geteuid() == 0 && !setup.Unprivileged; }

QString RunInChild(const TOraChildSetup &setup, const std::function<QString()> &body)
{
    int answer[2];
    if (pipe(answer) != 0) return Errno("pipe");
    const pid_t child = fork();
    if (child < 0) return Errno("fork");
    if (child == 0) {
        close(answer[0]);
        // The mount comes before DropRoot because mounting needs the privileges that DropRoot
        // removes.
        QString result = setup.ReadOnlyMount.isEmpty() ? QString() : MountReadOnly(setup.ReadOnlyMount);
        if (result.isEmpty() && setup.Unprivileged) result = DropRoot();
        if (result.isEmpty()) {
            try {
                result = body();
            } catch (const std::exception &e) {
                result = QStringLiteral("exception: ") + QString::fromUtf8(e.what());
            } catch (...) {
                result = QStringLiteral("exception");
            }
        }
        // An empty result becomes "OK" so the parent can tell a passing check from a child that
        // died without writing anything.
        Answer(answer[1], result.isEmpty() ? QStringLiteral("OK") : result);
        _exit(0);
    }
    // The parent closes its write end so that the read loop reaches end of file once the child
    // exits.
    close(answer[1]);
    QByteArray text;
    char buffer[512];
    for (ssize_t n; (n = read(answer[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    close(answer[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (text.isEmpty()) return QStringLiteral("the child gave no answer (status %1)").arg(status);
    return text == "OK" ? QString() : QString::fromUtf8(text);
}

TOraLogHolder::TOraLogHolder(const QString &path, const QString &sql)
{
    int ready[2];
    int hold[2];
    if (pipe(ready) != 0) return;
    if (pipe(hold) != 0) {
        close(ready[0]);
        close(ready[1]);
        return;
    }
    m_pid = fork();
    if (m_pid == 0) {
        close(ready[0]);
        close(hold[1]);
        sqlite3 *db = nullptr;
        char done = 'n';
        if (sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK
            && sqlite3_exec(db, "PRAGMA wal_autocheckpoint = 0", nullptr, nullptr, nullptr) == SQLITE_OK
            && sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
            done = 'y';
        (void)!write(ready[1], &done, 1);
        char byte = 0;
        (void)!read(hold[0], &byte, 1); // until the holder lets go
        sqlite3_close(db);
        _exit(0);
    }
    close(ready[1]);
    close(hold[0]);
    m_hold = hold[1];
    char done = 0;
    // If the fork fails or the child dies before writing, m_ready stays false.
    m_ready = m_pid > 0 && read(ready[0], &done, 1) == 1 && done == 'y';
    close(ready[0]);
}

TOraLogHolder::~TOraLogHolder()
{
    if (m_hold >= 0) close(m_hold);
    if (m_pid > 0) waitpid(m_pid, nullptr, 0);
}

void TOraLogHolder::Kill()
{
    if (m_pid <= 0) return;
    // With SIGKILL, sqlite3_close never runs, so -wal and -shm stay on disk; setting m_pid to -1
    // keeps the destructor from waiting a second time.
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

void OpenFolderToAll(const QString &folder)
{
    chmod(QFile::encodeName(folder).constData(), 0755);
}
