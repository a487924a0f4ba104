#pragma once
// TSelectXZ: the condition dialog. It selects cards, card groups, clients,
// points of service or groups of them by their activity over a period (the
// server's metrics under QEL_REPORT_TEMP_PACK), shows the matching objects
// pre-marked and, on OK, marks the matching rows of the caller's data set by
// key. Without a caller data set it offers only the metrics report.
//
// The server lists (services, groups of points of service, card groups) are
// sent only when their panel text changed since the last send; the metrics
// base is rebuilt only when the period, the card detail, the group texts or
// the service text changed.

#include "uEXLQel_Metrics_SelObject.h"
#include "uSelectBaseFrm.h"

#include <QDateTime>

class TBitBtn;
class TCheckBox;
class TClientDataSet;
class TDBGrid;
class TEditPanel;
class TGroupBox;
class TMenuItem;
class TOraStoredProc;
class TPanel;
class TProgressBar;
class TRadioButton;
class TScrollDateTime;
class TXZEdit;

enum TConditionObjectKind : quint8 { ckCards = 0, ckCardGroups = 1, ckClients = 2, ckPOS = 3, ckPOSGroups = 4 };

// The dialog texts of an object kind.
struct TFrmXZ {
    QString Caption;
    QString Hint;
    QString CaptionLabel;
    QString KeyColumn;
    quint8 CardDetail = 0;
};

struct TParamXZ {
    TFrmXZ Frm;
    TReportXZ Report;
};

TParamXZ BuildParamXZ(TConditionObjectKind kind);

// A key as text: whole numbers as plain digits ("7000000100000001", never
// "7e+15" or "70000001.0"), other values as the field shows them.
QString KeyText(const QVariant &value);

class TImageList;
// The images the condition buttons use past the base list (12 condition,
// 13 report, 14 and 15 the shown and hidden conditions panel).
void AddConditionImages(TImageList *images);

class TSelectXZ : public TSelectBaseFrm {
    Q_OBJECT
public:
    TSelectXZ(QObject *owner, const QString &shema, TOraSession *session);

    void BeforeDestruction() override;
    bool CanConfirm() override;

    void SetKind(TConditionObjectKind kind);
    TConditionObjectKind Kind() const { return m_kind; }
    const TParamXZ &ParamXZ() const { return m_param; }
    void SetPeriod(const QDateTime &begin, const QDateTime &end);
    QDateTime PeriodBegin() const;
    QDateTime PeriodEnd() const;
    bool ReplaceMode() const { return m_replace; }
    TDBItemList &Services() { return *m_services; }
    TDBItemList &CardGroups() { return *m_cardGroups; }
    // Report-only use: the report button instead of the confirmation ones.
    void SetReportOnly(bool reportOnly);

    // "Получить данные": checks, sends what changed, reads the result.
    void BitBtn1Click(QObject *sender = nullptr);
    // Marks the rows of DataSet whose KeyField equals (as text) the key column
    // of a marked result row; the captions of rows not found go to notFound.
    // True when every marked row was found.
    bool Compare_DS(TDataSet *dataSet, const QString &keyColumn, QStringList &notFound);
    // The metrics report of the marked result rows.
    void GetMetricsReportExecute(QObject *sender = nullptr);
    // Shows the list's text in a panel: its IDs, or the "all" text when empty.
    void ShowListText(TEditPanel *panel, TDBItemList &list);

    void SetCallerForm(TCustomForm *form) { m_callerForm = form; }
    void SetCallerKeyField(const QString &field) { m_callerKey = field; }
    // How long the progress stays at 100 before it returns to 0 (ms).
    void SetProgressLinger(int ms) { m_progressLinger = ms; }
    // How long the wait window of the marking stays after the work (ms).
    void SetWaitLinger(int ms) { m_waitLinger = ms; }

    TClientDataSet *VT_Get_Rcheck = nullptr;
    TDBGrid *DBGridSel = nullptr;
    TProgressBar *ProgressBar1 = nullptr;
    TPanel *PanelPropert = nullptr;
    TGroupBox *GroupBoxPer = nullptr;
    TScrollDateTime *sdtPeriod = nullptr;
    TGroupBox *GroupBoxServ = nullptr;
    TRadioButton *RBServAll = nullptr;
    TRadioButton *RBServSel = nullptr;
    TEditPanel *EditPanelServ = nullptr;
    TGroupBox *gbPOSGroup = nullptr;
    TRadioButton *rbPOSGroupAll = nullptr;
    TRadioButton *rbPOSGroupSel = nullptr;
    TEditPanel *edpaPOSGroup = nullptr;
    TGroupBox *gbCardGroup = nullptr;
    TRadioButton *rbCardGroupAll = nullptr;
    TRadioButton *rbCardGroupSel = nullptr;
    TEditPanel *edpaCardGroup = nullptr;
    TGroupBox *GroupBoxWhere = nullptr;
    TCheckBox *CB_SumTrnCard = nullptr;
    TXZEdit *Edit3_To = nullptr;
    TXZEdit *Edit3_Do = nullptr;
    TCheckBox *CB_CountService = nullptr;
    TXZEdit *Edit4_To = nullptr;
    TXZEdit *Edit4_Do = nullptr;
    TCheckBox *CB_CardCount = nullptr;
    TXZEdit *edCountFrom = nullptr;
    TXZEdit *edCountTo = nullptr;
    TCheckBox *CB_Discount = nullptr;
    TXZEdit *Edit2_To = nullptr;
    TXZEdit *Edit2_Do = nullptr;
    TCheckBox *CB_SumAmount = nullptr;
    TRadioButton *RB_SumPrice = nullptr;
    TRadioButton *RB_SumAmount = nullptr;
    TCheckBox *CB_DscntTO = nullptr;
    TXZEdit *Edit1_To = nullptr;
    TXZEdit *Edit1_Do = nullptr;
    TCheckBox *chCardGrpDetail = nullptr;
    TBitBtn *BitBtn1 = nullptr;
    TBitBtn *OkBtnClearAdd = nullptr;
    TBitBtn *BitBtnReport = nullptr;
    TAction *GetMetricsReport = nullptr;
    TToolButton *ToolButtonReport = nullptr;
    TToolButton *ToolButton3 = nullptr;
    TPanel *Pan_Result = nullptr;
    TMenuItem *pMetricsReport = nullptr;

    TOraStoredProc *SP_CLEAR_TMP_SERVICE = nullptr;
    TOraStoredProc *SP_INS_TMP_SERVICE = nullptr;
    TOraStoredProc *SP_CLEAR_TMP_POSGRP = nullptr;
    TOraStoredProc *SP_INS_TMP_POSGRP = nullptr;
    TOraStoredProc *SP_CLEAR_TMP_CARDGRP = nullptr;
    TOraStoredProc *SP_INS_TMP_CARDGRP = nullptr;
    TOraStoredProc *SP_CLEAR_TMP_METRICS = nullptr;
    TOraStoredProc *SP_INS_TMP_CARDS_METRICS = nullptr;
    TOraStoredProc *SP_INS_TMP_CLIENTS_METRICS = nullptr;
    TOraStoredProc *SP_INS_TMP_POS_METRICS = nullptr;
    TOraStoredProc *SP_GET_WHERE_METRICS = nullptr;

protected:
    void CreateComponents() override;
    void FormShow(QObject *sender) override;
    void LoadGlyphs() override;

private:
    struct TRangePair {
        TCheckBox *Check;
        TXZEdit *From;
        TXZEdit *To;
    };
    void CreatePropertyPanel();
    TGroupBox *CreateListGroup(const char *name, const char *allName, const char *selName, const char *panelName,
                               const QString &caption, TRadioButton *&all, TRadioButton *&sel, TEditPanel *&panel);
    TCheckBox *CreateRange(TWinControl *parent, const char *check, const QString &caption, const char *from,
                           const char *to, bool decimal, int maxLength, TXZEdit *&fromEdit, TXZEdit *&toEdit);
    void CreateProcs();
    void DefineResult();
    void ApplyResultFields();
    QList<TRangePair> RangePairs() const;
    void ConditionClick(TCheckBox *check);
    void IntegerEditExit(TXZEdit *edit);
    void DecimalEditExit(TXZEdit *edit);
    void ListChoiceClick(TRadioButton *all, TEditPanel *panel);
    void PickServices();
    void PickPosGroups();
    void PickCardGroups();
    void AfterListPick(bool confirmed, TEditPanel *panel, TDBItemList &list);

    bool ValidateInput();
    void ComputeFlags();
    void BuildConditionLines();
    void RunSearch();
    void SendList(TEditPanel *panel, TDBItemList &list, TOraStoredProc *clear, TOraStoredProc *insert,
                  const char *param, QString &lastSent);
    void BuildMetricsBase();
    void ReadResult();
    void FinishSearch();
    void SetProgress(int position);
    void UpdateResultActions();
    void ClearServerLists();

    TConditionObjectKind m_kind = ckCards;
    TParamXZ m_param;
    bool m_replace = false;
    bool m_reportOnly = false;   // the report button in place of Add and Replace
    quint8 m_flags = 0;
    TCustomForm *m_callerForm = nullptr;
    QString m_callerKey;
    std::unique_ptr<TDBItemList> m_services;
    std::unique_ptr<TDBItemList> m_posGroups;
    std::unique_ptr<TDBItemList> m_cardGroups;
    QStringList m_lines;
    QString m_sentServices;
    QString m_sentPosGroups;
    QString m_sentCardGroups;
    // The inputs of the last metrics build.
    QString m_builtServices;
    QString m_builtPosGroups;
    QString m_builtCardGroups;
    QDateTime m_builtBegin;
    QDateTime m_builtEnd;
    bool m_builtDetail = false;
    bool m_built = false;
    int m_progressLinger = 150;
    QString m_amountFormat;
    QString m_costFormat;
    int m_waitLinger = 800;
};

// The entry behind the condition exports and the pickers' condition buttons.
// DateBegin and DateEnd receive the dialog's period, also on Cancel.
bool SelectByCondition(TConditionObjectKind kind, TOraSession *session, const QString &shema, TDataSet *dataSet,
                       const QString &keyField, QDateTime &dateBegin, QDateTime &dateEnd);
