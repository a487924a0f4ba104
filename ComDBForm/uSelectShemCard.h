#pragma once
// TSelectShemCard: the picker of card schemes (GetShemList); base items,
// PosSubParam 0.

#include "uSelectBaseFrm.h"

class TDBGrid;

class TSelectShemCard : public TSelectBaseFrm {
    Q_OBJECT
public:
    using TSelectBaseFrm::TSelectBaseFrm;
    TDBGrid *DBGrid1 = nullptr;

protected:
    void CreateComponents() override;
};
