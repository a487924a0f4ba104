#pragma once
// TSelectTRM: the picker of service terminals (GetSRVTerminal,
// GetSRVTerminalList). Items: [ID, EMITENT_ID, FILIAL_ID, ID_POS as float,
// NAME, POSFULLNAME, FIELD_FOR_FIND]; the export sets PosSubParam to 1.

#include "uSelectBaseFrm.h"

class TDBGrid;
class TDBMemo;
class TPanel;

class TSelectTRM : public TSelectBaseFrm {
    Q_OBJECT
public:
    using TSelectBaseFrm::TSelectBaseFrm;

    std::unique_ptr<TDBItem> GetDBItem() override;

    TDBGrid *DBGridTRM = nullptr;
    TPanel *PanelPlace = nullptr;
    TDBMemo *POSFULLNAME = nullptr;
    TDBMemo *POS_ADDRESS = nullptr;

protected:
    void CreateComponents() override;
    void FormShow(QObject *sender) override;
};
