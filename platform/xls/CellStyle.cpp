#include "xls/CellStyle.h"

#include "xls/XlsTypes.h"

#include <QHash>

namespace {

void Mix(size_t &seed, size_t value)
{
    seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

} // namespace

size_t TCellStyle::Hash() const
{
    size_t seed = qHash(numberFormat);
    Mix(seed, qHash(fontName));
    Mix(seed, std::hash<double>()(fontSize));
    Mix(seed, size_t(bold) | size_t(italic) << 1 | size_t(underline) << 2 | size_t(strikeout) << 3
                  | size_t(wrap) << 4 | size_t(hAlign) << 8 | size_t(vAlign) << 12);
    Mix(seed, fontColor);
    Mix(seed, fillColor);
    for (const TBorderLine &line : borders)
        Mix(seed, size_t(line.style) << 32 | line.color);
    Mix(seed, size_t(indent) << 16 ^ size_t(rotation));
    return seed;
}

TExcelBorder ToExcelBorder(const TBorderLine &line)
{
    TExcelBorder result;
    result.color = line.color;
    switch (line.style) {
    case TBorderStyle::None: result = {xlLineStyleNone, xlThin, line.color}; break;
    case TBorderStyle::Thin: result = {xlContinuous, xlThin, line.color}; break;
    case TBorderStyle::Medium: result = {xlContinuous, xlMedium, line.color}; break;
    case TBorderStyle::Thick: result = {xlContinuous, xlThick, line.color}; break;
    case TBorderStyle::Hair: result = {xlContinuous, xlHairline, line.color}; break;
    case TBorderStyle::Dashed: result = {xlDash, xlThin, line.color}; break;
    case TBorderStyle::MediumDashed: result = {xlDash, xlMedium, line.color}; break;
    case TBorderStyle::Dotted: result = {xlDot, xlThin, line.color}; break;
    case TBorderStyle::Double: result = {xlDouble, xlThick, line.color}; break;
    case TBorderStyle::DashDot: result = {xlDashDot, xlThin, line.color}; break;
    case TBorderStyle::MediumDashDot: result = {xlDashDot, xlMedium, line.color}; break;
    case TBorderStyle::DashDotDot: result = {xlDashDotDot, xlThin, line.color}; break;
    case TBorderStyle::MediumDashDotDot: result = {xlDashDotDot, xlMedium, line.color}; break;
    case TBorderStyle::SlantDashDot: result = {xlSlantDashDot, xlMedium, line.color}; break;
    }
    return result;
}

TBorderStyle BorderFromExcel(int lineStyle, int weight)
{
    const bool medium = weight == xlMedium;
    const bool thick = weight == xlThick;
    switch (lineStyle) {
    case xlLineStyleNone: return TBorderStyle::None;
    case xlDash: return medium || thick ? TBorderStyle::MediumDashed : TBorderStyle::Dashed;
    case xlDot: return TBorderStyle::Dotted;
    case xlDouble: return TBorderStyle::Double;
    case xlDashDot: return medium || thick ? TBorderStyle::MediumDashDot : TBorderStyle::DashDot;
    case xlDashDotDot: return medium || thick ? TBorderStyle::MediumDashDotDot : TBorderStyle::DashDotDot;
    case xlSlantDashDot: return TBorderStyle::SlantDashDot;
    default: break;
    }
    if (medium)
        return TBorderStyle::Medium;
    if (thick)
        return TBorderStyle::Thick;
    if (weight == xlHairline)
        return TBorderStyle::Hair;
    return TBorderStyle::Thin;
}

int BorderEdgeIndex(int edge)
{
    switch (edge) {
    case xlEdgeLeft: return BorderLeft;
    case xlEdgeTop: return BorderTop;
    case xlEdgeBottom: return BorderBottom;
    case xlEdgeRight: return BorderRight;
    default: return -1;
    }
}

TStyleTable::TStyleTable()
{
    Intern(TCellStyle());
}

const TCellStyle &TStyleTable::At(int index) const
{
    QEL_ASSERT(index >= 0 && index < Count(),
               QStringLiteral("TStyleTable.At: style index %1 out of range").arg(index));
    return m_styles[size_t(index)];
}

int TStyleTable::Intern(const TCellStyle &style)
{
    const auto found = m_index.find(style);
    if (found != m_index.end())
        return found->second;
    const int index = Count();
    if (index >= MaxCount)
        throw EWorkbookError(QStringLiteral("TStyleTable.Intern: a workbook holds at most %1 formats").arg(MaxCount));
    m_styles.push_back(style);
    m_index.emplace(style, index);
    return index;
}
