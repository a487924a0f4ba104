#pragma once
// Packing report files into one zip archive (the Reports.zip of a mail) for
// the mail sender.

#include <QByteArray>
#include <QString>
#include <QStringList>

// Packs the files into an archive built in memory, each under its own file
// name (a second file of the same name gets " (2)" before its extension).
// Nothing is written to disk, so each send has an archive of its own that no
// other send, in this process or another one, can replace or read, and no
// archive is left behind. Returns an empty text on success, else what went
// wrong (the archive is then empty).
QString PackFilesToZip(const QStringList &files, QByteArray &archive);
