#pragma once
// The band report's dictionary: named texts that template cells show through
// "#name". Entries keep the order in which they were added; names are found
// without regard to letter case.

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

class TEXLDictField {
public:
    explicit TEXLDictField(const QString &name, const QString &text = QString()) : m_name(name), m_text(text) {}

    const QString &Name() const { return m_name; }
    const QString &Text() const { return m_text; }
    void SetText(const QString &text) { m_text = text; }

private:
    QString m_name;
    QString m_text;
};

class TEXLReportDictionary {
public:
    int Count() const { return int(m_fields.size()); }
    // Index 0 .. Count() - 1; anything else is an assertion failure.
    TEXLDictField *Items(int index) const;
    // The entry of that name, or nullptr.
    TEXLDictField *Find(const QString &name) const;
    int IndexOf(const QString &name) const;
    // Like Find, but a missing entry raises EBandReportError.
    TEXLDictField *FieldByName(const QString &name) const;
    // A new entry at the end; an existing name is an assertion failure (use
    // Find first to update one in place).
    TEXLDictField *Add(const QString &name, const QString &text = QString());
    void Delete(int index);
    // Removes the entry of that name; false when there is none.
    bool Delete(const QString &name);
    void Clear();

private:
    std::vector<std::unique_ptr<TEXLDictField>> m_fields;
    // Entry index by the name as added, built on the first look-up after a
    // change: a band build looks names up for every cell, and the template
    // mostly spells them as they were added. Names are unique without regard
    // to case, so an exact hit is the only match.
    mutable QHash<QString, int> m_exact;
    mutable bool m_exactBuilt = false;
};
