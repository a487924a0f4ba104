/*
 * Drives the console's service windows through a list of parsed script steps and writes a
 * transcript of every window, box, list, show, print and mail to m_out. Run installs a message-box
 * sink, a modal-dialog hook and workbook hooks for the whole run. It then sends each step through
 * RunStep to a handler that finds controls by name in the current window (m_window), changes them
 * inside RunUserEvent, and calls Settle. Boxes are answered from the m_answers queue that "answer"
 * steps fill. Problem keeps only the first problem of a step, and that problem ends the run.
 * m_windows remembers every opened window, so Close can go back to the latest one still visible.
 */
#include "ScriptRunner.h"

#include "ConsoleHost.h"
#include "ScriptItemNames.h"

#include "Dastrel/MailSender.h"
#include "OvxComponents/ReportSettings.h"
#include "OvxComponents/ScrollDateTime.h"
#include "data/DataSet.h"
#include "data/Field.h"
#include "vcl/CheckLst.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGrids.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/SelectAllTool.h"
#include "vcl/StdCtrls.h"
#include "vcl/WindowDriver.h"
#include "xls/ExcelHooks.h"

#include <QCoreApplication>
#include <QThread>
#include <QDir>

#include <algorithm>

namespace {

// Boxes go to the runner while a script runs.
class TScriptMessageSink : public TMessageSink {
public:
    explicit TScriptMessageSink(TScriptRunner &runner) : m_runner(runner) {}
    // The button code that AnswerBox returns becomes the result of the box.
    int Show(const TMessageBoxRequest &request) override { return m_runner.AnswerBox(request); }

private:
    TScriptRunner &m_runner;
};

QString IconName(TMsgIcon icon)
{
    switch (icon) {
    case TMsgIcon::Error: return QStringLiteral("error");
    case TMsgIcon::Question: return QStringLiteral("question");
    case TMsgIcon::Warning: return QStringLiteral("warning");
    case TMsgIcon::Information: return QStringLiteral("information");
    case TMsgIcon::None: break;
    }
    // TMsgIcon::None, and any value not listed, is logged as "box".
    return QStringLiteral("box");
}

// Multi-line texts are written indented under their heading.
QString Indented(const QString &text)
{
    QString result;
    // CRLF is turned into LF first so that no line keeps a stray '\r'. For example, "a\r\nb" gives
    // "    a\n    b\n", and an empty text gives a single "    \n".
    const QStringList lines = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
    for (const QString &line : lines)
        result += QStringLiteral("    ") + line + QLatin1Char('\n');
    return result;
}

int AnswerCode(const QString &answer)
{
    if (answer == QLatin1String("yes"))
        return IDYES;
    if (answer == QLatin1String("no"))
        return IDNO;
    if (answer == QLatin1String("cancel"))
        return IDCANCEL;
    // Every other word, "ok" included, maps to IDOK, which AnswerFits then rejects for a yes/no
    // question.
    return IDOK;
}

bool AnswerFits(int code, TMsgButtons buttons)
{
    switch (buttons) {
    case TMsgButtons::OK: return code == IDOK;
    case TMsgButtons::OKCancel: return code == IDOK || code == IDCANCEL;
    case TMsgButtons::YesNo: return code == IDYES || code == IDNO;
    case TMsgButtons::YesNoCancel: return code == IDYES || code == IDNO || code == IDCANCEL;
    }
    return false;
}

// The answer that changes nothing, for a question the script did not answer.
int SafeAnswer(TMsgButtons buttons)
{
    // The answer that changes nothing: "no" when the choice is yes or no, "cancel" when a cancel
    // button exists, and OK when OK is the only button.
    switch (buttons) {
    case TMsgButtons::OK: return IDOK;
    case TMsgButtons::YesNo: return IDNO;
    case TMsgButtons::OKCancel:
    case TMsgButtons::YesNoCancel: return IDCANCEL;
    }
    return IDCANCEL;
}

bool IsMarkValue(const QVariant &value)
{
    // A null value is never a mark. A bool counts when true, a string only as "+" after trimming
    // (so the string "1" is not a mark), and any other type when it converts to 1.
    if (value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::QString: return value.toString().trimmed() == QLatin1String("+");
    default: return value.toInt() == 1;
    }
}

bool IsMarked(const TField *field) { return IsMarkValue(field->AsVariant()); }

// "2026-11-01", "01.11.2026", with an optional time "2026-11-01T08:00[:00]".
QDateTime ParseScriptDate(const QString &text, bool endOfDay)
{
    // The date-with-time formats are tried before the date-only ones, so a given time is kept. A
    // bare date becomes 00:00, or 23:59:59.999 when endOfDay is set, so a period's last day is
    // covered whole.
    for (const char *format : {"yyyy-MM-ddTHH:mm:ss", "yyyy-MM-ddTHH:mm", "dd.MM.yyyy HH:mm:ss"}) {
        const QDateTime value = QDateTime::fromString(text, QString::fromLatin1(format));
        if (value.isValid())
            return value;
    }
    for (const char *format : {"yyyy-MM-dd", "dd.MM.yyyy"}) {
        const QDate day = QDate::fromString(text, QString::fromLatin1(format));
        if (day.isValid())
            return endOfDay ? QDateTime(day, QTime(23, 59, 59, 999)) : QDateTime(day, QTime(0, 0));
    }
    throw EScriptError(QStringLiteral("ParseScriptDate: %1 is not a date (YYYY-MM-DD)").arg(text));
}

bool ParseFlag(const QString &text, bool &value)
{
    // Compared in lower case. For any other word it returns false and leaves value unchanged.
    const QString t = text.toLower();
    if (t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("yes") || t == QLatin1String("on")) {
        value = true;
        return true;
    }
    if (t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("no") || t == QLatin1String("off")) {
        value = false;
        return true;
    }
    return false;
}

// The index of an item by its text in either language, else by a number
// (from 0); -1 when none.
int ItemIndexOf(const QStringList &items, const QString &value)
{
    const int byText = FindItemByName(items, value);
    if (byText >= 0)
        return byText;
    bool number = false;
    // Numbers count from 0 here, while Tick counts report numbers from 1.
    const int index = value.toInt(&number);
    return number && index >= 0 && index < items.size() ? index : -1;
}

} // namespace

TScriptRunner::TScriptRunner(TConsoleHost &host, QTextStream &out) : m_host(host), m_out(out) {}

TScriptRunner::~TScriptRunner() = default;

bool TScriptRunner::Run(const std::vector<TScriptStep> &steps)
{
    TScriptMessageSink sink(*this);
    // The sink and modal scopes end with Run. The three workbook hooks are restored by hand after
    // the loop from the values saved here.
    TMessageSinkScope sinkScope(&sink);
    TModalHookScope modalScope([this](TCustomForm &form) { return DriveDialog(form); });
    const TShowWorkbookHook oldShow = SetShowWorkbookHook([this](const QString &file) {
        m_shown << file;
        m_out << "show " << file << '\n';
    });
    const TPrintWorkbookHook oldPrint = SetPrintWorkbookHook([this](const QString &file, const QString &printer) {
        m_printed << file;
        m_out << "print " << file << " on " << (printer.isEmpty() ? QStringLiteral("the default printer") : printer)
              << '\n';
    });
    const TMailReportHook oldMail = SetMailReportHook([this](const TMailSendReport &report) {
        m_out << "mail: " << report.SentCount() << " sent, " << report.FailedCount() << " not sent\n";
        for (const QString &line : report.Lines())
            m_out << "    " << line << '\n';
    });

    for (const TScriptStep &step : steps) {
        // Each step is echoed with "> " before it runs, so any output it causes follows its own
        // line.
        m_out << "> " << step.Text << '\n';
        m_problem.clear();
        try {
            RunStep(step);
        } catch (const std::exception &e) {
            // An exception only fills the problem if Problem has not already recorded one, so the
            // earliest problem of the step wins.
            if (m_problem.isEmpty())
                m_problem = QString::fromUtf8(e.what());
        }
        // After any step other than "answer", a queued answer that is still unused is a problem.
        // So "answer yes" must be used up by a question that comes within the next non-answer
        // step.
        if (m_problem.isEmpty() && step.Verb != QLatin1String("answer") && !m_answers.empty())
            m_problem = QStringLiteral("answer %1 was given but no question came").arg(m_answers.front());
        if (!m_problem.isEmpty()) {
            // The first failing step stops the run, and its location is put in front of the
            // problem.
            m_failure = QStringLiteral("%1: %2").arg(step.Where(), m_problem);
            break;
        }
    }
    m_out.flush();

    // Windows left open are freed without the closing questions.
    m_host.FreeWindows();
    SetShowWorkbookHook(oldShow);
    SetPrintWorkbookHook(oldPrint);
    SetMailReportHook(oldMail);
    return m_failure.isEmpty();
}

void TScriptRunner::RunStep(const TScriptStep &step)
{
    const QString &verb = step.Verb;
    const QStringList &args = step.Args;
    // Verbs are compared exactly as given. Only the mode and answer arguments are lowered before
    // use.
    if (verb == QLatin1String("open"))
        Open(args.at(0));
    else if (verb == QLatin1String("tick"))
        Tick(args);
    else if (verb == QLatin1String("mark"))
        Mark(args);
    else if (verb == QLatin1String("period"))
        Period(args.at(0), args.at(1));
    else if (verb == QLatin1String("mode"))
        Mode(args.at(0).toLower());
    else if (verb == QLatin1String("folder"))
        Folder(args.at(0));
    else if (verb == QLatin1String("set"))
        Set(args.at(0), args.at(1));
    else if (verb == QLatin1String("run"))
        PressRun();
    else if (verb == QLatin1String("send"))
        Press(QStringLiteral("btnByEmail"), QStringLiteral("send"));
    else if (verb == QLatin1String("answer"))
        Answer(args.at(0).toLower());
    else if (verb == QLatin1String("close"))
        Close();
    else
        throw EScriptError(QStringLiteral("TScriptRunner.RunStep: unknown step %1").arg(verb));
}

// Pending events, deferred frees and the idle pass (actions update, the
// e-mail queue drops vanished files) run after every step, as between two
// user actions.
void TScriptRunner::Settle()
{
    // Events are processed, then deferred deletes are run, then the idle pass, then events again
    // for whatever the idle pass posted.
    Application()->ProcessMessages();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Application()->Idle();
    Application()->ProcessMessages();
}

void TScriptRunner::Problem(const QString &text)
{
    // Later calls within the same step are ignored.
    if (m_problem.isEmpty())
        m_problem = text;
}

int TScriptRunner::AnswerBox(const TMessageBoxRequest &request)
{
    m_out << IconName(request.Icon) << " [" << request.Caption << "]\n" << Indented(request.Text);
    int code = IDOK;
    // An OK-only box needs no answer unless it is an error box. An error box uses up a queued
    // "ok", or else records a problem, and returns IDOK either way.
    if (request.Buttons == TMsgButtons::OK) {
        if (request.Icon == TMsgIcon::Error) {
            if (!m_answers.empty() && m_answers.front() == QLatin1String("ok"))
                m_answers.pop_front();
            else
                Problem(QStringLiteral("error box: %1").arg(request.Text));
        }
    } else if (m_answers.empty()) {
        Problem(QStringLiteral("unanswered question: %1").arg(request.Text));
        code = SafeAnswer(request.Buttons);
    } else {
        const QString answer = m_answers.front();
        m_answers.pop_front();
        code = AnswerCode(answer);
        // An answer that does not fit is a problem. For example, "ok" to a yes/no question maps to
        // IDOK, which does not fit, so IDNO is returned.
        if (!AnswerFits(code, request.Buttons)) {
            Problem(QStringLiteral("answer %1 does not fit the question: %2").arg(answer, request.Text));
            code = SafeAnswer(request.Buttons);
        }
        // The answer is echoed even when it did not fit.
        m_out << "  -> " << answer << '\n';
    }
    m_out.flush();
    return code;
}

TModalResult TScriptRunner::DriveDialog(TCustomForm &form)
{
    // The file-list window of the outside form library: the run summary,
    // the e-mail queue, the mail report.
    if (form.objectName().startsWith(QLatin1String("DastrelFileListForm"))) {
        const auto *memo = FindChildAs<TCustomMemo>(&form, QStringLiteral("memoList"));
        const QStringList lines = memo->LinesList();
        m_summaries << form.Caption() + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
        m_out << "list [" << form.Caption() << "]\n";
        for (const QString &line : lines)
            m_out << "    " << line << '\n';
        m_out.flush();
        return mrOk;
    }
    // Any other modal form is a problem and is cancelled.
    Problem(QStringLiteral("unexpected dialog %1 \"%2\"").arg(form.objectName(), form.Caption()));
    return mrCancel;
}

TCustomForm *TScriptRunner::Window() const
{
    // m_window is null before the first open and after the last visible window has closed.
    if (!m_window)
        throw EScriptError(QStringLiteral("TScriptRunner.Window: no service window is open"));
    return m_window.data();
}

QObject *TScriptRunner::Control(const QString &name) const
{
    QObject *found = FindComponentDeep(Window(), name);
    if (!found)
        throw EScriptError(QStringLiteral("TScriptRunner.Control: the window has no control named %1").arg(name));
    return found;
}

template <typename T>
T *TScriptRunner::ControlAs(const QString &name, const char *className) const
{
    QObject *found = Control(name);
    // The class is checked by name before the static_cast, and a mismatch is a script error.
    if (!InheritsFromClassName(found, QString::fromLatin1(className)))
        throw EScriptError(QStringLiteral("TScriptRunner.ControlAs: %1 is a %2, not a %3").arg(name, ClassNameOf(found), QString::fromLatin1(className)));
    return static_cast<T *>(found);
}

void TScriptRunner::Open(const QString &service)
{
    // The new window becomes the current one and is added to m_windows before it is shown as a
    // user event.
    TCustomForm *window = m_host.OpenService(service);
    m_window = window;
    m_windows.emplace_back(window);
    RunUserEvent([window] { window->Show(); });
    Settle();
    // The caption is printed only if a window is still current after settling.
    if (m_window)
        m_out << "window [" << m_window->Caption() << "]\n";
}

void TScriptRunner::Tick(const QStringList &reports)
{
    auto *list = ControlAs<TCheckListBox>(QStringLiteral("RepItemBox"), "TCheckListBox");
    // "all" as the only argument, in any case, presses the window's SelBtn instead of ticking
    // items one by one.
    if (reports.size() == 1 && reports.first().toLower() == QLatin1String("all")) {
        Press(QStringLiteral("SelBtn"), QStringLiteral("tick all"));
        return;
    }
    const QStringList items = list->ItemsList();
    for (const QString &report : reports) {
        // The text in either language is tried first, then a position from 1. So "2" picks the
        // second report unless a report is named "2".
        int index = FindItemByName(items, report);
        if (index < 0) {
            bool number = false;
            const int position = report.toInt(&number);
            index = number && position >= 1 && position <= items.size() ? position - 1 : -1;
        }
        if (index < 0)
            throw EScriptError(QStringLiteral("TScriptRunner.Tick: unknown report %1 (the list holds: %2)").arg(report, items.join(QStringLiteral("; "))));
        if (!list->ItemEnabled(index))
            throw EScriptError(QStringLiteral("TScriptRunner.Tick: report %1 cannot be ticked").arg(report));
        // A report already ticked is skipped, since ToggleCheck would otherwise untick it.
        if (list->Checked(index))
            continue;
        // The item is selected and OnClick fired before the toggle, in the order of a user's
        // click.
        RunUserEvent([list, index] {
            list->SetItemIndex(index);
            list->OnClick(list);
            list->ToggleCheck(index);
        });
    }
    Settle();
}

// The grid of the window's objects: the data grid with a row-mark column that
// shows on the objects page (TabSheet1) - a window with a tab per kind of
// object (points of service, groups) marks in the tab that is open - else one
// that shows anywhere in the window. Grids on hidden tabs are never taken.
TCustomDBGrid *TScriptRunner::ObjectsGrid() const
{
    // The first usable grid visible on TabSheet1 is returned at once. Otherwise the first usable
    // grid visible anywhere in the window is used.
    const auto *page = qobject_cast<const TControl *>(FindComponentDeep(Window(), QStringLiteral("TabSheet1")));
    const QWidget *pageWidget = page ? page->Widget() : nullptr;
    const QWidget *windowWidget = Window()->Widget();
    TCustomDBGrid *anywhere = nullptr;
    for (QObject *object : Window()->findChildren<QObject *>()) {
        if (!InheritsFromClassName(object, QStringLiteral("TCustomDBGrid")))
            continue;
        auto *grid = static_cast<TCustomDBGrid *>(object);
        // A usable grid has a dataset, an RCHECK column and a widget.
        if (!grid->DataSet() || !grid->Columns()->FindByFieldName(QStringLiteral("RCHECK")) || !grid->Widget())
            continue;
        if (pageWidget && pageWidget->isAncestorOf(grid->Widget()) && grid->Widget()->isVisibleTo(pageWidget))
            return grid;
        if (!anywhere && windowWidget && grid->Widget()->isVisibleTo(windowWidget))
            anywhere = grid;
    }
    if (!anywhere)
        throw EScriptError(QStringLiteral("TScriptRunner.ObjectsGrid: the window shows no grid of objects with an RCHECK column"));
    return anywhere;
}

void TScriptRunner::Mark(const QStringList &names)
{
    TCustomDBGrid *grid = ObjectsGrid();
    TDataSet *data = grid->DataSet();
    const int column = grid->ViewColumnOf(grid->Columns()->FindByFieldName(QStringLiteral("RCHECK")));
    TField *mark = data->FieldByName(QStringLiteral("RCHECK"));
    // clickRow moves to the record, does nothing if it is already marked, and clicks the mark
    // cell. The result is checked only if the cursor is still on that record.
    auto clickRow = [&](int recNo) {
        data->SetRecNo(recNo);
        if (IsMarked(mark))
            return;
        RunUserEvent([grid, column] { grid->ClickCell(grid->CurrentRow(), column); });
        if (m_problem.isEmpty() && data->RecNo() == recNo && !IsMarked(mark))
            Problem(QStringLiteral("row %1 does not take the mark").arg(recNo));
    };

    if (names.size() == 1 && names.first().toLower() == QLatin1String("all")) {
        // The grid's select-all tool marks every row at once, as a user
        // would press it; rows it left unmarked are then clicked one by one.
        TControl *tool = SelectAllTool(grid, Window());
        if (tool && tool->Visible() && tool->Enabled()) {
            RunUserEvent([tool] { tool->Click(); });
            Settle();
            // Marking on the server reopens the list.
            mark = data->FieldByName(QStringLiteral("RCHECK"));
        }
        // A marked row may leave the view when the window shows unmarked rows only.
        for (int recNo = 1; recNo <= data->RecordCount() && m_problem.isEmpty();) {
            const int before = data->RecordCount();
            // FieldValueAt reads the value without moving the cursor, so marked rows are passed
            // over cheaply.
            if (!IsMarkValue(data->FieldValueAt(recNo, mark)))
                clickRow(recNo);
            if (data->RecordCount() == before)
                ++recNo;
        }
        Settle();
        return;
    }
    TField *name = data->FindField(QStringLiteral("NAME"));
    if (!name)
        throw EScriptError(QStringLiteral("TScriptRunner.Mark: the grid of objects has no NAME field"));
    for (const QString &wanted : names) {
        int found = 0;
        // The first row whose display text or string value equals the name exactly is taken. Each
        // name is looked up and clicked in turn.
        for (int recNo = 1; recNo <= data->RecordCount() && !found; ++recNo) {
            data->SetRecNo(recNo);
            if (name->DisplayText() == wanted || name->AsString() == wanted)
                found = recNo;
        }
        if (!found)
            throw EScriptError(QStringLiteral("TScriptRunner.Mark: no object named %1").arg(wanted));
        clickRow(found);
    }
    Settle();
}

void TScriptRunner::Period(const QString &from, const QString &to)
{
    auto *period = ControlAs<TScrollDateTime>(QStringLiteral("ScrollDateTime"), "TScrollDateTime");
    const QDateTime begin = ParseScriptDate(from, false);
    // The end date is taken as the end of its day.
    const QDateTime end = ParseScriptDate(to, true);
    RunUserEvent([period, begin, end] { period->SetRange(begin, end); });
    Settle();
}

void TScriptRunner::Mode(const QString &mode)
{
    auto *settings = ControlAs<TReportSettings>(QStringLiteral("ReportSettings1"), "TReportSettings");
    // "save" and "email" pick their modes; any other word means preview.
    const int value = mode == QLatin1String("save") ? rmdSave : mode == QLatin1String("email") ? rmdByEmail : rmdPreview;
    if (!settings->ModeAllowed(value))
        throw EScriptError(QStringLiteral("TScriptRunner.Mode: the window does not offer mode %1").arg(mode));
    RunUserEvent([settings, value] { settings->SetMode(value); });
    Settle();
    // The mode is read back after settling, since the window may refuse a change it allowed.
    if (settings->Mode() != value)
        throw EScriptError(QStringLiteral("TScriptRunner.Mode: the window did not take mode %1").arg(mode));
}

void TScriptRunner::Folder(const QString &path)
{
    auto *settings = ControlAs<TReportSettings>(QStringLiteral("ReportSettings1"), "TReportSettings");
    // "folder ." names the current folder itself, not a "." inside it.
    const QString folder = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    // The current mode decides whether the save folder or the send folder is set.
    if (settings->Mode() == rmdSave)
        RunUserEvent([settings, folder] { settings->SetSaveFolder(folder); });
    else if (settings->Mode() == rmdByEmail)
        RunUserEvent([settings, folder] { settings->SetSendFolder(folder); });
    else
        throw EScriptError(QStringLiteral("TScriptRunner.Folder: choose mode save or email first"));
    Settle();
}

void TScriptRunner::Set(const QString &name, const QString &value)
{
    QObject *control = Control(name);
    auto *asControl = qobject_cast<TControl *>(control);
    // Only a TControl is checked for being disabled.
    if (asControl && !asControl->Enabled())
        throw EScriptError(QStringLiteral("TScriptRunner.Set: %1 is disabled").arg(name));
    bool flag = false;
    // Class checks run in this order and the first match wins.
    if (InheritsFromClassName(control, QStringLiteral("TCheckBox"))) {
        if (!ParseFlag(value, flag))
            throw EScriptError(QStringLiteral("TScriptRunner.Set: %1 takes 1 or 0, not %2").arg(name, value));
        auto *box = static_cast<TCheckBox *>(control);
        RunUserEvent([box, flag] { box->SetChecked(flag); });
    } else if (InheritsFromClassName(control, QStringLiteral("TCustomRadioGroup"))) {
        auto *group = static_cast<TCustomRadioGroup *>(control);
        const int index = ItemIndexOf(group->ItemsList(), value);
        if (index < 0)
            throw EScriptError(QStringLiteral("TScriptRunner.Set: %1 has no item %2").arg(name, value));
        RunUserEvent([group, index] { group->SetItemIndex(index); });
    } else if (InheritsFromClassName(control, QStringLiteral("TPageControl"))) {
        auto *pages = static_cast<TPageControl *>(control);
        bool number = false;
        const int index = value.toInt(&number);
        if (!number || index < 0 || index >= pages->PageCount())
            throw EScriptError(QStringLiteral("TScriptRunner.Set: %1 has no page %2").arg(name, value));
        RunUserEvent([pages, index] { pages->SelectPage(pages->Pages(index)); });
    } else if (InheritsFromClassName(control, QStringLiteral("TCustomComboBox"))) {
        auto *combo = static_cast<TCustomComboBox *>(control);
        const int index = ItemIndexOf(combo->ItemsList(), value);
        // A combo box that is not a drop-down list also takes free text, which is typed in as the
        // value.
        if (index < 0 && combo->Style() == csDropDownList)
            throw EScriptError(QStringLiteral("TScriptRunner.Set: %1 has no item %2").arg(name, value));
        // OnSelect fires only when an item is chosen; OnChange fires in both cases.
        RunUserEvent([combo, index, value] {
            if (index >= 0) {
                combo->SetItemIndex(index);
                combo->OnSelect(combo);
            } else {
                combo->SetText(value);
            }
            combo->OnChange(combo);
        });
    } else if (InheritsFromClassName(control, QStringLiteral("TRadioButton"))) {
        // A radio button can only be switched on, by clicking it, so only a true value is
        // accepted.
        if (!ParseFlag(value, flag) || !flag)
            throw EScriptError(QStringLiteral("TScriptRunner.Set: %1 is a radio button: set it to 1").arg(name));
        auto *button = static_cast<TRadioButton *>(control);
        RunUserEvent([button] { button->Click(); });
    } else if (InheritsFromClassName(control, QStringLiteral("TCustomEdit"))) {
        auto *edit = static_cast<TCustomEdit *>(control);
        if (edit->ReadOnly())
            throw EScriptError(QStringLiteral("TScriptRunner.Set: %1 is read-only").arg(name));
        RunUserEvent([edit, value] { edit->SetText(value); });
    } else {
        throw EScriptError(QStringLiteral("TScriptRunner.Set: %1 (%2) cannot be set").arg(name, ClassNameOf(control)));
    }
    Settle();
}

void TScriptRunner::Press(const QString &name, const QString &what)
{
    // Settling first lets the showing and enabled state reflect everything the earlier steps
    // caused.
    Settle();
    auto *button = ControlAs<TControl>(name, "TControl");
    if (!button->Showing() || !button->Enabled())
        throw EScriptError(QStringLiteral("TScriptRunner.Press: %1: %2 is %3").arg(what, name, button->Enabled() ? QStringLiteral("hidden") : QStringLiteral("disabled")));
    RunUserEvent([button] { button->Click(); });
    Settle();
}

// The report window tells through its properties how long its click guard
// still ignores a click on the run button and whether it ignored the last one.
int TScriptRunner::ClickGuardWait() const
{
    // With no current window there is no wait.
    return m_window ? m_window->property("clickGuardWait").toInt() : 0;
}

void TScriptRunner::PressRun()
{
    Settle();
    // The property is read again after each sleep of at most 50 ms, with events processed in
    // between, until it reports no wait left.
    for (int wait = ClickGuardWait(); wait > 0; wait = ClickGuardWait()) {
        QThread::msleep(static_cast<unsigned long>(std::min(wait, 50)));
        Application()->ProcessMessages();
    }
    Press(QStringLiteral("RepBtn"), QStringLiteral("run"));
    // An ignored press is reported in the transcript but is not a problem.
    if (m_window && m_window->property("lastClickIgnored").toBool())
        m_out << "run: the window's click guard ignored the press; nothing ran\n";
}

void TScriptRunner::Answer(const QString &answer)
{
    // The answer is only queued here; later boxes use the queue in order.
    m_answers.push_back(answer);
}

void TScriptRunner::Close()
{
    TCustomForm *window = Window();
    const QString caption = window->Caption();
    RunUserEvent([window] { window->Close(); });
    Settle();
    // The window may refuse to close (for example, when a closing question gets "no") and then
    // stays the current one.
    if (m_window && m_window->Visible()) {
        m_out << "window [" << caption << "] stays open\n";
        return;
    }
    m_out << "window [" << caption << "] closed\n";
    // The window before it becomes the current one again.
    m_window.clear();
    // The most recently opened window that is still visible becomes current; null entries are
    // passed over. If no window is visible, m_window stays null.
    for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it) {
        if (*it && (*it)->Visible()) {
            m_window = *it;
            break;
        }
    }
}
