#include "ora/OraTokens.h"

#include <QStringList>

namespace {

bool IsIdentStart(QChar c) { return c.isLetter() || c == u'_'; }
bool IsIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

} // namespace

QList<Token> Tokenize(const QString &s)
{
    QList<Token> out;
    const int n = s.size();
    int i = 0;
    while (i < n) {
        const int start = i;
        const QChar c = s[i];
        if (c.isSpace()) {
            while (i < n && s[i].isSpace()) ++i;
            out.append({TokKind::Space, start, i - start, {}});
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            while (i < n && s[i] != u'\n') ++i;
            out.append({TokKind::Comment, start, i - start, {}});
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const int end = s.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            out.append({TokKind::Comment, start, i - start, {}, end < 0});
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
            out.append({c == u'\'' ? TokKind::String : TokKind::QuotedIdent, start, i - start, {}, open});
        } else if (IsIdentStart(c)) {
            while (i < n && IsIdentChar(s[i])) ++i;
            out.append({TokKind::Ident, start, i - start, s.mid(start, i - start)});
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
            out.append({TokKind::Number, start, i - start, {}});
        } else if (c == u':' && !(i + 1 < n && s[i + 1] == u'=')) {
            int j = i + 1;
            while (j < n && (s[j] == u' ' || s[j] == u'\t')) ++j;
            if (j < n && (IsIdentStart(s[j]) || s[j].isDigit())) {
                int k = j;
                while (k < n && IsIdentChar(s[k])) ++k;
                out.append({TokKind::Param, start, k - start, s.mid(j, k - j)});
                i = k;
            } else {
                ++i;
                out.append({TokKind::Punct, start, 1, {}});
            }
        } else if (c == u'&' && i + 1 < n && IsIdentStart(s[i + 1])) {
            int k = i + 1;
            while (k < n && (s[k].isLetterOrNumber() || s[k] == u'_' || s[k] == u'$' || s[k] == u'#')) ++k;
            out.append({TokKind::Macro, start, k - start, s.mid(i + 1, k - i - 1)});
            i = k;
        } else if (c == u'?') {
            ++i;
            while (i < n && s[i].isDigit()) ++i;
            out.append({TokKind::Param, start, i - start, {}});
        } else {
            static const QStringList two = {QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
                                            QStringLiteral("!="), QStringLiteral("||"), QStringLiteral(":="),
                                            QStringLiteral("=>")};
            const QString pair = s.mid(i, 2);
            i += two.contains(pair) ? 2 : 1;
            out.append({TokKind::Punct, start, i - start, {}});
        }
    }
    return out;
}

