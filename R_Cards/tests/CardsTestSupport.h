#pragma once
// A stand-in for the card main window: the report parameters as the window
// declares and resets them on show, and option controls by name.

#include "uCardsMainFormInt.h"
#include "uParams.h"
#include "uQelCrd_ComRepParams.h"

#include "rtl/Exception.h"

#include <QMap>
#include <QObject>

class TFakeCardsWindow : public QObject, public ICardsMainForm {
public:
    TFakeCardsWindow()
    {
        RepParamsCreate(this);
        for (const char *name : {"ISGroup", "SRVTotal", "SRVDetail", "SUMAmount", "BNSDetail"})
            Set(name, false);
        Set("AllowPOSType", QStringLiteral("1"));
        Set("DSCNTRound", 1);
    }
    bool GetIS_Group() override { return Params.ParamByName(QStringLiteral("ISGroup"))->GetAsBoolean(); }
    TMyParams *RepParams() override { return &Params; }
    QVariant ControlValue(const QString &control) const override
    {
        if (!Controls.contains(control))
            throw Exception(QStringLiteral("TFakeCardsWindow.ControlValue: no control ") + control);
        return Controls.value(control);
    }
    void Set(const char *name, const QVariant &value) { Params.ParamByName(QLatin1String(name))->SetValue(value); }
    void SetControl(const char *name, const QVariant &value) { Controls.insert(QLatin1String(name), value); }

    TMyParams Params;
    QMap<QString, QVariant> Controls;
};
