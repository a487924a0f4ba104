#pragma once
// Index definitions of a data set: a name, the key fields ("A;B"), options
// (unique, descending, case-insensitive) and, optionally, the key fields that
// sort descending or without case.

#include "data/DB.h"

#include <QList>
#include <QString>
#include <functional>

class TIndexDef {
public:
    TIndexDef() = default;
    TIndexDef(const QString &name, const QString &fields, TIndexOptions options = {})
        : m_name(name), m_fields(fields), m_options(options) {}

    const QString &Name() const { return m_name; }
    void SetName(const QString &name) { m_name = name; }
    const QString &Fields() const { return m_fields; }
    TIndexOptions Options() const { return m_options; }
    void SetOptions(TIndexOptions options) { m_options = options; }
    // Fields sorted descending / compared without case even without the option.
    const QString &DescFields() const { return m_descFields; }
    void SetDescFields(const QString &fields) { m_descFields = fields; }
    const QString &CaseInsFields() const { return m_caseInsFields; }
    void SetCaseInsFields(const QString &fields) { m_caseInsFields = fields; }

private:
    QString m_name;
    QString m_fields;
    TIndexOptions m_options;
    QString m_descFields;
    QString m_caseInsFields;
};

class TIndexDefs {
public:
    // Adds an index; a duplicate name raises EDatabaseError.
    TIndexDef &Add(const QString &name, const QString &fields, TIndexOptions options = {});
    void Clear();
    void Delete(int index);
    int Count() const { return int(m_items.size()); }
    const TIndexDef &Items(int index) const { return m_items.at(index); }
    const TIndexDef &operator[](int index) const { return m_items.at(index); }
    int IndexOf(const QString &name) const;           // without case, -1 when absent
    const TIndexDef *Find(const QString &name) const; // nullptr when absent

    // Called after every change (the data set re-sorts when its index changed).
    void SetOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

private:
    void Changed();

    QList<TIndexDef> m_items;
    std::function<void()> m_onChange;
};
