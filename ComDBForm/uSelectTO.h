#pragma once
// TSelectTO: the picker of points of service (GetTO, GetTOList,
// GetTOListOfMyEmitent). Its items carry the composite ID the regional data
// module sends: [ID, EMITENT_ID, FILIAL_ID, ID as float, NAME,
// FIELD_FOR_FIND, POS_DEPARTMENT]; the export sets PosSubParam to 6.

#include "uSelectBaseFrm.h"

class TDBGrid;
class TOraPackage;
class TRadioGroup;

class TSelectTO : public TSelectBaseFrm {
    Q_OBJECT
public:
    using TSelectBaseFrm::TSelectBaseFrm;

    // Restricts the list to the own emitent (QEL_PARAM_PACK.MY_EMITENT) or
    // lifts the restriction; the query opens again.
    void SetOwnEmitent(bool own);

    std::unique_ptr<TDBItem> GetDBItem() override;
    void MarkListItem(TDBItem *item) override;

    TDBGrid *DBGrid1 = nullptr;
    TRadioGroup *rgPOSBelonging = nullptr;
    TOraPackage *ParamPack = nullptr;

protected:
    void CreateComponents() override;
    void FormShow(QObject *sender) override;
    void rgPOSBelongingClick(QObject *sender);

private:
    void QueryAfterOpen(TDataSet *dataSet);

    bool m_ownEmitent = false;
    int m_ownEmitentNumber = 0;
};
