/*
 * Parses and writes the comma text that the addresses are stored in, cleans typed addresses, and
 * keeps the lines, the selection and the full flag in step through the dialog edits. Add and
 * Change pass the typed text through CleanAddress, then look it up with IndexOf, so neither adds a
 * duplicate. The room the caller passes is compared with the address length to set the full flag.
 * After every step here the selection is -1 or a valid index.
 */
#include "uEMailAddressList.h"

#include "vcl/Classes.h"

#include <algorithm>

QStringList TEMailAddressList::ReadCommaText(const QString &text)
{
    QStringList entries;
    int i = 0;
    const int n = static_cast<int>(text.size());
    // Any character at or below a blank counts as one, so tabs and line breaks also end an
    // unquoted entry.
    auto isSeparator = [](QChar ch) { return ch == u',' || ch.unicode() <= u' '; };
    while (i < n && text.at(i).unicode() <= u' ')
        ++i;
    while (i < n) {
        QString entry;
        // A quoted entry keeps commas and blanks up to the next lone quote, and a doubled quote
        // gives one, so "a""b" reads as a"b; an unclosed quote takes the rest.
        if (text.at(i) == u'"') {
            ++i;
            while (i < n) {
                if (text.at(i) == u'"') {
                    if (i + 1 < n && text.at(i + 1) == u'"') {
                        entry += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                entry += text.at(i++);
            }
        } else {
            while (i < n && !isSeparator(text.at(i)))
                entry += text.at(i++);
        }
        entries << entry;
        while (i < n && text.at(i).unicode() <= u' ')
            ++i;
        // Two commas in a row give an empty entry, because the next pass starts at a comma and
        // reads nothing before it.
        if (i < n && text.at(i) == u',') {
            ++i;
            // A comma at the very end stands before one more, empty entry.
            while (i < n && text.at(i).unicode() <= u' ')
                ++i;
            if (i == n)
                entries << QString();
        }
    }
    return entries;
}

QString TEMailAddressList::JoinCommaText(const QStringList &entries)
{
    return TStringList(entries).CommaText();
}

bool TEMailAddressList::IsForbidden(QChar ch)
{
    static const QString forbidden = QStringLiteral("\n\r \"*,/:<>?[\\]|");
    return forbidden.contains(ch);
}

QString TEMailAddressList::CleanAddress(const QString &text)
{
    QString cleaned = text.trimmed();
    for (QChar &ch : cleaned)
        if (IsForbidden(ch))
            ch = u' ';
    cleaned.remove(u' ');
    return cleaned;
}

bool TEMailAddressList::HoldsSeveralAddresses(const QString &text)
{
    int withAt = 0;
    QString part;
    auto close = [&] {
        if (part.contains(u'@'))
            ++withAt;
        part.clear();
    };
    for (const QChar ch : text) {
        if (ch == u',' || ch == u' ' || ch == u'\n' || ch == u'\r' || ch == u'\t')
            close();
        else
            part += ch;
    }
    close();
    return withAt > 1;
}

void TEMailAddressList::SetLines(const QStringList &lines)
{
    m_lines = lines;
    m_selected = -1;
}

int TEMailAddressList::GetDiffSize() const
{
    int room = m_limit - static_cast<int>(CommaText().size());
    if (!m_lines.isEmpty())
        --room;
    return std::max(room, 0);
}

void TEMailAddressList::Add(const QString &typed, int room)
{
    const QString address = CleanAddress(typed);
    if (address.isEmpty())
        return;
    const int existing = IndexOf(address);
    if (existing >= 0) {
        m_selected = existing;
        return;
    }
    m_lines << address;
    m_selected = Count() - 1;
    m_full = room == static_cast<int>(address.size());
}

void TEMailAddressList::Change(const QString &typed, int room)
{
    if (m_selected < 0)
        return;
    const QString old = m_lines.at(m_selected);
    const QString address = CleanAddress(typed);
    // This is set before the duplicate and empty checks, so it changes even when the line does
    // not; with room 3 and an old length of 5, an 8-character address fills the list.
    m_full = room + old.size() == address.size();
    const int existing = IndexOf(address);
    if (existing >= 0) {
        m_selected = existing;
        return;
    }
    if (address.isEmpty()) {
        DeleteSelected();
        return;
    }
    m_lines[m_selected] = address;
}

void TEMailAddressList::DeleteSelected()
{
    if (m_selected < 0)
        return;
    m_lines.removeAt(m_selected);
    m_full = false;
    m_selected = m_lines.isEmpty() ? -1 : std::min(m_selected, Count() - 1);
}

void TEMailAddressList::Clear()
{
    m_lines.clear();
    m_selected = -1;
    m_full = false;
}

void TEMailAddressList::Swap(int index)
{
    if (m_selected < 0 || index < 0 || index >= Count())
        return;
    m_lines.swapItemsAt(m_selected, index);
    m_selected = index;
}
