#include "xls/BandReportDictionary.h"

#include "xls/BandReportBands.h"

TEXLDictField *TEXLReportDictionary::Items(int index) const
{
    QEL_ASSERT(index >= 0 && index < Count(),
               QStringLiteral("TEXLReportDictionary.Items: index %1 out of range").arg(index));
    return m_fields[size_t(index)].get();
}

int TEXLReportDictionary::IndexOf(const QString &name) const
{
    if (!m_exactBuilt) {
        m_exact.clear();
        for (size_t i = 0; i < m_fields.size(); ++i)
            m_exact.insert(m_fields[i]->Name(), int(i));
        m_exactBuilt = true;
    }
    if (const auto hit = m_exact.constFind(name); hit != m_exact.constEnd())
        return hit.value();
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i]->Name().compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

TEXLDictField *TEXLReportDictionary::Find(const QString &name) const
{
    const int index = IndexOf(name);
    return index < 0 ? nullptr : m_fields[size_t(index)].get();
}

TEXLDictField *TEXLReportDictionary::FieldByName(const QString &name) const
{
    if (TEXLDictField *field = Find(name))
        return field;
    throw EBandReportError(QStringLiteral("TEXLReportDictionary.FieldByName: field \"%1\" not found").arg(name));
}

TEXLDictField *TEXLReportDictionary::Add(const QString &name, const QString &text)
{
    QEL_ASSERT(!name.isEmpty(), QStringLiteral("TEXLReportDictionary.Add: empty name"));
    QEL_ASSERT(IndexOf(name) < 0, QStringLiteral("TEXLReportDictionary.Add: \"%1\" exists").arg(name));
    m_fields.push_back(std::make_unique<TEXLDictField>(name, text));
    if (m_exactBuilt)
        m_exact.insert(name, int(m_fields.size()) - 1);
    return m_fields.back().get();
}

void TEXLReportDictionary::Delete(int index)
{
    QEL_ASSERT(index >= 0 && index < Count(),
               QStringLiteral("TEXLReportDictionary.Delete: index %1 out of range").arg(index));
    m_fields.erase(m_fields.begin() + index);
    m_exactBuilt = false;
}

void TEXLReportDictionary::Clear()
{
    m_fields.clear();
    m_exactBuilt = false;
}

bool TEXLReportDictionary::Delete(const QString &name)
{
    const int index = IndexOf(name);
    if (index < 0)
        return false;
    Delete(index);
    return true;
}
