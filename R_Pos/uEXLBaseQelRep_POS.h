#pragma once
// The base of every report module of the point-of-service plug-in: the
// template workbook, the item factories that turn a row of the main window's
// list into a report item (a point of service or a group of them), the binding
// of each item to the main procedure's parameters, the dispatch of each cursor
// to the mode's fill operation, an empty DS before every count, the legend
// symbol of the mode, and the owning main window.

#include "uEXLBaseQvComReport_Qel.h"
#include "uReportLinesDataSet.h"

#include <memory>

class IPosMainForm;
class TDataSet;
class TDBItem;
class TMyParam;

class TEXLBaseQelRep_POS : public TEXLBaseQvComReport_Qel {
    Q_OBJECT
public:
    using TEXLBaseQvComReport_Qel::TEXLBaseQvComReport_Qel;

    void Init() override;
    void Prepare() override;
    void AddLegendFlags() override;
    void ReadOptions() override;
    void SetItemParams(TDBItem *item) override;
    bool FillItemData(TDBItem *item) override;

    // --- virtual operations, in slot order ---
    virtual void FillDS_Pos(TDBItem *) {}
    virtual void FillDS_GrPos(TDBItem *) {}
    virtual void SetParams_Pos(TDBItem *item);
    virtual void SetParams_GrPos(TDBItem *item);

    // The owner as the point-of-service main window (an assertion when it is not).
    IPosMainForm *GetMainForm() const;
    // A report parameter of the main window (the window's collection; an unknown
    // name raises the parameter-not-found error).
    TMyParam *RepParam(const QString &name) const;

    // Items of the objects data set in each mode.
    static std::unique_ptr<TDBItem> CreatePosItem(TDataSet *master, TDataSet *data);
    static std::unique_ptr<TDBItem> CreateGrPosItem(TDataSet *master, TDataSet *data);

    bool GroupMode() const { return FGroupMode; }
    TReportLinesDataSet *DS = nullptr;

protected:
    void CreateComponents() override;
    // Sets a parameter of the main procedure when the procedure has it.
    void SetProcParam(const QString &name, const QVariant &value);

    bool FGroupMode = false;
};
