#pragma once
// The common base of every regional report module: bound to the parameters
// module (template folder, report options), it writes the legend of the
// report header into the dictionary fields "SummaryDataInfo1", "...2", ...
// and turns the per-item hooks of the cursor report base into SetItemParams
// and FillItemData, which the reports override.
//
// The parameters module is required: without one the construction fails
// with an error that names it.

#include "uEXLBaseFenmarReport.h"
#include "uParamDMInt.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class TMyParam;
class TOraStoredProc;
class TMyParams;

// Legend bits.
enum : quint16 {
    lgSignsOfValues = 1 << 0,
    lgDscntAsOperationPart = 1 << 1,
    lgTotalDatasOfPOSInGroup = 1 << 2,
    lgEmitent = 1 << 3,
    lgFilialOfEmitent = 1 << 4,
    lgPOSGroup = 1 << 5,
    lgPOS = 1 << 6,
    lgClient = 1 << 7,
    lgPersonal = 1 << 8,
    lgEmitentGroup = 1 << 9,
    lgPOSOfTerminal = 1 << 10,
    lgCardGroup = 1 << 11,
    lgOwnLines = 1 << 12,
    lgBonusMinusPlus = 1 << 13,
};

class TEXLBaseQvComReport_Qel : public TEXLBaseFenmarReport {
    Q_OBJECT
public:
    using TItemFactory = std::function<std::unique_ptr<TDBItem>(TDataSet *master, TDataSet *data)>;

    using TEXLBaseFenmarReport::TEXLBaseFenmarReport;
    ~TEXLBaseQvComReport_Qel() override;

    void Init() override;
    void Prepare() override;
    void FillLegend() override;
    void GetTemplateFolder(QString &folder) override;
    std::unique_ptr<TDBItem> CreateClientItem(TDataSet *master, TDataSet *data) override;
    QString GetQueryClass() const override { return QStringLiteral("TOraStoredProc"); }

    // --- virtual operations, in slot order ---
    virtual void AddLegendFlags() {}
    virtual void ReadOptions() {}
    virtual void SetItemParams(TDBItem *) {}
    virtual bool FillItemData(TDBItem *) { return true; }
    virtual void GetLegendLines(QStringList &lines) { lines.clear(); }

    // The parameter of the parameters module (an unknown name raises).
    TMyParam *GetParam(const QString &name) const;
    void SetCountDataProc(std::function<void()> callback) { CountDataCallback = std::move(callback); }

    // The legend field of a line (from 1).
    static QString LegendFieldName(int line);
    static constexpr int LegendFieldCount = 12;

    // --- fields ---
    TMyParams *ReportParams = nullptr; // the main window's, not owned
    TItemFactory prCreateClientItem;
    std::function<void()> CountDataCallback;
    IParamDMPtr ParamDM;
    QPointer<TMyParam> TemplateFolderParam;
    quint16 LegendFlags = 0;

protected:
    void DataModuleCreate() override;
    // Runs the main-service procedure (PARAM_PACK.MAIN_SERVICE) and gives the
    // service as "name (unit)", the way the service lines name it; empty when
    // no main service is set.
    static QString MainServiceCaption(TOraStoredProc *mainService);

private:
    QStringList LegendLines();

    int m_legendFields = LegendFieldCount;
};
