#pragma once
// Path conversions of the long-path file functions: texts of the ANSI code
// page (Windows-1251) to and from wide text, full path names, and network
// names of drive paths. This system has neither path-length limits of the
// old kind nor drive letters, so full names come from the process's current
// folder and drive paths never map to network names.

#include <QByteArray>
#include <QString>

// ANSI bytes to wide text, and back; WideToAnsi gives an empty text when the
// text holds characters the ANSI page cannot write.
QString AnsiToWide(const QByteArray &ansi);
QByteArray WideToAnsi(const QString &wide);

// The full path of a path ("." and ".." resolved against the current folder;
// a trailing delimiter stays); empty for an empty path.
QString LongExpandFileName(const QString &path);
// LongExpandFileName, then DriveToUNCPath for a path on a drive letter.
QString ExpandUNCFileNameEx(const QString &path);
// The network name of a path on a mapped drive; any other path unchanged.
QString DriveToUNCPath(const QString &path);
