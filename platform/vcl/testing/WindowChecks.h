#pragma once
// Window checks for GoogleTest programs (link qel_vcl_testing).
//
// Every window's test runs the no-clipping check in both user languages:
//
//     ForEachUserLanguage([] {
//         auto form = MakeMyForm();            // build it in the language set
//         ExpectNothingClipped(form.get());    // every text readable
//     });
//
// ExpectNothingClipped fails the test (without stopping it) once per text
// that does not fit where it is shown: captions of labels, buttons, check
// boxes, radio buttons and group boxes, the values of date and number edits,
// the entries of combo boxes, grid column titles and the grid values in view (see ClippedTexts in
// vcl/WindowDriver.h), and once per pair of visible sibling controls drawn
// over each other (OverlappingControls), and once per visible tool button
// without a glyph or a text, or without a tool tip (BlankToolButtons in
// vcl/testing/ToolButtonChecks.h), and once per visible input without a
// label (UnlabelledInputs in vcl/testing/InputLabelChecks.h); in the English
// pass of ForEachUserLanguage also once per text that is not English
// (vcl/testing/LanguageChecks.h). Hidden controls are skipped; a hidden
// window is laid out, not shown. A window the user can maximise (a framed
// top-level window, not a dialog) is checked again at a maximised size,
// 1920 x 1040, and given its size back; the view of its picture then ends
// with "maximised". Check each state that shows other controls (a mode, a
// page) after switching to it.
//
// With QEL_WINDOW_PNG_DIR set, each checked window is also saved there, to
// look at, as <name>[-<page>...][-<view>]-<ru|en>.png: the window's name, the
// current page of every page control in view, the view the test names (an
// output mode, say) and the language; a name met again in the same run gets
// "-2", "-3", ... (scripts/window-pictures.sh takes them all).

#include <QString>

#include <functional>

class QWidget;
class TControl;

// `view` names the state checked when pages alone do not tell it (an output
// mode, a filter); it appears in the failure trace and the picture's name.
void ExpectNothingClipped(QWidget *window, const QString &view = QString());
void ExpectNothingClipped(TControl *window, const QString &view = QString());

// Runs `check` once with Russian and once with English as the user's
// language (the language package's choice, Qt's own texts and, under the C
// locale, the user's formats of dates and numbers: QEL_LANG); the language
// in force before is put back afterwards, also when `check` throws.
// Failures inside carry the language in their trace.
void ForEachUserLanguage(const std::function<void()> &check);
// The user language of the pass running now ("ru" or "en"; "" outside one).
const char *CurrentCheckLanguage();
