/*
 * Extends the project level's registration with one server group of firm details and currency. The
 * group is read through ReadFirmParam after BeforeFirmParams runs, and written through
 * WriteFirmParam.
 */
#include "uBase_ParamsDMOfFenmarProject.h"

void TBase_ParamsDMOfFenmarProject::RegisterDeclarations()
{
    TBase_ParamsDMOfProject::RegisterDeclarations();
    m_firmGroupFlags = GetFirmGroupFlags();
    // Only bit 1 of the firm flags chooses the firm group; with it clear, only the project level's
    // groups are registered.
    if (!(m_firmGroupFlags & 1))
        return;
    const auto firm = [this](const char *name, TMyParamType type) {
        return TParamDeclare{QLatin1String(name), type,
                             [this](TMyParamType t, const QString &n, QVariant &value) { ReadFirmParam(t, n, value); },
                             [this](TMyParam &param) { WriteFirmParam(param); }};
    };
    AddServerGroup({firm("FIRM_ID", ptFloat), firm("FIRM_NAME", ptString), firm("FIRM_INN", ptString),
                    firm("FIRM_OKPO", ptString), firm("FIRM_KPP", ptString), firm("FIRM_ADDRESS", ptString),
                    firm("CURRENCY_MEASURE", ptString), firm("CURRENCY_NAME", ptString)},
                   [this] { BeforeFirmParams(); });
}
