// The report start of the card window: the cards of the run ("card_sel" and
// the card items), the selections each entry sends, its module and the
// options copied into it.

#include "uFrm_Cards.h"

#include "EXLReestrCardRep.h"
#include "uEXLQelCrdOth_TrnResult.h"
#include "uEXLQelCrd_CardGroupHistory.h"
#include "uEXLQelCrd_CurrentBonus.h"
#include "uEXLQelCrd_DiscountPercent.h"
#include "uEXLQelCrd_MonthTurnoverSRV.h"
#include "uEXLQelCrd_Trn.h"
#include "uEXLQelCrd_TrnFlat.h"
#include "uEXLQelCrd_TrnNotFlat.h"
#include "uEXLQelCrd_TrnOfLevelDiscount.h"
#include "uEXLQelCrd_TurnOilGoods.h"
#include "uEXLQelCrd_TurnOver_POS.h"
#include "uEXLQelCrd_TurnOver_POS_Services.h"
#include "uEXLQelCrd_TurnOver_Services.h"
#include "uEXLWrittenOfBonus.h"
#include "udmexlUnservedCards.h"
#include "uItemID.h"
#include "uParams.h"
#include "uQel_ComDataModule.h"

#include "OvxComponents/Edits.h"
#include "OvxComponents/ReportSettings.h"
#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "ora/OraPackage.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "vcl/ComCtrls.h"
#include "vcl/StdCtrls.h"

#include <bit>
#include <cstdint>

namespace {

// The catalogue index of the card register entry: the one entry that sends card items and puts the
// card type into its title.
constexpr int kEntryRegister = 7;
// The data type under which GetObjectsDataSet first clears the run's cards on the server and then
// sends them again.
const QString kCardSel = QStringLiteral("card_sel");

// The source fields of a card item, in the order of its identifier.
const char *const kItemFields[TFrm_Cards::kCardItemFields] = {
    "NAME",      "CLIENT_ID", "CARRIER",      "QEL_TYPE",      "QEL_TYPE_NAME",  "ID_GROUP",
    "GROUP_NAME", "MAX_BONUS", "CURRENT_BONUS", "OLD_BONUS", "DISCONT_PERCENT"};

} // namespace

// Finds the report's catalogue position by comparing its name with each catalogue name, ignoring
// case. The first match wins; -1 (no match) sends FormReport_EXL to its default branch, which
// reports the entry as not realised.
int TFrm_Cards::CatalogueIndex(const TRepCaptionItem *item)
{
    for (int i = 0; i < kCardsReportCount; ++i)
        if (item->Name.compare(QString::fromUtf8(CardsReportCatalogue()[i].Name), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Returns the fields of a card item in kItemFields order, with a null slot for each name the list
// lacks. The result lives in members, so the returned reference stays valid until a call with
// other fields rebuilds it in place.
const std::array<TField *, TFrm_Cards::kCardItemFields> &TFrm_Cards::CardItemFields(const QList<TField *> &fields) const
{
    // The positions are looked up again only when the fields are others (another
    // query, or the same one reopened with fields of other names).
    const auto same = [this] {
        // A filled slot whose field now has another name means the cached positions are stale.
        for (std::size_t i = 0; i < m_itemFields.size(); ++i)
            if (m_itemFields[i]
                && m_itemFields[i]->FieldName().compare(QLatin1String(kItemFields[i]), Qt::CaseInsensitive) != 0)
                return false;
        return true;
    };
    // An empty list is never taken from the cache, so a data set without fields always gets a
    // fresh lookup in which every slot is null.
    if (!fields.isEmpty() && fields == m_itemFieldsOf && same())
        return m_itemFields;
    m_itemFieldsOf.clear();
    for (std::size_t i = 0; i < m_itemFields.size(); ++i) {
        m_itemFields[i] = nullptr;
        // The first field whose name matches, ignoring case, wins; a name absent from the list
        // leaves its slot null for BuildCardItem to reject or default.
        for (TField *f : fields)
            if (f->FieldName().compare(QLatin1String(kItemFields[i]), Qt::CaseInsensitive) == 0) {
                m_itemFields[i] = f;
                break;
            }
    }
    m_itemFieldsOf = fields;
    return m_itemFields;
}

std::unique_ptr<TDBItem> TFrm_Cards::BuildCardItem(const QList<TField *> &fields) const
{
    return BuildCardItem(CardItemFields(fields));
}

// Builds a card item whose identifier is the eleven values in kItemFields order. Every field
// except ID_GROUP and GROUP_NAME is required, and a missing one throws with its name. Missing
// group fields give -1 and an empty name, so a query without group columns still yields items.
std::unique_ptr<TDBItem> TFrm_Cards::BuildCardItem(const std::array<TField *, kCardItemFields> &found) const
{
    // Positions in kItemFields.
    enum { kName, kClientId, kCarrier, kType, kTypeName, kGroup, kGroupName, kMaxBonus, kCurrentBonus, kOldBonus,
           kDiscount };
    const auto value = [&found](int index) {
        TField *f = found[std::size_t(index)];
        if (!f)
            throw Exception(QStringLiteral("TFrm_Cards.BuildCardItem: field not found ") + QLatin1String(kItemFields[index]));
        return f->AsVariant();
    };
    TField *group = found[kGroup];
    TField *groupName = found[kGroupName];
    // The first value is the card number key, which also makes the item's caption.
    const QVariantList ids{KeyNumber(value(kName)),
                           value(kClientId).toDouble(),
                           value(kCarrier).toString(),
                           TypeText(value(kType)),
                           value(kTypeName).toString(),
                           group ? group->AsFloat() : -1.0,
                           groupName ? groupName->AsString() : QString(),
                           value(kMaxBonus).toDouble(),
                           value(kCurrentBonus).toDouble(),
                           value(kOldBonus).toDouble(),
                           value(kDiscount).toDouble()};
    return std::make_unique<TDBItem>(QVariant(ids), QStringLiteral("карта: ") + KeyNumberText(ids.at(0)));
}

// Turns a scheme number into text, caching by the double's exact bits so each distinct value is
// converted once; values that are not doubles are converted each time without caching. At most 16
// texts are kept: a seventeenth distinct value is still converted and returned, just not
// remembered.
QString TFrm_Cards::TypeText(const QVariant &type) const
{
    // The cards of a run share a few bonus schemes: each scheme number is
    // turned into its text once (up to a handful of them).
    constexpr std::size_t kKnownTypes = 16;
    if (type.typeId() != QMetaType::Double)
        return type.toString();
    // Keying by bits keeps 0.0 and -0.0 apart and lets a NaN match itself, which comparing the
    // doubles would not.
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(type.toDouble());
    for (const auto &[known, text] : m_typeTexts)
        if (known == bits)
            return text;
    QString text = type.toString();
    if (m_typeTexts.size() < kKnownTypes)
        m_typeTexts.emplace_back(bits, text);
    return text;
}

// Brings FCardItems in line with the current data set before a report runs. A per-record run or
// the current-record setting replaces only the current item; otherwise the whole list is rebuilt,
// and only when FObjectsChanged is set.
void TFrm_Cards::PrepareReportObjects()
{
    TDataSet *query = CurrentDataSet();
    if (!query)
        return;
    const bool hasGroup = query->FindField(QStringLiteral("ID_GROUP")) != nullptr;
    // Always adds eleven names, putting an empty name in the two group slots when the query lacks
    // ID_GROUP, so each key keeps its kItemFields position.
    const auto setKeyNames = [this, hasGroup] {
        FCardItems->KeyFieldNames()->Clear();
        for (const char *name : kItemFields) {
            const QString text = QLatin1String(name);
            FCardItems->KeyFieldNames()->Add(!hasGroup && (text == QLatin1String("ID_GROUP") || text == QLatin1String("GROUP_NAME"))
                                                 ? QString()
                                                 : text);
        }
    };
    const bool group = GetIS_Group();
    // A card of the group page carries the sub-group it is shown in.
    const TDBItemCreation creation = [this, group](const QList<TField *> &fields) {
        return group ? BuildGroupCardItem(CurrentSubGroup()) : BuildCardItem(fields);
    };
    // This path leaves FObjectsChanged untouched, so a later full run still rebuilds the list.
    if (ReportSettings1->UseCurrentRecord() || m_perCardRun) {
        FCardItems->SetCurrentItem(query->Fields(), creation);
        setKeyNames();
        return;
    }
    if (!FObjectsChanged)
        return;
    FCardItems->Clear();
    setKeyNames();
    if (group)
        BuildGroupCardItems();
    else
        WalkCardItems(query);
    // The flag clears only while TabSheet2 is the active page; a rebuild from any other page
    // leaves it set, and the next call rebuilds again.
    if (MainPageControl->ActivePage() == TabSheet2)
        FObjectsChanged = false;
}

void TFrm_Cards::WalkCardItems(TDataSet *query)
{
    // Every record of the walk has the same fields: they are found once.
    const std::array<TField *, kCardItemFields> found = CardItemFields(query->Fields());
    // The lambda ignores the field list it is handed for each record and reuses found, a copy
    // taken before the walk.
    FCardItems->DBItemOfDataSet(query, [this, &found](const QList<TField *> &) { return BuildCardItem(found); });
}

// Refills vtTempDS with the cards of this run, sends them under card_sel and returns vtTempDS. A
// zero allRecords takes the current card only; any other value takes the marked or shown cards. It
// also sets m_perCardRun, which PrepareReportObjects and the register entry read, so their choice
// follows the last call here.
TDataSet *TFrm_Cards::GetObjectsDataSet(TDataSet *dataSet, int allRecords)
{
    opReportTemp->SetSession(GetSession());
    // The earlier card_sel data is cleared before Finish sends the new cards, so cards of a
    // previous run do not stay in the selection.
    opReportTemp->CallProcedure(QStringLiteral("clear_of_datatype"), {kCardSel});
    // The table is emptied only while active, then closed and recreated, so it starts with no rows
    // whatever state it was left in.
    if (vtTempDS->Active())
        vtTempDS->EmptyDataSet();
    vtTempDS->Close();
    vtTempDS->CreateDataSet();
    // A per-record run (the current row only) reports that card alone; the
    // register then sends that card, not every marked one.
    m_perCardRun = allRecords == 0;
    // Each card becomes a table row as it is read; the server list takes them
    // all at once at the end.
    TCardRunObjects objects(vtTempDS);
    if (PageControlCards->ActivePage() == TS_GRCRD) {
        // Group mode: the cards of the run come from the group page, the
        // marked cards of every marked sub-group (each under its own
        // sub-group), or the current card of the current sub-group.
        if (allRecords) {
            ForEachGroupCard([&objects](const TGroupCard &card) {
                objects.AddCurrent(card.Cards, card.GroupId, card.GroupName);
                return true;
            });
        } else if (Q_SubGroupItems->Active() && !Q_SubGroupItems->IsEmpty()) {
            const TGroupCard current = CurrentSubGroup();
            objects.AddCurrent(Q_SubGroupItems, current.GroupId, current.GroupName);
        }
    } else if (dataSet && !dataSet->IsEmpty()) {
        if (allRecords)
            objects.AddShown(dataSet);
        else
            objects.AddCurrent(dataSet, -1, QString());
    }
    objects.Finish(opReportTemp, GetShema(), kCardSel);
    return vtTempDS;
}

// Card reports have no QRP module: the output is always null.
void TFrm_Cards::FormReport_QRP(TRepCaptionItem *, IExlReportModulePtr &report)
{
    report = nullptr;
}

// The report's catalogue title (translated with the list), which may differ
// from its list caption ("Необслуженные карты" is titled "Список не
// предъявленных к обслуживанию карт клиента").
QString TFrm_Cards::CatalogueTitle(const TRepCaptionItem *item) const
{
    // Falls back to the list caption when the item has no report object or that object's title is
    // empty.
    const TReportObject *object = ReportObject(item->ItemIndex);
    return object && !object->Title.isEmpty() ? object->Title : item->Caption;
}

// Accepts only a range whose upper value is strictly above the lower one. For example, 5 to 5 or 7
// to 3 shows the incorrect-span message with the report's full caption and returns false.
bool TFrm_Cards::RangeOk(TRepCaptionItem *item, TNumberEdit *from, TNumberEdit *to)
{
    if (to->Value() > from->Value())
        return true;
    ShowMsg(Format(ResStr(rrstr_fmt_IncorrectSpan), {item->GetFullCaption()}), 0);
    return false;
}

// Creates and prepares the Excel module of the catalogue entry that item names; report stays null
// when the entry is refused or unknown. Each entry first sends the lists its module reads. abandon
// clears every sent list on each early exit, the catch does the same on an exception, and the
// normal end clears them after Prepare, so no list outlives this call.
void TFrm_Cards::FormReport_EXL(TRepCaptionItem *item, IExlReportModulePtr &report)
{
    // This runs first so that the card items are current when the register entry sends them.
    PrepareReportObjects();
    report = nullptr;
    const int entry = CatalogueIndex(item);
    TDataSet *objects = ObjectsDataSet();
    TDataModulePtr<TEXLBaseQvComReport_Qel> module;
    // Hands the new module to the owning pointer and returns it with its own type, so an entry can
    // set its options in the same expression.
    const auto make = [&]<typename T>(T *created) {
        module.reset(created);
        return created;
    };
    const auto abandon = [this] { DataModule->ClearSentLists(); };
    try {
        switch (entry) {
        case 0:
            make(Create<TEXLQelCrd_Trn>(this, objects, GetShema(), GetSession()))->FUseIBSTrn = chkUseIBSTrn->Checked();
            break;
        case 1:
            if (ChBoxTurnOverTotal->Checked()) {
                make(Create<TEXLQelCrdOth_TrnResult>(this, objects, GetShema(), GetSession()))->FShowHolders =
                    chbShowHolders->Checked();
            } else {
                auto *detail = make(Create<TEXLQelCrd_TrnNotFlat>(this, objects, GetShema(), GetSession()));
                detail->FShowHolders = chbShowHolders->Checked();
                detail->FShowPOSAddress = chbTurnOverByServicingShowPOSAddress->Checked();
            }
            break;
        case 2: {
            auto *services = make(Create<TEXLQelCrd_TurnOver_Services>(this, objects, GetShema(), GetSession()));
            services->FShowTotalOfService = chkShowTotalOfService->Checked();
            services->FUseIBSTrn = chkUseIBSTrn2->Checked();
            break;
        }
        case 3:
            // If sending the POS list fails, the report is refused before any module is made.
            if (!DataModule->ToSendBasePOSList(FPosList3.get(), true))
                return abandon();
            // The SRVDetail report parameter picks the per-service variant of the POS turnover
            // module.
            if (Params()->ParamByName(QStringLiteral("SRVDetail"))->GetAsBoolean())
                make(Create<TEXLQelCrd_TurnOver_POS_Services>(this, objects, GetShema(), GetSession()));
            else
                make(Create<TEXLQelCrd_TurnOver_POS>(this, objects, GetShema(), GetSession()));
            break;
        case 4:
            make(Create<TEXLQelCrd_CurrentBonus>(this, objects, GetShema(), GetSession()));
            break;
        case 5:
            // The range is checked first; when it fails, the short-circuit means the service list
            // is never sent.
            if (!RangeOk(item, numedtDscntRange1, numedtDscntRange2)
                || !DataModule->ToSendBaseServiceList(FSrvList5.get(), true))
                return abandon();
            make(Create<TEXLQelCrd_DiscountPercent>(this, objects, GetShema(), GetSession()));
            break;
        case 6:
            make(Create<TEXLQelCrd_TrnOfLevelDiscount>(this, objects, GetShema(), GetSession()));
            break;
        case kEntryRegister: {
            FCardItems->SetPosSubParam(1);
            // Only the current card is sent when the run is per record and a current item exists.
            // Otherwise every card item is sent, which includes a per-record run that has no
            // current item.
            const bool sent = (ReportSettings1->UseCurrentRecord() || m_perCardRun) && FCardItems->CurrentItem()
                                  ? DataModule->ToSendBaseCardList(FCardItems->CurrentItem(), false)
                                  : DataModule->ToSendBaseCardList(FCardItems.get(), false);
            if (!sent)
                return abandon();
            auto *cards = make(Create<TEXLReestrCard>(this, objects, GetShema(), GetSession()));
            // This title carries the chosen card type; the generic title after the switch is
            // applied only when the module's title is empty.
            cards->SetTitle(CatalogueTitle(item) + QStringLiteral(" (") + CmBoxTypeCard->Text() + QStringLiteral(")"));
            cards->FShowINN = chkShowINN->Checked();
            cards->FShowFax = chbCardRegisterShowFAX->Checked();
            break;
        }
        case 8:
            make(Create<TEXLWrittenOfBonus>(this, objects, GetShema(), GetSession()));
            break;
        case 9:
            // A non-empty refusal text stops the report: it is shown and recorded as a refused
            // result, then the lists are cleared.
            if (const QString refusal = MonthLimitRefusal(item->GetFullCaption(), GetBeginDate(), GetEndDate());
                !refusal.isEmpty()) {
                ShowMsgCaption(refusal, ResStr(rstrCheckParams), 2);
                AddResult(TRunResultList::Refused, item, refusal);
                return abandon();
            }
            if (!DataModule->ToSendBasePOSList(FPosList9.get(), true))
                return abandon();
            // The service list is sent only when services are detailed.
            if (chbDetailServices->Checked() && !DataModule->ToSendBaseServiceList(FSrvList9.get(), true))
                return abandon();
            make(Create<TdmEXLQelCrd_MonthTurnoverSRV>(this, objects, GetShema(), GetSession()));
            break;
        case 10:
            make(Create<TdmEXLQelCrd_CardGroupHistory>(this, objects, GetShema(), GetSession()));
            break;
        case 11:
            make(Create<TdmexlUnservedCards>(this, objects, GetShema(), GetSession()))->FShowFax =
                chbNotServedCardsShowFax->Checked();
            break;
        case 12:
            if (!RangeOk(item, numedtDscntRangeB12, numedtDscntRangeE12)
                || !DataModule->ToSendBaseShemList(FShemList.get(), true))
                return abandon();
            make(Create<TEXLQelCrd_TrnFlat>(this, objects, GetShema(), GetSession()));
            break;
        case 13:
            // Both data types are cleared before either list is sent.
            DataModule->ClearOfDataType(QStringLiteral("good"));
            DataModule->ClearOfDataType(QStringLiteral("oil"));
            if (!DataModule->ToSendBaseServiceTypeList(FGoodsList.get(), true, QStringLiteral("good"))
                || !DataModule->ToSendBaseServiceTypeList(FOilList.get(), true, QStringLiteral("oil")))
                return abandon();
            make(Create<TEXLQelCrd_TurnOilGoods>(this, objects, GetShema(), GetSession()));
            break;
        default:
            break;
        }
        // An unknown catalogue entry, including -1 from CatalogueIndex, creates no module and is
        // reported as not realised.
        if (!module) {
            ShowMsg(Format(ResStr(rstr_rep_not_reliaz), {item->GetFullCaption()}), 0);
            return abandon();
        }
        module->ReportParams = Params();
        QString title;
        // A module that set its own title keeps it; otherwise the catalogue title gets the
        // client-cards suffix.
        module->GetTitle(title);
        if (title.isEmpty())
            module->SetTitle(CatalogueTitle(item) + QStringLiteral(" (") + ResStr(rstr_ClientCards) + QStringLiteral(")"));
        module->SetPeriod(GetBeginDate(), GetEndDate());
        module->UseCurrentRecord = ReportSettings1->UseCurrentRecord();
        module->Prepare();
        // Ownership moves from module to report only after Prepare returns; an exception before
        // this point lets the catch destroy the module.
        report = IExlReportModulePtr(static_cast<IExlReportModule *>(module.release()));
    } catch (...) {
        module.reset();
        DataModule->ClearSentLists();
        throw;
    }
    DataModule->ClearSentLists();
}
