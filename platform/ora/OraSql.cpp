/*
 * Turns Oracle-dialect SQL texts into SQLite texts and edits or checks fragments of them, always
 * by walking the token list from Tokenize rather than by building a parse tree. TranslateOraSql
 * first hands a non-block text to RewriteOraDialect, then walks the tokens once, copying untouched
 * text in runs and replacing parameters, SYSDATE, mapped function names, schema-qualified DUAL and
 * temporary objects, and names holding "$" or "#". FindClauses locates the top-level clauses of
 * the last SELECT so that SetOraOrderBy and AddOraWhereCondition can splice text around them.
 * IsSafeMacroValue and IsSafeCondition screen fragments before they are put into SQL, and
 * BlockParser reads a BEGIN ... END block of call statements into TOraBlockCall records, throwing
 * EOraError for anything else.
 */
#include "ora/OraSql.h"

#include "ora/OraSqlRewrite.h"
#include "ora/OraTokens.h"
#include "ora/OraTypes.h"
#include "ora/ProcRegistry.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// Token positions are offsets into the text the token list was made from, so `s` must be that
// text.
QString Text(const QString &s, const Token &t) { return s.mid(t.Pos, t.Len); }

// Only an unquoted identifier can match; a quoted name or any other token kind never does, and the
// case rule is the one IsOraWord applies to the token's name.
bool IsWord(const QString &, const Token &t, const char *word)
{
    return t.Kind == TokKind::Ident && IsOraWord(t.Name, word);
}

// The next token index after i that is not space or comment; -1 when none.
int NextSignificant(const QList<Token> &toks, int i)
{
    for (int j = i + 1; j < toks.size(); ++j)
        if (toks[j].Kind != TokKind::Space && toks[j].Kind != TokKind::Comment) return j;
    return -1;
}

// Removes one surrounding pair of double quotes and turns each doubled quote inside into one, e.g.
// "A""B" (quoted) gives A"B; a part without quotes comes back as written, case kept.
QString Unquote(const QString &part)
{
    if (part.size() >= 2 && part.startsWith(u'"') && part.endsWith(u'"'))
        return part.mid(1, part.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return part;
}

// Every index stays -1 when its clause is absent; End starts as the token count.
struct TopLevelClauses {
    int Where = -1;   // token index of WHERE
    int GroupBy = -1; // token index of GROUP
    int Having = -1;
    int OrderBy = -1; // token index of ORDER
    int End = -1;     // token index where the clauses end (a closing keyword or size)
};

// Finds the clauses of the last top-level SELECT (outside parentheses).
TopLevelClauses FindClauses(const QString &s, const QList<Token> &toks)
{
    // GROUP BY, HAVING and ORDER BY keep the last match at depth 0, WHERE keeps the first, and End
    // the first FOR or LIMIT. In "SELECT a FROM t WHERE x IN (SELECT b FROM u WHERE c) ORDER BY a"
    // the inner WHERE sits at depth 1 and is skipped.
    TopLevelClauses c;
    c.End = toks.size();
    // An unmatched ")" drives depth below zero, after which no later keyword is recorded.
    int depth = 0;
    for (int i = 0; i < toks.size(); ++i) {
        const Token &t = toks[i];
        if (t.Kind == TokKind::Punct) {
            const QString p = Text(s, t);
            if (p == u"(") ++depth;
            else if (p == u")") --depth;
            continue;
        }
        if (depth != 0 || t.Kind != TokKind::Ident) continue;
        // A set operation starts the next SELECT, so everything found before it is dropped and
        // only the last SELECT's clauses are returned.
        if (IsWord(s, t, "UNION") || IsWord(s, t, "INTERSECT") || IsWord(s, t, "MINUS") || IsWord(s, t, "EXCEPT")) {
            c = TopLevelClauses();
            c.End = toks.size();
            continue;
        }
        const int next = NextSignificant(toks, i);
        // GROUP and ORDER count only when BY is the next significant token, so blanks and comments
        // between them are allowed.
        const bool byFollows = next >= 0 && IsWord(s, toks[next], "BY");
        if (IsWord(s, t, "WHERE") && c.Where < 0) c.Where = i;
        else if (IsWord(s, t, "GROUP") && byFollows) c.GroupBy = i;
        else if (IsWord(s, t, "HAVING")) c.Having = i;
        else if (IsWord(s, t, "ORDER") && byFollows) c.OrderBy = i;
        else if ((IsWord(s, t, "FOR") || IsWord(s, t, "LIMIT")) && c.End == toks.size()) c.End = i;
    }
    return c;
}

// Upper-case words IsSafeCondition refuses; the set is built once on first use.
const QSet<QString> &ForbiddenConditionWords()
{
    static const QSet<QString> words = {
        QStringLiteral("SELECT"), QStringLiteral("FROM"),   QStringLiteral("UNION"),  QStringLiteral("INTERSECT"),
        QStringLiteral("EXCEPT"), QStringLiteral("MINUS"),  QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
        QStringLiteral("DELETE"), QStringLiteral("DROP"),   QStringLiteral("CREATE"), QStringLiteral("ALTER"),
        QStringLiteral("ATTACH"), QStringLiteral("DETACH"), QStringLiteral("PRAGMA"), QStringLiteral("REPLACE"),
        QStringLiteral("INTO"),   QStringLiteral("VALUES"), QStringLiteral("BEGIN"),  QStringLiteral("COMMIT"),
        QStringLiteral("ROLLBACK"), QStringLiteral("EXEC"), QStringLiteral("EXECUTE"), QStringLiteral("VACUUM"),
        QStringLiteral("WITH"),   QStringLiteral("GRANT"),  QStringLiteral("TRUNCATE"), QStringLiteral("SAVEPOINT"),
        QStringLiteral("RELEASE"), QStringLiteral("LOAD_EXTENSION")};
    return words;
}

} // namespace

// Each character of a string, quoted name or comment becomes a blank, so the result has the same
// length and every offset still points at the same place; "a = 'x;y'" becomes "a =" followed by
// six blanks.
QString BlankOraSqlLiterals(const QString &sql, bool *allClosed)
{
    QString plain = sql;
    bool closed = true;
    for (const Token &t : Tokenize(sql)) {
        if (t.Kind != TokKind::String && t.Kind != TokKind::QuotedIdent && t.Kind != TokKind::Comment)
            continue;
        // Once one such token is open (unterminated), `closed` stays false for the rest of the
        // text.
        closed = closed && !t.Open;
        for (int k = t.Pos; k < t.Pos + t.Len; ++k)
            plain[k] = u' ';
    }
    if (allClosed)
        *allClosed = closed;
    return plain;
}

// Parameter tokens without a name are skipped; names differing only in case are kept once, in
// upper case, at their first position.
QStringList OraParamNames(const QString &sql)
{
    QStringList names;
    for (const Token &t : Tokenize(sql)) {
        if (t.Kind != TokKind::Param || t.Name.isEmpty()) continue;
        const QString up = t.Name.toString().toUpper();
        if (!names.contains(up)) names.append(up);
    }
    return names;
}

// The spelling of a macro's first use is kept, and later uses in another case are not added again.
QStringList OraMacroNames(const QString &sql)
{
    QStringList names;
    for (const Token &t : Tokenize(sql)) {
        if (t.Kind != TokKind::Macro) continue;
        bool known = false;
        for (const QString &n : names) known = known || n.compare(t.Name, Qt::CaseInsensitive) == 0;
        if (!known) names.append(t.Name.toString());
    }
    return names;
}

// Rebuilds the text token by token. When two macros share a name, the first in the list wins; a
// macro that is found but inactive contributes nothing, so its `&NAME` disappears.
QString ApplyOraMacros(const QString &sql, const QList<TOraMacroValue> &macros)
{
    QString out;
    out.reserve(sql.size());
    for (const Token &t : Tokenize(sql)) {
        if (t.Kind != TokKind::Macro) {
            out += QStringView(sql).mid(t.Pos, t.Len);
            continue;
        }
        const TOraMacroValue *found = nullptr;
        for (const TOraMacroValue &m : macros)
            if (m.Name.compare(t.Name, Qt::CaseInsensitive) == 0) { found = &m; break; }
        if (!found) out += QStringView(sql).mid(t.Pos, t.Len);
        else if (found->Active) out += found->Value;
    }
    return out;
}

// Only the first significant token decides; an empty text or one of blanks and comments only is
// not a block.
bool IsOraBlock(const QString &sql)
{
    for (const Token &t : Tokenize(sql)) {
        if (t.Kind == TokKind::Space || t.Kind == TokKind::Comment) continue;
        return IsWord(sql, t, "BEGIN") || IsWord(sql, t, "DECLARE");
    }
    return false;
}

namespace {

// The same test as IsOraBlock on a token list already made, so TranslateOraSql tokenizes the text
// only once.
bool StartsBlock(const QString &sql, const QList<Token> &toks)
{
    for (const Token &t : toks) {
        if (t.Kind == TokKind::Space || t.Kind == TokKind::Comment) continue;
        return IsWord(sql, t, "BEGIN") || IsWord(sql, t, "DECLARE");
    }
    return false;
}

// True only for a one-character punctuation token equal to `c`.
bool IsPunctChar(const QString &s, const Token &t, char16_t c)
{
    return t.Kind == TokKind::Punct && t.Len == 1 && s[t.Pos] == c;
}

// True when a name part must be quoted for SQLite: it holds "$" or "#" and is not quoted yet.
bool NeedsQuotes(QStringView part)
{
    // A part already starting with a double quote is taken as quoted and is never quoted again.
    if (part.startsWith(u'"')) return false;
    for (const QChar c : part)
        if (c == u'$' || c == u'#') return true;
    return false;
}

// A name part as written, quoted when it needs it.
void AppendName(QString &out, QStringView part)
{
    if (NeedsQuotes(part)) {
        out += u'"';
        out += part;
        out += u'"';
    } else {
        out += part;
    }
}

// The length test lets through only the name itself or its quoted form (two characters longer). A
// quoted part compares with exact case, an unquoted one without case: for schema APP, app and
// "APP" match but "app" in quotes does not.
bool SameName(QStringView part, const QString &name)
{
    if (part.size() != name.size() && part.size() != name.size() + 2) return false;
    if (part.size() >= 2 && part.startsWith(u'"') && part.endsWith(u'"'))
        return part.mid(1, part.size() - 2) == name;
    return part.compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace

// Builds result.Sql in one forward pass over the tokens. Each replacement goes through `replace`,
// which first flushes the unchanged text since the last replacement, so replacements must come in
// increasing text order.
TOraTranslatedSql TranslateOraSql(const QString &original, const QString &schema, TOraFunctionMapper functionName,
                                  void *context)
{
    TOraTranslatedSql result;
    QList<Token> toks = Tokenize(original);
    result.IsBlock = StartsBlock(original, toks);
    // Outer joins, ROWNUM and date arithmetic first; a block is parsed on its own.
    const QString rewritten = result.IsBlock ? QString() : RewriteOraDialect(original, toks);
    const QString &sql = rewritten.isNull() ? original : rewritten;
    const QStringView sv(sql);
    const TOraProcRegistry &registry = TOraProcRegistry::Instance();
    QString &out = result.Sql;
    out.reserve(sql.size() + 32);
    // Text that stays as it is is copied in runs: `copied` is where the next run starts.
    int copied = 0;
    // Appends the untouched text from `copied` up to `from` and then skips to `to`; the caller
    // appends the replacement for [from, to) right after.
    const auto replace = [&](int from, int to) {
        out += sv.mid(copied, from - copied);
        copied = to;
    };

    for (int i = 0; i < toks.size(); ++i) {
        const Token &t = toks[i];
        if (t.Kind == TokKind::Param) {
            // A parameter token without a name is left as written.
            if (t.Name.isEmpty()) continue;
            const QString up = t.Name.toString().toUpper();
            // A repeated name reuses its number: ":A, :B, :a" becomes "?1, ?2, ?1" with ParamNames
            // {A, B}.
            int index = result.ParamNames.indexOf(up);
            if (index < 0) {
                result.ParamNames.append(up);
                index = result.ParamNames.size() - 1;
            }
            replace(t.Pos, t.Pos + t.Len);
            out += u'?';
            out += QString::number(index + 1);
            continue;
        }
        if (t.Kind != TokKind::Ident && t.Kind != TokKind::QuotedIdent) continue;
        // A dotted chain of names: a.b.c (no blanks around the points).
        int last = i;
        int count = 1;
        // Blanks are tokens too, so only directly adjacent names and points join a chain; "a . b"
        // is three separate items.
        while (last + 2 < toks.size() && IsPunctChar(sql, toks[last + 1], u'.')
               && (toks[last + 2].Kind == TokKind::Ident || toks[last + 2].Kind == TokKind::QuotedIdent)) {
            last += 2;
            ++count;
        }
        const int end = toks[last].Pos + toks[last].Len;
        // Blanks and comments may stand between a name and its "(" for it to count as a call.
        const int after = NextSignificant(toks, last);
        const bool callFollows = after >= 0 && IsPunctChar(sql, toks[after], u'(');
        const QStringView head = sv.mid(t.Pos, t.Len);
        // A chain is led by the schema when its first part names the session schema or SYS, quoted
        // or not, and has at least one part after it.
        const bool schemaFirst = count >= 2 && (SameName(head, schema) || SameName(head, QStringLiteral("SYS")));
        if (count == 1) {
            // SYSDATE already followed by "(" is left alone, so a written call is not doubled.
            if (t.Kind == TokKind::Ident && !callFollows && IsOraWord(t.Name, "SYSDATE")) {
                replace(t.Pos, end);
                out += QStringLiteral("SYSDATE()");
                continue;
            }
            if (functionName && callFollows && t.Kind == TokKind::Ident) {
                // FUNC(...) without the schema.
                const QString name = t.Name.toString();
                // A bare name becomes a mapped call only if the registry knows it with no package
                // and the mapper gives a non-empty name; otherwise it falls through to plain
                // quoting.
                const QString fn = registry.Find(QString(), name) ? functionName(context, name) : QString();
                if (!fn.isEmpty()) {
                    replace(t.Pos, end);
                    out += fn;
                    continue;
                }
            }
            if (NeedsQuotes(head)) {
                replace(t.Pos, end);
                AppendName(out, head);
            }
            continue;
        }
        // Chains not led by the schema, and not a two-part identifier call that might be
        // PACKAGE.FUNC, are only quoted part by part where needed. Setting i to the chain's last
        // part keeps its later parts from being read again as names.
        if (!schemaFirst && !(functionName && callFollows && count == 2 && t.Kind == TokKind::Ident)) {
            bool quote = false;
            for (int k = i; k <= last && !quote; k += 2) quote = NeedsQuotes(sv.mid(toks[k].Pos, toks[k].Len));
            if (quote) {
                replace(t.Pos, end);
                for (int k = i; k <= last; k += 2) {
                    if (k > i) out += u'.';
                    AppendName(out, sv.mid(toks[k].Pos, toks[k].Len));
                }
            }
            i = last;
            continue;
        }
        // Only schema-led chains and two-part identifier calls get here; the whole chain is
        // consumed and rebuilt from `rest` below unless a mapped function replaces it.
        QStringList parts;
        for (int k = i; k <= last; k += 2) parts.append(Text(sql, toks[k]));
        const QString first = Unquote(parts[0]);
        QStringList rest = parts;
        replace(t.Pos, end);
        i = last;
        if (schemaFirst) {
            const QString object = Unquote(parts[1]);
            QString fn;
            // Chains of two or three parts may name a function: SCHEMA.FUNC asks for "FUNC",
            // SCHEMA.PKG.FUNC for "PKG.FUNC"; longer chains are never mapped.
            if (functionName && parts.size() <= 3) {
                const QString full = parts.size() == 3 ? object + u'.' + Unquote(parts[2]) : object;
                fn = functionName(context, full);
            }
            if (!fn.isEmpty()) {
                out += fn;
                // A mapped function written without an argument list is given "()", so
                // SCHEMA.PKG.F alone becomes a call with no arguments.
                if (!callFollows) out += QStringLiteral("()");
                continue;
            }
            // DUAL drops its schema part; a registered temporary object has the schema replaced by
            // "temp"; any other object keeps all its parts as written.
            if (object.compare(QLatin1String("DUAL"), Qt::CaseInsensitive) == 0) {
                rest = parts.mid(1);
            } else if (registry.IsTempObject(object)) {
                rest = parts.mid(1);
                rest.prepend(QStringLiteral("temp"));
            }
        } else {
            // PACKAGE.FUNC(...) without the schema.
            const QString fn = functionName(context, first + u'.' + Unquote(parts[1]));
            // When the package function is not mapped, the two parts are written back unchanged
            // apart from quoting.
            if (!fn.isEmpty()) {
                out += fn;
                continue;
            }
        }
        for (int k = 0; k < rest.size(); ++k) {
            if (k) out += u'.';
            AppendName(out, rest[k]);
        }
    }
    // Flushes the text after the last replacement; with no replacements this copies the whole
    // text.
    out += sv.mid(copied);
    return result;
}

bool IsOraIdentifier(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*$"));
    // Longer than 128 characters is refused even when the pattern matches.
    return text.size() <= 128 && re.match(text).hasMatch();
}

void CheckOraIdentifier(const QString &text, const QString &what, const QString &where)
{
    if (IsOraIdentifier(text)) return;
    throw EOraError(QStringLiteral("%1: %2 \"%3\" is not a valid identifier").arg(where, what, text));
}

// Whole-value forms are tried first; anything else is split on commas and each item must be a name
// with optional ordering words. "t.a DESC NULLS LAST, B" passes, "a; DROP" fails. A blank value is
// accepted.
bool IsSafeMacroValue(const QString &value)
{
    const QString v = value.trimmed();
    if (v.isEmpty()) return true;
    static const QRegularExpression clause(QStringLiteral("^(ORDER\\s+BY|GROUP\\s+BY|WHERE|AND|OR)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    // A literal may not hold a quote, backslash or semicolon inside, so doubled quotes are
    // refused.
    static const QRegularExpression literal(QStringLiteral("^'[^'\\\\;]*'$"));
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    static const QRegularExpression name(
        QStringLiteral("^(?:[A-Za-z_][A-Za-z0-9_$#]*|\"[^\"]+\")(?:\\.(?:[A-Za-z_][A-Za-z0-9_$#]*|\"[^\"]+\"))*"
                       "(?:\\s+(?:ASC|DESC))?(?:\\s+NULLS\\s+(?:FIRST|LAST))?$"),
        QRegularExpression::CaseInsensitiveOption);
    if (clause.match(v).hasMatch() || literal.match(v).hasMatch() || number.match(v).hasMatch()) return true;
    const QStringList items = v.split(u',');
    for (const QString &item : items)
        if (!name.match(item.trimmed()).hasMatch()) return false;
    return true;
}

// Goes by tokens, so a forbidden word inside a string literal or quoted name is not seen as a
// word, while the same word unquoted fails. Parentheses may never close below depth zero and must
// be balanced at the end.
bool IsSafeCondition(const QString &condition)
{
    const QList<Token> toks = Tokenize(condition);
    int depth = 0;
    for (const Token &t : toks) {
        const QString text = Text(condition, t);
        switch (t.Kind) {
        case TokKind::Comment:
        case TokKind::Macro:
            return false;
        case TokKind::String:
        case TokKind::QuotedIdent:
            if (t.Open) return false; // an unterminated literal would swallow the rest of the statement
            break;
        case TokKind::Ident:
            if (ForbiddenConditionWords().contains(t.Name.toString().toUpper())) return false;
            break;
        case TokKind::Punct:
            if (text == u";" || text == u":=" || text == u"\\") return false;
            if (text == u"(") ++depth;
            if (text == u")" && --depth < 0) return false;
            break;
        default:
            break;
        }
    }
    return depth == 0;
}

// The same splice as SetOraOrderBy with no fields, so the result is trimmed the same way.
QString DeleteOraOrderBy(const QString &sql) { return SetOraOrderBy(sql, QString()); }

// The head is the text up to ORDER (or up to End when there is no ORDER BY); the tail is the FOR
// or LIMIT part from End on, and whatever lay between ORDER and End is dropped. "SELECT a FROM t
// ORDER BY b LIMIT 5" with fields "c" gives "SELECT a FROM t ORDER BY c LIMIT 5".
QString SetOraOrderBy(const QString &sql, const QString &fields)
{
    const QList<Token> toks = Tokenize(sql);
    const TopLevelClauses c = FindClauses(sql, toks);
    QString head;
    QString tail;
    if (c.OrderBy >= 0) {
        head = sql.left(toks[c.OrderBy].Pos);
        tail = c.End < toks.size() ? sql.mid(toks[c.End].Pos) : QString();
    } else {
        head = c.End < toks.size() ? sql.left(toks[c.End].Pos) : sql;
        tail = c.End < toks.size() ? sql.mid(toks[c.End].Pos) : QString();
    }
    head = head.trimmed();
    if (!fields.trimmed().isEmpty()) head += QStringLiteral(" ORDER BY ") + fields.trimmed();
    if (!tail.isEmpty()) head += u' ' + tail.trimmed();
    return head;
}

QString AddOraWhereCondition(const QString &sql, const QString &condition)
{
    // A blank condition leaves the text exactly as it was.
    if (condition.trimmed().isEmpty()) return sql;
    const QList<Token> toks = Tokenize(sql);
    const TopLevelClauses c = FindClauses(sql, toks);
    int endTok = c.End;
    // The WHERE clause ends at the first GROUP BY, HAVING or ORDER BY after it, else at End. With
    // no WHERE, c.Where is -1 and every clause found qualifies.
    for (int idx : {c.OrderBy, c.Having, c.GroupBy})
        if (idx >= 0 && idx > c.Where && idx < endTok) endTok = idx;
    const int endPos = endTok < toks.size() ? toks[endTok].Pos : sql.size();
    const QString cond = u'(' + condition.trimmed() + u')';
    // "SELECT * FROM t WHERE a=1 ORDER BY b" with "b>2" gives "SELECT * FROM t WHERE (a=1) AND
    // (b>2) ORDER BY b"; the existing condition is bracketed so an OR in it cannot bind to the new
    // one.
    if (c.Where >= 0) {
        const int condStart = toks[c.Where].Pos + toks[c.Where].Len;
        const QString existing = sql.mid(condStart, endPos - condStart).trimmed();
        return sql.left(condStart) + QStringLiteral(" (") + existing + QStringLiteral(") AND ") + cond + u' '
               + sql.mid(endPos);
    }
    return sql.left(endPos).trimmed() + QStringLiteral(" WHERE ") + cond + u' ' + sql.mid(endPos);
}

namespace {

// Reads a block by recursive descent over its significant tokens only, with m_i as the cursor;
// every check that fails goes through Fail, which throws, so no partial result is ever returned.
class BlockParser {
public:
    // m_s refers to the caller's text, which must outlive the parser because tokens are turned
    // back into text through it; ParseOraBlock keeps the text alive for the whole Parse call.
    BlockParser(const QString &text, const QString &where) : m_s(text), m_where(where)
    {
        for (const Token &t : Tokenize(text))
            if (t.Kind != TokKind::Space && t.Kind != TokKind::Comment) m_toks.append(t);
    }

    QList<TOraBlockCall> Parse()
    {
        // Only BEGIN may start the block, so a block opening with DECLARE fails here.
        ExpectWord("BEGIN");
        QList<TOraBlockCall> calls;
        while (!AtWord("END")) {
            if (AtEnd()) Fail(QStringLiteral("END expected"));
            if (AtWord("NULL")) {
                ++m_i;
                ExpectPunct(";");
                continue;
            }
            calls.append(ParseCall());
        }
        ++m_i;
        // One optional ";" after END; any further token is an error.
        if (!AtEnd() && AtPunct(";")) ++m_i;
        if (!AtEnd()) Fail(QStringLiteral("unexpected text after END"));
        return calls;
    }

private:
    // `:TARGET :=` is taken only when the statement starts with a parameter; an empty "()" gives
    // no arguments, and a missing ";" fails.
    TOraBlockCall ParseCall()
    {
        TOraBlockCall call;
        if (Cur().Kind == TokKind::Param) {
            call.Target = Cur().Name.toString().toUpper();
            ++m_i;
            ExpectPunct(":=");
        }
        call.ProcName = ParseName();
        if (AtPunct("(")) {
            ++m_i;
            if (!AtPunct(")")) {
                while (true) {
                    call.Args.append(ParseArg());
                    if (AtPunct(",")) { ++m_i; continue; }
                    break;
                }
            }
            ExpectPunct(")");
        }
        ExpectPunct(";");
        return call;
    }

    TOraBlockArg ParseArg()
    {
        TOraBlockArg arg;
        if (AtEnd()) Fail(QStringLiteral("argument expected"));
        // Named notation is recognized only when "=>" directly follows an identifier; the formal
        // name keeps its case.
        if (Cur().Kind == TokKind::Ident && m_i + 1 < m_toks.size() && Text(m_s, m_toks[m_i + 1]) == u"=>") {
            arg.Name = Cur().Name.toString();
            m_i += 2;
        }
        if (AtEnd()) Fail(QStringLiteral("argument expected"));
        const Token &t = Cur();
        const QString text = Text(m_s, t);
        // Each branch leaves m_i on the last token of the argument, and the shared step below
        // moves past it.
        if (t.Kind == TokKind::Param && !t.Name.isEmpty()) {
            arg.Bind = t.Name.toString().toUpper();
        } else if (t.Kind == TokKind::String) {
            // The quotes are stripped and each doubled quote inside becomes one: 'it''s' gives
            // it's.
            arg.Literal = text.mid(1, text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        } else if (t.Kind == TokKind::Number) {
            bool ok = false;
            const qlonglong i = text.toLongLong(&ok);
            // An integer text gives a qlonglong; one that does not convert (a decimal, or too
            // large) is read as a double.
            arg.Literal = ok ? QVariant(i) : QVariant(text.toDouble());
        } else if (t.Kind == TokKind::Punct && text == u"-" && m_i + 1 < m_toks.size()
                   && m_toks[m_i + 1].Kind == TokKind::Number) {
            ++m_i;
            const QString n = Text(m_s, Cur());
            bool ok = false;
            const qlonglong i = n.toLongLong(&ok);
            arg.Literal = ok ? QVariant(-i) : QVariant(-n.toDouble());
        } else if (IsWord(m_s, t, "NULL")) {
            // NULL leaves Literal invalid, as a bind argument's Literal is too; Bind tells the two
            // apart.
            arg.Literal = QVariant();
        } else if (IsWord(m_s, t, "TRUE") || IsWord(m_s, t, "FALSE")) {
            // TRUE and FALSE become the integers 1 and 0.
            arg.Literal = IsWord(m_s, t, "TRUE") ? 1 : 0;
        } else {
            Fail(QStringLiteral("unsupported argument \"%1\"").arg(text));
        }
        ++m_i;
        return arg;
    }

    // Blanks around the points are allowed here because the parser sees significant tokens only;
    // each part is unquoted before joining, so "PKG"."P" gives PKG.P.
    QString ParseName()
    {
        if (AtEnd() || (Cur().Kind != TokKind::Ident && Cur().Kind != TokKind::QuotedIdent))
            Fail(QStringLiteral("a procedure name expected"));
        QString name = Unquote(Text(m_s, Cur()));
        ++m_i;
        while (AtPunct(".")) {
            ++m_i;
            if (AtEnd() || (Cur().Kind != TokKind::Ident && Cur().Kind != TokKind::QuotedIdent))
                Fail(QStringLiteral("a name expected after \".\""));
            name += u'.' + Unquote(Text(m_s, Cur()));
            ++m_i;
        }
        return name;
    }

    bool AtEnd() const { return m_i >= m_toks.size(); }
    const Token &Cur() const { return m_toks[m_i]; }
    bool AtWord(const char *w) const { return !AtEnd() && IsWord(m_s, Cur(), w); }
    bool AtPunct(const char *p) const
    {
        return !AtEnd() && Cur().Kind == TokKind::Punct && Text(m_s, Cur()) == QLatin1String(p);
    }
    void ExpectWord(const char *w)
    {
        if (!AtWord(w)) Fail(QStringLiteral("%1 expected").arg(QLatin1String(w)));
        ++m_i;
    }
    void ExpectPunct(const char *p)
    {
        if (!AtPunct(p)) Fail(QStringLiteral("\"%1\" expected").arg(QLatin1String(p)));
        ++m_i;
    }
    [[noreturn]] void Fail(const QString &text) const
    {
        // Names the token the cursor stands on, or "the end" when all tokens are used up.
        const QString near = AtEnd() ? QStringLiteral("the end") : u'"' + Text(m_s, Cur()) + u'"';
        throw EOraError(QStringLiteral("%1: PLS-00103: %2 near %3 in the block").arg(m_where, text, near));
    }

    const QString &m_s;
    QString m_where;
    QList<Token> m_toks;
    int m_i = 0;
};

} // namespace

QList<TOraBlockCall> ParseOraBlock(const QString &text, const QString &where)
{
    return BlockParser(text, where).Parse();
}
