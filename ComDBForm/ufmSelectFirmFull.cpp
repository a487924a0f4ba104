/*
 * Builds the picker of firms (mode 0) or clients (mode 1) on the client view of the schema, with a
 * filter panel that narrows the rows. The client-kind radios set a WHO condition, and
 * FirmClientTypePart appends a CLIENTTYPE part for the checked type boxes. m_typePart remembers
 * the appended text exactly, so ReplaceClientTypePart can cut it out of the filter and put a new
 * one in. Picked rows become items whose ID is the list [ID, WHO, Caption], and MarkListItem finds
 * them again by that ID.
 */
#include "ufmSelectFirmFull.h"

#include "uPickerFields.h"

#include "Pelmora/Pelmora.h"
#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "vcl/DBGrids.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

namespace {
constexpr int kNoType = 123;
const QString kOr = QStringLiteral(" OR ");
const QString kAnd = QStringLiteral(" AND ");
} // namespace

QString FirmClientTypePart(const QList<int> &checkedTags, bool allKinds, bool filterHasText)
{
    // Each tag is added with a leading " OR ", and the first one is cut afterwards. Example: tags
    // {0,2} with filter text give " AND ( (CLIENTTYPE = 0) OR  (CLIENTTYPE = 2))".
    QString part = QStringLiteral("(");
    QList<int> tags = checkedTags;
    if (allKinds)
        tags << 3;
    for (int tag : tags)
        part += kOr + QStringLiteral(" (CLIENTTYPE = %1)").arg(tag);
    // With no checked type, the filter still gets a CLIENTTYPE condition, on the value kNoType.
    if (tags.isEmpty()) {
        part = filterHasText ? QStringLiteral(" AND (CLIENTTYPE = %1)").arg(kNoType)
                             : QStringLiteral("(CLIENTTYPE = %1)").arg(kNoType);
    } else {
        part.remove(part.indexOf(kOr), kOr.size());
        part += QLatin1Char(')');
        if (filterHasText)
            part = kAnd + part;
    }
    // Without filter text the part must stand alone, so every "AND" goes. With filter text it must
    // start with AND to join the WHO condition.
    if (!filterHasText)
        part.remove(QStringLiteral("AND"));
    else if (!part.contains(QLatin1String("AND")))
        part = kAnd + part;
    return part;
}

TfmSelectFirmFull::TfmSelectFirmFull(QObject *owner, TOraSession *session, int mode, const QString &shema)
    : TSelectBaseFrm(owner, mode == 1, shema, session), m_mode(mode)
{
}

void TfmSelectFirmFull::CreateComponents()
{
    TSelectBaseFrm::CreateComponents();
    // The macros &shema, &ORDER and &FIELD are filled in before the query runs. The rows are
    // ordered by WHO, then ID.
    OraQuery1->SetSQL({QStringLiteral("SELECT '-' AS RCHECK,"), QStringLiteral("       cl.*"),
                       QStringLiteral("FROM   &shema.v_clients cl"), QStringLiteral("&ORDER &FIELD")});
    OraQuery1->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("ORDER BY"));
    OraQuery1->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("WHO,ID"));
    // Firms only (WHO = 1) to start with. ApplyMode lifts this filter in client mode.
    OraQuery1->SetFilter(QStringLiteral("WHO = 1"));
    OraQuery1->SetFiltered(true);
    AddCalcTextField(OraQuery1, QStringLiteral("Caption"), 100);
    // Caption is a calculated field made by BracketCaption from ID and NAME.
    OraQuery1->OnCalcFields = TEvent<TDataSet *>(this, [](TDataSet *ds) {
        ds->FieldByName(QStringLiteral("Caption"))->SetAsString(BracketCaption(ds, QStringLiteral("ID"), QStringLiteral("NAME")));
    });
    OraQuery1->AfterOpen = TEvent<TDataSet *>(this, [this](TDataSet *ds) {
        // Only the check column and Caption stay visible, and the check column only in client
        // mode.
        ShowOnlyFields(ds, {{QStringLiteral("RCHECK"), QStringLiteral("Выбор")}, {QStringLiteral("Caption"), QString()}});
        ds->FieldByName(QStringLiteral("RCHECK"))->SetVisible(m_mode == 1);
        ds->FieldByName(QStringLiteral("ID"))->SetDisplayLabel(ResStr(m_mode == 1 ? rstrClientN : rstrFirmN));
        TField *caption = ds->FieldByName(QStringLiteral("Caption"));
        caption->SetDisplayLabel(ResStr(m_mode == 1 ? rstr_smb_Cient : rstr_smb_Firm));
    });

    pnlFilter = Named(new TPanel(this, this), "pnlFilter");
    pnlFilter->SetAlign(alRight);
    pnlFilter->SetWidth(170);
    pnlFilter->SetCaption(QString());
    pnlFilter->SetVisible(false);
    gbClientType = Named(new TGroupBox(this, pnlFilter), "gbClientType");
    gbClientType->SetAlign(alTop);
    gbClientType->SetHeight(90);
    gbClientType->SetCaption(QStringLiteral("Тип клиента"));
    const auto radio = [this](TRadioButton *&button, const char *name, const QString &caption, int top) {
        button = Named(new TRadioButton(this, gbClientType), name);
        button->SetCaption(caption);
        button->SetBounds(8, top, 150, 17);
        button->OnClick = TNotifyEvent(this, [this](QObject *s) { ClientKindClick(s); });
    };
    radio(btnFilial, "btnFilial", QStringLiteral("Фирмы"), 18);
    radio(btnPerson, "btnPerson", QStringLiteral("Частные лица"), 40);
    radio(btnAll, "btnAll", QStringLiteral("Все"), 62);
    btnFilial->SetChecked(true);
    gbFirmType = Named(new TGroupBox(this, pnlFilter), "gbFirmType");
    gbFirmType->SetAlign(alTop);
    gbFirmType->SetHeight(90);
    gbFirmType->SetCaption(QStringLiteral("Тип фирмы"));
    const auto check = [this](TCheckBox *&box, const char *name, const QString &caption, int tag, int top) {
        box = Named(new TCheckBox(this, gbFirmType), name);
        box->SetCaption(caption);
        box->SetTag(tag);
        box->SetBounds(8, top, 150, 17);
        box->OnClick = TNotifyEvent(this, [this](QObject *s) { FirmTypeClick(s); });
    };
    check(chkCTClient, "chkCTClient", QStringLiteral("Клиент"), 0, 18);
    check(chkCTCONSIGNEE, "chkCTCONSIGNEE", QStringLiteral("Грузополучатель"), 1, 40);
    check(chkCTBuyer, "chkCTBuyer", QStringLiteral("Покупатель"), 2, 62);
    chkCTClient->SetChecked(true);
    chkCTClient->Font()->SetColor(clBlue);

    DBGrid1 = AddPickerGrid(this, "DBGrid1", QString());
    DBGrid1->SetReadOnly(true);
}

void TfmSelectFirmFull::AfterConstruction()
{
    TSelectBaseFrm::AfterConstruction();
    ApplyMode();
}

void TfmSelectFirmFull::ApplyMode()
{
    if (m_mode == 1) {
        OraQuery1->SetFilter(QString());
        OraQuery1->SetFiltered(false);
    }
    const QString title = ResStr(m_mode == 1 ? rstrClients : rstrFirms);
    SetCaption(title);
    DBGrid1->SetHint(title);
}

void TfmSelectFirmFull::SetCaptions()
{
    SetExtendedTranslation();
    TSelectBaseFrm::SetCaptions();
    AddTranslatedComponent(DBGrid1);
}

void TfmSelectFirmFull::FormShow(QObject *sender)
{
    TSelectBaseFrm::FormShow(sender);
    // The filter is rebuilt from whichever radio is checked, and then the type part and the color
    // of chkCTClient are refreshed.
    ClientKindClick(btnFilial->Checked() ? btnFilial : btnPerson->Checked() ? btnPerson : btnAll);
    FirmTypeClick(chkCTClient);
}

void TfmSelectFirmFull::ClientKindClick(QObject *sender)
{
    if (!chkCTBuyer || !gbFirmType)
        return; // the form resource is still being built
    QString condition;
    // The clicked sender decides first, and only after that the checked state. The kinds are -1
    // for all, 0 for persons and 1 for firms.
    if (sender == btnAll || btnAll->Checked()) {
        m_clientKind = -1;
    } else if (sender == btnPerson || btnPerson->Checked()) {
        condition = QStringLiteral("WHO=0");
        m_clientKind = 0;
    } else {
        condition = QStringLiteral("WHO=1");
        m_clientKind = 1;
    }
    // The old filter is switched off before its text is replaced. It is switched back on only if
    // the new text is not empty.
    OraQuery1->SetFiltered(false);
    OraQuery1->SetFilter(condition);
    m_typePart.clear();
    // Persons get no client-type part, and the firm-type group is hidden for them.
    if (m_clientKind != 0) {
        const QString part = FirmClientTypePart(
            [this] {
                QList<int> tags;
                for (TCheckBox *box : {chkCTClient, chkCTCONSIGNEE, chkCTBuyer})
                    if (box->Checked())
                        tags << static_cast<int>(box->Tag());
                return tags;
            }(),
            m_clientKind == -1, !OraQuery1->Filter().isEmpty());
        m_typePart = part;
        OraQuery1->SetFilter(OraQuery1->Filter() + part);
    }
    OraQuery1->SetFiltered(!OraQuery1->Filter().isEmpty());
    gbFirmType->SetVisible(m_clientKind != 0);
}

void TfmSelectFirmFull::FirmTypeClick(QObject *sender)
{
    if (!chkCTBuyer)
        return;
    if (auto *box = qobject_cast<TCheckBox *>(sender))
        box->Font()->SetColor(box->Checked() ? clBlue : clBlack);
    ReplaceClientTypePart();
}

void TfmSelectFirmFull::ReplaceClientTypePart()
{
    QString filter = OraQuery1->Filter();
    // The earlier part is removed as an exact substring, so m_typePart must hold exactly the text
    // that was appended to the filter.
    if (!m_typePart.isEmpty())
        filter.remove(m_typePart);
    QList<int> tags;
    for (TCheckBox *box : {chkCTClient, chkCTCONSIGNEE, chkCTBuyer})
        if (box->Checked())
            tags << static_cast<int>(box->Tag());
    m_typePart = FirmClientTypePart(tags, m_clientKind == -1, !filter.isEmpty());
    OraQuery1->SetFiltered(false);
    OraQuery1->SetFilter(filter + m_typePart);
    OraQuery1->SetFiltered(true);
}

std::unique_ptr<TDBItem> TfmSelectFirmFull::GetDBItem()
{
    TDataSet *q = Query();
    // The item ID keeps both ID and WHO, because in client mode a row is found by the pair, not by
    // ID alone.
    const QVariantList ids{q->FieldByName(QStringLiteral("ID"))->AsInteger(), q->FieldByName(QStringLiteral("WHO"))->AsInteger(),
                           q->FieldByName(QStringLiteral("Caption"))->AsString()};
    return std::make_unique<TDBItem>(QVariant(ids), q->FieldByName(QStringLiteral("NAME"))->AsString());
}

void TfmSelectFirmFull::MarkListItem(TDBItem *item)
{
    // An item that already has a marker is not located again.
    if (item->Marker())
        return;
    TDataSet *q = Query();
    if (m_mode == 0) {
        // Firm mode only moves to the row by the key, without checking it.
        q->Locate(FKeyField, item->GetID(), loPartialKey);
        return;
    }
    const QVariantList ids = item->ID().toList();
    // Client mode locates by key and WHO, the first two ID entries, and checks the row only when
    // it is found.
    if (q->Locate(FKeyField + QStringLiteral(";WHO"), QVariantList{ids.value(0), ids.value(1)}, loPartialKey))
        CheckCurrentRow(q);
}
