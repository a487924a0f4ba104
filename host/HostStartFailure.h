#pragma once
// A start of the console that fails (a mistyped --db, a database that will not
// open): the reason goes to standard error, and, when the program runs on a
// display, into a box in the user's language, since a user who starts it
// from the desktop's menu never sees standard error.

#include <QString>

#include <exception>

class QTextStream;

// True when the application shows its windows on a screen (not the offscreen
// or minimal platform of scripted runs and listings).
bool StartsOnADisplay();

// The failure in the user's language, for the box.
QString StartFailureText(const std::exception &e);

// Writes "qel-console: <reason>" to err; with withBox, also shows the user's
// text in an error box.
void ReportStartFailure(const std::exception &e, bool withBox, QTextStream &err);
