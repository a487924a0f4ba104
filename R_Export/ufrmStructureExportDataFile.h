#pragma once
// TfrmStrExportDataFile: the layout of one export (its rows of
// V_VDQEL_EXPORT_DATA), each row marked as exported or not. Every change goes
// to the server at once (QEL_EXPORT_DATA_PACK) inside the host session's
// transaction: the main window sets the savepoint "BeforeOpenStructWindow"
// before showing the dialog and commits after OK; any other close rolls back
// to the savepoint here and releases it, so the session keeps no open work.
// OK with no row marked is refused: an export needs a column.

#include "uDlgBaseForm.h"

class TAction;
class TColumn;
class TDataSource;
class TDBGrid;
class TDBNavigator;
class TOraPackage;
class TToolBar;
class TToolButton;

inline constexpr const char *kStructSavepoint = "BeforeOpenStructWindow";

class TfrmStrExportDataFile : public TDlgBaseForm {
    Q_OBJECT
public:
    TfrmStrExportDataFile(QObject *owner, TOraSession *session, const QString &schema);

    QString FReportGuid;
    QString FReportCaption;

    // The current row's mark flipped on the server; the row found again.
    void ToggleCurrent();
    // Every row set to exported (1), not exported (0) or flipped (-1).
    void SetAllMarks(int flag);
    // The edit dialog on the current row, in every language.
    void acEditFieldExecute(QObject *sender);

    void dbgCellClick(TColumn *column);
    void dbgKeyDown(QObject *sender, quint16 &key, TShiftState shift);

    TDataSource *dsStruct = nullptr;
    TDBGrid *dbgStrExportDataFile = nullptr;
    TToolBar *tbStruct = nullptr;
    TDBNavigator *dbnStruct = nullptr;
    TToolButton *tbSepEdit = nullptr;
    TToolButton *tbEditField = nullptr;
    TOraPackage *opExportDataPack = nullptr;
    TAction *acEditField = nullptr;
    TAction *acSellAll = nullptr;
    TAction *acDelAll = nullptr;
    TAction *acInvSell = nullptr;

protected:
    void CreateComponents() override;
    void SetCaptions() override;
    void FormShow(QObject *sender) override;
    void FormCloseQuery(QObject *sender, bool &canClose) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void ActionList1Update(TAction *action, bool &handled) override;

private:
    void OraQuery1CalcFields(TDataSet *dataSet);
    void SetToExport(const QVariant &guid, int pos, int flag);
    void Relocate(int pos);
    bool AnyMarked();
    int CurrentPos() const;
};
