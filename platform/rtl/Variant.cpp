#include "rtl/Variant.h"

#include "rtl/CodePage.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"

#include <QStringList>
#include <QtEndian>

#include <cstring>

namespace {

// Conversions so that QVariant::toString()/toDouble() read our own kinds.
bool registerConverters()
{
    QMetaType::registerConverter<TAnsiString, QString>([](const TAnsiString &s) { return s.Text; });
    QMetaType::registerConverter<TCurrency, double>([](const TCurrency &c) { return c.ToDouble(); });
    QMetaType::registerConverter<TCurrency, QString>([](const TCurrency &c) { return CurrToStr(c); });
    return true;
}

void ensureConverters()
{
    static const bool registered = registerConverters();
    Q_UNUSED(registered);
}

// Loaded with the library, so values made with QVariant::fromValue convert too.
const bool g_convertersAtLoad = (ensureConverters(), true);

template <typename T>
QByteArray littleEndian(T value)
{
    QByteArray out(int(sizeof(T)), Qt::Uninitialized);
    qToLittleEndian(value, out.data());
    return out;
}

QByteArray floatBytes(float f)
{
    quint32 bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return littleEndian(bits);
}

QByteArray doubleBytes(double d)
{
    quint64 bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    return littleEndian(bits);
}

QByteArray scalarBytes(const QVariant &v)
{
    switch (VarType(v)) {
    case varShortInt:
    case varByte:
        return QByteArray(1, char(v.toInt()));
    case varSmallint:
        return littleEndian(qint16(v.toInt()));
    case varWord:
        return littleEndian(quint16(v.toUInt()));
    case varBoolean:
        return littleEndian(quint16(v.toBool() ? 0xFFFF : 0));
    case varInteger:
        return littleEndian(qint32(v.toInt()));
    case varLongWord:
        return littleEndian(quint32(v.toUInt()));
    case varInt64:
        return littleEndian(qint64(v.toLongLong()));
    case varUInt64:
        return littleEndian(quint64(v.toULongLong()));
    case varSingle:
        return floatBytes(v.toFloat());
    case varDouble:
        return doubleBytes(v.toDouble());
    case varCurrency:
        return littleEndian(qint64(v.value<TCurrency>().Value));
    case varDate:
        return doubleBytes(DateTimeToDouble(VarToDateTime(v)));
    case varOleStr: {
        const QString s = v.toString();
        QByteArray out;
        out.reserve(s.size() * 2);
        for (const QChar c : s)
            out += littleEndian(quint16(c.unicode()));
        return out;
    }
    case varString:
        if (v.typeId() == QMetaType::QByteArray)
            return v.toByteArray();
        return EncodeText(v.value<TAnsiString>().Text, TCodePage::Windows1251);
    default:
        return QByteArray();
    }
}

} // namespace

int VarType(const QVariant &v)
{
    const QMetaType type = v.metaType();
    if (!type.isValid())
        return varNull;
    if (type == QMetaType::fromType<TCurrency>())
        return varCurrency;
    if (type == QMetaType::fromType<TAnsiString>())
        return varString;
    switch (type.id()) {
    case QMetaType::Nullptr: return varEmpty;
    case QMetaType::Bool: return varBoolean;
    case QMetaType::Char:
    case QMetaType::SChar: return varShortInt;
    case QMetaType::UChar: return varByte;
    case QMetaType::Short: return varSmallint;
    case QMetaType::UShort: return varWord;
    case QMetaType::Int: return varInteger;
    case QMetaType::UInt: return varLongWord;
    case QMetaType::Long:
    case QMetaType::LongLong: return varInt64;
    case QMetaType::ULong:
    case QMetaType::ULongLong: return varUInt64;
    case QMetaType::Float: return varSingle;
    case QMetaType::Double: return varDouble;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime: return varDate;
    case QMetaType::QString:
    case QMetaType::QChar: return varOleStr;
    case QMetaType::QByteArray: return varString;
    case QMetaType::QVariantList:
    case QMetaType::QStringList: return varArray | varVariant;
    default: return varUnknown;
    }
}

bool VarIsNull(const QVariant &v)
{
    return VarType(v) == varNull;
}

bool VarIsEmpty(const QVariant &v)
{
    return VarType(v) == varEmpty;
}

bool VarIsArray(const QVariant &v)
{
    return (VarType(v) & varArray) != 0;
}

bool VarIsNumeric(const QVariant &v)
{
    switch (VarType(v)) {
    case varShortInt: case varByte: case varSmallint: case varWord: case varInteger: case varLongWord:
    case varInt64: case varUInt64: case varSingle: case varDouble: case varCurrency:
        return true;
    default:
        return false;
    }
}

QVariant Null() { return QVariant(); }
QVariant Unassigned() { return QVariant::fromValue(nullptr); }
QVariant VarArrayOf(std::initializer_list<QVariant> items) { return QVariant(QVariantList(items)); }
QVariant VarArrayOf(const QVariantList &items) { return QVariant(items); }

QVariantList VarArrayElements(const QVariant &v)
{
    if (v.typeId() == QMetaType::QStringList) {
        QVariantList out;
        for (const QString &s : v.toStringList())
            out << s;
        return out;
    }
    return v.typeId() == QMetaType::QVariantList ? v.toList() : QVariantList();
}

QVariant VarShortInt(qint8 v) { return QVariant::fromValue(v); }
QVariant VarByte(quint8 v) { return QVariant::fromValue(v); }
QVariant VarSmallint(qint16 v) { return QVariant::fromValue(v); }
QVariant VarWord(quint16 v) { return QVariant::fromValue(v); }
QVariant VarInteger(qint32 v) { return QVariant::fromValue(v); }
QVariant VarLongWord(quint32 v) { return QVariant::fromValue(v); }
QVariant VarInt64(qint64 v) { return QVariant::fromValue(v); }
QVariant VarUInt64(quint64 v) { return QVariant::fromValue(v); }
QVariant VarSingle(float v) { return QVariant::fromValue(v); }
QVariant VarDouble(double v) { return QVariant::fromValue(v); }
QVariant VarBoolean(bool v) { return QVariant::fromValue(v); }
QVariant VarOleStr(const QString &v) { return QVariant::fromValue(v); }

QVariant VarCurrency(TCurrency v)
{
    ensureConverters();
    return QVariant::fromValue(v);
}

QVariant VarDate(const QDateTime &v)
{
    return QVariant::fromValue(v);
}

QVariant VarAnsiString(const QString &v)
{
    ensureConverters();
    return QVariant::fromValue(TAnsiString{v});
}

QString VarToStr(const QVariant &v)
{
    switch (VarType(v)) {
    case varNull:
    case varEmpty:
        return QString();
    case varSingle:
    case varDouble:
        return FloatToStr(v.toDouble());
    case varCurrency:
        return CurrToStr(v.value<TCurrency>());
    case varDate:
        return DateTimeToStr(VarToDateTime(v));
    case varBoolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case varString:
        return v.typeId() == QMetaType::QByteArray ? DecodeText(v.toByteArray(), TCodePage::Windows1251)
                                                   : v.value<TAnsiString>().Text;
    default:
        return v.toString();
    }
}

QDateTime VarToDateTime(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    default:
        break;
    }
    if (VarIsNumeric(v))
        return DoubleToDateTime(VarType(v) == varCurrency ? v.value<TCurrency>().ToDouble() : v.toDouble());
    return QDateTime();
}

QByteArray VariantBytes(const QVariant &v)
{
    if (!VarIsArray(v))
        return scalarBytes(v);
    QByteArray out;
    for (const QVariant &item : VarArrayElements(v))
        if (!VarIsArray(item))
            out += scalarBytes(item);
    return out;
}
