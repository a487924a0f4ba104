#pragma once
// The scripted run of the console (qel-console --script FILE): the steps
// drive the service windows through their controls, found by name, as a
// user would. Every message box, the run summary, the mail report and each
// workbook shown or printed are written to the output; nothing is shown on
// screen and no workbook goes to a viewer or printer.
//
// `run` waits until the window's click guard takes a click on the run button
// (a report window ignores one too soon after its last run or click), and a
// press the guard still ignored is written to the output.
//
// A question box takes the answer of the last `answer` step(s) before it.
// The run stops with a failure naming the step on an unknown name, a
// question no `answer` step answered, an answer that no question took, an
// error box that no `answer ok` expected, or a dialog the script cannot drive.

#include "ScriptSteps.h"

#include "vcl/Controls.h"
#include "vcl/Dialogs.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <deque>
#include <vector>

class TConsoleHost;
#include "vcl/Forms.h"
class TCustomDBGrid;

class TScriptRunner {
public:
    TScriptRunner(TConsoleHost &host, QTextStream &out);
    ~TScriptRunner();
    TScriptRunner(const TScriptRunner &) = delete;
    TScriptRunner &operator=(const TScriptRunner &) = delete;

    // Runs the steps in order and frees the windows left open; true when
    // every step went through, else Failure() names the step and the cause.
    bool Run(const std::vector<TScriptStep> &steps);
    const QString &Failure() const { return m_failure; }

    // What the run recorded.
    const QStringList &Shown() const { return m_shown; }
    const QStringList &Printed() const { return m_printed; }
    const QStringList &Summaries() const { return m_summaries; }

    // Called by the hooks the run installs.
    int AnswerBox(const TMessageBoxRequest &request);
    TModalResult DriveDialog(TCustomForm &form);

private:
    void RunStep(const TScriptStep &step);
    void Settle();
    void Problem(const QString &text);

    void Open(const QString &service);
    void Tick(const QStringList &reports);
    void Mark(const QStringList &names);
    void Period(const QString &from, const QString &to);
    void Mode(const QString &mode);
    void Folder(const QString &path);
    void Set(const QString &name, const QString &value);
    void Press(const QString &name, const QString &what);
    void PressRun();
    int ClickGuardWait() const;
    void Answer(const QString &answer);
    void Close();

    TCustomForm *Window() const;
    QObject *Control(const QString &name) const;
    template <typename T>
    T *ControlAs(const QString &name, const char *className) const;
    TCustomDBGrid *ObjectsGrid() const;

    TConsoleHost &m_host;
    QTextStream &m_out;
    QPointer<TCustomForm> m_window;
    std::vector<QPointer<TCustomForm>> m_windows;
    std::deque<QString> m_answers;
    QString m_problem;
    QString m_failure;
    QStringList m_shown;
    QStringList m_printed;
    QStringList m_summaries;
};
