// The Qel_Cards plug-in: its one service, the card reports.

#include "uFrm_Cards.h"

#include "uFormRepositSettings.h"
#include "uServiceFrame.h"

namespace {

const char *const ServiceIds[] = {"0EF61559-3F5C-47D1-8B69-6641EC49CD58", nullptr};
const TServiceAttrRecord ServiceAttrs[] = {{"Отчеты по картам (Qel)", "Отчеты по картам (Qel)", "ICON1"}};
const TServiceTable ServiceTable{ServiceIds, ServiceAttrs, "Qel_Cards"};

// The card plug-in uses the plain file functions (new names through the form
// library, no copies of queued files, the shorter mail sender).
const bool kSettings = [] {
    FormRepositSettings().FileFunctions = TFileFunctions::Plain;
    return true;
}();

} // namespace

QEL_SERVICE_FRAME(ServiceTable, TFrm_Cards)
