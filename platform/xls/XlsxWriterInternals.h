#pragma once
// All that the workbook writer knows of libxlsxwriter's private structures
// (of 1.1.4): the sheets' rows (TXlsxSheetRows) and the row file's checks,
// buffer and cleanup (XlsxWriterInternals). A new version of the library
// breaks this unit alone.
//
// Writes the rows of a sheet that libxlsxwriter keeps in constant-memory
// mode: straight into the sheet's row file, in the very XML the library
// writes for worksheet_set_row_opt and worksheet_write_number, _string,
// _boolean, _blank, _formula_num and _formula_str, and keeping the sheet's
// dimensions as those calls keep them (a number's text aside: see
// AppendNumber). The library prints every value of every cell through the C library's
// printf and keeps each cell in a tree until its row is done, which made the
// bulk of a large save; here a row is put together in a buffer and handed to
// the file in large blocks. What such a row cannot hold (texts over the
// library's limit, places beyond the sheet, which the library refuses with
// its error) is written by the library itself, between the rows written here
// (`LibraryRow`).
//
// The rows are written into the library's private structures (the row file,
// the sheet's dimensions, the row record), as the library 1.1.4 keeps them:
// a build against another version, or a program that loads another, writes
// every row through the library's calls (LibraryFits).

#include <xlsxwriter.h>

#include <QStringView>

// The versions of libxlsxwriter (as LXW_VERSION_ID counts them: 1.1.4 is
// 114) whose private structures these rows, and the row file checks of
// TXlsxWriter, were written against. A build against another version leaves
// that code out and writes every row through the library's calls.
#ifndef QEL_LXW_FIRST_KNOWN_VERSION
#define QEL_LXW_FIRST_KNOWN_VERSION 114
#endif
#ifndef QEL_LXW_LAST_KNOWN_VERSION
#define QEL_LXW_LAST_KNOWN_VERSION 114
#endif
// A build configured with QEL_XLSX_FAST_ROWS=OFF (CMake) leaves it out
// too, as a build against another version would: the tests of that
// configuration hold the library's own path.
#ifndef QEL_XLSX_FAST_ROWS
#define QEL_XLSX_FAST_ROWS 1
#endif
#define QEL_LXW_INTERNALS_KNOWN                                                                        \
    (QEL_XLSX_FAST_ROWS && LXW_VERSION_ID >= QEL_LXW_FIRST_KNOWN_VERSION                             \
     && LXW_VERSION_ID <= QEL_LXW_LAST_KNOWN_VERSION)

#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TXlsxSheetRows {
public:
    explicit TXlsxSheetRows(lxw_worksheet *ws);
    TXlsxSheetRows(const TXlsxSheetRows &) = delete;
    TXlsxSheetRows &operator=(const TXlsxSheetRows &) = delete;

    // The longest text a cell of such a row takes (the library's limit, in
    // characters; a longer one goes through the library, which refuses it).
    static constexpr qsizetype MaxText = 32767;

    // Starts row `row` (from 0). `options`: the row has a height or is
    // hidden, as worksheet_set_row_opt(height, hidden) sets them.
    void BeginRow(lxw_row_t row, bool options, double height, bool hidden);
    // A cell of the row, columns rising; `format` the cell's own (nullptr:
    // none, the column's applies as the library applies it).
    void Number(lxw_col_t col, double value, lxw_format *format);
    void Boolean(lxw_col_t col, bool value, lxw_format *format);
    void Text(lxw_col_t col, QStringView text, lxw_format *format);
    void Blank(lxw_col_t col, lxw_format *format);
    // A formula (its text with or without the leading "=") with the number
    // a spreadsheet shows until it recalculates, or with a text result
    // (empty: the reader calculates it; an error's text for an error value).
    void Formula(lxw_col_t col, QStringView formula, double value, lxw_format *format);
    void FormulaText(lxw_col_t col, QStringView formula, QStringView value, lxw_format *format);
    void EndRow();

    // Hands the rows put together so far to the row file, before the library
    // writes a row of its own and after the last row; false when the file
    // refused them (errno says why).
    bool Flush();
    // What the system said of the refused write.
    int Error() const { return m_error; }
    // Ends a row the library was given (worksheet_set_row_opt and cells since
    // the last Flush) by writing it out now, as it would when its next row
    // starts.
    void LibraryRow();

    // A number cell's value: the shortest text that reads back as the same
    // double (std::to_chars without a precision), its exponent in capitals.
    // The library's own calls write "%.16G", which turns a clean 716.93
    // into 716.9299999999999.
    static void AppendNumber(std::string &out, double value);
    // The text the library writes for a number attribute (a row's height):
    // printf's "%.16G".
    static void AppendLibraryNumber(std::string &out, double value);

    // Whether both this build and the library loaded are of the known
    // versions: only then may the library's private structures be used.
    static bool LibraryFits();

private:
    void Touch(lxw_row_t row, lxw_col_t col);
    void OpenCell(lxw_col_t col, lxw_format *format);
    void OpenRow();

    lxw_worksheet *m_ws;
    std::string m_out;
    bool m_failed = false;
    int m_error = 0;
    // The row being written.
    lxw_row_t m_row = 0;
    bool m_options = false;
    double m_height = LXW_DEF_ROW_HEIGHT;
    bool m_hidden = false;
    bool m_open = false;    // its start tag is written
    char m_rowText[16] = {};
    int m_rowTextSize = 0;
};

// The save's uses of the library's private structures besides the rows.
namespace XlsxWriterInternals {

// The bytes of rows written so far to the sheet's row file, flushed; -1 with
// errno saying why when the file refused them.
qint64 FlushedRowBytes(lxw_worksheet *ws);
// A large buffer for the row file of a sheet of `rows` rows, set before
// anything is written to it; the caller keeps it until the close.
std::unique_ptr<char[]> GiveLargeBuffer(lxw_worksheet *ws, int rows);
// Drops a workbook whose save was cancelled, leaving no file of it open.
void DropWorkbook(lxw_workbook *lxw, const std::vector<lxw_worksheet *> &sheets);

// Whether the library counts a sheet's merged areas in 16 bits, as 1.1.4
// does (and so miscounts past 65,535 of them: TXlsxMergeCounts mends the
// file). A version without that count is taken to count right.
template <typename Sheet>
constexpr bool CountsMergesIn16Bits()
{
    if constexpr (requires(const Sheet &sheet) { sheet.merged_range_count; })
        return sizeof(Sheet::merged_range_count) <= sizeof(uint16_t);
    else
        return false;
}
inline constexpr bool MergesCountedIn16Bits = CountsMergesIn16Bits<lxw_worksheet>();

} // namespace XlsxWriterInternals
