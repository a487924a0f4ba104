#pragma once
// The base of every client report module: the template workbook, one report
// item per client of the objects data set, the client and period parameters of
// the main procedure, the client-information choices of the main window and
// the texts that put a client's telephone and fax into a report row.

#include "uEXLBaseQvComReport_Qel.h"
#include "uReportLinesDataSet.h"

#include <memory>

class IAmountMainForm;
class TDataSet;
class TDBItem;
class TMyParam;

class TEXLBaseQelRep_Amount : public TEXLBaseQvComReport_Qel {
    Q_OBJECT
public:
    using TEXLBaseQvComReport_Qel::TEXLBaseQvComReport_Qel;

    void Init() override;
    void Prepare() override;
    void AddLegendFlags() override;
    void ReadOptions() override;
    void SetItemParams(TDBItem *item) override;

    // The owner as the client main window (an assertion when it is not).
    IAmountMainForm *GetMainForm() const;
    // A report parameter of the main window (an unknown name raises).
    TMyParam *RepParam(const QString &name) const;
    // "Telephone:value;" when the telephone is chosen and the value not blank.
    QString PhoneText(const QString &value) const;
    QString FaxText(const QString &value) const;

    // The report item of a client row: ID, NAME, WHO, FIELD_FOR_FIND,
    // ADDRESS, PHONE, E_MAIL, FAX; named by its Caption.
    static std::unique_ptr<TDBItem> CreateClientRowItem(TDataSet *master, TDataSet *data);

    TReportLinesDataSet *DS = nullptr;

protected:
    void CreateComponents() override;
    void DataModuleCreate() override;
    // Sets a parameter of the main procedure when the procedure has it.
    void SetProcParam(const QString &name, const QVariant &value);

    int FClientInfoMask = 0;
};

// The ID element of a client item.
QVariant ClientItemValue(const TDBItem *item, int index);
