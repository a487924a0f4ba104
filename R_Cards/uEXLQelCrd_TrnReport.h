#pragma once
// The servicings of the chosen cards over the period, optionally with the
// bonus write-offs among them, in the three forms the catalogue offers: the
// servicings list (a flat list of the servicing lines with their clients),
// turnover by servicing (the lines grouped by card and, with client detail, by
// client) and turnover by servicing in totals (one line per card). Two
// settings choose the form; each form is a module class of its own that only
// sets them.

#include "uEXLBaseQelRepCardsOthers.h"

class TEXLReport;
class TEXLReportBand;
class TOraSession;
class TOraStoredProc;
class TWorksheet;
struct TCellRef;

class TEXLQelCrd_TrnReport : public TEXLBaseQelRep_OthersCards {
    Q_OBJECT
public:
    // The two settings of a form.
    struct TForm {
        // Turnover by servicing rather than the servicings list: its own option
        // controls (client detail, the written-off bonuses of its own switch),
        // the holders, the legend line of the write-offs, and no goods lines.
        bool Turnover = false;
        // One line of totals per card rather than one per servicing line.
        bool Totals = false;
    };

    TEXLQelCrd_TrnReport(TForm form, QObject *owner, TDataSet *objects, const QString &schema, TOraSession *session);

    const TForm &Form() const { return m_form; }

    void Init() override;
    void AddCaptionGroups() override;
    void Prepare() override;
    TCustomOraQuery *GetMainProc() override;
    void AfterCount() override;
    void AddLegendFlags() override;
    void ReadOptions() override;
    void SetParams_Cards() override;
    void FillDS_Cards() override;
    void DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount) override;

    // --- copied in by the report start ---
    bool FUseIBSTrn = false;      // the servicings list: with the goods lines
    bool FShowHolders = false;    // turnover by servicing
    bool FShowPOSAddress = false; // turnover by servicing, lines grouped by card
    // --- read in ReadOptions ---
    QString FAllowPOSType;
    bool FSumAmount = false;
    bool FClientDetail = false; // turnover by servicing
    bool FWrittenBonus = false;

    TEXLReport *ExlRep = nullptr;
    // The main procedure: GET_CARD_TRN of the line forms, GET_CARD_BALANSE of
    // the totals (the other one stays null).
    TOraStoredProc *SP_Card_Trn = nullptr;
    TOraStoredProc *SP_Card_Balance = nullptr;
    TOraStoredProc *SP_WrittenBonus_Trn = nullptr;

protected:
    void CreateComponents() override;
    void DataModuleCreate() override;

private:
    // Lines grouped by card: turnover by servicing, not in totals.
    bool Grouped() const { return m_form.Turnover && !m_form.Totals; }
    // Whether the rows carry their clients: the servicings list always.
    bool Clients() const { return !m_form.Turnover || FClientDetail; }
    QString SheetName() const;
    void AddFieldDefs();
    void AddBands();
    // Appends the row of a card's totals (a write-off row has no amounts).
    void AppendTotals(TDataSet *cursor, bool amounts, const QString &where);
    void ExlRepBeforeBuild(TEXLReport *report);
    void ExlRepFormatCell(TEXLReport *report, TEXLReportBand *band, const QVariant &value, const TCellRef &cell, int col,
                          int reportRow, int templateRow, TWorksheet *sheet);

    const TForm m_form;
};
