#pragma once
// A stand-in for the client main window: the report parameters, declared as
// the window declares them, and the client-information mask.

#include "uAmountMainFormInt.h"
#include "uParams.h"
#include "uQelAmnt_ComRepParams.h"

#include <QObject>

class TFakeAmountWindow : public QObject, public IAmountMainForm {
public:
    TFakeAmountWindow()
    {
        RepParamsCreate(this);
        for (const char *name : {"SUMAmount", "SRVDetail", "SRVTotal"})
            Params.ParamByName(QLatin1String(name))->SetAsBoolean(false);
    }
    TMyParams *RepParams() override { return &Params; }
    int GetClientInfoMask() override { return Mask; }

    TMyParams Params;
    int Mask = 0;
};
