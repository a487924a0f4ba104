#pragma once
// Driving windows from outside, as a user would: the console's scripts and
// the tests find components by name, press buttons, fill edits, save a
// window as a PNG image and check that its texts fit; tests also get a Qt
// application for offscreen runs.

#include "vcl/Component.h"

#include <QString>
#include <QStringList>

class QApplication;
class QWidget;
class TControl;

// The running QApplication, made (offscreen unless QT_QPA_PLATFORM says
// otherwise) when there is none.
QApplication *EnsureTestApplication();

// The component of that name anywhere below root; raises EComponentError
// when there is none.
QObject *FindChild(const QObject *root, const QString &name);

template <typename T>
T *FindChildAs(const QObject *root, const QString &name)
{
    QObject *found = FindChild(root, name);
    if (!InheritsFromClassName(found, QString::fromLatin1(T::staticMetaObject.className())))
        throw EComponentError(QStringLiteral("FindChildAs: %1 is a %2, not a %3")
                                  .arg(name, ClassNameOf(found), QString::fromLatin1(T::staticMetaObject.className())));
    return static_cast<T *>(found);
}

// Presses a button, tool button, check box, menu item or action by name, as
// a user click.
void ClickButton(const QObject *root, const QString &name);
// Sets the text of an edit, memo or combo box by name, as typed.
void SetEditText(const QObject *root, const QString &name, const QString &text);

// Renders a window (or any control) into a PNG file; false when it cannot.
bool SaveWindowPng(QWidget *widget, const QString &path);
bool SaveWindowPng(TControl *control, const QString &path);

// The no-clipping check: every text a user reads in the window, that is the
// texts of labels, buttons, check boxes, radio buttons, group boxes, the
// values of date and number edits, the chosen text of combo boxes (every
// entry of a list the user picks from), the column titles of grids and the
// values of their rows in view, is compared with the room the control shows it in
// (its own rectangle cut by every parent), and page tabs with their
// captions. Hidden controls are skipped.
// Hidden windows are laid out first, as showing them would; nothing is shown.
// Returns one line per text that does not fit, naming the control, the text
// and both widths; empty when everything is readable.
// Tests use ExpectNothingClipped (vcl/testing/WindowChecks.h) around it.
QStringList ClippedTexts(QWidget *window);
QStringList ClippedTexts(TControl *window);
// The overlap check: two visible controls side by side under one parent
// (siblings on screen) whose rectangles intersect, one line per pair naming
// both and their parent. The pages of a tab or stacked container are not
// siblings on screen: only the page in view is visible. Hidden windows are
// laid out first. Empty when nothing is drawn over anything else.
QStringList OverlappingControls(QWidget *window);
QStringList OverlappingControls(TControl *window);
// Lays out a window that has not been shown, as showing it would: polished,
// every Qt layout activated from the top down, resize events delivered.
void LayOutHidden(QWidget *window);
