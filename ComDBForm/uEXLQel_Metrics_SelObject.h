#pragma once
// TEXLQel_Metrics_SelObject: the Excel report of the objects the condition
// dialog found (sheet "Metrics_SelObject" of QEL_OthersRep): one row per
// marked result row with its figures, grouped by card group and sub-group
// for card groups, the selection conditions in the header.

#include "uEXLBaseQvComReport_Qel.h"

class TClientDataSet;
class TEXLReport;

// The report texts of an object kind.
struct TReportXZ {
    QString ReportTitle;
    QString ObjectCaption;
    QString LabelText;
    quint16 LegendMaskA = 0;
    quint16 LegendMaskB = 0;
};

class TEXLQel_Metrics_SelObject : public TEXLBaseQvComReport_Qel {
    Q_OBJECT
public:
    TEXLQel_Metrics_SelObject(QObject *owner, const QStringList *lines, TDataSet *dataSet, const QString &shema,
                              TOraSession *session);

    void Init() override;
    void AddCaptionGroups() override;
    void Prepare() override;
    void AddLegendFlags() override;
    void ReadOptions() override;
    // No stored procedure: the rows come from the dialog's result table.
    bool ProcessItem(TDBItem *) override { return true; }
    void DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount) override;

    TReportXZ ReportXZ;
    bool CardGroups = false;
    bool CardDetail = false;
    TEXLReport *ExlRep = nullptr;
    TClientDataSet *DS = nullptr;

protected:
    void CreateComponents() override;
    void DataModuleCreate() override;

private:
    std::unique_ptr<TDBItem> AddResultRow(TDataSet *data);
    void BeforeBuild(TEXLReport *report);

    const QStringList *m_lines = nullptr;
};

// The nine header entries of the condition lines: line i in entry i; with
// more than nine lines the ninth holds the ninth and every further one,
// joined by "; ".
QStringList WhereSelectEntries(const QStringList &lines);

// The report run from the condition dialog: period, title, Prepare and Show;
// a failure shows its box and passes on.
void RunMetricsReport(QObject *owner, const QStringList &lines, TDataSet *result, TOraSession *session,
                      const QString &shema, const TReportXZ &texts, bool cardGroups, bool cardDetail,
                      const QDateTime &begin, const QDateTime &end);
