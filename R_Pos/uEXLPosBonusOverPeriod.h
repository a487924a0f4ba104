#pragma once
// Turnover by bonuses: the bonuses added and written off at the chosen points
// of service (or groups) over the period, per service and, on request, per
// card; the bonus moves without a servicing form rows of their own.

#include "uEXLBaseQelRep_POS.h"

class TEXLReport;
class TOraStoredProc;

class TEXLPosBonusOverPeriod : public TEXLBaseQelRep_POS {
    Q_OBJECT
public:
    using TEXLBaseQelRep_POS::TEXLBaseQelRep_POS;

    void Init() override;
    void AddCaptionGroups() override;
    void ReadOptions() override;
    void FillDS_Pos(TDBItem *item) override;
    void FillDS_GrPos(TDBItem *item) override;
    void SetParams_Pos(TDBItem *item) override;
    void SetParams_GrPos(TDBItem *item) override;

    // The service text of a cursor row: its service's name, or for service 0 the
    // written-off text when the row writes bonus off, else the added text.
    static QString ServiceText(int serviceId, const QString &serviceName, double writtenBonus);

    // --- options ---
    bool FCardDetail = false;

    TEXLReport *exlrptMain = nullptr;
    TOraStoredProc *stprocPosBonusOverPeriod = nullptr;

protected:
    void CreateComponents() override;
    void DataModuleCreate() override;

private:
    void exlrptMainBeforeBuild(TEXLReport *report);
    void Fill(TDBItem *item);
};
