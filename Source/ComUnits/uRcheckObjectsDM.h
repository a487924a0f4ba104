#pragma once
// The data module behind server-side row marking: marks, unmarks or inverts
// all rows of a query on the server (TEMP_SELECT_PACK.RCHECK_ALL) and tells
// which queries of the service hold a server selection
// (TEMP_SELECT_PACK.GET_RCHECK_QUERYLIST).

#include "uBaseDM.h"

class TOraPackage;
class TOraStoredProc;

// Marking kinds of RCheckAll.
enum : int { rcAll = 0, rcNot = 1, rcInvert = 3 };

// Longest query text RCheckAll sends; longer ones do not fit the server's buffer.
inline constexpr int RcheckMaxQueryText = 3994;

class TRcheckObjectsDM : public TBaseDM {
    Q_OBJECT
public:
    TRcheckObjectsDM(QObject *owner, TOraSession *session, const QString &schema);
    ~TRcheckObjectsDM() override;

    // Reads the marking-kind constants cnstALL, cnstNOT, cnstINVERT.
    void AfterCreate() override;

    // Kind 0 cnstALL, 1 cnstNOT, 3 cnstINVERT, any other "?????".
    QString GetRCheckTypeName(int kind) const;
    // Runs the server marking of every row of the query text. A text of more
    // than RcheckMaxQueryText characters is refused with a notification box:
    // false, nothing sent. Server errors pass to the caller.
    bool RCheckAll(const QString &queryName, const QString &queryText, int kind);
    // Opens the service's list of queries with a server selection.
    void PrepareRCheckList();
    // Whether the list holds the query name (without case); re-reads it first when needed.
    bool RCheckExists(const QString &queryName);

    bool NeedsRefresh() const { return m_needsRefresh; }
    // The server state changed (a mark was set): the next question re-reads the list.
    void SetNeedsRefresh() { m_needsRefresh = true; }
    const QString &ServiceGUID() const { return m_serviceGUID; }

    // Form resource.
    TOraStoredProc *SP_RCHECK_ALL = nullptr;
    TOraStoredProc *SP_GetRCheckingQueryList = nullptr;
    TOraPackage *TEMP_SELECT_PACK = nullptr;

protected:
    void CreateComponents() override;

private:
    void DataModuleCreate(QObject *sender);

    QString m_serviceGUID;
    QString m_cnstALL;
    QString m_cnstNOT;
    QString m_cnstINVERT;
    bool m_needsRefresh = true;
};

// The service identifier of this library (its GetServiceList's first entry),
// asked once and kept.
QString RcheckServiceGUID();
// Sets the identifier instead of asking the library (a run where the running
// module has no service list of its own, such as a test program).
void SetRcheckServiceGUID(const QString &guid);
