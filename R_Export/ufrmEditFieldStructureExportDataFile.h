#pragma once
// TfrmEditFieldStructureExportDataFile: one column of an export layout. Type
// and length are shown, not changed (a number's digits before and after the
// comma, a text's character count); the description and the export flag are
// edited. OK is offered only while the description holds text.

#include "uDlgBaseForm.h"

class TCheckBox;
class TComboBox;
class TGroupBox;
class TMemo;
class TNumberEdit;
class TPageControl;
class TSpinEdit;
class TTabSheet;

class TfrmEditFieldStructureExportDataFile : public TDlgBaseForm {
    Q_OBJECT
public:
    TfrmEditFieldStructureExportDataFile(QObject *owner, TOraSession *session, const QString &schema);

    // Shows the page of the type ("N" 0, "C" 1, none for another type).
    void SetFieldType(const QString &type);
    // The length text as the layout keeps it: "12" or "12, 3" for N, the
    // character count for C.
    QString LengthText() const;

    void edCharLengthEnter(QObject *sender);
    void edCharLengthExit(QObject *sender);

    TGroupBox *GroupBox1 = nullptr;
    TComboBox *cbFieldType = nullptr;
    TPageControl *pcLength = nullptr;
    TTabSheet *tsNumber = nullptr;
    TTabSheet *tsChar = nullptr;
    TSpinEdit *spedNumBefore = nullptr;
    TSpinEdit *spedNumAfter = nullptr;
    TNumberEdit *edCharLength = nullptr;
    TMemo *memFieldDesc = nullptr;
    TCheckBox *chbToExport = nullptr;

protected:
    void CreateComponents() override;
    void SetCaptions() override;
    void ActionList1Update(TAction *action, bool &handled) override;

private:
    QString m_enteredLength;
};
