#pragma once
// TSelectServ: the picker of active services (GetService, GetSRVList); base
// items, PosSubParam 0.

#include "uSelectBaseFrm.h"

class TDBGrid;

class TSelectServ : public TSelectBaseFrm {
    Q_OBJECT
public:
    using TSelectBaseFrm::TSelectBaseFrm;
    TDBGrid *DBGrid1 = nullptr;

protected:
    void CreateComponents() override;
    void FormShow(QObject *sender) override;

private:
    void BindMarking();
};
