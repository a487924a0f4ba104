#pragma once
// The common part of turnover by clients, in total and by service: each item
// runs the selected clients' procedure and, on request, the emitent's other
// clients' procedure as a second pass; the rows of both passes, a placeholder
// for an item without any, the client's address and phone line, the legend.

#include "uEXLBaseQelRep_POS.h"

class TEXLReport;
class TEXLReportBand;
class TOraStoredProc;
class TWorksheet;
struct TCellRef;

class TEXLQelRep_ClientsBase : public TEXLBaseQelRep_POS {
    Q_OBJECT
public:
    using TEXLBaseQelRep_POS::TEXLBaseQelRep_POS;

    void Init() override;
    void AddCaptionGroups() override;
    bool ProcessItem(TDBItem *item) override;
    TCustomOraQuery *GetMainProc() override;
    void AddLegendFlags() override;
    void ReadOptions() override;
    void GetLegendLines(QStringList &lines) override;
    void FillDS_Pos(TDBItem *item) override;
    void FillDS_GrPos(TDBItem *item) override;

    // --- options ---
    bool FAllowNullPOS = false;
    bool FTotalOfNotSelClient = false;
    bool FShowTrnCount = false;
    bool FClientInfo = false;

    TEXLReport *ExlRep = nullptr;
    TOraStoredProc *SP_Clients = nullptr;
    TOraStoredProc *SP_NotSelClients = nullptr;

protected:
    struct TLayout {
        QString Sheet;
        QString ClientsProc;
        QString ClientsComponent;
        QString NotSelProc;
        QString NotSelComponent;
        bool Services = false;
    };
    virtual TLayout Layout() const = 0;
    virtual void DefineFieldsAndBands() = 0;

    void CreateComponents() override;

    TOraStoredProc *FCurProc = nullptr;

    // "[id] name" for a client, the name alone for a line without a client.
    static QString ClientCaption(const QVariant &clientId, const QString &name);

private:
    void Fill(TDBItem *item);
    bool NotSelPass() const { return FTotalOfNotSelClient && FCurProc == SP_NotSelClients; }
    int ProcParamInt(const QString &name) const;

    // Rows the current item has added over its passes.
    int FItemRows = 0;
};
