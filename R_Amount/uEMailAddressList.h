#pragma once
// The list of a client's e-mail addresses behind the address dialogs: the
// addresses in order, the length limit of their stored comma text, the room
// left, the "full" flag and the selected line, with the add, change, delete,
// clear and swap steps of the dialogs. It has no window, so it is tested on
// its own.

#include <QString>
#include <QStringList>

class TEMailAddressList {
public:
    // The stored text read as comma text: commas and blanks (and control
    // characters) separate the entries, double quotes group ("" is a quote).
    static QStringList ReadCommaText(const QString &text);
    // The entries joined by commas; an entry holding a blank, comma or double
    // quote is written in double quotes.
    static QString JoinCommaText(const QStringList &entries);
    // Whether a character may not stand in an address.
    static bool IsForbidden(QChar ch);
    // Trimmed, forbidden characters replaced by blanks, every blank removed.
    static QString CleanAddress(const QString &text);
    // True when the text holds more than one address: "@" stands in two of
    // its parts split at commas, blanks and line breaks ("a@x.ru, b@y.ru"),
    // which cleaning would glue into one wrong address.
    static bool HoldsSeveralAddresses(const QString &text);

    void SetLimit(int limit) { m_limit = limit; }
    int Limit() const { return m_limit; }
    void SetLines(const QStringList &lines);
    const QStringList &Lines() const { return m_lines; }
    int Count() const { return static_cast<int>(m_lines.size()); }
    QString CommaText() const { return JoinCommaText(m_lines); }

    // The room left: limit - length of the comma text, less one more for the
    // separating comma when the list is not empty; never below 0.
    int GetDiffSize() const;

    bool Full() const { return m_full; }
    void SetFull(bool full) { m_full = full; }
    int Selected() const { return m_selected; }
    void SetSelected(int index) { m_selected = (index >= 0 && index < Count()) ? index : -1; }
    int IndexOf(const QString &address) const { return static_cast<int>(m_lines.indexOf(address)); }

    // Takes over an address typed with `room` characters left: an empty
    // address adds nothing; one already listed is selected; otherwise it is
    // appended and selected, and the list is full when it took all the room.
    void Add(const QString &typed, int room);
    // Changes the selected line (`room` as it was before the edit): a text
    // already listed selects that line, an empty text deletes the selection,
    // another text replaces it.
    void Change(const QString &typed, int room);
    // Deletes the selected line; the line now at its place (or the last one)
    // becomes the selection.
    void DeleteSelected();
    void Clear();
    // The selected line and the one at `index` change places (nothing when
    // either is missing); the selection stays on the moved line's new place.
    void Swap(int index);

private:
    QStringList m_lines;
    int m_limit = 0;
    int m_selected = -1;
    bool m_full = false;
};
