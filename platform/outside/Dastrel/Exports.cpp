// The procedures other libraries look up by name. Built twice: as Dastrel.so
// and, with DASTREL_TEST_WITHOUT_SORT, as a test copy that lacks the sort
// dialog, for checking how callers report a missing procedure.

#include "Dastrel/Dastrel.h"

#include "Dastrel/EMailDialog.h"
#include "Dastrel/GridDialogs.h"
#include "Dastrel/GridReport.h"
#include "Dastrel/MailSender.h"
#include "Dastrel/Selection.h"

#include "data/DataSet.h"

extern "C" {

#ifndef DASTREL_TEST_WITHOUT_SORT
void _SortDBGridB(TDataSet *dataSet, const QString &hint)
{
    RunSortDialog(dataSet, hint);
}
#endif

void _FindByDBGridExB(TDataSet *dataSet, const QString &hint, int &fieldIndex)
{
    RunFindDialog(dataSet, hint, fieldIndex);
}

void _FilterByDBGridD(int &filterState, IDBGrid *grid, const QString &hint)
{
    QEL_ASSERT(grid, "Dastrel._FilterByDBGridD: grid = nil");
    RunFilterDialog(grid->GetDataSet(), filterState, hint);
}

void GridReport(TDataSet *master, TDataSet *detail, const QString &masterHint, const QString &detailHint,
                const QString &title)
{
    RunGridReport(master, detail, masterHint, detailHint, title);
}

void _DlgSendingFilesByEMail_A(const QString &folder, int folderKind, TSMTPConnectInfo &connection,
                               TEMailMessageComInfo &common, TEMailMessageToInfo &to, bool toPack, bool recyClear)
{
    RunEMailDialog(folder, folderKind, connection, common, to, toPack, recyClear);
}

void RunSelectDS(TDataSet *dataSet, int mode, const QString &fieldName, bool)
{
    MarkAllRows(dataSet, mode, fieldName);
}

void RunSelectGrid(IDBGrid *grid, int mode, const QString &fieldName, bool)
{
    QEL_ASSERT(grid, "Dastrel.RunSelectGrid: grid = nil");
    MarkAllRows(grid->GetDataSet(), mode, fieldName);
}

void RunMySelect(TDataSet *dataSet, int mode, const TDataSetEvent &serverOperation,
                 const TDataSetEvent &afterOperation, const QString &fieldName, bool)
{
    if (serverOperation)
        serverOperation(dataSet);
    else
        MarkAllRows(dataSet, mode, fieldName);
    if (afterOperation)
        afterOperation(dataSet);
}

void _RunMailSenderEx(TStrings *addresses, TSMTPConnectInfo &connection, TEMailMessageComInfo &common,
                      TEMailMessageToInfo &to, const QString &archiveName, TStrings *copies)
{
    ShowMailReport(SendMailJobs(connection, common, to, MailJobsFromLists(addresses, copies), archiveName));
}

void _RunMailSender(TStrings *addresses, TSMTPConnectInfo &connection, TEMailMessageComInfo &common,
                    TEMailMessageToInfo &to, const QString &archiveName)
{
    ShowMailReport(SendMailJobs(connection, common, to, MailJobsFromLists(addresses, nullptr), archiveName));
}

} // extern "C"
