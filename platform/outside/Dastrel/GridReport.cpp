#include "Dastrel/GridReport.h"

#include "Pelmora/Pelmora.h"
#include "rtl/Format.h"
#include "vcl/Dialogs.h"
#include "data/DataSet.h"
#include "data/Field.h"
#include "rtl/Exception.h"
#include "rtl/TempFolder.h"
#include "xls/ExcelHooks.h"
#include "xls/Workbook.h"
#include "xls/Worksheet.h"


#include <memory>

namespace {

QList<TField *> VisibleFields(const TDataSet *dataSet)
{
    QList<TField *> out;
    for (TField *f : dataSet->Fields()) {
        if (f->Visible())
            out << f;
    }
    return out;
}

QVariant CellValue(const TField *field)
{
    const QVariant v = field->AsVariant();
    if (v.isNull())
        return QVariant();
    switch (field->DataType()) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftMemo:
    case ftWideMemo:
        return field->AsString();
    default:
        return v;
    }
}

void WriteHeader(TWorksheet *sheet, int row, int firstCol, const QList<TField *> &fields)
{
    for (int i = 0; i < fields.size(); ++i)
        sheet->SetValue(row, firstCol + i, fields[i]->DisplayLabel());
}

void WriteRow(TWorksheet *sheet, int row, int firstCol, const QList<TField *> &fields)
{
    for (int i = 0; i < fields.size(); ++i)
        sheet->SetValue(row, firstCol + i, CellValue(fields[i]));
}

// Walks the rows and puts the data set back where it stood.
template <typename Fn>
void ForEachRow(TDataSet *dataSet, Fn fn)
{
    const TBookmark bookmark = dataSet->GetBookmark();
    dataSet->DisableControls();
    try {
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
            fn();
    } catch (...) {
        dataSet->EnableControls();
        throw;
    }
    if (dataSet->BookmarkValid(bookmark))
        dataSet->GotoBookmark(bookmark);
    dataSet->EnableControls();
}

} // namespace

TWorkbook *BuildGridReportWorkbook(TDataSet *master, TDataSet *detail, const QString &masterHint,
                                   const QString &detailHint, const QString &title)
{
    QEL_ASSERT(master, "Dastrel.GridReport: master = nil");
    auto book = std::make_unique<TWorkbook>();
    TWorksheet *sheet = book->AddSheet(QStringLiteral("Report"));
    int row = 1;
    sheet->SetValue(row++, 1, title);
    if (!masterHint.trimmed().isEmpty())
        sheet->SetValue(row++, 1, masterHint.trimmed());
    ++row;
    const QList<TField *> fields = VisibleFields(master);
    const QList<TField *> detailFields = detail ? VisibleFields(detail) : QList<TField *>();
    WriteHeader(sheet, row++, 1, fields);
    if (!master->Active())
        return book.release();
    ForEachRow(master, [&] {
        WriteRow(sheet, row++, 1, fields);
        if (!detail || !detail->Active() || detail->IsEmpty())
            return;
        if (!detailHint.trimmed().isEmpty())
            sheet->SetValue(row++, 2, detailHint.trimmed());
        WriteHeader(sheet, row++, 2, detailFields);
        ForEachRow(detail, [&] { WriteRow(sheet, row++, 2, detailFields); });
    });
    for (int col = 1; col <= qMax(fields.size(), detailFields.size() + 1); ++col)
        sheet->SetColumnWidth(col, 16);
    return book.release();
}

QString RunGridReport(TDataSet *master, TDataSet *detail, const QString &masterHint, const QString &detailHint,
                      const QString &title)
{
    std::unique_ptr<TWorkbook> book(BuildGridReportWorkbook(master, detail, masterHint, detailHint, title));
    // Owner-only, under an unpredictable name in the private folder, until the program's next start.
    const QString fileName = NewPrivateTempFile(QStringLiteral("GridReport"), QStringLiteral(".xlsx"));
    book->SaveToFile(fileName);
    const auto notify = [](const QString &text) {
        MessageBox(nullptr, text, ResStr(rstrNotification), MB_OK | MB_ICONINFORMATION);
    };
    try {
        ShowWorkbook(fileName, [notify](const QString &file, const QString &reason) {
            notify(Format(ResStr(rstr_fmtmsg_ViewerFailed), {reason, KeepUnshownWorkbook(file)}));
        });
    } catch (const EWorkbookNotShown &e) {
        const QString kept = KeepUnshownWorkbook(e.FileName());
        notify(Format(ResStr(rstr_fmtmsg_WorkbookNotShown), {kept}));
        return kept;
    }
    return fileName;
}
