#include "uRcheckObjectsDM.h"

#include "uComFuncOfServices.h"
#include "uComFunctions.h"

#include "Pelmora/Pelmora.h"
#include "data/Field.h"
#include "ora/OraPackage.h"
#include "ora/OraStoredProc.h"

#include <optional>

namespace {

// Design-time schema of the components; replaced by the host's at run time.
const QString kDesignSchema = QStringLiteral("QEL");

std::optional<QString> &ServiceGUIDSlot()
{
    static std::optional<QString> guid;
    return guid;
}

QString Trimmed(const std::exception &e) { return QString::fromUtf8(e.what()).trimmed(); }

} // namespace

QString RcheckServiceGUID()
{
    auto &slot = ServiceGUIDSlot();
    if (!slot)
        slot = GetOwnServiceGUID();
    return *slot;
}

void SetRcheckServiceGUID(const QString &guid) { ServiceGUIDSlot() = guid; }

TRcheckObjectsDM::TRcheckObjectsDM(QObject *owner, TOraSession *session, const QString &schema)
    : TBaseDM(owner, session, schema)
{
}

TRcheckObjectsDM::~TRcheckObjectsDM() = default;

void TRcheckObjectsDM::CreateComponents()
{
    TBaseDM::CreateComponents();
    SetName(QStringLiteral("RcheckObjectsDM"));
    OnCreate = TNotifyEvent(this, &TRcheckObjectsDM::DataModuleCreate);

    SP_RCHECK_ALL = new TOraStoredProc(this);
    SP_RCHECK_ALL->SetName(QStringLiteral("SP_RCHECK_ALL"));
    SP_RCHECK_ALL->SetStoredProcName(kDesignSchema + QStringLiteral(".TEMP_SELECT_PACK.RCHECK_ALL"));
    for (const char *name : {"PGUID_SERVICE", "PNAME_QUERY", "PSQL", "PTYPERCHECK"})
        SP_RCHECK_ALL->Params().Add(QString::fromLatin1(name), TOraDataType::String, TParamDirection::In);

    SP_GetRCheckingQueryList = new TOraStoredProc(this);
    SP_GetRCheckingQueryList->SetName(QStringLiteral("SP_GetRCheckingQueryList"));
    SP_GetRCheckingQueryList->SetStoredProcName(kDesignSchema + QStringLiteral(".TEMP_SELECT_PACK.GET_RCHECK_QUERYLIST"));
    SP_GetRCheckingQueryList->Params().Add(QStringLiteral("RESULT"), TOraDataType::Cursor, TParamDirection::Result);
    SP_GetRCheckingQueryList->Params().Add(QStringLiteral("PGUID_SERVICE"), TOraDataType::String, TParamDirection::In);

    TEMP_SELECT_PACK = new TOraPackage(this);
    TEMP_SELECT_PACK->SetName(QStringLiteral("TEMP_SELECT_PACK"));
    TEMP_SELECT_PACK->SetPackageName(kDesignSchema + QStringLiteral(".TEMP_SELECT_PACK"));
}

void TRcheckObjectsDM::AfterCreate()
{
    TBaseDM::AfterCreate();
    m_cnstALL = TEMP_SELECT_PACK->VariableByName(QStringLiteral("cnstALL")).AsString();
    m_cnstNOT = TEMP_SELECT_PACK->VariableByName(QStringLiteral("cnstNOT")).AsString();
    m_cnstINVERT = TEMP_SELECT_PACK->VariableByName(QStringLiteral("cnstINVERT")).AsString();
}

void TRcheckObjectsDM::DataModuleCreate(QObject *)
{
    m_needsRefresh = true;
    m_serviceGUID = RcheckServiceGUID();
}

QString TRcheckObjectsDM::GetRCheckTypeName(int kind) const
{
    switch (kind) {
    case rcAll:
        return m_cnstALL;
    case rcNot:
        return m_cnstNOT;
    case rcInvert:
        return m_cnstINVERT;
    default:
        return QStringLiteral("?????");
    }
}

bool TRcheckObjectsDM::RCheckAll(const QString &queryName, const QString &queryText, int kind)
{
    m_needsRefresh = true;
    if (queryText.size() > RcheckMaxQueryText) {
        ShowMsgCaption(ResStr(rstrOverBufferFilter), ResStr(rstrCouldNotSelectAll), mbkNotification);
        return false;
    }
    SP_RCHECK_ALL->Unprepare();
    SP_RCHECK_ALL->ParamByName(QStringLiteral("PGUID_SERVICE")).SetAsString(m_serviceGUID);
    SP_RCHECK_ALL->ParamByName(QStringLiteral("PNAME_QUERY")).SetAsString(queryName.trimmed());
    SP_RCHECK_ALL->ParamByName(QStringLiteral("PSQL")).SetAsString(queryText);
    SP_RCHECK_ALL->ParamByName(QStringLiteral("PTYPERCHECK")).SetAsString(GetRCheckTypeName(kind));
    SP_RCHECK_ALL->Prepare();
    SP_RCHECK_ALL->ExecProc();
    return true;
}

void TRcheckObjectsDM::PrepareRCheckList()
{
    try {
        SP_GetRCheckingQueryList->Close();
        SP_GetRCheckingQueryList->Unprepare();
        SP_GetRCheckingQueryList->ParamByName(QStringLiteral("PGUID_SERVICE")).SetAsString(m_serviceGUID);
        SP_GetRCheckingQueryList->Prepare();
        SP_GetRCheckingQueryList->Open();
        m_needsRefresh = false;
    } catch (const std::exception &e) {
        KindMsgBox(QStringLiteral("TRcheckObjectsDM.PrepareRCheckList: \r\n") + Trimmed(e), mbkError);
    }
}

bool TRcheckObjectsDM::RCheckExists(const QString &queryName)
{
    try {
        if (m_needsRefresh)
            PrepareRCheckList();
        return SP_GetRCheckingQueryList->Locate(QStringLiteral("NAME_QUERY"), queryName, loCaseInsensitive);
    } catch (const std::exception &e) {
        KindMsgBox(QStringLiteral("TRcheckObjectsDM.RCheckExists: \r\n") + Trimmed(e), mbkError);
        return false;
    }
}
