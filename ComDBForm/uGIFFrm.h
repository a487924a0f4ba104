#pragma once
// TGIFFrm: the library's wait window. A small frameless window, on top of the
// others and slightly transparent, with a busy animation on the left and a
// message on the right; the caller frees it when the work is done (a beep
// sounds then).

#include "vcl/Forms.h"

class TLabel;
class TPanel;
class TProgressBar;

// The window's layout for a message: the client width grows to fit the widest
// line; the label is centred vertically in its panel, or 2 pixels from the top
// when it is not lower; the window is centred horizontally in the work area.
struct TWaitLayout {
    int ClientWidth = 0;
    int LabelWidth = 0;
    int LabelTop = 0;
    int Left = 0;
};
TWaitLayout WaitWindowLayout(int textWidth, int animationWidth, int clientWidth, int labelHeight, int panelHeight,
                             int workAreaLeft, int workAreaWidth, int windowFrame);

class TGIFFrm : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;
    ~TGIFFrm() override;

    // Changes the message; nothing when it is the one shown.
    void SetWaitText(const QString &text);
    // Starts the animation.
    void StartAnimation();

    TPanel *Panel1 = nullptr;
    TProgressBar *RxGIFAnimator1 = nullptr;
    TPanel *Panel2 = nullptr;
    TLabel *Label1 = nullptr;

protected:
    void CreateComponents() override;

private:
    QString m_text;
};

// Shows a wait window with the text: centred on the screen when top is -1,
// else at its designed place with that top; with processMessages the
// application handles its pending events once. The caller frees it.
TGIFFrm *ShowWaitWindow(const QString &text, int top, bool processMessages);
