#pragma once
// A stand-in report module for the console's end-to-end test: it lists the
// clients of its data set (ID, NAME, E_MAIL) under its title and writes them
// as a workbook through platform/xls. Show and Execute save into the temporary
// folder and hand the file to the show hook (and the print hook with
// auto-print on).

#include "uExlReportModuleInt.h"

#include <QList>
#include <QStringList>
#include <QVariantList>

class TClientListReport : public TInterfacedObject, public IExlReportModule {
public:
    TClientListReport(const QString &name, const QString &title);

    IInterface *QueryInterface(const QString &guid) override;

    void SetOnSaveError(const TOnSaveErrorEvent &callback) override { m_onSaveError = callback; }
    void SetPeriod(const QDateTime &dt1, const QDateTime &dt2) override;
    void Reserved1() override {}
    void Reserved2() override {}
    void SetDataSet(TDataSet *dataSet) override { m_dataSet = dataSet; }
    void SetMasterDataSet(TDataSet *) override {}
    QObject *GetReportObject() override { return nullptr; }
    void CustomAction() override {}
    void SetShowProgress(bool) override {}
    void SetSilent(bool) override {}
    void SetKeepFile(bool) override {}
    void GetTitle(QString &title) override { title = m_title; }
    void SetTitle(const QString &title) override { m_title = title; }
    bool IsEmpty() override { return m_rows.isEmpty(); }
    bool IsPrepared() override { return m_prepared; }
    void GetName(QString &name) override { name = m_name; }
    TDataSet *GetDataSet() override { return m_dataSet; }
    void Prepare() override;
    void Show() override;
    bool Execute(int index, int count) override;
    void SetPrint(int copies, int printerIndex) override;
    bool Save(const QString &fileName) override;
    bool SaveNew(const TNameChooser &choose) override;
    bool SaveToFolder(const QString &folder, const QString &ext) override;
    void GetSavedFileName(QString &fileName) override { fileName = m_savedFile; }
    TDBItemListEx *GetItemList() override { return nullptr; }

private:
    void WriteWorkbook(const QString &fileName) const;
    void ShowOrPrint();

    QString m_name;
    QString m_title;
    TDataSet *m_dataSet = nullptr;
    QDateTime m_begin;
    QDateTime m_end;
    QList<QVariantList> m_rows;
    bool m_prepared = false;
    int m_copies = 0;
    int m_printerIndex = -1;
    QString m_savedFile;
    TOnSaveErrorEvent m_onSaveError;
};
