#pragma once
// Sends selected objects to the server in one call as a parameter of the
// schema's object types: TDBITEM (ID, NAME, CAPTION, FIELD_FOR_FIND, SUB_ID),
// TARRAY (a collection of TDBITEM) and TARRAYOBJECT (MYARRAY: TARRAY).
// TOracleDBItem builds the parameter from an item list or from the rows of a
// query and owns it until the call is made.

#include "ora/OraObject.h"

#include <QPointer>
#include <QString>

#include <memory>

class TDBItem;
class TDBItemList;
class TDataSet;
class TOraSession;

class TOracleDBItem {
public:
    // From a list: SUB_ID is element subParamPos of each item's ID array
    // (NULL when the item has no numeric value there, or subParamPos is -1).
    TOracleDBItem(TOraSession *session, int subParamPos, const TDBItemList *list, const QString &schema);
    // From the query's current row to its end; the six fields by name
    // (find and sub-ID fields fall back to the ID field).
    TOracleDBItem(TOraSession *session, const QString &rCheckField, const QString &captionField, const QString &nameField,
                  const QString &idField, const QString &findField, const QString &subIdField, TDataSet *query,
                  const QString &schema);
    ~TOracleDBItem();
    TOracleDBItem(const TOracleDBItem &) = delete;
    TOracleDBItem &operator=(const TOracleDBItem &) = delete;

    int SubParamPos() const { return m_subParamPos; }
    const TOraArray &Array() const { return *m_array; }
    // The parameter the senders pass (TARRAYOBJECT).
    const std::shared_ptr<TOraObject> &ArrayObject() const { return m_arrayObject; }
    TOraSession *Session() const { return m_session.data(); }

private:
    std::unique_ptr<TOraObject> Prepare(const QString &schema);
    void Store(int index, const TOraObject &work);
    static QVariant SubIdOf(const TDBItem &item, int pos);

    int m_subParamPos = -1;
    std::shared_ptr<TOraArray> m_array;
    std::shared_ptr<TOraObject> m_arrayObject;
    QPointer<TOraSession> m_session;
};
