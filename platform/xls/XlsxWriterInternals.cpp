#include "xls/XlsxWriterInternals.h"

#include <QByteArray>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <stdio.h>

namespace {

void AppendCapitals(std::string &out, char *text, char *end)
{
    for (char *c = text; c != end; ++c)
        if (*c >= 'a' && *c <= 'z')
            *c = char(*c - 'a' + 'A');
    out.append(text, size_t(end - text));
}

} // namespace

void TXlsxSheetRows::AppendNumber(std::string &out, double value)
{
    char text[40];
    AppendCapitals(out, text, std::to_chars(text, text + sizeof text, value).ptr);
}

void TXlsxSheetRows::AppendLibraryNumber(std::string &out, double value)
{
    char text[40];
    AppendCapitals(out, text, std::to_chars(text, text + sizeof text, value, std::chars_format::general, 16).ptr);
}

bool TXlsxSheetRows::LibraryFits()
{
#if QEL_LXW_INTERNALS_KNOWN
    static const bool fits = lxw_version_id() >= QEL_LXW_FIRST_KNOWN_VERSION
                             && lxw_version_id() <= QEL_LXW_LAST_KNOWN_VERSION;
    return fits;
#else
    return false;
#endif
}

#if QEL_LXW_INTERNALS_KNOWN

namespace {

// Rows are handed to the file once this much is put together.
constexpr size_t kFlushBytes = size_t(1) << 20;

void Append(std::string &out, const char *text)
{
    out.append(text, std::strlen(text));
}

void AppendUnsigned(std::string &out, uint32_t value)
{
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, size_t(end - digits));
}

// Column letters as in "AB12".
void AppendColumn(std::string &out, lxw_col_t col)
{
    char letters[4];
    int n = 0;
    for (uint32_t c = uint32_t(col) + 1; c > 0; c = (c - 1) / 26)
        letters[n++] = char('A' + (c - 1) % 26);
    while (n > 0)
        out.push_back(letters[--n]);
}

// One byte of a text as the library writes it: markup characters as
// entities, control characters but tab and line feed as "_xHHHH_".
void AppendEscaped(std::string &out, unsigned char c)
{
    switch (c) {
    case '&': Append(out, "&amp;"); return;
    case '<': Append(out, "&lt;"); return;
    case '>': Append(out, "&gt;"); return;
    default: break;
    }
    if (c < 0x20 && c != '\t' && c != '\n') {
        char code[8];
        std::snprintf(code, sizeof code, "_x%04X_", unsigned(c));
        Append(out, code);
        return;
    }
    out.push_back(char(c));
}

// The text as UTF-8 with the library's escapes. The library takes a C
// string: the text ends at its first NUL, as the library would see it.
void AppendText(std::string &out, QStringView text)
{
    if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0)
        text = text.left(nul);
    const size_t start = out.size();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80) {
            AppendEscaped(out, (unsigned char)u);
        } else if (u < 0x800) {
            out.push_back(char(0xC0 | (u >> 6)));
            out.push_back(char(0x80 | (u & 0x3F)));
        } else if (!QChar::isSurrogate(u)) {
            out.push_back(char(0xE0 | (u >> 12)));
            out.push_back(char(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(char(0x80 | (u & 0x3F)));
        } else if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(u, text[++i].unicode());
            out.push_back(char(0xF0 | (code >> 18)));
            out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(char(0x80 | (code & 0x3F)));
        } else {
            // A lone surrogate: the text as Qt converts it, which is what
            // the library was given.
            out.resize(start);
            const QByteArray utf8 = text.toUtf8();
            for (const char c : utf8)
                AppendEscaped(out, (unsigned char)c);
            return;
        }
    }
}

// Element data as the library writes a formula and its text result: UTF-8
// with "&", "<" and ">" as entities, ending at the first NUL.
void AppendData(std::string &out, QStringView text)
{
    if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0)
        text = text.left(nul);
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '&': Append(out, "&amp;"); break;
        case '<': Append(out, "&lt;"); break;
        case '>': Append(out, "&gt;"); break;
        default: out.push_back(c); break;
        }
    }
}

// A formula as the library keeps it: without its leading "=".
QStringView FormulaBody(QStringView formula)
{
    return formula.startsWith(u'=') ? formula.mid(1) : formula;
}

bool IsCSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

int32_t XfIndex(lxw_format *format)
{
    return format ? lxw_format_get_xf_index(format) : 0;
}

} // namespace

TXlsxSheetRows::TXlsxSheetRows(lxw_worksheet *ws) : m_ws(ws)
{
    m_out.reserve(kFlushBytes + kFlushBytes / 4);
}


// The sheet's dimensions take in a written place, as the library's own
// check of each call does.
void TXlsxSheetRows::Touch(lxw_row_t row, lxw_col_t col)
{
    if (row < m_ws->dim_rowmin)
        m_ws->dim_rowmin = row;
    if (row > m_ws->dim_rowmax)
        m_ws->dim_rowmax = row;
    if (col < m_ws->dim_colmin)
        m_ws->dim_colmin = col;
    if (col > m_ws->dim_colmax)
        m_ws->dim_colmax = col;
}

void TXlsxSheetRows::BeginRow(lxw_row_t row, bool options, double height, bool hidden)
{
    m_row = row;
    m_options = options;
    m_height = LXW_DEF_ROW_HEIGHT;
    m_hidden = false;
    m_open = false;
    m_rowTextSize = int(std::to_chars(m_rowText, m_rowText + sizeof m_rowText, uint32_t(row) + 1).ptr - m_rowText);
    if (options) {
        // A height of 0 hides the row at the sheet's default height.
        m_height = height == 0 ? m_ws->default_row_height : height;
        m_hidden = hidden || height == 0;
        Touch(row, m_ws->dim_colmin != LXW_COL_MAX ? m_ws->dim_colmin : 0);
        // The library's row record marks a height other than the sheet's
        // default once and keeps the mark for all later rows: until then a
        // row is written at the sheet's default height, after it at its own
        // (the library's default for a row without a height).
        if (m_height != m_ws->default_row_height)
            m_ws->optimize_row->height_changed = LXW_TRUE;
    }
    if (!m_ws->optimize_row->height_changed)
        m_height = m_ws->default_row_height;
}

void TXlsxSheetRows::OpenRow()
{
    if (m_open)
        return;
    Append(m_out, "<row r=\"");
    m_out.append(m_rowText, size_t(m_rowTextSize));
    m_out.push_back('"');
    const bool custom = m_height != LXW_DEF_ROW_HEIGHT;
    if (custom) {
        Append(m_out, " ht=\"");
        AppendLibraryNumber(m_out, m_height);
        m_out.push_back('"');
    }
    if (m_hidden)
        Append(m_out, " hidden=\"1\"");
    if (custom)
        Append(m_out, " customHeight=\"1\"");
    m_out.push_back('>');
    m_open = true;
}

void TXlsxSheetRows::OpenCell(lxw_col_t col, lxw_format *format)
{
    Touch(m_row, col);
    OpenRow();
    if (!format && col < m_ws->col_formats_max)
        format = m_ws->col_formats[col];
    Append(m_out, "<c r=\"");
    AppendColumn(m_out, col);
    m_out.append(m_rowText, size_t(m_rowTextSize));
    m_out.push_back('"');
    if (const int32_t xf = XfIndex(format)) {
        Append(m_out, " s=\"");
        AppendUnsigned(m_out, uint32_t(xf));
        m_out.push_back('"');
    }
}

void TXlsxSheetRows::Number(lxw_col_t col, double value, lxw_format *format)
{
    OpenCell(col, format);
    Append(m_out, "><v>");
    AppendNumber(m_out, value);
    Append(m_out, "</v></c>");
}

void TXlsxSheetRows::Boolean(lxw_col_t col, bool value, lxw_format *format)
{
    OpenCell(col, format);
    Append(m_out, value ? " t=\"b\"><v>1</v></c>" : " t=\"b\"><v>0</v></c>");
}

void TXlsxSheetRows::Blank(lxw_col_t col, lxw_format *format)
{
    // A blank cell without a format of its own is no cell.
    if (!format)
        return;
    OpenCell(col, format);
    Append(m_out, "/>");
}

void TXlsxSheetRows::Text(lxw_col_t col, QStringView text, lxw_format *format)
{
    if (text.isEmpty() || text.front() == QChar(0)) {
        Blank(col, format);
        return;
    }
    OpenCell(col, format);
    Append(m_out, " t=\"inlineStr\"><is><t");
    // The text goes in first and the attribute before it when the text
    // begins or ends with white space.
    const size_t at = m_out.size();
    m_out.push_back('>');
    AppendText(m_out, text);
    if (m_out.size() > at + 1 && (IsCSpace(m_out[at + 1]) || IsCSpace(m_out.back())))
        m_out.insert(at, " xml:space=\"preserve\"");
    Append(m_out, "</t></is></c>");
}

void TXlsxSheetRows::Formula(lxw_col_t col, QStringView formula, double value, lxw_format *format)
{
    OpenCell(col, format);
    Append(m_out, "><f>");
    AppendData(m_out, FormulaBody(formula));
    Append(m_out, "</f><v>");
    AppendNumber(m_out, value);
    Append(m_out, "</v></c>");
}

void TXlsxSheetRows::FormulaText(lxw_col_t col, QStringView formula, QStringView value, lxw_format *format)
{
    OpenCell(col, format);
    Append(m_out, " t=\"str\"><f>");
    AppendData(m_out, FormulaBody(formula));
    Append(m_out, "</f><v>");
    AppendData(m_out, value);
    Append(m_out, "</v></c>");
}

void TXlsxSheetRows::EndRow()
{
    if (m_open)
        Append(m_out, "</row>");
    else if (m_options) {
        OpenRow();
        m_out.back() = '/';
        m_out.push_back('>');
    }
    m_open = false;
    if (m_out.size() >= kFlushBytes)
        Flush();
}

bool TXlsxSheetRows::Flush()
{
    if (!m_out.empty() && !m_failed) {
        errno = 0;
        m_failed = std::fwrite(m_out.data(), 1, m_out.size(), m_ws->file) != m_out.size();
        if (m_failed)
            m_error = errno != 0 ? errno : EIO;
    }
    m_out.clear();
    return !m_failed;
}

void TXlsxSheetRows::LibraryRow()
{
    lxw_worksheet_write_single_row(m_ws);
}

#else // another version of the library: its own calls write every row

TXlsxSheetRows::TXlsxSheetRows(lxw_worksheet *ws) : m_ws(ws) {}
void TXlsxSheetRows::BeginRow(lxw_row_t, bool, double, bool) {}
void TXlsxSheetRows::Number(lxw_col_t, double, lxw_format *) {}
void TXlsxSheetRows::Boolean(lxw_col_t, bool, lxw_format *) {}
void TXlsxSheetRows::Text(lxw_col_t, QStringView, lxw_format *) {}
void TXlsxSheetRows::Blank(lxw_col_t, lxw_format *) {}
void TXlsxSheetRows::Formula(lxw_col_t, QStringView, double, lxw_format *) {}
void TXlsxSheetRows::FormulaText(lxw_col_t, QStringView, QStringView, lxw_format *) {}
void TXlsxSheetRows::EndRow() {}
bool TXlsxSheetRows::Flush() { return true; }
void TXlsxSheetRows::LibraryRow() {}

#endif

namespace XlsxWriterInternals {

// The rows of a sheet written in constant memory go to a temporary file as
// they are finished, and the library checks none of those writes: a full disk
// or a file size limit would leave the sheet cut short and the save reported
// whole. The bytes of rows written so far, or -1 with errno saying why.
qint64 FlushedRowBytes([[maybe_unused]] lxw_worksheet *ws)
{
#if QEL_LXW_INTERNALS_KNOWN
    if (!TXlsxSheetRows::LibraryFits())
        return 0;
    FILE *rows = ws->file;
    if (!rows)
        return 0;
    if (std::fflush(rows) != 0 || std::ferror(rows)) {
        if (errno == 0)
            errno = EIO;
        return -1;
    }
    return qint64(ftello(rows));
#else
    return 0;   // the row file is the library's own
#endif
}

// The close copies a sheet's row file into the sheet in blocks of 4 KB, a
// read of the system each through the file's own buffer of that size: a
// large sheet's row file gets a buffer of 1 MB instead, set before anything
// is written to it. The buffer is the caller's to keep until the close.
std::unique_ptr<char[]> GiveLargeBuffer([[maybe_unused]] lxw_worksheet *ws, [[maybe_unused]] int rows)
{
#if QEL_LXW_INTERNALS_KNOWN
    constexpr int kLargeSheetRows = 4096;
    constexpr size_t kBufferBytes = size_t(1) << 20;
    if (rows < kLargeSheetRows || !TXlsxSheetRows::LibraryFits() || !ws->file)
        return {};
    auto buffer = std::make_unique<char[]>(kBufferBytes);
    if (std::setvbuf(ws->file, buffer.get(), _IOFBF, kBufferBytes) != 0)
        return {};
    return buffer;
#else
    return {};
#endif
}

// Drops a workbook whose save was cancelled, leaving no file of it open.
void DropWorkbook(lxw_workbook *lxw, [[maybe_unused]] const std::vector<lxw_worksheet *> &sheets)
{
#if QEL_LXW_INTERNALS_KNOWN
    if (TXlsxSheetRows::LibraryFits()) {
        // Freeing the workbook leaves the sheets' row files open.
        for (lxw_worksheet *ws : sheets) {
            if (ws->optimize_tmpfile)
                std::fclose(ws->optimize_tmpfile);
            ws->optimize_tmpfile = ws->file = nullptr;
        }
        lxw_workbook_free(lxw);
        return;
    }
#endif
    workbook_close(lxw);
}

} // namespace XlsxWriterInternals
