#pragma once
// Errors raised by the server stand-in: a failing statement, a refused call, a
// missing setting. The message names the operation that failed.

#include "rtl/Exception.h"

QEL_EXCEPTION_CLASS(EServerError, Exception);
