#pragma once
// The file a table is written into: created under a temporary name beside the
// final one, renamed over it on Commit, removed when discarded or destroyed
// before Commit. Permissions are those of any new file (0666 less the umask).

#include <QString>

#include <cstddef>

class TDbfTableFile {
public:
    TDbfTableFile() = default;
    ~TDbfTableFile();
    TDbfTableFile(const TDbfTableFile &) = delete;
    TDbfTableFile &operator=(const TDbfTableFile &) = delete;

    // Creates the temporary file for `finalPath`. False with ErrorString() set
    // when the folder does not take it.
    bool Create(const QString &finalPath);
    // Appends bytes; writes bytes at an offset (the header, at the end).
    bool Write(const char *data, std::size_t size);
    bool WriteAt(long long offset, const char *data, std::size_t size);
    // Closes the file and renames it to the final path; on failure the
    // temporary file is removed.
    bool Commit();
    // Closes and removes the temporary file.
    void Discard();

    const QString &ErrorString() const { return m_error; }
    const QString &TemporaryPath() const { return m_tempPath; }

private:
    bool setError(const QString &what);

    int m_fd = -1;
    QString m_finalPath;
    QString m_tempPath;
    QString m_error;
};
