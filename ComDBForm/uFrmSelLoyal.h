#pragma once
// TFrmSelLoyal: the picker of loyalty programmes (GetLoyal, GetLoyalList).
// Items: [ID as float, the first 200 characters of the name].

#include "uSelectBaseFrm.h"

class TDBGrid;
class TDBMemo;

class TFrmSelLoyal : public TSelectBaseFrm {
    Q_OBJECT
public:
    using TSelectBaseFrm::TSelectBaseFrm;
    std::unique_ptr<TDBItem> GetDBItem() override;
    // The background of a programme cell: the window colour, beige for an
    // inactive programme, the button face over an empty query, the
    // highlight when selected.
    TColor DBGrid1CellBrush(TGridDrawState state) const;

    TDBGrid *DBGrid1 = nullptr;
    TDBMemo *DBMemo1 = nullptr;

protected:
    void CreateComponents() override;
};
