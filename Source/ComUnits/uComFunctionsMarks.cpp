#include "uComFunctionsMarks.h"

#include "uComFunctions.h"
#include "uDastrelInt.h"

#include "Pelmora/Pelmora.h"
#include "data/DataSet.h"
#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "ora/OraPackage.h"
#include "rtl/Exception.h"
#include "rtl/IniFile.h"
#include "vcl/Forms.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <memory>
#include <optional>
#include <utility>

#include <sys/stat.h>

namespace {

const QString kRcheckAssign = QStringLiteral("uComFunctions.RcheckAssign: ");

// How long the wait window of RcheckAssign stays after the work.
constexpr unsigned long kWaitWindowLingerMs = 800;

enum class TMarkKind { Text, Number, Boolean, None };

TMarkKind MarkKind(const TField *field)
{
    const TFieldType type = field->DataType();
    if (IsStringFieldType(type))
        return TMarkKind::Text;
    if (IsIntegerFieldType(type) || IsFloatFieldType(type))
        return TMarkKind::Number;
    if (type == ftBoolean)
        return TMarkKind::Boolean;
    return TMarkKind::None;
}

// Whether a text mark is "+".
bool TextMarked(const TField *field)
{
    return field->AsString() == QLatin1String("+");
}

// The stored mark, read as SetCheckFldValue reads it: numbers by their integer value.
bool StoredMark(const TField *field)
{
    switch (MarkKind(field)) {
    case TMarkKind::Text:
        return TextMarked(field);
    case TMarkKind::Number:
        return field->AsInteger() == 1;
    case TMarkKind::Boolean:
        return field->AsBoolean();
    case TMarkKind::None:
        break;
    }
    return false;
}

// The stored form of a mark.
QVariant MarkValue(const TField *field, bool marked)
{
    switch (MarkKind(field)) {
    case TMarkKind::Text:
        return marked ? QStringLiteral("+") : QStringLiteral("-");
    case TMarkKind::Number:
        return marked ? 1 : 0;
    case TMarkKind::Boolean:
        return marked;
    case TMarkKind::None:
        break;
    }
    return {};
}

void WriteMark(TField *field, bool marked)
{
    if (MarkKind(field) != TMarkKind::None)
        field->SetAsVariant(MarkValue(field, marked));
}

// The value of an unmarked row, typed for Locate.
QVariant UnmarkedValue(const TField *field)
{
    switch (MarkKind(field)) {
    case TMarkKind::Text:
        return QStringLiteral("-");
    case TMarkKind::Boolean:
        return false;
    default:
        return 0;
    }
}

bool IsQuotedLiteral(const QString &text)
{
    return text.size() >= 2 && text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\''));
}

TField *RequireField(TDataSet *dataSet, const QString &fieldName)
{
    TField *field = dataSet->FindField(fieldName);
    QEL_ASSERT(field, kRcheckAssign + QStringLiteral("\"%1.%2\" field is not exists").arg(dataSet->Name(), fieldName));
    return field;
}

// The wait window of the form library, when it can be shown; freed after a
// short pause so that the user sees it even for quick work.
class TWaitWindow {
public:
    explicit TWaitWindow(const QString &text)
    {
        try {
            m_window.reset(uDastrelInt::ShowGIFEx(text, 0, false));
        } catch (const EDastrelLoadError &) {
            // Without the form library the work runs without a wait window.
        }
    }
    ~TWaitWindow()
    {
        if (!m_window)
            return;
        QThread::msleep(kWaitWindowLingerMs);
    }
    TWaitWindow(const TWaitWindow &) = delete;
    TWaitWindow &operator=(const TWaitWindow &) = delete;

private:
    std::unique_ptr<QObject> m_window;
};

void RepaintForms(TCustomForm *form)
{
    if (!QCoreApplication::instance())
        return;
    if (TCustomForm *main = Application()->MainForm())
        main->Repaint();
    if (form)
        form->Repaint();
}

} // namespace

QString RCheckFieldName() { return QString::fromLatin1(cnstRCheckFieldName); }

bool GetCheckFldValue(const TField *field)
{
    QEL_ASSERT(field, QStringLiteral("TBaseForm.GetCheckFldValue: pFld=nil"));
    switch (MarkKind(field)) {
    case TMarkKind::Text:
        return TextMarked(field);
    case TMarkKind::Number:
        return IsFloatFieldType(field->DataType()) ? field->AsFloat() == 1.0 : field->AsLargeInt() == 1;
    case TMarkKind::Boolean:
        return field->AsBoolean();
    case TMarkKind::None:
        break;
    }
    return false;
}

QString GetCheckFilterText(const TField *field)
{
    QEL_ASSERT(field, QStringLiteral("TBaseForm.GetCheckFldValue: pFld=nil"));
    const QString name = field->FieldName().toUpper();
    switch (MarkKind(field)) {
    case TMarkKind::Text:
        return name + QStringLiteral("='+'");
    case TMarkKind::Number:
    case TMarkKind::Boolean:
        return name + QStringLiteral("=1");
    case TMarkKind::None:
        break;
    }
    return QString();
}

QString AddFilterTerm(const QString &filter, const QString &term)
{
    if (filter.trimmed().isEmpty())
        return term;
    return QStringLiteral("(") + filter.trimmed() + QStringLiteral(") AND ") + term;
}

void SetCheckFldValue(TField *field, bool marked)
{
    QEL_ASSERT(field, QStringLiteral("TBaseForm.SetCheckFldValue: pFld=nil"));
    if (MarkKind(field) == TMarkKind::None)
        return; // no mark values for this type
    if (StoredMark(field) == marked)
        return;
    TDataSet *dataSet = field->DataSet();
    const TDataSetState state = dataSet->State();
    if (state == dsEdit || state == dsInsert) {
        WriteMark(field, marked);
    } else {
        dataSet->Edit();
        WriteMark(field, marked);
        dataSet->Post();
    }
    if (StoreSelectEnabled())
        Set_ORDER_LINES_REPORT(dataSet, marked);
}

namespace {

// What the settings file was when it was last read: whether it existed, its
// size, node and time of change (to the nanosecond).
struct TFileStamp {
    bool exists = false;
    qint64 size = 0;
    quint64 node = 0;
    qint64 seconds = 0;
    qint64 nanoseconds = 0;
    bool operator==(const TFileStamp &) const = default;
};

TFileStamp StampOf(const QByteArray &path)
{
    TFileStamp stamp;
    struct stat status {};
    if (::stat(path.constData(), &status) != 0)
        return stamp;
    stamp.exists = true;
    stamp.size = status.st_size;
    stamp.node = status.st_ino;
    stamp.seconds = status.st_mtim.tv_sec;
    stamp.nanoseconds = status.st_mtim.tv_nsec;
    return stamp;
}

// The settings file as last read: its name, that name as the system takes it
// (made again only when the name changes: encoding it cost as much as the
// rest of the check), its stamp and the switch's value.
struct TKnownStoreSelect {
    QString name;
    QByteArray path;
    TFileStamp stamp;
    bool enabled = true;
};

} // namespace

bool StoreSelectEnabled()
{
    // Asked at every marking click: the file is read again only when it changed.
    static std::optional<TKnownStoreSelect> known;
    TIniFile &settings = ComFunctionsSettingsIni();
    const QString &name = settings.FileName();
    const bool sameName = known && known->name == name;
    const QByteArray path = sameName ? known->path : QFile::encodeName(name);
    const TFileStamp stamp = StampOf(path);
    if (sameName && known->stamp == stamp)
        return known->enabled;
    const bool enabled = settings.ReadBool(QStringLiteral("COM_SETTINGS"), QStringLiteral("StoreSelect"), true);
    known = TKnownStoreSelect{name, path, stamp, enabled};
    return enabled;
}

bool IsStoredSelectQuery(const TDataSet *dataSet)
{
    if (!dataSet || !dataSet->inherits("TOraQuery"))
        return false;
    const auto *query = static_cast<const TOraQuery *>(dataSet);
    return query->FindField(QStringLiteral("ROWID_QUERY")) && query->Macros().FindMacro(QStringLiteral("GUID_SERVICE"));
}

namespace {

// The text inside a macro's value: a quoted literal's text, else the value.
QString UnquotedText(const QString &macroValue)
{
    const QString value = macroValue.trimmed();
    if (!IsQuotedLiteral(value))
        return value;
    return value.mid(1, value.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
}

} // namespace

QString RcheckMacroText(const TOraMacro &macro) { return UnquotedText(macro.Value()); }

void SetRcheckMacroText(TOraMacro &macro, const QString &text)
{
    QString inner = text;
    macro.SetValue(QLatin1Char('\'') + inner.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''));
}

namespace {

// The text made from a macro's value, made again only when the value changes
// (a marking click reads the same service and schema each time).
class TMacroText {
public:
    explicit TMacroText(QString (*make)(const QString &))
        : m_make(make)
    {
    }
    const QString &Of(const QString &value)
    {
        if (!m_made || value != m_value) {
            m_text = m_make(value);
            m_value = value;
            m_made = true;
        }
        return m_text;
    }

private:
    QString (*m_make)(const QString &);
    QString m_value;
    QString m_text;
    bool m_made = false;
};

QString TempSelectPackName(const QString &schema) { return schema.trimmed() + QStringLiteral(".TEMP_SELECT_PACK"); }

} // namespace

void Set_ORDER_LINES_REPORT(TDataSet *dataSet, bool marked)
{
    // A marking click comes here: the query's key field and macros are
    // looked up once each, and each of the two procedures is a kept call
    // (resolved once, the service and query texts kept as they are bound).
    if (!dataSet || !dataSet->inherits("TOraQuery"))
        return;
    auto *query = static_cast<TOraQuery *>(dataSet);
    const TField *rowId = query->FindField(QStringLiteral("ROWID_QUERY"));
    const TOraMacro *service = rowId ? query->FindMacro(QStringLiteral("GUID_SERVICE")) : nullptr;
    if (!service)
        return;
    static TOraProcedureCall calls[] = {{QString(), QStringLiteral("DEL_ORDER_LINES_REPORT")},
                                        {QString(), QStringLiteral("INS_ORDER_LINES_REPORT")}};
    TOraProcedureCall &call = calls[marked ? 1 : 0];
    try {
        static TMacroText packageName(TempSelectPackName);
        static TMacroText serviceText(UnquotedText);
        const TOraMacro *schema = query->FindMacro(QStringLiteral("Shema"));
        call.SetPackageName(packageName.Of(schema ? schema->Value() : QString()));
        call.SetText(0, serviceText.Of(service->Value()));
        call.SetText(1, query->Name());
        call.SetText(2, rowId->AsString());
        call.Run(query->UsedSession());
    } catch (const std::exception &e) {
        const QString procedure = marked ? QStringLiteral("INS_ORDER_LINES_REPORT") : QStringLiteral("DEL_ORDER_LINES_REPORT");
        MsgBox(QStringLiteral("uComFunctions.Set_ORDER_LINES_REPORT: Error execution TEMP_SELECT_PACK.") + procedure
                   + QStringLiteral(":\r\n") + UserLangErrorText(QString::fromUtf8(e.what())).trimmed() + QStringLiteral("\r\n\"Settings.ini\": [COM_SETTINGS] StoreSelect=1"),
               QStringLiteral("Error"), mbkNotification);
    }
}

void RcheckAssign(TDataSet *target, TDataSet *selection, const QString &targetKey, const QString &selectKey,
                  TCustomForm *form, const QString &selectMark, bool allMatches)
{
    QEL_ASSERT(target, kRcheckAssign + QStringLiteral("TargetDS = nil !"));
    QEL_ASSERT(selection, kRcheckAssign + QStringLiteral("SelectDS = nil !"));
    TField *targetKeyField = RequireField(target, targetKey);
    TField *selectKeyField = RequireField(selection, selectKey);
    TField *selectMarkField = RequireField(selection, selectMark);
    TField *targetMark = target->FieldByName(RCheckFieldName());
    const QVariant unmarked = UnmarkedValue(targetMark);
    const QString locateFields = targetKeyField->FieldName() + QLatin1Char(';') + targetMark->FieldName();

    const TBookmark bookmark = target->GetBookmark();
    target->DisableControls();
    struct TTargetPlace {
        TDataSet *ds;
        TBookmark mark;
        ~TTargetPlace()
        {
            try {
                if (!mark.IsNull() && ds->BookmarkValid(mark))
                    ds->GotoBookmark(mark);
            } catch (const std::exception &) {
                // The position is a courtesy; the marks are what counts.
            }
            ds->EnableControls();
        }
    } targetPlace{target, bookmark};

    TRcheckFiltrate filter(selection, selectMarkField);
    struct TFilterBack {
        TRcheckFiltrate &f;
        ~TFilterBack()
        {
            if (f.IsModified())
                f.Restore();
        }
    } filterBack{filter};
    // Declared last so it goes first: the wait window leaves before the filter
    // and the position are put back.
    TWaitWindow wait(ResStr(rstr_act_SelectionOfRecords) + QStringLiteral("..."));
    filter.Apply();

    QVariant previous;
    bool first = true;
    for (selection->First(); !selection->Eof(); selection->Next()) {
        const QVariant key = selectKeyField->AsVariant();
        if (!first && key == previous)
            continue;
        first = false;
        previous = key;
        while (target->Locate(locateFields, QVariantList{key, unmarked})) {
            SetCheckFldValue(targetMark, true);
            if (!allMatches)
                break;
        }
        RepaintForms(form);
    }
}

// --- TDSFiltrate -------------------------------------------------------------------

TDSFiltrate::TDSFiltrate(TDataSet *dataSet, const QString &term) : m_dataSet(dataSet), m_term(term)
{
    QEL_ASSERT(dataSet, QStringLiteral("uComFunctions.TDSFiltrate.Create: ADataset = nil"));
    Store();
}

TDSFiltrate::~TDSFiltrate()
{
    if (!m_dataSet || m_restored)
        return;
    try {
        if (IsModified() && !IsChangedOutside())
            Restore();
    } catch (const std::exception &) {
        // A destructor must not throw; the filter stays as it is.
    }
}

void TDSFiltrate::Store()
{
    m_savedFilter = m_dataSet->Filter().trimmed();
    m_savedFiltered = m_dataSet->Filtered();
    m_appliedFilter = m_savedFilter;
    m_appliedFiltered = m_savedFiltered;
}

bool TDSFiltrate::IsModified() const
{
    return m_appliedFilter != m_savedFilter || m_appliedFiltered != m_savedFiltered;
}

bool TDSFiltrate::IsChangedOutside() const
{
    if (!m_dataSet)
        return true;
    return m_dataSet->Filter().trimmed() != m_appliedFilter || m_dataSet->Filtered() != m_appliedFiltered;
}

void TDSFiltrate::AddTerm()
{
    if (m_dataSet->Filtered()) {
        m_dataSet->SetFilter(AddFilterTerm(m_dataSet->Filter(), m_term));
        return;
    }
    m_dataSet->SetFilter(m_term);
    m_dataSet->SetFiltered(true);
}

void TDSFiltrate::ApplyFilter() { AddTerm(); }

void TDSFiltrate::Apply()
{
    ApplyFilter();
    m_appliedFilter = m_dataSet->Filter().trimmed();
    m_appliedFiltered = m_dataSet->Filtered();
}

void TDSFiltrate::Restore()
{
    if (m_dataSet) {
        if (m_savedFiltered) {
            m_dataSet->SetFilter(m_savedFilter);
            if (!m_dataSet->Filtered())
                m_dataSet->SetFiltered(true);
        } else {
            m_dataSet->SetFiltered(false);
            m_dataSet->SetFilter(m_savedFilter);
        }
        m_appliedFilter = m_savedFilter;
        m_appliedFiltered = m_savedFiltered;
    }
    m_restored = true;
}

// --- TRcheckFiltrate ---------------------------------------------------------------

namespace {
// The term of a mark field, after checking the field (before anything else).
QString CheckedRcheckTerm(const TDataSet *dataSet, const TField *field)
{
    QEL_ASSERT(field, QStringLiteral("uComFunctions.TRcheckFilter.Create: ARcheckField = nil"));
    QEL_ASSERT(field->DataSet() == dataSet,
               QStringLiteral("uComFunctions.TRcheckFilter.Create: ARcheckField.DataSet <> ADataset"));
    return GetCheckFilterText(field);
}
} // namespace

TRcheckFiltrate::TRcheckFiltrate(TDataSet *dataSet, TField *field)
    : TDSFiltrate(dataSet, CheckedRcheckTerm(dataSet, field)), m_field(field)
{
}

void TRcheckFiltrate::ApplyFilter()
{
    if (DataSet()->Filtered() && SavedFilterUpper().contains(m_field->FieldName().toUpper()))
        return;
    AddTerm();
}
