#pragma once
// The exports of ComDBForm_QEL.so, the suite's selection library. Plug-ins
// link the library; the parameters module is reached through
// _GetIntParamDM (see uParamDMInt.h for the caller's side).

#include "uParamDMInt.h"
#include "uPickerExports.h"

#define QEL_COMDBFORM_EXPORT __attribute__((visibility("default")))

class TOraSession;

inline constexpr const char *ComDBFormLibraryName = "ComDBForm_QEL.so";

extern "C" {
// The process's parameters module for Session and Shema (cached; see
// CachedGetIntParamDM). *ParamDM gets a reference of its own, or nullptr.
QEL_COMDBFORM_EXPORT bool _GetIntParamDM(IParamDM **ParamDM, TOraSession *Session, const QString &Shema);
// The library's own service identifier: a static array of one entry and a
// terminating nullptr, owned by the library.
QEL_COMDBFORM_EXPORT const char *const *GetServiceList();
}

// Shows the error box when the library's file is not named ComDBForm_QEL.so
// (the file name, without folder, compared without letter case).
void CheckOwnFileName();
