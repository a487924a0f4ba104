#pragma once
// The firm level of the parameters module: the firm group (firm details and
// currency), chosen by its own flag byte and read after a hook.

#include "uBase_ParamsDMOfProject.h"

class TBase_ParamsDMOfFenmarProject : public TBase_ParamsDMOfProject {
    Q_OBJECT
public:
    using TBase_ParamsDMOfProject::TBase_ParamsDMOfProject;

    void RegisterDeclarations() override;
    quint8 GetDeclarationFlags() override { return TBase_ParamsDMOfProject::GetDeclarationFlags() | 2; }

    // Bits of the firm level: 1 the firm group.
    virtual quint8 GetFirmGroupFlags() { return 1; }
    // Runs before the firm group is read; nothing here.
    virtual void BeforeFirmParams() {}
    virtual void ReadFirmParam(TMyParamType type, const QString &name, QVariant &value) = 0;
    virtual void WriteFirmParam(TMyParam &) {}

private:
    quint8 m_firmGroupFlags = 0;
};
