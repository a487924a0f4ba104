#pragma once
// TDecoratedMainBaseForm_QEL: the main window base of every regional plug-in.
// Over the report main window it keeps the parameters module and the regional
// data module, chooses the report format from the local setting (an Excel or a
// QuickReport builder, with a format menu on the report list for "QRP_EXL"),
// routes each report of a run to the chosen builder and fills the mail records
// from the e-mail parameters.

#include "uDecoratedMainBaseForm1.h"
#include "uParamDMInt.h"

#include <vector>

class TMyParam;
class TPopupMenu;
class TMenuItem;
class TQel_DataModule;

class TDecoratedMainBaseForm_QEL : public TDecoratedMainBaseForm_1 {
    Q_OBJECT
public:
    using TDecoratedMainBaseForm_1::TDecoratedMainBaseForm_1;
    ~TDecoratedMainBaseForm_QEL() override;

    // --- virtual operations, in slot order ---
    virtual void FormReport_EXL(TRepCaptionItem *item, IExlReportModulePtr &report);
    virtual void FormReport_QRP(TRepCaptionItem *item, IExlReportModulePtr &report);

    void FormReport(TRepCaptionItem *item, IExlReportModulePtr &report) override;
    void PrepareByEmail() override;
    void AfterCreate() override;

    // 0: QuickReport, 1: Excel (with the menu), any other: Excel, menu untouched.
    void SetReportFormat(int kind);
    void ReadReportFormat();
    // The Excel catalogue of the window: shown now and again whenever Excel is chosen.
    void SetExlReportItems(const TReportDecl *declarations, int count);
    // The parameter of the parameters module; raises when there is no module or
    // no such parameter.
    TMyParam *GetParam(const QString &name) const;
    bool IsExcelFormat() const { return m_excel; }

    IParamDMPtr ParamDM;
    TQel_DataModule *DataModule = nullptr;
    TPopupMenu *PopupMenu_RepFormat = nullptr;
    TMenuItem *QRP1 = nullptr;
    TMenuItem *EXL1 = nullptr;

protected:
    void CreateComponents() override;
    void FormCreate(QObject *sender) override;
    void FormDestroy(QObject *sender) override;
    void QRP_EXL_Click(QObject *sender);

private:
    void ShowCatalogue(const std::vector<TReportDecl> &catalogue, const QString &formatName);

    bool m_excel = true;
    std::vector<TReportDecl> m_exlCatalogue;
    std::vector<TReportDecl> m_qrpCatalogue; // no window fills it
};
