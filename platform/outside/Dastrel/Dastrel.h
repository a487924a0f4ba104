#pragma once
// Dastrel, the form library: progress window, file list, new file names,
// grid sort/find/filter dialogs, grid report, selection grids, e-mail
// dialog, mail senders and the wait window.
//
// Three procedures are linked directly (GetIProgressEx in Progress.h,
// ShowFileList1, GetFileName). The others are exported with C linkage under
// the names below and looked up by name in the copy of Dastrel.so in the
// host executable's folder; the Dastrel*Proc types give their signatures.

#include "Dastrel/DBGridIntf.h"
#include "Dastrel/MailRecords.h"
#include "Dastrel/Progress.h"

#include <QString>
#include <QVariant>

class QObject;
class TDataSet;
class TStrings;

#define DASTREL_EXPORT __attribute__((visibility("default")))

// The library's file name in the host folder.
inline constexpr const char *DastrelFileName = "Dastrel.so";

// Shows a list of texts (files, addresses, results) in a window with a Close
// button; runs modally through the modal hook.
DASTREL_EXPORT void ShowFileList1(TStrings *list, const QString &caption);

// A new name for a report about to be saved as fileName: the name itself
// when no such file exists, else "<name>_1.<ext>", "<name>_2.<ext>", ...,
// the first that is free. `option` is passed through by the callers and not
// used.
DASTREL_EXPORT QString GetFileName(const QString &fileName, const QVariant &option = QVariant());

// Marking modes of the selection procedures.
enum TDastrelSelectMode { dsmCheckAll = 0, dsmUnCheckAll = 1, dsmInvert = 3 };

extern "C" {
// Sort dialog for a data set: the chosen fields (with DESC) become its sort order.
using DastrelSortDBGridBProc = void (*)(TDataSet *dataSet, const QString &hint);
// Find dialog: fieldIndex in = the field to search first, out = the field of the match.
using DastrelFindByDBGridExBProc = void (*)(TDataSet *dataSet, const QString &hint, int &fieldIndex);
// Filter dialog: filterState out 1 = filtered, 0 = not filtered.
using DastrelFilterByDBGridDProc = void (*)(int &filterState, IDBGrid *grid, const QString &hint);
// The grid's visible columns and rows (and of the detail, when given) into a workbook, shown.
using DastrelGridReportProc = void (*)(TDataSet *master, TDataSet *detail, const QString &masterHint,
                                       const QString &detailHint, const QString &title);
// Marking every row (mode: TDastrelSelectMode) of the grid's or the given data
// set through its mark column; the current record is kept. RunMySelect lets
// the server operation do the marking when one is given, then runs the
// follow-up. The trailing flag is accepted for the callers' sake and not used.
using DastrelRunSelectGridProc = void (*)(IDBGrid *grid, int mode, const QString &fieldName, bool flag);
using DastrelRunMySelectProc = void (*)(TDataSet *dataSet, int mode, const TDataSetEvent &serverOperation,
                                        const TDataSetEvent &afterOperation, const QString &fieldName, bool flag);
using DastrelRunSelectDSProc = void (*)(TDataSet *dataSet, int mode, const QString &fieldName, bool flag);
using DastrelDlgSendingFilesByEMailProc = void (*)(const QString &folder, int folderKind,
                                                   TSMTPConnectInfo &connection, TEMailMessageComInfo &common,
                                                   TEMailMessageToInfo &to, bool toPack, bool recyClear);
// The e-mail dialog for a folder (EMailDialog.h) and the mail senders
// (MailSender.h): one message per address line, its files attached or packed
// into archiveName when that is not empty; the outcome per address is shown
// through the mail report hook.
using DastrelRunMailSenderExProc = void (*)(TStrings *addresses, TSMTPConnectInfo &connection,
                                            TEMailMessageComInfo &common, TEMailMessageToInfo &to,
                                            const QString &archiveName, TStrings *copies);
using DastrelRunMailSenderProc = void (*)(TStrings *addresses, TSMTPConnectInfo &connection,
                                          TEMailMessageComInfo &common, TEMailMessageToInfo &to,
                                          const QString &archiveName);
// A wait window with the text and a small animation; the caller deletes the object returned.
using DastrelShowGIFExProc = QObject *(*)(const QString &text, int position, bool modal);

DASTREL_EXPORT void _SortDBGridB(TDataSet *dataSet, const QString &hint);
DASTREL_EXPORT void _FindByDBGridExB(TDataSet *dataSet, const QString &hint, int &fieldIndex);
DASTREL_EXPORT void _FilterByDBGridD(int &filterState, IDBGrid *grid, const QString &hint);
DASTREL_EXPORT void GridReport(TDataSet *master, TDataSet *detail, const QString &masterHint,
                               const QString &detailHint, const QString &title);
DASTREL_EXPORT void RunSelectGrid(IDBGrid *grid, int mode, const QString &fieldName, bool flag);
DASTREL_EXPORT void RunMySelect(TDataSet *dataSet, int mode, const TDataSetEvent &serverOperation,
                                const TDataSetEvent &afterOperation, const QString &fieldName, bool flag);
DASTREL_EXPORT void RunSelectDS(TDataSet *dataSet, int mode, const QString &fieldName, bool flag);
DASTREL_EXPORT void _DlgSendingFilesByEMail_A(const QString &folder, int folderKind, TSMTPConnectInfo &connection,
                                              TEMailMessageComInfo &common, TEMailMessageToInfo &to, bool toPack,
                                              bool recyClear);
DASTREL_EXPORT void _RunMailSenderEx(TStrings *addresses, TSMTPConnectInfo &connection,
                                     TEMailMessageComInfo &common, TEMailMessageToInfo &to,
                                     const QString &archiveName, TStrings *copies);
DASTREL_EXPORT void _RunMailSender(TStrings *addresses, TSMTPConnectInfo &connection, TEMailMessageComInfo &common,
                                   TEMailMessageToInfo &to, const QString &archiveName);
DASTREL_EXPORT QObject *ShowGIFEx(const QString &text, int position, bool modal);
}
