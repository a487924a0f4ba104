#pragma once
// Parameters of queries, stored procedures and packages: a name (matched
// without case), a data type, a direction and a value that is null until set.
// A value of an object type and a fetched cursor are held by shared pointer.

#include "ora/OraObject.h"
#include "ora/ProcRegistry.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

class TOraParam {
public:
    TOraParam() = default;
    TOraParam(QString name, TOraDataType type = TOraDataType::Unknown,
              TParamDirection direction = TParamDirection::In);

    const QString &Name() const { return m_name; }
    void SetName(const QString &name) { m_name = name; }
    TOraDataType DataType() const { return m_dataType; }
    void SetDataType(TOraDataType type) { m_dataType = type; }
    TParamDirection ParamType() const { return m_direction; }
    void SetParamType(TParamDirection direction) { m_direction = direction; }
    // The object type's name of an object parameter.
    const QString &ObjectTypeName() const { return m_objectTypeName; }
    void SetObjectTypeName(const QString &name) { m_objectTypeName = name; }

    bool IsNull() const;
    void Clear(); // null again; the type stays

    // The value as the server receives it (null, number, text, QDateTime).
    QVariant Value() const { return m_value; }
    // Sets the value; an Unknown type takes the value's type.
    void SetValue(const QVariant &value);

    QString AsString() const;
    void SetAsString(const QString &value);
    qlonglong AsInteger() const;
    void SetAsInteger(qlonglong value);
    double AsFloat() const;
    void SetAsFloat(double value);
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime &value);
    QDate AsDate() const { return AsDateTime().date(); }
    void SetAsDate(const QDate &value);
    bool AsBoolean() const;
    void SetAsBoolean(bool value);

    std::shared_ptr<TOraObject> AsObject() const { return m_object; }
    void SetAsObject(std::shared_ptr<TOraObject> value);
    // The rows of a cursor parameter after the call.
    TOraRowSetPtr AsCursor() const { return m_cursor; }
    void SetAsCursor(TOraRowSetPtr rows);
    // The caller will not read this out cursor: the procedure may leave it
    // unmade, and the parameter holds no rows after the call.
    bool CursorUnread() const { return m_cursorUnread; }
    void SetCursorUnread(bool unread) { m_cursorUnread = unread; }

private:
    void TakeType(TOraDataType type);

    QString m_name;
    TOraDataType m_dataType = TOraDataType::Unknown;
    TParamDirection m_direction = TParamDirection::In;
    QString m_objectTypeName;
    QVariant m_value;
    std::shared_ptr<TOraObject> m_object;
    TOraRowSetPtr m_cursor;
    bool m_cursorUnread = false;
};

class TOraParams {
public:
    int Count() const { return int(m_items.size()); }
    bool IsEmpty() const { return m_items.isEmpty(); }
    TOraParam &Items(int index) { return m_items[index]; }
    const TOraParam &Items(int index) const { return m_items.at(index); }
    TOraParam &operator[](int index) { return m_items[index]; }

    // Without case; nullptr when absent.
    TOraParam *FindParam(const QString &name);
    const TOraParam *FindParam(const QString &name) const;
    // Without case; EDatabaseError "<owner>: Parameter 'X' not found" when absent.
    TOraParam &ParamByName(const QString &name);
    const TOraParam &ParamByName(const QString &name) const;

    TOraParam &Add(const QString &name, TOraDataType type = TOraDataType::Unknown,
                   TParamDirection direction = TParamDirection::In);
    void Clear() { m_items.clear(); }
    void Remove(const QString &name);

    // The owner's name for error texts.
    void SetOwnerName(const QString &name) { m_owner = name; }

    QList<TOraParam>::iterator begin() { return m_items.begin(); }
    QList<TOraParam>::iterator end() { return m_items.end(); }
    QList<TOraParam>::const_iterator begin() const { return m_items.cbegin(); }
    QList<TOraParam>::const_iterator end() const { return m_items.cend(); }

private:
    QList<TOraParam> m_items;
    QString m_owner;
};
