#pragma once
// The steps of the Oracle-dialect translation that change the shape of a text,
// run by TranslateOraSql before names and parameters are mapped:
//
// - Outer joins written with `(+)`, per SELECT level: the FROM list is a comma
//   list of `source [alias]` items and the WHERE a top-level AND list (an AND
//   of `BETWEEN x AND y` belongs to its BETWEEN); each conjunct with `(+)`
//   names one outer alias as `alias.column(+)`. The outer item leaves the comma
//   list and becomes `LEFT JOIN source alias ON <its conjuncts without (+)>`;
//   the WHERE keeps the other conjuncts and goes when none is left. Any other
//   use of `(+)` is refused.
// - `ROWNUM <= n`, `ROWNUM < n` and `ROWNUM = 1` joined by AND to the WHERE of
//   a SELECT become `1=1` and a LIMIT on that same SELECT: at the end of the
//   text for the top level, before the closing parenthesis for a sub-select.
//   A level whose rows Oracle would count before ordering, grouping, making
//   them distinct or adding them up (ORDER BY, GROUP BY, DISTINCT, aggregates,
//   a set operation) is refused, as is ROWNUM anywhere else.
// - Binary `+` and `-` become ORA_ADD(a, b) and ORA_SUB(a, b), which give
//   dates Oracle's meaning when the statement runs: date ± n days (fractions
//   of a day included), date - date in days, numbers as SQLite adds them. An
//   expression whose operands cannot be told apart is left alone, unless it
//   visibly holds a date (SYSDATE, TRUNC(...), TO_DATE(...), ADD_MONTHS(...),
//   LAST_DAY(...) or a parameter): that is refused. In the operands, a whole
//   number divided (`1/24`) is divided as a real number, as Oracle does.
//
// Refusals raise EOraError "TranslateOraSql: ..." saying how to write the text.

#include "ora/OraTokens.h"

#include <QString>

// Runs the steps the text needs. `tokens` holds the tokens of `sql` and gets
// those of the result. Returns the rewritten text, or a null QString when the
// text needs no step.
QString RewriteOraDialect(const QString &sql, QList<Token> &tokens);

QString RewriteOraOuterJoins(const QString &sql);
QString RewriteOraRownum(const QString &sql);
QString RewriteOraDateArithmetic(const QString &sql);
