#pragma once
// Tool button checks for GoogleTest programs (link qel_vcl_testing).
//
// Every visible tool button of a window (tool bar buttons, speed buttons,
// navigator buttons: each QToolButton in view) shows a glyph or a text, and
// says what it does in a tool tip; so does every push button whose caption
// holds no letter:
//
//     ExpectEveryToolButtonShown(form);

#include <QStringList>

class QWidget;
class TControl;

// One line per visible tool button that shows neither an icon nor a text,
// or has no tool tip: "<name>: no glyph and no text" / "<name>: no tool tip".
QStringList BlankToolButtons(QWidget *window);
// One line per visible push button whose caption holds no letter ("<", "...",
// an image alone) and that has no tool tip: "<name>: no tool tip".
QStringList UntippedSymbolButtons(QWidget *window);

void ExpectEveryToolButtonShown(QWidget *window);
void ExpectEveryToolButtonShown(TControl *window);
