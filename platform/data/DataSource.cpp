#include "data/DataSource.h"

#include "data/DataSet.h"
#include "data/DataSetPrivate.h"

TDataSource::TDataSource(QObject *owner) : QObject(owner) {}

TDataSource::~TDataSource()
{
    SetDataSet(nullptr);
}

TDataSet *TDataSource::DataSet() const
{
    return m_dataSet;
}

void TDataSource::SetDataSet(TDataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet) {
        QObject::disconnect(m_connection);
        m_dataSet->d->dataSources.removeAll(QPointer<TDataSource>(this));
    }
    m_dataSet = dataSet;
    if (dataSet) {
        dataSet->d->dataSources.append(QPointer<TDataSource>(this));
        m_connection = connect(dataSet, &TDataSet::dataEvent, this, &TDataSource::OnDataSetEvent);
    }
    emit dataSetReplaced(dataSet);
    const TDataSetState now = State();
    if (now != m_lastState) {
        m_lastState = now;
        OnStateChange(this);
    }
    if (m_enabled)
        OnDataChange(this, nullptr);
}

void TDataSource::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit dataEvent(deUpdateState, nullptr);
    emit dataEvent(deDataSetChange, nullptr);
    m_lastState = State();
    OnStateChange(this);
    OnDataChange(this, nullptr);
}

TDataSetState TDataSource::State() const
{
    if (!m_dataSet || !m_enabled)
        return dsInactive;
    return m_dataSet->State();
}

void TDataSource::Edit()
{
    if (m_autoEdit && m_dataSet && m_dataSet->State() == dsBrowse)
        m_dataSet->Edit();
}

void TDataSource::OnDataSetEvent(TDataEvent event, TField *field)
{
    if (!m_enabled)
        return;
    emit dataEvent(event, field);
    switch (event) {
    case deUpdateState: {
        const TDataSetState now = State();
        if (now != m_lastState) {
            m_lastState = now;
            OnStateChange(this);
        }
        break;
    }
    case deFieldChange:
        OnDataChange(this, field);
        break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        OnDataChange(this, nullptr);
        break;
    case deUpdateRecord:
        OnUpdateData(this);
        break;
    }
}
