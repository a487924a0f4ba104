#include "dbf/DbfFieldDefs.h"

namespace {

struct ColumnShape {
    int size;
    int precision;
};

ColumnShape defaultShape(TDbfFieldType type)
{
    switch (type) {
    case TDbfFieldType::String:
        return {0, 0};
    case TDbfFieldType::Integer:
        return {11, 0};
    case TDbfFieldType::Largeint:
        return {18, 0};
    case TDbfFieldType::Float:
        return {18, 9};
    case TDbfFieldType::Currency:
        return {16, 2};
    case TDbfFieldType::Date:
        return {8, 0};
    case TDbfFieldType::Boolean:
        return {1, 0};
    }
    return {0, 0};
}

} // namespace

TDbfFieldDef::TDbfFieldDef(const QString &name, TDbfFieldType type, int size, int precision)
    : m_name(name), m_dataType(type)
{
    const ColumnShape shape = defaultShape(type);
    switch (type) {
    case TDbfFieldType::String:
        m_size = size;
        break;
    case TDbfFieldType::Date:
    case TDbfFieldType::Boolean:
        m_size = shape.size;
        break;
    default:
        m_size = size > 0 ? size : shape.size;
        m_precision = size > 0 ? precision : shape.precision;
        break;
    }
}

char TDbfFieldDef::NativeFieldType() const
{
    switch (m_dataType) {
    case TDbfFieldType::String:
        return 'C';
    case TDbfFieldType::Date:
        return 'D';
    case TDbfFieldType::Boolean:
        return 'L';
    default:
        return 'N';
    }
}

TDbfFieldDef &TDbfFieldDefs::Add(const QString &name, TDbfFieldType type, int size, int precision)
{
    m_items.append(TDbfFieldDef(name, type, size, precision));
    return m_items.last();
}

int TDbfFieldDefs::IndexOf(const QString &name) const
{
    for (int i = 0; i < Count(); ++i) {
        if (m_items.at(i).Name().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
