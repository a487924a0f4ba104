#pragma once
// A small typed parameter store: TMyParams, a collection of named TMyParam
// values with a data type, a null state, read-only protection and two
// events, one before every read and one after every write. VariableTo turns
// a server package variable into a parameter value.

#include "rtl/Event.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class TOraPackage;

enum TMyParamType {
    ptUnknown,
    ptString,
    ptInteger,
    ptBoolean,
    ptFloat,
    ptDate,
    ptTime,
    ptDateTime,
    ptVariant,
    ptPointer,
    ptPersistent,
};

class TMyParams;

class TMyParam : public QObject {
    Q_OBJECT
public:
    explicit TMyParam(TMyParams *collection = nullptr);
    ~TMyParam() override;

    QString Name() const { return objectName(); }
    void SetName(const QString &name) { setObjectName(name); }

    TMyParamType DataType() const { return m_dataType; }
    // A change of type clears the pointer (leaving ptPointer) or frees the
    // owned object (leaving ptPersistent).
    void SetDataType(TMyParamType type);

    bool IsNull() const;

    // The value; reading calls OnBeforeGetParam (not for ptPointer and
    // ptPersistent). Writing: see SetValue.
    QVariant GetValue();
    QVariant Value() { return GetValue(); }
    // Refused (error 2000) while read-only. Sets the null flag from the value,
    // gives a still untyped parameter the value's type, stores the value and
    // runs OnAfterSetParam (not for ptPointer and ptPersistent).
    void SetValue(const QVariant &value);

    void SetAsString(const QString &value);
    void SetAsInteger(int value);
    void SetAsBoolean(bool value);
    void SetAsFloat(double value);
    // Null reads as "", 0, false, 0 and a null date-time; each calls
    // OnBeforeGetParam first. EConvertError when the value does not convert.
    QString GetAsString();
    int GetAsInteger();
    bool GetAsBoolean();
    double GetAsFloat();
    QDateTime GetAsDateTime();

    // ptPointer: a reference the parameter does not own.
    void *AsPointer() const { return m_pointer; }
    void SetAsPointer(void *pointer);
    // ptPersistent: an object the parameter owns.
    QObject *AsObject() const { return m_object.get(); }
    void SetAsObject(std::unique_ptr<QObject> object);

    bool ReadOnly() const { return m_readOnly; }
    bool ReadOnlyAlways() const { return m_readOnlyAlways; }
    // Clearing is ignored once the parameter is always read-only.
    void SetReadOnLy(bool readOnly);
    void SetAlwaysReadOnly();

    TNotifyEvent OnBeforeGetParam;
    TNotifyEvent OnAfterSetParam;

    // Raises the assertion failure of error 2000 + code.
    [[noreturn]] void _ShowError(int code) const;

private:
    // The parameters module that made the parameter reads its source again
    // and puts the fresh value in place, read-only or not; nothing is written
    // back and no event runs. Callers have no way to it: for them read-only
    // stays read-only.
    friend class TBase_ParamsDM;
    void ReloadValue(const QVariant &value);

    void BeforeGet();
    void AfterSet();

    TMyParams *m_collection;
    TMyParamType m_dataType = ptUnknown;
    QVariant m_value = QVariant::fromValue(nullptr); // unassigned
    void *m_pointer = nullptr;
    std::unique_ptr<QObject> m_object;
    bool m_null = true;
    bool m_readOnly = false;
    bool m_readOnlyAlways = false;
    bool m_inAfterSet = false;
};

class TMyParams {
public:
    TMyParams() = default;
    ~TMyParams();
    TMyParams(const TMyParams &) = delete;
    TMyParams &operator=(const TMyParams &) = delete;

    int Count() const { return static_cast<int>(m_items.size()); }
    TMyParam *Items(int index) const;

    TMyParam *AddParam(TMyParamType type, const QString &name);
    // By name without letter case; nullptr when none.
    TMyParam *FindParam(const QString &name) const;
    // FindParam, or the assertion failure of error 2001.
    TMyParam *ParamByName(const QString &name) const;
    // Takes the parameter out of the collection and frees it.
    void Remove(TMyParam *param);
    // "A;B": an array of the values of each name; one name: its value.
    QVariant GetValues(const QString &names) const;

private:
    std::vector<std::unique_ptr<TMyParam>> m_items;
};

// The value of a server package variable for a parameter of that type; the
// DIGITS_AFTER_POINT_* variables are always integers, 2 when they cannot be
// read. A missing package or variable name is an assertion failure; other
// read failures raise an exception naming the package and variable.
void VariableTo(TMyParamType type, TOraPackage *package, const QString &variableName, QVariant &value);
