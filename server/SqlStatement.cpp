#include "server/SqlStatement.h"

#include "server/ServerError.h"

#include <sqlite3.h>

namespace {

bool OnlyBlanksOrComments(const char *tail)
{
    // sqlite3_prepare stops after the first statement; what follows may be
    // blanks, comments and semicolons only, otherwise a second statement was given.
    QString text = QString::fromUtf8(tail).trimmed();
    while (!text.isEmpty()) {
        if (text.startsWith(QLatin1String("--"))) {
            const qsizetype eol = text.indexOf(QLatin1Char('\n'));
            text = eol < 0 ? QString() : text.mid(eol + 1).trimmed();
        } else if (text.startsWith(QLatin1String("/*"))) {
            const qsizetype end = text.indexOf(QLatin1String("*/"));
            if (end < 0)
                return false;
            text = text.mid(end + 2).trimmed();
        } else if (text.startsWith(QLatin1Char(';'))) {
            text = text.mid(1).trimmed();
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

TSqlStatement::TSqlStatement(sqlite3 *db, const QString &sql) : m_db(db), m_sql(sql)
{
    const QByteArray utf8 = sql.toUtf8();
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, &tail) != SQLITE_OK)
        Fail(QStringLiteral("prepare"));
    if (!m_stmt)
        throw EServerError(QStringLiteral("TSqlStatement.Create: empty statement"));
    if (!OnlyBlanksOrComments(tail)) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw EServerError(QStringLiteral("TSqlStatement.Create: more than one statement in the text"));
    }
}

TSqlStatement::~TSqlStatement()
{
    sqlite3_finalize(m_stmt);
}

void TSqlStatement::Fail(const QString &what) const
{
    throw EServerError(QStringLiteral("TSqlStatement.%1: %2\n%3")
                           .arg(what, QString::fromUtf8(sqlite3_errmsg(m_db)), m_sql.trimmed()));
}

void TSqlStatement::Bind(int index, const QVariant &value)
{
    int rc = SQLITE_OK;
    if (value.isNull() || !value.isValid()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob(m_stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDateTime:
            rc = sqlite3_bind_text(m_stmt, index,
                                   value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8().constData(),
                                   -1, SQLITE_TRANSIENT);
            break;
        case QMetaType::QDate:
            rc = sqlite3_bind_text(m_stmt, index,
                                   value.toDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toUtf8().constData(), -1,
                                   SQLITE_TRANSIENT);
            break;
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text(m_stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        Fail(QStringLiteral("Bind"));
}

void TSqlStatement::BindAll(const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        Bind(i + 1, values.at(i));
}

bool TSqlStatement::Step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    Fail(QStringLiteral("Step"));
}

void TSqlStatement::Reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

void TSqlStatement::Exec()
{
    while (Step()) {
    }
}

int TSqlStatement::ColumnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString TSqlStatement::ColumnName(int index) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, index));
}

QVariant TSqlStatement::Column(int index) const
{
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, index)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, index));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, index)),
                                          sqlite3_column_bytes(m_stmt, index)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, index)),
                                   sqlite3_column_bytes(m_stmt, index)));
    default:
        return QVariant();
    }
}

bool TSqlStatement::IsReadOnly() const
{
    return sqlite3_stmt_readonly(m_stmt) != 0;
}

void ExecScript(sqlite3 *db, const QString &script)
{
    char *error = nullptr;
    if (sqlite3_exec(db, script.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString text = QString::fromUtf8(error ? error : sqlite3_errmsg(db));
        sqlite3_free(error);
        throw EServerError(QStringLiteral("ExecScript: %1").arg(text));
    }
}

int ExecSql(sqlite3 *db, const QString &sql, const QVariantList &values)
{
    TSqlStatement statement(db, sql);
    statement.BindAll(values);
    statement.Exec();
    return sqlite3_changes(db);
}

QVariant QueryValue(sqlite3 *db, const QString &sql, const QVariantList &values)
{
    TSqlStatement statement(db, sql);
    statement.BindAll(values);
    return statement.Step() ? statement.Column(0) : QVariant();
}

QList<QVariantList> QueryRows(sqlite3 *db, const QString &sql, const QVariantList &values)
{
    TSqlStatement statement(db, sql);
    statement.BindAll(values);
    QList<QVariantList> rows;
    while (statement.Step()) {
        QVariantList row;
        for (int i = 0; i < statement.ColumnCount(); ++i)
            row << statement.Column(i);
        rows << row;
    }
    return rows;
}
