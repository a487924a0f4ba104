#pragma once
// Forces whether the program folder counts as writable for a scope; the file
// system answers again afterwards.

#include "rtl/UserFolders.h"

class THostDirAccessScope {
public:
    explicit THostDirAccessScope(THostDirAccess access) { SetHostDirAccess(access); }
    ~THostDirAccessScope() { SetHostDirAccess(THostDirAccess::Probe); }
    THostDirAccessScope(const THostDirAccessScope &) = delete;
    THostDirAccessScope &operator=(const THostDirAccessScope &) = delete;
};
