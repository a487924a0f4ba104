#include "data/IndexDefs.h"

TIndexDef &TIndexDefs::Add(const QString &name, const QString &fields, TIndexOptions options)
{
    if (IndexOf(name) >= 0)
        throw EDatabaseError(QStringLiteral("TIndexDefs.Add: Duplicate index name '%1'").arg(name));
    m_items.append(TIndexDef(name, fields, options));
    Changed();
    return m_items.last();
}

void TIndexDefs::Clear()
{
    m_items.clear();
    Changed();
}

void TIndexDefs::Delete(int index)
{
    m_items.removeAt(index);
    Changed();
}

int TIndexDefs::IndexOf(const QString &name) const
{
    const QString trimmed = name.trimmed();
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].Name().compare(trimmed, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

const TIndexDef *TIndexDefs::Find(const QString &name) const
{
    const int index = IndexOf(name);
    return index < 0 ? nullptr : &m_items[index];
}

void TIndexDefs::Changed()
{
    if (m_onChange)
        m_onChange();
}
