#pragma once
// The pickers of groups of points of service.
//
// TSelectGrpTO1 (GetPOSGroup): the groups with their members; the points of
// service of the marked groups are marked in the caller's data set, added to
// its marks ("Добавить") or in place of them ("Заменить").
// TSelectGrpTO: the group picker of the condition dialog (base items),
// members through POSGROUPPACK.GET_POS_IN_GROUP.

#include "uSelectBaseFrm.h"

class TBitBtn;
class TDBGrid;
class TDBMemo;
class TOraQuery;
class TOraSession;
class TOraStoredProc;
class TPanel;
class TSplitter;

// What the two group pickers share: the group query's calculated captions,
// the grid report over groups and members, and the add/replace panel.
class TSelectGrpBase : public TSelectBaseFrm {
    Q_OBJECT
public:
    using TSelectBaseFrm::TSelectBaseFrm;

    // Group mode: the add/replace panel instead of the OK/Cancel one.
    void SetGroupMode(bool on);
    bool GroupMode() const { return m_groupMode; }
    // Set by "Заменить", cleared by "Добавить".
    bool ReplaceMode() const { return m_replace; }

    void GridReport() override;
    void BeforeDestruction() override;

    TDBGrid *DBGrid2 = nullptr;
    TDBGrid *DBGrid3 = nullptr;
    TSplitter *Splitter1 = nullptr;
    TDBMemo *DBMemoDescription = nullptr;
    TDataSource *DataSource2 = nullptr;
    TOraStoredProc *SPTOinGr = nullptr;
    TPanel *PanelSelPosFromGroup = nullptr;
    TBitBtn *BitBtnOkAdd = nullptr;
    TBitBtn *BitBtnOkChange = nullptr;
    TBitBtn *BitBtn1 = nullptr;

protected:
    void CreateComponents() override;
    void GroupAfterOpen(TDataSet *dataSet);

private:
    bool m_groupMode = false;
    bool m_replace = false;
};

class TSelectGrpTO1 : public TSelectGrpBase {
    Q_OBJECT
public:
    using TSelectGrpBase::TSelectGrpBase;

    TOraQuery *V_ITEM = nullptr;

    // The members of the current group, again.
    void LoadMembers();

protected:
    void CreateComponents() override;
};

class TSelectGrpTO : public TSelectGrpBase {
    Q_OBJECT
public:
    using TSelectGrpBase::TSelectGrpBase;

    void LoadMembers();

protected:
    void CreateComponents() override;
    void FormCreate(QObject *sender) override;
};

// GetPOSGroup: the chosen groups' points of service marked in DataSet. True
// when confirmed with at least one group marked.
bool SelectPosByGroups(TOraSession *session, const QString &shema, TDataSet *dataSet);
