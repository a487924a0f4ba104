#pragma once
// Writes the rows of a sheet that libxlsxwriter keeps in constant-memory
// mode: straight into the sheet's row file, in the very XML the library
// writes for worksheet_set_row_opt and worksheet_write_number, _string,
// _boolean and _blank, and keeping the sheet's dimensions as those calls keep
// them. The library prints every value of every cell through the C library's
// printf and keeps each cell in a tree until its row is done, which made the
// bulk of a large save; here a row is put together in a buffer and handed to
// the file in large blocks. What such a row cannot hold (formulas, errors,
// texts over the library's limit, places beyond the sheet) is written by the
// library itself, between the rows written here (`LibraryRow`).

#include <xlsxwriter.h>

#include <QStringView>

#include <cstdint>
#include <string>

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

    // The text the library writes for a number: printf's "%.16G".
    static void AppendNumber(std::string &out, double value);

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
