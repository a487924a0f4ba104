#pragma once
// Building a report workbook into a file through the temporary report
// folder, so that a target in a slow or network folder receives one
// finished file.

#include <QString>

class TEXLReport;

// Builds the report into a new unique file of tempFolder (".xlsm" when the
// target is macro-enabled, else ".xlsx") and moves exactly that file to
// target, replacing an existing one. A failed move raises an exception
// naming both files; the built file then stays in tempFolder.
void BuildToFile(TEXLReport *report, const QString &target, const QString &tempFolder);
