#pragma once
// Input label checks for GoogleTest programs (link qel_vcl_testing).
//
// Every visible input a user types into or chooses from (edits, number and
// date edits, combo boxes, memos, the outside library's pickers) says what it
// takes, by a caption that is drawn: a label names it as
// its buddy (TLabel::SetFocusControl, QLabel::setBuddy), or a caption (a
// label, a check box or a radio button with a text) is the control placed
// just before it or before its row's inputs, left of them or above them, or
// it is the only input of a group box with a caption. The parts of a
// compound control (owned by a control, not by a window) are named by that
// control's own look. Check boxes, radio buttons and
// buttons carry their own captions and are no inputs here; the editors of a
// grid's cells are the grid's.
//
//     ExpectEveryInputLabelled(form);

#include <QStringList>

class QWidget;
class TControl;

// One line per visible input without a label: "<name>: no label".
QStringList UnlabelledInputs(QWidget *window);

void ExpectEveryInputLabelled(QWidget *window);
void ExpectEveryInputLabelled(TControl *window);
