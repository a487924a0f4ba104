#pragma once
// The firm-manager dialog of a group's firm: the manager's name and job title,
// the basis of authority and the genitive forms of name and job title. The
// server procedure that stores them is named UPD_BANK_ATTRIBUTE, though the
// dialog holds no bank data.

#include "uDlgBaseForm.h"

class TDataSet;
class TEdit;
class TGroupBox;
class TOraPackage;

class TFormFirmEmitentEdit : public TDlgBaseForm {
    Q_OBJECT
public:
    TFormFirmEmitentEdit(QObject *owner, TOraSession *session, const QString &schema);

    bool CloseQuery() override { return true; }

    TPanel *PanelCaption = nullptr;
    TGroupBox *GroupBoxManager = nullptr;
    TEdit *EditManager = nullptr;
    TEdit *EditManager_job = nullptr;
    TEdit *EditManager_dgvr = nullptr;
    TEdit *edManager_RP = nullptr;
    TEdit *edManager_jobRP = nullptr;
    TOraPackage *opQEL_CLIENT_PACK = nullptr;

protected:
    void CreateComponents() override;
    void FormShow(QObject *sender) override;
    void SetCaptions() override;
};

// Edits the manager attributes of the firm of the query's current group and
// saves them (commit of the given session); true when saved. A group without a
// firm raises an error.
bool EditFirmAttributes(TOraSession *session, const QString &schema, TDataSet *query);
