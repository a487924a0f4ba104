#include "ora/OraObject.h"

#include "ora/OraSession.h"
#include "rtl/LongWork.h"

namespace {

const TOraTypeDecl &FindDecl(const QString &name, const QString &where)
{
    const TOraTypeDecl *decl = TOraProcRegistry::Instance().FindType(name);
    if (!decl) throw EOraError(QStringLiteral("%1: ORA-04043: object %2 does not exist").arg(where, name));
    return *decl;
}

} // namespace

TOraType::TOraType(TOraSession *session, const QString &name)
{
    const QString where = QStringLiteral("TOraType.Create");
    const QStringList parts = name.split(u'.');
    if (parts.size() > 2 || parts.last().isEmpty())
        throw EOraError(QStringLiteral("%1: \"%2\" is not a type name").arg(where, name));
    if (parts.size() == 2 && session && parts[0].compare(session->Schema(), Qt::CaseInsensitive) != 0)
        throw EOraError(QStringLiteral("%1: ORA-04043: object %2 does not exist").arg(where, name));
    m_decl = FindDecl(parts.last(), where);
}

// --- TOraObject ---

TOraObject::TOraObject(const TOraType &type)
    : m_type(type), m_values(type.Attributes().size()), m_nested(type.Attributes().size())
{
}

TOraObject::TOraObject(const TOraObject &other)
    : m_type(other.m_type), m_isNull(other.m_isNull), m_values(other.m_values), m_nested(other.m_nested.size())
{
    for (int i = 0; i < other.m_nested.size(); ++i) {
        const auto &n = other.m_nested[i];
        if (!n) continue;
        if (n->ObjectType().IsCollection())
            m_nested[i] = std::make_shared<TOraArray>(static_cast<const TOraArray &>(*n));
        else
            m_nested[i] = std::make_shared<TOraObject>(*n);
    }
}

TOraObject &TOraObject::operator=(const TOraObject &other)
{
    if (this == &other) return *this;
    QEL_ASSERT(other.m_type.Name().compare(m_type.Name(), Qt::CaseInsensitive) == 0,
               QStringLiteral("TOraObject: cannot assign a %1 to a %2").arg(other.m_type.Name(), m_type.Name()));
    TOraObject copy(other);
    m_isNull = copy.m_isNull;
    m_values = std::move(copy.m_values);
    m_nested = std::move(copy.m_nested);
    return *this;
}

TOraObject::~TOraObject() = default;

int TOraObject::IndexOf(const QString &name, bool nested) const
{
    const QList<TOraAttributeDecl> &attrs = m_type.Attributes();
    for (int i = 0; i < attrs.size(); ++i) {
        if (attrs[i].Name.compare(name, Qt::CaseInsensitive) != 0) continue;
        const bool isNested = attrs[i].DataType == TOraDataType::Object;
        if (isNested != nested)
            throw EOraError(QStringLiteral("TOraObject: attribute %1 of %2 is %3")
                                .arg(name, m_type.Name(), isNested ? QStringLiteral("an object")
                                                                   : QStringLiteral("not an object")));
        return i;
    }
    throw EOraError(QStringLiteral("TOraObject: %1 has no attribute %2").arg(m_type.Name(), name));
}

QVariant TOraObject::AttrValue(const QString &name) const { return m_values[IndexOf(name, false)]; }

void TOraObject::SetAttrValue(const QString &name, const QVariant &value)
{
    m_values[IndexOf(name, false)] = value;
    m_isNull = false;
}

TOraObject &TOraObject::Nested(int index) const
{
    if (!m_nested[index]) {
        const TOraType nestedType(FindDecl(m_type.Attributes()[index].TypeName, QStringLiteral("TOraObject")));
        m_nested[index] = MakeOraValue(nestedType);
    }
    return *m_nested[index];
}

TOraObject &TOraObject::AttrAsObject(const QString &name) { return Nested(IndexOf(name, true)); }
const TOraObject &TOraObject::AttrAsObject(const QString &name) const { return Nested(IndexOf(name, true)); }

TOraArray &TOraObject::AttrAsArray(const QString &name)
{
    TOraObject &o = AttrAsObject(name);
    if (!o.ObjectType().IsCollection())
        throw EOraError(QStringLiteral("TOraObject: attribute %1 of %2 is not a collection").arg(name, m_type.Name()));
    return static_cast<TOraArray &>(o);
}

const TOraArray &TOraObject::AttrAsArray(const QString &name) const
{
    return const_cast<TOraObject *>(this)->AttrAsArray(name);
}

// --- TOraArray ---

TOraArray::TOraArray(const TOraType &type)
    : TOraObject(type), m_element(FindDecl(type.ElementTypeName(), QStringLiteral("TOraArray")))
{
    QEL_ASSERT(type.IsCollection(), QStringLiteral("TOraArray: %1 is not a collection type").arg(type.Name()));
}

TOraArray::TOraArray(const TOraArray &other) : TOraObject(other), m_element(other.m_element)
{
    m_items.reserve(other.m_items.size());
    for (const auto &item : other.m_items) m_items.append(std::make_shared<TOraObject>(*item));
}

TOraArray &TOraArray::operator=(const TOraArray &other)
{
    if (this == &other) return *this;
    TOraObject::operator=(other);
    m_element = other.m_element;
    m_items.clear();
    for (const auto &item : other.m_items) m_items.append(std::make_shared<TOraObject>(*item));
    return *this;
}

TOraArray::~TOraArray() = default;

void TOraArray::SetSize(int size)
{
    QEL_ASSERT(size >= 0, QStringLiteral("TOraArray.SetSize: negative size"));
    while (m_items.size() > size) m_items.removeLast();
    m_items.reserve(size);
    // A list of many thousand items (the cards of a run) is long work: a
    // cancel ends it, the items made so far kept.
    while (m_items.size() < size) {
        m_items.append(MakeOraValue(m_element));
        if ((m_items.size() & 4095) == 0)
            LongWorkCheckpoint();
    }
}

TOraObject &TOraArray::ItemAsObject(int index)
{
    if (index < 0 || index >= m_items.size())
        throw EOraError(QStringLiteral("TOraArray.ItemAsObject: index %1 out of bounds (size %2)")
                            .arg(index)
                            .arg(m_items.size()));
    return *m_items[index];
}

const TOraObject &TOraArray::ItemAsObject(int index) const { return const_cast<TOraArray *>(this)->ItemAsObject(index); }

void TOraArray::SetItemAsObject(int index, const TOraObject &value)
{
    if (index < 0 || index > m_items.size())
        throw EOraError(QStringLiteral("TOraArray.SetItemAsObject: index %1 out of bounds (size %2)")
                            .arg(index)
                            .arg(m_items.size()));
    auto copy = value.ObjectType().IsCollection() ? std::shared_ptr<TOraObject>(std::make_shared<TOraArray>(static_cast<const TOraArray &>(value)))
                                                  : std::make_shared<TOraObject>(value);
    if (index == m_items.size()) m_items.append(std::move(copy));
    else m_items[index] = std::move(copy);
}

std::shared_ptr<TOraObject> MakeOraValue(const TOraType &type)
{
    if (type.IsCollection()) return std::make_shared<TOraArray>(type);
    return std::make_shared<TOraObject>(type);
}
