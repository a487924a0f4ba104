#pragma once
// The report settings panel: where a run's reports go and how.
// - Output mode: 0 show, 1 save to a folder, 2 prepare for e-mail; the modes
//   offered can be narrowed (the client and export windows do).
// - Auto-print with a number of copies on a chosen printer.
// - The save folder, the send folder and the per-address e-mail folder, each
//   with a menu (TOvxFolderMenu) whose OnChange runs when its folder changes.
// - Build under a new name (never overwrite), use the current record only.
// - E-mail: the list of fixed addresses with a selected index; the
//   use-current-address switch sends each object's report to the object's
//   own address instead of the fixed one.
// - Short style: the panel collapsed to one line.
// Controls of the window can be registered for a mode: they are visible only
// while that mode is chosen.
// The panel lays out by content: its height is that of the rows shown in
// the mode (one row in the short style) plus the extra height; a folder
// edit is shown with its caption and its "..." button or not at all.

#include "OvxComponents/OvxSources.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Menus.h"

#include <QPointer>
#include <vector>

class TButton;
class TCheckBox;
class TLabel;
class TComboBox;
class TEdit;
class TRadioButton;
class TSpinEdit;

enum TReportMode { rmdPreview = 0, rmdSave = 1, rmdByEmail = 2 };

class TOvxFolderMenu : public TPopupMenu {
    Q_OBJECT
public:
    using TPopupMenu::TPopupMenu;
    TNotifyEvent OnChange;
};

class TReportSettings : public TCustomPanel {
    Q_OBJECT
    Q_PROPERTY(QObject *SourceReference READ SourceReferenceObject WRITE SetSourceReferenceObject)
public:
    explicit TReportSettings(QObject *owner = nullptr, TWinControl *parent = nullptr);

    int Mode() const { return m_mode; }
    void SetMode(int mode);
    bool ModeAllowed(int mode) const;
    void SetModeAllowed(int mode, bool allowed);

    bool AutoPrint() const;
    int Copies() const;
    void SetCopies(int copies);
    QStringList Printers() const;
    bool HasPrinters() const { return !Printers().isEmpty(); }
    int PrinterIndex() const;

    QString SaveFolder() const;
    void SetSaveFolder(const QString &folder);
    QString SendFolder() const;
    void SetSendFolder(const QString &folder);
    QString EMailFolder() const;
    TOvxFolderMenu *SendFolderMenu() const { return m_sendMenu; }
    TOvxFolderMenu *EMailFolderMenu() const { return m_emailMenu; }

    bool NewFileName() const;
    void SetNewFileName(bool on);
    bool UseCurrentRecord() const;
    void SetUseCurrentRecord(bool on);
    void SetCurrentRecordVisible(bool visible);
    bool CurrentRecordVisible() const { return m_currentRecordVisible; }

    TStrings *EMailList() const;
    int EMailIndex() const;
    void SetEMailIndex(int index);
    bool UseCurrentAddress() const;
    void SetUseCurrentAddress(bool on);
    // The fixed-address option is the opposite of use-current-address.
    bool UseFixedAddress() const { return !UseCurrentAddress(); }
    // The selected address of the list ("" when none).
    QString FixedAddress() const;

    bool ShortStyle() const { return m_shortStyle; }
    void SetShortStyle(bool on);
    void SetTopPanelsVisible(bool visible);
    // A window whose output cannot be printed hides the print options.
    void SetPrintVisible(bool visible);

    // The control is shown only in that mode.
    void RegisterModeControl(TControl *control, int mode);
    // Height wanted beyond the panel's own (asked through OnCanReDeltaHeight).
    int ExtraHeight();
    void RecalcHeight();

    TOvxSourcesReference *SourceReference() const { return m_sources; }
    void SetSourceReference(TOvxSourcesReference *reference);

    TNotifyEvent OnChangeMode;
    TNotifyEvent OnCurrentRecChange;
    TNotifyEvent OnSettingsChange;
    TEvent<QObject *, int &> OnCanReDeltaHeight;

private:
    QObject *SourceReferenceObject() const { return m_sources; }
    void SetSourceReferenceObject(QObject *object);
    QString SourceText(int number, const QString &fallback) const;
    void ApplyTexts();
    void UpdateVisibility();
    void Changed();
    struct TFolderRow {
        TLabel *Caption = nullptr;
        TEdit *Edit = nullptr;
        TButton *Button = nullptr;
    };
    TFolderRow AddFolderRow(const QString &name, TOvxFolderMenu *&menu);
    static void SetRowVisible(const TFolderRow &row, bool visible);

    int m_mode = rmdPreview;
    unsigned m_allowedModes = 0x7;
    bool m_shortStyle = false;
    bool m_updating = false;
    TRadioButton *m_modeButtons[3] = {};
    TCheckBox *m_autoPrint = nullptr;
    TSpinEdit *m_copies = nullptr;
    TComboBox *m_printers = nullptr;
    TFolderRow m_saveRow;
    TFolderRow m_sendRow;
    TFolderRow m_emailRow;
    TEdit *m_saveFolder = nullptr;
    TEdit *m_sendFolder = nullptr;
    TEdit *m_emailFolder = nullptr;
    TOvxFolderMenu *m_saveMenu = nullptr;
    TOvxFolderMenu *m_sendMenu = nullptr;
    TOvxFolderMenu *m_emailMenu = nullptr;
    TCheckBox *m_newFileName = nullptr;
    TCheckBox *m_currentRecord = nullptr;
    TCheckBox *m_currentAddress = nullptr;
    TComboBox *m_emailList = nullptr;
    TLabel *m_emailListCaption = nullptr;   // names the fixed address's list
    TPanel *m_top = nullptr;
    bool m_currentRecordVisible = true;
    bool m_printVisible = true;
    std::vector<std::pair<QPointer<TControl>, int>> m_modeControls;
    QPointer<TOvxSourcesReference> m_sources;
};
