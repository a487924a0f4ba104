/*
 * Keeps the per-address file queue as a vector sorted case-insensitively by address, held by one
 * lazily made instance. FinalizeFilesForEMail drops that instance, and a later FilesForEMail call
 * makes a fresh, empty one.
 */
#include "uFilesForEMail.h"

#include <algorithm>

namespace {

std::unique_ptr<TFilesForEMail> &QueueHolder()
{
    static std::unique_ptr<TFilesForEMail> queue;
    return queue;
}

} // namespace

int TFilesForEMail::IndexOf(const QString &address) const
{
    // Linear, case-insensitive search, so "A@x" and "a@x" are the same address.
    for (int i = 0; i < Count(); ++i)
        if (m_entries[i].Address.compare(address, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TFilesForEMail::Add(const QString &address, const QString &fileName)
{
    int index = IndexOf(address);
    if (index < 0) {
        // lower_bound keeps the list sorted; inserting moves every later address one index up, so
        // indices obtained earlier can go stale.
        const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), address,
                                         [](const TEntry &e, const QString &a) {
                                             return e.Address.compare(a, Qt::CaseInsensitive) < 0;
                                         });
        index = static_cast<int>(at - m_entries.begin());
        m_entries.insert(at, TEntry{address, TSDF()});
    }
    // The file is added whether the address was new or already queued.
    m_entries[index].Files.Add(fileName);
    return index;
}

QString TFilesForEMail::GetAddress(int index) const
{
    // An index outside the list gives an empty string or list.
    return index >= 0 && index < Count() ? m_entries[index].Address : QString();
}

QString TFilesForEMail::GetFiles(int index) const
{
    return index >= 0 && index < Count() ? m_entries[index].Files.GetCommaText() : QString();
}

QStringList TFilesForEMail::FileList(int index) const
{
    return index >= 0 && index < Count() ? m_entries[index].Files.Items() : QStringList();
}

void TFilesForEMail::Delete(int index)
{
    if (index >= 0 && index < Count())
        m_entries.erase(m_entries.begin() + index);
}

TFilesForEMail &FilesForEMail()
{
    auto &queue = QueueHolder();
    if (!queue)
        queue = std::make_unique<TFilesForEMail>();
    return *queue;
}

void FinalizeFilesForEMail()
{
    QueueHolder().reset();
}
