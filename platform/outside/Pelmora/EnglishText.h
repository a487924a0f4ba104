#pragma once
// The English text the language package has for a Russian text, whatever the
// user's language: the one form of a text that reads the same for a Russian
// and an English user (scripts name reports by it in either language).

#include <QString>

// Empty when the package does not know the text.
QString EnglishTextOf(const QString &russian);
