// The report start of the point-of-service window: which objects an entry runs
// for, the lists it sends, its module and the options copied into it.

#include "uFrm_Pos.h"

#include "uEXLQelAgent_TurnOver_Services.h"
#include "uEXLQelRep_GivenCountTrnCards.h"
#include "uEXLQelRep_TurnOver_Cards_HighServices.h"
#include "uEXLQelRep_TurnOver_Cards_LowServices.h"
#include "uEXLQelRep_TurnOverResult_Clients.h"
#include "uEXLQelRep_TurnOver_Clients_Services.h"
#include "uEXLPosBonusOverPeriod.h"
#include "uEXLQelRep_DiscardBonus.h"
#include "uEXLQelRep_TrnDiscont.h"
#include "uEXLQelRep_TurnOver_Emitents.h"
#include "uEXLQelRep_WorkLine.h"
#include "uEXLQelRep_WorkLineDetail.h"
#include "uEXLQel_DiscountPercent.h"
#include "uEXLQel_TrnDetails.h"
#include "uEXLQel_TrnResult.h"
#include "uEXLQel_TurnOver_Prices.h"
#include "uEXLQel_TurnOver_Services.h"
#include "udmexlByDiscount2.h"
#include "uEXLQelRep_CountTrnCardsMore2.h"
#include "uEXLQEL_ActOfService.h"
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
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "vcl/CheckLst.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

#include <algorithm>

namespace {

constexpr int kEntryAgent = 0;
constexpr int kEntryTrnDetails = 1;
constexpr int kEntryAct = 14;
constexpr int kEntryDiscountSpan = 15;
constexpr int kEntryCards2 = 16;

} // namespace

// Finds the entry by matching the item's name against the catalogue, ignoring case. With no match
// it returns -1, which reaches the default branch of FormReport_EXL, so no module is made and the
// "not realized" message is shown.
int TFrm_Pos::CatalogueIndex(const TRepCaptionItem *item)
{
    for (int i = 0; i < kPosReportCount; ++i)
        if (item->Name.compare(QString::fromUtf8(PosReportCatalogue()[i].Name), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TFrm_Pos::SetActiveParamPage(int index)
{
    // The base class switches the page first; ReportListClicked then runs once the new page is
    // active.
    TDecoratedMainBaseForm_QEL::SetActiveParamPage(index);
    ReportListClicked();
}

void TFrm_Pos::actRunReportsExecute(QObject *)
{
    // Only the entry at kEntryCards2 has a length limit on its period, and only when it is checked
    // in RepItemBox.
    const int entry = EntryIndex(kEntryCards2);
    if (entry >= 0 && RepItemBox->Checked(entry)) {
        // The span is measured in seconds and divided by 86400 to give fractional days. For
        // example, a begin and an end exactly 31 days apart give 31.0, which is refused, while 30
        // days and 23 hours give about 30.96, which passes.
        const double days = double(GetBeginDate().secsTo(GetEndDate())) / 86400.0;
        if (days >= 31) {
            ShowMsgCaption(Format(ResStr(rstrRepPeriodError), {RepItemBox->Items()->Strings(entry), 31}),
                           ResStr(rstrCheckParams), 2);
            // After the message, the window moves to page index 1 and focuses the report list. No
            // report runs until the period or the check mark is changed.
            MainPageControl->SetActivePageIndex(1);
            RepItemBox->SetFocus();
            return;
        }
    }
    RunReports();
}

bool TFrm_Pos::ActSelectionOk()
{
    // Each of the three checks runs on its own, so every missing choice shows its own message
    // instead of only the first one.
    bool ok = true;
    const auto refuse = [this, &ok](const TResString &text) {
        ShowMsgCaption(ResStr(text), ResStr(rstr_ExecutionReport), 0);
        ok = false;
    };
    if (rbtnSelectClients->Checked() && edpnlClients->Text().isEmpty())
        refuse(rstr_NotSelectClients);
    if (rbtnSelectCardGroups->Checked() && edpnlClientsGroups->Text().isEmpty())
        refuse(rstr_NotSelectGrpClient);
    if (RadioButtonConfrm->Checked() && EditPanelEmit->Text().isEmpty())
        refuse(rstr_NotSelectGrpEmitent);
    return ok;
}

void TFrm_Pos::OneRowCopy(TDataSet *source)
{
    // The temporary set is closed and its definitions are rebuilt from the source's fields on
    // every call. Its layout therefore always matches whichever list it copies, and any row from
    // an earlier copy is discarded.
    DS_TempReport->Close();
    DS_TempReport->FieldDefs().Clear();
    for (TField *field : source->Fields())
        DS_TempReport->FieldDefs().Add(field->FieldName(), field->DataType(), field->Size());
    DS_TempReport->CreateDataSet();
    QVariantList values;
    // Copies only the source's current row, keeping the field order. The RCHECK field is matched
    // ignoring case; if the source has no such field, every value is copied unchanged.
    for (TField *field : source->Fields())
        values << (field->FieldName().compare(QStringLiteral("RCHECK"), Qt::CaseInsensitive) == 0
                       ? QVariant(QStringLiteral("+")) // the copy is the object the entry runs for
                       : field->Value());
    DS_TempReport->AppendRecord(values);
}

// Runs the base report once for every row whose RCHECK is "+", each time on a one-row copy of that
// row. The value returned is the result of the last run only; with no marked row it shows a
// message and returns false.
bool TFrm_Pos::RunPerMarkedRow(TRepCaptionItem *item, int index, int count)
{
    TDataSet *list = CurrentDataSet();
    // The caption is saved once, so that each run's caption is that caption plus the current row's
    // name, and names do not pile up from run to run.
    const QString caption = item->Caption;
    bool result = false;
    bool any = false;
    for (list->First(); !list->Eof(); list->Next()) {
        if (list->FieldByName(QStringLiteral("RCHECK"))->AsString() != QLatin1String("+"))
            continue;
        any = true;
        // The base run may move the list's cursor. Going back to the bookmark lets Next continue
        // from the row that was just reported.
        const TBookmark mark = list->GetBookmark();
        OneRowCopy(list);
        FRepDataSet = DS_TempReport;
        item->Caption = caption + QStringLiteral(": ") + DS_TempReport->FieldByName(QStringLiteral("fullname"))->AsString()
                        + u' ';
        result = TDecoratedMainBaseForm_QEL::RunReportForObjects(item, index, count);
        list->GotoBookmark(mark);
    }
    if (!any)
        ShowMsgCaption(ResStr(rstr_msg_NotSelectedRecords), ResStr(rstr_AnomalousData), 0);
    return result;
}

bool TFrm_Pos::RunReportForObjects(TRepCaptionItem *item, int index, int count)
{
    const int entry = CatalogueIndex(item);
    // An act whose client, card-group or issuer choice is empty is stopped here, before any data
    // set is chosen.
    if (entry == kEntryAct && !ActSelectionOk())
        return false;
    TDataSet *list = CurrentDataSet();
    const QString startCaption = item->Caption;
    // For the agent entry, the current row's name is appended to the caption. This affects the
    // single-record path and the whole-list path; the per-row path restores startCaption first.
    if (entry == kEntryAgent && list)
        item->Caption += QStringLiteral(": ") + list->FieldByName(QStringLiteral("FULLNAME"))->AsString() + u' ';
    // With the current-record setting, only a copy of the current row is reported, whatever the
    // entry is.
    if (ReportSettings1->UseCurrentRecord()) {
        OneRowCopy(list);
        FRepDataSet = DS_TempReport;
        return TDecoratedMainBaseForm_QEL::RunReportForObjects(item, index, count);
    }
    // Each marked row's run is captioned with the caption the entry had on
    // coming here and that row's name alone, not the current row's as well.
    if (entry == kEntryAgent || (entry == kEntryAct && chkSingleGroup_1->Checked())) {
        item->Caption = startCaption;
        return RunPerMarkedRow(item, index, count);
    }
    // Otherwise the whole current list is handed to the base run in one go.
    FRepDataSet = list;
    return TDecoratedMainBaseForm_QEL::RunReportForObjects(item, index, count);
}

void TFrm_Pos::FormReport_QRP(TRepCaptionItem *, IExlReportModulePtr &report)
{
    // This window has no QRP-type modules. The report is always left null.
    report = nullptr;
}

// The act's choice of clients or card groups, stored on the server. An empty
// card list there means every card, so a choice of groups that hold no current
// card is not sent: the answer is false and the act has no data.
bool TFrm_Pos::SendActSelection()
{
    TOraPackage *select = OraPackage1;
    const QString clients = select->GetVariable(QStringLiteral("cstPOS_QEL_CLIENTS")).toString();
    // The client selection on the server is cleared on every call, so a choice left over from an
    // earlier act never applies.
    select->CallProcedure(QStringLiteral("CLEAR_SELECT_OBJECT"), {clients});
    // When every client is selected, nothing is sent. The list stays empty, which on the server
    // means all clients.
    if (rbtnSelectClients->Checked() && !FActClientList->AllSelected()) {
        for (int i = 0; i < FActClientList->Count(); ++i)
            select->CallProcedure(QStringLiteral("TEMP_SELECT_OBJECT"),
                                  {FActClientList->GetItem(i)->ID().toList().value(0), 0, clients});
        return true;
    }
    // With neither clients nor card groups chosen, nothing more is sent and the act goes ahead.
    if (!rbtnSelectCardGroups->Checked())
        return true;
    const QString cards = select->GetVariable(QStringLiteral("cstPOS_QEL_CARDS")).toString();
    select->CallProcedure(QStringLiteral("CLEAR_SELECT_OBJECT"), {cards});
    if (FActCardGroupList->AllSelected())
        return true;
    // Counts the cards sent across all groups. For example, two chosen groups that each return no
    // rows leave sent at 0, so the function returns false.
    int sent = 0;
    for (int i = 0; i < FActCardGroupList->Count(); ++i) {
        oqCards->Close();
        oqCards->ParamByName(QStringLiteral("p_id_group")).SetValue(FActCardGroupList->GetItem(i)->ID().toList().value(0));
        oqCards->Open();
        // Card numbers pass as 64-bit values: they do not fit a 32-bit integer.
        for (oqCards->First(); !oqCards->Eof(); oqCards->Next(), ++sent)
            select->CallProcedure(QStringLiteral("TEMP_SELECT_OBJECT"),
                                  {QVariant(qint64(oqCards->FieldByName(QStringLiteral("GR_NUMBER"))->AsFloat())), 0, cards});
    }
    return sent > 0;
}

// An act that lacks the agent's contract data is made all the same; the run's
// result names its group, so that the data can be completed before it is handed on.
void TFrm_Pos::ListIncompleteActs(TRepCaptionItem *item, const TfrmEXLQEL_ActOfService &act)
{
    for (const QString &group : act.IncompleteActs())
        AddResult(TRunResultList::General, item,
                  Format(RusEng(QStringLiteral("акт группы \"%s\" не полон: нет данных договора агента"),
                                QStringLiteral("the act of group \"%s\" is incomplete: the agent's contract data are missing")),
                         {group}));
}

void TFrm_Pos::FormReport_EXL(TRepCaptionItem *item, IExlReportModulePtr &report)
{
    // The report starts out null, so every early return and every entry without a module leaves
    // the caller with no report.
    report = nullptr;
    const int entry = CatalogueIndex(item);
    const bool group = GetIS_Group();
    // The module is owned by this pointer until it is released into the report at the end, or
    // reset when an exception is thrown. actModule is only a second, non-owning view of the act.
    TDataModulePtr<TEXLBaseQelRep_POS> module;
    TfrmEXLQEL_ActOfService *actModule = nullptr;
    const auto sendServices = [this] { DataModule->ToSendBaseServiceList(FServiceList.get(), true); };
    // The shifts of the period go with the period's begin as their start and its
    // end as their end (the other way round no shift lies within them).
    // With the current-record setting only the current object goes to the server
    // (its one-row copy), as the module reports only that one.
    const auto sendObjects = [this, group] {
        // The objects sent are the one-row copy when the current-record setting is on, the
        // point-of-service groups in group mode, and the query of single points of service
        // otherwise. The send call is chosen to match the mode.
        TDataSet *objects = ReportSettings1->UseCurrentRecord() ? static_cast<TDataSet *>(DS_TempReport)
                            : group                             ? static_cast<TDataSet *>(V_POSGROUP)
                                                                : static_cast<TDataSet *>(OraQuery1);
        if (group)
            DataModule->ToSendBaseGroupPOSList(objects, true, QStringLiteral("ID"));
        else
            DataModule->ToSendBasePOSList(objects, true, QStringLiteral("ID"));
    };
    try {
        switch (entry) {
        case kEntryTrnDetails: {
            sendServices();
            auto *details = Create<TEXLQelRep_TrnDetails>(this, FRepDataSet, GetShema(), GetSession());
            module.reset(details);
            // The bounds are sorted, so a range typed the wrong way round still works. For
            // example, "from 30" and "to 10" give 10..30.
            details->FPercentFrom = std::min(nedPercentFrom->Value(), nedPercentTo->Value());
            details->FPercentTo = std::max(nedPercentFrom->Value(), nedPercentTo->Value());
            details->FShowPOSAddress = chbTurnOverByServicingShowPOSAddress->Checked() && !group;
            details->FUseIBSTrn = chkUseIBSTrn1->Checked();
            break;
        }
        case 2: {
            sendServices();
            auto *result = Create<TEXLQelRep_TrnResult>(this, FRepDataSet, GetShema(), GetSession());
            module.reset(result);
            result->FPercentFrom = std::min(nedPercentFromTotal->Value(), nedPercentToTotal->Value());
            result->FPercentTo = std::max(nedPercentFromTotal->Value(), nedPercentToTotal->Value());
            break;
        }
        case 5: {
            // Order option index 1 selects the high-services module; any other index, including no
            // selection, selects the low-services one.
            TEXLQelRep_TurnOver_Cards *cards =
                rgrOrdBy5->ItemIndex() == 1
                    ? static_cast<TEXLQelRep_TurnOver_Cards *>(
                          Create<TEXLQelRep_TurnOver_Cards_HighServices>(this, FRepDataSet, GetShema(), GetSession()))
                    : Create<TEXLQelRep_TurnOver_Cards_LowServices>(this, FRepDataSet, GetShema(), GetSession());
            module.reset(cards);
            cards->FUseIBSTrn = chkUseIBSTrn5->Checked();
            break;
        }
        case 7: {
            sendServices();
            auto *services = Create<TEXLQelRep_TurnOver_Services>(this, FRepDataSet, GetShema(), GetSession());
            module.reset(services);
            services->FShowPOSAddress = chbTurnOverByServiceShowPOSAddress->Checked() && !group;
            services->FUseIBSTrn = chkUseIBSTrn7->Checked();
            break;
        }
        case 8: {
            auto *prices = Create<TEXLQelRep_TurnOver_Prices>(this, FRepDataSet, GetShema(), GetSession());
            module.reset(prices);
            prices->FUseIBSTrn = chkUseIBSTrn8->Checked();
            break;
        }
        case 3: {
            sendServices();
            auto *emitents = Create<TEXLQelRep_TurnOver_Emitents>(this, FRepDataSet, GetShema(), GetSession());
            module.reset(emitents);
            emitents->FUseIBSTrn = chkUseIBSTrn3->Checked();
            break;
        }
        case 11:
            module.reset(Create<TEXLPosBonusOverPeriod>(this, FRepDataSet, GetShema(), GetSession()));
            break;
        case 12:
            module.reset(Create<TEXLQelRep_DiscardBonus>(this, FRepDataSet, GetShema(), GetSession()));
            break;
        case 10:
            sendServices();
            module.reset(Create<TEXLQelRep_DiscountPercent>(this, FRepDataSet, GetShema(), GetSession()));
            break;
        case kEntryAct:
            // Outside group mode the act makes no report. The sent lists are cleared and the
            // function returns silently, with no "not realized" message.
            if (!group) {
                DataModule->ClearSentLists();
                return;
            }
            sendServices();
            // The services were already sent, so a failed selection also clears the sent lists
            // before returning. The run is recorded as having no data.
            if (!SendActSelection()) {
                AddResult(TRunResultList::NoData, item, QString());
                DataModule->ClearSentLists();
                return;
            }
            {
                auto *act = Create<TfrmEXLQEL_ActOfService>(this, FRepDataSet, GetShema(), GetSession());
                module.reset(act);
                actModule = act;
                // A percent counts as given only when it is above zero. With zero, FAgentPercent
                // is left as the module set it.
                act->FPercentGiven = EditPercent->Value() > 0;
                if (act->FPercentGiven)
                    act->FAgentPercent = EditPercent->Value();
                act->FIncludeOther = chkIncludeOtherClient->Checked();
                act->FFormingDate = dtForming->Date();
                act->FUseCardGroup = rbtnSelectCardGroups->Checked();
                act->FUseBasePrice = chkAgentUseBasePrice->Checked();
                act->FEmitentId = FEmitentID;
            }
            break;
        case kEntryDiscountSpan:
            // The span must be strictly increasing. Equal bounds, such as 5 and 5, are refused
            // with the span message and no report is made.
            if (!(nedPercentToDsc->Value() > nedPercentFromDsc->Value())) {
                ShowMsg(Format(ResStr(rrstr_fmt_IncorrectSpan), {item->GetFullCaption()}), 0);
                DataModule->ClearSentLists();
                return;
            }
            {
                auto *discont = Create<TEXLQelRep_TrnDiscont>(this, FRepDataSet, GetShema(), GetSession());
                module.reset(discont);
                discont->FPercentFrom = std::min(nedPercentFromDsc->Value(), nedPercentToDsc->Value());
                discont->FPercentTo = std::max(nedPercentFromDsc->Value(), nedPercentToDsc->Value());
            }
            break;
        case 6: {
            sendServices();
            sendObjects();
            // The shift list is sent only for interval choice 7 here, while the entry at case 9
            // always sends it.
            if (ComBoxTypeInterval6->ItemIndex() == 7)
                DataModule->ToSendBaseWorkLineTrmList(group, GetBeginDate(), GetEndDate());
            auto *cards = Create<TEXLQelRep_GivenCountTrnCards>(this, FRepDataSet, GetShema(), GetSession());
            module.reset(cards);
            cards->FUseIBSTrn = chkUseIBSTrn6->Checked();
            cards->FReleaseLinesAfterBuild = true;
            break;
        }
        case 9:
            sendServices();
            sendObjects();
            DataModule->ToSendBaseWorkLineTrmList(group, GetBeginDate(), GetEndDate());
            if (chkWorkLineTotal9->Checked())
                module.reset(Create<TEXLQelRep_WorkLine>(this, FRepDataSet, GetShema(), GetSession()));
            else
                module.reset(Create<TEXLQelRep_WorkLineDetail>(this, FRepDataSet, GetShema(), GetSession()));
            break;
        case 4: {
            // When the client field shows the "no" text, the client list is cleared on the server
            // instead of being sent.
            if (EditPan_Client->Text() == ResStr(rstrNo))
                DataModule->ClearClientList();
            else
                DataModule->ToSendBaseClientList(FClientList.get(), true);
            // The SRVDetail report parameter decides whether the per-service module or the
            // result-only module is made. Both share the clients base, so the options below apply
            // to either.
            TEXLQelRep_ClientsBase *clients =
                Params()->ParamByName(QStringLiteral("SRVDetail"))->GetAsBoolean()
                    ? static_cast<TEXLQelRep_ClientsBase *>(
                          Create<TEXLQelRep_TurnOver_Clients_Services>(this, FRepDataSet, GetShema(), GetSession()))
                    : Create<TEXLQelRep_TurnOverResult_Clients>(this, FRepDataSet, GetShema(), GetSession());
            module.reset(clients);
            clients->FShowTrnCount = chkCountOfTrn->Checked();
            clients->FTotalOfNotSelClient = chkTotalOfNotSelClient4->Checked();
            clients->FClientInfo = chkClientInfo4->Checked();
            break;
        }
        case kEntryAgent: {
            // Outside group mode no agent module is made. The common code below then shows the
            // "not realized" message.
            if (!group)
                break;
            sendServices();
            auto *agent = Create<TEXLQelAgent_TurnOver_Services>(this, FRepDataSet, GetShema(), GetSession());
            module.reset(agent);
            // The title uses the caption as it now stands, which in the single-record and
            // whole-list paths may already carry ": name" from RunReportForObjects. The end of the
            // period, written as day, month name and year, is appended after it.
            const QString title = item->Caption + QStringLiteral(" №__ от ") + FormatDateTime(QStringLiteral("dd mmmm yyyy"), GetEndDate());
            agent->SetTitle(title);
            agent->FTitle2 = title;
            agent->FUseIBSTrn = chkUseIBSTrn->Checked();
            break;
        }
        case 13: {
            sendServices();
            auto *discount2 = Create<TdmexlByDiscount2>(this, FRepDataSet, GetShema(), GetSession());
            module.reset(discount2);
            discount2->FIsGroup = group;
            break;
        }
        case kEntryCards2: {
            auto *cards2 = Create<TEXLQelRep_CountTrnCardsMore2>(this, FRepDataSet, GetShema(), GetSession());
            module.reset(cards2);
            // A radio group with no item selected gives -1, which is clamped to 0 before it is
            // narrowed to an 8-bit value.
            cards2->FGroupBy = quint8(std::max(rgGroupType->ItemIndex(), 0));
            cards2->FCntDif = seCnt_Dif->Value();
            break;
        }
        default:
            break;
        }
        if (module) {
            module->ReportParams = Params();
            QString title;
            // A title that a module set itself, such as the agent's, is kept. Only an empty title
            // gets the default, for example "Caption (" plus the groups or points-of-service text
            // plus ")".
            module->GetTitle(title);
            if (title.isEmpty())
                module->SetTitle(item->Caption + QStringLiteral(" (") + ResStr(group ? rstrPOSGroups : rstr_abr_POS)
                                 + QStringLiteral(")"));
            module->SetPeriod(GetBeginDate(), GetEndDate());
            module->UseCurrentRecord = ReportSettings1->UseCurrentRecord();
            module->Prepare();
            // The incomplete acts are listed only after Prepare has run on the act module.
            if (actModule)
                ListIncompleteActs(item, *actModule);
            // Ownership passes from the module pointer to the returned report.
            report = IExlReportModulePtr(static_cast<IExlReportModule *>(module.release()));
        } else {
            ShowMsg(Format(ResStr(rstr_rep_not_reliaz), {item->GetFullCaption()}), 0);
        }
    } catch (...) {
        // On any exception the module is destroyed and the server-side lists are cleared before
        // rethrowing, so no half-built module or sent list is left behind.
        module.reset();
        DataModule->ClearSentLists();
        throw;
    }
    // The normal path clears the sent lists here. Each early return clears them itself before
    // leaving.
    DataModule->ClearSentLists();
}
