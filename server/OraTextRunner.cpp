#include "server/OraTextRunner.h"

#include "server/SelectText.h"
#include "server/ServerDatabase.h"
#include "server/ServerError.h"
#include "server/ServerPackages.h"

#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "ora/OraSession.h"
#include "ora/OraSql.h"

#include <QFileInfo>
#include <QStringList>

namespace {

const QString kWhere = QStringLiteral("RunOraText");

QVariant ParamValue(const QString &text)
{
    bool ok = false;
    const qlonglong whole = text.toLongLong(&ok); // QString conversions are locale-free
    if (ok) return whole;
    const double number = text.toDouble(&ok);
    if (ok) return number;
    return text;
}

void PrintRows(TOraQuery &query, QTextStream &out, qint64 &rows)
{
    QStringList header;
    for (const TField *field : query.Fields()) header << field->FieldName();
    out << header.join(QLatin1Char('|')) << '\n';
    for (query.First(); !query.Eof(); query.Next()) {
        QStringList cells;
        for (const TField *field : query.Fields()) cells << InspectionCellText(field->AsVariant());
        out << cells.join(QLatin1Char('|')) << '\n';
        ++rows;
    }
}

} // namespace

QPair<QString, QString> ParseNameValue(const QString &text, const QString &where)
{
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq <= 0) throw EServerError(QStringLiteral("%1: \"%2\" is not NAME=value").arg(where, text));
    return {text.left(eq).trimmed(), text.mid(eq + 1)};
}

qint64 RunOraText(const QString &path, const TOraTextRun &run, QTextStream &out)
{
    if (!QFileInfo::exists(path)) throw EServerError(QStringLiteral("%1: \"%2\" does not exist").arg(kWhere, path));
    RegisterServerPackages();
    TOraSession session;
    session.SetServer(path);
    session.SetUsername(QStringLiteral("QEL"));
    session.Connect();

    TOraQuery query;
    query.SetName(QStringLiteral("qel_server_ora"));
    query.SetSession(&session);
    query.SetSQL(run.Text.split(QLatin1Char('\n')));
    for (const auto &[name, value] : run.Macros) {
        if (!query.Macros().FindMacro(name))
            throw EServerError(QStringLiteral("%1: the text has no macro &%2").arg(kWhere, name));
        if (!IsSafeMacroValue(value))
            throw EServerError(QStringLiteral("%1: the value of the macro %2 is refused: %3").arg(kWhere, name, value));
        query.MacroByName(name).SetValue(value);
    }
    for (const auto &[name, value] : run.Params) query.ParamByName(name).SetValue(ParamValue(value));

    qint64 rows = 0;
    if (!run.Write) {
        QString why;
        if (!IsSingleSelect(query.FinalSQL(), &why))
            throw EServerError(QStringLiteral("%1: only a single SELECT is run without --write (%2)").arg(kWhere, why));
        query.Open();
        PrintRows(query, out, rows);
        query.Close();
        session.Rollback();
    } else if (IsSingleSelect(query.FinalSQL())) {
        query.Open();
        PrintRows(query, out, rows);
        query.Close();
        session.Commit();
    } else {
        query.ExecSQL();
        session.Commit();
        rows = query.RowsAffected();
        out << "changed " << rows << " rows\n";
    }
    out.flush();
    return rows;
}
