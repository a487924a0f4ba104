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
// grid column titles and the grid values in view (see ClippedTexts in
// vcl/TestSupport.h), and once per pair of visible sibling controls drawn
// over each other (OverlappingControls); in the English pass of
// ForEachUserLanguage also once per text that is not English
// (vcl/testing/LanguageChecks.h). Hidden controls are skipped; a hidden window is laid
// out, not shown. Check each state that shows other controls (a mode, a
// page) after switching to it.
//
// With QEL_WINDOW_PNG_DIR set, each checked window is also saved there as
// <objectName>-<ru|en>.png, to look at.

#include <functional>

class QWidget;
class TControl;

void ExpectNothingClipped(QWidget *window);
void ExpectNothingClipped(TControl *window);

// Runs `check` once with Russian and once with English as the user's
// language (the language package's choice and Qt's own texts); the language
// in force before is put back afterwards, also when `check` throws.
// Failures inside carry the language in their trace.
void ForEachUserLanguage(const std::function<void()> &check);
// The user language of the pass running now ("ru" or "en"; "" outside one).
const char *CurrentCheckLanguage();
