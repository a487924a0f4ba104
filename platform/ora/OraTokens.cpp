#include "ora/OraTokens.h"

#include <QStringList>

namespace {

bool IsIdentStart(QChar c) { return c.isLetter() || c == u'_'; }
bool IsIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

} // namespace

QList<Token> Tokenize(const QString &s)
{
    const int n = s.size();
    // At most one token per character: written in place, cut to size at the end.
    QList<Token> out(n + 1, Token{TokKind::Space, 0, 0, {}});
    Token *next = out.data();
    const QStringView v(s);
    int i = 0;
    while (i < n) {
        const int start = i;
        const QChar c = s[i];
        if (c.isSpace()) {
            while (i < n && s[i].isSpace()) ++i;
            *next++ = Token{TokKind::Space, start, i - start, {}};
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            while (i < n && s[i] != u'\n') ++i;
            *next++ = Token{TokKind::Comment, start, i - start, {}};
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const int end = s.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            *next++ = Token{TokKind::Comment, start, i - start, {}, end < 0};
        } else if (c == u'\'' || c == u'"') {
            ++i;
            bool open = true;
            while (i < n) {
                if (s[i] == c) {
                    if (i + 1 < n && s[i + 1] == c) { i += 2; continue; }
                    ++i;
                    open = false;
                    break;
                }
                ++i;
            }
            *next++ = Token{c == u'\'' ? TokKind::String : TokKind::QuotedIdent, start, i - start, {}, open};
        } else if (IsIdentStart(c)) {
            while (i < n && IsIdentChar(s[i])) ++i;
            *next++ = Token{TokKind::Ident, start, i - start, v.mid(start, i - start)};
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            while (i < n && (s[i].isDigit() || s[i] == u'.')) ++i;
            if (i < n && (s[i] == u'e' || s[i] == u'E')) {
                int j = i + 1;
                if (j < n && (s[j] == u'+' || s[j] == u'-')) ++j;
                if (j < n && s[j].isDigit()) {
                    i = j;
                    while (i < n && s[i].isDigit()) ++i;
                }
            }
            *next++ = Token{TokKind::Number, start, i - start, {}};
        } else if (c == u':' && !(i + 1 < n && s[i + 1] == u'=')) {
            int j = i + 1;
            while (j < n && (s[j] == u' ' || s[j] == u'\t')) ++j;
            if (j < n && (IsIdentStart(s[j]) || s[j].isDigit())) {
                int k = j;
                while (k < n && IsIdentChar(s[k])) ++k;
                *next++ = Token{TokKind::Param, start, k - start, v.mid(j, k - j)};
                i = k;
            } else {
                ++i;
                *next++ = Token{TokKind::Punct, start, 1, {}};
            }
        } else if (c == u'&' && i + 1 < n && IsIdentStart(s[i + 1])) {
            int k = i + 1;
            while (k < n && (s[k].isLetterOrNumber() || s[k] == u'_' || s[k] == u'$' || s[k] == u'#')) ++k;
            *next++ = Token{TokKind::Macro, start, k - start, v.mid(i + 1, k - i - 1)};
            i = k;
        } else if (c == u'?') {
            ++i;
            while (i < n && s[i].isDigit()) ++i;
            *next++ = Token{TokKind::Param, start, i - start, {}};
        } else {
            const QChar d = i + 1 < n ? s[i + 1] : QChar();
            const bool pair = (d == u'=' && (c == u'<' || c == u'>' || c == u'!' || c == u':'))
                              || (c == u'<' && d == u'>') || (c == u'|' && d == u'|') || (c == u'=' && d == u'>');
            i += pair ? 2 : 1;
            *next++ = Token{TokKind::Punct, start, i - start, {}};
        }
    }
    out.resize(next - out.data());
    return out;
}

