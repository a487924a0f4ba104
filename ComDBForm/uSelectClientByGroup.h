#pragma once
// TSelectClientByGroup: the picker of client groups (GetClientGroup). In
// single mode the current group is the item; in multi mode every client of
// each marked group is one.

#include "uSelectBaseFrm.h"

class TBitBtn;
class TDBGrid;

class TSelectClientByGroup : public TSelectBaseFrm {
    Q_OBJECT
public:
    using TSelectBaseFrm::TSelectBaseFrm;

    void AppendList(TDBItemList *list) override;
    void SetReplaceVisible(bool visible);
    bool ReplaceMode() const { return m_replace; }
    void SetReplaceMode(bool replace) { m_replace = replace; }
    void GridReport() override;

    TOraQuery *V_ITEM = nullptr;
    TDataSource *DataSource2 = nullptr;
    TDBGrid *DBGrid1 = nullptr;
    TDBGrid *DBGrid2 = nullptr;
    TBitBtn *btnReplace = nullptr;

protected:
    void CreateComponents() override;

private:
    bool m_replace = false;
};
