#include "uScrollComponents.h"

#include "rtl/Exception.h"
#include "vcl/Component.h"

#include <algorithm>

namespace {

QString classNameOf(TComponentClass metaClass)
{
    return metaClass ? QString::fromLatin1(metaClass->className()) : QString();
}

bool sameClass(TComponentClass a, TComponentClass b)
{
    return a == b || (a && b && std::strcmp(a->className(), b->className()) == 0);
}

} // namespace

bool ClassInheritsFrom(TComponentClass metaClass, TComponentClass base)
{
    for (TComponentClass c = metaClass; c; c = c->superClass()) {
        if (sameClass(c, base))
            return true;
    }
    return false;
}

// --- _TChildComponent ---------------------------------------------------------

_TChildComponent::_TChildComponent(QObject *owner, TScrollComponent *entry)
    : FCopyOwner(owner), m_entry(entry)
{
    QEL_ASSERT(owner, QStringLiteral("_TChildComponent.Create: AOwner = nil"));
    m_connection = QObject::connect(owner, &QObject::destroyed, owner, [this] { ownerDestroyed(); },
                                    Qt::DirectConnection);
}

_TChildComponent::~_TChildComponent() { Detach(); }

void _TChildComponent::Detach()
{
    if (m_connection)
        QObject::disconnect(m_connection);
    m_connection = {};
}

void _TChildComponent::ownerDestroyed()
{
    m_connection = {};
    QEL_ASSERT(FCopyOwner, QStringLiteral("_TChildComponent.Destroy: program error: FCopyOwner = nil"));
    QEL_ASSERT(m_entry->indexOf(FCopyOwner) >= 0,
               QStringLiteral("_TChildComponent.Destroy: program error: pIndex = -1"));
    m_entry->componentGone(this); // deletes this watcher
}

// --- TScrollComponent ---------------------------------------------------------

TScrollComponent::TScrollComponent(TScrollComponentList *scrollList, TComponentClass componentClass)
    : m_list(scrollList), m_class(componentClass)
{
}

TScrollComponent *TScrollComponent::Create(TScrollComponentList *scrollList, TComponentClass componentClass)
{
    QEL_ASSERT(scrollList, QStringLiteral("TScrollComponent.Create: AScrollList = nil"));
    QEL_ASSERT(componentClass, QStringLiteral("TScrollComponent.Create: AClass = nil"));
    QEL_ASSERT(scrollList->IndexOfClass(componentClass) < 0,
               QStringLiteral("TScrollComponent.Create: components of Class \"%1\" Is already added")
                   .arg(classNameOf(componentClass)));
    std::unique_ptr<TScrollComponent> entry(new TScrollComponent(scrollList, componentClass));
    TScrollComponent *result = entry.get();
    scrollList->addEntry(std::move(entry));
    result->fill();
    return result;
}

TScrollComponent::~TScrollComponent() { clearComponents(); }

void TScrollComponent::AddEvent(const TOnComponentsScrollEvent &event)
{
    for (const TOnComponentsScrollEvent &e : m_events) {
        if (e.SameRoutine(event))
            return;
    }
    m_events.push_back(event);
}

void TScrollComponent::RemoveEvent(const TOnComponentsScrollEvent &event)
{
    auto it = std::find_if(m_events.begin(), m_events.end(),
                           [&](const TOnComponentsScrollEvent &e) { return e.SameRoutine(event); });
    if (it != m_events.end())
        m_events.erase(it);
}

void TScrollComponent::checkClass(const QObject *component, const char *operation) const
{
    QEL_ASSERT(component, QStringLiteral("TScrollComponent.%1: component = nil").arg(QLatin1String(operation)));
    QEL_ASSERT(ClassInheritsFrom(component->metaObject(), m_class),
               QStringLiteral("TScrollComponent.%1: \"%2\" class is not inherited \"%3\" class")
                   .arg(QLatin1String(operation), QString::fromLatin1(component->metaObject()->className()),
                        classNameOf(m_class)));
}

void TScrollComponent::AddComponent(QObject *component)
{
    checkClass(component, "AddComponent");
    if (indexOf(component) >= 0)
        return;
    m_components.push_back(component);
    m_watchers.push_back(std::make_unique<_TChildComponent>(component, this));
}

void TScrollComponent::DelComponent(QObject *component)
{
    checkClass(component, "DelComponent");
    const int index = indexOf(component);
    if (index < 0)
        return;
    m_watchers[index]->Detach();
    m_watchers.erase(m_watchers.begin() + index);
    m_components.erase(m_components.begin() + index);
}

void TScrollComponent::componentGone(_TChildComponent *watcher)
{
    auto it = std::find_if(m_watchers.begin(), m_watchers.end(),
                           [watcher](const std::unique_ptr<_TChildComponent> &w) { return w.get() == watcher; });
    if (it == m_watchers.end())
        return;
    const auto index = it - m_watchers.begin();
    m_components.erase(m_components.begin() + index);
    m_watchers.erase(it);
}

int TScrollComponent::indexOf(const QObject *component) const
{
    auto it = std::find(m_components.begin(), m_components.end(), component);
    return it == m_components.end() ? -1 : static_cast<int>(it - m_components.begin());
}

void TScrollComponent::clearComponents()
{
    for (auto &watcher : m_watchers)
        watcher->Detach();
    m_watchers.clear();
    m_components.clear();
}

void TScrollComponent::fill()
{
    m_list->pruneMap();
    for (const auto &cls : m_list->m_classMap) {
        if (!ClassInheritsFrom(cls.metaClass, m_class))
            continue;
        for (const QPointer<QObject> &component : cls.components) {
            if (component && indexOf(component) < 0)
                AddComponent(component);
        }
    }
}

std::vector<QPointer<QObject>> TScrollComponent::snapshot() const
{
    return {m_components.begin(), m_components.end()};
}

void TScrollComponent::Scroll(const TOnComponentsScrollEvent &event) const
{
    if (!event.Assigned())
        return;
    for (const QPointer<QObject> &component : snapshot()) {
        if (component)
            event(component);
    }
}

QObject *TScrollComponent::GetComponent(int index) const
{
    QEL_ASSERT(index >= 0 && index < Count(),
               QStringLiteral("TScrollComponent.GetComponent: index %1 out of bounds").arg(index));
    return m_components[index];
}

// --- TScrollComponentList -----------------------------------------------------

TScrollComponentList::TScrollComponentList(QObject *owner) : m_owner(owner)
{
    if (!owner)
        return;
    const std::vector<QObject *> components = ComponentsOf(owner);
    m_ownerCount = static_cast<int>(components.size());
    for (QObject *component : components)
        mapComponent(component);
}

TScrollComponentList::~TScrollComponentList()
{
    while (!m_entries.empty())
        m_entries.pop_back();
    m_classMap.clear();
}

void TScrollComponentList::mapComponent(QObject *component)
{
    const QString name = QString::fromLatin1(component->metaObject()->className());
    for (auto &cls : m_classMap) {
        if (cls.className != name)
            continue;
        if (std::find(cls.components.begin(), cls.components.end(), component) == cls.components.end())
            cls.components.emplace_back(component);
        return;
    }
    m_classMap.push_back({name, component->metaObject(), {QPointer<QObject>(component)}});
}

void TScrollComponentList::pruneMap()
{
    for (auto &cls : m_classMap) {
        cls.components.erase(std::remove_if(cls.components.begin(), cls.components.end(),
                                            [](const QPointer<QObject> &c) { return c.isNull(); }),
                             cls.components.end());
    }
}

void TScrollComponentList::addEntry(std::unique_ptr<TScrollComponent> entry)
{
    m_entries.push_back(std::move(entry));
}

TScrollComponent *TScrollComponentList::Items(int index) const
{
    QEL_ASSERT(index >= 0 && index < Count(),
               QStringLiteral("TScrollComponentList.Items: index %1 out of bounds").arg(index));
    return m_entries[index].get();
}

int TScrollComponentList::IndexOfClass(TComponentClass componentClass) const
{
    for (int i = 0; i < Count(); ++i) {
        if (sameClass(m_entries[i]->ComponentClass(), componentClass))
            return i;
    }
    return -1;
}

TScrollComponent *TScrollComponentList::EntryOfClass(TComponentClass componentClass) const
{
    const int index = IndexOfClass(componentClass);
    return index < 0 ? nullptr : m_entries[index].get();
}

void TScrollComponentList::DeleteEntry(TScrollComponent *entry)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [entry](const std::unique_ptr<TScrollComponent> &e) { return e.get() == entry; });
    if (it != m_entries.end())
        m_entries.erase(it);
}

TScrollComponent *TScrollComponentList::AddEvent(TComponentClass componentClass,
                                                 const TOnComponentsScrollEvent &event)
{
    TScrollComponent *entry = EntryOfClass(componentClass);
    if (!entry)
        entry = TScrollComponent::Create(this, componentClass);
    entry->AddEvent(event);
    return entry;
}

void TScrollComponentList::RemoveEvent(TComponentClass componentClass, const TOnComponentsScrollEvent &event)
{
    if (TScrollComponent *entry = EntryOfClass(componentClass))
        entry->RemoveEvent(event);
}

void TScrollComponentList::Refresh()
{
    // Every owned component not yet mapped is picked up, so a component added
    // after others were destroyed is not missed by a count comparison.
    pruneMap();
    if (m_owner) {
        const std::vector<QObject *> components = ComponentsOf(m_owner);
        for (QObject *component : components)
            mapComponent(component);
        m_ownerCount = static_cast<int>(components.size());
    }
    for (auto &entry : m_entries) {
        entry->clearComponents();
        entry->fill();
    }
}

void TScrollComponentList::ScrollAll()
{
    if (OnBeforeScrollAll)
        OnBeforeScrollAll(this);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        TScrollComponent *entry = m_entries[i].get();
        if (entry->m_components.empty() || entry->m_events.empty())
            continue;
        const std::vector<TOnComponentsScrollEvent> events = entry->m_events;
        for (const QPointer<QObject> &component : entry->snapshot()) {
            for (const TOnComponentsScrollEvent &event : events) {
                if (!component)
                    break;
                if (event.Assigned())
                    event(component);
            }
        }
    }
    if (OnAfterScrollAll)
        OnAfterScrollAll(this);
}
