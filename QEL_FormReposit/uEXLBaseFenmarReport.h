#pragma once
// The regional report base: the server's currency short name and the digits
// of amounts, currency sums and costs, read when the module is initialised;
// the caption groups of the dictionary; and the link of the formatted
// dictionary entries ("res" + "fmt" + ...) to fields of the builder's data set.

#include "EXLBaseQvComReport.h"

class TEXLBaseFenmarReport : public TEXLBaseQvComReportDM {
    Q_OBJECT
public:
    enum TCaptionAction { caAdd, caRemove };

    using TEXLBaseQvComReportDM::TEXLBaseQvComReportDM;

    void Init() override;
    void AddCaptionGroups() override;
    void FindFormatField(TEXLDictField *entry, TField *&field) override;

    // Makes Mask the set of registered caption groups: drops the groups no
    // longer in it, then adds (and updates) those of Mask.
    void SetCaptionGroups(quint32 mask);
    // Adds or removes the keys of the groups in Mask (sub-switches read from
    // the registered set after its update).
    void ApplyCaptionGroups(quint32 mask, TCaptionAction action);
    quint32 CaptionMask() const { return m_captionMask; }

    // The currency short name from GET_MAIN_MES of Package, or of
    // PC_PARAM_PACK, or "руб"; never fails.
    void ReadCurrency(const QString &package);

private:
    QString RequestParamPack();
    int ReadDigits(const QString &variable);

    quint32 m_captionMask = 0;
};
