#pragma once
// The agent report: for one group of points of service (the agent, a firm that
// runs the group under a contract) the turnover by point of service and
// service, per point of service the agent's fee as a percent of the turnover
// after discount and the tax held in that fee, a per-service summary, the
// totals and the totals in words. Money is summed in exact fixed point.

#include "uEXLBaseQelRep_POS.h"

#include "rtl/Currency.h"

class TClientDataSet;
class TEXLReport;
class TEXLReportBand;
class TOraStoredProc;
class TWorksheet;
struct TCellRef;

class TEXLQelAgent_TurnOver_Services : public TEXLBaseQelRep_POS {
    Q_OBJECT
public:
    using TEXLBaseQelRep_POS::TEXLBaseQelRep_POS;

    void Init() override;
    void AddCaptionGroups() override;
    void Prepare() override;
    TCustomOraQuery *GetMainProc() override;
    void AddLegendFlags() override;
    void ReadOptions() override;
    void SetItemParams(TDBItem *item) override;
    void FillDS_Pos(TDBItem *item) override;
    void FillDS_GrPos(TDBItem *item) override;
    void DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount) override;

    // The server's rounding of a value to `digits` decimals; a failing call
    // rounds locally by the same rule (halves away from zero).
    double ServerRound(double value, int digits);
    // The server's rule, applied here: halves away from zero, a binary value
    // just below a decimal half counting as that half.
    static double RoundLocally(double value, int digits);
    // "(" + the amount in Russian words + ")" under the Russian language group;
    // empty otherwise.
    static QString InWords(TCurrency amount);

    // --- fields ---
    double FAgentPercent = 0;
    double FNDS = 0;
    QString FTitle2;
    bool FUseIBSTrn = false;
    QString FMainServiceName;
    TCurrency FPosSum;
    TCurrency FTotalAfterSum;
    TCurrency FTotalNDSAfterSum;
    TCurrency FTotalAgentSum;
    TCurrency FTotalAgentNDS;

    TClientDataSet *DS_2 = nullptr;
    TEXLReport *ExlRep = nullptr;
    TOraStoredProc *SP_Agent_Pos_Service_Balanse = nullptr;
    TOraStoredProc *ospBankEmitent = nullptr;
    TOraStoredProc *ospGetMainService = nullptr;
    TOraStoredProc *ospGetRound = nullptr;

protected:
    void CreateComponents() override;
    void DataModuleCreate() override;

private:
    void ExlRepBeforeBuild(TEXLReport *report);
    void ExlRepFormatCell(TEXLReport *report, TEXLReportBand *band, const QVariant &value, const TCellRef &cell, int col,
                          int reportRow, int templateRow, TWorksheet *sheet);
    void ClosePointOfService();
    void AddToServiceSummary(TOraStoredProc *cursor);
};
