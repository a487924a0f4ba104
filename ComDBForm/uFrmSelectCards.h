#pragma once
// TFrmSelectCards: the picker of client cards (GetCard, GetCardList,
// SelectingClientOfCards). The cards are read once into an in-memory table,
// which the grid shows and the marks live in. Items: [card number as float,
// CLIENT_FIELD_FOR_FIND, CLIENT_ID, WHO, QEL_TYPE, scheme name, CARRIER];
// PosSubParam 2.

#include "uSelectBaseFrm.h"

#include <QDateTime>

class TBitBtn;
class TClientDataSet;
class TDBEdit;
class TDBMemo;
class TDBGrid;
class TLabel;
class TPanel;
class TRadioGroup;
class TTopControlPanel;

class TFrmSelectCards : public TSelectBaseFrm {
    Q_OBJECT
public:
    using TSelectBaseFrm::TSelectBaseFrm;

    std::unique_ptr<TDBItem> GetDBItem() override;
    // The local filter of the radio groups (while filter sync is on).
    void ApplyFilter();
    void SetFilterSync(bool on);
    // Set when "Заменить" closed the dialog.
    bool ReplaceMode() const { return m_replace; }
    // Reads the cards into the table (run when the window shows).
    void LoadCards();
    // The condition dialog over the card table (key NAME); the period it
    // ends with stays for the next call.
    void GetCardsCondition();
    // The background of a card cell: a selected cell keeps the highlight,
    // an empty table the button face, otherwise the colour of the card's state.
    TColor DBGridCardsCellBrush(TGridDrawState state) const;

    TClientDataSet *vtCards = nullptr;
    TDBGrid *DBGridCards = nullptr;
    TPanel *PanelCards = nullptr;
    TPanel *PanelCrd_Detail1 = nullptr;
    TPanel *PanelCrd_DetailBody = nullptr;
    TTopControlPanel *DetailStrip = nullptr;
    TDBEdit *DBEditQelTypeName = nullptr;
    TDBMemo *DBMemoQelTypeDescription = nullptr;
    TLabel *Label4 = nullptr;
    TDBEdit *DBEdit1 = nullptr;
    TLabel *Label6 = nullptr;
    TDBEdit *DBEdit3 = nullptr;
    TLabel *Label5 = nullptr;
    TDBEdit *DBEdit2 = nullptr;
    TPanel *pnlFilter = nullptr;
    TRadioGroup *SelectionBox = nullptr;
    TRadioGroup *SelectionBoxCardInWork = nullptr;
    TRadioGroup *SelectionBoxClientWho = nullptr;
    TRadioGroup *SelectionBoxClientInWork = nullptr;
    TToolButton *ToolButtonFilterOn = nullptr;
    TAction *actGetCardsCondition = nullptr;
    TToolButton *ToolButtonCondition = nullptr;
    TBitBtn *BitBtn_Replace = nullptr;

protected:
    void CreateComponents() override;
    void AfterCreate() override;
    void LoadGlyphs() override;
    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;

private:
    void CardsAfterScroll(TDataSet *dataSet);
    void FilterClick(QObject *sender);
    void DefineTable();
    void CreateDetailPanel();
    void MakeDetailPanelCollapsible();

    bool m_filterSync = true;
    QDateTime m_condBegin;
    QDateTime m_condEnd;
    bool m_replace = false;
    QString m_prmesName;
    QString m_discountLabel;
    QString m_bonusLabel;
};

// SelectingClientOfCards: the owners of the chosen cards marked in DataSet
// by KeyField (their CLIENT_FIELD_FOR_FIND).
bool MarkOwnersOfCards(TOraSession *session, const QString &shema, TDataSet *dataSet, const QString &keyField);
