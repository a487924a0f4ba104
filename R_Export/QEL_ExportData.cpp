// The QEL_ExportData plug-in: its one service, the data exports.

#include "uQEL_ExportData.h"

#include "uCaptionGroups.h"
#include "uServiceFrame.h"

namespace {

const char *const ServiceIds[] = {"1DE4F4B5-E4C3-4377-B333-850FB8ACA719", nullptr};
const TServiceAttrRecord ServiceAttrs[] = {{"Экспорт данных (Qel)", "Экспорт данных (Qel)", "ICON1"}};
const TServiceTable ServiceTable{ServiceIds, ServiceAttrs, "QEL_ExportData"};

// The library carries the caption keys of the export key set.
struct TLibraryLife {
    TLibraryLife() { SetCaptionKeySet(TCaptionKeySet::ExportData); }
};
const TLibraryLife kLibraryLife;

} // namespace

QEL_SERVICE_FRAME(ServiceTable, TfmQEL_ExportData)
