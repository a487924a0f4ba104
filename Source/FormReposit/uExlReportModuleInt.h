#pragma once
// IExlReportModule: the reference-counted interface through which a main
// window drives a report module (period, objects data set, title, silent and
// progress flags, prepare, show, execute, print, save, saved file name).
//
// The window side (run loop, e-mail queue) only includes this header; the
// report engine's cursor report base implements it. The module frees itself
// when the last reference goes. Operations keep the order of the interface
// table after query-interface, add-reference and release.

#include "rtl/Event.h"
#include "rtl/Interface.h"
#include "rtl/SafeFile.h"

#include <QDateTime>
#include <QString>

class QObject;
class TDataSet;
class TDBItemListEx;

inline constexpr const char *IID_IExlReportModule = "{BD8174C0-7656-43B3-87CE-1838D0548FE2}";

// Called when saving fails: the error text and the module that failed.
using TOnSaveErrorEvent = TEvent<const QString & /*Message*/, QObject * /*Sender*/>;

class IExlReportModule : public virtual IInterface {
public:
    virtual void SetOnSaveError(const TOnSaveErrorEvent &callback) = 0;
    virtual void SetPeriod(const QDateTime &dt1, const QDateTime &dt2) = 0;
    virtual void Reserved1() = 0;
    virtual void Reserved2() = 0;
    virtual void SetDataSet(TDataSet *dataSet) = 0;
    virtual void SetMasterDataSet(TDataSet *dataSet) = 0;
    virtual QObject *GetReportObject() = 0;
    virtual void CustomAction() = 0;
    virtual void SetShowProgress(bool value) = 0;
    virtual void SetSilent(bool value) = 0;
    virtual void SetKeepFile(bool value) = 0;
    virtual void GetTitle(QString &title) = 0;
    virtual void SetTitle(const QString &title) = 0;
    virtual bool IsEmpty() = 0;
    virtual bool IsPrepared() = 0;
    virtual void GetName(QString &name) = 0;
    virtual TDataSet *GetDataSet() = 0;
    virtual void Prepare() = 0;
    virtual void Show() = 0;
    // index: the report's position in the run (from 1); count: reports in the run.
    virtual bool Execute(int index, int count) = 0;
    virtual void SetPrint(int copies, int printerIndex) = 0;
    virtual bool Save(const QString &fileName) = 0;
    // Saves under a new name, never replacing anything: the finished file
    // takes the name choose() answers only while nothing exists under it; a
    // name another run took meanwhile makes the save ask again. A name that
    // cannot be taken fails the save with the reason. GetSavedFileName then
    // answers the name taken.
    virtual bool SaveNew(const TNameChooser &choose) = 0;
    virtual bool SaveToFolder(const QString &folder, const QString &ext) = 0;
    virtual void GetSavedFileName(QString &fileName) = 0;
    virtual TDBItemListEx *GetItemList() = 0;

protected:
    ~IExlReportModule() override = default;
};

using IExlReportModulePtr = TInterfacePtr<IExlReportModule>;
