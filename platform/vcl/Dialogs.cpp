/*
 * Shows message boxes through a replaceable, process-wide sink. MessageBox turns Windows-style
 * flag bits into a TMessageBoxRequest, and ShowMessageBox hands the request to the current sink.
 * The sink is a QMessageBox-based one by default, or a recording sink that answers from a script.
 * SetMessageSink and its scope class swap the sink and put the previous one back; the modal hook
 * has a slot that works the same way. MessageBoxFlags turns a request back into flag bits.
 */
#include "vcl/Dialogs.h"

#include "vcl/Forms.h"
#include "vcl/QtLanguage.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace {

TMessageSink *&sinkSlot()
{
    // A null slot means CurrentMessageSink falls back to the Qt sink.
    static TMessageSink *sink = nullptr;
    return sink;
}

TModalHook &hookSlot()
{
    static TModalHook hook;
    return hook;
}

QString iconName(TMsgIcon icon)
{
    switch (icon) {
    // These names only appear in the recording sink's error text.
    case TMsgIcon::Error: return QStringLiteral("error");
    case TMsgIcon::Question: return QStringLiteral("question");
    case TMsgIcon::Warning: return QStringLiteral("warning");
    case TMsgIcon::Information: return QStringLiteral("information");
    default: return QStringLiteral("none");
    }
}

// Enter presses the first button, or the second or third one when the
// request says so, as Windows' boxes do.
QMessageBox::StandardButton defaultButton(const TMessageBoxRequest &request)
{
    switch (request.Buttons) {
    case TMsgButtons::OKCancel: return request.DefaultSecond ? QMessageBox::Cancel : QMessageBox::Ok;
    case TMsgButtons::YesNo:
    case TMsgButtons::YesNoCancel:
        // The third-button default is checked before the second.
        if (request.DefaultThird)
            return QMessageBox::Cancel;
        return request.DefaultSecond ? QMessageBox::No : QMessageBox::Yes;
    default: return QMessageBox::Ok;
    }
}

// Escape closes the box with Cancel where it has one, with No in a yes/no
// box and with OK in a box that has nothing else.
QMessageBox::StandardButton escapeButton(TMsgButtons buttons)
{
    switch (buttons) {
    case TMsgButtons::OKCancel:
    case TMsgButtons::YesNoCancel: return QMessageBox::Cancel;
    case TMsgButtons::YesNo: return QMessageBox::No;
    default: return QMessageBox::Ok;
    }
}

// The window manager elides a title wider than its window: a box is made wide
// enough for its caption, with room for the title bar's icon and buttons.
void FitCaption(QMessageBox &box, const QString &caption)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    // Nothing is added when the layout is not a grid or the caption is empty.
    if (!grid || caption.isEmpty())
        return;
    const QFontMetrics title(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    // A caption 200 pixels wide in a 16-pixel-high title font asks for 200 + 96 + 32 = 328 pixels.
    const int width = title.horizontalAdvance(caption) + 6 * title.height() + 32;
    // The spacer sits in a new row spanning every column, so it sets a minimum width without
    // moving any existing widget.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

} // namespace

TMessageBoxRequest MessageBoxRequest(QWidget *parent, const QString &text, const QString &caption, unsigned flags)
{
    TMessageBoxRequest request;
    request.Parent = parent;
    request.Text = text;
    request.Caption = caption;
    // The low four bits pick the buttons; any other value there gives a single OK button.
    switch (flags & 0xF) {
    case MB_OKCANCEL: request.Buttons = TMsgButtons::OKCancel; break;
    case MB_YESNOCANCEL: request.Buttons = TMsgButtons::YesNoCancel; break;
    case MB_YESNO: request.Buttons = TMsgButtons::YesNo; break;
    default: request.Buttons = TMsgButtons::OK; break;
    }
    // The next four bits pick the icon; any other value gives no icon.
    switch (flags & 0xF0) {
    case MB_ICONERROR: request.Icon = TMsgIcon::Error; break;
    case MB_ICONQUESTION: request.Icon = TMsgIcon::Question; break;
    case MB_ICONWARNING: request.Icon = TMsgIcon::Warning; break;
    case MB_ICONINFORMATION: request.Icon = TMsgIcon::Information; break;
    default: request.Icon = TMsgIcon::None; break;
    }
    // The default-button choice sits in bits 8-11.
    request.DefaultSecond = (flags & 0xF00) == MB_DEFBUTTON2;
    request.DefaultThird = (flags & 0xF00) == MB_DEFBUTTON3;
    request.TaskModal = (flags & MB_TASKMODAL) != 0;
    request.TopMost = (flags & MB_TOPMOST) != 0;
    return request;
}

unsigned MessageBoxFlags(const TMessageBoxRequest &request)
{
    unsigned flags = 0;
    switch (request.Buttons) {
    case TMsgButtons::OKCancel: flags |= MB_OKCANCEL; break;
    case TMsgButtons::YesNo: flags |= MB_YESNO; break;
    case TMsgButtons::YesNoCancel: flags |= MB_YESNOCANCEL; break;
    default: break;
    }
    switch (request.Icon) {
    case TMsgIcon::Error: flags |= MB_ICONERROR; break;
    case TMsgIcon::Question: flags |= MB_ICONQUESTION; break;
    case TMsgIcon::Warning: flags |= MB_ICONWARNING; break;
    case TMsgIcon::Information: flags |= MB_ICONINFORMATION; break;
    default: break;
    }
    // When both flags are set, the third-button default wins.
    if (request.DefaultThird)
        flags |= MB_DEFBUTTON3;
    else if (request.DefaultSecond)
        flags |= MB_DEFBUTTON2;
    if (request.TaskModal)
        flags |= MB_TASKMODAL;
    if (request.TopMost)
        flags |= MB_TOPMOST;
    return flags;
}

TMessageSink::~TMessageSink() = default;

int TQtMessageSink::Show(const TMessageBoxRequest &request)
{
    FollowUserLanguage();
    QMessageBox box(request.Parent);
    box.setWindowTitle(request.Caption);
    box.setText(request.Text);
    switch (request.Icon) {
    case TMsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case TMsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case TMsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case TMsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    QMessageBox::StandardButtons buttons;
    switch (request.Buttons) {
    case TMsgButtons::OKCancel: buttons = QMessageBox::Ok | QMessageBox::Cancel; break;
    case TMsgButtons::YesNo: buttons = QMessageBox::Yes | QMessageBox::No; break;
    case TMsgButtons::YesNoCancel: buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    default: buttons = QMessageBox::Ok; break;
    }
    box.setStandardButtons(buttons);
    box.setDefaultButton(defaultButton(request));
    box.setEscapeButton(escapeButton(request.Buttons));
    // A task-modal request blocks the whole application; otherwise the box blocks only its parent
    // window.
    box.setWindowModality(request.TaskModal ? Qt::ApplicationModal : Qt::WindowModal);
    if (request.TopMost)
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    FitCaption(box, request.Caption);
    switch (box.exec()) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    // Any other result, closing the box included, counts as Cancel.
    default: return IDCANCEL;
    }
}

void TRecordingMessageSink::Answer(std::initializer_list<int> results)
{
    for (int result : results)
        m_script.push_back(result);
}

int TRecordingMessageSink::Show(const TMessageBoxRequest &request)
{
    // Every box is recorded, even one that ends in the throw below.
    m_boxes.push_back(request);
    if (!m_script.empty()) {
        // Scripted answers are used first in, first out.
        const int answer = m_script.front();
        m_script.pop_front();
        return answer;
    }
    // A non-zero default answer serves every box once the script runs out.
    if (m_defaultAnswer != 0)
        return m_defaultAnswer;
    // With no script and no default answer the box throws, naming its text, caption and icon.
    throw EMessageScriptEmpty(QStringLiteral("TRecordingMessageSink.Show: no scripted answer for the box \"%1\" "
                                             "(caption \"%2\", icon %3)")
                                  .arg(request.Text, request.Caption, iconName(request.Icon)));
}

const TMessageBoxRequest &TRecordingMessageSink::Last() const
{
    QEL_ASSERT(!m_boxes.isEmpty(), QStringLiteral("TRecordingMessageSink.Last: no box was shown"));
    return m_boxes.back();
}

QStringList TRecordingMessageSink::Texts() const
{
    QStringList texts;
    for (const auto &box : m_boxes)
        texts << box.Text;
    return texts;
}

void TRecordingMessageSink::Clear()
{
    // The default answer is kept.
    m_boxes.clear();
    m_script.clear();
}

TMessageSink *SetMessageSink(TMessageSink *sink)
{
    TMessageSink *previous = sinkSlot();
    // Passing nullptr brings back the default Qt sink.
    sinkSlot() = sink;
    return previous;
}

TMessageSink *CurrentMessageSink()
{
    // The default sink is created on first use and lives to program exit.
    static TQtMessageSink defaultSink;
    return sinkSlot() ? sinkSlot() : &defaultSink;
}

// The scope installs its sink when built and puts back the previous one when destroyed, so nested
// scopes unwind in reverse order.
TMessageSinkScope::TMessageSinkScope(TMessageSink *sink)
    : m_previous(SetMessageSink(sink))
{
}

TMessageSinkScope::~TMessageSinkScope() { SetMessageSink(m_previous); }

int ShowMessageBox(const TMessageBoxRequest &request) { return CurrentMessageSink()->Show(request); }

int MessageBox(QWidget *parent, const QString &text, const QString &caption, unsigned flags)
{
    return ShowMessageBox(MessageBoxRequest(parent, text, caption, flags));
}

void ShowMessage(const QString &text)
{
    TMessageBoxRequest request;
    request.Text = text;
    request.Caption = Application()->Title();
    // The box is parented to the active form's widget when there is one.
    if (TCustomForm *active = Screen()->ActiveForm())
        request.Parent = active->Widget();
    ShowMessageBox(request);
}

TModalHook SetModalHook(TModalHook hook)
{
    // The previous hook is moved out and handed back, so a caller can restore it.
    TModalHook previous = std::move(hookSlot());
    hookSlot() = std::move(hook);
    return previous;
}

const TModalHook &CurrentModalHook() { return hookSlot(); }

TModalHookScope::TModalHookScope(TModalHook hook)
    : m_previous(SetModalHook(std::move(hook)))
{
}

TModalHookScope::~TModalHookScope() { SetModalHook(std::move(m_previous)); }
