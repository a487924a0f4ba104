#pragma once
// Faults of the server file made by the tests themselves: a user who may not
// write the folder (a child process that drops root's privileges, or the
// folder made read-only for a user who is not root), a read-only mount (a
// child in a mount namespace of its own), another process that holds the
// file with work in its log.

#include <QString>

#include <functional>
#include <sys/types.h>

// Where a child runs its check.
struct TOraChildSetup {
    // Runs as an unprivileged user: as root, the child becomes "nobody".
    bool Unprivileged = true;
    // A folder bound read-only over itself in the child's own mount namespace.
    QString ReadOnlyMount;
};

// Runs body in a child process set up as asked and returns its answer:
// empty when the check held, else what failed; "SKIP: reason" when the set-up
// cannot be made here.
QString RunInChild(const TOraChildSetup &setup, const std::function<QString()> &body);

// True when a child made as asked would be running as root (a check that
// needs a user whom permissions stop cannot be made then).
bool ChildIsRoot(const TOraChildSetup &setup);

// Another process that holds the file open with a change committed into its
// write-ahead log and not written into the file (the log is never
// checkpointed while it holds it). It lets go when destroyed, or is killed
// as a power cut would stop it, leaving -wal and -shm behind.
class TOraLogHolder {
public:
    // sql is run on the file after "PRAGMA wal_autocheckpoint = 0".
    TOraLogHolder(const QString &path, const QString &sql);
    ~TOraLogHolder();
    TOraLogHolder(const TOraLogHolder &) = delete;
    TOraLogHolder &operator=(const TOraLogHolder &) = delete;
    // True when the change was committed.
    bool Ready() const { return m_ready; }
    void Kill();

private:
    pid_t m_pid = -1;
    int m_hold = -1;
    bool m_ready = false;
};

// Makes a folder and its parents' last step traversable and readable by every
// user (the temporary folders are private to their owner).
void OpenFolderToAll(const QString &folder);
