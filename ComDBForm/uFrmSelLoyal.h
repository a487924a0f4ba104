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

    TDBGrid *DBGrid1 = nullptr;
    TDBMemo *DBMemo1 = nullptr;

protected:
    void CreateComponents() override;
};
