#pragma once
// The grid report: the visible fields and the rows of a data set (and, under
// each of its rows, the rows of a detail data set) written into a workbook,
// saved in the temporary folder and shown through the workbook show hook.

#include <QString>

class TDataSet;
class TWorkbook;

// Fills a new workbook; returns it (the caller owns it).
TWorkbook *BuildGridReportWorkbook(TDataSet *master, TDataSet *detail, const QString &masterHint,
                                   const QString &detailHint, const QString &title);

// Builds, saves and shows; returns the file name.
QString RunGridReport(TDataSet *master, TDataSet *detail, const QString &masterHint, const QString &detailHint,
                      const QString &title);
