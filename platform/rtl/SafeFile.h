#pragma once
// Replacing a file so that its name holds, at every moment, either the old
// file or the whole new one: the new content is written into a temporary
// name in the target's own folder, flushed to the disk and then renamed over
// the target. The target is never removed first. A failure removes the
// temporary file and leaves the target as it was; the reason the system gave
// comes back as text.
//
// A new file (a report that must not replace anything) takes its name by a
// rename or link that refuses an existing name, so that two runs never take
// one name and a stop leaves no empty or partial file under it.
//
// Temporary names stay within the file system's limit on a name's length.
//
// Tests inject faults through a hook consulted before every step.

#include <QString>

#include <functional>

enum class TFileStep {
    Create, // an exclusive create of a new file (a temporary file or a claimed name)
    Write,  // one write of a copy
    Sync,   // the flush of a finished file to the disk
    Rename, // a rename or link that names a file (the move itself, the temporary file over the target)
    SyncFolder // the flush of the folder a file was just named in
};

// Answers the errno a step should fail with, or 0 to let it run. A hook may
// also end the process, to stand for a stop between two steps.
using TFileFaultHook = std::function<int(TFileStep step, const QString &path)>;

// Installs the hook (an empty function removes it); answers the previous one.
TFileFaultHook SetFileFaultHook(TFileFaultHook hook);

// Answers the name a new file is to take, each time it is asked: the first
// name nothing exists under. Asked again when that name was taken meanwhile.
using TNameChooser = std::function<QString()>;

// The mode a new file of this process gets: 0666 less the umask.
unsigned NewFileMode();

// Creates a new file with O_CREAT | O_EXCL and the given mode (the umask
// applies) and closes it. False with the reason when it cannot; EEXIST when
// the name is taken comes back in *error.
bool CreateFileExclusive(const QString &path, unsigned mode, QString *reason, int *error = nullptr);

// A lock (flock) held on a temporary file for as long as it is written: a
// sweep of leftovers passes over a file whose lock someone holds. Closing
// the descriptor releases the lock.
class THeldFileLock {
public:
    THeldFileLock() = default;
    explicit THeldFileLock(int fd) : m_fd(fd) {}
    ~THeldFileLock() { Release(); }
    THeldFileLock(THeldFileLock &&other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    THeldFileLock &operator=(THeldFileLock &&other) noexcept;
    THeldFileLock(const THeldFileLock &) = delete;
    THeldFileLock &operator=(const THeldFileLock &) = delete;

    bool Held() const { return m_fd >= 0; }
    // The locked descriptor (open for reading and writing), or -1.
    int Handle() const { return m_fd; }
    // Hands the descriptor, and the lock with it, to the caller.
    int Take();
    void Release();

private:
    int m_fd = -1;
};

// Makes a new empty file with an unpredictable name
// "<folder>/<prefix><16 random hex digits><suffix>" by an exclusive create;
// answers its path, or an empty text with the reason. The prefix is cut so
// that the name stays within the folder's limit on a name's length. With
// `lock` the new file comes back locked (THeldFileLock): it is never one a
// sweep of leftovers (RemoveUnlockedFile) could take.
QString CreateUniqueFile(const QString &folder, const QString &prefix, const QString &suffix, unsigned mode,
                         QString *reason, THeldFileLock *lock = nullptr);

// Removes the file when nobody holds a lock on it: a temporary file that a
// stopped process left behind. A file this process cannot open, a link, a
// folder or a file someone is writing stays. True when it was removed.
bool RemoveUnlockedFile(const QString &path);

// Removes the hidden copies ".<name>.<16 hex digits>.part" that a save
// stopped at one step left in the folder, but none that a live process is
// writing (RemoveUnlockedFile).
void RemoveLeftPartFiles(const QString &folder);

// Flushes the folder of a file just named (renamed) in it, so that the name
// survives a power cut. A folder that cannot be opened for that is no failure.
void SyncFolderOf(const QString &path);

// Flushes the finished file and renames it over target. On failure the
// finished file is removed, the target is left as it was.
bool CommitFileOver(const QString &finished, const QString &target, QString *reason);

// Copies source into a temporary file of target's folder (with source's
// permission bits), flushes it and renames it over target.
bool CopyFileOver(const QString &source, const QString &target, QString *reason);

// Flushes source and renames it over target; across file systems copies it
// (CopyFileOver) and then removes source. A failure leaves source and target
// as they were.
bool MoveFileOver(const QString &source, const QString &target, QString *reason);

// Flushes source and moves it to a name nothing exists under, never replacing
// anything: the name choose() answers is taken by a rename that refuses an
// existing name; when another run took it meanwhile, choose() is asked again.
// Across file systems a whole copy is made in the name's folder and takes the
// name the same way, then source goes. Answers the name taken, or an empty
// text with the reason (source then stays as it was).
QString MoveFileNew(const QString &source, const TNameChooser &choose, QString *reason);

// A new file written in the folder it is to be named in, which takes a name
// only once it is finished and flushed: an unnamed file (O_TMPFILE) where the
// file system has them, so that a stop leaves nothing behind; elsewhere an
// owner-only file under a hidden temporary name, removed on failure. The file
// is locked (THeldFileLock) while it lives, so that a hidden name it has is
// never taken for a leftover. A commit sweeps the folder of leftovers
// (RemoveLeftPartFiles).
class TStagedFile {
public:
    TStagedFile() = default;
    ~TStagedFile();
    TStagedFile(const TStagedFile &) = delete;
    TStagedFile &operator=(const TStagedFile &) = delete;

    // Starts the file in folder; hint is the file name it is meant to take
    // (part of a temporary name); finalMode the permission bits it gets when
    // it is named.
    bool Create(const QString &folder, const QString &hint, unsigned finalMode, QString *reason);
    // The descriptor to write the content through.
    int Handle() const { return m_fd; }
    // The file's path while it is written, for messages.
    QString Path() const;
    // Flushes the file and renames it over target (the target is never
    // removed first). The staged file is gone afterwards, whatever the outcome.
    bool CommitOver(const QString &target, QString *reason);
    // Flushes the file and gives it a name nothing exists under (as
    // MoveFileNew does). Answers the name, or an empty text with the reason.
    QString CommitNew(const TNameChooser &choose, QString *reason);
    // Closes and removes the file.
    void Discard();

private:
    bool Finish(QString *reason);
    bool LinkNew(const QString &name);
    bool LinkOver(const QString &target);

    int m_fd = -1;
    unsigned m_mode = 0644;
    QString m_folder;
    QString m_hint;
    QString m_tempPath; // empty for an unnamed file
};
