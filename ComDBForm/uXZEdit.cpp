/*
 * Parses the range edits of the condition dialog. AcceptsChar filters typed characters, DoKeyDown
 * drops the paste keys, and NumberValue reads the text as a number in the process's decimal
 * format.
 */
#include "uXZEdit.h"

#include "rtl/FormatSettings.h"

#include <QLineEdit>
#include <QLocale>

QChar XZDecimalSeparator()
{
    return FormatSettings().DecimalSeparator;
}

TXZEdit::TXZEdit(QObject *owner, TWinControl *parent, bool decimal) : TEdit(owner, parent), m_decimal(decimal)
{
    // The tag carries the decimal flag too: 1 for a decimal edit, 0 for a whole-number one.
    SetTag(decimal ? 1 : 0);
    if (QLineEdit *edit = lineEdit()) {
        edit->setContextMenuPolicy(Qt::NoContextMenu);
        edit->setAcceptDrops(false);
    }
}

bool TXZEdit::AcceptsChar(QChar ch) const
{
    if (ch == QChar(u'\b') || (ch >= u'0' && ch <= u'9'))
        return true;
    if (ch != XZDecimalSeparator() || !m_decimal)
        return false;
    const int start = SelStart();
    if (start == 0)
        return false;
    // A separator already in the text counts unless typing replaces it.
    const QString text = Text();
    // Example: for the text "12,5" with the caret at 3 and no selection, outside is "12,5", so a
    // second ',' is refused. With ",5" selected, outside is "12" and the separator is taken.
    const QString outside = text.left(start) + text.mid(start + SelLength());
    return !outside.contains(ch);
}

bool TXZEdit::DoKeyPress(QChar &ch)
{
    // A refused character stops here and never reaches TEdit::DoKeyPress.
    if (!AcceptsChar(ch))
        return true;
    return TEdit::DoKeyPress(ch);
}

bool TXZEdit::DoKeyDown(quint16 &key, TShiftState shift)
{
    // Shift+Insert and Ctrl+V are the two paste keys.
    const bool paste = (key == VK_INSERT && (shift & ssShift)) || (key == quint16('V') && (shift & ssCtrl));
    if (paste)
        return true;
    return TEdit::DoKeyDown(key, shift);
}

QString TXZEdit::TrimmedText() const
{
    QString text = Text().trimmed();
    if (text.endsWith(XZDecimalSeparator()))
        text.chop(1);
    return text;
}

QVariant TXZEdit::NumberValue() const
{
    QString text = TrimmedText();
    // The C locale only parses '.', so the process separator is swapped first. Example: "12,"
    // trims to "12" and gives 12.0, while "" gives a null QVariant.
    text.replace(XZDecimalSeparator(), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    return ok ? QVariant(value) : QVariant();
}
