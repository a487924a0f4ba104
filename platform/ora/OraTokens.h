#pragma once
// The tokens of an Oracle-dialect SQL text, shared by the translation steps of
// this layer (not installed for other layers).

#include <QList>
#include <QString>

enum class TokKind { Space, Comment, String, QuotedIdent, Ident, Number, Param, Macro, Punct };

struct Token {
    TokKind Kind;
    int Pos;
    int Len;
    QString Name; // Param, Macro: the name; Ident: the text
    bool Open = false; // a literal, quoted name or block comment that the text never closes
};

// Splits a text into tokens; unterminated literals and comments run to the end.
QList<Token> Tokenize(const QString &s);
