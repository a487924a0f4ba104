#pragma once
// TSelectEmitent: the picker of emitents (GetEmitent); base items.

#include "uSelectBaseFrm.h"

class TDBGrid;

class TSelectEmitent : public TSelectBaseFrm {
    Q_OBJECT
public:
    using TSelectBaseFrm::TSelectBaseFrm;
    TDBGrid *DBGrid1 = nullptr;
    // The emitents other than the own one, with the same captions; not shown.
    TOraQuery *Q_DEmitent = nullptr;

protected:
    void CreateComponents() override;
};
