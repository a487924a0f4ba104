#pragma once
// Writes a workbook as an .xlsx file, or as a macro-enabled .xlsm when the
// name ends in ".xlsm". libxlsxwriter marks a workbook macro-enabled only
// when it is given a vbaProject.bin, and the system has no macros to add, so
// the writer sets the macro-enabled content type of the workbook part itself
// (an .xlsm without a VBA project, as Excel saves one). Writing goes
// through libxlsxwriter in its constant-memory mode:
// rows go to the file in order, so writing costs little beyond the model;
// the cells of most rows are put into the library's row file by
// TXlsxSheetRows, in the library's own XML.
// The file is written beside the target and moved into place when complete;
// a failed save leaves no half-written file under the target name.

#include "xls/Worksheet.h"

#include <QString>

#include <vector>

class TFormulaValues;
class TStringPool;
class TWorkbook;
class TXlsxSheetRows;
struct lxw_worksheet;

class TXlsxWriter {
public:
    // Who writes the sheets' rows: TXlsxSheetRows, or libxlsxwriter's own
    // calls for every row (the XML the former must equal, for tests).
    enum class TRows { Own, Library };
    explicit TXlsxWriter(const TWorkbook &book, TRows rows = TRows::Own) : m_book(book), m_rows(rows) {}
    // Raises EWorkbookError naming the file and the cause.
    void Write(const QString &fileName);

private:
    struct TState;
    void WriteSheet(const TWorksheet &sheet, lxw_worksheet *ws, TState &state);
    void WritePageSetup(const TWorksheet &sheet, lxw_worksheet *ws, TState &state);
    using TCells = std::vector<TWorksheet::TCellData>;
    // Whether row `r` holds what only the library writes (see TXlsxSheetRows).
    static bool WrittenByLibrary(size_t r, const TCells &cells, const TStringPool &strings);
    static void WriteRowCells(const TCells &cells, TXlsxSheetRows &rows, const TStringPool &strings, TState &state);
    static void WriteLibraryCells(const TWorksheet &sheet, size_t r, const TCells &cells, lxw_worksheet *ws,
                                  TFormulaValues &formulas, const TStringPool &strings, TState &state);

    const TWorkbook &m_book;
    const TRows m_rows;
};

// Whether a save on this thread is now waiting for its file to be packed on
// the worker (a beat of the long work from that wait), for tests that cancel
// a save at that moment.
bool XlsxPackingNow();
// Waits at most `ms` milliseconds until every packing that a cancelled save
// left to finish alone has ended and removed its part file; true when none is
// left.
bool WaitForLeftXlsxPackings(int ms);
