#pragma once
// The private folder of this process's temporary workbooks (a shown report, a
// grid report): "<user's folder>/run-XXXXXX", made 0700 and locked by this
// process while it runs.
//
// The user's folder is "<system temporary folder>/qel-<user id>" (mode 0700).
// Any local user may have taken that name first; when it is not a real
// folder of this user that nobody else can enter, the user's folder is
// "$XDG_RUNTIME_DIR/qel-reports" (when that is a private folder of the user)
// or, failing that, "<user's cache folder>/qel-reports/tmp".
//
// The programs remove at their start (RemoveTempLeftovers) the folders that
// ended processes left, once they are a day old: a viewer may still show a
// workbook of a run that has ended.

#include <QString>

// This process's folder, made at the first call, without a trailing "/".
// EInOutError naming the folder and the reason when it cannot be made, or
// when the user's folder is not a private folder of this user.
QString PrivateTempFolder();

// A new owner-only (0600) empty file with an unpredictable name
// "<stem>-<random><suffix>" in PrivateTempFolder(); suffix with its dot.
// EInOutError with the reason when it cannot be made.
QString NewPrivateTempFile(const QString &stem, const QString &suffix);

// Removes the folders that ended processes left in the user's folder more
// than a day ago (the running processes' folders stay); an entry that is not
// a real folder of this user is never followed. Called by the programs at
// their start; never raises.
void RemoveTempLeftovers();
