#include "dbf/DbfTableFile.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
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
    QString reason;
    if (!m_file.Create(info.path(), info.fileName(), NewFileMode(), &reason)) {
        m_error = reason;
        return false;
    }
    return true;
}

bool TDbfTableFile::Write(const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(m_file.Handle(), data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return setError(QStringLiteral("cannot write \"%1\"").arg(m_file.Path()));
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

bool TDbfTableFile::WriteAt(long long offset, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(m_file.Handle(), data, size, off_t(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return setError(QStringLiteral("cannot write \"%1\"").arg(m_file.Path()));
        }
        data += n;
        offset += n;
        size -= std::size_t(n);
    }
    return true;
}

bool TDbfTableFile::Commit(const TNameChooser &nextNewName)
{
    QString reason;
    if (!nextNewName) {
        if (m_file.CommitOver(m_finalPath, &reason))
            return true;
        m_error = reason;
        return false;
    }
    bool firstAsked = false;
    const QString taken = m_file.CommitNew(
        [&]() {
            if (firstAsked)
                return nextNewName();
            firstAsked = true;
            return m_finalPath;
        },
        &reason);
    if (taken.isEmpty()) {
        m_error = reason;
        return false;
    }
    m_finalPath = taken;
    return true;
}

void TDbfTableFile::Discard()
{
    m_file.Discard();
}
