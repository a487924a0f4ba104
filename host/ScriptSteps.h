#pragma once
// The scripted runs of the console: one step a line, a verb and its words.
// Blank lines and lines starting with "#" are skipped; a word in double
// quotes may hold blanks ("Оборот по услугам"), and "" inside quotes stands
// for one double-quote character.

#include "rtl/Exception.h"

#include <QString>
#include <QStringList>

#include <vector>

QEL_EXCEPTION_CLASS(EScriptError, Exception);

struct TScriptStep {
    int Line = 0;     // from 1
    QString Text;     // the line as written, trimmed
    QString Verb;     // lower case
    QStringList Args; // the words after the verb, quotes removed
    // "line 4 'tick all'": how failures name the step.
    QString Where() const;
};

// Splits one line into words; raises EScriptError on an unclosed quote.
QStringList SplitScriptWords(const QString &line);

// Parses a whole script. Every verb must be known and take the number of
// words it needs; errors name the line.
std::vector<TScriptStep> ParseScript(const QString &text);

// Reads and parses a script file (UTF-8).
std::vector<TScriptStep> LoadScript(const QString &fileName);
