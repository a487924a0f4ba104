#pragma once
// TFrmSelectCardGroup: the picker of card groups (GetCardGroup), over the
// sub-groups or the super-groups; base items.

#include "uSelectBaseFrm.h"

class TDBGrid;
class TDBMemo;

class TFrmSelectCardGroup : public TSelectBaseFrm {
    Q_OBJECT
public:
    using TSelectBaseFrm::TSelectBaseFrm;

    // Sub-groups or super-groups become the shown and current query.
    void ShowSubGroups(bool subGroups);

    TOraQuery *Q_SuperGroup = nullptr;
    TDBGrid *DBGrid_Grp = nullptr;
    TDBMemo *DBMemo1 = nullptr;

protected:
    void CreateComponents() override;
    void FormShow(QObject *sender) override;
};
