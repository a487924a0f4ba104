#pragma once
// Shared bits of the foundation tests: readable QString output in failures,
// a temporary host folder for the settings files.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

// Points the host folder (QEL_HOST_DIR) at a fresh temporary folder for the
// life of the object and puts the previous value back afterwards.
class THostDirScope {
public:
    THostDirScope() : m_previous(qgetenv("QEL_HOST_DIR")) { qputenv("QEL_HOST_DIR", m_dir.path().toUtf8()); }
    ~THostDirScope() { qputenv("QEL_HOST_DIR", m_previous); }
    THostDirScope(const THostDirScope &) = delete;
    THostDirScope &operator=(const THostDirScope &) = delete;
    QString Path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};
