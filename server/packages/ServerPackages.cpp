/*
 * Fills the process-wide procedure registry: first the session setup, temp objects and mark
 * tables, then each package's procedures. A namespace-scope initializer calls this when the
 * library loads.
 */
#include "server/ServerPackages.h"

#include "server/ServerSchema.h"
#include "server/SqlStatement.h"
#include "server/packages/PackageUtil.h"

namespace ServerPkg {

void RegisterSessionObjects()
{
    auto &r = TOraProcRegistry::Instance();
    // The setup callback receives the call and creates the session objects on that call's database
    // handle. The loops below register temp objects and tables by name only.
    r.RegisterSessionSetup([](TOraCall &call) { CreateSessionObjects(call.Db()); });
    for (const QString &name : TempObjectNames())
        r.RegisterTempObject(name);
    for (const QString &name : ServerMarkTableNames())
        r.RegisterSchemaTable(name);
}

} // namespace ServerPkg

void RegisterServerPackages()
{
    // A function-local static runs the lambda once per process, so every later call, the load-time
    // one included, registers nothing a second time.
    static const bool registered = [] {
        ServerPkg::RegisterSessionObjects();
        ServerPkg::RegisterTempSelectPack();
        ServerPkg::RegisterQelReportTempPack();
        ServerPkg::RegisterParamPacks();
        ServerPkg::RegisterPosReportPacks();
        ServerPkg::RegisterPosBalancePacks();
        ServerPkg::RegisterPosClientPacks();
        ServerPkg::RegisterPosLinePacks();
        ServerPkg::RegisterPosBonusPacks();
        ServerPkg::RegisterPosActPacks();
        ServerPkg::RegisterPosWorkLinePacks();
        ServerPkg::RegisterPosAgentPacks();
        ServerPkg::RegisterPickerPacks();
        ServerPkg::RegisterQelClientPacks();
        ServerPkg::RegisterCardReportPacks();
        ServerPkg::RegisterQelExportDataPack();
        return true;
    }();
    (void)registered;
}

namespace {
// Loading the library fills the registry, so that every process that opens a
// session on the server finds the packages.
const bool kRegisteredOnLoad = (RegisterServerPackages(), true);
} // namespace
