/*
 * Builds worksheets from a line-based text template: bracketed section headers decide how the
 * following lines are read, as key = value pairs, column and row sizes, merges or cell lines.
 * TSourceReader walks the lines in order and writes each one into the sheet at once. Later lines
 * therefore override earlier ones, a style must be defined above any line that uses it, and each
 * page key reads the page setup and writes it back. Styles live only in the reader until a cell
 * line interns them into the workbook's style table. The first bad line throws EWorkbookError
 * naming the origin and line.
 */
#include "xls/TemplateSource.h"

#include "xls/FormulaRefs.h"
#include "xls/Workbook.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Most cells one [cells] line may fill with a value or format.
constexpr qint64 MaxCellsPerLine = 100000;

class TSourceReader {
public:
    TSourceReader(TWorksheet &sheet, const QString &origin) : m_sheet(sheet), m_origin(origin) {}

    void Read(const QString &text)
    {
        // Splitting on "\n" and chopping a trailing "\r" reads LF and CRLF files alike; m_line is
        // 1-based for messages.
        const QStringList lines = text.split(u'\n');
        for (int i = 0; i < lines.size(); ++i) {
            m_line = i + 1;
            QString line = lines[i];
            if (line.endsWith(u'\r'))
                line.chop(1);
            const QString trimmed = line.trimmed();
            if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
                continue;
            // A header is a whole trimmed line in brackets; a cell line such as "A1:F1 [title]"
            // starts with an address, so it is not taken for one.
            if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
                Section(trimmed.mid(1, trimmed.size() - 2).simplified());
                continue;
            }
            Entry(trimmed);
        }
    }

private:
    [[noreturn]] void Fail(const QString &what) const
    {
        // Fail always throws, which is why callers carry on after it without returning.
        throw EWorkbookError(QStringLiteral("%1:%2: %3").arg(m_origin).arg(m_line).arg(what));
    }

    void Section(const QString &header)
    {
        // The section kind is matched in lower case, while a style name is kept as written and
        // must be one word: "[style]" alone fails.
        const QString kind = header.section(u' ', 0, 0).toLower();
        if (kind == u"style") {
            m_styleName = header.section(u' ', 1).trimmed();
            if (m_styleName.isEmpty() || m_styleName.contains(u' '))
                Fail(QStringLiteral("a style section needs one name: [style NAME]"));
            if (m_styles.contains(m_styleName))
                Fail(QStringLiteral("style \"%1\" is defined twice").arg(m_styleName));
            // The empty style is registered at once, so the section's keys write into it and a
            // base line naming this same style is caught.
            m_styles.insert(m_styleName, TCellStyle());
        } else if (kind != u"sheet" && kind != u"page" && kind != u"columns" && kind != u"rows" && kind != u"merges"
                   && kind != u"cells") {
            Fail(QStringLiteral("unknown section [%1]").arg(header));
        } else if (header.contains(u' ')) {
            Fail(QStringLiteral("section [%1] takes no name").arg(kind));
        }
        // Sections other than style may repeat; their entries simply add to the sheet.
        m_section = kind;
    }

    void Entry(const QString &line)
    {
        // Lines before the first header are refused.
        if (m_section.isEmpty())
            Fail(QStringLiteral("a line outside any section"));
        if (m_section == u"merges") {
            m_sheet.Merge(Range(line));
            return;
        }
        if (m_section == u"cells") {
            Cell(line);
            return;
        }
        // The line is split at the first "=", so a value may itself contain "=".
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            Fail(QStringLiteral("expected \"key = value\""));
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        // Keys of style, sheet and page sections match in any case; column and row keys are
        // addresses and pass unchanged. The last branch is the rows section, the only kind left.
        if (m_section == u"style")
            StyleKey(m_styles[m_styleName], key.toLower(), value);
        else if (m_section == u"sheet")
            SheetKey(key.toLower(), value);
        else if (m_section == u"page")
            PageKey(key.toLower(), value);
        else if (m_section == u"columns")
            ColumnEntry(key, value);
        else
            RowEntry(key, value);
    }

    TCellRange Range(const QString &text) const
    {
        TCellRange range;
        if (!TryParseRange(text, &range))
            Fail(QStringLiteral("\"%1\" is no cell or range address").arg(text));
        return range;
    }

    double Number(const QString &text) const
    {
        bool ok = false;
        // The C locale makes "." the decimal mark whatever the system locale: "12.5" reads, "12,5"
        // fails.
        const double value = QLocale::c().toDouble(text, &ok);
        if (!ok)
            Fail(QStringLiteral("\"%1\" is not a number").arg(text));
        return value;
    }

    uint32_t Color(const QString &text) const
    {
        bool ok = false;
        // Only "#" followed by six hex digits is accepted, so "#FFF" and "FF0000" fail.
        const uint32_t rgb = text.startsWith(u'#') && text.size() == 7 ? text.mid(1).toUInt(&ok, 16) : 0;
        if (!ok)
            Fail(QStringLiteral("\"%1\" is no colour; write #RRGGBB").arg(text));
        return MakeColor(rgb);
    }

    TBorderStyle BorderLine(const QString &name) const
    {
        static const QHash<QString, TBorderStyle> lines = {
            {QStringLiteral("none"), TBorderStyle::None}, {QStringLiteral("thin"), TBorderStyle::Thin},
            {QStringLiteral("medium"), TBorderStyle::Medium}, {QStringLiteral("thick"), TBorderStyle::Thick},
            {QStringLiteral("dashed"), TBorderStyle::Dashed}, {QStringLiteral("dotted"), TBorderStyle::Dotted},
            {QStringLiteral("double"), TBorderStyle::Double}, {QStringLiteral("hair"), TBorderStyle::Hair}};
        const auto found = lines.constFind(name.toLower());
        if (found == lines.constEnd())
            Fail(QStringLiteral("unknown border line \"%1\"").arg(name));
        return *found;
    }

    void StyleKey(TCellStyle &style, const QString &key, const QString &value)
    {
        if (key == u"base") {
            // A style cannot be based on itself; since styles are registered when their section
            // opens, only those defined above qualify.
            if (!m_styles.contains(value) || value == m_styleName)
                Fail(QStringLiteral("base style \"%1\" is not defined above").arg(value));
            // The base replaces the whole style, so keys written above the base line are lost;
            // base must come first for the style to extend it.
            style = m_styles.value(value);
        } else if (key == u"font") {
            const QStringList parts = value.split(u',');
            if (parts.size() < 2)
                Fail(QStringLiteral("font needs a name and a size: font = Arial, 10, bold"));
            style.fontName = parts[0].trimmed();
            style.fontSize = Number(parts[1].trimmed());
            // Each font line resets all four flags, so flags from a base style survive only if
            // repeated. Flags match in lower case only.
            style.bold = style.italic = style.underline = style.strikeout = false;
            const QStringList flags = parts.size() > 2 ? parts[2].simplified().split(u' ', Qt::SkipEmptyParts) : QStringList();
            for (const QString &flag : flags) {
                if (flag == u"bold") style.bold = true;
                else if (flag == u"italic") style.italic = true;
                else if (flag == u"underline") style.underline = true;
                else if (flag == u"strike") style.strikeout = true;
                else Fail(QStringLiteral("unknown font flag \"%1\"").arg(flag));
            }
        } else if (key == u"color") {
            style.fontColor = Color(value);
        } else if (key == u"fill") {
            style.fillColor = value == u"none" ? ColorAuto : Color(value);
        } else if (key == u"border") {
            for (const QString &part : value.split(u',', Qt::SkipEmptyParts)) {
                const QStringList words = part.simplified().split(u' ');
                if (words.size() != 2)
                    Fail(QStringLiteral("border entries read \"edge line\", e.g. \"top medium\""));
                const TBorderStyle line = BorderLine(words[1]);
                const QString edge = words[0].toLower();
                // Entries apply left to right: "all thin, top thick" leaves three thin edges and a
                // thick top.
                if (edge == u"all") {
                    for (TBorderLine &b : style.borders)
                        b.style = line;
                    continue;
                }
                const int index = edge == u"left" ? BorderLeft : edge == u"top" ? BorderTop
                                  : edge == u"bottom" ? BorderBottom : edge == u"right" ? BorderRight : -1;
                if (index < 0)
                    Fail(QStringLiteral("unknown border edge \"%1\"").arg(words[0]));
                style.borders[index].style = line;
            }
        } else if (key == u"border-color") {
            for (TBorderLine &b : style.borders)
                b.color = Color(value);
        } else if (key == u"align") {
            static const QHash<QString, THAlign> names = {
                {QStringLiteral("general"), THAlign::General}, {QStringLiteral("left"), THAlign::Left},
                {QStringLiteral("center"), THAlign::Center}, {QStringLiteral("right"), THAlign::Right},
                {QStringLiteral("fill"), THAlign::Fill}, {QStringLiteral("justify"), THAlign::Justify},
                {QStringLiteral("center-across"), THAlign::CenterAcross},
                {QStringLiteral("distributed"), THAlign::Distributed}};
            // Alignment names match exactly, in lower case; "Center" fails.
            if (!names.contains(value))
                Fail(QStringLiteral("unknown alignment \"%1\"").arg(value));
            style.hAlign = names.value(value);
        } else if (key == u"valign") {
            static const QHash<QString, TVAlign> names = {
                {QStringLiteral("bottom"), TVAlign::Bottom}, {QStringLiteral("top"), TVAlign::Top},
                {QStringLiteral("center"), TVAlign::Center}, {QStringLiteral("justify"), TVAlign::Justify},
                {QStringLiteral("distributed"), TVAlign::Distributed}};
            if (!names.contains(value))
                Fail(QStringLiteral("unknown vertical alignment \"%1\"").arg(value));
            style.vAlign = names.value(value);
        } else if (key == u"wrap") {
            if (value != u"yes" && value != u"no")
                Fail(QStringLiteral("wrap is \"yes\" or \"no\""));
            style.wrap = value == u"yes";
        } else if (key == u"format") {
            // General, in any case, is stored as the empty code.
            style.numberFormat = value.compare(u"General", Qt::CaseInsensitive) == 0 ? QString() : value;
        } else if (key == u"indent") {
            // Indent and rotation go through Number and are truncated: "2.7" gives 2.
            style.indent = int(Number(value));
        } else if (key == u"rotation") {
            style.rotation = int(Number(value));
        } else {
            Fail(QStringLiteral("unknown style key \"%1\"").arg(key));
        }
    }

    void SheetKey(const QString &key, const QString &value)
    {
        if (key == u"default-row-height")
            m_sheet.SetDefaultRowHeight(Number(value));
        else if (key == u"default-column-width")
            m_sheet.SetDefaultColumnWidth(Number(value));
        else
            Fail(QStringLiteral("unknown sheet key \"%1\"").arg(key));
    }

    void PageKey(const QString &key, const QString &value)
    {
        // Each key reads the current page setup, changes one field and writes it back, so page
        // keys build up over the section.
        TPageSetup page = m_sheet.PageSetup();
        if (key == u"orientation") {
            if (value.compare(u"landscape", Qt::CaseInsensitive) == 0)
                page.orientation = TPageOrientation::Landscape;
            else if (value.compare(u"portrait", Qt::CaseInsensitive) == 0)
                page.orientation = TPageOrientation::Portrait;
            else
                Fail(QStringLiteral("orientation is \"portrait\" or \"landscape\", not \"%1\"").arg(value));
        } else if (key == u"paper") {
            page.paperSize = PaperCode(value);
        } else if (key == u"fit-to-width" || key == u"fit-to-height") {
            const int pages = WholeNumber(value, 0, 32767);
            (key == u"fit-to-width" ? page.fitToWidth : page.fitToHeight) = pages;
            // Either fit key turns fitting on; the other direction keeps its value, 1 unless set,
            // and 0 leaves it free.
            page.fitToPage = true;
        } else if (key == u"repeat-rows") {
            TCellRange range;
            // A single row "3" is read as "3:3".
            const QString rows = value.contains(u':') ? value : value + u':' + value;
            if (!TryParseRange(rows, &range) || !range.IsWholeRows())
                Fail(QStringLiteral("\"%1\" names no rows").arg(value));
            page.repeatFirstRow = range.row1;
            page.repeatLastRow = range.row2;
        } else if (key == u"break-before") {
            // Each break-before line replaces the whole list; rows are sorted and duplicates
            // dropped, so "10, 5, 10" gives 5 and 10.
            page.rowBreaks.clear();
            for (const QString &row : value.split(u',', Qt::SkipEmptyParts))
                page.rowBreaks.push_back(WholeNumber(row.trimmed(), 2, 1048576));
            std::sort(page.rowBreaks.begin(), page.rowBreaks.end());
            page.rowBreaks.erase(std::unique(page.rowBreaks.begin(), page.rowBreaks.end()), page.rowBreaks.end());
        } else {
            Fail(QStringLiteral("unknown page key \"%1\"").arg(key));
        }
        m_sheet.SetPageSetup(page);
    }

    // A paper by name (A3, A4, A5, Letter, Legal) or by the spreadsheet's code.
    int PaperCode(const QString &value) const
    {
        static const struct {
            const char16_t *Name;
            int Code;
        } papers[] = {{u"letter", 1}, {u"legal", 5}, {u"a3", 8}, {u"a4", 9}, {u"a5", 11}};
        for (const auto &paper : papers)
            if (value.compare(QStringView(paper.Name), Qt::CaseInsensitive) == 0)
                return paper.Code;
        // Anything that is not a known name must be a code from 1 to 255.
        return WholeNumber(value, 1, 255);
    }

    int WholeNumber(const QString &value, int low, int high) const
    {
        bool ok = false;
        const int number = value.toInt(&ok);
        if (!ok || number < low || number > high)
            Fail(QStringLiteral("\"%1\" is no whole number from %2 to %3").arg(value).arg(low).arg(high));
        return number;
    }

    // "A = 12", "B:D = 20", "H = 0" (hidden), "E = 10 hidden".
    void ColumnEntry(const QString &key, const QString &value)
    {
        TCellRange range;
        // A single column "B" becomes "B:B", so one range parser handles both forms.
        const QString columns = key.contains(u':') ? key : key + u':' + key;
        if (!TryParseRange(columns, &range) || !range.IsWholeColumns())
            Fail(QStringLiteral("\"%1\" names no columns").arg(key));
        // The value's first word is the width; an empty value fails in Number. "hidden" only ever
        // hides: a later entry without it does not show the column again.
        const QStringList words = value.simplified().split(u' ');
        const double width = Number(words[0]);
        const bool hidden = words.size() > 1 && words[1] == u"hidden";
        if (words.size() > 2 || (words.size() == 2 && !hidden))
            Fail(QStringLiteral("a column entry reads \"WIDTH\" or \"WIDTH hidden\""));
        for (int c = range.col1; c <= range.col2; ++c) {
            m_sheet.SetColumnWidth(c, width);
            if (hidden)
                m_sheet.SetColumnHidden(c, true);
        }
    }

    // "7 = 30", "5:6 = 20", "9 = 0" (hidden), "9 = 15 hidden".
    void RowEntry(const QString &key, const QString &value)
    {
        TCellRange range;
        const QString rows = key.contains(u':') ? key : key + u':' + key;
        if (!TryParseRange(rows, &range) || !range.IsWholeRows())
            Fail(QStringLiteral("\"%1\" names no rows").arg(key));
        // As for columns: the first word is the height, and a second word may only be "hidden",
        // which never unhides.
        const QStringList words = value.simplified().split(u' ');
        const double height = Number(words[0]);
        const bool hidden = words.size() > 1 && words[1] == u"hidden";
        if (words.size() > 2 || (words.size() == 2 && !hidden))
            Fail(QStringLiteral("a row entry reads \"HEIGHT\" or \"HEIGHT hidden\""));
        for (int r = range.row1; r <= range.row2; ++r) {
            m_sheet.SetRowHeight(r, height);
            if (hidden)
                m_sheet.SetRowHidden(r, true);
        }
    }

    // "A1 [style] = value", "A1 = value", "A1:F1 [style]".
    void Cell(const QString &line)
    {
        // Group 1 is the address, group 2 an optional style name in brackets, group 3 an "=" that
        // introduces the value; whatever follows the match is the value.
        static const QRegularExpression head(QStringLiteral("^([$A-Za-z0-9:]+)\\s*(?:\\[([^\\]]*)\\])?\\s*(=)?"));
        const QRegularExpressionMatch match = head.match(line);
        if (!match.hasMatch() || match.capturedLength(0) == 0)
            Fail(QStringLiteral("a cell line reads \"A1 [style] = value\""));
        const TCellRange range = Range(match.captured(1));
        // Whole columns and rows take a format as columns and rows do; a
        // value or the format of a plain range goes into every cell.
        const qint64 cells = qint64(range.row2 - range.row1 + 1) * (range.col2 - range.col1 + 1);
        const bool whole = range.IsWholeColumns() || range.IsWholeRows();
        const QString rest = line.mid(match.capturedEnd(0));
        const bool fills = match.hasCaptured(3) && !rest.trimmed().isEmpty();
        // A style-only line on whole rows or columns passes at any size; a line with a value, or
        // any plain range, is held to MaxCellsPerLine cells.
        if (cells > MaxCellsPerLine && (fills || !whole))
            Fail(QStringLiteral("\"%1\" holds %2 cells; a cell line fills at most %3")
                     .arg(match.captured(1)).arg(cells).arg(MaxCellsPerLine));
        // Text after the address without "=" is refused, so "A1 hello" fails.
        if (!match.hasCaptured(3) && !rest.trimmed().isEmpty())
            Fail(QStringLiteral("expected \"=\" before the value"));
        if (match.hasCaptured(2)) {
            const QString name = match.captured(2).trimmed();
            if (!m_styles.contains(name))
                Fail(QStringLiteral("style \"%1\" is not defined").arg(name));
            // The style is set before any value, on the whole range at once, through the
            // workbook's style table.
            m_sheet.SetStyleIndex({range}, m_sheet.Workbook()->Styles().Intern(m_styles.value(name)));
        }
        if (!match.hasCaptured(3))
            return;
        const QString value = rest.trimmed();
        // An "=" with nothing after it sets only the style.
        if (value.isEmpty())
            return;
        // Each cell gets the value with its offset from the range's top-left corner, so "A1:A3 =
        // =B1*2" writes =B1*2, =B2*2 and =B3*2.
        for (int r = range.row1; r <= range.row2; ++r)
            for (int c = range.col1; c <= range.col2; ++c)
                Value(r, c, value, r - range.row1, c - range.col1);
    }

    void Value(int row, int col, const QString &value, int dRows, int dCols)
    {
        // The tests run in a fixed order: formula, quoted text, number, TRUE or FALSE, date,
        // error, then plain text for anything else, so "true" and "12abc" stay texts.
        if (value.startsWith(u'=')) {
            m_sheet.SetFormula(row, col, ShiftFormula(value, dRows, dCols));
            return;
        }
        if (value.startsWith(u'"')) {
            m_sheet.SetValue(row, col, Quoted(value));
            return;
        }
        // The pattern accepts "5.", ".5" and "1e5" with an optional sign; Number still checks the
        // parse.
        static const QRegularExpression number(QStringLiteral("^[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?$"));
        if (number.match(value).hasMatch()) {
            m_sheet.SetValue(row, col, Number(value));
            return;
        }
        if (value == u"TRUE" || value == u"FALSE") {
            m_sheet.SetValue(row, col, value == u"TRUE");
            return;
        }
        if (value.startsWith(u"date ")) {
            const QString text = value.mid(5).trimmed();
            // A full date and time is tried first, then a date alone at midnight.
            QDateTime when = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!when.isValid())
                when = QDateTime(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
            if (!when.isValid())
                Fail(QStringLiteral("\"%1\" is no date; write date YYYY-MM-DD [HH:MM:SS]").arg(text));
            // A value at midnight is stored as a date without a time.
            if (when.time() == QTime(0, 0))
                m_sheet.SetValue(row, col, when.date());
            else
                m_sheet.SetValue(row, col, when);
            return;
        }
        if (value.startsWith(u"error ")) {
            TXlsError error;
            if (!ErrorFromText(value.mid(6).trimmed(), &error))
                Fail(QStringLiteral("\"%1\" is no error value").arg(value.mid(6).trimmed()));
            m_sheet.SetValue(row, col, QVariant::fromValue(error));
            return;
        }
        m_sheet.SetValue(row, col, value);
    }

    QString Quoted(const QString &value) const
    {
        if (value.size() < 2 || !value.endsWith(u'"'))
            Fail(QStringLiteral("a quoted text must end with \""));
        QString text;
        for (qsizetype i = 1; i < value.size() - 1; ++i) {
            QChar ch = value[i];
            // A backslash escapes the next character: "\n" and "\t" give a line break and a tab,
            // and any other character is kept as itself, so "\"" is a quote. A backslash just
            // before the closing quote stays a backslash.
            if (ch == u'\\' && i + 1 < value.size() - 1) {
                const QChar next = value[++i];
                ch = next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t') : next;
            } else if (ch == u'"') {
                // An unescaped quote inside the text fails.
                Fail(QStringLiteral("a quote inside a quoted text is written \\\""));
            }
            text += ch;
        }
        return text;
    }

    TWorksheet &m_sheet;
    QString m_origin;
    int m_line = 0;
    QString m_section;
    QString m_styleName;
    QHash<QString, TCellStyle> m_styles;
};

} // namespace

void ReadTemplateSource(const QString &text, TWorksheet &sheet, const QString &origin)
{
    // A fresh reader per call means styles defined in one source are not seen by another.
    TSourceReader(sheet, origin).Read(text);
}

std::unique_ptr<TWorkbook> CompileTemplateSources(const QStringList &files)
{
    auto book = std::make_unique<TWorkbook>();
    for (const QString &file : files) {
        QFile source(file);
        // Files are read in the given order, one sheet each; the first failure throws, and the
        // unique_ptr frees the partly built workbook.
        if (!source.open(QIODevice::ReadOnly))
            throw EWorkbookError(QStringLiteral("CompileTemplateSources: cannot read %1: %2").arg(file, source.errorString()));
        // The sheet name is the file name without its last suffix: "report.main.tpl" gives
        // "report.main".
        const QString name = QFileInfo(file).completeBaseName();
        const QString problem = TWorkbook::SheetNameProblem(name);
        if (!problem.isEmpty())
            throw EWorkbookError(QStringLiteral("%1: %2").arg(file, problem));
        if (book->FindSheet(name))
            throw EWorkbookError(QStringLiteral("%1: a sheet \"%2\" comes from two sources").arg(file, name));
        // The content is decoded as UTF-8.
        ReadTemplateSource(QString::fromUtf8(source.readAll()), *book->AddSheet(name), file);
    }
    return book;
}
