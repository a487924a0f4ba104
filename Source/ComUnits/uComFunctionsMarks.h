#pragma once
// Row-selection marks: the mark column RCHECK of a data set, read and written
// by type, filters down to the marked rows and back, copying marks from a
// selection table, and the mirror of every mark in the server's selection
// table (TEMP_SELECT_PACK, X$ORDER_LINES_REPORT).
//
// Mark values by field type:
//   text             "+" marked, "-" not; filter term FIELD='+'
//   integer, float   1 / 0;                filter term FIELD=1
//   Boolean          true / false;         filter term FIELD=1
//
// A server-mirrored query is a TOraQuery with a field ROWID_QUERY and a macro
// GUID_SERVICE. Its macros GUID_SERVICE and NAME_QUERY hold quoted SQL
// string literals ('{...}', 'OraQuery1'), as the queries' texts compare them
// with the columns of X$ORDER_LINES_REPORT; SetRcheckMacroText and
// RcheckMacroText write and read the text inside.

#include <QPointer>
#include <QString>

class TCustomForm;
class TDataSet;
class TField;
class TOraMacro;

// The name of the mark column; the only value the system uses.
inline constexpr const char *cnstRCheckFieldName = "RCHECK";
QString RCheckFieldName();

// Whether the current row is marked: text "+", integer 1, float exactly 1,
// Boolean true; other types false. An empty field is an assertion failure.
bool GetCheckFldValue(const TField *field);
// The filter term of the marked rows (see above); empty for other types.
QString GetCheckFilterText(const TField *field);
// The filter joined with the term: "(filter) AND term"; the term alone when
// the filter is blank. The filter is bracketed so that an OR in it cannot
// take the term's rows away.
QString AddFilterTerm(const QString &filter, const QString &term);
// Writes the mark when it differs from the current one (posting unless the
// row is being edited) and then mirrors it on the server when StoreSelect is on.
void SetCheckFldValue(TField *field, bool marked);

// The StoreSelect setting of Settings.ini (default true).
bool StoreSelectEnabled();
// A TOraQuery with a field ROWID_QUERY and a macro GUID_SERVICE.
bool IsStoredSelectQuery(const TDataSet *dataSet);
// Mirrors the current row's mark on the server: INS_ORDER_LINES_REPORT or
// DEL_ORDER_LINES_REPORT of <Shema macro>.TEMP_SELECT_PACK with the service
// GUID, the query's name and the row's ROWID_QUERY. A failure is shown in a
// box and the client mark stays.
void Set_ORDER_LINES_REPORT(TDataSet *dataSet, bool marked);

// Marks in `target` the rows whose `targetKey` occurs among the marked rows
// (by `selectMark`) of `selection`: the first unmarked match per key, or every
// one with allMatches. `form` (optional) is repainted as it goes.
void RcheckAssign(TDataSet *target, TDataSet *selection, const QString &targetKey, const QString &selectKey,
                  TCustomForm *form, const QString &selectMark, bool allMatches);

// The text of a macro holding a quoted literal ('x' -> x); any other value as it is.
QString RcheckMacroText(const TOraMacro &macro);
// Sets a macro to the quoted literal of a text.
void SetRcheckMacroText(TOraMacro &macro, const QString &text);

// --- filters -----------------------------------------------------------------------

// Remembers a data set's filter and switch, adds one term and puts them back.
// Destruction restores when the filter was changed by this object and nobody
// else changed it since.
class TDSFiltrate {
public:
    // An empty data set is an assertion failure.
    explicit TDSFiltrate(TDataSet *dataSet, const QString &term = QString());
    virtual ~TDSFiltrate();
    TDSFiltrate(const TDSFiltrate &) = delete;
    TDSFiltrate &operator=(const TDSFiltrate &) = delete;

    // Saves the current filter (trimmed) and switch as the state to go back to.
    void Store();
    // This object's filter differs from the saved one.
    bool IsModified() const;
    // The data set's filter differs from what this object set.
    bool IsChangedOutside() const;
    // Adds the term: to the current filter when filtered, else as the filter.
    virtual void ApplyFilter();
    // ApplyFilter, then remembers what the data set shows now.
    void Apply();
    void Restore();

    TDataSet *DataSet() const { return m_dataSet.data(); }
    const QString &Term() const { return m_term; }
    // The saved filter, trimmed and in upper case (for looking up names in it).
    QString SavedFilterUpper() const { return m_savedFilter.toUpper(); }
    bool Restored() const { return m_restored; }

protected:
    void AddTerm();

private:
    QPointer<TDataSet> m_dataSet;
    QString m_savedFilter;
    bool m_savedFiltered = false;
    QString m_appliedFilter;
    bool m_appliedFiltered = false;
    QString m_term;
    bool m_restored = false;
};

// Filters a data set down to the rows marked in `field`.
class TRcheckFiltrate : public TDSFiltrate {
public:
    // An empty field or a field of another data set is an assertion failure.
    TRcheckFiltrate(TDataSet *dataSet, TField *field);
    // Adds nothing when the saved filter already names the field.
    void ApplyFilter() override;

    TField *Field() const { return m_field; }

private:
    TField *m_field;
};
using TRcheckFilter = TRcheckFiltrate;
