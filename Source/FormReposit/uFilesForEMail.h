#pragma once
// TFilesForEMail: the queue of a deliverable's prepared report files per
// e-mail address. One object per deliverable (this library is linked
// statically into each), shared by all its windows and kept until the
// deliverable unloads.

#include "uComFunctions.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TFilesForEMail {
public:
    // Queues the file under the address (sorted, without duplicates; an
    // empty file name is ignored); returns the address's index.
    int Add(const QString &address, const QString &fileName);
    int Count() const { return static_cast<int>(m_entries.size()); }
    QString GetAddress(int index) const;
    // The address's files as comma text.
    QString GetFiles(int index) const;
    QStringList FileList(int index) const;
    int IndexOf(const QString &address) const;
    // Removes the address with its files; an index outside the list changes nothing.
    void Delete(int index);
    void Clear() { m_entries.clear(); }

private:
    struct TEntry {
        QString Address;
        TSDF Files;
    };
    std::vector<TEntry> m_entries;
};

// The deliverable's queue (made on first use).
TFilesForEMail &FilesForEMail();
// Frees the queue (the deliverable's unload; tests).
void FinalizeFilesForEMail();
