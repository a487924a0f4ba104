#include "xls/BandReport.h"

#include "data/DataSet.h"
#include "rtl/TempFolder.h"
#include "xls/BandReportBuild.h"
#include "xls/ExcelHooks.h"
#include "xls/Workbook.h"

#include <QFileInfo>

TEXLReport::TEXLReport(QObject *owner) : QObject(owner) {}

TEXLReport::~TEXLReport() = default;

void TEXLReport::SetFieldSign(QChar sign)
{
    // "_" is allowed: the cell-text parser tells "_DS.FIELD" from text that
    // merely holds "_".
    QEL_ASSERT(!sign.isNull() && !sign.isSpace() && !sign.isLetterOrNumber() && sign != u'.',
               QStringLiteral("TEXLReport.SetFieldSign: \"%1\" cannot start a reference").arg(sign));
    m_fieldSign = sign;
}

bool TEXLReport::IsEmpty() const
{
    return !m_dataSet || !m_dataSet->Active() || m_dataSet->IsEmpty();
}

TWorksheet *TEXLReport::TemplateSheet() const
{
    return m_templateSheet;
}

TWorksheet *TEXLReport::ReportSheet() const
{
    return m_reportSheet;
}

int TEXLReport::RowInReport(int templateRow) const
{
    if (templateRow < 0 || templateRow >= int(m_rowInReport.size()))
        return -1;
    return m_rowInReport[size_t(templateRow)];
}

bool TEXLReport::Build()
{
    QEL_ASSERT(!m_building, QStringLiteral("TEXLReport.Build: a build is already running"));
    m_book.reset();
    m_templateSheet = nullptr;
    m_reportSheet = nullptr;
    m_rowCount = -1;
    m_colCount = -1;
    m_rowInReport.clear();
    if (IsEmpty())
        return false;
    m_building = true;
    try {
        const bool built = TEXLReportBuild(*this).Run();
        m_building = false;
        return built;
    } catch (...) {
        // A failed build leaves nothing that could be saved as if it were whole.
        m_building = false;
        m_templateSheet = nullptr;
        m_reportSheet = nullptr;
        m_book.reset();
        throw;
    }
}

void TEXLReport::SaveAs(const QString &fileName) const
{
    if (!m_book || m_building)
        throw EBandReportError(QStringLiteral("TEXLReport.SaveAs: no report has been built"));
    m_book->SaveToFile(fileName);
}

QString TEXLReport::TemporaryFileName() const
{
    const QFileInfo info(m_template);
    const QString suffix = info.suffix().compare(u"xlsm", Qt::CaseInsensitive) == 0 ? QStringLiteral("xlsm")
                                                                                     : QStringLiteral("xlsx");
    const QString stem = info.completeBaseName().isEmpty() ? QStringLiteral("report") : info.completeBaseName();
    // The file must outlive this process for the viewer: it stays in the
    // private folder until the program's next start.
    try {
        return NewPrivateTempFile(stem, u'.' + suffix);
    } catch (const Exception &e) {
        throw EBandReportError(QStringLiteral("TEXLReport.Show: %1").arg(e.message()));
    }
}

void TEXLReport::PrintFile(const QString &fileName) const
{
    if (!m_printAfterBuild)
        return;
    for (int copy = 0; copy < m_copies; ++copy)
        PrintWorkbook(fileName, m_printerName);
}

bool TEXLReport::Show()
{
    if (!Build())
        return false;
    const QString fileName = TemporaryFileName();
    SaveAs(fileName);
    m_lastFileName = fileName;
    PrintFile(fileName);
    ShowWorkbook(fileName, OnViewerFailed);
    return true;
}

bool TEXLReport::ShowToFile(const QString &fileName)
{
    if (!Build())
        return false;
    SaveAs(fileName);
    m_lastFileName = fileName;
    PrintFile(fileName);
    return true;
}
