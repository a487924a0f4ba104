#pragma once
// TFrmSelDiscountScheme: the picker of discount schemes (GetDiscountScheme,
// GetDiscountSchemesList). Items: [ID as float, DSCHEME_NAME].

#include "uSelectBaseFrm.h"

class TDBGrid;
class TDBMemo;

class TFrmSelDiscountScheme : public TSelectBaseFrm {
    Q_OBJECT
public:
    using TSelectBaseFrm::TSelectBaseFrm;
    std::unique_ptr<TDBItem> GetDBItem() override;

    TDBGrid *DBGrid1 = nullptr;
    TDBMemo *DBMemo1 = nullptr;

protected:
    void CreateComponents() override;
};
