#pragma once
// The private folder of this process's temporary workbooks (a shown report, a
// grid report): "<system temporary folder>/qel-<user id>/run-XXXXXX", the
// user's folder of mode 0700 and this process's folder of mode 0700 inside
// it. A process holds a lock on its own folder while it runs; the folders of
// processes that have ended are removed when the next process loads this
// library, so a shown workbook lives until the program's next start.

#include <QString>

// This process's folder, made at the first call, without a trailing "/".
// EInOutError naming the folder and the reason when it cannot be made, or
// when the user's folder is not a private folder of this user.
QString PrivateTempFolder();

// A new owner-only (0600) empty file with an unpredictable name
// "<stem>-<random><suffix>" in PrivateTempFolder(); suffix with its dot.
// EInOutError with the reason when it cannot be made.
QString NewPrivateTempFile(const QString &stem, const QString &suffix);

// Removes the folders that ended processes left in the user's folder (the
// running processes' folders stay). Never raises.
void RemoveTempLeftovers();
