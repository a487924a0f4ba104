#pragma once
// The no-clipping check of a report window in every output mode its settings
// panel allows: each mode shows its own settings rows, and each is checked as a
// view of its own ("mode0", "mode1", "mode2").

#include "OvxComponents/ReportSettings.h"
#include "vcl/testing/WindowChecks.h"

inline void ExpectNothingClippedInEveryMode(TControl *window, TReportSettings *settings)
{
    for (int mode : {rmdPreview, rmdSave, rmdByEmail}) {
        if (!settings->ModeAllowed(mode))
            continue;
        settings->SetMode(mode);
        ExpectNothingClipped(window, QStringLiteral("mode%1").arg(mode));
    }
}
