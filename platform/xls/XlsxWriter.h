#pragma once
// Writes a workbook as an .xlsx file, or as a macro-enabled .xlsm when the
// name ends in ".xlsm". libxlsxwriter marks a workbook macro-enabled only
// when it is given a vbaProject.bin, and the system has no macros to add, so
// the writer sets the macro-enabled content type of the workbook part itself
// (an .xlsm without a VBA project, as Excel saves one). Writing goes
// through libxlsxwriter in its constant-memory mode:
// rows go to the file in order, so writing costs little beyond the model.
// The file is written beside the target and moved into place when complete;
// a failed save leaves no half-written file under the target name.

#include <QString>

class TWorkbook;
class TWorksheet;
struct lxw_worksheet;

class TXlsxWriter {
public:
    explicit TXlsxWriter(const TWorkbook &book) : m_book(book) {}
    // Raises EWorkbookError naming the file and the cause.
    void Write(const QString &fileName);

private:
    struct TState;
    void WriteSheet(const TWorksheet &sheet, lxw_worksheet *ws, TState &state);
    void WritePageSetup(const TWorksheet &sheet, lxw_worksheet *ws, TState &state);

    const TWorkbook &m_book;
};
