#pragma once
// Client turnover: every servicing of each chosen client's cards over the
// period, a block per client with its totals.

#include "uEXLBaseQelRep_Amount.h"

#include <QHash>
#include <QString>

class TEXLReport;
class TEXLReportBand;
class TOraStoredProc;
class TWorksheet;
struct TCellRef;

class TEXLQelAmnt_TrnDetails : public TEXLBaseQelRep_Amount {
    Q_OBJECT
public:
    using TEXLBaseQelRep_Amount::TEXLBaseQelRep_Amount;

    void Init() override;
    void AddCaptionGroups() override;
    void AddLegendFlags() override;
    TCustomOraQuery *GetMainProc() override;
    void ReadOptions() override;
    void SetItemParams(TDBItem *item) override;
    bool FillItemData(TDBItem *item) override;
    void DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount) override;

    // The discount text of a line: the percent with two decimals in the
    // locale's form, followed by the unit.
    static QString TypeDiscountText(double percent, const QString &unit);

    // --- options ---
    bool FShowPOSAddress = false;
    bool FUseIBSTrn = false;
    bool FSumAmount = false;

    TEXLReport *ExlRep = nullptr;
    TOraStoredProc *SP_CLIENT_TRN = nullptr;

protected:
    void CreateComponents() override;
    void DataModuleCreate() override;

private:
    // TypeDiscountText through the percent texts made so far: a run writes a
    // line's discount text for every line, of few distinct percents.
    QString LineDiscountText(double percent, const QString &unit);
    void ExlRepBeforeBuild(TEXLReport *report);
    void ExlRepFormatCell(TEXLReport *report, TEXLReportBand *band, const QVariant &value, const TCellRef &cell, int col,
                          int reportRow, int templateRow, TWorksheet *sheet);

    QHash<quint64, QString> m_percentTexts;
};
