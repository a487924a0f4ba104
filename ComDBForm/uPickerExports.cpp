#include "uPickerExports.h"

#include "uSelectGrpTO.h"
#include "uSelectTO.h"
#include "uSelectTRM.h"

#include "vcl/Forms.h"

#include <QScopeGuard>

namespace {

constexpr int kKeepPosSubParam = -2;

// The common wrapper: create, prepare, GetList, PosSubParam, free.
template <typename T, typename Prepare>
bool RunPicker(TOraSession *session, const QString &shema, TDBItemList *list, bool multi, int posSubParam,
               Prepare prepare)
{
    T *picker = Create<T>(Application(), multi, shema, session);
    auto release = qScopeGuard([picker] { picker->Free(); });
    prepare(*picker);
    const bool result = picker->GetList(list);
    if (posSubParam != kKeepPosSubParam && list)
        list->SetPosSubParam(posSubParam);
    return result;
}

template <typename T>
bool RunPicker(TOraSession *session, const QString &shema, TDBItemList *list, bool multi, int posSubParam)
{
    return RunPicker<T>(session, shema, list, multi, posSubParam, [](T &) {});
}

} // namespace

extern "C" {

bool GetTO(TOraSession *Session, const QString &Shema, TDBItemList *List)
{
    return RunPicker<TSelectTO>(Session, Shema, List, false, 6);
}

bool GetTOList(TOraSession *Session, const QString &Shema, TDBItemList *List)
{
    return RunPicker<TSelectTO>(Session, Shema, List, true, 6);
}

bool GetTOListOfMyEmitent(TOraSession *Session, const QString &Shema, TDBItemList *List)
{
    return RunPicker<TSelectTO>(Session, Shema, List, true, 6, [](TSelectTO &picker) { picker.SetOwnEmitent(true); });
}

bool GetSRVTerminal(TOraSession *Session, const QString &Shema, TDBItemList *List)
{
    return RunPicker<TSelectTRM>(Session, Shema, List, false, 1);
}

bool GetSRVTerminalList(TOraSession *Session, const QString &Shema, TDBItemList *List)
{
    return RunPicker<TSelectTRM>(Session, Shema, List, true, 1);
}

bool GetPOSGroup(TOraSession *Session, const QString &Shema, TDataSet *DataSet)
{
    return SelectPosByGroups(Session, Shema, DataSet);
}

} // extern "C"
