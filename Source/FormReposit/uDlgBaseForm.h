#pragma once
// TDlgBaseForm: the OK/Cancel dialog on the base form, so that a dialog has
// the host's session and schema, the grid commands and the row marks of a
// base window. The buttons are centred when the dialog shows, unless the
// dialog keeps their positions; mode 1 makes a single-button dialog.

#include "uBaseForm.h"

class TBevel;
class TBitBtn;
class TOraPackage;
class TPanel;

class TDlgBaseForm : public TBaseForm {
    Q_OBJECT
public:
    TDlgBaseForm(QObject *owner, TOraSession *session, const QString &schema, bool keepButtonPositions = false,
                 quint8 buttonsMode = 0);

    void AfterConstruction() override;

    void CenterButtons();
    // Moves the buttons of the button panel that a dialog's own buttons would
    // cover to the right, keeping their order, so that none hides another.
    void SpreadButtons();
    void SetButtonsMode(quint8 mode);
    quint8 ButtonsMode() const { return m_buttonsMode; }
    bool KeepButtonPositions() const { return m_keepPositions; }
    int ButtonGap() const { return m_buttonGap; }
    virtual int GetButtonSpacing() { return 40; }

    int GetDigitsAfterPointAmount();
    int GetDigitsAfterPointCost();

    TPanel *Panel1 = nullptr;
    TBevel *BaseBevelDlg = nullptr;
    TBitBtn *OkBtn = nullptr;
    TBitBtn *CancelBtn = nullptr;
    TOraPackage *PARAM_PACK = nullptr;

protected:
    void CreateComponents() override;
    void LoadGlyphs() override;
    void SetCaptions() override;
    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;

private:
    int ReadDigits(const QString &variable);

    bool m_keepPositions = false;
    int m_buttonGap = 0;
    quint8 m_buttonsMode = 0;
    quint8 m_initialMode = 0;
};
