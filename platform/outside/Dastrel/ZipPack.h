#pragma once
// Packing report files into one zip archive (Reports.zip) for the mail sender.

#include <QString>
#include <QStringList>

// Writes the archive anew with the files, each under its own file name
// (a second file of the same name gets " (2)" before its extension). The
// archive is written to a temporary name and renamed at the end, so a failed
// pack never leaves a half-written archive. Returns an empty text on
// success, else what went wrong.
QString PackFilesToZip(const QString &archivePath, const QStringList &files);
