#pragma once
// Loading the outside libraries (Dastrel.so, Trelby.so, OvxRes.so). A
// library is only ever loaded by its full path in the host executable's
// folder, never by a bare name through the search path, so a stray copy
// elsewhere is never picked up.

#include <QDir>
#include <QFileInfo>
#include <QString>

#if __has_include("rtl/HostPaths.h")
#include "rtl/HostPaths.h"
#define QEL_OUTSIDE_HAS_HOSTPATHS 1
#else
#include <QCoreApplication>
#endif

#include <dlfcn.h>

#include <utility>

// The host executable's folder (QEL_HOST_DIR when set).
inline QString OutsideHostDir()
{
#ifdef QEL_OUTSIDE_HAS_HOSTPATHS
    return HostExeDir();
#else
    const QByteArray fromEnv = qgetenv("QEL_HOST_DIR");
    if (!fromEnv.isEmpty())
        return QDir::cleanPath(QString::fromLocal8Bit(fromEnv));
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
#endif
}

// The full name of a file in the host folder.
inline QString OutsideHostFile(const QString &fileName)
{
    return QDir(OutsideHostDir()).filePath(fileName);
}

// One loaded library. Not copyable; unloads when destroyed unless Keep() was
// called (a library whose code may still be on the stack of a caller).
class TOutsideLibrary {
public:
    TOutsideLibrary() = default;
    ~TOutsideLibrary() { Unload(); }
    TOutsideLibrary(const TOutsideLibrary &) = delete;
    TOutsideLibrary &operator=(const TOutsideLibrary &) = delete;

    // Loads the file by its full path. False when the file is missing or the
    // loader refuses it; Error() says why.
    bool Load(const QString &fullPath)
    {
        Unload();
        m_path = fullPath;
        if (!QFileInfo(fullPath).isAbsolute()) {
            m_error = QStringLiteral("\"%1\" is not a full path").arg(fullPath);
            return false;
        }
        if (!QFileInfo::exists(fullPath)) {
            m_error = QStringLiteral("\"%1\" is not found").arg(fullPath);
            return false;
        }
        m_handle = dlopen(QFile::encodeName(fullPath).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!m_handle) {
            const char *why = dlerror();
            m_error = why ? QString::fromLocal8Bit(why) : QStringLiteral("cannot load \"%1\"").arg(fullPath);
            return false;
        }
        m_error.clear();
        return true;
    }

    // Loads <host folder>/<fileName>.
    bool LoadFromHostDir(const QString &fileName) { return Load(OutsideHostFile(fileName)); }

    void Unload()
    {
        if (m_handle && !m_keep)
            dlclose(m_handle);
        m_handle = nullptr;
    }

    void Keep() { m_keep = true; }
    bool IsLoaded() const { return m_handle != nullptr; }
    const QString &Path() const { return m_path; }
    const QString &Error() const { return m_error; }

    // The address of an exported symbol, or nullptr.
    void *Symbol(const char *name) const { return m_handle ? dlsym(m_handle, name) : nullptr; }

    template <typename Fn>
    Fn Proc(const char *name) const
    {
        return reinterpret_cast<Fn>(Symbol(name));
    }

private:
    void *m_handle = nullptr;
    bool m_keep = false;
    QString m_path;
    QString m_error;
};
