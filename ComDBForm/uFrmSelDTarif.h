#pragma once
// The tariff pickers: TFrmSelDTarif (GetDTarif, GetDTarifList) and
// TFrmSelDTarifParam, the attributes of a tariff's or a discount scheme's
// (GetNotUsedParamsListDTarif, GetParamsListDTarif, GetParamsListDScheme).

#include "uSelectBaseFrm.h"

class TDBGrid;
class TDBMemo;

class TFrmSelDTarif : public TSelectBaseFrm {
    Q_OBJECT
public:
    using TSelectBaseFrm::TSelectBaseFrm;
    std::unique_ptr<TDBItem> GetDBItem() override;

    TDBGrid *DBGrid1 = nullptr;
    TDBMemo *DBMemo1 = nullptr;

protected:
    void CreateComponents() override;
};

// Which attributes TFrmSelDTarifParam lists.
enum class TDTarifParamKind { NotUsedOfTariff, OfTariff, OfScheme };

class TFrmSelDTarifParam : public TSelectBaseFrm {
    Q_OBJECT
public:
    using TSelectBaseFrm::TSelectBaseFrm;
    std::unique_ptr<TDBItem> GetDBItem() override;
    // Shows the attributes of that kind for the tariff or scheme `id`.
    void SelectAttributes(TDTarifParamKind kind, double id);

    TOraQuery *Q_DTarifParam = nullptr;
    TOraQuery *Q_DSchemeParam = nullptr;
    TDBGrid *DBGrid1 = nullptr;
    TDBMemo *DBMemo1 = nullptr;

protected:
    void CreateComponents() override;

private:
    double m_ownerID = 0;
};
