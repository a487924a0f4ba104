#include "xls/BandReportBands.h"

namespace {

bool KnownBandType(int type)
{
    return type == xlrbtTitle || type == xlrbtGroupHeader || type == xlrbtDetail || type == xlrbtGroupFooter
           || type == xlrbtSummary;
}

} // namespace

void TEXLReportBand::SetRange(const QString &range)
{
    const QString text = range.trimmed();
    if (text.isEmpty()) {
        m_rangeText.clear();
        m_range = TCellRange();
        m_hasRange = false;
        return;
    }
    TCellRange parsed;
    if (!TryParseRange(text, &parsed) || parsed.IsWholeColumns() || parsed.IsWholeRows())
        throw EBandReportError(
            QStringLiteral("TEXLReportBand.SetRange: \"%1\" is not a cell range (band %2)").arg(range, m_name));
    m_rangeText = text;
    m_range = parsed;
    m_hasRange = true;
}

TEXLReportBand *TEXLReportBands::Items(int index) const
{
    QEL_ASSERT(index >= 0 && index < Count(),
               QStringLiteral("TEXLReportBands.Items: index %1 out of range").arg(index));
    return m_bands[size_t(index)].get();
}

int TEXLReportBands::IndexOf(const TEXLReportBand *band) const
{
    for (size_t i = 0; i < m_bands.size(); ++i)
        if (m_bands[i].get() == band)
            return int(i);
    return -1;
}

TEXLReportBand *TEXLReportBands::Add(int bandType, const QString &name, const QString &range)
{
    QEL_ASSERT(KnownBandType(bandType), QStringLiteral("TEXLReportBands.Add: band type %1 unknown").arg(bandType));
    auto band = std::make_unique<TEXLReportBand>(name, bandType);
    band->SetRange(range);
    auto at = m_bands.begin();
    while (at != m_bands.end() && (*at)->BandType() <= bandType)
        ++at;
    return m_bands.insert(at, std::move(band))->get();
}

TEXLReportBand *TEXLReportBands::FindBand(const QString &name) const
{
    for (const auto &band : m_bands)
        if (band->Name() == name)
            return band.get();
    return nullptr;
}

TEXLReportBand *TEXLReportBands::FindBandByType(int bandType, int n) const
{
    int seen = 0;
    for (const auto &band : m_bands)
        if (band->BandType() == bandType && ++seen == n)
            return band.get();
    return nullptr;
}

void TEXLReportBands::Delete(int index)
{
    QEL_ASSERT(index >= 0 && index < Count(),
               QStringLiteral("TEXLReportBands.Delete: index %1 out of range").arg(index));
    m_bands.erase(m_bands.begin() + index);
}

bool TEXLReportBands::Delete(const QString &name)
{
    const int index = IndexOf(FindBand(name));
    if (index < 0)
        return false;
    Delete(index);
    return true;
}
