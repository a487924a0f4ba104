#include "rtl/HostPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

namespace {

QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

QString executableFile()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

} // namespace

QString HostExeDir()
{
    const QString overridden = qEnvironmentVariable("QEL_HOST_DIR");
    if (!overridden.isEmpty())
        return withoutTrailingSlash(QDir::cleanPath(overridden));
    if (QCoreApplication::instance())
        return withoutTrailingSlash(QCoreApplication::applicationDirPath());
    return withoutTrailingSlash(QFileInfo(executableFile()).absolutePath());
}

QString CurrentDir()
{
    return withoutTrailingSlash(QDir::currentPath());
}

QString ModuleFilePath(const void *addressInModule)
{
    Dl_info info{};
    if (!addressInModule || dladdr(addressInModule, &info) == 0)
        return QString();
    const QString name = info.dli_fname ? QFile::decodeName(info.dli_fname) : QString();
    const QFileInfo file(name);
    // The main program is listed under the name it was started by (or none).
    if (name.isEmpty() || !file.isAbsolute() || !file.exists())
        return executableFile();
    return file.canonicalFilePath();
}

QString IncludeTrailingPathDelimiter(const QString &path)
{
    return path.endsWith(u'/') ? path : path + u'/';
}

QString ExtractFilePath(const QString &fileName)
{
    return fileName.left(fileName.lastIndexOf(u'/') + 1);
}

QString ExtractFileName(const QString &fileName)
{
    return fileName.mid(fileName.lastIndexOf(u'/') + 1);
}

QString ExtractFileExt(const QString &fileName)
{
    const QString name = ExtractFileName(fileName);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

QString ChangeFileExt(const QString &fileName, const QString &ext)
{
    const qsizetype nameStart = fileName.lastIndexOf(u'/') + 1;
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString stem = dot >= nameStart ? fileName.left(dot) : fileName;
    return stem + ext;
}

QString SlashPath(const QString &path)
{
    QString out;
    out.reserve(path.size());
    for (QChar c : path) {
        if (c == u'\\')
            c = u'/';
        if (c == u'/' && out.endsWith(u'/'))
            continue;
        out += c;
    }
    return out;
}

QString JoinPath(std::initializer_list<QString> parts)
{
    QString out;
    for (const QString &raw : parts) {
        const QString part = SlashPath(raw);
        if (part.isEmpty())
            continue;
        if (out.isEmpty()) {
            out = part;
            continue;
        }
        if (!out.endsWith(u'/'))
            out += u'/';
        out += part.startsWith(u'/') ? part.mid(1) : part;
    }
    return out;
}
