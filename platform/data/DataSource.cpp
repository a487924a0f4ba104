/*
 * Relays a data set's notifications to its links, then to its dataEvent signal and OnDataChange,
 * OnStateChange and OnUpdateData, while enabled. The data set keeps its sources in its private
 * list and calls OnDataSetEvent directly; SetDataSet keeps that list in step. notify walks the
 * links by index under a counter: a removal during a walk only nulls the entry, and the outermost
 * walk erases the nulls at its end. Each step checks, through a QPointer to itself, whether a
 * listener freed the source. OnStateChange fires only when State() differs from m_lastState,
 * except in SetEnabled.
 */
#include "data/DataSource.h"

#include "data/DataSet.h"
#include "data/DataSetPrivate.h"

#include <QScopeGuard>

#include <algorithm>

TDataSource::TDataSource(QObject *owner) : QObject(owner) {}

TDataSource::~TDataSource()
{
    // Leaving the data set's list keeps it from calling into a freed source; this also emits
    // dataSetReplaced and may fire the On events.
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
    // The data set tells its sources by a direct call (see TDataSet::DataEvent).
    if (m_dataSet)
        m_dataSet->d->dataSources.removeAll(QPointer<TDataSource>(this));
    m_dataSet = dataSet;
    if (dataSet)
        dataSet->d->dataSources.append(QPointer<TDataSource>(this));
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
    // Links hear both events whether the source is being enabled or disabled. When a link frees
    // the source, the method stops before touching members.
    if (!notify(deUpdateState, nullptr) || !notify(deDataSetChange, nullptr))
        return;
    // Unlike the other paths, OnStateChange fires here even when the state is unchanged.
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

void TDataSource::AddLink(TDataLink *link)
{
    // Null and repeated links are ignored, so each link is called once per event.
    if (link && std::find(m_links.begin(), m_links.end(), link) == m_links.end())
        m_links.push_back(link);
}

void TDataSource::RemoveLink(TDataLink *link)
{
    const auto at = std::find(m_links.begin(), m_links.end(), link);
    if (at == m_links.end())
        return;
    // While an event goes round, erasing would shift the indexes the walk uses, so the entry is
    // nulled and erased when the outermost walk ends.
    if (m_notifying > 0)
        *at = nullptr;
    else
        m_links.erase(at);
}

bool TDataSource::notify(TDataEvent event, TField *field)
{
    // By index up to the links there were: a link may add or remove links,
    // or free the source (a window closed by what it heard).
    const QPointer<TDataSource> alive(this);
    // Links added during the event land beyond count and are first called on the next event.
    const size_t count = m_links.size();
    ++m_notifying;
    {
        const auto done = qScopeGuard([this, &alive] {
            // Nested notify calls share the counter, so only the outermost erases. When the source
            // was freed, no member is touched.
            if (alive && --m_notifying == 0)
                std::erase(m_links, nullptr);
        });
        for (size_t i = 0; i < count && alive; ++i) {
            if (TDataLink *link = m_links[i])
                link->DataEvent(event, field);
        }
    }
    if (alive)
        emit dataEvent(event, field);
    return alive;
}

void TDataSource::OnDataSetEvent(TDataEvent event, TField *field)
{
    // The links and signal hear the event first; the On events follow only if the source survived
    // them.
    if (!m_enabled || !notify(event, field))
        return;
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
