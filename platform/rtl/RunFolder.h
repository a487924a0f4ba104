#pragma once
// This process's own folder inside a folder that several processes share
// (the folder reports are built in, one per program folder, used by every
// console started from it): "<shared>/run-XXXXXX", of mode 0700, locked by
// the process while it runs. The first call for a shared folder also removes
// the folders there that ended processes left: those whose lock can be taken.
// A running process's folder, and anything not made here, stays.

#include <QString>

// This process's folder in `shared` (made at the first call for it), without
// a trailing "/". EInOutError naming the folder and the reason when it cannot
// be made.
QString OwnRunFolder(const QString &shared);

// Removes the folders of ended processes from `shared`. Never raises.
void RemoveEndedRunFolders(const QString &shared);
