#pragma once
// The user-language check for GoogleTest programs (link qel_vcl_testing).
//
// Under an English user every text a window shows a user must be English:
// the window title, the texts of labels, buttons, check boxes and radio
// buttons, group-box titles, the items of combo and list boxes, tab texts,
// grid column titles, tool tips, and the captions and hints of the window's
// actions and menu items. A text fails when it starts with "?" (the mark of
// a text the translation tables lack) or holds a Cyrillic letter.
// Data is left alone: the texts of edits and memos (what the user typed or
// a data set holds) and the cells of grids. Hidden controls are skipped.
//
// ExpectNothingClipped runs the check in its English pass, so every window
// test that checks its windows in both languages checks this too.

#include <QString>
#include <QStringList>

class QWidget;
class TControl;

// The name a check gives a window or control: its component name, else its
// widget's object or class name.
QString CheckedName(const QWidget *widget);

// True when a text a user reads is not in English: it begins with "?" (after
// any leading blanks) or holds a Cyrillic letter.
bool IsUntranslatedText(const QString &text);

// One line per text of the window that is not English, naming the control,
// what the text is (title, item, tool tip, ...) and the text.
QStringList UntranslatedTexts(QWidget *window);

// Tells the check that a control shows data (a client's name, ...): its
// texts are left alone.
void TreatAsData(TControl *control);
void TreatAsData(QWidget *widget);

// Fails the test once per line of UntranslatedTexts.
void ExpectEnglishTexts(QWidget *window);
