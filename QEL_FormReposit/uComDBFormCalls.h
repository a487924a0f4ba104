#pragma once
// The exports of ComDBForm_QEL that the plug-in windows call, looked up by
// name in the process (each plug-in links the library). A missing export
// raises an error that names it.

#include <QDateTime>
#include <QString>

class TDataSet;
class TDBItemList;
class TOraSession;

namespace ComDBForm {

using TListPicker = bool (*)(TOraSession *Session, const QString &Shema, TDBItemList *List);
using TMarkPicker = bool (*)(TOraSession *Session, const QString &Shema, TDataSet *DataSet, const QString &KeyField);
using TCardGroupPicker = bool (*)(TOraSession *Session, const QString &Shema, TDBItemList *List, bool MultiSelect,
                                  bool SubGroups);
using TConditionDialog = bool (*)(TOraSession *Session, const QString &Shema, TDataSet *DataSet, const QString &KeyField,
                                  QDateTime &DateBegin, QDateTime &DateEnd);
using TDataSetPicker = bool (*)(TOraSession *Session, const QString &Shema, TDataSet *DataSet);

// The export's address; raises "ComDBForm_QEL: no export NAME" when absent.
void *Export(const char *name);

template <typename F>
F Call(const char *name)
{
    return reinterpret_cast<F>(Export(name));
}

} // namespace ComDBForm
