#pragma once
// Variants: QVariant carrying the value kinds the system tells apart, with
// Delphi's type tags, and the byte form of each value.
//
// How each kind is held:
//   varEmpty     QVariant::fromValue(nullptr)  (Unassigned())
//   varNull      QVariant()                    (Null(); the project's null)
//   varShortInt  qint8       varByte     quint8
//   varSmallint  qint16      varWord     quint16
//   varInteger   qint32      varLongWord quint32
//   varInt64     qint64      varUInt64   quint64
//   varSingle    float       varDouble   double
//   varCurrency  TCurrency (64-bit count of ten-thousandths)
//   varDate      QDateTime (also QDate, QTime)
//   varBoolean   bool
//   varOleStr    QString (wide text)
//   varString    TAnsiString (single-byte text; also a QByteArray, taken as its bytes)
//   varArray     QVariantList (VarArrayOf), also QStringList; VarType gives varArray | varVariant
//   varUnknown   anything else (objects, ...)
//
// VariantBytes(v), the little-endian byte form, which the item-ID checksum
// is computed over:
//   varShortInt, varByte                     1 byte
//   varSmallint, varWord                     2 bytes
//   varBoolean                               2 bytes: 00 00 false, FF FF true
//   varInteger, varLongWord, varSingle       4 bytes (single: IEEE 754)
//   varInt64, varUInt64, varDouble           8 bytes (double: IEEE 754)
//   varCurrency                              8 bytes: the ten-thousandths count
//   varDate                                  8 bytes: the TDateTime double (DateTimeToDouble)
//   varOleStr                                UTF-16LE, 2 bytes per UTF-16 unit, no terminator
//   varString                                the Windows-1251 bytes (a QByteArray: its bytes)
//   varArray                                 its elements' bytes one after the other, no
//                                            separators; an element that is itself an array
//                                            gives nothing
//   varEmpty, varNull, varUnknown            nothing

#include "rtl/Currency.h"

#include <QByteArray>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <initializer_list>

// Single-byte (ANSI, Windows-1251) text in a variant. Holds the text as a
// QString; it becomes bytes only in its byte form. Converts to QString.
struct TAnsiString {
    QString Text;
    friend bool operator==(const TAnsiString &, const TAnsiString &) = default;
};
Q_DECLARE_METATYPE(TAnsiString)

enum TVarType : int {
    varEmpty = 0x0000,
    varNull = 0x0001,
    varSmallint = 0x0002,
    varInteger = 0x0003,
    varSingle = 0x0004,
    varDouble = 0x0005,
    varCurrency = 0x0006,
    varDate = 0x0007,
    varOleStr = 0x0008,
    varBoolean = 0x000B,
    varVariant = 0x000C,
    varUnknown = 0x000D,
    varShortInt = 0x0010,
    varByte = 0x0011,
    varWord = 0x0012,
    varLongWord = 0x0013,
    varInt64 = 0x0014,
    varUInt64 = 0x0015,
    varString = 0x0100,
    varTypeMask = 0x0FFF,
    varArray = 0x2000,
};

// The tag of a value; an array gives varArray | varVariant.
int VarType(const QVariant &v);
bool VarIsNull(const QVariant &v);
bool VarIsEmpty(const QVariant &v);
bool VarIsArray(const QVariant &v);
bool VarIsNumeric(const QVariant &v); // integer, float or currency kinds

QVariant Null();
QVariant Unassigned();
QVariant VarArrayOf(std::initializer_list<QVariant> items);
QVariant VarArrayOf(const QVariantList &items);
// The elements of an array value (empty for anything else).
QVariantList VarArrayElements(const QVariant &v);

QVariant VarShortInt(qint8 v);
QVariant VarByte(quint8 v);
QVariant VarSmallint(qint16 v);
QVariant VarWord(quint16 v);
QVariant VarInteger(qint32 v);
QVariant VarLongWord(quint32 v);
QVariant VarInt64(qint64 v);
QVariant VarUInt64(quint64 v);
QVariant VarSingle(float v);
QVariant VarDouble(double v);
QVariant VarCurrency(TCurrency v);
QVariant VarDate(const QDateTime &v);
QVariant VarBoolean(bool v);
QVariant VarOleStr(const QString &v);
QVariant VarAnsiString(const QString &v);

// Text of any value: null and empty give "", numbers as FloatToStr/IntToStr,
// dates as DateTimeToStr, single-byte text as its text.
QString VarToStr(const QVariant &v);
// The date of a varDate value (QDateTime, QDate or QTime), or of a number
// taken as TDateTime; a null QDateTime otherwise.
QDateTime VarToDateTime(const QVariant &v);

QByteArray VariantBytes(const QVariant &v);
