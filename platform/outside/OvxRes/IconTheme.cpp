#include "OvxRes/IconTheme.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>

namespace {

QStringList IconFolders()
{
    QStringList folders;
    const QString home = QDir::homePath();
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    folders << dataHome + QStringLiteral("/icons") << home + QStringLiteral("/.icons");
    const QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    for (const QString &dir : dataDirs.split(u':', Qt::SkipEmptyParts))
        folders << dir + QStringLiteral("/icons");
    return folders;
}

bool IsInstalled(const QString &theme, const QStringList &searchPaths)
{
    for (const QString &path : searchPaths)
        if (QFileInfo::exists(path + u'/' + theme + QStringLiteral("/index.theme")))
            return true;
    return false;
}

QString FirstInstalledTheme(const QStringList &searchPaths)
{
    for (const QString &theme : OvxResTheme::PreferredThemes())
        if (IsInstalled(theme, searchPaths))
            return theme;
    return {};
}

bool NamesNoTheme(const QString &name) { return name.isEmpty() || name == QLatin1String("hicolor"); }

} // namespace

// Every text handed to Qt is made at run time: Qt keeps the theme's name, and
// a literal's text would stay in this library's memory, which is gone once
// the library is unloaded.
QStringList OvxResTheme::PreferredThemes()
{
    QStringList themes;
    for (const char *theme : {"Adwaita", "breeze", "Tango"})
        themes << QString::fromLatin1(theme);
    return themes;
}

void OvxResTheme::Prepare()
{
    QStringList paths = QIcon::themeSearchPaths();
    bool added = false;
    for (const QString &folder : IconFolders()) {
        if (!paths.contains(folder) && QFileInfo(folder).isDir()) {
            paths << folder;
            added = true;
        }
    }
    if (added)
        QIcon::setThemeSearchPaths(paths);
    const bool noTheme = NamesNoTheme(QIcon::themeName());
    if (!noTheme && !NamesNoTheme(QIcon::fallbackThemeName()))
        return;
    const QString preferred = FirstInstalledTheme(paths);
    if (preferred.isEmpty())
        return;
    if (noTheme) {
        QIcon::setThemeName(preferred);
        return;
    }
    QIcon::setFallbackThemeName(preferred);
    // Icons looked up before are looked up again (a new fallback alone does
    // not make Qt forget them).
    QIcon::setThemeSearchPaths(paths);
}
