#include "xls/XlsxReader.h"

#include "xls/CNumericLocale.h"
#include "xls/NumberFormat.h"
#include "xls/Workbook.h"
#include "xls/FormulaRefs.h"

#include <QColor>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>

namespace {

// Largest part of a workbook read into memory.
constexpr zip_uint64_t MaxEntrySize = zip_uint64_t(1) << 30;

// Cell slots a sheet may take: this many per cell the file holds, and at
// least MaxRoomAtLeast (64 full rows).
constexpr size_t MaxRoomPerCell = 64;
constexpr size_t MaxRoomAtLeast = size_t(64) * 16384;

const char *LocalName(const char *name)
{
    const char *colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

bool Is(const pugi::xml_node &node, const char *name)
{
    return std::strcmp(LocalName(node.name()), name) == 0;
}

pugi::xml_node Child(const pugi::xml_node &node, const char *name)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && Is(child, name))
            return child;
    return {};
}

template <class F>
void ForChildren(const pugi::xml_node &node, const char *name, F f)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && Is(child, name))
            f(child);
}

// An attribute by its name without namespace prefix ("r:id" is found as "id"
// when no plain "id" exists).
pugi::xml_attribute Attr(const pugi::xml_node &node, const char *name)
{
    if (pugi::xml_attribute plain = node.attribute(name))
        return plain;
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (std::strcmp(LocalName(a.name()), name) == 0)
            return a;
    return {};
}

// A width as the file keeps it (with the cell padding) in characters.
double FileWidthToCharacters(double fileWidth)
{
    const int pixels = int(fileWidth * 7 + 0.5);
    if (pixels <= 12)
        return pixels / 12.0;
    return (pixels - 5) / 7.0;
}

QString Text(const pugi::xml_attribute &a)
{
    return QString::fromUtf8(a.value());
}

bool ParseDouble(const char *text, double *value)
{
    const char *end = text + std::strlen(text);
    while (text < end && *text == ' ')
        ++text;
    if (text < end && *text == '+')
        ++text;
    const auto result = std::from_chars(text, end, *value);
    return result.ec == std::errc() && result.ptr == end;
}

double AttrDouble(const pugi::xml_attribute &a, double fallback)
{
    double value = 0;
    return a && ParseDouble(a.value(), &value) ? value : fallback;
}

bool AttrBool(const pugi::xml_attribute &a)
{
    const char *v = a.value();
    return a && (std::strcmp(v, "1") == 0 || std::strcmp(v, "true") == 0);
}

// An element flag such as <b/> or <b val="0"/>.
bool Flag(const pugi::xml_node &node, const char *name)
{
    const pugi::xml_node flag = Child(node, name);
    if (!flag)
        return false;
    const pugi::xml_attribute val = flag.attribute("val");
    if (!val)
        return true;
    return std::strcmp(val.value(), "0") != 0 && std::strcmp(val.value(), "false") != 0
           && std::strcmp(val.value(), "none") != 0;
}

// "_x000D_" and the like stand for characters XML cannot carry.
QString DecodeEscapes(const QString &text)
{
    if (!text.contains(u"_x"))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            bool ok = false;
            const ushort code = text.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The text of a string item: <t> directly or the runs' <t>, phonetic runs left out.
QString StringItem(const pugi::xml_node &item)
{
    QString text;
    for (pugi::xml_node child = item.first_child(); child; child = child.next_sibling()) {
        if (Is(child, "t"))
            text += QString::fromUtf8(child.child_value());
        else if (Is(child, "r"))
            text += QString::fromUtf8(Child(child, "t").child_value());
    }
    return DecodeEscapes(text);
}

const uint32_t IndexedColors[64] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

// The page setup of a sheet part: orientation, paper and fitting to pages.
void ReadPageSetup(const pugi::xml_node &root, TWorksheet &sheet)
{
    TPageSetup page = sheet.PageSetup();
    page.fitToPage = AttrBool(Child(Child(root, "sheetPr"), "pageSetUpPr").attribute("fitToPage"));
    const pugi::xml_node setup = Child(root, "pageSetup");
    const QString orientation = Text(setup.attribute("orientation"));
    if (orientation == u"landscape")
        page.orientation = TPageOrientation::Landscape;
    else if (orientation == u"portrait")
        page.orientation = TPageOrientation::Portrait;
    page.paperSize = std::clamp(setup.attribute("paperSize").as_int(0), 0, 255);
    page.fitToWidth = std::clamp(setup.attribute("fitToWidth").as_int(1), 0, 32767);
    page.fitToHeight = std::clamp(setup.attribute("fitToHeight").as_int(1), 0, 32767);
    // A break's id is the last row above it (the new page starts at id + 1).
    page.rowBreaks.clear();
    ForChildren(Child(root, "rowBreaks"), "brk", [&](const pugi::xml_node &brk) {
        const int row = brk.attribute("id").as_int(0) + 1;
        if (row > 1 && row <= 1048576)
            page.rowBreaks.push_back(row);
    });
    std::sort(page.rowBreaks.begin(), page.rowBreaks.end());
    page.rowBreaks.erase(std::unique(page.rowBreaks.begin(), page.rowBreaks.end()), page.rowBreaks.end());
    sheet.SetPageSetup(page);
}

// The heading rows of a print-titles name ("'Sheet 1'!$A:$B,'Sheet 1'!$6:$7"):
// the first part that names whole rows; false when none does.
bool PrintTitleRows(const QString &reference, int *first, int *last)
{
    static const QRegularExpression rows(QStringLiteral("!\\$?(\\d+):\\$?(\\d+)\\s*(?:,|$)"));
    const QRegularExpressionMatch match = rows.match(reference);
    if (!match.hasMatch())
        return false;
    const int from = match.captured(1).toInt();
    const int to = match.captured(2).toInt();
    if (from < 1 || to < from || to > XlsMaxRows)
        return false;
    *first = from;
    *last = to;
    return true;
}

} // namespace

struct TXlsxReader::TStyles {
    // Theme colours in the order colour references number them:
    // lt1, dk1, lt2, dk2, accent1..6, hlink, folHlink.
    std::vector<uint32_t> theme = {0xFFFFFF, 0x000000, 0xE7E6E6, 0x44546A, 0x4472C4, 0xED7D31,
                                   0xA5A5A5, 0xFFC000, 0x5B9BD5, 0x70AD47, 0x0563C1, 0x954F72};

    uint32_t Color(const pugi::xml_node &node) const
    {
        if (!node || AttrBool(node.attribute("auto")))
            return ColorAuto;
        uint32_t rgb = 0;
        if (pugi::xml_attribute a = node.attribute("rgb")) {
            const QString hex = Text(a);
            bool ok = false;
            rgb = hex.right(6).toUInt(&ok, 16);
            if (!ok)
                return ColorAuto;
        } else if (pugi::xml_attribute i = node.attribute("indexed")) {
            const int index = i.as_int(-1);
            if (index < 0 || index >= 64)
                return ColorAuto;
            rgb = IndexedColors[index];
        } else if (pugi::xml_attribute t = node.attribute("theme")) {
            const int index = t.as_int(-1);
            if (index < 0 || index >= int(theme.size()))
                return ColorAuto;
            rgb = theme[size_t(index)];
        } else {
            return ColorAuto;
        }
        const double tint = AttrDouble(node.attribute("tint"), 0);
        if (tint != 0) {
            QColor color(QRgb(0xFF000000u | rgb));
            float h = 0, s = 0, l = 0;
            color.getHslF(&h, &s, &l);
            l = tint < 0 ? l * float(1 + tint) : l * float(1 - tint) + float(tint);
            color.setHslF(h, s, std::clamp(l, 0.0f, 1.0f));
            rgb = color.rgb() & 0xFFFFFFu;
        }
        return MakeColor(rgb);
    }
};

TXlsxReader::TXlsxReader(const QString &fileName)
    : m_fileName(fileName)
{
}

TXlsxReader::~TXlsxReader()
{
    if (m_zip)
        zip_discard(m_zip);
}

void TXlsxReader::Fail(const QString &what) const
{
    throw EWorkbookError(QStringLiteral("TXlsxReader.Read: %1: %2").arg(m_fileName, what));
}

QByteArray TXlsxReader::Entry(const QString &name, bool required)
{
    const QByteArray key = name.toUtf8();
    const zip_int64_t index = zip_name_locate(m_zip, key.constData(), ZIP_FL_NOCASE);
    if (index < 0) {
        if (required)
            Fail(QStringLiteral("the part %1 is missing; the file is damaged or is no .xlsx workbook").arg(name));
        return {};
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &stat) < 0 || !(stat.valid & ZIP_STAT_SIZE))
        Fail(QStringLiteral("the part %1 cannot be read").arg(name));
    if (stat.size > MaxEntrySize)
        Fail(QStringLiteral("the part %1 is too large (%2 bytes)").arg(name).arg(stat.size));
    zip_file_t *file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
    if (!file)
        Fail(QStringLiteral("the part %1 cannot be opened: %2").arg(name, QString::fromUtf8(zip_strerror(m_zip))));
    QByteArray data;
    data.resize(qsizetype(stat.size));
    zip_uint64_t done = 0;
    while (done < stat.size) {
        const zip_int64_t got = zip_fread(file, data.data() + done, stat.size - done);
        if (got <= 0) {
            const QString why = QString::fromUtf8(zip_file_strerror(file));
            zip_fclose(file);
            Fail(QStringLiteral("the part %1 is damaged: %2").arg(name, why));
        }
        done += zip_uint64_t(got);
    }
    char extra = 0;
    const zip_int64_t tail = zip_fread(file, &extra, 1);
    const QString why = QString::fromUtf8(zip_file_strerror(file));
    zip_fclose(file);
    if (tail < 0)
        Fail(QStringLiteral("the part %1 is damaged: %2").arg(name, why));
    return data;
}

void TXlsxReader::Parse(const QString &name, const QByteArray &data, pugi::xml_document &doc) const
{
    const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single;
    const pugi::xml_parse_result result = doc.load_buffer(data.constData(), size_t(data.size()), options);
    if (!result)
        Fail(QStringLiteral("the part %1 is not well-formed XML (%2 at offset %3)")
                 .arg(name, QString::fromUtf8(result.description()))
                 .arg(result.offset));
}

namespace {

// The folder part of a part name, with its "/": "xl/" for "xl/workbook.xml".
QString Folder(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

QString RelsName(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

QString ResolveTarget(const QString &folder, const QString &target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    QStringList parts = (folder + target).split(u'/');
    QStringList out;
    for (const QString &part : parts) {
        if (part == u"..") {
            if (!out.isEmpty())
                out.removeLast();
        } else if (part != u"." && !part.isEmpty()) {
            out << part;
        }
    }
    return out.join(u'/');
}

struct TRelation {
    QString type;
    QString target;
};

} // namespace

std::unique_ptr<TWorkbook> TXlsxReader::Read()
{
    if (!QFileInfo::exists(m_fileName))
        Fail(QStringLiteral("the file does not exist"));
    if (QFileInfo(m_fileName).isDir())
        Fail(QStringLiteral("this is a folder, not a workbook file"));
    int error = 0;
    m_zip = zip_open(QFile::encodeName(m_fileName).constData(), ZIP_RDONLY, &error);
    if (!m_zip) {
        zip_error_t zerror;
        zip_error_init_with_code(&zerror, error);
        const QString why = QString::fromUtf8(zip_error_strerror(&zerror));
        zip_error_fini(&zerror);
        Fail(QStringLiteral("not a readable .xlsx workbook: the zip container cannot be opened (%1)").arg(why));
    }
    TCNumericLocale invariant;
    auto book = std::make_unique<TWorkbook>();
    try {
        ReadWorkbook(*book);
    } catch (const Exception &) {
        throw;
    } catch (const std::bad_alloc &) {
        Fail(QStringLiteral("not enough memory to read the workbook"));
    } catch (const std::exception &e) {
        Fail(QString::fromUtf8(e.what()));
    }
    book->SetFileName(m_fileName);
    return book;
}

void TXlsxReader::ReadWorkbook(TWorkbook &book)
{
    // The package relationships name the workbook part.
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    {
        pugi::xml_document rels;
        Parse(QStringLiteral("_rels/.rels"), Entry(QStringLiteral("_rels/.rels"), true), rels);
        ForChildren(rels.document_element(), "Relationship", [&](const pugi::xml_node &rel) {
            if (Text(rel.attribute("Type")).endsWith(u"/officeDocument"))
                workbookPart = ResolveTarget(QString(), Text(rel.attribute("Target")));
        });
    }
    const QString folder = Folder(workbookPart);
    std::map<QString, TRelation> relations;
    {
        const QString relsName = RelsName(workbookPart);
        pugi::xml_document rels;
        Parse(relsName, Entry(relsName, true), rels);
        ForChildren(rels.document_element(), "Relationship", [&](const pugi::xml_node &rel) {
            relations[Text(rel.attribute("Id"))] = {Text(rel.attribute("Type")),
                                                    ResolveTarget(folder, Text(rel.attribute("Target")))};
        });
    }
    auto partOfType = [&](const char *suffix, const QString &fallback) {
        for (const auto &[id, rel] : relations)
            if (rel.type.endsWith(QLatin1String(suffix)))
                return rel.target;
        return fallback;
    };
    pugi::xml_document doc;
    Parse(workbookPart, Entry(workbookPart, true), doc);
    const pugi::xml_node root = doc.document_element();
    if (!Is(root, "workbook"))
        Fail(QStringLiteral("the part %1 is no workbook").arg(workbookPart));
    m_date1904 = AttrBool(Child(root, "workbookPr").attribute("date1904"));

    ReadSharedStrings(partOfType("/sharedStrings", folder + QStringLiteral("sharedStrings.xml")));
    ReadStyles(partOfType("/styles", folder + QStringLiteral("styles.xml")),
               partOfType("/theme", folder + QStringLiteral("theme/theme1.xml")), book);

    const pugi::xml_node sheets = Child(root, "sheets");
    std::vector<TWorksheet *> byPosition;   // the sheets in file order, chart sheets as null
    ForChildren(sheets, "sheet", [&](const pugi::xml_node &node) {
        byPosition.push_back(nullptr);
        const QString name = Text(node.attribute("name"));
        const QString id = Text(Attr(node, "id"));
        const auto rel = relations.find(id);
        if (rel == relations.end())
            Fail(QStringLiteral("sheet \"%1\" has no part (relationship \"%2\" missing)").arg(name, id));
        if (!rel->second.type.endsWith(u"/worksheet"))
            return;  // chart sheets and the like hold no cells
        const QString problem = TWorkbook::SheetNameProblem(name);
        if (!problem.isEmpty())
            Fail(problem);
        if (book.FindSheet(name))
            Fail(QStringLiteral("the sheet name \"%1\" occurs twice").arg(name));
        byPosition.back() = book.AddSheet(name);
        ReadSheet(rel->second.target, *byPosition.back());
    });
    if (book.SheetCount() == 0)
        Fail(QStringLiteral("the workbook has no worksheet"));
    // Heading rows printed on every page are a name of the sheet's own.
    ForChildren(Child(root, "definedNames"), "definedName", [&](const pugi::xml_node &name) {
        const size_t position = size_t(name.attribute("localSheetId").as_int(-1));
        if (Text(name.attribute("name")) != u"_xlnm.Print_Titles" || position >= byPosition.size()
            || !byPosition[position])
            return;
        TPageSetup page = byPosition[position]->PageSetup();
        if (PrintTitleRows(QString::fromUtf8(name.text().get()), &page.repeatFirstRow, &page.repeatLastRow))
            byPosition[position]->SetPageSetup(page);
    });
}

void TXlsxReader::ReadSharedStrings(const QString &name)
{
    const QByteArray data = Entry(name, false);
    if (data.isNull())
        return;
    pugi::xml_document doc;
    Parse(name, data, doc);
    ForChildren(doc.document_element(), "si", [&](const pugi::xml_node &item) { m_strings.push_back(StringItem(item)); });
}

void TXlsxReader::ReadStyles(const QString &name, const QString &themeName, TWorkbook &book)
{
    TStyles styles;
    const QByteArray themeData = Entry(themeName, false);
    if (!themeData.isNull()) {
        pugi::xml_document theme;
        Parse(themeName, themeData, theme);
        const pugi::xml_node scheme = Child(Child(theme.document_element(), "themeElements"), "clrScheme");
        const char *order[] = {"lt1", "dk1", "lt2", "dk2", "accent1", "accent2", "accent3",
                               "accent4", "accent5", "accent6", "hlink", "folHlink"};
        for (size_t i = 0; i < std::size(order); ++i) {
            const pugi::xml_node entry = Child(scheme, order[i]);
            pugi::xml_node color = Child(entry, "srgbClr");
            pugi::xml_attribute value = color.attribute("val");
            if (!value)
                value = Child(entry, "sysClr").attribute("lastClr");
            bool ok = false;
            const uint32_t rgb = Text(value).toUInt(&ok, 16);
            if (value && ok)
                styles.theme[i] = rgb;
        }
    }
    const QByteArray data = Entry(name, false);
    if (data.isNull()) {
        m_xfStyles = {0};
        m_xfDates = {false};
        return;
    }
    pugi::xml_document doc;
    Parse(name, data, doc);
    const pugi::xml_node root = doc.document_element();

    std::map<int, QString> numberFormats;
    ForChildren(Child(root, "numFmts"), "numFmt", [&](const pugi::xml_node &f) {
        numberFormats[f.attribute("numFmtId").as_int()] = Text(f.attribute("formatCode"));
    });

    std::vector<TCellStyle> fonts;
    ForChildren(Child(root, "fonts"), "font", [&](const pugi::xml_node &f) {
        TCellStyle font;
        if (pugi::xml_attribute n = Child(f, "name").attribute("val"))
            font.fontName = Text(n);
        font.fontSize = AttrDouble(Child(f, "sz").attribute("val"), 11);
        font.bold = Flag(f, "b");
        font.italic = Flag(f, "i");
        font.underline = Flag(f, "u");
        font.strikeout = Flag(f, "strike");
        font.fontColor = styles.Color(Child(f, "color"));
        if (font.fontColor == MakeColor(0))
            font.fontColor = ColorAuto;
        fonts.push_back(font);
    });

    std::vector<uint32_t> fills;
    ForChildren(Child(root, "fills"), "fill", [&](const pugi::xml_node &f) {
        const pugi::xml_node pattern = Child(f, "patternFill");
        uint32_t color = ColorAuto;
        if (std::strcmp(pattern.attribute("patternType").value(), "solid") == 0) {
            color = styles.Color(Child(pattern, "fgColor"));
            if (color == ColorAuto)
                color = styles.Color(Child(pattern, "bgColor"));
        }
        fills.push_back(color);
    });

    static const std::pair<const char *, TBorderStyle> lineNames[] = {
        {"thin", TBorderStyle::Thin}, {"medium", TBorderStyle::Medium}, {"dashed", TBorderStyle::Dashed},
        {"dotted", TBorderStyle::Dotted}, {"thick", TBorderStyle::Thick}, {"double", TBorderStyle::Double},
        {"hair", TBorderStyle::Hair}, {"mediumDashed", TBorderStyle::MediumDashed},
        {"dashDot", TBorderStyle::DashDot}, {"mediumDashDot", TBorderStyle::MediumDashDot},
        {"dashDotDot", TBorderStyle::DashDotDot}, {"mediumDashDotDot", TBorderStyle::MediumDashDotDot},
        {"slantDashDot", TBorderStyle::SlantDashDot}};
    auto line = [&](const pugi::xml_node &edge) {
        TBorderLine result;
        const char *style = edge.attribute("style").value();
        for (const auto &[text, value] : lineNames)
            if (std::strcmp(style, text) == 0)
                result.style = value;
        if (result.style != TBorderStyle::None)
            result.color = styles.Color(Child(edge, "color"));
        return result;
    };
    std::vector<std::array<TBorderLine, BorderEdgeCount>> borders;
    ForChildren(Child(root, "borders"), "border", [&](const pugi::xml_node &b) {
        std::array<TBorderLine, BorderEdgeCount> edges;
        edges[BorderLeft] = line(Child(b, "left") ? Child(b, "left") : Child(b, "start"));
        edges[BorderRight] = line(Child(b, "right") ? Child(b, "right") : Child(b, "end"));
        edges[BorderTop] = line(Child(b, "top"));
        edges[BorderBottom] = line(Child(b, "bottom"));
        borders.push_back(edges);
    });

    static const std::pair<const char *, THAlign> hNames[] = {
        {"left", THAlign::Left}, {"center", THAlign::Center}, {"right", THAlign::Right}, {"fill", THAlign::Fill},
        {"justify", THAlign::Justify}, {"centerContinuous", THAlign::CenterAcross},
        {"distributed", THAlign::Distributed}};
    static const std::pair<const char *, TVAlign> vNames[] = {
        {"top", TVAlign::Top}, {"center", TVAlign::Center}, {"justify", TVAlign::Justify},
        {"distributed", TVAlign::Distributed}};

    int xfIndex = 0;
    ForChildren(Child(root, "cellXfs"), "xf", [&](const pugi::xml_node &xf) {
        TCellStyle style;
        const int numFmtId = xf.attribute("numFmtId").as_int(0);
        const auto custom = numberFormats.find(numFmtId);
        style.numberFormat = custom != numberFormats.end() ? custom->second : BuiltinNumberFormat(numFmtId);
        if (style.numberFormat.compare(u"General", Qt::CaseInsensitive) == 0)
            style.numberFormat.clear();
        auto pick = [&](const char *attr, size_t count) {
            const int id = xf.attribute(attr).as_int(0);
            if (id < 0 || (count > 0 && size_t(id) >= count) || (count == 0 && id != 0))
                Fail(QStringLiteral("style %1 of %2 refers to %3 %4, which does not exist")
                         .arg(xfIndex).arg(name, QString::fromLatin1(attr)).arg(id));
            return size_t(id);
        };
        if (!fonts.empty()) {
            const TCellStyle &font = fonts[pick("fontId", fonts.size())];
            style.fontName = font.fontName;
            style.fontSize = font.fontSize;
            style.bold = font.bold;
            style.italic = font.italic;
            style.underline = font.underline;
            style.strikeout = font.strikeout;
            style.fontColor = font.fontColor;
        }
        if (!fills.empty())
            style.fillColor = fills[pick("fillId", fills.size())];
        if (!borders.empty()) {
            const auto &edges = borders[pick("borderId", borders.size())];
            std::copy(edges.begin(), edges.end(), style.borders);
        }
        if (const pugi::xml_node align = Child(xf, "alignment")) {
            for (const auto &[text, value] : hNames)
                if (std::strcmp(align.attribute("horizontal").value(), text) == 0)
                    style.hAlign = value;
            for (const auto &[text, value] : vNames)
                if (std::strcmp(align.attribute("vertical").value(), text) == 0)
                    style.vAlign = value;
            style.wrap = AttrBool(align.attribute("wrapText"));
            style.indent = align.attribute("indent").as_int(0);
            style.rotation = align.attribute("textRotation").as_int(0);
            if (style.rotation > 90 && style.rotation <= 180)
                style.rotation = 90 - style.rotation;
        }
        m_xfStyles.push_back(book.Styles().Intern(style));
        m_xfDates.push_back(IsDateFormat(style.numberFormat));
        ++xfIndex;
    });
    if (m_xfStyles.empty()) {
        m_xfStyles = {0};
        m_xfDates = {false};
    }
}

void TXlsxReader::ReadSheet(const QString &name, TWorksheet &sheet)
{
    pugi::xml_document doc;
    Parse(name, Entry(name, true), doc);
    const pugi::xml_node root = doc.document_element();
    if (!Is(root, "worksheet"))
        Fail(QStringLiteral("the part %1 of sheet \"%2\" is no worksheet").arg(name, sheet.Name()));
    m_shared.clear();

    const pugi::xml_node format = Child(root, "sheetFormatPr");
    if (pugi::xml_attribute h = format.attribute("defaultRowHeight"))
        sheet.SetDefaultRowHeight(AttrDouble(h, 15));
    if (pugi::xml_attribute w = format.attribute("defaultColWidth"))
        sheet.SetDefaultColumnWidth(FileWidthToCharacters(AttrDouble(w, 9.140625)));

    ReadPageSetup(root, sheet);

    ForChildren(Child(root, "cols"), "col", [&](const pugi::xml_node &col) {
        const int first = col.attribute("min").as_int(0);
        const int last = std::min(col.attribute("max").as_int(first), XlsMaxColumns);
        if (first < 1 || first > XlsMaxColumns || last < first)
            Fail(QStringLiteral("sheet \"%1\": a column entry has the invalid span %2..%3")
                     .arg(sheet.Name()).arg(first).arg(last));
        const int style = col.attribute("style").as_int(0);
        if (style < 0 || size_t(style) >= m_xfStyles.size())
            Fail(QStringLiteral("sheet \"%1\": column %2 has the style index %3, out of range")
                     .arg(sheet.Name()).arg(first).arg(style));
        const pugi::xml_attribute width = col.attribute("width");
        const bool hidden = AttrBool(col.attribute("hidden")) || (width && AttrDouble(width, 1) == 0);
        for (int c = first; c <= last; ++c) {
            TWorksheet::TColumnData &column = sheet.ColumnFor(c);
            // A hidden column's width may read 0; shown again it takes the default.
            if (width && AttrDouble(width, 0) > 0)
                column.width = std::clamp(FileWidthToCharacters(AttrDouble(width, 9.140625)), 0.0, 255.0);
            column.hidden = hidden;
            column.style = uint32_t(m_xfStyles[size_t(style)]);
        }
    });

    // The sheet keeps a row's cells side by side up to its last one: a few
    // cells far to the right of many rows would take room out of all
    // proportion to the file. Such a sheet is refused.
    size_t cellCount = 0;
    size_t room = 0;
    int rowNumber = 0;
    ForChildren(Child(root, "sheetData"), "row", [&](const pugi::xml_node &row) {
        rowNumber = row.attribute("r").as_int(rowNumber + 1);
        if (rowNumber < 1 || rowNumber > XlsMaxRows)
            Fail(QStringLiteral("sheet \"%1\": row number %2 is out of range").arg(sheet.Name()).arg(rowNumber));
        if (pugi::xml_attribute ht = row.attribute("ht")) {
            const double height = AttrDouble(ht, -1);
            if (height > 0)
                sheet.RowFor(rowNumber).height = float(std::min(height, 409.0));
        }
        if (AttrBool(row.attribute("hidden")))
            sheet.RowFor(rowNumber).hidden = true;
        int colNumber = 0;
        auto rowLength = [&] {
            return rowNumber <= sheet.RowCount() ? size_t(sheet.RowWidth(sheet.m_rows[size_t(rowNumber - 1)])) : size_t(0);
        };
        ForChildren(row, "c", [&](const pugi::xml_node &cell) {
            if (pugi::xml_attribute r = cell.attribute("r")) {
                TCellRange at;
                if (!TryParseRange(Text(r), &at) || at.row1 != at.row2 || at.col1 != at.col2)
                    Fail(QStringLiteral("sheet \"%1\": \"%2\" is no cell address").arg(sheet.Name(), Text(r)));
                if (at.row1 != rowNumber)
                    Fail(QStringLiteral("sheet \"%1\": cell %2 stands in row %3").arg(sheet.Name(), Text(r)).arg(rowNumber));
                colNumber = at.col1;
            } else {
                ++colNumber;
            }
            if (colNumber > XlsMaxColumns)
                Fail(QStringLiteral("sheet \"%1\": row %2 has more than %3 columns")
                         .arg(sheet.Name()).arg(rowNumber).arg(XlsMaxColumns));
            const size_t before = rowLength();
            ReadCell(cell, rowNumber, colNumber, sheet);
            ++cellCount;
            room += rowLength() - before;
            if (room > MaxRoomPerCell * cellCount + MaxRoomAtLeast)
                Fail(QStringLiteral("sheet \"%1\": the cells lie too far apart to be held (%2 cells would take "
                                    "room for %3, at cell %4)")
                         .arg(sheet.Name()).arg(cellCount).arg(room).arg(CellName(rowNumber, colNumber)));
        });
    });

    ForChildren(Child(root, "mergeCells"), "mergeCell", [&](const pugi::xml_node &merge) {
        TCellRange range;
        if (!TryParseRange(Text(merge.attribute("ref")), &range))
            Fail(QStringLiteral("sheet \"%1\": \"%2\" is no merged range").arg(sheet.Name(), Text(merge.attribute("ref"))));
        sheet.AddMerge(range, false);
    });
}

void TXlsxReader::ReadCell(const pugi::xml_node &node, int row, int col, TWorksheet &sheet)
{
    const QString where = QStringLiteral("sheet \"%1\", cell %2").arg(sheet.Name(), CellName(row, col));
    const int xf = node.attribute("s").as_int(0);
    if (xf < 0 || size_t(xf) >= m_xfStyles.size())
        Fail(QStringLiteral("%1: style index %2 out of range (the file has %3 styles)")
                 .arg(where).arg(xf).arg(m_xfStyles.size()));
    TWorksheet::TCellData &cell = sheet.CellFor(row, col);
    sheet.SetCellKind(cell, TCellKind::Empty);
    cell.style = uint32_t(m_xfStyles[size_t(xf)]);
    TStringPool &pool = sheet.Workbook()->Strings();

    const char *type = node.attribute("t").value();
    const pugi::xml_node value = Child(node, "v");
    const char *v = value.child_value();

    if (const pugi::xml_node f = Child(node, "f")) {
        const char *kind = f.attribute("t").value();
        QString text = QString::fromUtf8(f.child_value());
        if (std::strcmp(kind, "shared") == 0) {
            const QString si = Text(f.attribute("si"));
            if (!text.isEmpty()) {
                m_shared[si] = {row, col, text};
            } else {
                const auto master = m_shared.constFind(si);
                if (master != m_shared.constEnd())
                    text = ShiftFormula(master->text, row - master->row, col - master->col);
            }
        }
        if (!text.isEmpty() && std::strcmp(kind, "dataTable") != 0) {
            TXlsError error;
            if (ErrorFromText(text, &error)) {
                sheet.SetCellKind(cell, TCellKind::Error);
                cell.index = uint32_t(error);
            } else {
                sheet.SetCellKind(cell, TCellKind::Formula);
                cell.index = pool.Add(text.startsWith(u'=') ? text : u'=' + text);
            }
            return;
        }
    }

    if (std::strcmp(type, "inlineStr") == 0) {
        const QString text = StringItem(Child(node, "is"));
        if (!text.isEmpty()) {
            sheet.SetCellKind(cell, TCellKind::Text);
            cell.index = pool.Add(text.left(XlsMaxTextLength));
        }
        return;
    }
    if (!value)
        return;
    if (std::strcmp(type, "s") == 0) {
        const long long index = value.text().as_llong(-1);
        if (index < 0 || size_t(index) >= m_strings.size())
            Fail(QStringLiteral("%1: shared string %2 does not exist").arg(where).arg(index));
        const QString &text = m_strings[size_t(index)];
        if (!text.isEmpty()) {
            sheet.SetCellKind(cell, TCellKind::Text);
            cell.index = pool.Add(text.left(XlsMaxTextLength));
        }
        return;
    }
    if (std::strcmp(type, "str") == 0) {
        const QString text = DecodeEscapes(QString::fromUtf8(v));
        if (!text.isEmpty()) {
            sheet.SetCellKind(cell, TCellKind::Text);
            cell.index = pool.Add(text.left(XlsMaxTextLength));
        }
        return;
    }
    if (std::strcmp(type, "b") == 0) {
        sheet.SetCellKind(cell, TCellKind::Boolean);
        cell.index = std::strcmp(v, "1") == 0 || std::strcmp(v, "true") == 0 ? 1 : 0;
        return;
    }
    if (std::strcmp(type, "e") == 0) {
        TXlsError error = TXlsError::NA;
        ErrorFromText(QString::fromUtf8(v), &error);
        sheet.SetCellKind(cell, TCellKind::Error);
        cell.index = uint32_t(error);
        return;
    }
    if (std::strcmp(type, "d") == 0) {
        const QDateTime when = QDateTime::fromString(QString::fromUtf8(v), Qt::ISODateWithMs);
        if (!when.isValid())
            Fail(QStringLiteral("%1: \"%2\" is no date").arg(where, QString::fromUtf8(v)));
        sheet.SetCellKind(cell, TCellKind::Date);
        cell.number = DateTimeToSerial(when);
        return;
    }
    if (*type && std::strcmp(type, "n") != 0)
        Fail(QStringLiteral("%1: unknown cell type \"%2\"").arg(where, QString::fromUtf8(type)));
    double number = 0;
    if (!ParseDouble(v, &number) || !std::isfinite(number))
        Fail(QStringLiteral("%1: \"%2\" is not a number").arg(where, QString::fromUtf8(v)));
    if (m_xfDates[size_t(xf)]) {
        sheet.SetCellKind(cell, TCellKind::Date);
        cell.number = m_date1904 ? number + 1462 : number;
        return;
    }
    sheet.SetCellKind(cell, TCellKind::Number);
    cell.number = number;
}
