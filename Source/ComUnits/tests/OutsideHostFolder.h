#pragma once
// A host folder of its own for the binding tests, with copies of chosen
// outside libraries from the build's host folder; the environment points
// the host folder there while the object lives.

#include "rtl/HostPaths.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class TOutsideHostFolder {
public:
    TOutsideHostFolder() : m_build(HostExeDir()), m_previous(qgetenv("QEL_HOST_DIR"))
    {
        qputenv("QEL_HOST_DIR", m_dir.path().toLocal8Bit());
    }
    ~TOutsideHostFolder()
    {
        if (m_previous.isEmpty())
            qunsetenv("QEL_HOST_DIR");
        else
            qputenv("QEL_HOST_DIR", m_previous);
    }
    TOutsideHostFolder(const TOutsideHostFolder &) = delete;
    TOutsideHostFolder &operator=(const TOutsideHostFolder &) = delete;

    // Copies <build host folder>/<from> as <to>; false when it cannot.
    bool Put(const QString &from, const QString &to)
    {
        return QFile::copy(QDir(m_build).filePath(from), m_dir.filePath(to));
    }
    QString Path(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_build;
    QByteArray m_previous;
};
