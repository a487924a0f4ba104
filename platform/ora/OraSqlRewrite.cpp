#include "ora/OraSqlRewrite.h"

#include "ora/OraTokens.h"
#include "ora/OraTypes.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <algorithm>

namespace {

[[noreturn]] void Refuse(const QString &text)
{
    throw EOraError(QStringLiteral("TranslateOraSql: ") + text);
}

[[noreturn]] void RefuseOuterJoin(const QString &why)
{
    Refuse(QStringLiteral("the outer join (+) %1 cannot be translated; write the join in ANSI form "
                          "(FROM a LEFT JOIN b ON ...)")
               .arg(why));
}

[[noreturn]] void RefuseRownum(const QString &why)
{
    Refuse(QStringLiteral("ROWNUM %1; only \"ROWNUM <= n\", \"ROWNUM < n\" or \"ROWNUM = 1\" joined by AND to the "
                          "WHERE of a plain SELECT is translated: put the limit on a sub-select of its own "
                          "(SELECT * FROM (SELECT ... ORDER BY ...) WHERE ROWNUM <= n)")
               .arg(why));
}

QString Unquoted(const QString &name)
{
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        return name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return name.toUpper();
}

// The significant tokens of a text (no blanks, no comments) with their
// parentheses matched. `(+)` markers are not parentheses.
class Shape {
public:
    explicit Shape(const QString &sql) : m_s(sql)
    {
        for (const Token &t : Tokenize(sql))
            if (t.Kind != TokKind::Space && t.Kind != TokKind::Comment) m_t.append(t);
        const int n = m_t.size();
        m_match.fill(-1, n);
        m_parent.fill(-1, n);
        m_marker.fill(0, n);
        for (int i = 0; i + 2 < n; ++i)
            if (IsPunct(i, "(") && IsPunct(i + 1, "+") && IsPunct(i + 2, ")")) {
                m_marker[i] = 1;
                m_marker[i + 1] = m_marker[i + 2] = 2;
                i += 2;
            }
        QVector<int> open;
        for (int i = 0; i < n; ++i) {
            m_parent[i] = open.isEmpty() ? -1 : open.back();
            if (m_marker[i]) continue;
            if (IsPunct(i, "(")) {
                open.append(i);
            } else if (IsPunct(i, ")") && !open.isEmpty()) {
                m_match[i] = open.back();
                m_match[open.back()] = i;
                open.pop_back();
                m_parent[i] = open.isEmpty() ? -1 : open.back();
            }
        }
    }

    int Size() const { return int(m_t.size()); }
    const Token &At(int i) const { return m_t[i]; }
    QString TextOf(int i) const { return m_s.mid(m_t[i].Pos, m_t[i].Len); }
    int End(int i) const { return m_t[i].Pos + m_t[i].Len; }
    // The text of tokens [a, b), as written.
    QString Span(int a, int b) const { return a < b ? m_s.mid(m_t[a].Pos, End(b - 1) - m_t[a].Pos) : QString(); }
    int Match(int i) const { return m_match[i]; }
    int Parent(int i) const { return m_parent[i]; }
    bool IsMarker(int i) const { return i >= 0 && i < Size() && m_marker[i] == 1; }
    bool InMarker(int i) const { return m_marker[i] != 0; }

    bool IsPunct(int i, const char *p) const
    {
        return i >= 0 && i < Size() && m_t[i].Kind == TokKind::Punct && m_s.mid(m_t[i].Pos, m_t[i].Len) == QLatin1String(p);
    }
    bool IsWord(int i, const char *w) const
    {
        return i >= 0 && i < Size() && m_t[i].Kind == TokKind::Ident
               && m_t[i].Name.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    bool IsName(int i) const
    {
        return i >= 0 && i < Size() && (m_t[i].Kind == TokKind::Ident || m_t[i].Kind == TokKind::QuotedIdent);
    }
    // A parenthesis that opens a sub-select, or -1 (the whole text).
    bool IsSelectLevel(int paren) const { return paren < 0 || IsWord(paren + 1, "SELECT") || IsWord(paren + 1, "WITH"); }
    // The token that closes level `paren`: its ")" or the end.
    int LevelClose(int paren) const { return paren < 0 || m_match[paren] < 0 ? Size() : m_match[paren]; }

private:
    const QString &m_s;
    QList<Token> m_t;
    QVector<int> m_match;
    QVector<int> m_parent;
    QVector<char> m_marker;
};

// The clauses of the SELECT at level `paren` that holds token `k`.
struct Level {
    int Paren = -1;
    int Select = -1;
    int End = -1;   // the token after the SELECT: ")", a set operation, ";" or the end
    int From = -1;
    int FromEnd = -1;
    int Where = -1;
    int WhereEnd = -1;
    bool Tail = false; // GROUP BY, HAVING, ORDER BY, LIMIT, CONNECT BY or START WITH follows
    bool SetOperation = false; // the level holds UNION, INTERSECT, MINUS or EXCEPT
};

bool IsSetOperation(const Shape &sh, int i)
{
    return sh.IsWord(i, "UNION") || sh.IsWord(i, "INTERSECT") || sh.IsWord(i, "MINUS") || sh.IsWord(i, "EXCEPT");
}

bool IsTailWord(const Shape &sh, int i)
{
    return ((sh.IsWord(i, "GROUP") || sh.IsWord(i, "ORDER") || sh.IsWord(i, "CONNECT")) && sh.IsWord(i + 1, "BY"))
           || sh.IsWord(i, "HAVING") || sh.IsWord(i, "LIMIT") || (sh.IsWord(i, "START") && sh.IsWord(i + 1, "WITH"));
}

Level FindLevel(const Shape &sh, int paren, int k)
{
    Level lv;
    lv.Paren = paren;
    const int close = sh.LevelClose(paren);
    for (int i = paren + 1; i < close; ++i) {
        if (sh.Parent(i) != paren) continue;
        if (IsSetOperation(sh, i)) lv.SetOperation = true;
        if (i < k && sh.IsWord(i, "SELECT")) lv.Select = i;
    }
    if (lv.Select < 0) return lv;
    lv.End = close;
    for (int i = lv.Select + 1; i < close; ++i) {
        if (sh.Parent(i) != paren) continue;
        if (IsSetOperation(sh, i) || sh.IsPunct(i, ";")) {
            lv.End = i;
            break;
        }
    }
    int tail = lv.End;
    for (int i = lv.Select + 1; i < lv.End; ++i) {
        if (sh.Parent(i) != paren) continue;
        if (lv.From < 0 && sh.IsWord(i, "FROM")) lv.From = i;
        else if (lv.Where < 0 && lv.From >= 0 && sh.IsWord(i, "WHERE")) lv.Where = i;
        else if (tail == lv.End && IsTailWord(sh, i)) tail = i;
    }
    lv.Tail = tail < lv.End;
    lv.FromEnd = lv.Where >= 0 ? lv.Where : tail;
    lv.WhereEnd = lv.Where >= 0 && tail > lv.Where ? tail : lv.End;
    return lv;
}

struct Range {
    int A;
    int B; // [A, B)
};

// The top-level AND list of [a, b) at level `paren`; `hasOr` tells whether an OR stands beside them.
QList<Range> SplitAnd(const Shape &sh, int paren, int a, int b, bool &hasOr)
{
    QList<Range> out;
    hasOr = false;
    int start = a;
    bool between = false;
    for (int i = a; i < b; ++i) {
        if (sh.Parent(i) != paren) continue;
        if (sh.IsWord(i, "BETWEEN")) {
            between = true;
        } else if (sh.IsWord(i, "AND")) {
            if (between) {
                between = false;
                continue;
            }
            out.append({start, i});
            start = i + 1;
        } else if (sh.IsWord(i, "OR")) {
            hasOr = true;
        }
    }
    out.append({start, b});
    return out;
}

QList<Range> SplitCommas(const Shape &sh, int paren, int a, int b)
{
    QList<Range> out;
    int start = a;
    for (int i = a; i < b; ++i)
        if (sh.Parent(i) == paren && sh.IsPunct(i, ",")) {
            out.append({start, i});
            start = i + 1;
        }
    out.append({start, b});
    return out;
}

bool IsComparison(const Shape &sh, int i)
{
    for (const char *op : {"=", "<>", "!=", "<", ">", "<=", ">="})
        if (sh.IsPunct(i, op)) return true;
    return false;
}

// --- outer joins ---

struct OuterConjunct {
    Range R;
    QString Alias; // upper case, unquoted; empty: no (+)
};

// The alias a `(+)` marker at `m` refers to: `alias.column(+)`.
QString MarkerAlias(const Shape &sh, int m)
{
    if (!sh.IsName(m - 1) || !sh.IsPunct(m - 2, ".") || !sh.IsName(m - 3))
        RefuseOuterJoin(QStringLiteral("after \"%1\" (it must follow a column written as alias.column)")
                            .arg(m > 0 ? sh.TextOf(m - 1) : QString()));
    return Unquoted(sh.TextOf(m - 3));
}

OuterConjunct ReadConjunct(const Shape &sh, int paren, const Range &r)
{
    OuterConjunct c{r, {}};
    int comparison = -1;
    bool before = false;
    bool after = false;
    for (int i = r.A; i < r.B; ++i) {
        if (!sh.IsMarker(i)) {
            if (comparison < 0 && sh.Parent(i) == paren && IsComparison(sh, i)) comparison = i;
            continue;
        }
        if (sh.Parent(i) != paren) RefuseOuterJoin(QStringLiteral("inside parentheses or a function call"));
        const QString alias = MarkerAlias(sh, i);
        if (!c.Alias.isEmpty() && c.Alias != alias)
            RefuseOuterJoin(QStringLiteral("naming two outer aliases (%1 and %2) in one condition").arg(c.Alias, alias));
        c.Alias = alias;
        (comparison < 0 ? before : after) = true;
    }
    if (before && after) RefuseOuterJoin(QStringLiteral("on both sides of a comparison"));
    return c;
}

// The text of [r) without its (+) markers.
QString WithoutMarkers(const QString &sql, const Shape &sh, const Range &r)
{
    QString out;
    int from = sh.At(r.A).Pos;
    for (int i = r.A; i < r.B; ++i) {
        if (!sh.IsMarker(i)) continue;
        out += sql.mid(from, sh.At(i).Pos - from);
        from = sh.End(i + 2);
        i += 2;
    }
    out += sql.mid(from, sh.End(r.B - 1) - from);
    return out.trimmed();
}

// The alias of a FROM item: its last name when it follows the source, else the source's own name.
QString ItemAlias(const Shape &sh, const Range &r)
{
    const int last = r.B - 1;
    if (last < r.A || !sh.IsName(last)) return {};
    return Unquoted(sh.TextOf(last));
}

QString RewriteOuterJoinLevel(const QString &sql, const Shape &sh, int marker)
{
    const int paren = sh.Parent(marker);
    if (!sh.IsSelectLevel(paren)) RefuseOuterJoin(QStringLiteral("inside parentheses or a function call"));
    const Level lv = FindLevel(sh, paren, marker);
    if (lv.Select < 0 || lv.From < 0 || lv.Where < 0 || marker < lv.Where || marker >= lv.WhereEnd)
        RefuseOuterJoin(QStringLiteral("outside the WHERE clause"));
    bool hasOr = false;
    const QList<Range> conjuncts = SplitAnd(sh, paren, lv.Where + 1, lv.WhereEnd, hasOr);
    if (hasOr) RefuseOuterJoin(QStringLiteral("under OR"));

    const QList<Range> items = SplitCommas(sh, paren, lv.From + 1, lv.FromEnd);
    QStringList aliases;
    for (const Range &item : items) {
        for (int i = item.A; i < item.B; ++i)
            if (sh.Parent(i) == paren && sh.IsWord(i, "JOIN"))
                RefuseOuterJoin(QStringLiteral("in a SELECT whose FROM already holds a JOIN"));
        aliases.append(ItemAlias(sh, item));
    }

    QVector<QStringList> onParts(items.size());
    QStringList whereParts;
    for (const Range &r : conjuncts) {
        const OuterConjunct c = ReadConjunct(sh, paren, r);
        if (c.Alias.isEmpty()) {
            whereParts.append(sh.Span(r.A, r.B));
            continue;
        }
        const qsizetype item = aliases.indexOf(c.Alias);
        if (item < 0) RefuseOuterJoin(QStringLiteral("naming %1, which is not an alias of the FROM list").arg(c.Alias));
        onParts[item].append(WithoutMarkers(sql, sh, r));
    }

    QStringList inner;
    QString joins;
    for (int i = 0; i < items.size(); ++i) {
        const QString text = sh.Span(items[i].A, items[i].B);
        if (onParts[i].isEmpty()) inner.append(text);
        else joins += QStringLiteral(" LEFT JOIN ") + text + QStringLiteral(" ON ") + onParts[i].join(QStringLiteral(" AND "));
    }
    if (inner.isEmpty()) RefuseOuterJoin(QStringLiteral("on every item of the FROM list"));

    QString out = sql.left(sh.At(lv.From).Pos) + QStringLiteral("FROM ") + inner.join(QStringLiteral(", ")) + joins;
    if (!whereParts.isEmpty()) out += QStringLiteral(" WHERE ") + whereParts.join(QStringLiteral(" AND "));
    if (lv.WhereEnd < sh.Size()) out += u' ' + sql.mid(sh.At(lv.WhereEnd).Pos);
    else out += sql.mid(sh.End(sh.Size() - 1));
    return out;
}

// --- ROWNUM ---

bool IsAggregate(const Shape &sh, int i)
{
    for (const char *f : {"COUNT", "SUM", "MIN", "MAX", "AVG", "GROUP_CONCAT", "TOTAL"})
        if (sh.IsWord(i, f) && sh.IsPunct(i + 1, "(")) return true;
    return false;
}

long long RownumLimit(const Shape &sh, const Range &r, int rownum)
{
    if (r.A != rownum || r.B != rownum + 3 || sh.At(rownum + 2).Kind != TokKind::Number)
        RefuseRownum(QStringLiteral("in \"%1\"").arg(sh.Span(r.A, r.B)));
    bool ok = false;
    const long long n = sh.TextOf(rownum + 2).toLongLong(&ok);
    if (ok && sh.IsPunct(rownum + 1, "<=")) return std::max(n, 0LL);
    if (ok && sh.IsPunct(rownum + 1, "<")) return std::max(n - 1, 0LL);
    if (ok && sh.IsPunct(rownum + 1, "=") && n == 1) return 1;
    RefuseRownum(QStringLiteral("in \"%1\"").arg(sh.Span(r.A, r.B)));
}

void CheckRownumLevel(const Shape &sh, const Level &lv)
{
    if (lv.SetOperation) RefuseRownum(QStringLiteral("in a SELECT joined by a set operation"));
    if (lv.Tail) RefuseRownum(QStringLiteral("in a SELECT with ORDER BY, GROUP BY, HAVING or LIMIT"));
    if (sh.IsWord(lv.Select + 1, "DISTINCT")) RefuseRownum(QStringLiteral("in a SELECT DISTINCT"));
    for (int i = lv.Select + 1; i < lv.From; ++i)
        if (sh.Parent(i) == lv.Paren && IsAggregate(sh, i))
            RefuseRownum(QStringLiteral("in a SELECT that adds its rows up (%1)").arg(sh.TextOf(i)));
}

struct Edit {
    int Pos;
    int Len;
    QString Text;
};

QString ApplyEdits(const QString &sql, QList<Edit> edits)
{
    std::stable_sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.Pos > b.Pos; });
    QString out = sql;
    for (const Edit &e : edits) out.replace(e.Pos, e.Len, e.Text);
    return out;
}

// --- date arithmetic ---

bool IsKeyword(const QString &word)
{
    static const QSet<QString> words = {
        QStringLiteral("SELECT"), QStringLiteral("FROM"),    QStringLiteral("WHERE"),   QStringLiteral("AND"),
        QStringLiteral("OR"),     QStringLiteral("NOT"),     QStringLiteral("THEN"),    QStringLiteral("ELSE"),
        QStringLiteral("WHEN"),   QStringLiteral("CASE"),    QStringLiteral("ON"),      QStringLiteral("BY"),
        QStringLiteral("IN"),     QStringLiteral("IS"),      QStringLiteral("LIKE"),    QStringLiteral("BETWEEN"),
        QStringLiteral("AS"),     QStringLiteral("HAVING"),  QStringLiteral("RETURN"),  QStringLiteral("VALUES"),
        QStringLiteral("SET"),    QStringLiteral("DEFAULT"), QStringLiteral("LIMIT"),   QStringLiteral("OFFSET"),
        QStringLiteral("DISTINCT"), QStringLiteral("ALL"),   QStringLiteral("UNION"),   QStringLiteral("INTERSECT"),
        QStringLiteral("MINUS"),  QStringLiteral("EXCEPT"),  QStringLiteral("ESCAPE"),  QStringLiteral("INTO"),
        QStringLiteral("EXISTS"), QStringLiteral("PRIOR"),   QStringLiteral("WITH"),    QStringLiteral("JOIN"),
        QStringLiteral("USING"),  QStringLiteral("ORDER"),   QStringLiteral("GROUP"),   QStringLiteral("CHECK"),
        QStringLiteral("INTERVAL"), QStringLiteral("END"),   QStringLiteral("COLLATE"), QStringLiteral("GLOB"),
        QStringLiteral("REGEXP"), QStringLiteral("MATCH"),   QStringLiteral("ASC"),     QStringLiteral("DESC"),
        QStringLiteral("LEFT"),   QStringLiteral("INNER"),   QStringLiteral("OUTER"),   QStringLiteral("CROSS"),
        QStringLiteral("UPDATE"), QStringLiteral("INSERT"),  QStringLiteral("DELETE"),  QStringLiteral("WHILE")};
    return words.contains(word.toUpper());
}

class DateArithmetic {
public:
    DateArithmetic(const QString &sql, const Shape &sh) : m_s(sql), m_sh(sh) {}

    QString Run()
    {
        const int n = m_sh.Size();
        QVector<int> chainStart(n, -2); // for each binary + or - : the start of its left operand, -1 unknown
        QList<Edit> edits;
        QSet<int> realDivisions;
        for (int k = 0; k < n; ++k) {
            if (!IsAddOp(k) || !EndsOperand(k - 1)) continue;
            int left = TermStartBack(k - 1);
            if (left > 0 && IsAddOp(left - 1) && EndsOperand(left - 2)) left = chainStart[left - 1];
            const int right = TermEndForward(k + 1);
            const bool clear = left >= 0 && right >= 0 && !m_sh.IsPunct(left - 1, "||") && !m_sh.IsPunct(right + 1, "||");
            chainStart[k] = clear ? left : -1;
            if (!clear) {
                if (ShowsDateNear(k))
                    Refuse(QStringLiteral("the date arithmetic near \"%1\" cannot be read; write it as TRUNC(d) + n, "
                                          ":D - n or TO_DATE(a, fmt) - TO_DATE(b, fmt) with plain operands, or use "
                                          "ADD_MONTHS for months")
                               .arg(m_sh.Span(std::max(0, k - 2), std::min(n, k + 3))));
                continue;
            }
            const bool add = m_sh.IsPunct(k, "+");
            // Oracle divides as real numbers: "SYSDATE - 1/24" is an hour back, not 0 days.
            for (int i = left; i < right; ++i)
                if (m_sh.IsPunct(i + 1, "/") && IsWholeNumber(i) && !realDivisions.contains(i)) {
                    realDivisions.insert(i);
                    edits.append({m_sh.End(i), 0, QStringLiteral(".0")});
                }
            edits.append({m_sh.At(left).Pos, 0, add ? QStringLiteral("ORA_ADD(") : QStringLiteral("ORA_SUB(")});
            edits.append({m_sh.At(k).Pos, m_sh.At(k).Len, QStringLiteral(",")});
            edits.append({m_sh.End(right), 0, QStringLiteral(")")});
        }
        if (edits.isEmpty()) return m_s;
        std::stable_sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.Pos < b.Pos; });
        QString out;
        out.reserve(m_s.size() + edits.size() * 8);
        int from = 0;
        for (int i = 0; i < edits.size();) {
            // At one position: closing parentheses first, then the calls that open there (a
            // chain's later, outer call first), then a replaced operator.
            QString closes;
            QString opens;
            QString op;
            int skip = 0;
            int j = i;
            for (; j < edits.size() && edits[j].Pos == edits[i].Pos; ++j) {
                const Edit &e = edits[j];
                if (e.Len > 0) {
                    op = e.Text;
                    skip = e.Len;
                } else if (e.Text == u")" || e.Text == u".0") {
                    closes += e.Text;
                } else {
                    opens.prepend(e.Text);
                }
            }
            out += m_s.mid(from, edits[i].Pos - from) + closes + opens + op;
            from = edits[i].Pos + skip;
            i = j;
        }
        out += m_s.mid(from);
        return out;
    }

private:
    bool IsAddOp(int i) const { return m_sh.IsPunct(i, "+") || m_sh.IsPunct(i, "-"); }
    bool IsWholeNumber(int i) const
    {
        if (m_sh.At(i).Kind != TokKind::Number) return false;
        for (const QChar c : m_sh.TextOf(i))
            if (!c.isDigit()) return false;
        return true;
    }

    bool EndsOperand(int i) const
    {
        if (i < 0) return false;
        const Token &t = m_sh.At(i);
        switch (t.Kind) {
        case TokKind::Number:
        case TokKind::String:
        case TokKind::Param:
        case TokKind::QuotedIdent:
            return true;
        case TokKind::Ident:
            return !IsKeyword(t.Name) || t.Name.compare(QLatin1String("END"), Qt::CaseInsensitive) == 0;
        case TokKind::Punct:
            return m_sh.IsPunct(i, ")");
        default:
            return false;
        }
    }

    // The first token of the factor that ends at j, or -1.
    int FactorStartBack(int j) const
    {
        if (j < 0) return -1;
        const Token &t = m_sh.At(j);
        int start = -1;
        if (t.Kind == TokKind::Number || t.Kind == TokKind::String || t.Kind == TokKind::Param) {
            start = j;
        } else if (m_sh.IsName(j) && !(t.Kind == TokKind::Ident && IsKeyword(t.Name))) {
            start = NameStartBack(j);
        } else if (m_sh.IsPunct(j, ")") && m_sh.Match(j) >= 0) {
            start = m_sh.Match(j);
            if (m_sh.IsName(start - 1) && !(m_sh.At(start - 1).Kind == TokKind::Ident && IsKeyword(m_sh.At(start - 1).Name)))
                start = NameStartBack(start - 1);
        }
        if (start < 0) return -1;
        while (IsAddOp(start - 1) && !EndsOperand(start - 2)) --start; // a sign
        return start;
    }

    int NameStartBack(int j) const
    {
        while (m_sh.IsPunct(j - 1, ".") && m_sh.IsName(j - 2)) j -= 2;
        return j;
    }

    int TermStartBack(int j) const
    {
        int start = FactorStartBack(j);
        while (start > 1 && (m_sh.IsPunct(start - 1, "*") || m_sh.IsPunct(start - 1, "/")))
            start = FactorStartBack(start - 2);
        return start;
    }

    // The last token of the factor that starts at j, or -1.
    int FactorEndForward(int j) const
    {
        while (IsAddOp(j)) ++j; // signs
        if (j >= m_sh.Size()) return -1;
        const Token &t = m_sh.At(j);
        if (t.Kind == TokKind::Number || t.Kind == TokKind::String || t.Kind == TokKind::Param) return j;
        if (m_sh.IsPunct(j, "(")) return m_sh.Match(j);
        if (!m_sh.IsName(j) || (t.Kind == TokKind::Ident && IsKeyword(t.Name))) return -1;
        while (m_sh.IsPunct(j + 1, ".") && m_sh.IsName(j + 2)) j += 2;
        if (m_sh.IsPunct(j + 1, "(")) return m_sh.Match(j + 1);
        return j;
    }

    int TermEndForward(int j) const
    {
        int end = FactorEndForward(j);
        while (end >= 0 && (m_sh.IsPunct(end + 1, "*") || m_sh.IsPunct(end + 1, "/"))) end = FactorEndForward(end + 2);
        return end;
    }

    bool ShowsDate(int i) const
    {
        if (i < 0 || i >= m_sh.Size()) return false;
        if (m_sh.At(i).Kind == TokKind::Param) return true;
        if (m_sh.IsWord(i, "SYSDATE")) return true;
        for (const char *f : {"TRUNC", "TO_DATE", "ADD_MONTHS", "LAST_DAY"})
            if (m_sh.IsWord(i, f) && m_sh.IsPunct(i + 1, "(")) return true;
        return false;
    }

    bool ShowsDateNear(int op) const
    {
        if (ShowsDate(op - 1) || ShowsDate(op + 1)) return true;
        const int open = m_sh.IsPunct(op - 1, ")") ? m_sh.Match(op - 1) : -1;
        return open > 0 && ShowsDate(open - 1);
    }

    const QString &m_s;
    const Shape &m_sh;
};

struct Needs {
    bool OuterJoin = false;
    bool Rownum = false;
    bool Arithmetic = false;
};

Needs NeedsOf(const QString &sql)
{
    Needs needs;
    bool afterOpen = false; // the previous significant token is "("
    for (const Token &t : Tokenize(sql)) {
        if (t.Kind == TokKind::Space || t.Kind == TokKind::Comment) continue;
        const QChar c = t.Kind == TokKind::Punct && t.Len == 1 ? sql[t.Pos] : QChar();
        if (t.Kind == TokKind::Ident && t.Len == 6 && t.Name.compare(QLatin1String("ROWNUM"), Qt::CaseInsensitive) == 0)
            needs.Rownum = true;
        else if (c == u'+' && afterOpen)
            needs.OuterJoin = true; // "(+)"; the outer-join step tells a marker from "(+1)"
        else if (c == u'+' || c == u'-')
            needs.Arithmetic = true;
        afterOpen = c == u'(';
    }
    return needs;
}

} // namespace

QString RewriteOraOuterJoins(const QString &sql)
{
    QString text = sql;
    while (true) {
        const Shape sh(text);
        int marker = -1;
        for (int i = 0; i < sh.Size() && marker < 0; ++i)
            if (sh.IsMarker(i)) marker = i;
        if (marker < 0) return text;
        text = RewriteOuterJoinLevel(text, sh, marker);
    }
}

QString RewriteOraRownum(const QString &sql)
{
    const Shape sh(sql);
    QList<Edit> edits;
    QHash<int, long long> limits; // the SELECT token of a level -> its limit
    QHash<int, int> limitPos;
    for (int i = 0; i < sh.Size(); ++i) {
        if (!sh.IsWord(i, "ROWNUM")) continue;
        const int paren = sh.Parent(i);
        if (!sh.IsSelectLevel(paren)) RefuseRownum(QStringLiteral("inside parentheses or a function call"));
        const Level lv = FindLevel(sh, paren, i);
        if (lv.Select < 0 || lv.Where < 0 || i < lv.Where || i >= lv.WhereEnd)
            RefuseRownum(QStringLiteral("outside the WHERE clause"));
        bool hasOr = false;
        const QList<Range> conjuncts = SplitAnd(sh, paren, lv.Where + 1, lv.WhereEnd, hasOr);
        if (hasOr) RefuseRownum(QStringLiteral("under OR"));
        CheckRownumLevel(sh, lv);
        for (const Range &r : conjuncts) {
            if (i < r.A || i >= r.B) continue;
            const long long limit = RownumLimit(sh, r, i);
            edits.append({sh.At(i).Pos, sh.End(i + 2) - sh.At(i).Pos, QStringLiteral("1=1")});
            const auto it = limits.find(lv.Select);
            limits[lv.Select] = it == limits.end() ? limit : std::min(*it, limit);
            limitPos[lv.Select] = sh.End(lv.End - 1);
        }
    }
    for (auto it = limits.cbegin(); it != limits.cend(); ++it)
        edits.append({limitPos.value(it.key()), 0, QStringLiteral(" LIMIT ") + QString::number(*it)});
    return ApplyEdits(sql, edits);
}

QString RewriteOraDateArithmetic(const QString &sql)
{
    const Shape sh(sql);
    return DateArithmetic(sql, sh).Run();
}

QString RewriteOraDialect(const QString &sql)
{
    const Needs needs = NeedsOf(sql);
    if (!needs.OuterJoin && !needs.Rownum && !needs.Arithmetic) return sql;
    QString text = sql;
    if (needs.OuterJoin) text = RewriteOraOuterJoins(text);
    if (needs.Rownum) text = RewriteOraRownum(text);
    if (needs.Arithmetic) text = RewriteOraDateArithmetic(text);
    return text;
}
