#pragma once
// Cell formats and the workbook's shared style table. A cell holds an index
// into the table; equal formats share one index, so a sheet of a million
// cells keeps a handful of styles. Index 0 is the default format.

#include <QString>

#include <cstdint>
#include <unordered_map>
#include <vector>

// Line of one border edge, in the file format's terms.
enum class TBorderStyle : unsigned char {
    None, Thin, Medium, Dashed, Dotted, Thick, Double, Hair,
    MediumDashed, DashDot, MediumDashDot, DashDotDot, MediumDashDotDot, SlantDashDot
};

enum class THAlign : unsigned char { General, Left, Center, Right, Fill, Justify, CenterAcross, Distributed };
enum class TVAlign : unsigned char { Bottom, Top, Center, Justify, Distributed };

// Colours are 0xRRGGBB with bit 24 set; 0 means automatic.
constexpr uint32_t ColorAuto = 0;
constexpr uint32_t MakeColor(uint32_t rgb) { return 0x1000000u | (rgb & 0xFFFFFFu); }

struct TBorderLine {
    TBorderStyle style = TBorderStyle::None;
    uint32_t color = ColorAuto;
    bool operator==(const TBorderLine &) const = default;
};

// The edges in the order of the edge constants 7..10 (left, top, bottom, right).
enum TBorderEdgeIndex { BorderLeft, BorderTop, BorderBottom, BorderRight, BorderEdgeCount };

struct TCellStyle {
    QString numberFormat;             // empty: General
    QString fontName = QStringLiteral("Calibri");
    double fontSize = 11;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    uint32_t fontColor = ColorAuto;
    uint32_t fillColor = ColorAuto;    // solid fill; automatic: no fill
    TBorderLine borders[BorderEdgeCount];
    THAlign hAlign = THAlign::General;
    TVAlign vAlign = TVAlign::Bottom;
    bool wrap = false;
    int indent = 0;
    int rotation = 0;                 // degrees, -90..90, or 255 for stacked text

    bool operator==(const TCellStyle &) const = default;
    size_t Hash() const;
};

// Excel's terms for a border edge: line style (xlContinuous, xlDash, ...,
// xlLineStyleNone) and weight (xlHairline, xlThin, xlMedium, xlThick).
struct TExcelBorder {
    int lineStyle = 0;
    int weight = 0;
    uint32_t color = ColorAuto;
};
TExcelBorder ToExcelBorder(const TBorderLine &line);
// The line for a line style and weight; xlLineStyleNone gives no line.
TBorderStyle BorderFromExcel(int lineStyle, int weight);
// Edge constant 7..10 to its index; -1 for anything else.
int BorderEdgeIndex(int edge);

class TStyleTable {
public:
    TStyleTable();

    // A cell keeps its format's index in 24 bits.
    static constexpr int MaxCount = 1 << 24;

    int Count() const { return int(m_styles.size()); }
    const TCellStyle &At(int index) const;
    // The index of a style equal to this one, adding it when new.
    int Intern(const TCellStyle &style);

private:
    struct Hasher {
        size_t operator()(const TCellStyle &s) const { return s.Hash(); }
    };
    std::vector<TCellStyle> m_styles;
    std::unordered_map<TCellStyle, int, Hasher> m_index;
};
