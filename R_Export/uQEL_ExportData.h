#pragma once
// TfmQEL_ExportData: the main window of the QEL_ExportData plug-in. Its
// "reports" are three exports that write dBase IV tables: for each the user
// may restrict clients, points of service and services (three lists per
// parameter page); the window sends them to the server, creates the export
// module, names its file and folder and records the result itself.
//
// The objects grid is a one-row dummy (one marked object), so a run makes one
// export per ticked report. Output goes to the save folder or, in e-mail mode,
// to a per-address folder under the send folder, queued for sending; the
// address is the one selected on the settings panel, since the dummy object
// carries none.

#include "uDecoratedMainBaseForm_QEL.h"

#include <array>
#include <memory>

class TAction;
class TCheckBox;
class TDBItemList;
class TEditPanel;
class TGroupBox;
class TPageControl;
class TToolButton;
class TEXLBaseExport_QEL;

inline constexpr int kExportCount = 3;
const TReportDecl *ExportCatalogue();
// The file name prefix of an export ("qel_exp_bonus_card_").
QString ExportFilePrefix(int index);
// The file name of an export over a period: prefix, begin and end as
// "yyyymmddhhnnss" joined by "_", ".dbf".
QString ExportFileName(int index, const QDateTime &begin, const QDateTime &end);
// The send folder's sub-folder of an address (its folder key, EMailFolderKey);
// the result ends with "/".
QString EMailExportFolder(const QString &sendFolder, const QString &address);

class TfmQEL_ExportData : public TDecoratedMainBaseForm_QEL {
    Q_OBJECT
public:
    TfmQEL_ExportData(const QString &accessMode, THostCallback *hostCallback, const char *serviceId,
                      const char *iconName);
    ~TfmQEL_ExportData() override;

    // --- overridden operations ---
    bool RunReport(TRepCaptionItem *item, int index, int count) override;
    bool ProceedReport(TRepCaptionItem *item, IExlReportModulePtr report, int index, int count) override;
    void FormReport_EXL(TRepCaptionItem *item, IExlReportModulePtr &report) override;
    // The dummy object has no address: the current address is the one selected
    // on the settings panel.
    void GetEMailAddress(QString &address) override;

    // The export index of a run entry (-1 when none of the three).
    static int ExportIndex(const TRepCaptionItem *item);
    // The lists of a page: 0 clients, 1 points of service, 2 services.
    TDBItemList *List(int page, int kind) const { return m_lists.at(page * 3 + kind).get(); }
    TEditPanel *Panel(int page, int kind) const { return m_panels.at(page * 3 + kind); }

    // Handlers bound to the edit panels (sender: the panel).
    void EditPanelClick(QObject *sender);
    void EditPanelDeleteClick(QObject *sender, bool &allow);
    void ReportSettings1SettingsChange(QObject *sender);
    void KeepAddressChoosable();
    // The layout dialog of the selected export; the host session commits on OK only.
    void acShowStructExportDataFileExecute(QObject *sender);

    // --- form resource ---
    TPageControl *ExportPages = nullptr;
    TCheckBox *chkInDOSCoding = nullptr;
    TGroupBox *grpService1 = nullptr;
    TAction *acShowStructExportDataFile = nullptr;
    TToolButton *tbShowStructExportDataFile = nullptr;
    TEditPanel *edpnlClients = nullptr, *edpnlClients1 = nullptr, *edpnlClients2 = nullptr;
    TEditPanel *edpPOS = nullptr, *edpPOS1 = nullptr, *edpPOS2 = nullptr;
    TEditPanel *edtpnlSrvList = nullptr, *edtpnlSrvList1 = nullptr, *edtpnlSrvList2 = nullptr;

protected:
    void CreateComponents() override;
    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormDestroy(QObject *sender) override;

private:
    void CreateExportPages();
    TEditPanel *AddPanel(TWinControl *page, int pageIndex, int kind, const char *boxName, const QString &caption,
                         const QString &hint, const char *panelName);
    int PanelSlot(QObject *panel) const;
    bool SendLists(int page);
    TEXLBaseExport_QEL *NewModule(int index);
    QString ExportFolder() const;
    void ReadSaveFolder();

    std::array<std::unique_ptr<TDBItemList>, 9> m_lists;
    std::array<TEditPanel *, 9> m_panels{};
    bool m_recordedByExport = false; // the current report's result was recorded by the export
};
