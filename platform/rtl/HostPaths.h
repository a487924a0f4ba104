#pragma once
// Where things are: the host program's folder, the current folder, the file
// of a loaded library, and file-name helpers. Paths use "/"; the "\"-joined
// paths of the system's own texts go through SlashPath/JoinPath.

#include <QString>

#include <initializer_list>

// The folder of the running host program, without a trailing "/". The
// environment variable QEL_HOST_DIR, when set and not empty, overrides it
// (tests). Otherwise QCoreApplication::applicationDirPath(), or the folder of
// /proc/self/exe when there is no application object.
QString HostExeDir();

// The process's current folder, without a trailing "/".
QString CurrentDir();

// The absolute file of the shared library or program that holds the given
// address (pass the address of a function or object of that module); empty
// when the address belongs to no loaded file.
QString ModuleFilePath(const void *addressInModule);

// Delphi's file-name functions, with "/" as the one delimiter.
QString IncludeTrailingPathDelimiter(const QString &path); // "a" -> "a/"
QString ExtractFilePath(const QString &fileName);          // "a/b.txt" -> "a/"
QString ExtractFileName(const QString &fileName);          // "a/b.txt" -> "b.txt"
QString ExtractFileExt(const QString &fileName);           // "a/b.txt" -> ".txt"; "" when none
QString ChangeFileExt(const QString &fileName, const QString &ext); // ext with its dot, or ""

// A path written with "\" (or "/") delimiters, as "/" path: every "\" becomes
// "/" and repeated delimiters collapse into one ("C:\\x\\" style doubles
// included). A trailing delimiter stays.
QString SlashPath(const QString &path);

// Joins parts with exactly one "/" between them; each part may hold "\" or
// "/" delimiters of its own; empty parts are skipped; a leading "/" of the
// first part and a trailing delimiter of the last part are kept.
// JoinPath({HostExeDir(), "ReportTemplates\\"}) -> "<host>/ReportTemplates/".
QString JoinPath(std::initializer_list<QString> parts);
