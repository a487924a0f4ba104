/*
 * Looks up a ComDBForm_QEL export by name among symbols loaded in the process, raising an error
 * naming it if absent.
 */
#include "uComDBFormCalls.h"

#include "rtl/Exception.h"

#include <dlfcn.h>

namespace ComDBForm {

void *Export(const char *name)
{
    void *address = dlsym(RTLD_DEFAULT, name);
    if (!address)
        throw Exception(QStringLiteral("ComDBForm_QEL: no export %1").arg(QLatin1String(name)));
    return address;
}

} // namespace ComDBForm
