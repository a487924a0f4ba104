#pragma once
// Constants and small types shared by the workbook layer: the numbers by which
// the report code names border edges, line styles, weights and shift
// directions (the same numbers Excel's object model uses), cell kinds, error
// values and the layer's exception class.

#include "rtl/Exception.h"

#include <QMetaType>
#include <QString>

// Errors of the workbook layer: bad addresses, invalid sheet names, unreadable
// or damaged files, failed saves.
QEL_EXCEPTION_CLASS(EWorkbookError, Exception);

// Border edges.
constexpr int xlEdgeLeft = 7;
constexpr int xlEdgeTop = 8;
constexpr int xlEdgeBottom = 9;
constexpr int xlEdgeRight = 10;

// Border line styles.
constexpr int xlContinuous = 1;
constexpr int xlDash = -4115;
constexpr int xlDashDot = 4;
constexpr int xlDashDotDot = 5;
constexpr int xlDot = -4118;
constexpr int xlDouble = -4119;
constexpr int xlSlantDashDot = 13;
constexpr int xlLineStyleNone = -4142;

// Border weights.
constexpr int xlHairline = 1;
constexpr int xlThin = 2;
constexpr int xlMedium = -4138;
constexpr int xlThick = 4;

// Shift directions of inserting and deleting cells.
constexpr int xlShiftToRight = -4161;
constexpr int xlShiftToLeft = -4159;
constexpr int xlShiftUp = -4162;
constexpr int xlShiftDown = -4121;

// Sheet limits of the .xlsx format.
constexpr int XlsMaxRows = 1048576;
constexpr int XlsMaxColumns = 16384;
constexpr int XlsMaxTextLength = 32767;
constexpr int XlsMaxSheetNameLength = 31;

enum class TCellKind : unsigned char { Empty, Number, Text, Boolean, Date, Error, Formula };

// Error values a cell can hold.
enum class TXlsError : unsigned char { Null, Div0, Value, Ref, Name, Num, NA };

// "#DIV/0!" and so on; ErrorFromText gives false for a text that is no error value.
QString ErrorText(TXlsError error);
bool ErrorFromText(const QString &text, TXlsError *error);

Q_DECLARE_METATYPE(TXlsError)
