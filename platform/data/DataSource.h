#pragma once
// The link between a data set and the controls that show it. A data source
// passes the data set's notifications on while it is enabled.

#include "data/DB.h"
#include "rtl/Event.h"

#include <QObject>
#include <QPointer>

#include <vector>

class TDataSet;
class TField;

// What a control or a model bound to a data source hears of it: every
// notification (while the source is enabled), by a direct call. A data event
// reaches the links in the order they were added, before the receivers of
// the source's dataEvent signal; a link removed while an event goes round is
// not called any more, one added is called from the next event on.
class TDataLink {
public:
    virtual void DataEvent(TDataEvent event, TField *field) = 0;

protected:
    TDataLink() = default;
    ~TDataLink() = default;
    TDataLink(const TDataLink &) = default;
    TDataLink &operator=(const TDataLink &) = default;
};

class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject *owner = nullptr);
    ~TDataSource() override;

    QString Name() const { return objectName(); }
    void SetName(const QString &name) { setObjectName(name); }

    TDataSet *DataSet() const;
    void SetDataSet(TDataSet *dataSet);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool AutoEdit() const { return m_autoEdit; }
    // The data set's state; dsInactive without a data set or when disabled.
    TDataSetState State() const;
    // Puts the data set into edit state when AutoEdit allows it.
    void Edit();

    // Field: the changed field for a field change, nullptr otherwise.
    TEvent<QObject *, TField *> OnDataChange;
    TNotifyEvent OnStateChange;
    TNotifyEvent OnUpdateData;

    // Links told of every notification; a link removes itself before it goes.
    void AddLink(TDataLink *link);
    void RemoveLink(TDataLink *link);

signals:
    // Every notification of the data set (while enabled).
    void dataEvent(TDataEvent event, TField *field);
    // Another data set was linked (or none).
    void dataSetReplaced(TDataSet *dataSet);

private:
    friend class TDataSet;
    void OnDataSetEvent(TDataEvent event, TField *field);
    // Tells the links, then the signal's receivers; false when the source
    // was freed meanwhile.
    bool notify(TDataEvent event, TField *field);

    QList<QPointer<TDataSet>> m_details; // data sets whose MasterSource this is

    QPointer<TDataSet> m_dataSet;
    std::vector<TDataLink *> m_links;   // nullptr: removed while an event went round
    int m_notifying = 0;
    bool m_enabled = true;
    bool m_autoEdit = true;
    TDataSetState m_lastState = dsInactive;
};
