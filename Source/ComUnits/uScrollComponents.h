#pragma once
// A registry of the components a window or data module owns, sorted by
// class, so that code can run an action over every query, grid or edit of the
// window without walking the component tree itself.
//
// A class is given by its meta-object (&TOraQuery::staticMetaObject). Classes
// are compared by name, so a class compiled into two deliverables is still
// one class here. Each registered component is watched: when it is destroyed
// it leaves every entry at once, and it is never handed to an entry or an
// event again.

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using TComponentClass = const QMetaObject *;

// procedure(const pComponent: TComponent) of object. Identified by its routine
// alone: two events with the same member function on different objects count
// as the same event.
class TOnComponentsScrollEvent {
public:
    TOnComponentsScrollEvent() = default;

    template <typename Obj>
    TOnComponentsScrollEvent(Obj *object, void (Obj::*method)(QObject *))
        : m_call([object, method](QObject *c) { (object->*method)(c); })
    {
        static_assert(sizeof(method) <= sizeof(m_routine), "member pointer too large");
        std::memcpy(m_routine.data(), &method, sizeof(method));
    }

    // A function with an explicit routine identity (the tag).
    TOnComponentsScrollEvent(std::function<void(QObject *)> fn, const void *routineTag)
        : m_call(std::move(fn))
    {
        std::memcpy(m_routine.data(), &routineTag, sizeof(routineTag));
    }

    bool Assigned() const { return static_cast<bool>(m_call); }
    void operator()(QObject *component) const
    {
        if (m_call)
            m_call(component);
    }
    bool SameRoutine(const TOnComponentsScrollEvent &other) const
    {
        return Assigned() == other.Assigned() && m_routine == other.m_routine;
    }

private:
    std::function<void(QObject *)> m_call;
    std::array<unsigned char, 2 * sizeof(void *)> m_routine{};
};

class TScrollComponentList;
class TScrollComponent;

// The watcher of one registered component: when the component is destroyed it
// takes the component out of its entry.
class _TChildComponent {
public:
    _TChildComponent(QObject *owner, TScrollComponent *entry);
    ~_TChildComponent();
    _TChildComponent(const _TChildComponent &) = delete;
    _TChildComponent &operator=(const _TChildComponent &) = delete;

    // Stops watching (the entry lets the component go by itself).
    void Detach();

private:
    void ownerDestroyed();

    QObject *FCopyOwner = nullptr;
    TScrollComponent *m_entry = nullptr;
    QMetaObject::Connection m_connection;
};

class TScrollComponent {
public:
    // Makes the entry, hands it to the registry (which owns it) and fills it.
    static TScrollComponent *Create(TScrollComponentList *scrollList, TComponentClass componentClass);
    ~TScrollComponent();
    TScrollComponent(const TScrollComponent &) = delete;
    TScrollComponent &operator=(const TScrollComponent &) = delete;

    TScrollComponentList *ScrollList() const { return m_list; }
    TComponentClass ComponentClass() const { return m_class; }

    void AddEvent(const TOnComponentsScrollEvent &event);
    void RemoveEvent(const TOnComponentsScrollEvent &event);
    int EventCount() const { return static_cast<int>(m_events.size()); }

    void AddComponent(QObject *component);
    void DelComponent(QObject *component);
    bool HasComponent(const QObject *component) const { return indexOf(component) >= 0; }

    // Calls the given event (not the entry's own) for each registered component.
    void Scroll(const TOnComponentsScrollEvent &event) const;

    int Count() const { return static_cast<int>(m_components.size()); }
    QObject *GetComponent(int index) const;

private:
    friend class TScrollComponentList;
    friend class _TChildComponent;
    TScrollComponent(TScrollComponentList *scrollList, TComponentClass componentClass);

    int indexOf(const QObject *component) const;
    void fill();
    void clearComponents();
    void componentGone(_TChildComponent *watcher);
    void checkClass(const QObject *component, const char *operation) const;
    std::vector<QPointer<QObject>> snapshot() const;

    TScrollComponentList *m_list;
    TComponentClass m_class;
    std::vector<QObject *> m_components;
    std::vector<std::unique_ptr<_TChildComponent>> m_watchers;
    std::vector<TOnComponentsScrollEvent> m_events;
};

class TScrollComponentList {
public:
    // Registers the owner's own components (not components owned by those);
    // a nil owner gives an empty registry.
    explicit TScrollComponentList(QObject *owner);
    // Destroys the entries (every component is unregistered and loses its
    // watcher); the components themselves stay.
    ~TScrollComponentList();
    TScrollComponentList(const TScrollComponentList &) = delete;
    TScrollComponentList &operator=(const TScrollComponentList &) = delete;

    int Count() const { return static_cast<int>(m_entries.size()); }
    TScrollComponent *Items(int index) const;
    int IndexOfClass(TComponentClass componentClass) const;
    // The entry for exactly that class, or nullptr.
    TScrollComponent *EntryOfClass(TComponentClass componentClass) const;
    // Destroys one entry: it leaves the registry and unregisters its components.
    void DeleteEntry(TScrollComponent *entry);

    // Finds or makes the entry for exactly that class and adds the event.
    TScrollComponent *AddEvent(TComponentClass componentClass, const TOnComponentsScrollEvent &event);
    void RemoveEvent(TComponentClass componentClass, const TOnComponentsScrollEvent &event);

    // Picks up components added to the owner since the last look (also after
    // others were destroyed) and refills every entry.
    void Refresh();
    void ScrollAll();

    QObject *Owner() const { return m_owner; }

    std::function<void(TScrollComponentList *)> OnBeforeScrollAll;
    std::function<void(TScrollComponentList *)> OnAfterScrollAll;

private:
    friend class TScrollComponent;
    struct ClassComponents {
        QString className;
        TComponentClass metaClass;
        std::vector<QPointer<QObject>> components;
    };

    void mapComponent(QObject *component);
    void addEntry(std::unique_ptr<TScrollComponent> entry);
    void pruneMap();

    QPointer<QObject> m_owner;
    int m_ownerCount = 0;
    std::vector<std::unique_ptr<TScrollComponent>> m_entries;
    std::vector<ClassComponents> m_classMap;
};

// True when `metaClass` is `base` or derives from it (classes compared by name).
bool ClassInheritsFrom(TComponentClass metaClass, TComponentClass base);
