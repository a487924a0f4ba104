#pragma once
// The first report module that knows workbooks. Each report's form resource
// adds one band report builder (TEXLReport) and assigns ExlReport in its
// creation handler; this module drives it: title, period, dictionary,
// template, show, save and print, and the band and sheet operations the
// reports call from their build handlers.
//
// Show and SaveToFile build the workbook anew from the template each time.
// Unless Silent or ShowProgress is off, a build steps the module's progress
// window; its Cancel ends the build with the user break.

#include "uOvxBaseDM.h"

#include "xls/BandReport.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include "rtl/SafeFile.h"

#include <QString>
#include <QVariant>

class TField;
class TMyCellsParser;
class TWorksheet;
struct TCellRange;

// Number format kinds of SetNumberFormat.
enum TNumberFormatKind : int { nfkGeneral = 0, nfkAmount = 1, nfkCurrency = 2, nfkCost = 3 };

class TEXLBaseReportDM : public TOvxBaseDM {
    Q_OBJECT
public:
    explicit TEXLBaseReportDM(QObject *owner);
    ~TEXLBaseReportDM() override;

    void Init() override;
    void Done() override;
    void SetPeriod(const QDateTime &dt1, const QDateTime &dt2) override;

    // --- virtual operations, in slot order ---
    virtual void AddCaptionGroups() {}
    virtual void DetectFormulaLocale(TEXLReport *report);
    virtual void LocalizeFormula(QString &value);
    virtual void SetTitle(const QString &title);
    virtual void GetDateCaption(QString &text);
    virtual void SetTemplateName(const QString &name);
    virtual void BeforeFillDict() {}
    virtual void FillLegend() {}
    virtual void BeforeShow() {}
    virtual void AfterShow() {}
    virtual void ShowNoData();
    virtual void GetTemplateFolder(QString &folder);
    virtual void DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount);
    virtual void Prepare();
    virtual void Show();
    virtual bool SaveToFile();
    // The dynamic pair of the formatted dictionary entries.
    virtual void FormatFieldValue(TEXLDictField *entry, TField *field, QVariant &value);
    virtual void FindFormatField(TEXLDictField *entry, TField *&field);

    // --- the rest of the report interface's operations ---
    bool Save(const QString &fileName);
    // Saves under a new name, never replacing anything: the first name choose()
    // answers, or, when another run took it while the workbook was built, the
    // next one it answers (see IExlReportModule).
    bool SaveNew(const TNameChooser &choose);
    void SetPrint(int copies, int printerIndex);
    bool IsEmpty() const;
    bool IsPrepared() const { return m_prepared; }
    QString GetTitle() const { return m_title; }
    QString GetName() const { return Name(); }
    QString GetSavedFileName() const { return m_savedFileName; }
    void SetKeepFile(bool keep) { m_keepFile = keep; }
    bool KeepFile() const { return m_keepFile; }
    // The builder's print flag, copies and printer from the module's settings.
    void ApplyPrintSettings();
    // Folder + "/" + the title as a bare file name (forbidden characters,
    // blanks and line breaks as "_") + ext.
    QString FolderFileName(const QString &folder, const QString &ext) const;

    // --- template ---
    const QString &TemplateFolder() const { return m_templateFolder; }
    void SetTemplateFolder(const QString &folder) { m_templateFolder = folder; }
    const QString &TemplateName() const { return m_templateName; }

    // --- dictionary ---
    void AddFieldToDict(TEXLReport *report, const QString &fieldName, const QString &text);
    void AddFieldToDict(const QString &fieldName, const QString &text) { AddFieldToDict(ExlReport, fieldName, text); }
    void DelFieldToDict(TEXLReport *report, const QString &fieldName);
    void DelFieldToDict(const QString &fieldName) { DelFieldToDict(ExlReport, fieldName); }
    void AddResField(const QString &name, const QString &text) { AddFieldToDict(DictPrefix + name, text); }
    void DelResField(const QString &name) { DelFieldToDict(DictPrefix + name); }
    void FillDict();
    int FormatEntryCount() const { return int(m_formatEntries.size()); }

    // --- bands ---
    TEXLReportBand *FindBand(const QString &name) const;
    TEXLReportBand *FindBandByType(int bandType, int n) const;
    void DeleteGroup(const QString &name);
    void DeleteBand(const QString &name);
    int GetRowInReport(int row, const TEXLReportBand *band) const;

    // --- sheets (the builder's report sheet; changes reach the template
    // sheet too while a build runs) ---
    void AutoFitRow(int row);
    void AutoFitColumn(const QString &letters);
    void DeleteRow(int row);
    static int ColumnIndex(const QString &letters);
    static QString CellReference(int row, int col, bool absCol, bool absRow);
    static QString ColumnLetters(int col);
    void SetNumberFormat(const QVariant &cell1, const QVariant &cell2, int kind);
    // The invariant number format of a kind ("#,##0.00" for two digits).
    QString NumberFormatOf(int kind) const;
    // The kind a template cell's number format stands for: a money code
    // (grouped, zeros after the point: "#,##0.00") the cost kind, a quantity
    // code (zeros, then optional digits: "#,##0.00#") the amount kind; any
    // other code nfkGeneral.
    static int TemplateFormatKind(const QString &format);
    void SetRangeValue(const QString &range, const QVariant &value, bool byColumns);
    void FillRangeFromDataSet(TDataSet *dataSet, const QString &range, bool autoFit);
    void FillRangeFromDataSetEx(TDataSet *dataSet, const QString &range, bool autoFit);
    void SetCellsOfParser(const QString &range, const TMyCellsParser &parser);

    // --- fields ---
    QString FileName;
    bool UseCurrentRecord = false;
    QPointer<TEXLReport> ExlReport;
    bool Print = false;
    int Copies = 1;
    QString DateTimeFormat;
    int PrinterIndex = -1;
    bool Built = false;
    bool BuildTimeKnown = false;
    int RowCount = -1;
    int ColCount = -1;
    bool LocalizeFormulas = false;
    QString DictPrefix;
    QString LocalIfName = QStringLiteral("IF");
    QDateTime BuildTime;
    QString FormatPrefix = QStringLiteral("fmt");
    int DigitsAmount = 0;
    int DigitsCurrency = 0;
    int DigitsCost = 0;
    // True once the three digit counts were read from the server's settings:
    // the template's money and quantity cells then show them.
    bool DigitsFromServer = false;
    // The decimals a quantity is rounded to where a report rounds one: the
    // server's amount setting, 3 when the server has none.
    int QuantityDigits() const { return DigitsFromServer ? DigitsAmount : 3; }

protected:
private:
    void ApplyTemplate();
    void PrepareFormatEntries();
    void StampFormedCaption(const QString &buildTime);
    void FormatDispatch(TEXLReport *report, const QString &fieldName, QVariant &value, bool &supplied);
    void OnBuilderBeforeBuild(TEXLReport *report);
    void OnBuilderAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount);
    void ApplyDigitFormats(TWorksheet &templateSheet) const;
    void OnBuildProgress(TEXLReport *report, int done, int total, bool &cancel);
    // Runs a build step with the progress window when the module shows one.
    template <typename Step>
    bool WithBuildProgress(Step step);
    void FillRange(TDataSet *dataSet, const QString &range, bool autoFit, const QString &nameField,
                   const QString &amountField, const QString &key);
    void FrameRange(const TCellRange &range, bool autoFit);
    TWorksheet &ReportSheetOrFail(const char *method) const;
    void WriteBoth(int row, int col, const QVariant &value);

    QString m_title;
    QString m_templateFolder;
    QString m_templateName;
    bool m_prepared = false;
    bool m_keepFile = false;
    QString m_savedFileName;
    // Set while SaveNew runs: asked for another name when FileName was taken.
    TNameChooser m_nextNewName;
    TEvent<TEXLReport *> m_savedBeforeBuild;
    TEvent<TEXLReport *, TWorksheet *, int, int> m_savedAfterBuild;
    TEvent<TEXLReport *, const QString &, QVariant &, bool &> m_savedDictValue;
    bool m_dispatchInstalled = false;
    QList<TEXLDictField *> m_formatEntries;
    QList<TField *> m_formatFields;
    bool m_listsMade = false;
};
