#pragma once
// Basic types of the Oracle-style data access: data types of parameters and
// columns, parameter directions, and the error raised for anything the
// database or a server procedure refuses.

#include "rtl/Exception.h"

#include <QString>

enum class TOraDataType { Unknown, Integer, Float, String, Date, DateTime, Cursor, Object, Boolean };
enum class TParamDirection { In, Out, InOut, Result };

// A database or server error. The message carries the server's text (an
// "ORA-nnnnn: text" line for errors raised by server procedures) and names
// the statement or procedure that failed.
QEL_EXCEPTION_CLASS(EOraError, Exception);

// The name of a data type as the messages print it ("FLOAT", "CURSOR", ...).
QString OraDataTypeName(TOraDataType type);
