#pragma once
// Template sources: one readable text file per sheet, compiled into a
// template workbook at build time (the format is described in
// templates/README.md). The sheet takes the file's name without its
// extension.

#include <QString>
#include <QStringList>

#include <memory>

class TWorkbook;
class TWorksheet;

// Fills `sheet` from source text; `origin` names the source in errors, which
// are EWorkbookError "origin:line: what is wrong".
void ReadTemplateSource(const QString &text, TWorksheet &sheet, const QString &origin);
// One workbook with a sheet per source file, in the order given.
std::unique_ptr<TWorkbook> CompileTemplateSources(const QStringList &files);
