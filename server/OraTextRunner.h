#pragma once
// Runs an Oracle-dialect text of the system on a server database file through
// a session of the Oracle stand-in, as a window would: the schema QEL, the
// session's temporary lists, the registered packages, macros and parameters.

#include <QList>
#include <QPair>
#include <QString>
#include <QTextStream>

struct TOraTextRun {
    QString Text;
    QList<QPair<QString, QString>> Params; // NAME=value: whole numbers, numbers, else text
    QList<QPair<QString, QString>> Macros; // NAME=value, each checked as a safe macro value
    bool Write = false; // run a statement or block that changes data, and commit it
};

// Prints the rows of a SELECT as `qel-server sql` does (a header line, then "|"
// separated values) and returns their count. Unless run.Write is set, only a
// single SELECT is run and nothing is kept; with it, any statement or block
// runs, is committed, and the count of changed rows is printed.
// Raises EServerError or EOraError with the reason.
qint64 RunOraText(const QString &path, const TOraTextRun &run, QTextStream &out);

// "NAME=value" into its parts; raises EServerError "<where>: ..." when there is no "=".
QPair<QString, QString> ParseNameValue(const QString &text, const QString &where);
