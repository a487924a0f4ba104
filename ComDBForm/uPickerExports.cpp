/*
 * Implements the exported pickers, mostly through one template, RunPicker. It creates a dialog of
 * type T under the application with the multi flag, schema and session, then runs an optional
 * preparation step on it. It then fills the caller's list with GetList and writes PosSubParam
 * unless the export passes kKeepPosSubParam. A scope guard frees the dialog on every way out,
 * including exceptions from preparation or GetList. Exports with a different constructor or a
 * data-set result call their own helpers directly instead.
 */
#include "uPickerExports.h"

#include "uFrmSelDTarif.h"
#include "uFrmSel_Question.h"
#include "uFrmSelectCardGroup.h"
#include "uFrmSelectCards.h"
#include "uFrmSelectClient.h"
#include "uSelectClientByGroup.h"
#include "uSelectShemCard.h"
#include "uFrmSelDiscountScheme.h"
#include "uFrmSelFromDataSet.h"
#include "uFrmSelLoyal.h"
#include "uSelectEmitent.h"
#include "uSelectGrpTO.h"
#include "uSelectServ.h"
#include "uSelectXZ.h"
#include "ufmSelectFirmFull.h"
#include "uSelectTO.h"
#include "uSelectTRM.h"

#include "ora/OraDataSet.h"
#include "vcl/Forms.h"

#include <QScopeGuard>

namespace {

// A sentinel meaning the list's PosSubParam is left as the dialog set it. Any other value,
// including 0, is written into the list after GetList.
constexpr int kKeepPosSubParam = -2;

// The common wrapper: create, prepare, GetList, PosSubParam, free.
template <typename T, typename Prepare>
bool RunPicker(TOraSession *session, const QString &shema, TDBItemList *list, bool multi, int posSubParam,
               Prepare prepare)
{
    T *picker = Create<T>(Application(), multi, shema, session);
    // The guard is armed before prepare runs, so a preparation step that throws still frees the
    // picker.
    auto release = qScopeGuard([picker] { picker->Free(); });
    prepare(*picker);
    const bool result = picker->GetList(list);
    // This write does not depend on the result of GetList. A null list skips it.
    if (posSubParam != kKeepPosSubParam && list)
        list->SetPosSubParam(posSubParam);
    return result;
}

template <typename T>
bool RunPicker(TOraSession *session, const QString &shema, TDBItemList *list, bool multi, int posSubParam)
{
    // The overload without a preparation step forwards an empty lambda, so both forms share one
    // body.
    return RunPicker<T>(session, shema, list, multi, posSubParam, [](T &) {});
}

} // namespace

extern "C" {

bool GetTO(TOraSession *Session, const QString &Shema, TDBItemList *List)
{
    // GetTO and GetTOList differ only in the multi flag; both set PosSubParam to 6.
    return RunPicker<TSelectTO>(Session, Shema, List, false, 6);
}

bool GetTOList(TOraSession *Session, const QString &Shema, TDBItemList *List)
{
    return RunPicker<TSelectTO>(Session, Shema, List, true, 6);
}

bool GetTOListOfMyEmitent(TOraSession *Session, const QString &Shema, TDBItemList *List)
{
    // The same as GetTOList, except that the picker is limited with SetOwnEmitent(true) before the
    // dialog runs.
    return RunPicker<TSelectTO>(Session, Shema, List, true, 6, [](TSelectTO &picker) { picker.SetOwnEmitent(true); });
}

bool GetSRVTerminal(TOraSession *Session, const QString &Shema, TDBItemList *List)
{
    // The terminal pickers set PosSubParam to 1, single or multi.
    return RunPicker<TSelectTRM>(Session, Shema, List, false, 1);
}

bool GetSRVTerminalList(TOraSession *Session, const QString &Shema, TDBItemList *List)
{
    return RunPicker<TSelectTRM>(Session, Shema, List, true, 1);
}

bool GetPOSGroup(TOraSession *Session, const QString &Shema, TDataSet *DataSet)
{
    // Goes to the group helper, which marks rows in the data set instead of filling a list.
    return SelectPosByGroups(Session, Shema, DataSet);
}

bool GetEmitent(TOraSession *Session, const QString &Shema, TDBItemList *List)
{
    // Emitent, discount scheme, tariff and loyalty exports keep the dialog's PosSubParam.
    return RunPicker<TSelectEmitent>(Session, Shema, List, false, kKeepPosSubParam);
}

bool GetService(TOraSession *Session, const QString &Shema, TDBItemList *List)
{
    // The service pickers write 0, so the list's PosSubParam is reset even when the dialog set
    // another value.
    return RunPicker<TSelectServ>(Session, Shema, List, false, 0);
}

bool GetSRVList(TOraSession *Session, const QString &Shema, TDBItemList *List)
{
    return RunPicker<TSelectServ>(Session, Shema, List, true, 0);
}

bool GetDiscountScheme(TOraSession *Session, const QString &Shema, TDBItemList *List)
{
    return RunPicker<TFrmSelDiscountScheme>(Session, Shema, List, false, kKeepPosSubParam);
}

bool GetDiscountSchemesList(TOraSession *Session, const QString &Shema, TDBItemList *List)
{
    return RunPicker<TFrmSelDiscountScheme>(Session, Shema, List, true, kKeepPosSubParam);
}

bool GetNotUsedParamsListDTarif(TOraSession *Session, const QString &Shema, TDBItemList *List, double DTarifID)
{
    // The three tariff parameter exports share one multi picker and differ only in the kind and id
    // passed to SelectAttributes; the id is captured by value.
    return RunPicker<TFrmSelDTarifParam>(Session, Shema, List, true, kKeepPosSubParam, [DTarifID](TFrmSelDTarifParam &p) {
        p.SelectAttributes(TDTarifParamKind::NotUsedOfTariff, DTarifID);
    });
}

bool GetParamsListDTarif(TOraSession *Session, const QString &Shema, TDBItemList *List, double DTarifID)
{
    return RunPicker<TFrmSelDTarifParam>(Session, Shema, List, true, kKeepPosSubParam, [DTarifID](TFrmSelDTarifParam &p) {
        p.SelectAttributes(TDTarifParamKind::OfTariff, DTarifID);
    });
}

bool GetParamsListDScheme(TOraSession *Session, const QString &Shema, TDBItemList *List, double DSchemeID)
{
    return RunPicker<TFrmSelDTarifParam>(Session, Shema, List, true, kKeepPosSubParam, [DSchemeID](TFrmSelDTarifParam &p) {
        p.SelectAttributes(TDTarifParamKind::OfScheme, DSchemeID);
    });
}

bool GetDTarif(TOraSession *Session, const QString &Shema, TDBItemList *List)
{
    return RunPicker<TFrmSelDTarif>(Session, Shema, List, false, kKeepPosSubParam);
}

bool GetDTarifList(TOraSession *Session, const QString &Shema, TDBItemList *List)
{
    return RunPicker<TFrmSelDTarif>(Session, Shema, List, true, kKeepPosSubParam);
}

bool GetLoyal(TOraSession *Session, const QString &Shema, TDBItemList *List)
{
    return RunPicker<TFrmSelLoyal>(Session, Shema, List, false, kKeepPosSubParam);
}

bool GetLoyalList(TOraSession *Session, const QString &Shema, TDBItemList *List)
{
    return RunPicker<TFrmSelLoyal>(Session, Shema, List, true, kKeepPosSubParam);
}

bool GetFirmFull(TOraSession *Session, const QString &Shema, TDBItemList *List)
{
    // Its picker is built with the session, 0 and the schema, so it bypasses RunPicker and never
    // touches PosSubParam, but it is freed by the same kind of guard.
    auto *picker = Create<TfmSelectFirmFull>(Application(), Session, 0, Shema);
    auto release = qScopeGuard([picker] { picker->Free(); });
    return picker->GetList(List);
}

bool GetFromDataSet(TOraSession *Session, const QString &Shema, TDBItemList *List, const QString &SQLText, int X, int Y,
                    const QString &Caption)
{
    return SelectFromDataSet(Session, Shema, List, SQLText, X, Y, Caption);
}

bool GetCard(TOraSession *Session, const QString &Shema, TDBItemList *List)
{
    // The card pickers pass the multi flag to the constructor and also set SetMultiSelect to the
    // same value.
    return RunPicker<TFrmSelectCards>(Session, Shema, List, false, 2, [](TFrmSelectCards &p) { p.SetMultiSelect(false); });
}

bool GetCardList(TOraSession *Session, const QString &Shema, TDBItemList *List)
{
    return RunPicker<TFrmSelectCards>(Session, Shema, List, true, 2, [](TFrmSelectCards &p) { p.SetMultiSelect(true); });
}

bool SelectingClientOfCards(TOraSession *Session, const QString &Shema, TDataSet *DataSet, const QString &KeyField)
{
    return MarkOwnersOfCards(Session, Shema, DataSet, KeyField);
}

bool GetClients(TOraSession *Session, const QString &Shema, TDBItemList *List)
{
    // The constructor gets multi false, but SetMultiSelect(true) runs before GetList, so clients
    // are always picked in multi mode; PosSubParam is 2.
    return RunPicker<TFrmSelectClient>(Session, Shema, List, false, 2, [](TFrmSelectClient &p) { p.SetMultiSelect(true); });
}

bool GetClientGroup(TOraSession *Session, const QString &Shema, TDBItemList *List)
{
    // Before the group dialog runs, replace mode is switched off and hidden, the pWHO parameter is
    // set to 0 and OraQuery1 is made the current data set.
    return RunPicker<TSelectClientByGroup>(Session, Shema, List, false, kKeepPosSubParam, [](TSelectClientByGroup &p) {
        p.SetMultiSelect(false);
        p.SetReplaceMode(false);
        p.SetReplaceVisible(false);
        p.OraQuery1->ParamByName(QStringLiteral("pWHO")).SetValue(0);
        p.SetCurrentDataSet(p.OraQuery1);
    });
}

bool GetCardGroup(TOraSession *Session, const QString &Shema, TDBItemList *List, bool MultiSelect, bool SubGroups)
{
    // The only RunPicker export whose multi flag comes from the caller; SubGroups is passed to
    // ShowSubGroups.
    return RunPicker<TFrmSelectCardGroup>(Session, Shema, List, MultiSelect, kKeepPosSubParam,
                                          [SubGroups](TFrmSelectCardGroup &p) { p.ShowSubGroups(SubGroups); });
}

bool GetShemList(TOraSession *Session, const QString &Shema, TDBItemList *List)
{
    // Schemes are always picked in multi mode, and PosSubParam is written as 0.
    return RunPicker<TSelectShemCard>(Session, Shema, List, true, 0);
}

bool GetQuestionsList(TOraSession *Session, const QString &Shema, TDBItemList *List)
{
    return SelectQuestions(Session, Shema, List);
}

bool GetCardCondition(TOraSession *Session, const QString &Shema, TDataSet *DataSet, const QString &KeyField,
                      QDateTime &DateBegin, QDateTime &DateEnd)
{
    // The five condition exports differ only in the kind constant; the dates are passed by
    // reference so the dialog's period reaches the caller.
    return SelectByCondition(ckCards, Session, Shema, DataSet, KeyField, DateBegin, DateEnd);
}

bool GetCardGroupCondition(TOraSession *Session, const QString &Shema, TDataSet *DataSet, const QString &KeyField,
                           QDateTime &DateBegin, QDateTime &DateEnd)
{
    return SelectByCondition(ckCardGroups, Session, Shema, DataSet, KeyField, DateBegin, DateEnd);
}

bool GetClientCondition(TOraSession *Session, const QString &Shema, TDataSet *DataSet, const QString &KeyField,
                        QDateTime &DateBegin, QDateTime &DateEnd)
{
    return SelectByCondition(ckClients, Session, Shema, DataSet, KeyField, DateBegin, DateEnd);
}

bool GetPosCondition(TOraSession *Session, const QString &Shema, TDataSet *DataSet, const QString &KeyField,
                     QDateTime &DateBegin, QDateTime &DateEnd)
{
    return SelectByCondition(ckPOS, Session, Shema, DataSet, KeyField, DateBegin, DateEnd);
}

bool GetGroupPosCondition(TOraSession *Session, const QString &Shema, TDataSet *DataSet, const QString &KeyField,
                          QDateTime &DateBegin, QDateTime &DateEnd)
{
    return SelectByCondition(ckPOSGroups, Session, Shema, DataSet, KeyField, DateBegin, DateEnd);
}

} // extern "C"
