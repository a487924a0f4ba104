#include "uDastrelInt.h"

#include "OutsideLib.h"
#include "rtl/Exception.h"
#include "rtl/HostPaths.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

std::unique_ptr<TOutsideLibrary> &library()
{
    static std::unique_ptr<TOutsideLibrary> lib;
    return lib;
}

void loadLib();

template <typename Fn>
Fn procedure(const char *name)
{
    loadLib();
    auto fn = library()->Proc<Fn>(name);
    QEL_ASSERT(fn, QStringLiteral("uDastrelInt: \"%1\" procedure not found in %2")
                       .arg(QLatin1String(name), QLatin1String(DastrelFileName)));
    return fn;
}

void loadLib() { uDastrelInt::LoadLib(); }

} // namespace

int GridFieldTag(unsigned options)
{
    if (options & gfoNone)
        return 0;
    int tag = 0;
    if (options & gfoOption1)
        tag |= 0xF9;
    if (options & gfoOption2)
        tag |= 0xFA;
    if (options & gfoOption3)
        tag |= 0xFC;
    return tag;
}

namespace uDastrelInt {

void LoadLib()
{
    if (IsLoaded())
        return;
    const QString fileName = QDir(HostExeDir()).filePath(QLatin1String(DastrelFileName));
    if (!QFileInfo::exists(fileName))
        throw EDastrelLoadError(QStringLiteral("uDastrelInt.LoadLib: \"%1\" library is not found").arg(fileName));
    auto lib = std::make_unique<TOutsideLibrary>();
    if (!lib->Load(fileName))
        throw EDastrelLoadError(lib->Error());
    library() = std::move(lib);
}

bool IsLoaded() { return library() && library()->IsLoaded(); }

void FinalizeDastrelInt() { library().reset(); }

void SortDBGridB(TDataSet *dataSet, const QString &hint)
{
    procedure<DastrelSortDBGridBProc>("_SortDBGridB")(dataSet, hint);
}

void FindByDBGridExB(TDataSet *dataSet, const QString &hint, int &fieldIndex)
{
    procedure<DastrelFindByDBGridExBProc>("_FindByDBGridExB")(dataSet, hint, fieldIndex);
}

void FilterByDBGridD(int &filterState, IDBGrid *grid, const QString &hint)
{
    procedure<DastrelFilterByDBGridDProc>("_FilterByDBGridD")(filterState, grid, hint);
}

void GridReport(TDataSet *master, TDataSet *detail, const QString &masterHint, const QString &detailHint,
                const QString &title)
{
    procedure<DastrelGridReportProc>("GridReport")(master, detail, masterHint, detailHint, title);
}

void RunSelectGrid(IDBGrid *grid, int mode, const QString &fieldName, bool flag)
{
    procedure<DastrelRunSelectGridProc>("RunSelectGrid")(grid, mode, fieldName, flag);
}

void RunMySelect(TDataSet *dataSet, int mode, const TDataSetEvent &serverOperation,
                 const TDataSetEvent &afterOperation, const QString &fieldName, bool flag)
{
    procedure<DastrelRunMySelectProc>("RunMySelect")(dataSet, mode, serverOperation, afterOperation, fieldName,
                                                     flag);
}

void DlgSendingFilesByEMail_A(const QString &folder, int folderKind, TSMTPConnectInfo &connection,
                              TEMailMessageComInfo &common, TEMailMessageToInfo &to, bool toPack, bool recyClear)
{
    procedure<DastrelDlgSendingFilesByEMailProc>("_DlgSendingFilesByEMail_A")(folder, folderKind, connection,
                                                                              common, to, toPack, recyClear);
}

void RunMailSenderEx(TStrings *addresses, TSMTPConnectInfo &connection, TEMailMessageComInfo &common,
                     TEMailMessageToInfo &to, const QString &archiveName, TStrings *copies)
{
    procedure<DastrelRunMailSenderExProc>("_RunMailSenderEx")(addresses, connection, common, to, archiveName,
                                                              copies);
}

void RunMailSender(TStrings *addresses, TSMTPConnectInfo &connection, TEMailMessageComInfo &common,
                   TEMailMessageToInfo &to, const QString &archiveName)
{
    procedure<DastrelRunMailSenderProc>("_RunMailSender")(addresses, connection, common, to, archiveName);
}

QObject *ShowGIFEx(const QString &text, int position, bool modal)
{
    return procedure<DastrelShowGIFExProc>("ShowGIFEx")(text, position, modal);
}

void RunSelectDS(TDataSet *dataSet, int mode, const QString &fieldName, bool flag)
{
    procedure<DastrelRunSelectDSProc>("RunSelectDS")(dataSet, mode, fieldName, flag);
}

} // namespace uDastrelInt
