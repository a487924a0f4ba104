#pragma once
// TfmSelectFirmFull: the picker of firms (mode 0, GetFirmFull) or of clients
// (mode 1). A hidden filter panel narrows the list by client kind and by
// client type (client, consignee, buyer). Items: [ID, WHO, Caption].

#include "uSelectBaseFrm.h"

class TCheckBox;
class TDBGrid;
class TGroupBox;
class TPanel;
class TRadioButton;

class TfmSelectFirmFull : public TSelectBaseFrm {
    Q_OBJECT
public:
    TfmSelectFirmFull(QObject *owner, TOraSession *session, int mode, const QString &shema);

    void AfterConstruction() override;
    std::unique_ptr<TDBItem> GetDBItem() override;
    void MarkListItem(TDBItem *item) override;

    int Mode() const { return m_mode; }

    TDBGrid *DBGrid1 = nullptr;
    TPanel *pnlFilter = nullptr;
    TGroupBox *gbClientType = nullptr;
    TRadioButton *btnFilial = nullptr;
    TRadioButton *btnPerson = nullptr;
    TRadioButton *btnAll = nullptr;
    TGroupBox *gbFirmType = nullptr;
    TCheckBox *chkCTClient = nullptr;
    TCheckBox *chkCTCONSIGNEE = nullptr;
    TCheckBox *chkCTBuyer = nullptr;

    void ClientKindClick(QObject *sender);
    void FirmTypeClick(QObject *sender);

protected:
    void CreateComponents() override;
    void FormShow(QObject *sender) override;
    void SetCaptions() override;

private:
    void ApplyMode();
    void ReplaceClientTypePart();

    int m_mode = 0;
    int m_clientKind = 1;
    QString m_typePart;
};

// The client-type part of the filter: the checked types (tags 0 client,
// 1 consignee, 2 buyer; 3 too with "all" kinds) joined with OR, put behind the
// filter's text with AND; no type checked asks for type 123, which no row has.
QString FirmClientTypePart(const QList<int> &checkedTags, bool allKinds, bool filterHasText);
