#pragma once
// Shared parts of the report engine tests: a temporary host folder, a fake
// progress window, the test template's report modules (one without a
// database, one counting over the demo server) and the test procedures.

#include "EXLBaseQvComReport.h"
#include "EXLBaseReport.h"

#include "data/ClientDataSet.h"
#include "ora/OraStoredProc.h"
#include "vcl/Dialogs.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

// The host folder (QEL_HOST_DIR) on a fresh temporary folder; settings read anew.
class TEngineHostDir {
public:
    TEngineHostDir();
    ~TEngineHostDir();
    TEngineHostDir(const TEngineHostDir &) = delete;
    TEngineHostDir &operator=(const TEngineHostDir &) = delete;
    QString Path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

// A progress window that records its steps and cancels at step `cancelAt`
// (0: never). Installed for the life of the object.
class TFakeProgressScope {
public:
    explicit TFakeProgressScope(int cancelAt = 0);
    ~TFakeProgressScope();
    int Opened = 0;
    int Steps = 0;
    int Restarts = 0;
    int Max = 0;
    int Position = 0;   // as a progress window's bar: set, restarted, one up per step
    QStringList Texts;   // set and stepped texts
    int CancelAt = 0;
};

// The report data set of the test template: one row per service line.
TClientDataSet *MakeReportDataSet(QObject *owner);
void AppendLine(TDataSet *ds, int posId, const QString &posName, const QString &service, double amount, double sum);

// A report module without a database over the test template's sheet "Simple".
class TTestBaseReport : public TEXLBaseReportDM {
    Q_OBJECT
public:
    explicit TTestBaseReport(QObject *owner) : TEXLBaseReportDM(owner) {}
    void GetTemplateFolder(QString &folder) override;
    void FindFormatField(TEXLDictField *entry, TField *&field) override;

    TEXLReport *ExlRep = nullptr;
    TClientDataSet *DS = nullptr;
    // Thrown from the builder's before-build event when set.
    QString FailBuildWith;
    bool BreakBuild = false;
    // Run from the builder's before-build event, as a module's handler.
    std::function<void()> OnBuild;

protected:
    void CreateComponents() override;
    void DataModuleCreate() override;
};

// The cursor report of the tests: one call of QEL_ENGINE_TEST.GET_POS_LINES
// per point of service, its rows appended to DS.
class TTestCursorReport : public TEXLBaseQvComReportDM {
    Q_OBJECT
public:
    TTestCursorReport(QObject *owner, TDataSet *dataSet, const QString &schema, TOraSession *session)
        : TEXLBaseQvComReportDM(owner, dataSet, schema, session)
    {
    }
    ~TTestCursorReport() override;
    void GetTemplateFolder(QString &folder) override;
    bool ProcessItem(TDBItem *item) override;

    TEXLReport *ExlRep = nullptr;
    TClientDataSet *DS = nullptr;
    TOraStoredProc *TaggedProc = nullptr;
    TOraStoredProc *MainProc = nullptr;
    // What the creation handler saw (construction order).
    bool SawSessionInCreate = false;
    QString SchemaInCreate;
    QStringList ProcessedIds;
    int FailAtItem = 0;
    int BeforeCountCalls = 0;
    int AfterCountCalls = 0;
    bool Timing = false;
    static int Destroyed;

protected:
    void CreateComponents() override;
    void DataModuleCreate() override;
    void BeforeCount() override { ++BeforeCountCalls; }
    void AfterCount() override { ++AfterCountCalls; }
    bool NeedTiming() override { return Timing; }
};

// Registers QEL_ENGINE_TEST.GET_POS_LINES (PID_POS, PDT1, PDT2; cursor) over
// the demo servicing lines, once per process.
void RegisterEngineTestProcedures();

// The test template folder.
QString EngineTemplateFolder();
