/*
 * Rewrites three Oracle constructs so SQLite can run them: "(+)" outer joins into LEFT JOINs,
 * ROWNUM conditions into a LIMIT, and binary "+" and "-" into ORA_ADD and ORA_SUB calls; what
 * cannot be rewritten raises EOraError through Refuse. Shape is the view every step works from:
 * the significant tokens with word codes, matched parentheses, the parenthesis each token stands
 * in, and the "(+)" markers. FindLevel reads one SELECT's clauses from a Shape. RewriteOraDialect
 * uses NeedsOf to choose steps, runs the outer-join step first (Assembly keeps its token list in
 * step with the new text), then ROWNUM, then date arithmetic, and tokenizes the final text again.
 * The ROWNUM and arithmetic steps collect position edits and apply them to the text in one pass.
 */
#include "ora/OraSqlRewrite.h"

#include "ora/OraTokens.h"
#include "ora/OraTypes.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// Every refusal carries the TranslateOraSql prefix, as the error comes from inside that call.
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

// The words the steps look for, by code.
enum Word : quint8 {
    // Code 0 means no listed word, so code k + 1 stands for kWords[k]; the order of the codes
    // after W_NONE must stay the order of kWords.
    W_NONE,
    W_AND,
    W_BETWEEN,
    W_BY,
    W_CONNECT,
    W_DISTINCT,
    W_EXCEPT,
    W_FROM,
    W_GROUP,
    W_HAVING,
    W_INTERSECT,
    W_JOIN,
    W_LIMIT,
    W_MINUS,
    W_OR,
    W_ORDER,
    W_ROWNUM,
    W_SELECT,
    W_START,
    W_SYSDATE,
    W_UNION,
    W_WHERE,
    W_WITH,
    W_COUNT,
    W_SUM,
    W_MIN,
    W_MAX,
    W_AVG,
    W_GROUP_CONCAT,
    W_TOTAL,
    W_TRUNC,
    W_TO_DATE,
    W_ADD_MONTHS,
    W_LAST_DAY,
};

// Size must equal the length of Text, as WordCode files each word under it.
struct WordEntry {
    const char *Text;
    qsizetype Size;
};
constexpr WordEntry kWords[] = {
    {"AND", 3},
    {"BETWEEN", 7},
    {"BY", 2},
    {"CONNECT", 7},
    {"DISTINCT", 8},
    {"EXCEPT", 6},
    {"FROM", 4},
    {"GROUP", 5},
    {"HAVING", 6},
    {"INTERSECT", 9},
    {"JOIN", 4},
    {"LIMIT", 5},
    {"MINUS", 5},
    {"OR", 2},
    {"ORDER", 5},
    {"ROWNUM", 6},
    {"SELECT", 6},
    {"START", 5},
    {"SYSDATE", 7},
    {"UNION", 5},
    {"WHERE", 5},
    {"WITH", 4},
    {"COUNT", 5},
    {"SUM", 3},
    {"MIN", 3},
    {"MAX", 3},
    {"AVG", 3},
    {"GROUP_CONCAT", 12},
    {"TOTAL", 5},
    {"TRUNC", 5},
    {"TO_DATE", 7},
    {"ADD_MONTHS", 10},
    {"LAST_DAY", 8},
};

// Only words of the same length whose first letter matches are checked in full: "rownum" has
// length 6, its first letter with bit 0x20 cleared is R, so of EXCEPT, HAVING, ROWNUM and SELECT
// only ROWNUM goes to IsOraWord.
quint8 WordCode(QStringView name)
{
    // The codes of the words by length, looked up once.
    static const std::array<std::vector<quint8>, 13> byLength = [] {
        std::array<std::vector<quint8>, 13> table;
        for (size_t k = 0; k < std::size(kWords); ++k) table[size_t(kWords[k].Size)].push_back(quint8(k + 1));
        return table;
    }();
    // The listed words are 2 to 12 characters long, so anything else cannot match and would fall
    // outside the 13-slot table.
    if (name.size() < 2 || name.size() > 12) return W_NONE;
    const char16_t first = name[0].unicode() & ~char16_t(0x20);
    for (const quint8 code : byLength[size_t(name.size())])
        if (char16_t(kWords[code - 1].Text[0]) == first && IsOraWord(name, kWords[code - 1].Text)) return code;
    return W_NONE;
}

// The significant tokens of a text (no blanks, no comments) with their
// parentheses matched. `(+)` markers are not parentheses.
class Shape {
public:
    // m_own is declared before m_all, so it is filled before m_all is bound to it; the second
    // constructor borrows `tokens`, which must then outlive the Shape and match `sql`.
    explicit Shape(const QString &sql) : m_own(Tokenize(sql)), m_s(sql), m_all(m_own) { Build(); }
    Shape(const QString &sql, const QList<Token> &tokens) : m_s(sql), m_all(tokens) { Build(); }
    // Copying is removed because m_all may refer to the object's own m_own.
    Shape(const Shape &) = delete;
    Shape &operator=(const Shape &) = delete;

    int Size() const { return int(m_sig.size()); }
    const Token &At(int i) const { return m_all[m_sig[size_t(i)].All]; }
    QString TextOf(int i) const { return m_s.mid(At(i).Pos, At(i).Len); }
    int End(int i) const { return At(i).Pos + At(i).Len; }
    // The text of tokens [a, b), as written.
    QString Span(int a, int b) const { return a < b ? m_s.mid(At(a).Pos, End(b - 1) - At(a).Pos) : QString(); }
    // -1 for a parenthesis without a partner, and for every other token.
    int Match(int i) const { return m_sig[size_t(i)].Match; }
    int Parent(int i) const { return m_sig[size_t(i)].Parent; }
    // True only at the "(" of a "(+)" marker; its "+" and ")" answer false.
    bool IsMarker(int i) const { return i >= 0 && i < Size() && m_sig[size_t(i)].Marker == 1; }
    int MarkerCount() const { return m_markers; }

    // A one-character pattern compares the character saved at build time, which is 0 for any other
    // token; a longer pattern must equal the whole token.
    bool IsPunct(int i, const char *p) const
    {
        if (i < 0 || i >= Size()) return false;
        if (!p[1]) return m_sig[size_t(i)].Punct == char16_t(p[0]); // one character
        const Token &t = At(i);
        if (t.Kind != TokKind::Punct) return false;
        for (int k = 0; k < t.Len; ++k)
            if (!p[k] || m_s[t.Pos + k] != QLatin1Char(p[k])) return false;
        return p[t.Len] == 0;
    }
    bool IsWord(int i, Word w) const { return i >= 0 && i < Size() && m_sig[size_t(i)].Word == w; }
    Word WordAt(int i) const { return Word(m_sig[size_t(i)].Word); }
    // The index in the full token list (blanks and comments included) of significant token i.
    int AllIndex(int i) const { return m_sig[size_t(i)].All; }
    const QList<Token> &AllTokens() const { return m_all; }
    const QString &Sql() const { return m_s; }
    bool IsName(int i) const
    {
        return i >= 0 && i < Size() && (At(i).Kind == TokKind::Ident || At(i).Kind == TokKind::QuotedIdent);
    }
    // A parenthesis that opens a sub-select, or -1 (the whole text).
    bool IsSelectLevel(int paren) const { return paren < 0 || IsWord(paren + 1, W_SELECT) || IsWord(paren + 1, W_WITH); }
    // The token that closes level `paren`: its ")" or the end.
    int LevelClose(int paren) const { return paren < 0 || Match(paren) < 0 ? Size() : Match(paren); }

private:
    // Three passes: collect significant tokens with their word codes, mark "( + )" triples (blanks
    // between them were already dropped), then match parentheses with a stack. Marker tokens get a
    // Parent but take no part in matching, and an unmatched ")" stays with Match -1.
    void Build()
    {
        m_sig.reserve(size_t(m_all.size()));
        for (int k = 0; k < m_all.size(); ++k) {
            const Token &t = m_all[k];
            if (t.Kind == TokKind::Space || t.Kind == TokKind::Comment) continue;
            Sig sig{k, -1, -1, W_NONE, 0, 0};
            if (t.Kind == TokKind::Ident) sig.Word = WordCode(t.Name);
            else if (t.Kind == TokKind::Punct && t.Len == 1) sig.Punct = m_s[t.Pos].unicode();
            m_sig.push_back(sig);
        }
        const int n = Size();
        for (int i = 0; i + 2 < n; ++i)
            if (m_sig[i].Punct == u'(' && m_sig[i + 1].Punct == u'+' && m_sig[i + 2].Punct == u')') {
                m_sig[i].Marker = 1;
                m_sig[i + 1].Marker = m_sig[i + 2].Marker = 2;
                ++m_markers;
                // The "+" and ")" of a marker are skipped so they cannot start another marker.
                i += 2;
            }
        std::vector<int> open;
        for (int i = 0; i < n; ++i) {
            Sig &sig = m_sig[i];
            sig.Parent = open.empty() ? -1 : open.back();
            if (sig.Marker) continue;
            if (sig.Punct == u'(') {
                open.push_back(i);
            } else if (sig.Punct == u')' && !open.empty()) {
                sig.Match = open.back();
                m_sig[open.back()].Match = i;
                open.pop_back();
                // A matched ")" gets the level of its "(", not the level it closes.
                sig.Parent = open.empty() ? -1 : open.back();
            }
        }
    }

    // One significant token.
    struct Sig {
        int All;        // its index in m_all
        int Match;      // the partner of a parenthesis, else -1
        int Parent;     // the parenthesis it stands in, -1 at the top
        quint8 Word;    // its word code
        char Marker;    // 1 at the "(" of a (+) marker, 2 on its "+" and ")"
        char16_t Punct; // a one-character punctuation token, else 0
    };

    const QList<Token> m_own;
    const QString &m_s;
    const QList<Token> &m_all;
    std::vector<Sig> m_sig;
    int m_markers = 0;
};

// The clauses of the SELECT at level `paren` that holds token `k`.
struct Level {
    int Paren = -1;
    int Select = -1;
    int End = -1;   // the token after the SELECT: ")", a set operation, ";" or the end
    int From = -1;
    // Where the FROM list ends: the WHERE token when there is one, else the first tail clause or
    // the end of the SELECT.
    int FromEnd = -1;
    int Where = -1;
    // Where the WHERE condition ends: the first tail clause after WHERE, else the end of the
    // SELECT.
    int WhereEnd = -1;
    bool Tail = false; // GROUP BY, HAVING, ORDER BY, LIMIT, CONNECT BY or START WITH follows
    bool SetOperation = false; // the level holds UNION, INTERSECT, MINUS or EXCEPT
};

bool IsSetOperation(const Shape &sh, int i)
{
    const Word w = sh.WordAt(i);
    return w == W_UNION || w == W_INTERSECT || w == W_MINUS || w == W_EXCEPT;
}

// GROUP, ORDER and CONNECT count only with BY after them, START only with WITH; HAVING and LIMIT
// count alone.
bool IsTailWord(const Shape &sh, int i)
{
    switch (sh.WordAt(i)) {
    case W_GROUP:
    case W_ORDER:
    case W_CONNECT: return sh.IsWord(i + 1, W_BY);
    case W_HAVING:
    case W_LIMIT: return true;
    case W_START: return sh.IsWord(i + 1, W_WITH);
    default: return false;
    }
}

// Select is the last SELECT at this level before token k, so for a ROWNUM in the second branch of
// a UNION it is that branch's SELECT. Without one, only Paren and SetOperation are set and the
// caller refuses. FROM, WHERE and the tail are read only at this level, so words inside
// sub-selects are ignored.
Level FindLevel(const Shape &sh, int paren, int k)
{
    Level lv;
    lv.Paren = paren;
    const int close = sh.LevelClose(paren);
    for (int i = paren + 1; i < close; ++i) {
        if (sh.WordAt(i) == W_NONE || sh.Parent(i) != paren) continue;
        if (IsSetOperation(sh, i)) lv.SetOperation = true;
        if (i < k && sh.WordAt(i) == W_SELECT) lv.Select = i;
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
        if (sh.WordAt(i) == W_NONE || sh.Parent(i) != paren) continue;
        if (lv.From < 0 && sh.IsWord(i, W_FROM)) lv.From = i;
        else if (lv.Where < 0 && lv.From >= 0 && sh.IsWord(i, W_WHERE)) lv.Where = i;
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
        if (sh.IsWord(i, W_BETWEEN)) {
            between = true;
        } else if (sh.IsWord(i, W_AND)) {
            if (between) {
                between = false;
                continue;
            }
            out.append({start, i});
            start = i + 1;
        } else if (sh.IsWord(i, W_OR)) {
            hasOr = true;
        }
    }
    out.append({start, b});
    return out;
}

// Splits on commas at level `paren` only, so commas in calls and sub-selects stay inside their
// item.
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

// Any two-character punctuation starting with "<", ">" or "!" counts, besides "=", "<" and ">".
bool IsComparison(const Shape &sh, int i)
{
    const Token &t = sh.At(i);
    if (t.Kind != TokKind::Punct) return false;
    const QChar c = sh.Sql()[t.Pos];
    if (t.Len == 1) return c == u'=' || c == u'<' || c == u'>';
    return t.Len == 2 && (c == u'<' || c == u'>' || c == u'!'); // <> <= >= !=
}

// --- outer joins ---

struct OuterConjunct {
    Range R;
    QStringView Alias; // as written, without quotes; empty: no (+)
};

// A name without its double quotes.
QStringView NameOf(const Shape &sh, int i)
{
    const QStringView name = QStringView(sh.Sql()).mid(sh.At(i).Pos, sh.At(i).Len);
    return name.size() >= 2 && name.startsWith(u'"') ? name.mid(1, name.size() - 2) : name;
}

// Case is ignored even for quoted names.
bool SameAlias(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The alias a `(+)` marker at `m` refers to: `alias.column(+)`.
QStringView MarkerAlias(const Shape &sh, int m)
{
    // The marker must follow exactly name, ".", name; a bare column before "(+)" cannot be tied to
    // a FROM item and is refused.
    if (!sh.IsName(m - 1) || !sh.IsPunct(m - 2, ".") || !sh.IsName(m - 3))
        RefuseOuterJoin(QStringLiteral("after \"%1\" (it must follow a column written as alias.column)")
                            .arg(m > 0 ? sh.TextOf(m - 1) : QString()));
    return NameOf(sh, m - 3);
}

// The comparison taken is the first one at level `paren`. A marker before it counts as the left
// side, one after it as the right side. "a.x(+) = b.x" gives alias a; markers of two aliases, or
// of one alias on both sides, are refused.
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
        const QStringView alias = MarkerAlias(sh, i);
        if (!c.Alias.isEmpty() && !SameAlias(c.Alias, alias))
            RefuseOuterJoin(QStringLiteral("naming two outer aliases (%1 and %2) in one condition")
                                .arg(c.Alias.toString().toUpper(), alias.toString().toUpper()));
        c.Alias = alias;
        (comparison < 0 ? before : after) = true;
    }
    if (before && after) RefuseOuterJoin(QStringLiteral("on both sides of a comparison"));
    return c;
}

// The alias of a FROM item: its last name when it follows the source, else the source's own name.
QStringView ItemAlias(const Shape &sh, const Range &r)
{
    const int last = r.B - 1;
    if (last < r.A || !sh.IsName(last)) return {};
    return NameOf(sh, last);
}

// A text put together from pieces of another and short literals, with its
// tokens, so that it needs no second tokenizing.
class Assembly {
public:
    explicit Assembly(const Shape &sh) : m_sh(sh), m_from(sh.Sql())
    {
        m_text.reserve(m_from.size() + 32);
        m_tokens.reserve(size_t(sh.AllTokens().size()) + 24);
    }

    // Blanks, words and commas.
    void Literal(const char *text)
    {
        for (const char *p = text; *p;) {
            const int pos = int(m_text.size());
            const char *q = p;
            TokKind kind = TokKind::Punct;
            if (*p == ' ') {
                while (*q == ' ') ++q;
                kind = TokKind::Space;
            } else if (*p == ',') {
                ++q;
            } else {
                while (*q && *q != ' ' && *q != ',') ++q;
                kind = TokKind::Ident;
            }
            m_text += QLatin1StringView(p, q - p);
            const int len = int(q - p);
            m_tokens.push_back(Token{kind, pos, len, QStringView()});
            p = q;
        }
    }
    // Full tokens [a, b) as written.
    void Tokens(int a, int b)
    {
        if (a >= b) return;
        const QList<Token> &all = m_sh.AllTokens();
        const int start = all[a].Pos;
        const int shift = int(m_text.size()) - start;
        m_text += QStringView(m_from).mid(start, all[b - 1].Pos + all[b - 1].Len - start);
        for (int k = a; k < b; ++k) {
            m_tokens.push_back(all[k]);
            m_tokens.back().Pos += shift;
        }
    }
    // Significant tokens [a, b) with what lies between them, without (+) markers.
    void Span(const Range &r, bool dropMarkers = false)
    {
        int from = m_sh.AllIndex(r.A);
        for (int i = r.A; dropMarkers && i < r.B; ++i) {
            if (!m_sh.IsMarker(i)) continue;
            if (i > r.A) Tokens(from, m_sh.AllIndex(i - 1) + 1); // blanks before the marker go with it
            from = m_sh.AllIndex(i + 2) + 1;
            i += 2;
        }
        // When the range ends in a marker, `from` is already past its last token and std::max
        // makes the copy empty.
        if (r.B > r.A) Tokens(from, std::max(from, m_sh.AllIndex(r.B - 1) + 1));
    }
    // Copied tokens still view the old text until this point, so Text must be called before the
    // old text goes away. It hands over the buffer, so each Assembly gives one result.
    QString Text(QList<Token> &tokens)
    {
        // Names point into the new text: an identifier is its token, a parameter's or macro's name ends it.
        const QStringView v(m_text);
        for (Token &t : m_tokens) {
            if (t.Kind == TokKind::Ident) t.Name = v.mid(t.Pos, t.Len);
            else if (!t.Name.isEmpty()) t.Name = v.mid(t.Pos + t.Len - t.Name.size(), t.Name.size());
        }
        tokens = QList<Token>(m_tokens.cbegin(), m_tokens.cend());
        return std::move(m_text);
    }

private:
    const Shape &m_sh;
    const QString &m_from;
    QString m_text;
    std::vector<Token> m_tokens;
};

// Rewrites the SELECT level of `marker`; the new text's tokens go to `tokens`.
QString RewriteOuterJoinLevel(const Shape &sh, int marker, int &handled, QList<Token> &tokens)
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
    QList<QStringView> aliases;
    aliases.reserve(items.size());
    for (const Range &item : items) {
        for (int i = item.A; i < item.B; ++i)
            if (sh.Parent(i) == paren && sh.IsWord(i, W_JOIN))
                RefuseOuterJoin(QStringLiteral("in a SELECT whose FROM already holds a JOIN"));
        aliases.append(ItemAlias(sh, item));
    }

    QVector<QList<Range>> onParts(items.size());
    QList<Range> whereParts;
    for (const Range &r : conjuncts) {
        const OuterConjunct c = ReadConjunct(sh, paren, r);
        if (c.Alias.isEmpty()) {
            whereParts.append(r);
            continue;
        }
        // Counts the markers of this level so OuterJoins knows whether any are left elsewhere.
        for (int i = r.A; i < r.B; ++i) handled += sh.IsMarker(i) ? 1 : 0;
        qsizetype item = -1;
        for (qsizetype k = 0; k < aliases.size() && item < 0; ++k)
            if (SameAlias(aliases[k], c.Alias)) item = k;
        if (item < 0)
            RefuseOuterJoin(QStringLiteral("naming %1, which is not an alias of the FROM list").arg(c.Alias.toString().toUpper()));
        onParts[item].append(r);
    }
    int innerCount = 0;
    for (const QList<Range> &on : std::as_const(onParts)) innerCount += on.isEmpty() ? 1 : 0;
    // At least one item must stay a plain FROM item for the LEFT JOINs to hang on.
    if (innerCount == 0) RefuseOuterJoin(QStringLiteral("on every item of the FROM list"));

    Assembly out(sh);
    // Everything before FROM is copied with its blanks and comments.
    out.Tokens(0, sh.AllIndex(lv.From));
    out.Literal("FROM ");
    bool first = true;
    for (int i = 0; i < items.size(); ++i) {
        if (!onParts[i].isEmpty()) continue;
        if (!first) out.Literal(", ");
        out.Span(items[i]);
        first = false;
    }
    for (int i = 0; i < items.size(); ++i) {
        if (onParts[i].isEmpty()) continue;
        out.Literal(" LEFT JOIN ");
        out.Span(items[i]);
        out.Literal(" ON ");
        for (int k = 0; k < onParts[i].size(); ++k) {
            if (k) out.Literal(" AND ");
            out.Span(onParts[i][k], true);
        }
    }
    for (int k = 0; k < whereParts.size(); ++k) {
        out.Literal(k ? " AND " : " WHERE ");
        out.Span(whereParts[k]);
    }
    const int all = int(sh.AllTokens().size());
    // A tail clause is copied from its first token with a blank before it; with no tail, only the
    // blanks and comments after the last significant token are copied.
    if (lv.WhereEnd < sh.Size()) {
        out.Literal(" ");
        out.Tokens(sh.AllIndex(lv.WhereEnd), all);
    } else {
        out.Tokens(sh.AllIndex(sh.Size() - 1) + 1, all);
    }
    return out.Text(tokens);
}

// --- ROWNUM ---

bool IsAggregate(const Shape &sh, int i)
{
    for (const Word f : {W_COUNT, W_SUM, W_MIN, W_MAX, W_AVG, W_GROUP_CONCAT, W_TOTAL})
        if (sh.IsWord(i, f) && sh.IsPunct(i + 1, "(")) return true;
    return false;
}

// The conjunct must be exactly ROWNUM, an operator and a number. "<= n" gives n, "< n" gives n -
// 1, "= 1" gives 1, and negative results become 0, so "ROWNUM < 1" gives LIMIT 0; a decimal fails
// toLongLong and is refused.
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

// Refuses levels where a LIMIT would not give Oracle's rows; aggregates are looked for only in the
// select list at this level, between SELECT and FROM.
void CheckRownumLevel(const Shape &sh, const Level &lv)
{
    if (lv.SetOperation) RefuseRownum(QStringLiteral("in a SELECT joined by a set operation"));
    if (lv.Tail) RefuseRownum(QStringLiteral("in a SELECT with ORDER BY, GROUP BY, HAVING or LIMIT"));
    if (sh.IsWord(lv.Select + 1, W_DISTINCT)) RefuseRownum(QStringLiteral("in a SELECT DISTINCT"));
    for (int i = lv.Select + 1; i < lv.From; ++i)
        if (sh.Parent(i) == lv.Paren && IsAggregate(sh, i))
            RefuseRownum(QStringLiteral("in a SELECT that adds its rows up (%1)").arg(sh.TextOf(i)));
}

struct Edit {
    int Pos;
    int Len;
    QString Text;
};

// Sorted by falling position, so each replacement leaves the positions of the ones still to come
// valid; stable sorting applies edits at one position in list order, each later one landing before
// an earlier insertion.
QString ApplyEdits(const QString &sql, QList<Edit> edits)
{
    std::stable_sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.Pos > b.Pos; });
    QString out = sql;
    for (const Edit &e : edits) out.replace(e.Pos, e.Len, e.Text);
    return out;
}

// --- date arithmetic ---

bool IsKeyword(QStringView word)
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
    return words.contains(word.toString().toUpper());
}

// Wraps every binary + and - whose operands can be read, whether or not they are dates, as
// ORA_ADD(left, right) or ORA_SUB(left, right), keeping the text in between. Operands are terms
// made of factors joined by * and /, read back from the operator and forward from it.
class DateArithmetic {
public:
    DateArithmetic(const QString &sql, const Shape &sh) : m_s(sql), m_sh(sh) {}

    QString Run()
    {
        const int n = m_sh.Size();
        // A chain is left-associative: for "a - b + c" the "+" takes chainStart of the "-" as its
        // left start, giving "ORA_ADD(ORA_SUB(a , b) , c)".
        QVector<int> chainStart(n, -2); // for each binary + or - : the start of its left operand, -1 unknown
        QList<Edit> edits;
        QSet<int> realDivisions;
        for (int k = 0; k < n; ++k) {
            // The token before must end an operand, so a sign such as the minus in "= -1" is not
            // treated as an operator.
            if (!IsAddOp(k) || !EndsOperand(k - 1)) continue;
            int left = TermStartBack(k - 1);
            if (left > 0 && IsAddOp(left - 1) && EndsOperand(left - 2)) left = chainStart[left - 1];
            const int right = TermEndForward(k + 1);
            // An operand that cannot be read, or one touching "||", makes the operation unclear;
            // it is then left as written.
            const bool clear = left >= 0 && right >= 0 && !m_sh.IsPunct(left - 1, "||") && !m_sh.IsPunct(right + 1, "||");
            chainStart[k] = clear ? left : -1;
            // An unclear operation is refused only when a date clue stands beside it; any other
            // stays untouched.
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
        // Ascending and stable, so edits made earlier at a position come first in the group below.
        std::stable_sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.Pos < b.Pos; });
        QString out;
        out.reserve(m_s.size() + edits.size() * 8);
        int from = 0;
        // With no blanks, "a-b+c" puts the ")" closing ORA_SUB and the "," replacing "+" at one
        // position; closing first gives "ORA_ADD(ORA_SUB(a,b),c)".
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
            // A replaced operator's own characters are skipped; insertions skip nothing.
            from = edits[i].Pos + skip;
            i = j;
        }
        out += m_s.mid(from);
        return out;
    }

private:
    bool IsAddOp(int i) const { return m_sh.IsPunct(i, "+") || m_sh.IsPunct(i, "-"); }
    // Digits only: "1.5" and any number with an exponent do not count.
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
            // END is the one keyword allowed to end an operand, as CASE ... END is an expression.
            return !IsKeyword(t.Name) || IsOraWord(t.Name, "END");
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

    // Steps back over factors joined by * or /: for "a * b - c" the left term of "-" starts at a;
    // -1 from any factor ends the walk.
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

    // Walks forward over factors joined by * or /; -1 when any factor cannot be read.
    int TermEndForward(int j) const
    {
        int end = FactorEndForward(j);
        while (end >= 0 && (m_sh.IsPunct(end + 1, "*") || m_sh.IsPunct(end + 1, "/"))) end = FactorEndForward(end + 2);
        return end;
    }

    // Any parameter counts as a possible date, as do SYSDATE and calls of TRUNC, TO_DATE,
    // ADD_MONTHS and LAST_DAY.
    bool ShowsDate(int i) const
    {
        if (i < 0 || i >= m_sh.Size()) return false;
        if (m_sh.At(i).Kind == TokKind::Param) return true;
        if (m_sh.IsWord(i, W_SYSDATE)) return true;
        for (const Word f : {W_TRUNC, W_TO_DATE, W_ADD_MONTHS, W_LAST_DAY})
            if (m_sh.IsWord(i, f) && m_sh.IsPunct(i + 1, "(")) return true;
        return false;
    }

    // Besides the tokens on either side, a left operand closing in ")" counts when its "(" follows
    // a date function, as in TRUNC(x) - 1.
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

// A quick scan that decides which steps RewriteOraDialect runs; it may ask for a step that then
// changes nothing.
Needs NeedsOf(const QString &sql, const QList<Token> &tokens)
{
    Needs needs;
    bool afterOpen = false; // the previous significant token is "("
    for (const Token &t : tokens) {
        if (t.Kind == TokKind::Space || t.Kind == TokKind::Comment) continue;
        const QChar c = t.Kind == TokKind::Punct && t.Len == 1 ? sql[t.Pos] : QChar();
        if (t.Kind == TokKind::Ident && IsOraWord(t.Name, "ROWNUM"))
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

namespace {

// Rewrites every SELECT level with (+); `tokens` holds the text's tokens and gets the result's.
QString OuterJoins(const QString &sql, QList<Token> &tokens)
{
    // Each pass makes a Shape over the current text and tokens, rewrites the SELECT level of the
    // first marker and replaces both; when that pass handled fewer markers than it saw, another
    // pass takes the next level on the new text.
    QString text = sql;
    while (true) {
        const Shape sh(text, tokens);
        int marker = -1;
        for (int i = 0; i < sh.Size() && marker < 0; ++i)
            if (sh.IsMarker(i)) marker = i;
        if (marker < 0) return text;
        int handled = 0;
        const int markers = sh.MarkerCount();
        QList<Token> next;
        QString rewritten = RewriteOuterJoinLevel(sh, marker, handled, next);
        // Tokens and text are replaced together, so the next pass's Shape sees tokens of the same
        // text; the old Shape is not used after this.
        tokens = std::move(next);
        text = std::move(rewritten);
        if (handled == markers) return text; // no other level holds one
    }
}

} // namespace

// A standalone entry that tokenizes for itself and keeps no tokens for the caller.
QString RewriteOraOuterJoins(const QString &sql)
{
    QList<Token> tokens = Tokenize(sql);
    return OuterJoins(sql, tokens);
}

// Each ROWNUM conjunct becomes "1=1", so the rest of the WHERE stays valid, and each SELECT gets
// one LIMIT holding the smallest of its limits: "SELECT * FROM t WHERE ROWNUM <= 10 AND ROWNUM <
// 5" becomes "SELECT * FROM t WHERE 1=1 AND 1=1 LIMIT 4".
QString RewriteOraRownum(const QString &sql)
{
    const Shape sh(sql);
    QList<Edit> edits;
    QHash<int, long long> limits; // the SELECT token of a level -> its limit
    QHash<int, int> limitPos;
    for (int i = 0; i < sh.Size(); ++i) {
        if (!sh.IsWord(i, W_ROWNUM)) continue;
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
            // RownumLimit has already checked that the conjunct is exactly three tokens, so ROWNUM
            // through the number is replaced.
            edits.append({sh.At(i).Pos, sh.End(i + 2) - sh.At(i).Pos, QStringLiteral("1=1")});
            const auto it = limits.find(lv.Select);
            limits[lv.Select] = it == limits.end() ? limit : std::min(*it, limit);
            // The LIMIT goes right after the SELECT's last token, which in a sub-select places it
            // before the closing ")".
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

// A null result means the text needs no step, and `tokens` is then left as it was. Outer joins run
// first on the given tokens; the ROWNUM and arithmetic steps each tokenize the text they get, so
// `tokens` is made again at the end to match the final text.
QString RewriteOraDialect(const QString &sql, QList<Token> &tokens)
{
    const Needs needs = NeedsOf(sql, tokens);
    if (!needs.OuterJoin && !needs.Rownum && !needs.Arithmetic) return {};
    QString text = sql;
    if (needs.OuterJoin) text = OuterJoins(sql, tokens); // keeps `tokens` in step
    if (!needs.Rownum && !needs.Arithmetic) return text;
    if (needs.Rownum) text = RewriteOraRownum(text);
    if (needs.Arithmetic) text = RewriteOraDateArithmetic(text);
    tokens = Tokenize(text);
    return text;
}
