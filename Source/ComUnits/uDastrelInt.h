#pragma once
// Bindings to Dastrel, the shared form library: the grid dialogs, grid
// report, row marking, the e-mail dialog, the mail senders and the wait
// window, each looked up by name in Dastrel.so. The library is loaded on the
// first call, by its full path in the host executable's folder, and freed by
// FinalizeDastrelInt() (the deliverable's unload).
//
// Also the records the mail sender takes (Dastrel/MailRecords.h), the
// per-line text object of the address lists and the grid field option tag.

#include "Dastrel/Dastrel.h"
#include "Dastrel/MailRecords.h"

#include <QString>
#include <QVariant>

class QObject;
class TDataSet;
class TStrings;

// Raised when Dastrel.so is missing from the host folder or cannot be loaded.
QEL_EXCEPTION_CLASS(EDastrelLoadError, Exception);

// The text of an address line: the comma list of the report files for that
// address. A string list keeps it as the line's object.
class TStringObject {
public:
    TStringObject() = default;
    explicit TStringObject(QString text) : Str(std::move(text)) {}
    // The value to store as a string-list line's object.
    QVariant AsObject() const { return QVariant(Str); }
    static TStringObject FromObject(const QVariant &object) { return TStringObject(object.toString()); }

    QString Str;
};

// Grid field options: what the grid dialogs may do with a field. Bit 0
// (gfoNone) excludes the field; bits 1 to 3 offer it for the three uses.
enum TGridFieldOption : unsigned {
    gfoNone = 1u << 0,
    gfoOption1 = 1u << 1,
    gfoOption2 = 1u << 2,
    gfoOption3 = 1u << 3,
};
// 0 when bit 0 is set; else 0 or-ed with F9 (bit 1), FA (bit 2), FC (bit 3).
int GridFieldTag(unsigned options);

namespace uDastrelInt {
// Loads Dastrel.so from the host folder on the first call; later calls do
// nothing. Missing file: EDastrelLoadError "uDastrelInt.LoadLib: "<full
// name>" library is not found"; a load failure raises the loader's error.
void LoadLib();
bool IsLoaded();

// Frees the library (the module finalisation); the next call loads it again.
void FinalizeDastrelInt();

// The wrappers. They live in this namespace because Dastrel.h declares the
// library's own C procedures of the same names: call them as
// uDastrelInt::GridReport(...).

void SortDBGridB(TDataSet *dataSet, const QString &hint);
void FindByDBGridExB(TDataSet *dataSet, const QString &hint, int &fieldIndex);
void FilterByDBGridD(int &filterState, IDBGrid *grid, const QString &hint);
void GridReport(TDataSet *master, TDataSet *detail, const QString &masterHint, const QString &detailHint,
                const QString &title);
void RunSelectGrid(IDBGrid *grid, int mode, const QString &fieldName, bool flag);
void RunMySelect(TDataSet *dataSet, int mode, const TDataSetEvent &serverOperation,
                 const TDataSetEvent &afterOperation, const QString &fieldName, bool flag);
void DlgSendingFilesByEMail_A(const QString &folder, int folderKind, TSMTPConnectInfo &connection,
                              TEMailMessageComInfo &common, TEMailMessageToInfo &to, bool toPack, bool recyClear);
void RunMailSenderEx(TStrings *addresses, TSMTPConnectInfo &connection, TEMailMessageComInfo &common,
                     TEMailMessageToInfo &to, const QString &archiveName, TStrings *copies);
// The shorter sender of the card and client plug-ins (no copies list).
void RunMailSender(TStrings *addresses, TSMTPConnectInfo &connection, TEMailMessageComInfo &common,
                   TEMailMessageToInfo &to, const QString &archiveName);
// A wait window; the caller deletes the object when the work is done.
QObject *ShowGIFEx(const QString &text, int position, bool modal);
void RunSelectDS(TDataSet *dataSet, int mode, const QString &fieldName, bool flag);
} // namespace uDastrelInt
