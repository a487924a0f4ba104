#pragma once
// Replacing a file so that its name holds, at every moment, either the old
// file or the whole new one: the new content is written into a temporary
// name in the target's own folder, flushed to the disk and then renamed over
// the target. The target is never removed first. A failure removes the
// temporary file and leaves the target as it was; the reason the system gave
// comes back as text.
//
// Tests inject faults through a hook consulted before every step.

#include <QString>

#include <functional>

enum class TFileStep {
    Create, // an exclusive create of a new file (a temporary file or a claimed name)
    Write,  // one write of a copy
    Sync,   // the flush of a finished file to the disk
    Rename  // a rename (the move itself, or the temporary file over the target)
};

// Answers the errno a step should fail with, or 0 to let it run. A hook may
// also end the process, to stand for a stop between two steps.
using TFileFaultHook = std::function<int(TFileStep step, const QString &path)>;

// Installs the hook (an empty function removes it); answers the previous one.
TFileFaultHook SetFileFaultHook(TFileFaultHook hook);

// Creates a new file with O_CREAT | O_EXCL and the given mode (the umask
// applies) and closes it. False with the reason when it cannot; EEXIST when
// the name is taken comes back in *error.
bool CreateFileExclusive(const QString &path, unsigned mode, QString *reason, int *error = nullptr);

// Makes a new empty file with an unpredictable name
// "<folder>/<prefix><16 random hex digits><suffix>" by an exclusive create;
// answers its path, or an empty text with the reason.
QString CreateUniqueFile(const QString &folder, const QString &prefix, const QString &suffix, unsigned mode,
                         QString *reason);

// Flushes the finished file and renames it over target. On failure the
// finished file is removed, the target is left as it was.
bool CommitFileOver(const QString &finished, const QString &target, QString *reason);

// Copies source into a temporary file of target's folder (with source's
// permission bits), flushes it and renames it over target.
bool CopyFileOver(const QString &source, const QString &target, QString *reason);

// Renames source over target; across file systems copies it (CopyFileOver)
// and then removes source. A failure leaves source and target as they were.
bool MoveFileOver(const QString &source, const QString &target, QString *reason);
