#pragma once
// A server package as a component: its name ("SCHEMA.PACKAGE") may change at
// run time; procedures and functions are called with positional arguments
// (matched to the declared parameters in order); package variables are read
// with their type.

#include "ora/OraParam.h"
#include "ora/OraSession.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>

// A package variable as read: its declared type and value.
class TOraPackageVariable {
public:
    TOraPackageVariable(QString package, QString name, TOraDataType type, QVariant value);

    const QString &Name() const { return m_name; }
    TOraDataType DataType() const { return m_type; }
    QVariant Value() const { return m_value; }
    bool IsNull() const { return m_value.isNull(); }

    // EConvertError "TOraPackageVariable.AsX: ..." when the value is not of that kind.
    QString AsString() const;
    qlonglong AsInteger() const;
    double AsFloat() const;
    QDateTime AsDateTime() const;
    QDate AsDate() const { return AsDateTime().date(); }
    // A number: true when it is not 0.
    bool AsBoolean() const;

private:
    [[noreturn]] void Fail(const char *method, const QString &kind) const;
    QString m_package;
    QString m_name;
    TOraDataType m_type;
    QVariant m_value;
};

class TOraPackage : public QObject {
    Q_OBJECT
public:
    explicit TOraPackage(QObject *owner = nullptr);

    QString Name() const { return objectName(); }
    void SetName(const QString &name) { setObjectName(name); }
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

    TOraSession *Session() const { return m_session.data(); }
    void SetSession(TOraSession *session) { m_session = session; }

    const QString &PackageName() const { return m_packageName; }
    void SetPackageName(const QString &name) { m_packageName = name; }

    void CallProcedure(const QString &name, const QVariantList &args = {});
    QVariant CallFunction(const QString &name, const QVariantList &args = {});

    TOraPackageVariable VariableByName(const QString &name);
    QVariant GetVariable(const QString &name) { return VariableByName(name).Value(); }

private:
    TOraSession &RunSession(const char *method) const;
    QString Where(const char *method) const;
    const TProcDecl &Resolve(const QString &name, const char *method, TOraSession &session) const;
    QVariant Call(const QString &name, const QVariantList &args, bool function, const char *method);

    QPointer<TOraSession> m_session;
    QString m_packageName;
    int m_tag = 0;
};

// One procedure of a package called again and again with text arguments (a
// marking click: the same service and query each time, another row). It
// behaves as TOraPackage::CallProcedure with those texts, errors included.
// What the package and procedure come to is kept for the schema and the
// registry's generation, and a text equal to the one given before keeps its
// UTF-8. A procedure that is one statement (TProcDecl::Statement) gets its
// texts bound by position to the statement the session keeps for it; the
// first call, and any call of another procedure, is a package call.
class TOraProcedureCall {
public:
    TOraProcedureCall(QString packageName, QString procedure);

    void SetPackageName(const QString &name);
    // The argument at `position` (from 0), as its parameters are declared.
    void SetText(int position, const QString &text);
    // On `session`, or the default session when null.
    void Run(TOraSession *session);

private:
    const TProcDecl *Kept(TOraSession *session) const;
    void RunAsPackage(TOraSession *session);

    QString m_packageName;
    QString m_procedure;
    // The texts given and, at the same positions, their UTF-8.
    QVarLengthArray<QString, 4> m_texts;
    TOraTextArgs m_args;
    // What the names came to, under which schema (the statement itself is
    // kept by each session).
    const TProcDecl *m_decl = nullptr;
    QString m_schema;
    int m_generation = -1;
};

