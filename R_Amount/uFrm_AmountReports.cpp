// The report start of the client window: the lists an entry sends, its module
// and the options copied into it.

#include "uFrm_Amount.h"

#include "uEXLBaseQelRep_Amount.h"
#include "uEXLQelAmnt_TrnDetails.h"
#include "uEXLQelAmnt_TrnResult.h"
#include "uEXLQelAmnt_TurnOver.h"
#include "uEXLQelAmnt_Cards.h"
#include "uEXLQelAmnt_TrnCount.h"
#include "uEXLQelAmnt_CurrentBonus.h"
#include "uEXLQelAmnt_Trn_PrizeTrn_Details.h"
#include "uEXLQelAmnt_ClientForms.h"
#include "vcl/ComCtrls.h"
#include "udmEXLQelAmnt_DiffClnt_QelTrn.h"
#include "vcl/ExtCtrls.h"
#include "uParams.h"
#include "uItemID.h"
#include "uQel_ComDataModule.h"

#include "OvxComponents/ReportSettings.h"
#include "Pelmora/Pelmora.h"
#include "ora/OraPackage.h"
#include "rtl/Format.h"
#include "vcl/StdCtrls.h"

// Builds the report module for a run-list item and hands it to the caller through report. Every
// exit path calls DataModule->ClearSentLists(), including the early returns, the catch block and
// the normal end, so no sent list outlives one call.
void TFrm_Amount::FormReport_EXL(TRepCaptionItem *item, IExlReportModulePtr &report)
{
    // The caller sees a null report whenever a list is refused, no module serves the index, or an
    // exception escapes.
    report = nullptr;
    const int index = CatalogueIndex(item);
    TDataModulePtr<TEXLBaseQelRep_Amount> module;
    try {
        // Index 2 first sends the service list. If ToSendBaseServiceList returns false, the sent
        // lists are cleared and the function returns with report still null.
        if (index == 2 && !DataModule->ToSendBaseServiceList(FServiceList.get(), true)) {
            DataModule->ClearSentLists();
            return;
        }
        // Index 4 does the same with the POS list before any module is created.
        if (index == 4 && !DataModule->ToSendBasePOSList(FPOSList.get(), true)) {
            DataModule->ClearSentLists();
            return;
        }
        // Index 9 sends the questions with their names before its module is built. There is no
        // success check here, unlike the two lists above.
        if (index == 9)
            SendQuestions(true);
        // CreateReportModule returns nullptr for any index outside 0..11, including the -1 that
        // CatalogueIndex gives for an item outside the catalogue.
        module.reset(CreateReportModule(index, ObjectsDataSet()));
        if (module) {
            module->ReportParams = Params();
            module->SetTitle(item->Caption + QStringLiteral(" (") + ResStr(rstrClients) + QStringLiteral(")"));
            module->SetPeriod(GetBeginDate(), GetEndDate());
            module->UseCurrentRecord = ReportSettings1->UseCurrentRecord();
            module->Prepare();
            // release() moves ownership into the interface pointer, so the catch block below can
            // no longer free a module that has already been handed over.
            report = IExlReportModulePtr(static_cast<IExlReportModule *>(module.release()));
        } else {
            // With no module, the user gets a not-implemented message naming the item's full
            // caption, and report stays null.
            ShowMsg(Format(ResStr(rstr_rep_not_reliaz), {item->GetFullCaption()}), 0);
        }
    } catch (...) {
        // On any exception, the unreleased module is freed and the sent lists are cleared before
        // the exception is rethrown.
        module.reset();
        DataModule->ClearSentLists();
        throw;
    }
    DataModule->ClearSentLists();
}

// Each case maps one catalogue index to a module class. Controls on that report's parameter page
// pick the variant and supply the options copied into it.
TEXLBaseQelRep_Amount *TFrm_Amount::CreateReportModule(int index, TDataSet *objects)
{
    switch (index) {
    case 0: {
        // A checked total box gives the result report with no options. Otherwise the details
        // report takes the POS-address and IBS flags.
        if (ChBoxTurnOverTotal->Checked())
            return Create<TEXLQelAmnt_TrnResult>(this, objects, GetShema(), GetSession());
        auto *details = Create<TEXLQelAmnt_TrnDetails>(this, objects, GetShema(), GetSession());
        details->FShowPOSAddress = chbTurnOverByServicingShowPOSAddress->Checked();
        details->FUseIBSTrn = chkUseIBSTrn->Checked();
        return details;
    }
    case 1: {
        auto *services = Create<TEXLQelAmnt_TurnOver_Services>(this, objects, GetShema(), GetSession());
        services->FUseIBSTrn = chkUseIBSTrn1->Checked();
        return services;
    }
    case 2: {
        TEXLQelAmnt_CardsBase *cards = nullptr;
        // The SRVDetail parameter picks the service-detailed variant, and only that variant
        // receives chkUseIBSTrn2. Both variants get the three cost and discount flags.
        if (Params()->ParamByName(QStringLiteral("SRVDetail"))->GetAsBoolean()) {
            cards = Create<TEXLQelAmnt_TurnOver_Cards_Services>(this, objects, GetShema(), GetSession());
            cards->FUseIBSTrn = chkUseIBSTrn2->Checked();
        } else {
            cards = Create<TEXLQelAmnt_TurnOver_Cards>(this, objects, GetShema(), GetSession());
        }
        cards->FShowCostTO = ChBoxCostTO->Checked();
        cards->FShowDiscount = ChBoxDiscount->Checked();
        cards->FShowCostDiscount = ChBoxCostDiscount->Checked();
        return cards;
    }
    case 3:
        return Create<TEXLQelAmnt_Trn_PrizeTrn_Details>(this, objects, GetShema(), GetSession());
    case 4: {
        if (!Params()->ParamByName(QStringLiteral("SRVDetail"))->GetAsBoolean())
            return Create<TEXLQelAmnt_TurnOver_POS>(this, objects, GetShema(), GetSession());
        auto *posServices = Create<TEXLQelAmnt_TurnOver_POS_Services>(this, objects, GetShema(), GetSession());
        posServices->FUseIBSTrn = chkUseIBSTrn4->Checked();
        return posServices;
    }
    case 5:
        // Only ItemIndex 1 selects ordering by schemes. Any other value, including -1 when nothing
        // is picked, falls back to ordering by number.
        if (RG_CRDOrderBy->ItemIndex() == 1)
            return Create<TEXLQelAmnt_Cards_Schemes>(this, objects, GetShema(), GetSession());
        return Create<TEXLQelAmnt_Cards_Number>(this, objects, GetShema(), GetSession());
    case 6:
        return Create<TEXLQelAmnt_UselessCards>(this, objects, GetShema(), GetSession());
    case 7:
        return Create<TdmEXLQelAmnt_Activity_Cards>(this, objects, GetShema(), GetSession());
    case 8:
        return Create<TEXLQelAmnt_TrnCount>(this, objects, GetShema(), GetSession());
    case 9:
        return Create<TEXLQelAmnt_ClientForms>(this, objects, GetShema(), GetSession());
    case 10: {
        auto *activity = Create<TdmEXLQelAmnt_DiffClnt_QelTrn>(this, objects, GetShema(), GetSession());
        activity->FAllowCancelQelTrn = chAllowCancelQELTrn->Checked();
        return activity;
    }
    case 11: {
        auto *bonus = Create<TEXLQelAmnt_CurrentBonus>(this, objects, GetShema(), GetSession());
        bonus->FServiceDetails = chbServiceDetails->Checked();
        // Report 11 takes its page's transaction start date as well as the window's reporting
        // period.
        bonus->FTrnPresentFrom = dtpTransactionPresentPeriodStart->DateTime();
        bonus->FBeginDate = GetBeginDate();
        bonus->FEndDate = GetEndDate();
        return bonus;
    }
    default:
        return nullptr;
    }
}
