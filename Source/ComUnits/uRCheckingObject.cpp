#include "uRCheckingObject.h"

#include "uComFunctions.h"
#include "uComFunctionsMarks.h"
#include "uScrollComponents.h"

#include "Pelmora/Pelmora.h"
#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "ora/OraSql.h"
#include "rtl/Exception.h"
#include "vcl/Classes.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace {

bool IsNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

QString QuotedSql(const QString &text)
{
    QString inner = text;
    return QLatin1Char('\'') + inner.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

QString DateLiteral(const QDateTime &value)
{
    return QStringLiteral("TO_DATE('%1', 'YYYY-MM-DD HH24:MI:SS')")
        .arg(value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

QString NumberLiteral(double value)
{
    if (!std::isfinite(value))
        throw EConvertError(QStringLiteral("TRCheckingObject.GetQueryText: %1 is not a number for SQL").arg(value));
    const QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // In brackets, so that a minus after a minus never reads as a comment.
    return value < 0 ? QLatin1Char('(') + text + QLatin1Char(')') : text;
}

QString IntegerLiteral(qlonglong value)
{
    const QString text = QString::number(value);
    return value < 0 ? QLatin1Char('(') + text + QLatin1Char(')') : text;
}

// A parameter value as an SQL literal that cannot change the statement.
QString SqlLiteral(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        return DateLiteral(value.toDateTime());
    case QMetaType::QDate:
        return DateLiteral(value.toDate().startOfDay());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return IntegerLiteral(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return QString::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return NumberLiteral(value.toDouble());
    default:
        return QuotedSql(value.toString());
    }
}

// Copies a literal, quoted name or comment starting at i verbatim; returns
// false when none starts there.
bool CopyProtected(const QString &sql, qsizetype &i, QString &out)
{
    const QChar c = sql.at(i);
    const qsizetype n = sql.size();
    auto copyUntil = [&](qsizetype end) {
        out += sql.mid(i, end - i);
        i = end;
    };
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        qsizetype j = i + 1;
        while (j < n) {
            if (sql.at(j) == c) {
                if (c == QLatin1Char('\'') && j + 1 < n && sql.at(j + 1) == c) {
                    j += 2;
                    continue;
                }
                ++j;
                break;
            }
            ++j;
        }
        copyUntil(qMin(j, n));
        return true;
    }
    if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
        const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
        copyUntil(end < 0 ? n : end);
        return true;
    }
    if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
        const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
        copyUntil(end < 0 ? n : end + 2);
        return true;
    }
    return false;
}

QString ReplaceParameters(const QString &sql, const TOraParams &params)
{
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        if (CopyProtected(sql, i, out))
            continue;
        const QChar c = sql.at(i);
        const bool paramStart = c == QLatin1Char(':') && (i == 0 || sql.at(i - 1) != QLatin1Char(':'));
        if (!paramStart) {
            out += c;
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && sql.at(j) == QLatin1Char(' '))
            ++j;
        qsizetype end = j;
        if (end < n && IsNameStart(sql.at(end))) {
            while (end < n && IsNameChar(sql.at(end)))
                ++end;
        }
        const TOraParam *param = end > j ? params.FindParam(sql.mid(j, end - j)) : nullptr;
        if (!param) {
            out += c;
            ++i;
            continue;
        }
        out += SqlLiteral(param->Value());
        i = end;
    }
    return out;
}

// Trims, turns tabs into blanks and runs of blanks into one, outside literals.
QString TidyBlanks(const QString &sql)
{
    QString out;
    out.reserve(sql.size());
    const QString text = sql.trimmed();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (CopyProtected(text, i, out))
            continue;
        QChar c = text.at(i++);
        if (c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
        if (c == QLatin1Char(' ') && out.endsWith(QLatin1Char(' ')))
            continue;
        out += c;
    }
    return out;
}

} // namespace

QString RcheckQueryText(TOraQuery *query)
{
    QEL_ASSERT(query, QStringLiteral("TRCheckingObject.GetQueryText: AQuery = nil"));
    const QString withValues = ReplaceParameters(query->FinalSQL(), query->Params());
    return TidyBlanks(DeleteOraOrderBy(withValues));
}

// --- TRCheckingObject --------------------------------------------------------------

TRCheckingObject::TRCheckingObject(TOraSession *session, TScrollComponentList *scrollList, const QString &schema)
    : m_rcheckFieldName(RCheckFieldName()), m_names(std::make_unique<TStringList>()), m_scrollList(scrollList)
{
    QEL_ASSERT(scrollList,
               QStringLiteral("constructor TRCheckingObject.Create: AScrollList: TScrollComponentList = nil"));
    m_serviceGUID = RcheckServiceGUID();
    m_dm.reset(Create<TRcheckObjectsDM>(nullptr, session, schema));
    m_queryEntry = scrollList->EntryOfClass(&TOraQuery::staticMetaObject);
    if (!m_queryEntry)
        m_queryEntry = TScrollComponent::Create(scrollList, &TOraQuery::staticMetaObject);
}

TRCheckingObject::~TRCheckingObject() { Unhook(); }

void TRCheckingObject::Unhook()
{
    // Gives every hooked field its previous handler back, last hooked first.
    for (auto it = m_hooks.rbegin(); it != m_hooks.rend(); ++it) {
        if (it->Field)
            it->Field->OnChange = it->Previous;
    }
    m_hooks.clear();
}

void TRCheckingObject::InitQueries()
{
    for (int i = 0; i < m_queryEntry->Count(); ++i) {
        QObject *component = m_queryEntry->GetComponent(i);
        if (component && component->inherits("TOraQuery"))
            InitQuery(static_cast<TOraQuery *>(component));
    }
}

bool TRCheckingObject::IsRCheckQuery(const TOraQuery *query)
{
    return query && query->Macros().FindMacro(QStringLiteral("GUID_SERVICE"))
           && query->Macros().FindMacro(QStringLiteral("NAME_QUERY")) && query->FindField(RCheckFieldName())
           && query->FindField(QStringLiteral("ROWID_QUERY"));
}

void TRCheckingObject::InitQuery(TOraQuery *query)
{
    if (!IsRCheckQuery(query))
        return;
    SetRcheckMacroText(query->MacroByName(QStringLiteral("GUID_SERVICE")), m_serviceGUID);
    SetRcheckMacroText(query->MacroByName(QStringLiteral("NAME_QUERY")), query->Name());
    AddQueryName(query->Name());
    HookRCheckField(query);
}

void TRCheckingObject::AddQueryName(const QString &name)
{
    const QString upper = name.toUpper();
    m_names->Add(upper + (m_dm->RCheckExists(upper) ? QStringLiteral("=1") : QStringLiteral("=0")));
}

void TRCheckingObject::HookRCheckField(TOraQuery *query)
{
    TField *field = query->FindField(m_rcheckFieldName);
    if (!field)
        return;
    const TEvent<TField *> own(this, &TRCheckingObject::OnRCheckChange);
    if (field->OnChange == own)
        return;
    m_hooks.append({field, field->OnChange});
    field->OnChange = own;
}

void TRCheckingObject::OnRCheckChange(TField *field)
{
    for (const THook &hook : m_hooks) {
        if (hook.Field == field && hook.Previous) {
            hook.Previous(field);
            break;
        }
    }
    m_dm->SetNeedsRefresh();
}

bool TRCheckingObject::HasServerSelection(const QString &queryName)
{
    if (m_dm->NeedsRefresh())
        RefreshStates();
    const QString line = queryName.toUpper() + QStringLiteral("=1");
    for (int i = 0; i < m_names->Count(); ++i) {
        if (m_names->Get(i).compare(line, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void TRCheckingObject::RefreshStates()
{
    for (int i = 0; i < m_names->Count(); ++i) {
        const QString name = m_names->Get(i).section(QLatin1Char('='), 0, 0);
        m_names->Put(i, name + (m_dm->RCheckExists(name) ? QStringLiteral("=1") : QStringLiteral("=0")));
    }
}

bool TRCheckingObject::CanRChecking(TOraQuery *query)
{
    const bool can = IsRCheckQuery(query) && (!query->Filtered() || query->Filter().trimmed().isEmpty());
    m_acceptedQuery = can ? query : nullptr;
    return can;
}

bool TRCheckingObject::RunRCHECK(TOraQuery *query, int mode)
{
    if (!query || query != m_acceptedQuery) {
        KindMsgBox(QStringLiteral("TRCheckingObject.RunRCHECK:  Incorrect usage of \"RunRCHECK\" procedure\r\n"
                                  "Before start \"RunRCHECK\" it is necessary to start \"CanRChecking\""),
                   mbkConfirmation);
        return false;
    }
    try {
        return m_dm->RCheckAll(query->Name(), GetQueryText(query), mode);
    } catch (const std::exception &e) {
        KindMsgBox(QStringLiteral("TRCheckingObject.RunRCHECK: ")
                       + RusEng(QStringLiteral("Ошибка при попытке быстрого выделения:"),
                                QStringLiteral("Error at attempt of fast selection:"))
                       + QStringLiteral("\r\n") + UserLangErrorText(QString::fromUtf8(e.what())).trimmed(),
                   mbkError);
        return false;
    }
}
