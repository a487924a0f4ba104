#include "uBaseDM.h"

#include "uComFunctions.h"
#include "uOraFunctions.h"
#include "uScrollComponents.h"

#include "ora/OraDataSet.h"
#include "ora/OraSession.h"

TBaseDM::TBaseDM(QObject *owner, TOraSession *session, const QString &schema)
    : TDataModule(owner), m_session(session), m_schema(schema)
{
}

TBaseDM::~TBaseDM() = default;

void TBaseDM::CreateComponents()
{
    TDataModule::CreateComponents();
    MainSession = new TOraSession(this);
    MainSession->SetName(QStringLiteral("MainSession"));
    MainSession->SetConnectPrompt(false);
    MainSession->SetNeverConnect(true);

    OraQuery1 = new TOraQuery(this);
    OraQuery1->SetName(QStringLiteral("OraQuery1"));
    OraQuery1->SetSession(MainSession);
    OraQuery1->SetSQL({QStringLiteral("SELECT ID_CLIENT, WHO, DATEOF, ID_CAUSE, ID_OPERATION, ID_PAYMENT, USLNAME,"),
                       QStringLiteral("       SUMPRICE_R, TERMINAL"),
                       QStringLiteral("  FROM &shema.V_CLIENTTRN"),
                       QStringLiteral(" WHERE DATEOF BETWEEN :PDt1 AND :PDt2"),
                       QStringLiteral("   AND WHO = :PWHO AND ID_CLIENT = :PID_CLIENT"),
                       QStringLiteral("&ORDER &FIELD")});
    OraQuery1->ParamByName(QStringLiteral("PDt1")).SetDataType(TOraDataType::DateTime);
    OraQuery1->ParamByName(QStringLiteral("PDt2")).SetDataType(TOraDataType::DateTime);
    OraQuery1->ParamByName(QStringLiteral("PWHO")).SetDataType(TOraDataType::Float);
    OraQuery1->ParamByName(QStringLiteral("PID_CLIENT")).SetDataType(TOraDataType::Float);
    OraQuery1->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("ORDER BY"));
    OraQuery1->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("ID_CLIENT"));
}

void TBaseDM::AfterConstruction()
{
    CreateComponents();
    SetSession(m_session.data());
    SetShema(m_schema);
    m_scrollList = std::make_unique<TScrollComponentList>(this);
    AfterCreate();
    DoCreate();
}

void TBaseDM::BeforeDestruction()
{
    BeforeDestroy();
    TDataModule::BeforeDestruction();
}

void TBaseDM::SetShema(const QString &schema)
{
    m_schema = schema;
    fSetShema(this, schema);
}

void TBaseDM::SetSession(TOraSession *session)
{
    m_session = session;
    SetOraSession(this, session);
}

void TBaseDM::ShowMsgCaption(const QString &text, const QString &caption, quint8 kind)
{
    MsgBox(text, caption, kind);
}
