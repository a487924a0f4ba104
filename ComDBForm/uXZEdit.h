#pragma once
// TXZEdit: a range edit of the condition dialog. It takes digits, backspace
// and, in a decimal edit, one decimal separator of the process format (not
// at the start, not a second one outside the selection). Pasting is blocked
// (keys, context menu and drops), so nothing else reaches the text.

#include "vcl/StdCtrls.h"

class TXZEdit : public TEdit {
    Q_OBJECT
public:
    TXZEdit(QObject *owner, TWinControl *parent, bool decimal);

    bool Decimal() const { return m_decimal; }
    // Whether a typed character is taken, given the text and its selection.
    bool AcceptsChar(QChar ch) const;
    // The value as a number (a trailing separator ignored); null when the
    // text is no number.
    QVariant NumberValue() const;
    // The text without a trailing decimal separator.
    QString TrimmedText() const;

protected:
    bool DoKeyPress(QChar &ch) override;
    bool DoKeyDown(quint16 &key, TShiftState shift) override;

private:
    bool m_decimal = false;
};

// The decimal separator the edits take: the process format's.
QChar XZDecimalSeparator();
