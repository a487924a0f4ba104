#pragma once
// Card register: the chosen cards of one card type with their state and client
// data, built straight from the cursor of the server function.

#include "uEXLBaseQelRep_Card.h"

#include <QString>

class TEXLReport;
class TOraStoredProc;
class TWorksheet;

// The card types the register offers: the server's code and the caption the
// window shows, in the window's order.
struct TCardTypeEntry {
    QString Code;
    QString Caption;
};
inline constexpr int kCardTypeCount = 5;
QList<TCardTypeEntry> CardTypes();

class TEXLReestrCard : public TEXLBaseQelRep_Card {
    Q_OBJECT
public:
    using TEXLBaseQelRep_Card::TEXLBaseQelRep_Card;

    void Init() override;
    void AddCaptionGroups() override;
    TCustomOraQuery *GetMainProc() override;
    void ReadOptions() override;
    void SetItemParams(TDBItem *item) override;
    void DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount) override;

    // --- read in ReadOptions ---
    QString FCardType;
    // --- copied in by the report start ---
    bool FShowINN = false;
    bool FShowFax = false;

    TEXLReport *ExlRep = nullptr;
    TOraStoredProc *ospGET_CARDS_LIST = nullptr;

protected:
    void CreateComponents() override;
};
