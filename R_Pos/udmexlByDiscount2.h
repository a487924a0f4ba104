#pragma once
// Discount report 2: per point of service (or group) and service, the turnover
// after discount split by discount percent, one sheet column per distinct
// percent of the objects of the list (marked or not) and a total column after
// them. The percents are collected over the whole list before the count; the
// counted objects' cursor rows are kept during the count and turned into the
// data set's rows afterwards.

#include "uEXLBaseQelRep_POS.h"

#include <QStringList>

#include <vector>

class TEXLReport;
class TOraStoredProc;

class TdmexlByDiscount2 : public TEXLBaseQelRep_POS {
    Q_OBJECT
public:
    using TEXLBaseQelRep_POS::TEXLBaseQelRep_POS;

    void Init() override;
    void AddCaptionGroups() override;
    void Prepare() override;
    TCustomOraQuery *GetMainProc() override;
    void ReadOptions() override;
    void SetItemParams(TDBItem *item) override;
    void FillDS_Pos(TDBItem *item) override;
    void FillDS_GrPos(TDBItem *item) override;

    // The key of a percent: at least three integer digits and `round` fraction
    // digits, so that keys sort as text from 0 to 999.
    static QString PercentKey(double percent, int round);
    // The column heading of a key ("5.3%").
    static QString PercentHeading(const QString &key, int round);

    // --- fields ---
    int FRound = 1;
    QString FKeyZeros;
    QStringList FPercents;
    int FPercentCount = 0;
    bool FIsGroup = false;

    TEXLReport *ExlRep = nullptr;
    TOraStoredProc *ospReportByDiscount2 = nullptr;

protected:
    void CreateComponents() override;
    void DataModuleCreate() override;

private:
    // One cursor row of a counted object.
    struct TCursorRow {
        QVariant Id;
        QString Caption;
        int Emitent = 0;
        int Filial = 0;
        QString Find;
        int ServiceId = 0;
        QString ServiceName;
        QVariant Percent;
        double SumPrice = 0;
    };

    void AddPercentKey(const QVariant &percent);
    void CollectListPercents();
    void Collect(TDBItem *item);
    void DefineFields();
    void FillFromRows();
    void ExlRepBeforeBuild(TEXLReport *report);

    std::vector<TCursorRow> m_rows;
};
