#include "uAmountAccess.h"

#include "Pelmora/Pelmora.h"
#include "rtl/Format.h"
#include "uComFunctions.h"

#include "HostContract/QelHostContract.h"

namespace {

const char *const kServiceIds[] = {kAmountServiceId, nullptr};

// Editing a client's e-mail addresses, in the one service. The host reads the
// table and its texts and never frees them.
const AccessRight kServiceAccessTable[] = {
    {1, kServiceIds, "Редактирование эл.адреса клиента"},
    {-1, nullptr, nullptr},
};

} // namespace

const char *const *AmountServiceIds()
{
    return kServiceIds;
}

const AccessRight *AmountAccessList(const char *serviceId)
{
    const QString id = serviceId ? QString::fromUtf8(serviceId) : QString();
    if (serviceId && id.compare(QLatin1String(kAmountServiceId), Qt::CaseInsensitive) == 0)
        return kServiceAccessTable;
    ShowMessageBox(nullptr, Format(ResStr(rstr_fmtmsg_ServiceIsNotFound), {id}), QString(), 3);
    return nullptr;
}
