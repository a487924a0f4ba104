#pragma once
// Building a report workbook into a file through the temporary report
// folder, so that a target in a slow or network folder receives one
// finished file.

#include <QString>

class TEXLReport;

// Builds the report into a new unique file of tempFolder (".xlsm" when the
// target is macro-enabled, else ".xlsx") and moves exactly that file to
// target, replacing an existing one only with the whole new file (across file
// systems through a flushed copy beside the target). A failed move raises an
// exception naming both files and the system's reason; the target is left as
// it was and the built file is removed from tempFolder.
void BuildToFile(TEXLReport *report, const QString &target, const QString &tempFolder);
