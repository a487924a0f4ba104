#pragma once
// The picker and marking exports of ComDBForm_QEL.so. Each creates its
// dialog (owned by the application), runs it, frees it, also when an
// exception passes, and returns true when the user confirmed and the
// selection was taken over. The list belongs to the caller; PosSubParam is
// written after the dialog, also when it was cancelled, where the export
// gives one.

#include <QDateTime>
#include <QString>

#define QEL_PICKER_EXPORT __attribute__((visibility("default")))

class TDataSet;
class TDBItemList;
class TOraSession;

extern "C" {
QEL_PICKER_EXPORT bool GetTO(TOraSession *Session, const QString &Shema, TDBItemList *List);
QEL_PICKER_EXPORT bool GetTOList(TOraSession *Session, const QString &Shema, TDBItemList *List);
QEL_PICKER_EXPORT bool GetTOListOfMyEmitent(TOraSession *Session, const QString &Shema, TDBItemList *List);
QEL_PICKER_EXPORT bool GetSRVTerminal(TOraSession *Session, const QString &Shema, TDBItemList *List);
QEL_PICKER_EXPORT bool GetSRVTerminalList(TOraSession *Session, const QString &Shema, TDBItemList *List);
// Marks the points of service of the chosen groups in DataSet (editable,
// with a text column RCHECK).
QEL_PICKER_EXPORT bool GetPOSGroup(TOraSession *Session, const QString &Shema, TDataSet *DataSet);

QEL_PICKER_EXPORT bool GetEmitent(TOraSession *Session, const QString &Shema, TDBItemList *List);
QEL_PICKER_EXPORT bool GetService(TOraSession *Session, const QString &Shema, TDBItemList *List);
QEL_PICKER_EXPORT bool GetSRVList(TOraSession *Session, const QString &Shema, TDBItemList *List);
QEL_PICKER_EXPORT bool GetDiscountScheme(TOraSession *Session, const QString &Shema, TDBItemList *List);
QEL_PICKER_EXPORT bool GetDiscountSchemesList(TOraSession *Session, const QString &Shema, TDBItemList *List);
QEL_PICKER_EXPORT bool GetNotUsedParamsListDTarif(TOraSession *Session, const QString &Shema, TDBItemList *List,
                                                  double DTarifID);
QEL_PICKER_EXPORT bool GetParamsListDTarif(TOraSession *Session, const QString &Shema, TDBItemList *List,
                                           double DTarifID);
QEL_PICKER_EXPORT bool GetParamsListDScheme(TOraSession *Session, const QString &Shema, TDBItemList *List,
                                            double DSchemeID);
QEL_PICKER_EXPORT bool GetDTarif(TOraSession *Session, const QString &Shema, TDBItemList *List);
QEL_PICKER_EXPORT bool GetDTarifList(TOraSession *Session, const QString &Shema, TDBItemList *List);
QEL_PICKER_EXPORT bool GetLoyal(TOraSession *Session, const QString &Shema, TDBItemList *List);
QEL_PICKER_EXPORT bool GetLoyalList(TOraSession *Session, const QString &Shema, TDBItemList *List);
QEL_PICKER_EXPORT bool GetFirmFull(TOraSession *Session, const QString &Shema, TDBItemList *List);
// The rows of SQLText (one SELECT; multi mode when it holds "RCHECK"), near the
// screen point X, Y unless both are 0, under Caption when it is not empty.
QEL_PICKER_EXPORT bool GetFromDataSet(TOraSession *Session, const QString &Shema, TDBItemList *List,
                                      const QString &SQLText, int X, int Y, const QString &Caption);

QEL_PICKER_EXPORT bool GetCard(TOraSession *Session, const QString &Shema, TDBItemList *List);
QEL_PICKER_EXPORT bool GetCardList(TOraSession *Session, const QString &Shema, TDBItemList *List);
// Marks in DataSet the rows whose KeyField equals the client key
// (CLIENT_FIELD_FOR_FIND) of a chosen card.
QEL_PICKER_EXPORT bool SelectingClientOfCards(TOraSession *Session, const QString &Shema, TDataSet *DataSet,
                                              const QString &KeyField);
QEL_PICKER_EXPORT bool GetClients(TOraSession *Session, const QString &Shema, TDBItemList *List);
QEL_PICKER_EXPORT bool GetClientGroup(TOraSession *Session, const QString &Shema, TDBItemList *List);
QEL_PICKER_EXPORT bool GetCardGroup(TOraSession *Session, const QString &Shema, TDBItemList *List, bool MultiSelect,
                                    bool SubGroups);
QEL_PICKER_EXPORT bool GetShemList(TOraSession *Session, const QString &Shema, TDBItemList *List);
// The question set kept on the server (X$ARRAY under dtQUESTIONS), as items.
QEL_PICKER_EXPORT bool GetQuestionsList(TOraSession *Session, const QString &Shema, TDBItemList *List);

// The condition dialog for one object kind: marks the rows of DataSet whose
// KeyField equals the key of a chosen object; DateBegin and DateEnd receive
// the dialog's period, also on Cancel. Without a DataSet only the metrics
// report is offered and the result is false.
QEL_PICKER_EXPORT bool GetCardCondition(TOraSession *Session, const QString &Shema, TDataSet *DataSet,
                                        const QString &KeyField, QDateTime &DateBegin, QDateTime &DateEnd);
QEL_PICKER_EXPORT bool GetCardGroupCondition(TOraSession *Session, const QString &Shema, TDataSet *DataSet,
                                             const QString &KeyField, QDateTime &DateBegin, QDateTime &DateEnd);
QEL_PICKER_EXPORT bool GetClientCondition(TOraSession *Session, const QString &Shema, TDataSet *DataSet,
                                          const QString &KeyField, QDateTime &DateBegin, QDateTime &DateEnd);
QEL_PICKER_EXPORT bool GetPosCondition(TOraSession *Session, const QString &Shema, TDataSet *DataSet,
                                       const QString &KeyField, QDateTime &DateBegin, QDateTime &DateEnd);
QEL_PICKER_EXPORT bool GetGroupPosCondition(TOraSession *Session, const QString &Shema, TDataSet *DataSet,
                                            const QString &KeyField, QDateTime &DateBegin, QDateTime &DateEnd);
}
