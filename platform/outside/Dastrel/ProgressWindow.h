#pragma once
// The window behind IProgress_001: a text, a bar and a Cancel button.

#include "vcl/Forms.h"

class TButton;
class TLabel;
class TProgressBar;

class TDastrelProgressForm : public TForm {
    Q_OBJECT
public:
    explicit TDastrelProgressForm(QObject *owner = nullptr);

    void SetText(const QString &text);
    // A line above the text for the whole run ("report 2 of 13"); hidden when empty.
    void SetRunLine(const QString &line);
    void SetMax(int max);
    void SetProgress(int position);
    int Progress() const;
    // The bar shows that work goes on without telling how far (until the next
    // position is set).
    void ShowBusy();
    void ShowCancel(bool show);
    bool Cancelled() const { return m_cancelled; }

protected:
    void CreateComponents() override;

private:
    void CancelClick(QObject *sender);

    TLabel *m_runLine = nullptr;
    TLabel *m_text = nullptr;
    TProgressBar *m_bar = nullptr;
    TButton *m_cancel = nullptr;
    bool m_cancelled = false;
    int m_max = 0;
    int m_position = 0;
    bool m_busy = false;
};
