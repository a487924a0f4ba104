// Builds a band report whose rows carry formulas and saves it, for the
// LibreOffice check (libreoffice_formulas.py): detail rows NAME, AMOUNT,
// =B*2 and =ROUND(B/3,2) (a function whose result the writer does not
// store), then a summary row with =SUM over the amounts and over column C,
// and the template's own =ROWS and =SUM over the detail row, which the build
// widens over the detail rows.
//
// usage: xls_formula_report OUT.xlsx ROWS

#include "data/ClientDataSet.h"
#include "xls/BandReport.h"
#include "xls/Workbook.h"
#include "xls/Worksheet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

QString WriteTemplate(const QString &folder)
{
    TWorkbook book;
    TWorksheet *t = book.AddSheet(QStringLiteral("Rep"));
    t->SetValue(1, 1, QStringLiteral("Name"));
    t->SetValue(1, 2, QStringLiteral("Amount"));
    t->SetValue(2, 1, QStringLiteral("#DS.NAME"));
    t->SetValue(2, 2, QStringLiteral("#DS.AMOUNT"));
    t->SetFormula(2, 3, QStringLiteral("=B2*2"));
    t->SetFormula(2, 4, QStringLiteral("=ROUND(B2/3,2)"));
    t->SetValue(3, 1, QStringLiteral("Total"));
    t->SetFormula(3, 5, QStringLiteral("=ROWS(A2:A2)"));
    t->SetFormula(3, 6, QStringLiteral("=SUM(B2:B2)"));
    const QString path = QDir(folder).filePath(QStringLiteral("FormulaReportTemplate.xlsx"));
    book.SaveToFile(path);
    return path;
}

void BuildReport(const QString &output, int rows)
{
    TClientDataSet ds;
    ds.SetName(QStringLiteral("DS"));
    ds.FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
    ds.FieldDefs().Add(QStringLiteral("AMOUNT"), ftFloat);
    ds.CreateDataSet();
    for (int i = 1; i <= rows; ++i)
        ds.AppendRecord({QStringLiteral("n%1").arg(i), i * 1.25});
    TEXLReport report;
    report.SetTemplate(WriteTemplate(QFileInfo(output).absolutePath()));
    report.SetDataSet(&ds);
    report.Bands().Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:D1"));
    report.Bands().Add(xlrbtDetail, QStringLiteral("Detail"), QStringLiteral("A2:D2"));
    report.Bands().Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A3:F3"));
    report.OnAfterBuild = TEvent<TEXLReport *, TWorksheet *, int, int>(
        &report, [rows](TEXLReport *, TWorksheet *sheet, int, int lastRow) {
            sheet->SetFormula(lastRow, 2, QStringLiteral("=SUM(B2:B%1)").arg(rows + 1));
            sheet->SetFormula(lastRow, 3, QStringLiteral("=SUM(C2:C%1)").arg(rows + 1));
        });
    report.Build();
    report.SaveAs(output);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: xls_formula_report OUT.xlsx ROWS\n");
        return 2;
    }
    try {
        BuildReport(args[1], args[2].toInt());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
