/*
 * Builds, sizes and shows the wait window. CreateComponents nests a panel holding a progress bar
 * on the left and a second panel with the label, and SetWaitText measures the message and applies
 * what WaitWindowLayout computes for it. ShowWaitWindow ties these together in a fixed order:
 * create the form, place it, set the text, start the bar, then show and repaint it. SetWaitText
 * reads the label's font and the current client width, so it can only run after CreateComponents.
 */
#include "uGIFFrm.h"

#include "uSelectBaseFrm.h"

#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

#include <QApplication>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kAnimationWidth = 75;
constexpr int kAnimationHeight = 69;
} // namespace

// Worked example: a text 150 wide with animation 75 and client 239 gives 150+75+10=235, below 239,
// so the client width stays 239. A label 13 high in a 69 high panel gets top lround(56/2)=28. A
// work area at left 0 and 1920 wide with a frame of 4 gives Left 0+(1920-243)/2=838, using integer
// division.
TWaitLayout WaitWindowLayout(int textWidth, int animationWidth, int clientWidth, int labelHeight, int panelHeight,
                             int workAreaLeft, int workAreaWidth, int windowFrame)
{
    TWaitLayout layout;
    layout.LabelWidth = textWidth + 2;
    layout.ClientWidth = textWidth + animationWidth + 10 < clientWidth ? clientWidth : textWidth + animationWidth + 10;
    layout.LabelTop = labelHeight < panelHeight ? static_cast<int>(std::lround((panelHeight - labelHeight) / 2.0)) : 2;
    layout.Left = workAreaLeft + (workAreaWidth - (layout.ClientWidth + windowFrame)) / 2;
    return layout;
}

void TGIFFrm::CreateComponents()
{
    TForm::CreateComponents();
    SetName(QStringLiteral("GIFFrm"));
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    SetClientSize(239, 75);
    Font()->SetName(QStringLiteral("Tahoma"));
    Font()->SetSize(8);
    // The opacity of 220/255 is set only when the form already has a native widget.
    if (QWidget *window = Widget())
        window->setWindowOpacity(220.0 / 255.0);
    Panel1 = Named(new TPanel(this, this), "Panel1");
    Panel1->SetAlign(alClient);
    Panel1->SetBevelInner(bvLowered);
    Panel1->SetCaption(QString());
    RxGIFAnimator1 = Named(new TProgressBar(this, Panel1), "RxGIFAnimator1");
    RxGIFAnimator1->SetAlign(alLeft);
    // The bar's width is the same kAnimationWidth that SetWaitText passes to the layout, so the
    // text area is sized to sit beside it.
    RxGIFAnimator1->SetBounds(0, 0, kAnimationWidth, kAnimationHeight);
    Panel2 = Named(new TPanel(this, Panel1), "Panel2");
    Panel2->SetAlign(alClient);
    Panel2->SetBevelOuter(bvLowered);
    Panel2->SetCaption(QString());
    Label1 = Named(new TLabel(this, Panel2), "Label1");
    Label1->SetCaption(QStringLiteral("Пожалуйста, подождите....."));
    Label1->SetLeft(4);
}

TGIFFrm::~TGIFFrm()
{
    // The beep sounds on every destruction of the window, whether the caller's work succeeded or
    // failed.
    QApplication::beep();
}

void TGIFFrm::StartAnimation()
{
    // A bar without a range shows Qt's own busy animation.
    RxGIFAnimator1->SetMin(0);
    RxGIFAnimator1->SetMax(0);
}

void TGIFFrm::SetWaitText(const QString &text)
{
    // An unchanged message returns before any measuring, so repeated calls with the same text
    // neither resize nor move the window.
    if (text == m_text)
        return;
    m_text = text;
    const QFontMetrics metrics(Label1->Widget() ? Label1->Widget()->font() : QApplication::font());
    int widest = 0;
    // Each line, split on CRLF, CR or LF, is measured on its own and the widest advance wins. The
    // line count on the next line uses the same split, so the label height is the line height
    // times the number of lines.
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const int lines = static_cast<int>(text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))).size());
    Label1->SetAutoSize(false);
    QString shown = text;
    // CR and CRLF become LF only in the shown caption; m_text keeps the caller's original text for
    // the next comparison.
    shown.replace(QRegularExpression(QStringLiteral("\r\n|\r")), QStringLiteral("\n"));
    Label1->SetCaption(shown);
    const QRect area = Screen()->WorkAreaRect();
    // The frame is passed as Width minus ClientWidth so that centring in the work area counts the
    // window border as well as the client area.
    const TWaitLayout layout = WaitWindowLayout(widest, kAnimationWidth, ClientWidth(), metrics.height() * lines,
                                                Panel2->Height(), area.left(), area.width(), Width() - ClientWidth());
    Label1->SetWidth(layout.LabelWidth);
    Label1->SetHeight(metrics.height() * lines);
    if (layout.ClientWidth != ClientWidth())
        SetClientSize(layout.ClientWidth, ClientHeight());
    Label1->SetTop(layout.LabelTop);
    // ShowWaitWindow calls this after it has set the position, so the left edge computed here is
    // the last horizontal placement made before Show.
    SetLeft(layout.Left);
    Panel1->Repaint();
}

TGIFFrm *ShowWaitWindow(const QString &text, int top, bool processMessages)
{
    auto *window = CreateForm<TGIFFrm>(Application());
    // Only -1 selects screen centring; any other value, including 0 or another negative, keeps the
    // designed position and sets just the top.
    if (top == -1) {
        window->SetPosition(poScreenCenter);
    } else {
        window->SetTop(top);
    }
    window->SetWaitText(text);
    window->StartAnimation();
    window->Show();
    window->Repaint();
    if (processMessages)
        Application()->ProcessMessages();
    return window;
}
