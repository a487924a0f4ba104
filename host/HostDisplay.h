#pragma once
// Whether the console's window has a screen to open on. Qt's platforms for a
// desktop (X11's xcb, Wayland) need a display server; started without one
// (over ssh, from a text console) Qt ends the program with an abort. The
// console asks first and says in one line what works without a display.

#include <QByteArray>
#include <QString>

// The platform Qt will use: the argument of "-platform NAME", else
// QT_QPA_PLATFORM ("" = Qt's default, a desktop platform).
QByteArray QtPlatformOf(int argc, char **argv);

// True when platform (as QtPlatformOf gives it; a list "a;b" of platforms
// to try) needs a display server and neither display (DISPLAY) nor
// waylandDisplay (WAYLAND_DISPLAY) names one. Platforms that draw without
// one (offscreen, minimal, vnc, eglfs, linuxfb, ...) need none.
bool DisplayMissing(const QByteArray &platform, const QByteArray &display, const QByteArray &waylandDisplay);

// The same for this process: its arguments and its environment.
bool DisplayMissing(int argc, char **argv);

// The line that says so, in the user's language.
QString NoDisplayText();
