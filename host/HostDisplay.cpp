/*
 * Decides, before Qt starts, whether the console window can open. It takes the platform from the
 * command line or the environment. It reports a missing display only when DISPLAY and
 * WAYLAND_DISPLAY are both empty and every listed platform needs a display server.
 */
#include "HostDisplay.h"

#include "Pelmora/Pelmora.h"

#include <QList>

namespace {

// xcb:OPTIONS, wayland, wayland-egl, ...: the platforms of a desktop session.
bool NeedsDisplayServer(const QByteArray &platform)
{
    // The options after the colon are dropped, so "xcb:foo" counts as xcb. An empty name stands
    // for Qt's default and needs a display.
    const QByteArray name = platform.split(':').first().trimmed();
    return name.isEmpty() || name == "xcb" || name.startsWith("wayland");
}

} // namespace

QByteArray QtPlatformOf(int argc, char **argv)
{
    // The bound i + 1 < argc leaves room for the value, so a trailing -platform with no name is
    // skipped and QT_QPA_PLATFORM decides.
    for (int i = 1; i + 1 < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "-platform" || arg == "--platform")
            return QByteArray(argv[i + 1]);
    }
    return qgetenv("QT_QPA_PLATFORM");
}

bool DisplayMissing(const QByteArray &platform, const QByteArray &display, const QByteArray &waylandDisplay)
{
    if (!display.isEmpty() || !waylandDisplay.isEmpty())
        return false;
    const QList<QByteArray> tried = platform.split(';');
    for (const QByteArray &one : tried) {
        // One platform that draws without a server, such as offscreen in "xcb;offscreen", is
        // enough to answer false.
        if (!NeedsDisplayServer(one))
            return false;
    }
    return true;
}

bool DisplayMissing(int argc, char **argv)
{
    return DisplayMissing(QtPlatformOf(argc, argv), qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"));
}

QString NoDisplayText()
{
    return RusEng(QStringLiteral("qel-console: дисплей не найден (не заданы DISPLAY и WAYLAND_DISPLAY), окно открыть "
                                 "нельзя; без дисплея работают qel-console --list и qel-console --script ФАЙЛ"),
                  QStringLiteral("qel-console: no display found (DISPLAY and WAYLAND_DISPLAY are unset), so the window "
                                 "cannot open; without a display, qel-console --list and qel-console --script FILE work"));
}
