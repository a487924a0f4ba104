#pragma once
// Stored procedures and functions of the server as data sets.
//
// TOraStoredProc runs either a named procedure (StoredProcName
// "SCHEMA.PACKAGE.PROC", "SCHEMA.FUNC", ...) or an anonymous block given as
// its SQL ("begin SCHEMA.PACK.PROC(:A, :B); end;", "begin :RESULT :=
// SCHEMA.PACK.FUNC(:P); end;"). Prepare describes it from the server: the
// parameters get their names, types and directions (a function's result is
// the parameter RESULT); names match without case; values are null until set.
// ExecProc runs it and fills the out parameters; Open runs it and shows the
// rows of its cursor: the first cursor parameter (out, in-out or result)
// that came back. The rows then live in the set only: Open leaves that
// parameter without a cursor (ExecProc alone keeps it).

#include "ora/OraDataSet.h"

class TOraStoredProc : public TCustomOraQuery {
    Q_OBJECT
public:
    explicit TOraStoredProc(QObject *owner = nullptr);

    const QString &StoredProcName() const { return m_procName; }
    // Unprepares; parameters set so far stay and keep their values.
    void SetStoredProcName(const QString &name);

    void Prepare() override;
    void ExecProc();
    void ExecSQL() override { ExecProc(); }

protected:
    QString ErrorClassName() const override { return QStringLiteral("TOraStoredProc"); }
    TOraRowSetPtr FetchRows() override;

private:
    // True when the parameters are the procedure's, in its order, as Prepare describes them.
    bool ParamsDescribe(const TProcDecl &decl) const;
    // The declaration of the named procedure on the session, found once for
    // as long as name, schema and the registry's declarations stay the same.
    const TProcDecl &Declaration(const TOraSession &session, const char *method);

    QString m_procName;
    const TProcDecl *m_decl = nullptr;
    QString m_declName;
    QString m_declSchema;
    int m_declGeneration = -1;
};

// --- shared by the stored procedure, the query (blocks) and the package ---

// Gives the parameters of a block their types and directions from the
// procedures it calls (missing parameters are added). EOraError for an
// unknown procedure or a statement other than a call.
void DescribeOraBlock(const QString &text, const QString &schema, TOraParams &params, const QString &where);
// Runs the calls of a block with the parameters.
void ExecOraBlock(TOraSession &session, const QString &text, TOraParams &params, const QString &where);
// Runs one procedure with its arguments given by parameter name.
void ExecOraProc(TOraSession &session, const TProcDecl &decl, TOraParams &params, const QString &where);
// A value as the declared type holds it (dates as QDateTime, numbers, text).
QVariant OraValueAs(const QVariant &value, TOraDataType type);
