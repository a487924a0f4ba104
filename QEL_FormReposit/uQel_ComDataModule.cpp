/*
 * Builds the module's stored procedures on the main session, reads the data-type codes and the
 * process-wide scope codes once the module is created, and sends selections. A sender checks the
 * selection, packs it into an Oracle array object, runs the package procedure with ALL_RECORD and
 * the array, then registers a clean-up. The vector m_cleanUps is the state shared by the senders,
 * the work-line filler (which asserts that its POS kind is registered), ClearSentLists and
 * DoDestroy. AfterCreate must run before any sender or clean-up, since the codes the clear
 * procedure takes come from it.
 */
#include "uQel_ComDataModule.h"

#include "uComFunctions.h"
#include "uComFunctionsMarks.h"
#include "uItemID.h"
#include "uOracleBaseTypes.h"
#include "uParams.h"

#include "Pelmora/Pelmora.h"
#include "data/DataSet.h"
#include "ora/OraDataSet.h"
#include "ora/OraStoredProc.h"
#include "rtl/Exception.h"
#include "rtl/Variant.h"

#include <algorithm>
#include <array>

namespace {

// The scope table of the process: the names, and the codes the last module read.
std::array<TCorrespondence_Str_Name, 6> g_scopes = {{
    {QString(), QStringLiteral("ALL_EM")},
    {QString(), QStringLiteral("ALL_EXT")},
    {QString(), QStringLiteral("INT_EM")},
    {QString(), QStringLiteral("EXT_EM")},
    {QString(), QStringLiteral("EXT_FIL")},
    {QString(), QStringLiteral("INT_FIL")},
}};

// The assertion text SendList shows when a non-empty client list has no sub-parameter position;
// the POS and card texts below serve the same check for their senders.
const char *const kClientSubParam =
    "TQel_DataModule.ToSendBaseClientList: pClientsList.PosSubParam=-1!!!\n"
    "PosSubParam - позиция в списке, где хранится содержимое поля \"QUILLOR_WHO\".";
const char *const kPOSSubParam =
    "TQel_DataModule.ToSendBasePOSList: pPOSList.PosSubParam=-1!!!\n"
    "PosSubParam - позиция в списке, где хранится содержимое поля \"POS_DEPARTMENT\".";
const char *const kCardSubParam =
    "TQel_DataModule.ToSendBaseCardList: pCardsList.PosSubParam=-1!!!\n"
    "PosSubParam - позиция в списке, где хранится содержимое поля \"CLIENT_ID\".";

// Gives the text of an error for the destruction box: the library's own exceptions carry a
// message, and any other std::exception gives its what() read as UTF-8.
QString ErrorText(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const Exception *>(&e))
        return own->message();
    return QString::fromUtf8(e.what());
}

} // namespace

TQel_DataModule::TQel_DataModule(QObject *owner, TOraSession *session, const QString &schema)
    : TBaseDM(owner, session, schema)
{
}

TQel_DataModule::~TQel_DataModule() = default;

// Creates a procedure on the main session, named inside the report package:
// "GET_SELECT_CLIENTLIST" becomes "QEL.QEL_REPORT_TEMP_PACK.GET_SELECT_CLIENTLIST". The module is
// passed as its owner object.
TOraStoredProc *TQel_DataModule::MakeProc(const char *name, const char *procedure)
{
    auto *proc = new TOraStoredProc(this);
    proc->SetName(QLatin1String(name));
    proc->SetSession(MainSession);
    proc->SetStoredProcName(QStringLiteral("QEL.QEL_REPORT_TEMP_PACK.") + QLatin1String(procedure));
    return proc;
}

void TQel_DataModule::CreateComponents()
{
    TBaseDM::CreateComponents();
    SP_FilArrayTableService = MakeProc("SP_FilArrayTableService", "GET_SELECT_SERVICELIST");
    SP_FilArrayTableClient = MakeProc("SP_FilArrayTableClient", "GET_SELECT_CLIENTLIST");
    SP_FilArrayTablePOS = MakeProc("SP_FilArrayTablePOS", "GET_SELECT_POSLIST");
    SP_FilArrayTableCard = MakeProc("SP_FilArrayTableCard", "GET_SELECT_CARDLIST");
    SP_ClearOfDataType = MakeProc("SP_ClearOfDataType", "CLEAR_OF_DATATYPE");
    SP_FilArrayTableINTPOS = MakeProc("SP_FilArrayTableINTPOS", "GET_SELECT_INTPOSLIST");
    SP_FilArrayTableGRPOS = MakeProc("SP_FilArrayTableGRPOS", "GET_SELECT_GRPOSLIST");
    SP_FilWorkLineTrm_Of_POS = MakeProc("SP_FilWorkLineTrm_Of_POS", "INS_X$QEL_WRKLNTRM_OF_POS");
    SP_FilWorkLineTrm_Of_GrPOS = MakeProc("SP_FilWorkLineTrm_Of_GrPOS", "INS_X$QEL_WRKLNTRM_OF_GRPOS");
    SP_ClearWorkLineTerminal = MakeProc("SP_ClearWorkLineTerminal", "CLEAR_X$QEL_WRKLNTRM");
    SP_FilArrayTableShem = MakeProc("SP_FilArrayTableShem", "GET_SELECT_SHEM_LIST");
    SP_FilArrayTableSrvType = MakeProc("SP_FilArrayTableSrvType", "GET_SELECT_SERVICELIST_TYPE");

    // The server's temporary tables, described; no operation opens them.
    Q_XWorkLineTerm = new TOraQuery(this);
    Q_XWorkLineTerm->SetName(QStringLiteral("Q_XWorkLineTerm"));
    Q_XWorkLineTerm->SetSession(MainSession);
    Q_XWorkLineTerm->SetSQL({QStringLiteral("SELECT T.*"), QStringLiteral("FROM &shema.x$qel_workline_terminal  T")});
    Q_XArray = new TOraQuery(this);
    Q_XArray->SetName(QStringLiteral("Q_XArray"));
    Q_XArray->SetSession(MainSession);
    Q_XArray->SetSQL({QStringLiteral("SELECT T.*"), QStringLiteral("FROM &shema.x$array   T")});
}

void TQel_DataModule::AfterCreate()
{
    // ParamDM is taken before the base AfterCreate and before the loops below, which read every
    // constant through it.
    ParamDM = RequireLibParamDM(Session(), Shema(), QStringLiteral("TQel_DataModule.AfterCreate"));
    TBaseDM::AfterCreate();
    // The two arrays pair by position: codes[i] receives the constant named names[i], so an entry
    // added to one needs its partner at the same place in the other.
    QString *const codes[] = {&dtCLIENT, &dtSERVICE, &dtPOS, &dtGRPOS, &dtCARD, &dtSHEM};
    const char *const names[] = {"dtCLIENT", "dtSERVICE", "dtPOS", "dtGRPOS", "dtCARD", "dtSHEM"};
    for (size_t i = 0; i < std::size(names); ++i)
        *codes[i] = ParamDM->ConstByName(QLatin1String(names[i]))->GetAsString();
    // The scope table is shared by the process, so each module's AfterCreate overwrites the codes
    // of the one before. GetScopeCode returns null codes until the first module has run this.
    for (TCorrespondence_Str_Name &scope : g_scopes)
        scope.Code = ParamDM->ConstByName(scope.Name)->GetAsString();
}

// What this module filled goes with it. A clean-up that fails is shown and
// the others still run: nothing may escape a destructor. Without the session
// the lists are gone with it and nothing is left to clear.
void TQel_DataModule::DoDestroy()
{
    if (!Session())
        m_cleanUps.clear();
    while (!m_cleanUps.empty()) {
        // Taken off the vector before it runs, so a failing clean-up is not tried again.
        // RunCleanUp then drops one more equal entry if there is one: [cuClient, cuPOS, cuClient]
        // runs the client clear once and leaves [cuPOS].
        const TCleanUp first = m_cleanUps.front();
        m_cleanUps.erase(m_cleanUps.begin());
        try {
            RunCleanUp(first);
        } catch (const std::exception &e) {
            MsgBox(ErrorText(e), QStringLiteral("TQel_DataModule.Destroy"), mbkError);
        }
    }
    TBaseDM::DoDestroy();
}

void TQel_DataModule::ShowEmptySelection(const TResString &message)
{
    // The message gets a trailing "!", and the caption is the incorrect-parameters text.
    ShowMsgCaption(ResStr(message) + u'!', ResStr(rstr_IncorrectParams), mbkConfirmation);
}

void TQel_DataModule::Execute(TOraStoredProc *proc, const QString &objectParam,
                              const std::shared_ptr<TOraObject> &object, bool allRecords, const QString &dataType)
{
    // Unprepared and prepared again on every call, so each send binds its parameters on a freshly
    // prepared call.
    proc->Unprepare();
    proc->Prepare();
    // ALL_RECORD is a number: 1 for "all", 0 for the sent list.
    proc->ParamByName(QStringLiteral("ALL_RECORD")).SetAsFloat(allRecords ? 1 : 0);
    proc->ParamByName(objectParam).SetAsObject(object);
    // A null code leaves DATA_TYPE untouched. Only the service-type sender passes a non-null code,
    // an empty string when its caller gave none.
    if (!dataType.isNull())
        proc->ParamByName(QStringLiteral("DATA_TYPE")).SetAsString(dataType);
    // The list goes to the server's table; its rows are not read back here.
    if (TOraParam *rows = proc->Params().FindParam(QStringLiteral("DATASET")))
        rows->SetCursorUnread(true);
    proc->ExecProc();
}

bool TQel_DataModule::SendList(TDBItemList *list, bool allRecords, const TListSend &send)
{
    // A null list counts as empty, so it is refused unless all records are wanted.
    const int count = list ? list->Count() : 0;
    if (count == 0 && !allRecords) {
        // Nothing is sent or registered on this path.
        ShowEmptySelection(*send.EmptyMessage);
        return false;
    }
    // Only the client, POS and card senders give a check. count == 0 skips it, which also keeps a
    // null list from being read.
    if (send.SubParamCheck)
        QEL_ASSERT(count == 0 || list->PosSubParam() >= 0, QString::fromUtf8(send.SubParamCheck));
    const TOracleDBItem item(Session(), send.SubParamPos, list, Shema());
    // "All" reaches the server only when the list is empty: with allRecords true and three items,
    // ALL_RECORD is 0 and the three items are sent.
    Execute(send.Proc, send.ObjectParam, item.ArrayObject(), allRecords && count == 0, send.DataType);
    // Registered after the call, so a procedure that throws leaves no clean-up. Every send
    // registers again, so one kind can appear several times in the vector.
    if (send.Registers)
        Register(send.CleanUp);
    return true;
}

bool TQel_DataModule::ToSendBaseClientList(TDBItemList *List, bool AllRecords)
{
    // The sub-parameter position comes from the list itself, or -1 for a null list; such a list is
    // empty, so the check is skipped.
    return SendList(List, AllRecords,
                    {SP_FilArrayTableClient, QStringLiteral("PID_CLIENTLIST"), &rstr_NotSelectClients,
                     List ? List->PosSubParam() : -1, kClientSubParam, true, cuClient, QString()});
}

bool TQel_DataModule::ToSendBaseServiceList(TDBItemList *List, bool AllRecords)
{
    // Services carry no sub-parameter, so no position is given and nothing is checked.
    return SendList(List, AllRecords,
                    {SP_FilArrayTableService, QStringLiteral("PID_SERVICELIST"), &rstr_NotSelectServices, -1, nullptr,
                     true, cuService, QString()});
}

bool TQel_DataModule::ToSendBasePOSList(TDBItemList *List, bool AllRecords)
{
    return SendList(List, AllRecords,
                    {SP_FilArrayTablePOS, QStringLiteral("PID_POSLIST"), &rstr_NotSelectPOS,
                     List ? List->PosSubParam() : -1, kPOSSubParam, true, cuPOS, QString()});
}

bool TQel_DataModule::ToSendBaseCardList(TDBItemList *List, bool AllRecords)
{
    return SendList(List, AllRecords,
                    {SP_FilArrayTableCard, QStringLiteral("PID_CARDLIST"), &rstr_msg_CardsNotChosen,
                     List ? List->PosSubParam() : -1, kCardSubParam, true, cuCard, QString()});
}

bool TQel_DataModule::ToSendBaseCardList(TDBItem *Card, bool AllRecords)
{
    QEL_ASSERT(Card, QStringLiteral("TQel_DataModule.ToSendBaseCardList: pCard(TDBItem)=nil !!!"));
    // The card is copied into a one-item list that this call owns, so the caller's item stays its
    // own. Position 1 is the sub-parameter the card check needs. With one item, ALL_RECORD is
    // always 0 here.
    auto copy = std::make_unique<TDBItem>();
    copy->Assign(*Card);
    TDBItemList list;
    list.Add(std::move(copy));
    list.SetPosSubParam(1);
    return ToSendBaseCardList(&list, AllRecords);
}

bool TQel_DataModule::ToSendBaseShemList(TDBItemList *List, bool AllRecords)
{
    return SendList(List, AllRecords,
                    {SP_FilArrayTableShem, QStringLiteral("PID_SHEM_LIST"), &rstr_NotSelectServices, -1, nullptr, true,
                     cuShem, QString()});
}

bool TQel_DataModule::ToSendBaseServiceTypeList(TDBItemList *List, bool AllRecords, const QString &DataType)
{
    // Never registers a clean-up, so neither ClearSentLists nor destruction clears this list; the
    // cuService given is not used. DATA_TYPE is always set, to "" when the caller's code is null.
    return SendList(List, AllRecords,
                    {SP_FilArrayTableSrvType, QStringLiteral("PID_SERVICELIST"), &rstr_NotSelectServices, -1, nullptr,
                     false, cuService, DataType.isNull() ? QStringLiteral("") : DataType});
}

// ALL_RECORD counts the marked rows: "all" is meant when nothing is marked,
// not when the query is empty.
bool TQel_DataModule::SendMarked(TDataSet *query, bool allRecords, const QString &keyField, bool groups)
{
    std::unique_ptr<TOracleDBItem> item;
    int marked = 0;
    {
        // While this block runs, the filter keeps only the marked rows, so RecordCount counts them
        // and the item below reads only them. The filter object ends with the block, before the
        // server call, and also on the early return.
        TRcheckFiltrate filter(query, query->FieldByName(QStringLiteral("RCHECK")));
        filter.Apply();
        marked = query->RecordCount();
        if (marked == 0 && !allRecords) {
            ShowEmptySelection(groups ? rstr_NotSelectGroupPOS : rstr_NotSelectPOS);
            return false;
        }
        query->First();
        // Group rows have no sub-parameter field; POS rows carry POS_DEPARTMENT.
        item = std::make_unique<TOracleDBItem>(
            Session(), QStringLiteral("RCHECK"), QStringLiteral("CAPTION"), QStringLiteral("NAME"), keyField,
            QStringLiteral("FIELD_FOR_FIND"), groups ? QString() : QStringLiteral("POS_DEPARTMENT"), query, Shema());
    }
    if (groups)
        Execute(SP_FilArrayTableGRPOS, QStringLiteral("PID_GRPOSLIST"), item->ArrayObject(), allRecords && marked == 0);
    else
        Execute(SP_FilArrayTableINTPOS, QStringLiteral("PID_POSLIST"), item->ArrayObject(), allRecords && marked == 0);
    // POS sent from a query and POS sent from a list register the same cuPOS, which
    // ToSendBaseWorkLineTrmList asserts.
    Register(groups ? cuGroupPOS : cuPOS);
    return true;
}

bool TQel_DataModule::ToSendBasePOSList(TDataSet *Query, bool AllRecords, const QString &KeyField)
{
    return SendMarked(Query, AllRecords, KeyField, false);
}

bool TQel_DataModule::ToSendBaseGroupPOSList(TDataSet *Query, bool AllRecords, const QString &KeyField)
{
    return SendMarked(Query, AllRecords, KeyField, true);
}

void TQel_DataModule::ToSendBaseWorkLineTrmList(bool IsGroup, const QDateTime &DateStart, const QDateTime &DateEnd)
{
    // The work lines are built from the POS or group list already on the server, so the matching
    // send must be registered. A clean-up of that kind run since the send makes this check fail.
    QEL_ASSERT(Registered(IsGroup ? cuGroupPOS : cuPOS),
               IsGroup ? QStringLiteral("uQel_ComDataModule.TQel_DataModule.ToSendBaseWorkLineTrmList:\n"
                                        "Необходимо предарительно выполнить \"ToSendBaseGroupPOSList\"!\n")
                       : QStringLiteral("uQel_ComDataModule.TQel_DataModule.ToSendBaseWorkLineTrmList:\n"
                                        "Необходимо предарительно выполнить \"ToSendBasePOSList\"!\n"));
    TOraStoredProc *proc = IsGroup ? SP_FilWorkLineTrm_Of_GrPOS : SP_FilWorkLineTrm_Of_POS;
    proc->Unprepare();
    proc->Prepare();
    proc->ParamByName(QStringLiteral("PDATEOFSTART")).SetAsDateTime(DateStart);
    proc->ParamByName(QStringLiteral("PDATEOFEND")).SetAsDateTime(DateEnd);
    proc->ExecProc();
    // Registered on every call, like the list senders.
    Register(cuWorkLine);
}

bool TQel_DataModule::Registered(TCleanUp cleanUp) const
{
    return std::find(m_cleanUps.begin(), m_cleanUps.end(), cleanUp) != m_cleanUps.end();
}

QString TQel_DataModule::CodeOf(TCleanUp cleanUp) const
{
    // The codes are those AfterCreate read; before it runs they are null strings.
    switch (cleanUp) {
    case cuClient:
        return dtCLIENT;
    case cuService:
        return dtSERVICE;
    case cuPOS:
        return dtPOS;
    case cuGroupPOS:
        return dtGRPOS;
    case cuCard:
        return dtCARD;
    case cuShem:
        return dtSHEM;
    // The work lines have no data-type code. RunCleanUp clears them with their own procedure and
    // never asks here.
    case cuWorkLine:
        break;
    }
    return QString();
}

void TQel_DataModule::RunCleanUp(TCleanUp cleanUp)
{
    // The work-line clear takes no parameters; every other kind is cleared through its data-type
    // code.
    if (cleanUp == cuWorkLine) {
        SP_ClearWorkLineTerminal->Unprepare();
        SP_ClearWorkLineTerminal->Prepare();
        SP_ClearWorkLineTerminal->ExecProc();
    } else {
        ClearOfDataType(CodeOf(cleanUp));
    }
    // Erased only after the procedure has run, so a failing clear keeps its entry. Only the first
    // equal entry goes, even if the kind was sent several times.
    const auto found = std::find(m_cleanUps.begin(), m_cleanUps.end(), cleanUp);
    if (found != m_cleanUps.end())
        m_cleanUps.erase(found);
}

// Clears the server's rows of one data-type code. Any code may be passed, registered or not, and
// the vector is not touched.
void TQel_DataModule::ClearOfDataType(const QString &DataType)
{
    SP_ClearOfDataType->Unprepare();
    SP_ClearOfDataType->Prepare();
    SP_ClearOfDataType->ParamByName(QStringLiteral("PDATA_TYPE")).SetAsString(DataType);
    SP_ClearOfDataType->ExecProc();
}

void TQel_DataModule::ClearSentLists()
{
    // The same popping as DoDestroy but without the catch: the first error stops the loop and
    // reaches the caller.
    while (!m_cleanUps.empty()) {
        const TCleanUp first = m_cleanUps.front();
        m_cleanUps.erase(m_cleanUps.begin());
        RunCleanUp(first);
    }
}

QString TQel_DataModule::GetScopeCode(const QString &Name)
{
    for (const TCorrespondence_Str_Name &scope : g_scopes) {
        // Compared without letter case, so "all_em" finds "ALL_EM"; the first match wins.
        if (scope.Name.compare(Name, Qt::CaseInsensitive) == 0)
            return scope.Code;
    }
    return QString();
}
