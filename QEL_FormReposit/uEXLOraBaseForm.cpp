/*
 * Binds the report module to the host's Oracle session and schema. CreateComponents adds a session
 * that neither prompts nor connects, with a package on it. AfterConstruction then passes the
 * stored session and schema on to what the module owns and installs a handler that reports any
 * connect attempt of that session.
 */
#include "uEXLOraBaseForm.h"

#include "uComFunctions.h"
#include "uOraFunctions.h"

#include "ora/OraPackage.h"
#include "ora/OraSession.h"

TEXLOraBaseReportDM::TEXLOraBaseReportDM(QObject *owner, const QString &schema, TOraSession *session)
    : TEXLBaseReportDM(owner), m_schema(schema), m_session(session)
{
}

TEXLOraBaseReportDM::~TEXLOraBaseReportDM() = default;

void TEXLOraBaseReportDM::CreateComponents()
{
    TEXLBaseReportDM::CreateComponents();
    MainSession = new TOraSession(this);
    MainSession->SetName(QStringLiteral("MainSession"));
    MainSession->SetConnectPrompt(false);
    MainSession->SetNeverConnect(true);
    PARAM_PACK = new TOraPackage(this);
    PARAM_PACK->SetName(QStringLiteral("PARAM_PACK"));
    PARAM_PACK->SetSession(MainSession);
    PARAM_PACK->SetPackageName(QStringLiteral("xxx.PARAM_PACK"));
}

void TEXLOraBaseReportDM::AfterConstruction()
{
    TEXLBaseReportDM::AfterConstruction();
    // Both setters run after the base construction, so the data sets made by the form resource,
    // the creation handlers and Init are in place and get the host's session and schema.
    SetSession(m_session.data());
    SetSchema(m_schema);
    MainSession->BeforeConnect = TEvent<TOraSession *>(this, &TEXLOraBaseReportDM::OnBeforeConnect);
}

void TEXLOraBaseReportDM::SetSession(TOraSession *session)
{
    m_session = session;
    SetOraSession(this, session);
}

void TEXLOraBaseReportDM::SetSchema(const QString &schema)
{
    m_schema = schema;
    fSetShema(this, schema);
}

void TEXLOraBaseReportDM::OnBeforeConnect(TOraSession *)
{
    // MainSession is set never to connect, so reaching this means something tried to open it; the
    // message names the module.
    ModuleKindMsgBox(QStringLiteral("TEXLOraBaseReportDM.OnBeforeConnect:") + Name() + QStringLiteral(": Unplanned connection"),
                     mbkNotification);
}
