#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Another process writing a temporary file, as a console saving a report or a
// setting does: the file is locked while its writer lives. `alive` false
// stands for a writer stopped by a kill, whose file stays behind unlocked.
class TLockedFileWriter {
public:
    TLockedFileWriter(const QString &path, bool alive, const QByteArray &content, mode_t mode)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL, mode);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
                ::_exit(2);
            (void)::write(fd, content.constData(), size_t(content.size()));
            (void)::write(ready[1], "1", 1);
            if (!alive)
                ::kill(::getpid(), SIGKILL);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char c = 0;
        (void)::read(ready[0], &c, 1);
        ::close(ready[0]);
        if (!alive)
            End();
    }
    ~TLockedFileWriter() { End(); }
    TLockedFileWriter(const TLockedFileWriter &) = delete;
    TLockedFileWriter &operator=(const TLockedFileWriter &) = delete;
    void End()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
};
