#pragma once
// Scripted runs draw nothing: Qt's offscreen platform then says, for every
// window shown or raised, that it cannot do what only a real screen can. These
// few named notices would bury a real warning, so a scripted run drops them
// and nothing else.

#include <QString>

// True for a notice of the offscreen platform that a scripted run drops.
bool IsOffscreenNotice(const QString &message);

// Installs the message handler that drops those notices and passes every
// other message on to the handler in place before.
void DropOffscreenNotices();

// Gives Qt a private run-time folder (mode 0700) when the environment names
// none, before the application is made, so Qt does not warn and fall back to
// a shared one.
void EnsurePrivateRuntimeDir();
