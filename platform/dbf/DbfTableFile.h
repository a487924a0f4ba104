#pragma once
// The file a table is written into: made in the final name's folder without a
// name where the file system allows it (else under a hidden owner-only
// temporary name), flushed to the disk and named on Commit, removed when
// discarded or destroyed before Commit. So a stop leaves no partial table and
// no temporary file in the folder. The named table gets the permissions of
// any new file (0666 less the umask).

#include "rtl/SafeFile.h"

#include <QString>

#include <cstddef>

class TDbfTableFile {
public:
    TDbfTableFile() = default;
    ~TDbfTableFile();
    TDbfTableFile(const TDbfTableFile &) = delete;
    TDbfTableFile &operator=(const TDbfTableFile &) = delete;

    // Starts the file for `finalPath`. False with ErrorString() set when the
    // folder does not take it.
    bool Create(const QString &finalPath);
    // Appends bytes; writes bytes at an offset (the header, at the end).
    bool Write(const char *data, std::size_t size);
    bool WriteAt(long long offset, const char *data, std::size_t size);
    // Flushes the file and gives it the final path, replacing a file there
    // only with the whole new one. With nextNewName nothing is replaced: the
    // file takes the final path only while nothing exists under it, else the
    // name nextNewName answers (asked again while names are taken), and
    // FinalPath() becomes the name taken. On failure the file is removed.
    bool Commit(const TNameChooser &nextNewName = {});
    // Closes and removes the file.
    void Discard();

    const QString &FinalPath() const { return m_finalPath; }
    const QString &ErrorString() const { return m_error; }

private:
    bool setError(const QString &what);

    TStagedFile m_file;
    QString m_finalPath;
    QString m_error;
};
