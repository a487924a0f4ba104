#pragma once
// A stand-in for the point-of-service main window: the mode and the report
// parameters, declared as the window declares them.

#include "uParams.h"
#include "uPosMainFormInt.h"
#include "uQelPOS_ComRepParams.h"

#include <QObject>
#include <QHash>
#include <QSet>
#include <QString>

class TFakePosWindow : public QObject, public IPosMainForm {
public:
    TFakePosWindow()
    {
        RepParamsCreate(this);
        SetGroup(false);
        for (const char *name : {"SRVTotal", "SRVDetail", "SUMAmount", "AllowNullPOS", "BNSDetail", "ShowPercentDiscount"})
            Params.ParamByName(QLatin1String(name))->SetAsBoolean(false);
        Params.ParamByName(QStringLiteral("AllowCRDType"))->SetAsString(QStringLiteral("1"));
        Params.ParamByName(QStringLiteral("AgentPercent"))->SetAsFloat(0.4);
        Params.ParamByName(QStringLiteral("DSCNTRound"))->SetAsInteger(1);
    }
    bool GetIS_Group() override { return m_group; }
    TMyParams *RepParams() override { return &Params; }
    bool CheckBoxChecked(const QString &name) override { return Checked.contains(name); }
    QVariant ControlValue(const QString &name) override { return Values.value(name); }
    void SetGroup(bool group)
    {
        m_group = group;
        Params.ParamByName(QStringLiteral("ISGroup"))->SetAsBoolean(group);
    }
    void Set(const char *name, const QVariant &value) { Params.ParamByName(QLatin1String(name))->SetValue(value); }

    TMyParams Params;
    // The names of the window's check boxes that are checked.
    QSet<QString> Checked;
    // The values of the window's other option controls, by name.
    QHash<QString, QVariant> Values;

private:
    bool m_group = false;
};
