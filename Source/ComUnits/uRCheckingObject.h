#pragma once
// Binds a window's RCHECK queries to the server's selection lists: fills
// their macros GUID_SERVICE and NAME_QUERY, keeps for each query whether the
// server holds a selection for it, and lets the server mark, unmark or invert
// all rows of a query at once.
//
// An RCHECK query is a TOraQuery with the macros GUID_SERVICE and NAME_QUERY
// and the fields RCHECK and ROWID_QUERY.

#include "uBaseDM.h"
#include "uRcheckObjectsDM.h"

#include "rtl/Event.h"

#include <QHash>
#include <QPointer>
#include <QString>

#include <memory>

class TField;
class TOraQuery;
class TOraSession;
class TScrollComponent;
class TScrollComponentList;
class TStringList;

// The SQL text of a query for the server-side marking: the final text with
// every parameter token replaced by its value written as an SQL literal
// (texts quoted with inner quotes doubled, numbers in invariant form, dates
// as TO_DATE('YYYY-MM-DD HH24:MI:SS', ...), null as NULL), without its ORDER
// BY clause, blanks tidied outside literals. Only whole parameter names are
// replaced, never inside literals, quoted names or comments.
QString RcheckQueryText(TOraQuery *query);

class TRCheckingObject {
public:
    // An empty scroll list is an assertion failure.
    TRCheckingObject(TOraSession *session, TScrollComponentList *scrollList, const QString &schema);
    ~TRCheckingObject();
    TRCheckingObject(const TRCheckingObject &) = delete;
    TRCheckingObject &operator=(const TRCheckingObject &) = delete;

    // InitQuery for every TOraQuery of the window's registry.
    void InitQueries();
    // For an RCHECK query: macros, a line in the name list, the mark field hooked.
    void InitQuery(TOraQuery *query);
    static bool IsRCheckQuery(const TOraQuery *query);
    // Appends NAME=1 when the server holds a selection list for the name, else NAME=0.
    void AddQueryName(const QString &name);
    // Hooks the query's mark field: a change marks the server state stale.
    void HookRCheckField(TOraQuery *query);
    void OnRCheckChange(TField *field);
    // Whether the server holds a selection for that query (re-read when stale).
    bool HasServerSelection(const QString &queryName);
    void RefreshStates();
    // True for an RCHECK query without a filter of its own; remembers it.
    bool CanRChecking(TOraQuery *query);
    QString GetQueryText(TOraQuery *query) const { return RcheckQueryText(query); }
    // Marks (0), unmarks (1) or inverts (3) every row of the query on the
    // server. False when the query is not the one CanRChecking accepted (a
    // box says so, nothing runs) and when the server refused or failed.
    bool RunRCHECK(TOraQuery *query, int mode);

    const QString &ServiceGUID() const { return m_serviceGUID; }
    TRcheckObjectsDM *DataModule() const { return m_dm.get(); }
    // Lines NAME=0 / NAME=1, names in upper case.
    TStringList *QueryNames() const { return m_names.get(); }

private:
    struct THook {
        QPointer<TField> Field;
        TEvent<TField *> Previous;
    };
    void Unhook();

    QString m_serviceGUID;
    QString m_rcheckFieldName;
    TDataModulePtr<TRcheckObjectsDM> m_dm;
    std::unique_ptr<TStringList> m_names;
    TScrollComponentList *m_scrollList;
    TScrollComponent *m_queryEntry = nullptr;
    QPointer<TOraQuery> m_acceptedQuery;
    QList<THook> m_hooks;
};
