// A test deliverable whose window is the service main window base itself:
// the real console check and handshake, the host callback and the command
// interface, opened through the frame.

#include "uMainBaseForm.h"
#include "uServiceFrame.h"

namespace {

const char *const ServiceIds[] = {"6A0C3F51-2B7E-4D0A-9C11-0E5F3D2A7B03", nullptr};
const TServiceAttrRecord ServiceAttrs[] = {{"Главное окно", "Главное окно", "ICON1"}};
const TServiceTable ServiceTable{ServiceIds, ServiceAttrs, "QelTestMain"};

class TTestMainForm : public TMainBaseForm {
public:
    using TMainBaseForm::TMainBaseForm;
};

} // namespace

QEL_SERVICE_FRAME(ServiceTable, TTestMainForm)
