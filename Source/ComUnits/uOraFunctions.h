#pragma once
// Run-time schema and session for the server components of a window or data
// module: the fixed schema prefixes written into the components' names are
// rewritten to the schema the host hands over, and every data set, package
// and error handler is pointed at the host's session.
//
// Components are recognised by class name, so that components made in
// another library module are found too. A component whose Tag is not 0 keeps
// its design-time names.

#include <QString>

class QObject;
class TOraSession;

// "OLD.PACK" with "NEW" gives "NEW.PACK" (only the part before the first
// point changes). A name without a point raises an exception.
void fSetShemaName(QString &objectName, const QString &schema);
// Sets the session of every owned data set, package and error handler.
void SetOraSession(QObject *owner, TOraSession *session);
// Rewrites one component: the Shema macro of a query, the package name of a
// package, the procedure name of a stored procedure (its parameters kept).
// A query without a Shema macro, or a failed rename of a procedure, gives an
// error box and the run goes on.
void SetComponentShema(QObject *component, const QString &schema);
// Rewrites every owned component in component-list order. An empty schema
// gives an error box and renames nothing; a name without a point stops the
// run with an exception naming the component.
void fSetShema(QObject *owner, const QString &schema);
