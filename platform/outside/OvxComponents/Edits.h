#pragma once
// Edit controls of the component package:
// - TEditPanel: a read-only text (a bound memo) with a pick button ("...")
//   and a clear button; an empty panel shows its EmptyText (the word for
//   "all"). The clear button asks OnDeleteClick first, whose handler may
//   veto by setting the flag to false.
// - TNumberEdit: a number with a display picture (FormatFloat notation, shown
//   while not editing), an optional editing picture, a maximum length, and
//   minimum and maximum values; typing takes digits, one decimal separator
//   and a leading minus only.
// - TPlainEdit: a one-line edit with a text shown while it is empty.

#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

class TEditPanel : public TCustomPanel {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    explicit TEditPanel(QObject *owner = nullptr, TWinControl *parent = nullptr);

    // The value: empty when nothing is picked (EmptyText is shown then).
    QString Text() const override { return m_text; }
    void SetText(const QString &text) override;
    QString EmptyText() const { return m_emptyText; }
    void SetEmptyText(const QString &text);
    bool IsEmpty() const { return m_text.isEmpty(); }
    // The text shown.
    QString DisplayText() const;
    bool DeleteButton() const;
    void SetDeleteButton(bool visible);
    TMemo *Memo() const { return m_memo; }
    void SetEnabled(bool enabled) override;

    // As a click on the pick or the clear button.
    void ClickPick();
    void ClickDelete();

    TNotifyEvent OnClick;                 // the pick button
    TEvent<QObject *, bool &> OnDeleteClick; // before clearing; false vetoes
    TNotifyEvent OnTextChange;

private:
    void ShowText();

    TMemo *m_memo = nullptr;
    TButton *m_pick = nullptr;
    TButton *m_delete = nullptr;
    QString m_text;
    QString m_emptyText;
};

class TNumberEdit : public TEdit {
    Q_OBJECT
    Q_PROPERTY(double Value READ Value WRITE SetValue)
public:
    explicit TNumberEdit(QObject *owner = nullptr, TWinControl *parent = nullptr);

    double Value() const { return m_value; }
    // Kept within MinValue..MaxValue (when a maximum is set); a value above
    // the maximum is kept as it is when the edit does not clamp to it.
    void SetValue(double value);
    // Whether a value above MaxValue is brought down to it (the default) or
    // kept for the owner to refuse (AboveMaximum), typed or set.
    void SetClampToMaximum(bool clamp);
    // A maximum is set and the value lies above it.
    bool AboveMaximum() const { return m_maxValue != 0 && m_value > m_maxValue; }
    QString DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &picture);
    double MaxValue() const { return m_maxValue; }
    void SetMaxValue(double value);   // 0 = no maximum
    double MinValue() const { return m_minValue; }
    void SetMinValue(double value);
    int Decimals() const { return m_decimals; }
    void SetDecimals(int decimals) { m_decimals = decimals; }
    // Reads the typed text into Value (either decimal separator) and shows
    // the display picture again; a text that is no number keeps the value.
    void CommitText();
    // Whether a typed character is taken.
    bool AcceptsChar(QChar c) const;
    bool Editing() const { return m_editing; }

protected:
    bool DoKeyPress(QChar &ch) override;

private:
    void ShowValue();
    double m_value = 0;
    double m_maxValue = 0;
    double m_minValue = 0;
    int m_decimals = 2;
    QString m_displayFormat;
    QString m_editFormat;
    bool m_editing = false;
    bool m_clampToMaximum = true;
};

class TPlainEdit : public TEdit {
    Q_OBJECT
public:
    explicit TPlainEdit(QObject *owner = nullptr, TWinControl *parent = nullptr);
    QString EmptyText() const { return m_emptyText; }
    void SetEmptyText(const QString &text);

private:
    QString m_emptyText;
};
