/*
 * Builds the component model on QObject parenthood: an owner's components are its children that
 * are neither widgets nor marked internal, kept in Qt's child order and looked up by name without
 * regard to case. A component's destruction first tells every registered watcher through
 * Notification(opRemove), then frees its owned components last-first, each through Free() when it
 * is a TComponent. The free functions extend lookup, class-name tests, tags and by-name property
 * access to any QObject through Qt's meta-object system.
 */
#include "vcl/Component.h"

#include <QMetaProperty>
#include <QStringList>
#include <QWidget>

#include <algorithm>

namespace {

// Dynamic property used as a marker: MarkInternal sets it and isComponent reads it, so a marked
// helper drops out of every component list and name lookup.
const char *const kInternalProperty = "_qel_internal";

// A component is any non-null child that is not a widget and is not marked internal, so the
// widgets that draw a control never appear among its owner's components.
bool isComponent(const QObject *object)
{
    return object && !object->isWidgetType() && !object->property(kInternalProperty).toBool();
}

// Scans every property, inherited ones included, comparing without case; the first match wins, and
// -1 means a null object or no such property.
int findPropertyIndex(const QObject *object, const QString &name)
{
    if (!object)
        return -1;
    const QMetaObject *meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        if (name.compare(QLatin1String(meta->property(i).name()), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

TComponent::TComponent(QObject *owner)
    : QObject(owner)
{
}

TComponent::~TComponent()
{
    // Set before anything else, so a Free() reached during teardown (for instance from a watcher's
    // Notification) returns at once instead of deleting twice.
    m_destroying = true;
    // Watchers hear of the removal before the owned components go, while this object is still
    // whole.
    notifyFreeWatchers();
    DestroyComponents();
}

void TComponent::SetName(const QString &name)
{
    // An exact repeat of the current name stops here; a change of case alone goes on, and taken()
    // ignores this object itself.
    if (name == objectName())
        return;
    // Empty names and components without an owner skip the uniqueness check.
    if (!name.isEmpty() && Owner()) {
        auto taken = [this](const QString &candidate) {
            QObject *same = FindComponentIn(Owner(), candidate);
            return same && same != this;
        };
        if (taken(name)) {
            if (!RenamesOnClash())
                throw EComponentError(QStringLiteral("TComponent.SetName: A component named %1 already exists").arg(name));
            // Counts up from 1 to the first free suffix: with "Main" and "Main_1" both taken, the
            // name becomes "Main_2".
            int n = 1;
            while (taken(QStringLiteral("%1_%2").arg(name).arg(n)))
                ++n;
            setObjectName(QStringLiteral("%1_%2").arg(name).arg(n));
            return;
        }
    }
    setObjectName(name);
}

std::vector<QObject *> TComponent::Components() const { return ComponentsOf(this); }

int TComponent::ComponentCount() const { return static_cast<int>(Components().size()); }

QObject *TComponent::Component(int index) const
{
    // Builds the whole list on every call, so looping with Component(i) rescans the children each
    // time.
    const auto list = Components();
    QEL_ASSERT(index >= 0 && index < static_cast<int>(list.size()),
               QStringLiteral("TComponent.Component: index %1 out of range").arg(index));
    return list[static_cast<size_t>(index)];
}

QObject *TComponent::FindComponent(const QString &name) const { return FindComponentIn(this, name); }

void TComponent::FreeNotification(TComponent *other)
{
    // Null and self registrations are ignored.
    if (!other || other == this)
        return;
    auto known = [other](const QPointer<TComponent> &p) { return p == other; };
    if (std::none_of(m_freeWatchers.begin(), m_freeWatchers.end(), known))
        m_freeWatchers.emplace_back(other);
    // Both ways, as the watcher's own end must not leave a stale entry here.
    if (std::none_of(other->m_freeWatchers.begin(), other->m_freeWatchers.end(),
                     [this](const QPointer<TComponent> &p) { return p == this; }))
        other->m_freeWatchers.emplace_back(this);
}

void TComponent::RemoveFreeNotification(TComponent *other)
{
    // Drops this partner and also prunes any entries whose object has already been deleted; only
    // this side's list is changed.
    std::erase_if(m_freeWatchers, [other](const QPointer<TComponent> &p) { return p == other || p.isNull(); });
}

QString TComponent::ClassName() const { return ClassNameOf(this); }

bool TComponent::InheritsFrom(const QString &className) const { return InheritsFromClassName(this, className); }

void TComponent::Free()
{
    // Makes a second Free(), or a Free() during destruction, do nothing.
    if (m_destroying)
        return;
    m_destroying = true;
    // Runs while the object is still fully derived, so overrides in subclasses are reached.
    BeforeDestruction();
    delete this;
}

// The base ignores notifications; subclasses override it to forget references to a component that
// goes away.
void TComponent::Notification(QObject *, TOperation) {}

void TComponent::DestroyComponents()
{
    // Works on a snapshot because freeing changes the child list; the QPointer and parent check
    // skip a child already deleted, or moved to another owner, by an earlier free.
    auto owned = Components();
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
        QPointer<QObject> alive(*it);
        if (alive && alive->parent() == this)
            FreeObject(alive);
    }
}

void TComponent::notifyFreeWatchers()
{
    // The list is copied and cleared first, so the RemoveFreeNotification calls below cannot edit
    // the list being walked, and each watcher also drops its link back to this dying object.
    const auto watchers = m_freeWatchers;
    m_freeWatchers.clear();
    for (const auto &watcher : watchers) {
        if (!watcher)
            continue;
        watcher->RemoveFreeNotification(this);
        watcher->Notification(this, TOperation::opRemove);
    }
}

void FreeObject(QObject *object)
{
    if (!object)
        return;
    // Components go through Free() so BeforeDestruction runs; any other QObject is deleted
    // directly.
    if (auto *component = qobject_cast<TComponent *>(object)) {
        component->Free();
        return;
    }
    delete object;
}

std::vector<QObject *> ComponentsOf(const QObject *owner)
{
    std::vector<QObject *> result;
    if (!owner)
        return result;
    // Qt's children() keeps insertion order, which gives the component order.
    for (QObject *child : owner->children()) {
        if (isComponent(child))
            result.push_back(child);
    }
    return result;
}

QObject *FindComponentIn(const QObject *owner, const QString &name)
{
    // An empty name never matches, so unnamed components cannot be found by name.
    if (!owner || name.isEmpty())
        return nullptr;
    for (QObject *child : owner->children()) {
        if (isComponent(child) && child->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return child;
    }
    return nullptr;
}

QObject *FindComponentDeep(const QObject *root, const QString &name)
{
    // Each level checks its own direct components first, then descends depth-first into each owned
    // component in list order.
    if (QObject *direct = FindComponentIn(root, name))
        return direct;
    for (QObject *child : ComponentsOf(root)) {
        if (QObject *found = FindComponentDeep(child, name))
            return found;
    }
    return nullptr;
}

QString ClassNameOf(const QObject *object)
{
    return object ? QString::fromLatin1(object->metaObject()->className()) : QString();
}

bool InheritsFromClassName(const QObject *object, const QString &className)
{
    if (!object)
        return false;
    // Walks the meta-object chain up to QObject, so a TControl matches both "tcomponent" and
    // "QObject".
    for (const QMetaObject *meta = object->metaObject(); meta; meta = meta->superClass()) {
        if (className.compare(QLatin1String(meta->className()), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

qint64 ComponentTag(const QObject *object)
{
    if (!object)
        return 0;
    if (auto *component = qobject_cast<const TComponent *>(object))
        return component->Tag();
    // A missing property yields an invalid QVariant, which converts to 0.
    return GetPropValue(object, QStringLiteral("Tag")).toLongLong();
}

void ForEachComponentOfClass(const QObject *owner, const QString &className,
                             const std::function<void(QObject *)> &action)
{
    // Matching goes by class-name ancestry, so subclasses of the named class are included.
    for (QObject *component : ComponentsOf(owner)) {
        if (InheritsFromClassName(component, className))
            action(component);
    }
}

void MarkInternal(QObject *object)
{
    if (object)
        object->setProperty(kInternalProperty, true);
}

bool HasProperty(const QObject *object, const QString &name) { return findPropertyIndex(object, name) >= 0; }

QVariant GetPropValue(const QObject *object, const QString &name)
{
    const int index = findPropertyIndex(object, name);
    if (index < 0)
        return {};
    return object->metaObject()->property(index).read(object);
}

QString GetPropText(const QObject *object, const QString &name)
{
    const QVariant value = GetPropValue(object, name);
    // Joining with line feeds mirrors SetPropText, which splits on them: a list of "a" and "b"
    // reads as "a\nb" and writes back as the same two entries.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char('\n'));
    return value.toString();
}

bool SetPropText(QObject *object, const QString &name, const QString &text)
{
    const int index = findPropertyIndex(object, name);
    // False when no such property exists; otherwise the result of Qt's write, which fails when the
    // text cannot be converted to the property's type.
    if (index < 0)
        return false;
    const QMetaProperty property = object->metaObject()->property(index);
    if (property.typeId() == QMetaType::QStringList)
        return property.write(object, text.split(QLatin1Char('\n')));
    return property.write(object, text);
}
