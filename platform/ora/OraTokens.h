#pragma once
// The tokens of an Oracle-dialect SQL text, shared by the translation steps of
// this layer (not installed for other layers).

#include <QList>
#include <QString>
#include <QStringView>

enum class TokKind { Space, Comment, String, QuotedIdent, Ident, Number, Param, Macro, Punct };

struct Token {
    TokKind Kind;
    int Pos;
    int Len;
    QStringView Name; // Param, Macro: the name; Ident: the text (a view into the tokenized text)
    bool Open = false; // a literal, quoted name or block comment that the text never closes
};

Q_DECLARE_TYPEINFO(Token, Q_PRIMITIVE_TYPE);

// Splits a text into tokens; unterminated literals and comments run to the end.
// The tokens' names point into `s`, which must outlive them.
QList<Token> Tokenize(const QString &s);

// True when `name` is the word `upper` (ASCII letters, digits and "_"), without regard to case.
inline bool IsOraWord(QStringView name, const char *upper)
{
    qsizetype i = 0;
    for (; upper[i]; ++i) {
        if (i >= name.size()) return false;
        char16_t c = name[i].unicode();
        if (c >= u'a' && c <= u'z') c = char16_t(c - (u'a' - u'A'));
        if (c != char16_t(upper[i])) return false;
    }
    return i == name.size();
}
