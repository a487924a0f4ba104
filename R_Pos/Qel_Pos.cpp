// The Qel_Pos plug-in: its one service, the point-of-service reports.

#include "uFrm_Pos.h"

#include "ConvertUnit.h"
#include "uServiceFrame.h"

namespace {

const char *const ServiceIds[] = {"22334C9C-0ECB-4556-B1E9-114E8412406A", nullptr};
const TServiceAttrRecord ServiceAttrs[] = {{"Отчеты по TO (Qel)", "Отчеты по TO (Qel)", "ICON1"}};
const TServiceTable ServiceTable{ServiceIds, ServiceAttrs, "Qel_Pos"};

// The amounts-in-words unit is part of this plug-in: loading it makes the short
// date format four-digit (the unit's initialisation).
__attribute__((used)) void (*const kAmountsInWords)() = &ForceFourDigitYear;

} // namespace

QEL_SERVICE_FRAME(ServiceTable, TFrm_Pos)
