#pragma once
// The error-handler component of a session, as form resources declare it:
// it only carries its name, tag and session (errors reach the caller as
// EOraError exceptions).

#include "ora/OraSession.h"

#include <QObject>
#include <QPointer>

class TOraErrorHandler : public QObject {
    Q_OBJECT
public:
    explicit TOraErrorHandler(QObject *owner = nullptr) : QObject(owner) {}

    QString Name() const { return objectName(); }
    void SetName(const QString &name) { setObjectName(name); }
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    TOraSession *Session() const { return m_session.data(); }
    void SetSession(TOraSession *session) { m_session = session; }

private:
    QPointer<TOraSession> m_session;
    int m_tag = 0;
};
