#pragma once
// The component model: every component is a QObject. Its Owner is its QObject
// parent, so the owner's ordered component list is the owner's list of QObject
// children, and destroying the owner destroys what it owns. Visual nesting of
// controls (their Parent) is a separate tree: the tree of their widgets.
//
// Objects of other layers (data sets, sessions) are plain QObjects owned the
// same way; the free functions below work on any QObject, so a form's
// component list holds them too.

#include "rtl/Event.h"
#include "rtl/Exception.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

QEL_EXCEPTION_CLASS(EComponentError, Exception);

enum class TOperation { opInsert, opRemove };

class TComponent : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(qint64 Tag READ Tag WRITE SetTag)
public:
    explicit TComponent(QObject *owner = nullptr);
    ~TComponent() override;

    QObject *Owner() const { return parent(); }

    QString Name() const { return objectName(); }
    // A name must be unique among the owner's components (without case); an
    // empty name is always allowed. Forms and data modules (several windows
    // of one class under one owner) take the first free "Name_N" instead.
    void SetName(const QString &name);

    qint64 Tag() const { return m_tag; }
    void SetTag(qint64 tag) { m_tag = tag; }

    // The owned components, in the order they were inserted.
    std::vector<QObject *> Components() const;
    int ComponentCount() const;
    QObject *Component(int index) const;
    // The owned component of that name (without case), or nullptr.
    QObject *FindComponent(const QString &name) const;

    // `other` is told (Notification with opRemove) when this component goes.
    void FreeNotification(TComponent *other);
    void RemoveFreeNotification(TComponent *other);

    QString ClassName() const;
    // True when the class or an ancestor has that name (without case); works
    // across library modules, where a C++ type test may not.
    bool InheritsFrom(const QString &className) const;

    bool Destroying() const { return m_destroying; }

    // Two-phase life. Create<T>() runs AfterConstruction() once the C++
    // constructors are done, so the steps may dispatch to the most derived
    // class. Free() runs BeforeDestruction(), then deletes.
    virtual void AfterConstruction() {}
    virtual void BeforeDestruction() {}
    void Free();

protected:
    virtual void Notification(QObject *component, TOperation operation);
    // True for roots (forms, data modules) that rename themselves on a clash.
    virtual bool RenamesOnClash() const { return false; }
    // Frees the owned components, last first (each through its own Free()).
    void DestroyComponents();

private:
    void notifyFreeWatchers();

    qint64 m_tag = 0;
    bool m_destroying = false;
    std::vector<QPointer<TComponent>> m_freeWatchers;
    std::vector<QPointer<TComponent>> m_watching;
};

// Constructs a component and runs the rest of its construction as virtual
// steps. When a step throws, the half-made object is deleted and the
// exception passes on.
template <typename T, typename... Args>
T *Create(Args &&...args)
{
    static_assert(std::is_base_of_v<TComponent, T>, "Create<T>: T must be a TComponent");
    T *object = new T(std::forward<Args>(args)...);
    try {
        object->AfterConstruction();
    } catch (...) {
        delete object;
        throw;
    }
    return object;
}

// Frees a component through Free() (TComponent) or delete (other QObjects) and
// clears the pointer.
void FreeObject(QObject *object);

// --- Functions over any QObject ---------------------------------------------

// The components owned by `owner`, in insertion order. Widgets that are only
// the visual part of a control are not components and are left out.
std::vector<QObject *> ComponentsOf(const QObject *owner);
QObject *FindComponentIn(const QObject *owner, const QString &name);
// The first component of that name anywhere below `root` (owned tree), or nullptr.
QObject *FindComponentDeep(const QObject *root, const QString &name);

QString ClassNameOf(const QObject *object);
bool InheritsFromClassName(const QObject *object, const QString &className);

// Tag of any component: TComponent::Tag, or a "Tag" property, or 0.
qint64 ComponentTag(const QObject *object);

// Runs `action` for each owned component of `owner` whose class is
// `className` or derives from it, in component-list order.
void ForEachComponentOfClass(const QObject *owner, const QString &className,
                             const std::function<void(QObject *)> &action);

// Marks a QObject as an internal helper of a component: it is not listed
// among the owner's components.
void MarkInternal(QObject *object);

// --- Published properties by name --------------------------------------------

// Property names match without case ("caption" finds Caption).
bool HasProperty(const QObject *object, const QString &name);
QVariant GetPropValue(const QObject *object, const QString &name);
// Text of a property: string lists are joined with line feeds.
QString GetPropText(const QObject *object, const QString &name);
bool SetPropText(QObject *object, const QString &name, const QString &text);
