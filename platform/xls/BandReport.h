#pragma once
// The band report builder: makes a report sheet from a template sheet and a
// data set. The template sheet holds bands (BandReportBands.h) whose rows are
// copied into the report sheet: titles once, group headers and footers at
// each change of a group field, the detail band once per record, summaries at
// the end. Cells referring to the data set's fields, their sums and the
// dictionary's entries (BandReportCellText.h) get their values as they are
// copied.
//
// While a report is built, event handlers see both sheets: the template sheet
// (a working copy of the template, read anew for every band copy, so changes
// made by a handler reach the copies made after them) and the report sheet.
// They may reshape either (insert columns, delete rows, set band ranges).
// After the build the workbook holds only the report sheet, named like the
// template sheet; it can be saved, shown and printed.
//
// Building costs time in proportion to the rows written: each band copy reads
// only its own template cells; cell texts are parsed once per distinct text.

#include "data/DataSet.h"
#include "rtl/Event.h"
#include "xls/BandReportBands.h"
#include "xls/BandReportDictionary.h"
#include "xls/ExcelHooks.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>

class TWorkbook;
class TWorksheet;
class TEXLReportBuild;

class TEXLReport : public QObject {
    Q_OBJECT
public:
    explicit TEXLReport(QObject *owner = nullptr);
    ~TEXLReport() override;

    QString Name() const { return objectName(); }
    void SetName(const QString &name) { setObjectName(name); }

    // --- template ---
    // Path of the template workbook (.xlsx or .xlsm) and the sheet in it.
    const QString &Template() const { return m_template; }
    void SetTemplate(const QString &path) { m_template = path; }
    const QString &TemplSheet() const { return m_templSheet; }
    void SetTemplSheet(const QString &name) { m_templSheet = name; }

    // --- data ---
    TDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet *dataSet) { m_dataSet = dataSet; }
    // No data set, a closed one or one without records: nothing is built.
    bool IsEmpty() const;

    TEXLReportDictionary &Dictionary() { return m_dictionary; }
    const TEXLReportDictionary &Dictionary() const { return m_dictionary; }
    TEXLReportBands &Bands() { return m_bands; }
    const TEXLReportBands &Bands() const { return m_bands; }

    // The character that starts a reference in a cell text; "#" by default.
    QChar FieldSign() const { return m_fieldSign; }
    void SetFieldSign(QChar sign);

    const QString &Title() const { return m_title; }
    void SetTitle(const QString &title) { m_title = title; }

    // --- printing after a build (Show and ShowToFile) ---
    bool PrintAfterBuild() const { return m_printAfterBuild; }
    void SetPrintAfterBuild(bool print) { m_printAfterBuild = print; }
    int Copies() const { return m_copies; }
    void SetCopies(int copies) { m_copies = copies < 1 ? 1 : copies; }
    // Empty: the default printer.
    void SetPrinterName(const QString &name) { m_printerName = name; }

    // --- building ---
    // Builds the report sheet; false (and no event) when IsEmpty. Errors of
    // the template, the bands or the handlers pass on; a cancel through
    // OnProgress raises the "user break" (ETerminated). A failed build
    // leaves no workbook behind.
    bool Build();
    // True from just before OnBeforeBuild until OnAfterBuild has returned.
    bool Building() const { return m_building; }

    // The two sheets: during a build both, afterwards the report sheet only
    // (nullptr when there is none).
    TWorksheet *TemplateSheet() const;
    TWorksheet *ReportSheet() const;
    // The built workbook (nullptr before the first successful build).
    TWorkbook *Workbook() const { return m_book.get(); }

    // Results of the last build: the rows written and the last column of
    // the bands written.
    int RowCount() const { return m_rowCount; }
    int ColCount() const { return m_colCount; }
    // The report row into which a template row was last written (during the
    // build: so far); -1 when it was not written.
    int RowInReport(int templateRow) const;

    // Saves the built workbook; ".xlsm" gives the macro-enabled kind.
    void SaveAs(const QString &fileName) const;
    // Builds, saves into a new file of the temporary folder (extension of the
    // template), prints when PrintAfterBuild and shows it through the show
    // hook (ExcelHooks.h). False when there was no data.
    bool Show();
    // Builds and saves under fileName, printing when PrintAfterBuild.
    bool ShowToFile(const QString &fileName);

    // --- events ---
    TEvent<TEXLReport *> OnBeforeBuild;
    // Every cell of every written band row, empty ones too, before
    // OnFormatCell: band, column, template row, the value to write (the
    // handler may replace it; a formula is given as its text with "=").
    TEvent<TEXLReport *, TEXLReportBand *, int, int, QVariant &> OnSetCellValue;
    // Band, value written, cell of the report sheet, column, report row,
    // template row, report sheet.
    TEvent<TEXLReport *, TEXLReportBand *, const QVariant &, const TCellRef &, int, int, int, TWorksheet *>
        OnFormatCell;
    // Asked for the value of a dictionary entry before its text is used:
    // entry name, value; set the flag when a value was supplied.
    TEvent<TEXLReport *, const QString &, QVariant &, bool &> OnGetDictValue;
    // Report sheet, column count, row count.
    TEvent<TEXLReport *, TWorksheet *, int, int> OnAfterBuild;
    // Records done and record count; set the flag to cancel the build.
    TEvent<TEXLReport *, int, int, bool &> OnProgress;
    // The desktop's viewer, started by Show, failed later (see ShowWorkbook).
    TViewerFailed OnViewerFailed;

private:
    friend class TEXLReportBuild;
    void PrintFile(const QString &fileName) const;
    QString TemporaryFileName() const;

    QString m_template;
    QString m_templSheet;
    QPointer<TDataSet> m_dataSet;
    TEXLReportDictionary m_dictionary;
    TEXLReportBands m_bands;
    QChar m_fieldSign = u'#';
    QString m_title;
    bool m_printAfterBuild = false;
    int m_copies = 1;
    QString m_printerName;

    std::unique_ptr<TWorkbook> m_book;
    TWorksheet *m_templateSheet = nullptr;
    TWorksheet *m_reportSheet = nullptr;
    bool m_building = false;
    int m_rowCount = -1;
    int m_colCount = -1;
    std::vector<int> m_rowInReport;
    QString m_lastFileName;
};
