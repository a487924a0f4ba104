#pragma once
// Bindings to Trelby, the debug-options library. Loaded on first use by its
// full path in the host executable's folder and never freed. Without the
// library the functions answer false and the procedures do nothing, silently;
// with the library but without a procedure a plain message says so.

namespace uTrelbyInt {
// Whether Trelby.so is loaded (tries to load it while it is not).
bool LoadTrelby();
} // namespace uTrelbyInt

// The debug-options dialog; resultCode 2 asks to skip the e-mailed report.
bool CnfDebugOptionsExt(int &resultCode);
bool TrelbyIsEnable();
bool TrelbyIsBeforeReport();
void SetTrelbyIsEnable(bool enable);
void SetTrelbyIsBeforeReport(bool beforeReport);
