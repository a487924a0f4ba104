// TDecoratedMainBaseForm_1: the run loop, the output of each report (show,
// save, e-mail) and the summary of results.
#include "uDecoratedMainBaseForm1.h"

#include "uComFunctionsMarks.h"
#include "uFilesForEMail.h"
#include "uFormRepositSettings.h"
#include "uINIConfig.h"
#include "uLongPathFilesFunctions.h"
#include "uLongPathFunctions.h"
#include "uRunProgress.h"
#include "uTrelbyInt.h"

#include "Dastrel/Dastrel.h"
#include "Dastrel/MailAddress.h"
#include "OvxComponents/ReportSettings.h"
#include "Pelmora/Pelmora.h"
#include "data/ControlsOff.h"
#include "data/Field.h"
#include "rtl/Format.h"
#include "rtl/HostPaths.h"
#include "vcl/Buttons.h"
#include "vcl/CheckLst.h"
#include "vcl/Classes.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// Minimum gap in milliseconds between two clicks of the run command. RunReports ignores a click
// that comes sooner than this after the previous click.
constexpr int ClickGuardMs = 300;
// Minimum gap in milliseconds between the end of a run and a click that starts a new one.
// RunReports and ClickGuardWait both measure it from m_lastRunEnd.
constexpr int RunGuardMs = 1000;

// Keeps the one hook for the program in a function-local static, so it exists on first use.
// SetReportNameHook replaces it and CallReportNameHook reads it.
TReportNameHook &ReportNameHook()
{
    static TReportNameHook hook;
    return hook;
}

// Passes the file name a report is about to be saved under to the hook, but only when a hook is
// set, that is, when it tests true. SaveReportFile calls this before each save.
void CallReportNameHook(const QString &name)
{
    if (const TReportNameHook &hook = ReportNameHook())
        hook(name);
}

// The saved lists are kept in the order a user reads them: numbers within the
// texts ("[2]", "[10]") by their value, the rest as text.
void InsertInNaturalOrder(QStringList &lines, const QString &line)
{
    // Built once, on the first call. It uses English collation with numeric mode, so "[2]" sorts
    // before "[10]". It is case-sensitive, so names that differ only in case still get a fixed
    // order.
    static const QCollator order = [] {
        QCollator collator(QLocale(QLocale::English, QLocale::UnitedStates));
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseSensitive);
        return collator;
    }();
    // upper_bound finds the first line that sorts after the new one, which keeps the list sorted.
    // A line equal to one already present goes after it, so equal lines keep the order they
    // arrived in.
    const auto at = std::upper_bound(lines.begin(), lines.end(), line,
                                     [](const QString &a, const QString &b) { return order.compare(a, b) < 0; });
    lines.insert(at, line);
}

// A summary line and each of its parts end with their last word: the blank
// before an empty note (and the tab before an empty object) would trail it.
QString WithoutTrailingBlanks(QString line)
{
    // Removes trailing whitespace of any kind, one character at a time. A line of blanks only
    // becomes empty.
    while (!line.isEmpty() && line.back().isSpace())
        line.chop(1);
    return line;
}

} // namespace

// --- results ---------------------------------------------------------------------------------

QStringList &TDecoratedMainBaseForm_1::ResultList(TRunResultList list)
{
    // Holds one QStringList per TRunResultList value, indexed by its integer value. It returns a
    // reference, so callers append to or clear the list in place.
    return m_results[static_cast<int>(list)];
}

// Returns a copy, for const callers that only read the lines.
QStringList TDecoratedMainBaseForm_1::ResultLines(TRunResultList list) const
{
    return m_results[static_cast<int>(list)];
}

void TDecoratedMainBaseForm_1::AddResult(TRunResultList list, TRepCaptionItem *item, const QString &note)
{
    // A note made only of blanks counts as no note. Any other note is wrapped in angle brackets,
    // so a file name becomes "<name>".
    const QString noteText = note.trimmed().isEmpty() ? QString() : QStringLiteral("<") + note + QStringLiteral(">");
    // The agent report's per-group caption ends with a blank of its own.
    const QString caption = WithoutTrailingBlanks(item->Caption);
    QStringList &lines = ResultList(list);
    // Flat lines (caption, tab, object, note) are used when each report runs once for all marked
    // records. The saved, not-saved and general lists always use flat lines. In every other case,
    // lines are grouped under a header for each report.
    const bool flat = (!m_perRecordEMail && !ReportSettings1->UseCurrentRecord()) || list == TRunResultList::Saved ||
                      list == TRunResultList::NotSaved || list == TRunResultList::General;
    if (flat) {
        const QString line =
            WithoutTrailingBlanks(caption + QStringLiteral("\t") + item->ObjectCaption + QStringLiteral(" ") + noteText);
        // The saved and not-saved lists hold file names, so they are kept in natural order. The
        // other lists keep run order.
        if (list == TRunResultList::Saved || list == TRunResultList::NotSaved)
            InsertInNaturalOrder(lines, line);
        else
            lines << line;
        return;
    }
    // The last header is remembered, so a long per-object run stays linear.
    const QString header = WithoutTrailingBlanks(caption + QStringLiteral(" ") + noteText);
    // Each list has one remembered header, so no scan of the list is needed. Example: report "A"
    // run for three objects with no note gives "A", then "\tObj1", "\tObj2" and "\tObj3".
    QString &lastHeader = m_lastHeaders[static_cast<int>(list)];
    // A header is written again whenever the caption or note changes, even if the same header
    // appeared earlier in the list.
    if (lines.isEmpty() || lastHeader != header) {
        lines << header;
        lastHeader = header;
    }
    lines << QStringLiteral("\t") + item->ObjectCaption;
}

void TDecoratedMainBaseForm_1::AddResultByKind(int kind, TRepCaptionItem *item, const QString &note)
{
    // Maps kind numbers to lists by position. Kinds 1 to 5 pick NotCreated through Refused; 0 and
    // any number out of range go to General.
    static const TRunResultList lists[] = {TRunResultList::General,  TRunResultList::NotCreated,
                                           TRunResultList::NoData,   TRunResultList::Saved,
                                           TRunResultList::NotSaved, TRunResultList::Refused};
    AddResult(kind >= 1 && kind <= 5 ? lists[kind] : TRunResultList::General, item, note);
}

// Joins every non-empty list under its heading, in the fixed order below, into one text shown to
// the user. Each list shown is cleared along with its remembered header, so a second call with no
// new results shows nothing.
void TDecoratedMainBaseForm_1::ShowRunResult(const QString &caption)
{
    // The separator is a blank, 45 dots and two blanks. It goes before each heading.
    const QString separator = QStringLiteral(" ") + QString(45, QLatin1Char('.')) + QStringLiteral("  ");
    const std::pair<TRunResultList, const TResString *> sections[] = {
        {TRunResultList::General, &rstrRunNotes},
        {TRunResultList::Saved, &rstrSavedReps},
        {TRunResultList::NotSaved, &rstrNotSaved},
        {TRunResultList::NoData, &rstrNoDataOnReps},
        {TRunResultList::NotCreated, &rstrRepsIsNotCreated},
        {TRunResultList::Refused, &rstrRefusedRepsCreation},
    };
    TStringList combined;
    for (const auto &[list, heading] : sections) {
        QStringList &lines = ResultList(list);
        if (lines.isEmpty())
            continue;
        // Each section starts with CR LF, so a blank line separates it from the section before.
        combined.Add(QStringLiteral("\r\n") + separator + ResStr(*heading) + QStringLiteral(":"));
        for (const QString &line : lines)
            combined.Add(line);
        lines.clear();
        m_lastHeaders[static_cast<int>(list)].clear();
    }
    // No window opens when every list is empty.
    if (combined.Count() == 0)
        return;
    // Handles pending window messages before the list window opens.
    Application()->ProcessMessages();
    ShowFileList1(&combined, caption);
}

// --- run ---------------------------------------------------------------------------------------

void TDecoratedMainBaseForm_1::SetRunning(bool running)
{
    // The OK button stays disabled while a run is in progress, so that button cannot start another
    // run.
    m_running = running;
    OkBtn->SetEnabled(!running);
}

void TDecoratedMainBaseForm_1::actRunReportsExecute(QObject *)
{
    RunReports();
}

// Returns true when the folder exists or could be created. An empty or blank name returns false,
// and any exception from the long-path functions also becomes false.
bool TDecoratedMainBaseForm_1::EnsureFolder(const QString &folder)
{
    if (folder.trimmed().isEmpty())
        return false;
    // In plain mode, mkpath creates the whole chain of folders and also returns true when the
    // folder already exists.
    if (UsesPlainFileFunctions())
        return QDir().mkpath(folder);
    try {
        return LongDirectoryExists(folder) || LongForceDirectories(folder);
    } catch (...) {
        return false;
    }
}

// Tells the user the folder is missing and could not be created. It then opens the full settings
// panel and focuses it when the panel can take focus.
void TDecoratedMainBaseForm_1::ShowFolderBox(const QString &folder)
{
    ShowMsgCaption(Format(ResStr(rstr_fmtmsg_FldrNotExstsNotCrtd), {folder}) + QStringLiteral("\r\n") +
                       ResStr(rstr_msg_CheckNameIsCorrect),
                   ResStr(rstrCheckParams), mbkConfirmation);
    ReportSettings1->SetShortStyle(false);
    ReportSettings1->SetVisible(true);
    if (ReportSettings1->CanFocus())
        ReportSettings1->SetFocus();
}

// Checks that at least one report is ticked and that the folders and address the chosen mode needs
// are usable. Each failure shows a message, leads the user to the setting to correct, and returns
// false.
bool TDecoratedMainBaseForm_1::CheckReportsTicked()
{
    if (RepItemBox->CheckedCount() == 0) {
        ShowMsgCaption(ResStr(rstr_msg_RepsIsNotSel), ResStr(rstrCheckParams), mbkNotification);
        MainPageControl->SetActivePage(TabSheet2);
        if (RepItemBox->CanFocus())
            RepItemBox->SetFocus();
        return false;
    }
    const int mode = ReportSettings1->Mode();
    // E-mail mode needs the send folder. With a fixed address it also needs that address to be
    // non-empty and well formed, and the e-mail folder to exist.
    if (mode == rmdByEmail) {
        if (!EnsureFolder(m_sendFolder)) {
            ShowFolderBox(m_sendFolder);
            return false;
        }
        if (ReportSettings1->UseFixedAddress()) {
            if (ReportSettings1->FixedAddress().trimmed().isEmpty()) {
                ShowMsgCaption(ResStr(rstr_msg_ActionOnFixedAddress), ResStr(rstrCheckParams), mbkNotification);
                ReportSettings1->SetShortStyle(false);
                return false;
            }
            // An empty result means the address is valid. Otherwise the result is the text shown
            // to the user.
            if (const QString fault = MailAddressesFault(ReportSettings1->FixedAddress()); !fault.isEmpty()) {
                ShowMsgCaption(fault, ResStr(rstrCheckParams), mbkNotification);
                ReportSettings1->SetShortStyle(false);
                return false;
            }
            if (!EnsureFolder(ReportSettings1->EMailFolder())) {
                ShowFolderBox(ReportSettings1->EMailFolder());
                return false;
            }
        }
    }
    // Save mode needs only the save folder.
    if (mode == rmdSave && !EnsureFolder(ReportSettings1->SaveFolder())) {
        ShowFolderBox(ReportSettings1->SaveFolder());
        return false;
    }
    return true;
}

bool TDecoratedMainBaseForm_1::CheckRunParams(TRepCaptionItemList *runList)
{
    // The period is checked only while Panel5 is visible. Both dates are shown down to the second,
    // so an inverted period within one day can still be seen.
    if (Panel5->Visible() && GetBeginDate() > GetEndDate()) {
        ShowError(Format(ResStr(rstr_fmtmsg_ErrPeriod),
                         {GetBeginDate().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
                          GetEndDate().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))}));
        return false;
    }
    QString text;
    if (!CheckReportsBeforeRun(runList, text)) {
        ShowError(text);
        return false;
    }
    return true;
}

// The base check accepts every run and leaves the message text unchanged.
bool TDecoratedMainBaseForm_1::CheckReportsBeforeRun(TRepCaptionItemList *, QString &) { return true; }

// Returns true when the main query has the check field and at least one record marked "+". Locate
// moves the cursor, so the position is kept in a bookmark and restored afterwards. Controls are
// switched off meanwhile.
bool TDecoratedMainBaseForm_1::HasMarkedRecords()
{
    TOraQuery *query = MainQuery();
    if (!query || !query->FindField(FRCheckFld))
        return false;
    const TControlsOff controlsOff(query);
    const TBookmark mark = query->GetBookmark();
    const bool found = query->Locate(FRCheckFld, QStringLiteral("+"));
    // The bookmark is checked first, because the record it points to may be gone.
    if (query->BookmarkValid(mark))
        query->GotoBookmark(mark);
    return found;
}

// Returns the milliseconds left before a click would be accepted, taking the larger of the two
// guards. Zero or less means a click now would run. Example: a run ended 400 ms ago and the last
// click was 100 ms ago, giving 1000−400=600 and 300−100=200, so the result is 600.
int TDecoratedMainBaseForm_1::ClickGuardWait() const
{
    const QDateTime now = Now();
    qint64 wait = 0;
    if (m_lastRunEnd.isValid())
        wait = std::max(wait, RunGuardMs - m_lastRunEnd.msecsTo(now));
    if (m_lastClick.isValid())
        wait = std::max(wait, ClickGuardMs - m_lastClick.msecsTo(now));
    return static_cast<int>(wait);
}

void TDecoratedMainBaseForm_1::RunReports()
{
    const QDateTime now = Now();
    // Example: a click 200 ms after the previous one is ignored by the 300 ms guard, even when no
    // run has ended yet.
    const bool ignored = (m_lastRunEnd.isValid() && m_lastRunEnd.msecsTo(now) < RunGuardMs) ||
                         (m_lastClick.isValid() && m_lastClick.msecsTo(now) < ClickGuardMs);
    // Every click resets the click time, whether it is ignored or not, so a burst of fast clicks
    // keeps being ignored.
    m_lastClick = now;
    m_lastClickIgnored = ignored;
    if (ignored)
        return;
    SetRunning(true);
    // Clears the running state on every way out of the method, including early returns and
    // exceptions.
    struct TNotRunning {
        TDecoratedMainBaseForm_1 *form;
        ~TNotRunning() { form->SetRunning(false); }
    } notRunning{this};

    // The send folder is read before the checks, because CheckReportsTicked tests it. It is read
    // again after BeforeRunReports, which may change the settings.
    m_sendFolder = ReportSettings1->SendFolder();
    if (!CheckReportsTicked())
        return;
    BeforeRunReports();
    m_sendFolder = ReportSettings1->SendFolder();
    // Per-record e-mail means each marked record gets its own report, sent to that record's
    // address. With a fixed address, reports are built once for all marked records.
    m_perRecordEMail = ReportSettings1->Mode() == rmdByEmail && !ReportSettings1->UseFixedAddress();
    // The result lists, headers and this run's file names are reset, so both the summary and the
    // name checks in SaveReportFile start empty.
    for (QStringList &list : m_results)
        list.clear();
    for (QString &header : m_lastHeaders)
        header.clear();
    m_runFiles.clear();
    TRepCaptionItemList runList;
    for (int i = 0; i < RepItemBox->Count(); ++i) {
        if (!RepItemBox->Checked(i))
            continue;
        // Builds one item per ticked entry. When an entry has no report object, its list index
        // serves as the report index and its text as the caption.
        auto item = std::make_unique<TRepCaptionItem>();
        item->ItemIndex = i;
        const TReportObject *object = ReportObject(i);
        item->ReportIndex = object ? object->PageIndex : i;
        item->Name = object ? object->Name : QString();
        item->Caption = object ? object->ListCaption : RepItemBox->Items()->Strings(i);
        runList.Add(std::move(item));
    }
    if (!CheckRunParams(&runList))
        return;
    RunLoop(&runList);
}

void TDecoratedMainBaseForm_1::RunLoop(TRepCaptionItemList *runList)
{
    TOraQuery *query = MainQuery();
    // Remembers the current record's key so the cursor can return to that record after the run,
    // wherever the reports left it.
    TField *keyField = query && query->Active() ? query->FindField(RememberedKeyField) : nullptr;
    const QVariant keyValue = keyField ? keyField->AsVariant() : QVariant();
    bool userBreak = false;
    // On every way out of the run, this moves back to the remembered record, shows the summary,
    // ends per-record e-mail mode and brings the form to the front. Errors from Locate are
    // swallowed, so they cannot prevent the summary.
    struct TFinish {
        TDecoratedMainBaseForm_1 *form;
        TOraQuery *query;
        QString keyName;
        QVariant keyValue;
        bool hasKey;
        ~TFinish()
        {
            try {
                if (hasKey && query && query->Active())
                    query->Locate(keyName, keyValue);
            } catch (...) {
            }
            form->ShowRunResult(ResStr(rstrReportsResult));
            form->m_perRecordEMail = false;
            form->BringToFront();
        }
    };
    try {
        // Built inside the try, so its destructor runs before the catch below. The summary is
        // therefore shown before the break message.
        TFinish finish{this, query, RememberedKeyField, keyValue, keyField != nullptr};
        const bool currentRecord = ReportSettings1->UseCurrentRecord();
        // When the run covers marked records rather than the current one, at least one record must
        // be marked.
        if (query && query->Active() && !currentRecord && !HasMarkedRecords()) {
            ShowMsgCaption(ResStr(rstr_msg_RecForRepsIsNotSel), ResStr(rstrCheckParams), mbkNotification);
            ShowParamPage();
            return;
        }
        if (currentRecord && (!query || query->IsEmpty())) {
            ShowError(ResStr(rstr_msg_NoRecForReps));
            return;
        }
        // The progress window is up for the whole run: the objects are
        // gathered under it, then each report's counting, building and saving
        // take it over. It goes before the summary.
        const TRunProgress runProgress;
        std::unique_ptr<TRcheckFiltrate> marked;
        // Filters the query down to the marked records for the run. TRestore lifts the filter
        // afterwards.
        if (!currentRecord && query && query->FindField(FRCheckFld)) {
            marked = std::make_unique<TRcheckFiltrate>(query, query->FindField(FRCheckFld));
            marked->Apply();
        }
        // Both settings are remembered and restored after the run, so any change made during the
        // run does not outlast it.
        const bool trelbyEnabled = TrelbyIsEnable();
        const bool trelbyBefore = TrelbyIsBeforeReport();
        // Declared after marked, so it is destroyed first. Its destructor records the end of the
        // run for the click guard, restores both settings and lifts the filter while the filter
        // object still exists.
        struct TRestore {
            TDecoratedMainBaseForm_1 *form;
            std::unique_ptr<TRcheckFiltrate> &marked;
            bool enabled, before;
            ~TRestore()
            {
                form->m_lastRunEnd = form->Now();
                SetTrelbyIsEnable(enabled);
                SetTrelbyIsBeforeReport(before);
                if (marked)
                    marked->Restore();
            }
        } restore{this, marked, trelbyEnabled, trelbyBefore};
        m_runStart = Now();
        for (int i = 0; i < runList->Count(); ++i) {
            TRepCaptionItem *item = runList->Items(i);
            // Selecting the entry and calling the click handler sets the form up for that report,
            // just as a user click would.
            RepItemBox->SetItemIndex(item->ItemIndex);
            ReportListClick();
            // The progress line, in the form "Report 2 of 5: name", appears only when more than
            // one report runs.
            if (runList->Count() > 1)
                SetProgressRunLine(Format(RusEng(QStringLiteral("Отчет %d из %d: %s"), QStringLiteral("Report %d of %d: %s")),
                                          {i + 1, runList->Count(), item->Caption}));
            try {
                RunReportForObjects(item, i, runList->Count());
            } catch (const std::exception &e) {
                // On a cancel, this report and all later ones are listed as not created, and then
                // the exception is rethrown.
                if (::IsUserBreak(e))
                    ListCancelledReports(runList, i);
                throw;
            }
            // Reset after each report. RunReport adds its own not-created line only while this
            // flag is false.
            m_resultAdded = false;
        }
    } catch (const std::exception &e) {
        // Only a user break is handled here. Any other exception goes on to the caller once the
        // finish actions have run.
        if (!::IsUserBreak(e))
            throw;
        userBreak = true;
    }
    if (userBreak)
        ShowUserBreak();
}

// A cancelled run names, in its summary, the report it stopped in and every
// report after it, so that the user sees what was not built.
void TDecoratedMainBaseForm_1::ListCancelledReports(TRepCaptionItemList *runList, int from)
{
    // Example: with five reports and a cancel during the third (from = 2), reports 3, 4 and 5 are
    // listed.
    for (int i = from; i < runList->Count(); ++i)
        AddResult(TRunResultList::NotCreated, runList->Items(i), ResStr(rstr_msg_AbortByUser));
}

// The base returns no data set. It is called with 0 for the current record or per-record e-mail,
// and with 1 for all marked records together.
TDataSet *TDecoratedMainBaseForm_1::GetObjectsDataSet(TDataSet *, int) { return nullptr; }

// Runs one report in one of three ways: for the current record, once per marked record when each
// record gets its own e-mail, or once for all marked records. The object caption is any caption
// the item already had, followed by the record's name text.
bool TDecoratedMainBaseForm_1::RunReportForObjects(TRepCaptionItem *item, int index, int count)
{
    TOraQuery *query = MainQuery();
    const QString prefix = item->ObjectCaption.isEmpty() ? QString() : item->ObjectCaption + QStringLiteral(" ");
    const auto nameText = [this, query]() {
        TField *field = query ? query->FindField(GetNameField(query)) : nullptr;
        return field ? field->DisplayText() : QString();
    };
    if (ReportSettings1->UseCurrentRecord()) {
        m_objectsDataSet = GetObjectsDataSet(query, 0);
        item->ObjectCaption = prefix + nameText();
        return RunReport(item, index, count);
    }
    if (m_perRecordEMail && query) {
        const int itemIndex = item->ItemIndex;
        const QString caption = item->Caption;
        bool answer = false;
        // Walks the whole query, and only records whose RCHECK field is "+" get a report. The item
        // index and caption are restored before each record, in case the previous report changed
        // them.
        for (query->First(); !query->Eof(); query->Next()) {
            TField *mark = query->FindField(QStringLiteral("RCHECK"));
            if (!mark || mark->AsString() != QLatin1String("+"))
                continue;
            m_objectsDataSet = GetObjectsDataSet(query, 0);
            item->ItemIndex = itemIndex;
            item->Caption = caption;
            item->ObjectCaption = prefix + nameText();
            // Only the last record's outcome is returned. Outcomes for earlier records appear only
            // in the summary.
            answer = RunReport(item, index, count);
        }
        return answer;
    }
    m_objectsDataSet = GetObjectsDataSet(query, 1);
    return RunReport(item, index, count);
}

// The base checks allow every object.
bool TDecoratedMainBaseForm_1::CanReportObject(TDataSet *, QString &) { return true; }
// The base checks allow every record.
bool TDecoratedMainBaseForm_1::CanReportRecord(TDataSet *, QString &) { return true; }

// In e-mail mode the report is checked before it is built. The object must be allowed, and in
// per-record mode the record must also be allowed and have a well-formed address. A refusal goes
// to the Refused list with its reason.
bool TDecoratedMainBaseForm_1::RunReport(TRepCaptionItem *item, int index, int count)
{
    if (ReportSettings1->Mode() == rmdByEmail) {
        if (TrelbyIsBeforeReport()) {
            int result = 0;
            // When the debug options call returns true with result 2, this report is skipped and
            // no summary line is added.
            if (CnfDebugOptionsExt(result) && result == 2)
                return false;
        }
        QString reason;
        bool can = CanReportObject(MainQuery(), reason);
        if (can && m_perRecordEMail) {
            can = CanReportRecord(MainQuery(), reason);
            QString address;
            if (can) {
                GetEMailAddress(address);
                if (address.isEmpty()) {
                    can = false;
                    reason = ResStr(rstrNoEMail);
                } else if (const QString fault = MailAddressesFault(address); !fault.isEmpty()) {
                    // What cannot be an address is never queued (a line break in it
                    // would add a command to the mail dialogue).
                    can = false;
                    reason = fault;
                }
            }
        }
        if (!can) {
            AddResult(TRunResultList::Refused, item, reason);
            return false;
        }
    }
    IExlReportModulePtr report;
    FormReport(item, report);
    const bool answer = report ? ProceedReport(item, report, index, count) : false;
    // A report that failed without adding its own summary line is listed as not created, with no
    // note.
    if (!answer && !m_resultAdded)
        AddResult(TRunResultList::NotCreated, item, QString());
    return answer;
}

void TDecoratedMainBaseForm_1::FormReport(TRepCaptionItem *item, IExlReportModulePtr &report)
{
    // The base builds nothing. It leaves the report null and shows a message naming the report, so
    // RunReport lists that report as not created.
    report = nullptr;
    ShowMsg(QStringLiteral("TDecoratedMainBaseForm_1.FormReport: function FormReport not override for \"") +
                item->GetFullCaption() + QStringLiteral("\""),
            mbkConfirmation);
}

// Handles one built report. An empty report counts as a success and is listed under "no data".
// Otherwise the report is set to print if that is chosen, then output according to the mode.
bool TDecoratedMainBaseForm_1::ProceedReport(TRepCaptionItem *item, IExlReportModulePtr report, int index, int count)
{
    Repaint();
    if (!report)
        throw Exception(QStringLiteral("TDecoratedMainBaseForm_1.ProceedReport: rep=nil"));
    if (report->IsEmpty()) {
        AddResult(TRunResultList::NoData, item, QString());
        return true;
    }
    if (ReportSettings1->AutoPrint())
        report->SetPrint(ReportSettings1->Copies(), ReportSettings1->HasPrinters() ? ReportSettings1->PrinterIndex() : -1);
    bool answer = true;
    switch (ReportSettings1->Mode()) {
    case rmdPreview:
        // A single report is shown directly. When several run, Execute gets the report's 1-based
        // position and the total, and a false return is treated as a user break.
        if (count == 1)
            report->Show();
        else
            answer = report->Execute(index + 1, count);
        ListUnshownWorkbook(item, report.get());
        break;
    case rmdSave: SavePath(item, report.get()); break;
    // Every mode other than preview and save takes the e-mail path.
    default: EMailPath(item, report.get()); break;
    }
    if (!answer)
        ShowUserBreak();
    return answer;
}

// A shown report leaves no saved name; one that no viewer could show keeps
// the name of its saved workbook, which the summary then lists.
void TDecoratedMainBaseForm_1::ListUnshownWorkbook(TRepCaptionItem *item, IExlReportModule *report)
{
    // Only a non-empty saved name is listed, under Saved.
    QString saved;
    report->GetSavedFileName(saved);
    if (!saved.isEmpty())
        AddResult(TRunResultList::Saved, item, saved);
}

void TDecoratedMainBaseForm_1::ShowNotPrepared(IExlReportModule *report)
{
    // Shows the report's title and name with the reason the save failed. It adds no summary line
    // itself.
    QString title, name;
    report->GetTitle(title);
    report->GetName(name);
    ShowMsg(QStringLiteral("TDecoratedMainBaseForm_1.ProceedReport: Title = \"") + title +
                QStringLiteral("\" Name = \"") + name + QStringLiteral("\"") + QStringLiteral("\r\n") +
                RusEng(QStringLiteral("Не удалось сохранить отчет."), QStringLiteral("Report saving was failed.")) +
                QStringLiteral("\r\n") +
                RusEng(QStringLiteral("Причина: не был вызван метод Prepare"),
                       QStringLiteral("Reason: method Prepare is not caused")),
            mbkConfirmation);
}

TReportNameHook SetReportNameHook(TReportNameHook hook)
{
    // Installs the new hook and returns the previous one, so the caller can put it back later.
    TReportNameHook previous = std::move(ReportNameHook());
    ReportNameHook() = std::move(hook);
    return previous;
}

void TDecoratedMainBaseForm_1::SavePath(TRepCaptionItem *item, IExlReportModule *report)
{
    // Save mode: the file is named after the report's list entry in the save folder. On success
    // the name the module actually saved under is listed; on failure, the name that was tried.
    if (!report->IsPrepared()) {
        ShowNotPrepared(report);
        return;
    }
    // GetReportFileName builds the name from m_outputFolder, so that field must be set first.
    m_outputFolder = ReportSettings1->SaveFolder();
    QString name;
    GetReportFileName(item->ItemIndex, name);
    if (SaveReport(report, name)) {
        QString saved;
        report->GetSavedFileName(saved);
        AddResult(TRunResultList::Saved, item, saved);
        return;
    }
    // A failed save is listed as not saved, with the name it tried.
    AddResult(TRunResultList::NotSaved, item, name);
}

void TDecoratedMainBaseForm_1::EMailPath(TRepCaptionItem *item, IExlReportModule *report)
{
    // E-mail mode: the report is saved in a folder under the send folder, named from the address
    // and today's date. The result is listed, and the file is queued for the address.
    if (!report->IsPrepared()) {
        ShowNotPrepared(report);
        return;
    }
    // The job carries the address itself; the folder's name is made from it.
    QString address;
    GetEMailAddress(address);
    const QString key = EMailFolderKey(address);
    const QString date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Example: key "k" gives send folder\k\yyyy-MM-dd. An empty key leaves out the key level,
    // giving send folder\yyyy-MM-dd.
    m_outputFolder = key.isEmpty() ? JoinPath({m_sendFolder, date}) : JoinPath({m_sendFolder, key, date});
    QString name;
    GetReportFileName(item->ItemIndex, name);
    // The folder first: a new name is claimed in it.
    if (!EnsureFolder(ExtractFilePath(name))) {
        AddResult(TRunResultList::NotSaved, item,
                  name + QStringLiteral("<") + Format(ResStr(rstr_fmt_Reason), {ResStr(rstrErrorOfFldrCreation)}) +
                      QStringLiteral(">"));
        return;
    }
    if (!SaveReport(report, name)) {
        AddResult(TRunResultList::NotSaved, item, name);
        return;
    }
    QString saved;
    report->GetSavedFileName(saved);
    AddResult(TRunResultList::Saved, item, saved);
    // The queued file is the name the module reports it saved under, or the requested name when
    // the module reports none.
    FilesForEMail().Add(address, saved.isEmpty() ? name : saved);
}

// A report too large for a sheet is refused by its module, which tells the
// user why: the run lists it as not saved and goes on with the next report.
bool TDecoratedMainBaseForm_1::SaveReport(IExlReportModule *report, QString &name)
{
    // Only an exception of the EReportTooLarge kind becomes false. Any other exception goes on to
    // the caller.
    try {
        return SaveReportFile(report, name);
    } catch (const Exception &e) {
        if (!e.inheritsFrom(QStringLiteral("EReportTooLarge")))
            throw;
        return false;
    }
}

bool TDecoratedMainBaseForm_1::SaveReportFile(IExlReportModule *report, QString &name)
{
    // Without the new-name option a report replaces an older file of its
    // name, but never one this run saved: two clients sharing an address
    // each keep their report.
    const bool saved = [&] {
        // m_runFiles holds both the requested and the saved names of every file this run has
        // written. A name in it is never overwritten and always gets a fresh name.
        if (!ReportSettings1->NewFileName() && !m_runFiles.contains(name)) {
            CallReportNameHook(name);
            return report->Save(name);
        }
        // The report takes the first free name with its finished file; when
        // another run took that name meanwhile, the next free one.
        const QString wanted = name;
        // The first free name is passed to the hook and handed over on the first request. Every
        // later request computes a fresh free name from the original wanted name.
        name = GetUniqueFileName(wanted);
        CallReportNameHook(name);
        bool firstAsked = false;
        return report->SaveNew([&]() {
            if (firstAsked)
                return GetUniqueFileName(wanted);
            firstAsked = true;
            return name;
        });
    }();
    if (saved) {
        QString file;
        report->GetSavedFileName(file);
        // Both the name tried and the name saved are recorded, since the two can differ.
        m_runFiles.insert(name);
        if (!file.isEmpty())
            m_runFiles.insert(file);
    }
    return saved;
}

void TDecoratedMainBaseForm_1::GetReportFileName(int itemIndex, QString &name)
{
    // An index outside the list gives an empty text. The ".xls" suffix is only a placeholder: it
    // is replaced at the end by ".xlsm" when the export type is non-zero, and by ".xlsx"
    // otherwise.
    const QString text = itemIndex >= 0 && itemIndex < RepItemBox->Count() ? RepItemBox->Items()->Strings(itemIndex)
                                                                          : QString();
    name = SanitizeFileName(IncludeTrailingPathDelimiter(m_outputFolder) + text + QStringLiteral(".xls"));
    if (!UsesPlainFileFunctions())
        name = ExpandUNCFileNameEx(name);
    name = ChangeFileExt(name, GetExportType() != 0 ? QStringLiteral(".xlsm") : QStringLiteral(".xlsx"));
}

void TDecoratedMainBaseForm_1::GetEMailAddress(QString &address)
{
    // A fixed address is taken as entered. Otherwise the address comes from the current record's
    // e-mail field, with blanks trimmed.
    if (ReportSettings1->UseFixedAddress()) {
        address = ReportSettings1->FixedAddress();
        return;
    }
    GetEMailFromFields(MainQuery(), address);
    address = address.trimmed();
}

void TDecoratedMainBaseForm_1::GetEMailFromFields(TDataSet *fields, QString &address)
{
    QString name;
    GetEMailFieldName(name);
    // Gives an empty address when there is no data set or no field of that name.
    TField *field = fields ? fields->FindField(name) : nullptr;
    address = field ? field->AsString().trimmed() : QString();
}
