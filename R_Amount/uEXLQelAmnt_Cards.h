/*
 * Declares the card report modules. An abstract list base owns the card procedure and the report,
 * and leaves the sort column, sheet name and band layout to its two subclasses. Two standalone
 * modules cover unpresented cards and activity. Each module's report and procedure pointers stay
 * null until CreateComponents, and GetMainProc returns the procedure pointer.
 */
#pragma once
// The client's cards rather than their turnover: the card list by card number
// or grouped by bonus scheme, the cards not presented for servicing in the
// period, and three activity counts per client.

#include "uEXLBaseQelRep_Amount.h"

class TEXLReport;
class TOraStoredProc;
class TWorksheet;

// The card lists share their fields and procedure; the order and the sheet differ.
class TEXLQelAmnt_CardsBase_List : public TEXLBaseQelRep_Amount {
    Q_OBJECT
public:
    using TEXLBaseQelRep_Amount::TEXLBaseQelRep_Amount;

    // Passed to the procedure as the ORDERBY parameter.
    virtual QString OrderBy() const = 0;
    // Used both when the report is made and again in Init.
    virtual QString SheetName() const = 0;

    void Init() override;
    void AddCaptionGroups() override;
    TCustomOraQuery *GetMainProc() override;
    void ReadOptions() override;
    void SetItemParams(TDBItem *item) override;
    bool FillItemData(TDBItem *item) override;

    // Made in CreateComponents before AddBands is called.
    TEXLReport *ExlRep = nullptr;
    TOraStoredProc *SP_GET_CLIENT_CARDS = nullptr;

protected:
    void CreateComponents() override;
    // Called from CreateComponents once ExlRep exists. It must add every band of the sheet,
    // including the paired group footers.
    virtual void AddBands() = 0;
};

class TEXLQelAmnt_Cards_Number : public TEXLQelAmnt_CardsBase_List {
    Q_OBJECT
public:
    using TEXLQelAmnt_CardsBase_List::TEXLQelAmnt_CardsBase_List;
    // Also a DS field name, so the procedure sorts by the same column the report shows.
    QString OrderBy() const override { return QStringLiteral("GRAPH_NUM"); }
    QString SheetName() const override { return QStringLiteral("Cards_Number"); }

protected:
    void AddBands() override;
};

class TEXLQelAmnt_Cards_Schemes : public TEXLQelAmnt_CardsBase_List {
    Q_OBJECT
public:
    using TEXLQelAmnt_CardsBase_List::TEXLQelAmnt_CardsBase_List;
    // The same column drives the inner group of the scheme layout.
    QString OrderBy() const override { return QStringLiteral("QEL_TYPE"); }
    QString SheetName() const override { return QStringLiteral("Cards_Schemes"); }

protected:
    void AddBands() override;
};

class TEXLQelAmnt_UselessCards : public TEXLBaseQelRep_Amount {
    Q_OBJECT
public:
    using TEXLBaseQelRep_Amount::TEXLBaseQelRep_Amount;

    void Init() override;
    void AddCaptionGroups() override;
    TCustomOraQuery *GetMainProc() override;
    void ReadOptions() override;
    bool FillItemData(TDBItem *item) override;

    TEXLReport *ExlRep = nullptr;
    TOraStoredProc *SP_GET_CLIENT_NOTCARD = nullptr;

protected:
    void CreateComponents() override;
};

class TdmEXLQelAmnt_Activity_Cards : public TEXLBaseQelRep_Amount {
    Q_OBJECT
public:
    using TEXLBaseQelRep_Amount::TEXLBaseQelRep_Amount;

    void Init() override;
    void AddCaptionGroups() override;
    TCustomOraQuery *GetMainProc() override;
    void ReadOptions() override;
    bool FillItemData(TDBItem *item) override;
    void DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount) override;

    TEXLReport *ExlRep = nullptr;
    TOraStoredProc *ospActivity_Cards = nullptr;

protected:
    void CreateComponents() override;
};
