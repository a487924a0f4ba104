#pragma once
// Client turnover totalled by service, by card, by card and service, by point
// of service, and by point of service and service. The five modules share one
// shape: a block per client (group 1 on FIELD_FOR_FIND), optionally a second
// group inside it, one main procedure per client whose cursor rows are copied
// into DS between the client's caption and its information fields. Each module
// describes its sheet, bands, procedure and fields in a layout; the card
// modules add their view options.

#include "uEXLBaseQelRep_Amount.h"

#include <QList>

class TEXLReport;
class TEXLReportBand;
class TOraStoredProc;
class TWorksheet;
struct TCellRef;

struct TTurnOverField {
    const char *Name;
    TFieldType Type;
    int Size = 0;
    bool AsInteger = false; // the cursor value read as an integer
};

struct TTurnOverLayout {
    const char *Sheet;
    const char *ProcComponent;
    const char *Proc;
    bool PosClientFields; // ID_CLIENT (float) and CLIENT_FULLNAME 500, else ID_CLIENT_CLOB and 100
    QList<TTurnOverField> Fields;
    int FaxSize;
    const char *Title, *Header1, *Header2, *Header2Field, *Detail, *Footer2, *Footer1, *Summary;
    quint32 CaptionMask;
    quint16 LegendPlus;
    const char *CostRange;
    const char *AmountRange;
    int FlagCol;         // 0: none
    QList<int> FlagRows; // template rows of the flag column
    int QuantityCol;
    bool UsesIbs;
};

class TEXLQelAmnt_TurnOverBase : public TEXLBaseQelRep_Amount {
    Q_OBJECT
public:
    using TEXLBaseQelRep_Amount::TEXLBaseQelRep_Amount;

    virtual const TTurnOverLayout &Layout() const = 0;

    void Init() override;
    void AddCaptionGroups() override;
    void AddLegendFlags() override;
    TCustomOraQuery *GetMainProc() override;
    void ReadOptions() override;
    void SetItemParams(TDBItem *item) override;
    bool FillItemData(TDBItem *item) override;
    void DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount) override;

    bool FUseIBSTrn = false;
    bool FSumAmount = false;
    TEXLReport *ExlRep = nullptr;
    TOraStoredProc *MainProc = nullptr;

protected:
    void CreateComponents() override;
    void DataModuleCreate() override;
    virtual void ExlRepFormatCell(TEXLReport *report, TEXLReportBand *band, const QVariant &value, const TCellRef &cell,
                                  int col, int reportRow, int templateRow, TWorksheet *sheet);
    virtual void ExlRepSetCellValue(TEXLReport *, TEXLReportBand *, int, int, QVariant &) {}

private:
    void ExlRepBeforeBuild(TEXLReport *report);
};

class TEXLQelAmnt_TurnOver_Services : public TEXLQelAmnt_TurnOverBase {
    Q_OBJECT
public:
    using TEXLQelAmnt_TurnOverBase::TEXLQelAmnt_TurnOverBase;
    const TTurnOverLayout &Layout() const override;
};

// The view options of the card reports: the cost on the point of service, the
// discount and the cost after it (columns G, H, I).
class TEXLQelAmnt_CardsBase : public TEXLQelAmnt_TurnOverBase {
    Q_OBJECT
public:
    using TEXLQelAmnt_TurnOverBase::TEXLQelAmnt_TurnOverBase;
    void DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount) override;

    bool FShowCostTO = true;
    bool FShowDiscount = true;
    bool FShowCostDiscount = true;
};

class TEXLQelAmnt_TurnOver_Cards_Services : public TEXLQelAmnt_CardsBase {
    Q_OBJECT
public:
    using TEXLQelAmnt_CardsBase::TEXLQelAmnt_CardsBase;
    const TTurnOverLayout &Layout() const override;

protected:
    void ExlRepSetCellValue(TEXLReport *report, TEXLReportBand *band, int col, int templateRow, QVariant &value) override;
};

class TEXLQelAmnt_TurnOver_Cards : public TEXLQelAmnt_CardsBase {
    Q_OBJECT
public:
    using TEXLQelAmnt_CardsBase::TEXLQelAmnt_CardsBase;
    const TTurnOverLayout &Layout() const override;

protected:
    void ExlRepFormatCell(TEXLReport *report, TEXLReportBand *band, const QVariant &value, const TCellRef &cell, int col,
                          int reportRow, int templateRow, TWorksheet *sheet) override;
};

class TEXLQelAmnt_TurnOver_POS : public TEXLQelAmnt_TurnOverBase {
    Q_OBJECT
public:
    using TEXLQelAmnt_TurnOverBase::TEXLQelAmnt_TurnOverBase;
    const TTurnOverLayout &Layout() const override;
};

class TEXLQelAmnt_TurnOver_POS_Services : public TEXLQelAmnt_TurnOverBase {
    Q_OBJECT
public:
    using TEXLQelAmnt_TurnOverBase::TEXLQelAmnt_TurnOverBase;
    const TTurnOverLayout &Layout() const override;
};
