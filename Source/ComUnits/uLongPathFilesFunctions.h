#pragma once
// File operations for report paths of any length. Boolean functions report
// failure by false and never raise; LongForceDirectories raises only for an
// empty path.

#include "uLongPathFunctions.h"

#include "rtl/Exception.h"

#include <QString>

// A file (not a folder) of that path exists, whatever its time.
bool LongFileExists(const QString &path);
// Anything exists under the name: a file of any time, a folder, a link
// (even one that leads nowhere). Such a name is not free for a new file.
bool LongNameTaken(const QString &path);
// The file's last-write time (local) as a DOS date-time; -1 when there is no
// such file, it is a folder, or its time cannot be written that way.
int LongFileAge(const QString &path);
bool LongDirectoryExists(const QString &path);
bool LongCreateDir(const QString &path);
// Creates the folder and its missing parents; EInOutError for an empty path.
// True when the folder exists on return, whoever made it.
bool LongForceDirectories(const QString &path);
bool LongDeleteFile(const QString &path); // of the trimmed path
// An existing target is replaced by a whole copy written beside it and renamed
// over it, so that the target's name holds the old file until the new one is
// complete.
bool LongCopyFile(const QString &source, const QString &target, bool failIfExists);
// Moves, across file systems too, replacing an existing target; across file
// systems as LongCopyFile does, then the source is removed. A failure leaves
// both files as they were; *reason gets the system's reason.
bool LongMoveFile(const QString &source, const QString &target);
bool LongMoveFile(const QString &source, const QString &target, QString *reason);
// Copies every source of the comma text onto the target of the same index
// (its folder forced, an existing file replaced). Single failures are not
// reported; fewer targets than sources is an assertion failure.
void LongCopyFiles(const QString &sources, const QString &targets);
// The name itself when nothing exists under it (LongNameTaken), else the name
// without its extension followed by 0, 1, 2 ... and the extension: the first
// free one. After a name that ends in a digit the counter is set apart:
// "_1", "_2", ...
QString GetUniqueFileName(const QString &fileName);
