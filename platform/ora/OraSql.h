#pragma once
// SQL texts of the system in the Oracle dialect, made ready for SQLite:
// - parameters `:NAME` (also written ": NAME") become numbered placeholders;
// - macros `&NAME` are replaced by their values before that;
// - `SCHEMA.X` of a registered temporary object becomes the session's `temp.X`,
//   `SCHEMA.DUAL` and `SYS.DUAL` become the session's DUAL view, a registered
//   server function `SCHEMA.[PACKAGE.]FUNC(...)` becomes a call of it;
// - `SYSDATE` becomes a call; names with `$` or `#` are quoted;
// - `(+)` outer joins become LEFT JOINs, `ROWNUM <= n` a LIMIT on its own
//   SELECT, `+` and `-` calls that give dates Oracle's meaning (OraSqlRewrite.h);
//   what cannot be given Oracle's meaning raises EOraError.
// `SCHEMA.VIEW` and `SCHEMA.VIEW.COLUMN` stay as they are: the server file is
// attached under the schema name, so SQLite resolves them itself.
// String literals, quoted names and comments are never touched.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// A macro of a query: `&NAME` in the text. An inactive macro is replaced by nothing.
struct TOraMacroValue {
    QString Name;
    QString Value;
    bool Active = true;
};

struct TOraTranslatedSql {
    QString Sql;
    QStringList ParamNames; // unique, upper case, in order of first use; ?N is ParamNames[N-1]
    bool IsBlock = false;   // a PL/SQL block (BEGIN ... END / DECLARE ...)
};

// Parameter names of a text in order of first use (without case, upper case).
QStringList OraParamNames(const QString &sql);
// Macro names of a text in order of first use, as written.
QStringList OraMacroNames(const QString &sql);
// Replaces every `&NAME` outside literals by the value of the macro of that
// name (without case); a name with no macro stays as it is.
QString ApplyOraMacros(const QString &sql, const QList<TOraMacroValue> &macros);

// Translates the text for SQLite on a session attached under `schema`.
// `functionName` maps a registered server function ("PACKAGE.FUNC" or
// "FUNC") to the SQL function name that calls it; empty: not callable.
using TOraFunctionMapper = QString (*)(void *context, const QString &fullName);
TOraTranslatedSql TranslateOraSql(const QString &sql, const QString &schema,
                                  TOraFunctionMapper functionName = nullptr, void *context = nullptr);

// The text with its string literals, quoted names and comments blanked out,
// so that what is left can be searched for separators and words. `allClosed`
// tells whether every literal, quoted name and block comment was closed.
QString BlankOraSqlLiterals(const QString &sql, bool *allClosed = nullptr);

// True for a text that starts a PL/SQL block.
bool IsOraBlock(const QString &sql);

// --- checks of names and fragments that reach SQL text ---
// A plain identifier: a letter or "_", then letters, digits, "_", "$", "#".
bool IsOraIdentifier(const QString &text);
// Raises EOraError "<where>: <what> "<text>" is not a valid identifier" unless it is one.
void CheckOraIdentifier(const QString &text, const QString &what, const QString &where);
// A value a macro may hold: empty; a comma list of names ("A.B", quoted names)
// each optionally followed by ASC/DESC and NULLS FIRST/LAST; one of the
// clause words ORDER BY, GROUP BY, WHERE, AND, OR; one string literal; one number.
bool IsSafeMacroValue(const QString &value);
// A condition that may be added to a WHERE clause: names, numbers, string
// literals, parameters, operators and parentheses; no statement separator,
// comment, sub-query or other statement word, balanced parentheses.
bool IsSafeCondition(const QString &condition);

// --- clause editing at the top level of a SELECT ---
// The text without its top-level ORDER BY clause.
QString DeleteOraOrderBy(const QString &sql);
// The text with its top-level ORDER BY replaced by "ORDER BY fields" (none when empty).
QString SetOraOrderBy(const QString &sql, const QString &fields);
// The text with "(condition)" joined to its top-level WHERE clause by AND, or
// a WHERE clause added before GROUP BY / HAVING / ORDER BY / the end.
QString AddOraWhereCondition(const QString &sql, const QString &condition);

// --- anonymous blocks ---
// One argument of a call in a block: a parameter (`:NAME`) or a literal
// (number, string, NULL), in positional or named (`P => ...`) notation.
struct TOraBlockArg {
    QString Name; // the formal parameter of named notation, else empty
    QString Bind; // the block parameter, upper case, else empty
    QVariant Literal;
};
// One statement of a block: `[:TARGET :=] NAME[(arguments)];`.
struct TOraBlockCall {
    QString Target; // the block parameter receiving a function's result, upper case
    QString ProcName;
    QList<TOraBlockArg> Args;
};
// The calls of "BEGIN ... END;" (`NULL;` statements are skipped). Raises
// EOraError "<where>: ..." for any other statement.
QList<TOraBlockCall> ParseOraBlock(const QString &text, const QString &where);
