/*
 * Copies the ID, NAME and E_MAIL columns of a data set into rows and writes them, under a title
 * and period, to an .xlsx workbook. Prepare takes the snapshot; SetPeriod and SetTitle only feed
 * the header rows, and WriteWorkbook always uses the rows of the last Prepare, none if it was
 * never called. Show and Execute write a file in the system temporary folder and pass it to the
 * show hook, then to the print hook when copies are above zero. The save methods record the
 * written file name and report std::exception failures through the save-error callback, returning
 * false.
 */
#include "ClientListReport.h"

#include "data/DataSet.h"
#include "data/Field.h"
#include "rtl/HostPaths.h"
#include "rtl/SafeFile.h"
#include "rtl/TempFolder.h"
#include "xls/ExcelHooks.h"
#include "xls/Workbook.h"
#include "xls/Worksheet.h"

#include <QDir>
#include <QFile>

namespace {

const QStringList kFields{QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("E_MAIL")};

} // namespace

TClientListReport::TClientListReport(const QString &name, const QString &title) : m_name(name), m_title(title) {}

IInterface *TClientListReport::QueryInterface(const QString &guid)
{
    // The guid is compared without case, and only IExlReportModule is answered; AddRef runs only
    // then, so the caller owns one reference, and other guids get null.
    if (guid.compare(QString::fromLatin1(IID_IExlReportModule), Qt::CaseInsensitive) != 0)
        return nullptr;
    AddRef();
    return static_cast<IExlReportModule *>(this);
}

void TClientListReport::SetPeriod(const QDateTime &dt1, const QDateTime &dt2)
{
    m_begin = dt1;
    m_end = dt2;
}

// The rows of the data set as it is filtered now; its current row stays.
void TClientListReport::Prepare()
{
    m_rows.clear();
    m_prepared = true;
    // With no data set or an inactive one, the rows stay empty yet the report counts as prepared,
    // so IsEmpty is true.
    if (!m_dataSet || !m_dataSet->Active())
        return;
    // The bookmark is taken before First so the walk can return to the current row, only if it is
    // still valid; DisableControls keeps bound controls from following the walk.
    const TBookmark here = m_dataSet->GetBookmark();
    m_dataSet->DisableControls();
    for (m_dataSet->First(); !m_dataSet->Eof(); m_dataSet->Next()) {
        QVariantList row;
        for (const QString &field : kFields)
            row << m_dataSet->FieldByName(field)->AsVariant();
        m_rows << row;
    }
    if (m_dataSet->BookmarkValid(here))
        m_dataSet->GotoBookmark(here);
    m_dataSet->EnableControls();
}

void TClientListReport::SetPrint(int copies, int printerIndex)
{
    m_copies = copies;
    m_printerIndex = printerIndex;
}

void TClientListReport::WriteWorkbook(const QString &fileName) const
{
    TWorkbook book;
    TWorksheet *sheet = book.AddSheet(QStringLiteral("Clients"));
    // Row 1 holds the title, row 2 the period as two ISO dates joined by " - ", row 3 the field
    // names, and data rows start at row 4, so the second prepared row lands on row 5 in columns 1
    // to 3.
    sheet->SetText(1, 1, m_title);
    sheet->SetText(2, 1, m_begin.toString(Qt::ISODate) + QStringLiteral(" - ") + m_end.toString(Qt::ISODate));
    for (int c = 0; c < kFields.size(); ++c)
        sheet->SetText(3, c + 1, kFields.at(c));
    for (int r = 0; r < m_rows.size(); ++r) {
        for (int c = 0; c < kFields.size(); ++c)
            sheet->SetValue(r + 4, c + 1, m_rows.at(r).at(c));
    }
    book.SaveToFile(fileName);
}

void TClientListReport::ShowOrPrint()
{
    // The path depends only on the name, so each call overwrites it; name "clients" gives
    // qel-clients.xlsx.
    const QString file = QDir::temp().filePath(QStringLiteral("qel-%1.xlsx").arg(m_name));
    WriteWorkbook(file);
    ShowWorkbook(file);
    // A negative printer index passes an empty printer, otherwise index 2 passes "printer 2".
    if (m_copies > 0)
        PrintWorkbook(file, m_printerIndex < 0 ? QString() : QStringLiteral("printer %1").arg(m_printerIndex));
}

void TClientListReport::Show()
{
    ShowOrPrint();
}

// Index and count are ignored, and the result is always true.
bool TClientListReport::Execute(int, int)
{
    ShowOrPrint();
    return true;
}

// The workbook is a real .xlsx, under the name asked for with that extension.
bool TClientListReport::Save(const QString &fileName)
{
    const QString target = ChangeFileExt(fileName, QStringLiteral(".xlsx"));
    try {
        WriteWorkbook(target);
    } catch (const std::exception &e) {
        m_onSaveError(QString::fromUtf8(e.what()), nullptr);
        return false;
    }
    // Set only after a successful write, so a failed save keeps the previous name.
    m_savedFile = target;
    return true;
}

// Written in the private temporary folder, then moved to a name nothing exists under.
bool TClientListReport::SaveNew(const TNameChooser &choose)
{
    QString reason;
    try {
        // The workbook is built under a fresh private name; MoveFileNew asks the chooser for
        // names, each forced to .xlsx, and an empty result means none was taken, so the built file
        // is removed and the reason reported.
        const QString built = NewPrivateTempFile(m_name, QStringLiteral(".xlsx"));
        WriteWorkbook(built);
        const QString taken =
            MoveFileNew(built, [&choose] { return ChangeFileExt(choose(), QStringLiteral(".xlsx")); }, &reason);
        if (taken.isEmpty()) {
            QFile::remove(built);
            m_onSaveError(reason, nullptr);
            return false;
        }
        m_savedFile = taken;
    } catch (const std::exception &e) {
        m_onSaveError(QString::fromUtf8(e.what()), nullptr);
        return false;
    }
    return true;
}

bool TClientListReport::SaveToFolder(const QString &folder, const QString &)
{
    // The extension argument is ignored: folder "/out" and name "clients" give
    // "/out/clients.xlsx".
    return Save(IncludeTrailingPathDelimiter(folder) + m_name + QStringLiteral(".xlsx"));
}
