#pragma once
// Oracle object types of the schema and their values: a descriptor made by
// name (TOraType), a structured value with attributes (TOraObject) and a
// collection of such values (TOraArray). The types TDBITEM (ID, NAME,
// CAPTION, FIELD_FOR_FIND, SUB_ID), TARRAY (a collection of TDBITEM) and
// TARRAYOBJECT (MYARRAY: TARRAY) are known from the start; the server may
// register more (TOraProcRegistry::RegisterType).
//
// Values are passed to stored procedures as object parameters
// (TOraParam::SetAsObject); a procedure reads them through TOraCall::Object.

#include "ora/ProcRegistry.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>

class TOraSession;

// A type descriptor: the type of that name in the session's schema
// ("SCHEMA.TDBITEM" or "TDBITEM"; the schema part must be the session's).
class TOraType {
public:
    // Raises EOraError when the server does not know the type.
    TOraType(TOraSession *session, const QString &name);
    explicit TOraType(const TOraTypeDecl &decl) : m_decl(decl) {}

    const QString &Name() const { return m_decl.Name; }
    bool IsCollection() const { return m_decl.IsCollection; }
    const QList<TOraAttributeDecl> &Attributes() const { return m_decl.Attributes; }
    const QString &ElementTypeName() const { return m_decl.ElementTypeName; }

private:
    TOraTypeDecl m_decl;
};

class TOraArray;

// A value of an object type: its attributes, all null at first. A nested
// object or collection attribute is made on first access.
class TOraObject {
public:
    explicit TOraObject(const TOraType &type);
    TOraObject(const TOraObject &other);
    TOraObject &operator=(const TOraObject &other);
    virtual ~TOraObject();

    const TOraType &ObjectType() const { return m_type; }
    bool IsNull() const { return m_isNull; }

    // Scalar attributes (EOraError for an unknown name or an object attribute).
    QVariant AttrValue(const QString &name) const;
    void SetAttrValue(const QString &name, const QVariant &value);
    bool AttrIsNull(const QString &name) const { return AttrValue(name).isNull(); }
    double AttrAsFloat(const QString &name) const { return AttrValue(name).toDouble(); }
    QString AttrAsString(const QString &name) const { return AttrValue(name).toString(); }

    // Nested attributes.
    TOraObject &AttrAsObject(const QString &name);
    const TOraObject &AttrAsObject(const QString &name) const;
    TOraArray &AttrAsArray(const QString &name);
    const TOraArray &AttrAsArray(const QString &name) const;

private:
    int IndexOf(const QString &name, bool nested) const;
    TOraObject &Nested(int index) const;

    TOraType m_type;
    bool m_isNull = false;
    QVector<QVariant> m_values;
    mutable QVector<std::shared_ptr<TOraObject>> m_nested;
};

// A collection value (of a collection type such as TARRAY).
class TOraArray : public TOraObject {
public:
    explicit TOraArray(const TOraType &type);
    TOraArray(const TOraArray &other);
    TOraArray &operator=(const TOraArray &other);
    ~TOraArray() override;

    int Size() const { return int(m_items.size()); }
    void SetSize(int size);
    void Clear() { SetSize(0); }

    // Element i (0-based); EOraError when out of range.
    TOraObject &ItemAsObject(int index);
    const TOraObject &ItemAsObject(int index) const;
    // Stores a copy of the value as element i; i == Size() appends.
    void SetItemAsObject(int index, const TOraObject &value);

private:
    TOraType m_element;
    QVector<std::shared_ptr<TOraObject>> m_items;
};

// A new value of the type: a TOraArray for a collection type, else a TOraObject.
std::shared_ptr<TOraObject> MakeOraValue(const TOraType &type);
