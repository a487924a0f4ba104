#pragma once
// Building a report workbook into a file through the temporary report
// folder, so that a target in a slow or network folder receives one
// finished file.

#include "rtl/SafeFile.h"

#include <QString>

class TEXLReport;

// Builds the report into a new owner-only file of this process's own folder
// in tempFolder (".xlsm" when the target is macro-enabled, else ".xlsx"; the
// folder is shared by every console of one program folder, see
// rtl/RunFolder.h) and moves exactly that file to target, replacing an
// existing one only with the whole new file (across file systems through a
// flushed copy beside the target). The saved file gets the mode of any new
// file. A failed move raises an exception naming both files and the system's
// reason; the target is left as it was and the built file is removed.
//
// With nextNewName the report is a new file: it takes target only while
// nothing exists under it, else the name nextNewName answers (asked again
// while names are taken); nothing is replaced, and a name that cannot be
// taken raises with the reason. Answers the name the report took.
QString BuildToFile(TEXLReport *report, const QString &target, const QString &tempFolder,
                    const TNameChooser &nextNewName = {});
