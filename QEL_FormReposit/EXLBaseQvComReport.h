#pragma once
// The report base that fills a report from the database: the rows of the
// main window's objects data set become items, and the report's main stored
// procedure or query runs once per item (counting) behind a cancellable
// progress window. It reads the user's name and the emitent's information for
// the report header, and implements IExlReportModule: the last release frees
// the module.

#include "uEXLOraBaseForm.h"
#include "uExlReportModuleInt.h"

#include "ora/OraDataSet.h"
#include "ora/OraStoredProc.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class TDBItem;
class TDBItemListEx;
class TScrollComponent;
class TStringList;

// QueryMode flags.
enum TQueryModeFlag : unsigned { qmOpen = 1, qmExecute = 2 };

class TEXLBaseQvComReportDM : public TEXLOraBaseReportDM, public IExlReportModule {
    Q_OBJECT
public:
    TEXLBaseQvComReportDM(QObject *owner, TDataSet *dataSet, const QString &schema, TOraSession *session);
    ~TEXLBaseQvComReportDM() override;

    void AfterConstruction() override;
    void Init() override;
    void Done() override;
    void Prepare() override;
    void FillLegend() override;

    // --- virtual operations, in slot order ---
    virtual bool ProcessItem(TDBItem *item);
    virtual TCustomOraQuery *GetMainProc() { return MainQuery.data(); }
    // The class name of the main query's class ("TCustomOraQuery"); empty: none.
    virtual QString GetQueryClass() const { return QStringLiteral("TCustomOraQuery"); }
    virtual void BeforeCount() {}
    virtual void AfterCount() {}
    virtual std::unique_ptr<TDBItem> CreateClientItem(TDataSet *master, TDataSet *data);
    virtual bool NeedTiming() { return false; }
    virtual void SetUseMaster(bool value) { UseMaster = value; }
    void CustomAction() override {}
    virtual TOraStoredProc *InfEmitentProc();
    virtual bool SaveReport(const QString &fileName);

    void CountData();
    void SetCountByItems(bool value);
    bool CountByItems() const { return m_countByItems; }
    QString GetEmitentValue(const QString &name) const;
    void FillList(TDBItemListEx *list);
    void FillFromDataSet(TDBItemListEx *list, bool all);
    TStringList *EmitentInfo() const { return m_emitentInfo.get(); }
    TDBItemListEx *OwnItemList() const { return m_ownItemList.get(); }
    int RefCount() const { return m_refCount; }

    // --- IExlReportModule ---
    int AddRef() override;
    int Release() override;
    IInterface *QueryInterface(const QString &guid) override;
    void SetOnSaveError(const TOnSaveErrorEvent &callback) override { OnSaveError = callback; }
    void SetPeriod(const QDateTime &dt1, const QDateTime &dt2) override;
    void Reserved1() override {}
    void Reserved2() override {}
    void SetDataSet(TDataSet *dataSet) override { DataSet = dataSet; }
    void SetMasterDataSet(TDataSet *dataSet) override;
    QObject *GetReportObject() override { return this; }
    void SetShowProgress(bool value) override { TOvxBaseDM::SetShowProgress(value); }
    void SetSilent(bool value) override { TOvxBaseDM::SetSilent(value); }
    void SetKeepFile(bool value) override { TEXLBaseReportDM::SetKeepFile(value); }
    using TEXLBaseReportDM::GetTitle;
    void GetTitle(QString &title) override { title = TEXLBaseReportDM::GetTitle(); }
    void SetTitle(const QString &title) override { TEXLBaseReportDM::SetTitle(title); }
    bool IsEmpty() override { return TEXLBaseReportDM::IsEmpty(); }
    bool IsPrepared() override { return TEXLBaseReportDM::IsPrepared(); }
    using TEXLBaseReportDM::GetName;
    void GetName(QString &name) override { name = Name(); }
    TDataSet *GetDataSet() override { return DataSet.data(); }
    void Show() override { TEXLBaseReportDM::Show(); }
    bool Execute(int index, int count) override;
    void SetPrint(int copies, int printerIndex) override { TEXLBaseReportDM::SetPrint(copies, printerIndex); }
    bool Save(const QString &fileName) override { return SaveReport(fileName); }
    bool SaveNew(const TNameChooser &choose) override;
    bool SaveToFolder(const QString &folder, const QString &ext) override;
    using TEXLBaseReportDM::GetSavedFileName;
    void GetSavedFileName(QString &fileName) override { fileName = TEXLBaseReportDM::GetSavedFileName(); }
    TDBItemListEx *GetItemList() override { return ItemList; }

    // --- fields ---
    QPointer<TDataSet> DataSet;
    QPointer<TDataSet> MasterDataSet;
    TDBItemListEx *ItemList = nullptr;
    bool UseMaster = false;
    int ProcessedCount = 0;
    QPointer<TCustomOraQuery> MainQuery;
    // Set by descendants: run before the main query opens for an item, and
    // after (its answer becomes the item's result).
    std::function<void(TDBItem *, TCustomOraQuery *)> BeforeOpen;
    std::function<bool(TDBItem *, TCustomOraQuery *)> AfterOpen;
    unsigned QueryMode = 0;
    QString FirmName;
    int EmitentCode = 0;
    QString UserName;
    TOnSaveErrorEvent OnSaveError;
    int Mark = 0;

protected:
    void DataModuleCreate() override;
    void DataModuleDestroy() override;
    void FindMainQuery();
    TOraStoredProc *CreateProc(const QString &name);
    bool OpenQuery(TCustomOraQuery *query);
    void ReadUserName();
    void ReadEmitentInfo();

private:
    // Tells OnSaveError about a save that raised.
    void CallOnSaveError(const std::exception &e);
    void CountDataByItems();
    void CountDataSingle();
    void CountFrame(const std::function<void()> &steps);
    void CountItem(TDBItem *item);
    void StepLoading();
    void Trace(const QString &text) const;

    int m_refCount = 0;
    std::unique_ptr<TDBItemListEx> m_ownItemList;
    std::unique_ptr<TStringList> m_emitentInfo;
    bool m_countByItems = false;
    TScrollComponent *m_queryComponents = nullptr;
    QPointer<TOraStoredProc> m_userProc;
    QPointer<TOraStoredProc> m_emitentProc;
};
