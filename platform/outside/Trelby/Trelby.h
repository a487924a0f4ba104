#pragma once
// Trelby, the debug-options library (Trelby.so): two switches (debugging on,
// stop before each e-mailed report) and the options dialog. Callers load it
// by full path from the host executable's folder and look the procedures up
// by these names; without the library every answer is "no".

#define TRELBY_EXPORT __attribute__((visibility("default")))

inline constexpr const char *TrelbyFileName = "Trelby.so";

// Answers of the options dialog through resultCode.
enum TTrelbyResult { trContinue = 1, trSkipReport = 2 };

extern "C" {
using TrelbyCnfDebugOptionsExtProc = bool (*)(int &resultCode);
using TrelbyIsEnableProc = bool (*)();
using TrelbyIsBeforeReportProc = bool (*)();
using TrelbySetIsEnableProc = void (*)(bool);
using TrelbySetIsBeforeReportProc = void (*)(bool);

// The options dialog (form TrelbyOptionsForm): the two switches, "Continue"
// (true, code 1), "Skip this report" (true, code 2) and Cancel (false, code 0).
TRELBY_EXPORT bool _CnfDebugOptionsExt(int &resultCode);
TRELBY_EXPORT bool _TrelbyIsEnable();
TRELBY_EXPORT bool _TrelbyIsBeforeReport();
TRELBY_EXPORT void _SetTrelbyIsEnable(bool enable);
TRELBY_EXPORT void _SetTrelbyIsBeforeReport(bool beforeReport);
}
