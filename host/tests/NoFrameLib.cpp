// A test library that exports only one of the frame functions: the host
// must not keep it.
#include "HostContract/QelHostContract.h"

namespace {
const char *const ServiceIds[] = {"00000000-0000-0000-0000-000000000000", nullptr};
}

extern "C" __attribute__((visibility("default"))) const char *const *GetServiceList()
{
    return ServiceIds;
}
