#include "dbf/DbfTableFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

TDbfTableFile::~TDbfTableFile()
{
    Discard();
}

bool TDbfTableFile::setError(const QString &what)
{
    m_error = QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

bool TDbfTableFile::Create(const QString &finalPath)
{
    Discard();
    m_finalPath = finalPath;
    const QFileInfo info(finalPath);
    const QString folder = info.path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = QStringLiteral("%1/.%2.%3.tmp")
                                      .arg(folder, info.fileName())
                                      .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        const QByteArray native = QFile::encodeName(candidate);
        m_fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            m_tempPath = candidate;
            return true;
        }
        if (errno != EEXIST)
            return setError(QStringLiteral("cannot create a file in \"%1\"").arg(folder));
    }
    return setError(QStringLiteral("cannot create a file in \"%1\"").arg(folder));
}

bool TDbfTableFile::Write(const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return setError(QStringLiteral("cannot write \"%1\"").arg(m_tempPath));
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

bool TDbfTableFile::WriteAt(long long offset, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(m_fd, data, size, off_t(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return setError(QStringLiteral("cannot write \"%1\"").arg(m_tempPath));
        }
        data += n;
        offset += n;
        size -= std::size_t(n);
    }
    return true;
}

bool TDbfTableFile::Commit()
{
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        setError(QStringLiteral("cannot write \"%1\"").arg(m_tempPath));
        Discard();
        return false;
    }
    const QByteArray from = QFile::encodeName(m_tempPath);
    const QByteArray to = QFile::encodeName(m_finalPath);
    if (std::rename(from.constData(), to.constData()) != 0) {
        setError(QStringLiteral("cannot rename the new file to \"%1\"").arg(m_finalPath));
        Discard();
        return false;
    }
    m_tempPath.clear();
    return true;
}

void TDbfTableFile::Discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.isEmpty()) {
        ::unlink(QFile::encodeName(m_tempPath).constData());
        m_tempPath.clear();
    }
}
