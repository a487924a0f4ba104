#include "EXLBaseReport.h"

#include "uEXLInt.h"

#include "uComFunctions.h"
#include "uINIConfig.h"
#include "uLongPathFilesFunctions.h"

#include "OvxComponents/LocaleFormats.h"
#include "Pelmora/Pelmora.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "rtl/HostPaths.h"
#include "rtl/ReportedError.h"
#include "vcl/Forms.h"
#include "xls/BandReportBands.h"
#include "xls/ExcelHooks.h"

#include <QPrinterInfo>
#include <QScopeGuard>

#include <algorithm>

TEXLBaseReportDM::TEXLBaseReportDM(QObject *owner) : TOvxBaseDM(owner) {}

TEXLBaseReportDM::~TEXLBaseReportDM() = default;

void TEXLBaseReportDM::Init()
{
    TOvxBaseDM::Init();
    if (DictPrefix.isEmpty())
        DictPrefix = QStringLiteral("res");
    FormatPrefix = QStringLiteral("fmt");
    RowCount = -1;
    ColCount = -1;
    Built = false;
    m_prepared = false;
    Print = false;
    Copies = 1;
    PrinterIndex = -1;
    DateTimeFormat = GetLocaleDateTimeFormat();
    DateTimeFormat.replace(QRegularExpression(QStringLiteral("tt"), QRegularExpression::CaseInsensitiveOption),
                           QStringLiteral("AM/PM"));
    QEL_ASSERT(ExlReport, QStringLiteral("TEXLBaseReportDM: EXLReport = nil\r\nSet in OnCreate\r\n"));
    const TEvent<TEXLReport *> beforeBuild(this, &TEXLBaseReportDM::OnBuilderBeforeBuild);
    if (ExlReport->OnBeforeBuild != beforeBuild) {
        m_savedBeforeBuild = ExlReport->OnBeforeBuild;
        ExlReport->OnBeforeBuild = beforeBuild;
    }
    m_savedAfterBuild = ExlReport->OnAfterBuild;
    ExlReport->OnAfterBuild = TEvent<TEXLReport *, TWorksheet *, int, int>(this, &TEXLBaseReportDM::OnBuilderAfterBuild);
    m_formatEntries.clear();
    m_formatFields.clear();
    m_listsMade = true;
    m_templateFolder = IncludeTrailingPathDelimiter(HostExeDir()) + QStringLiteral("ReportTemplates/");
    SetTemplateName(ExtractFileName(ExlReport->Template()));
    for (const char *name : {"Title", "DT1", "DT2", "DTReport", "DateCaption"})
        AddFieldToDict(QString::fromLatin1(name), QString());
}

void TEXLBaseReportDM::Done()
{
    if (m_listsMade) {
        m_formatEntries.clear();
        m_formatFields.clear();
        m_listsMade = false;
    }
    TOvxBaseDM::Done();
}

void TEXLBaseReportDM::SetPeriod(const QDateTime &dt1, const QDateTime &dt2)
{
    if (dt1 > dt2)
        throw Exception(Format(ResStr(rstr_fmtmsg_ErrPeriod), {DateTimeToStr(dt1), DateTimeToStr(dt2)}));
    TOvxBaseDM::SetPeriod(dt1, dt2);
}

void TEXLBaseReportDM::SetTitle(const QString &title)
{
    m_title = title;
    if (ExlReport)
        ExlReport->SetTitle(title);
}

void TEXLBaseReportDM::GetDateCaption(QString &text)
{
    text = Format(ResStr(rrstr_fmt_Period),
                  {FormatDateTime(DateTimeFormat, DT1()), FormatDateTime(DateTimeFormat, DT2())});
}

void TEXLBaseReportDM::GetTemplateFolder(QString &folder)
{
    folder = m_templateFolder;
}

void TEXLBaseReportDM::SetTemplateName(const QString &name)
{
    m_templateName = name;
    ApplyTemplate();
}

void TEXLBaseReportDM::ApplyTemplate()
{
    const QString sheet = ExlReport->TemplSheet();
    QString folder;
    GetTemplateFolder(folder);
    // Network paths need no expansion here: the folder is used as it is.
    while (folder.startsWith(u' '))
        folder.remove(0, 1);
    ExlReport->SetTemplate(IncludeTrailingPathDelimiter(folder) + m_templateName);
    ExlReport->SetTemplSheet(sheet);
}

void TEXLBaseReportDM::Prepare()
{
    FillLegend();
    FillDict();
}

bool TEXLBaseReportDM::IsEmpty() const
{
    return !ExlReport || ExlReport->IsEmpty();
}

void TEXLBaseReportDM::SetPrint(int copies, int printerIndex)
{
    if (copies < 1)
        return;
    Print = true;
    Copies = copies > 32767 ? 1 : copies;
    PrinterIndex = printerIndex;
}

void TEXLBaseReportDM::ApplyPrintSettings()
{
    ExlReport->SetPrintAfterBuild(Print);
    ExlReport->SetCopies(Copies);
    if (PrinterIndex == -1) {
        ExlReport->SetPrinterName(QString());
        return;
    }
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    if (PrinterIndex < 0 || PrinterIndex >= printers.size())
        throw Exception(QStringLiteral("TEXLBaseReportDM.ApplyPrintSettings: printer index %1 is not in the list of %2 printers")
                            .arg(PrinterIndex)
                            .arg(printers.size()));
    ExlReport->SetPrinterName(printers.at(PrinterIndex));
}

void TEXLBaseReportDM::ShowNoData()
{
    Application()->Beep();
    if (Silent())
        return;
    if (m_title.isEmpty())
        KindMsgBox(ResStr(rstrNoDataOnReps), mbkNotification);
    else
        MsgBox(ResStr(rstrNoDataOnReps), m_title, mbkNotification);
}

// The bar follows the records written, and the text says how many of how
// many: a long build shows that it moves. After the last record the file is
// written, which the writer does not count: a moving bar says so.
void TEXLBaseReportDM::OnBuildProgress(TEXLReport *, int done, int total, bool &cancel)
{
    const QString text = m_title + QStringLiteral("\n") +
                         RusEng(QStringLiteral("Записано строк данных: %1 из %2"), QStringLiteral("Data rows written: %1 of %2"))
                             .arg(done)
                             .arg(total);
    if (done == 0)
        RestartProgress(text, total);
    else
        SetProgressPosition(std::max(0, done - 1));
    if (!StepProgress(text))
        cancel = true;
    if (done < total || total == 0 || cancel)
        return;
    const QString saving =
        m_title + QStringLiteral("\n") + RusEng(QStringLiteral("Сохранение файла…"), QStringLiteral("Writing the file…"));
    RestartProgress(saving, 0);
    if (!StepProgress(saving))
        cancel = true;
}

template <typename Step>
bool TEXLBaseReportDM::WithBuildProgress(Step step)
{
    const bool progress = !Silent() && ShowProgress();
    if (!progress)
        return step();
    const TEvent<TEXLReport *, int, int, bool &> kept = ExlReport->OnProgress;
    StartProgress(m_title, ExlReport->DataSet() ? ExlReport->DataSet()->RecordCount() : 0);
    ExlReport->OnProgress = TEvent<TEXLReport *, int, int, bool &>(this, &TEXLBaseReportDM::OnBuildProgress);
    try {
        const bool result = step();
        ExlReport->OnProgress = kept;
        CloseProgress();
        return result;
    } catch (...) {
        ExlReport->OnProgress = kept;
        CloseProgress();
        throw;
    }
}

namespace {

// The viewer of a shown report failed after its start (the report module
// may be gone by then): the workbook moves where the user keeps reports and
// a box says why and where.
void ReportViewerFailure(const QString &fileName, const QString &reason)
{
    const QString kept = KeepUnshownWorkbook(fileName);
    KindMsgBox(Format(ResStr(rstr_fmtmsg_ViewerFailed), {reason, kept}), mbkNotification);
}

// A report larger than a sheet, in the user's words: how many rows it needs
// and what makes it fit.
QString TooLargeText(const EReportTooLarge &e)
{
    // Grouped in threes as the text writes the rows of a sheet: "1 305 694"
    // beside "1 048 576", "1,305,694" beside "1,048,576".
    TFormatSettings grouped = InvariantNumberSettings();
    if (IsUserLangRussian())
        grouped.ThousandSeparator = u' ';
    const QString needed = FormatFloat(QStringLiteral("#,##0"), static_cast<double>(e.RowsNeeded()), grouped);
    return Format(ResStrForCount(e.RowsNeeded(), rstr_fmtmsg_ReportTooLarge1, rstr_fmtmsg_ReportTooLarge), {needed});
}

} // namespace

void TEXLBaseReportDM::Show()
{
    try {
        ApplyPrintSettings();
        if (!m_prepared)
            FillDict();
        BeforeShow();
        if (IsEmpty())
            ShowNoData();
        else
            WithBuildProgress([this] {
                ExlReport->OnViewerFailed = &ReportViewerFailure;
                return ExlReport->Show();
            });
        AfterShow();
    } catch (const EWorkbookNotShown &e) {
        // The workbook is built and saved; only the viewer is missing. It
        // moves where the user keeps reports, and the saved name is kept so
        // the run lists the file with its results.
        m_savedFileName = KeepUnshownWorkbook(e.FileName());
        ModuleKindMsgBox(Format(ResStr(rstr_fmtmsg_WorkbookNotShown), {m_savedFileName}), mbkNotification);
    } catch (const EReportTooLarge &e) {
        ModuleKindMsgBox(TooLargeText(e), mbkError);
    } catch (const Exception &e) {
        if (!IsUserBreak(e))
            ModuleKindMsgBox(UserLangErrorText(e.message()), mbkError);
    } catch (const std::exception &e) {
        if (!IsUserBreak(e))
            ModuleKindMsgBox(UserLangErrorText(QString::fromUtf8(e.what())), mbkError);
    }
}

bool TEXLBaseReportDM::Save(const QString &fileName)
{
    const QString name = SanitizeFileName(fileName);
    const QString bare = ExtractFileName(name);
    if (name.isEmpty() || bare.isEmpty() || bare.startsWith(u'.'))
        throw Exception(Format(QStringLiteral("%s.Save: \"%s\" file is not define"), {Name(), fileName}));
    // The user's file is replaced by the finished workbook only (the move of
    // BuildToFile); a failed build leaves it as it was. A report without data
    // still removes it unless KeepFile.
    FileName = name;
    const bool saved = SaveToFile();
    if (!saved && !m_keepFile && LongDirectoryExists(ExtractFilePath(name)))
        LongDeleteFile(name);
    return saved;
}

bool TEXLBaseReportDM::SaveNew(const TNameChooser &choose)
{
    const QString first = choose();
    const QString name = SanitizeFileName(first);
    const QString bare = ExtractFileName(name);
    if (name.isEmpty() || bare.isEmpty() || bare.startsWith(u'.'))
        throw Exception(Format(QStringLiteral("%s.Save: \"%s\" file is not define"), {Name(), first}));
    // Nothing is removed here: the name belongs to this save only once the
    // finished workbook has taken it.
    FileName = name;
    m_nextNewName = [&choose] { return SanitizeFileName(choose()); };
    const auto forget = qScopeGuard([this] { m_nextNewName = nullptr; });
    return SaveToFile();
}

bool TEXLBaseReportDM::SaveToFile()
{
    const QString folder = ExtractFilePath(FileName);
    if (!LongDirectoryExists(folder)) {
        ModuleKindMsgBox(Format(ResStr(rstr_fmtmsg_FldrNotExsts), {folder}), mbkNotification);
        return false;
    }
    ApplyPrintSettings();
    try {
        if (!m_prepared)
            FillDict();
        if (IsEmpty()) {
            ShowNoData();
            m_savedFileName.clear();
            return false;
        }
        m_savedFileName.clear();
        WithBuildProgress([this] {
            FileName = BuildToFile(ExlReport, FileName, GetRepTempFldr(), m_nextNewName);
            return true;
        });
        m_savedFileName = FileName;
        return true;
    } catch (const EReportTooLarge &e) {
        // The one box of a failed save: the error passes on marked as told.
        ModuleKindMsgBox(TooLargeText(e), mbkError);
        MarkErrorReported();
        throw;
    } catch (const Exception &e) {
        if (!IsUserBreak(e)) {
            ModuleKindMsgBox(UserLangErrorText(e.message()), mbkError);
            MarkErrorReported();
        }
        throw;
    } catch (const std::exception &e) {
        if (!IsUserBreak(e)) {
            ModuleKindMsgBox(UserLangErrorText(QString::fromUtf8(e.what())), mbkError);
            MarkErrorReported();
        }
        throw;
    }
}

QString TEXLBaseReportDM::FolderFileName(const QString &folder, const QString &ext) const
{
    QString dir = folder;
    while (dir.endsWith(u'/') || dir.endsWith(u'\\'))
        dir.chop(1);
    QString bare = ReplaceForbiddenChars(m_title, false);
    for (QChar &c : bare)
        if (c == u'\r' || c == u' ')
            c = u'_';
    return dir + u'/' + bare + ext;
}
