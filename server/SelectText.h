#pragma once
// Checks of a query text that the server is handed to run (RCHECK_ALL): one
// SELECT, nothing else.

#include <QString>

// True when the text is a single SELECT (or WITH ... SELECT) statement: it starts
// with SELECT or WITH, its parentheses balance, and outside string literals,
// quoted names and comments it holds no ";" but an optional trailing one. The
// reason of a refusal goes to *why.
bool IsSingleSelect(const QString &sql, QString *why = nullptr);

// The text without a trailing ";" and blanks.
QString WithoutTrailingSemicolon(const QString &sql);
