#pragma once
// Message boxes and modal dialogs, each routed through a process-wide hook so
// tests can answer boxes from a script and drive modal dialogs without a
// nested event loop.

#include "vcl/Controls.h"

#include <QList>
#include <QString>

#include <deque>
#include <functional>

class TCustomForm;

// Box results (Windows' IDOK ...).
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Box flags in Windows' encoding, for code that passes them as one value.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONHAND = MB_ICONERROR;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONEXCLAMATION = MB_ICONWARNING;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_ICONASTERISK = MB_ICONINFORMATION;
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;
constexpr unsigned MB_TASKMODAL = 0x2000;
constexpr unsigned MB_TOPMOST = 0x40000;

enum class TMsgIcon { None, Error, Question, Warning, Information };
enum class TMsgButtons { OK, OKCancel, YesNo, YesNoCancel };

struct TMessageBoxRequest {
    QWidget *Parent = nullptr; // the window the box belongs to (may be none)
    QString Caption;
    QString Text;
    TMsgIcon Icon = TMsgIcon::None;
    TMsgButtons Buttons = TMsgButtons::OK;
    bool TopMost = false;
    bool TaskModal = false;
    bool DefaultSecond = false; // the second button is the default one
    bool DefaultThird = false;  // the third button (Cancel of Yes/No/Cancel) is the default one
};

// Decodes MB_* flags into a request, and back.
TMessageBoxRequest MessageBoxRequest(QWidget *parent, const QString &text, const QString &caption, unsigned flags);
unsigned MessageBoxFlags(const TMessageBoxRequest &request);

// Where boxes go. Show returns one of the ID* results.
class TMessageSink {
public:
    virtual ~TMessageSink();
    virtual int Show(const TMessageBoxRequest &request) = 0;
};

// The default sink: a QMessageBox.
class TQtMessageSink : public TMessageSink {
public:
    int Show(const TMessageBoxRequest &request) override;
};

QEL_EXCEPTION_CLASS(EMessageScriptEmpty, Exception);

// A sink for tests: records every box and answers from a script of results.
// When the script is empty it answers DefaultAnswer when one is set, or
// raises EMessageScriptEmpty naming the box.
class TRecordingMessageSink : public TMessageSink {
public:
    int Show(const TMessageBoxRequest &request) override;

    void Answer(int result) { m_script.push_back(result); }
    void Answer(std::initializer_list<int> results);
    void SetDefaultAnswer(int result) { m_defaultAnswer = result; }

    const QList<TMessageBoxRequest> &Boxes() const { return m_boxes; }
    int Count() const { return static_cast<int>(m_boxes.size()); }
    const TMessageBoxRequest &Last() const;
    // The texts of all boxes, in order.
    QStringList Texts() const;
    void Clear();

private:
    QList<TMessageBoxRequest> m_boxes;
    std::deque<int> m_script;
    int m_defaultAnswer = 0;
};

// Installs a sink (nullptr = the default sink) and returns the previous one.
// The sink is not owned.
TMessageSink *SetMessageSink(TMessageSink *sink);
TMessageSink *CurrentMessageSink();

class TMessageSinkScope {
public:
    explicit TMessageSinkScope(TMessageSink *sink);
    ~TMessageSinkScope();
    TMessageSinkScope(const TMessageSinkScope &) = delete;
    TMessageSinkScope &operator=(const TMessageSinkScope &) = delete;

private:
    TMessageSink *m_previous;
};

// The raw box: through the current sink.
int ShowMessageBox(const TMessageBoxRequest &request);
int MessageBox(QWidget *parent, const QString &text, const QString &caption, unsigned flags);
// A plain notice with the application title as caption and an OK button.
void ShowMessage(const QString &text);

// --- Modal hook ---------------------------------------------------------------

// Receives each form about to run modally, drives it (sets edits, presses
// buttons) and returns its modal result.
using TModalHook = std::function<TModalResult(TCustomForm &form)>;

// Installs a hook (empty = none) and returns the previous one.
TModalHook SetModalHook(TModalHook hook);
const TModalHook &CurrentModalHook();

class TModalHookScope {
public:
    explicit TModalHookScope(TModalHook hook);
    ~TModalHookScope();
    TModalHookScope(const TModalHookScope &) = delete;
    TModalHookScope &operator=(const TModalHookScope &) = delete;

private:
    TModalHook m_previous;
};

QEL_EXCEPTION_CLASS(EModalHookError, Exception);
