#pragma once
// The base of the card report modules built per card item: the item factory
// that turns a card row into a card item, the card number and the period on
// the main procedure, the group-mode flag, and the library-wide list of the
// element names of card items.

#include "uEXLBaseQvComReport_Qel.h"

#include <QStringList>

#include <memory>

class ICardsMainForm;
class TClientDataSet;
class TMyParam;

class TEXLBaseQelRep_Card : public TEXLBaseQvComReport_Qel {
    Q_OBJECT
public:
    using TEXLBaseQvComReport_Qel::TEXLBaseQvComReport_Qel;

    void Init() override;
    void Prepare() override;
    void ReadOptions() override;
    void SetItemParams(TDBItem *item) override;

    ICardsMainForm *GetMainForm() const;
    TMyParam *RepParam(const QString &name) const;

    // The card item of the current row of `data`: NAME, CLIENT_ID, CARRIER,
    // QEL_TYPE, QEL_TYPE_NAME, group id (-1 without ID_GROUP), group name,
    // MAX_BONUS, CURRENT_BONUS, OLD_BONUS, DISCONT_PERCENT; named
    // "карта: <number>".
    static std::unique_ptr<TDBItem> CreateCardItem(TDataSet *master, TDataSet *data);

    bool GroupMode() const { return FGroupMode; }
    TClientDataSet *DS = nullptr;

protected:
    void CreateComponents() override;
    void DataModuleCreate() override;

    bool FGroupMode = false;
};
