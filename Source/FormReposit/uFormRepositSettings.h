#pragma once
// Per-deliverable choices of the window chain, made once when a deliverable
// loads: the card and client plug-ins use the system's ordinary file
// functions and the form library's file names, keep no running flag of
// their own, make no copies of queued files and start the shorter mail
// sender.

enum class TFileFunctions { LongPath, Plain };

#include <QString>

struct TFormRepositSettings {
    TFileFunctions FileFunctions = TFileFunctions::LongPath;
    // The deliverable's prefix of its Qt resources (":/Qel_Pos/ICON1"):
    // resource names are process-wide, so each deliverable keeps its own.
    QString ResourcePrefix;
};

TFormRepositSettings &FormRepositSettings();
bool UsesPlainFileFunctions();
