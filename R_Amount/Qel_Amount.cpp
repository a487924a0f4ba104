// The Qel_Amount plug-in: its one service, the client reports, and the table of
// its access rights.

#include "uAmountAccess.h"
#include "uFrm_Amount.h"

#include "uCaptionGroups.h"
#include "uServiceFrame.h"

#include "HostContract/QelHostContract.h"

namespace {

const TServiceAttrRecord ServiceAttrs[] = {{"Отчеты по клиентам (Qel)", "Отчеты по клиентам (Qel)", "ICON1"}};
const TServiceTable ServiceTable{AmountServiceIds(), ServiceAttrs, "Qel_Amount"};

// The client report modules carry the caption keys shared with Qel_Cards.
const bool kKeySetChosen = (SetCaptionKeySet(TCaptionKeySet::CardsAmount), true);

} // namespace

QEL_SERVICE_FRAME(ServiceTable, TFrm_Amount)

extern "C" __attribute__((visibility("default"))) const AccessRight *GetAccessList(const char *serviceId)
{
    return AmountAccessList(serviceId);
}
