#pragma once
// The desktop's icon theme as the image library looks it up.

#include <QStringList>

namespace OvxResTheme {

// Makes the freedesktop icon folders ($XDG_DATA_HOME/icons, ~/.icons and
// each $XDG_DATA_DIRS/icons) part of Qt's theme search path and, when the
// platform names no theme (the offscreen and minimal platforms, a bare X
// session: no name or only "hicolor"), takes the first installed of
// PreferredThemes() as the theme; when it names one, that one stays and the
// preferred theme becomes its fallback (unless a fallback is set already).
// Asks for nothing that is set already, so it can run before every lookup.
void Prepare();

// The themes looked for, in order, when the platform names none.
QStringList PreferredThemes();

} // namespace OvxResTheme
