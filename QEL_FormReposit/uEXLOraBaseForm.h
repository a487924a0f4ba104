#pragma once
// The report module bound to the host's Oracle session and schema: it never
// connects on its own, points every data set it owns at the host's session
// and rewrites the schema part of every object name it owns.
//
// Construction order: session and schema are stored first (the creation
// handlers and Init see them), then the base construction, then SetSession,
// SetSchema and the before-connect handler of MainSession.

#include "EXLBaseReport.h"

#include "ora/OraSession.h"

#include <QPointer>
#include <QString>

class TOraPackage;


class TEXLOraBaseReportDM : public TEXLBaseReportDM {
    Q_OBJECT
public:
    TEXLOraBaseReportDM(QObject *owner, const QString &schema, TOraSession *session);
    ~TEXLOraBaseReportDM() override;

    void AfterConstruction() override;

    void SetSession(TOraSession *session);
    void SetSchema(const QString &schema);
    TOraSession *Session() const { return m_session.data(); }
    const QString &Schema() const { return m_schema; }
    const QString &CurrencyShortName() const { return m_currencyShortName; }
    void SetCurrencyShortName(const QString &name) { m_currencyShortName = name; }

    // Form resource.
    TOraSession *MainSession = nullptr;
    TOraPackage *PARAM_PACK = nullptr;

protected:
    void CreateComponents() override;
    void OnBeforeConnect(TOraSession *session);

private:
    QString m_schema;
    QPointer<TOraSession> m_session;
    QString m_currencyShortName;
};
