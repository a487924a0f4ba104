#pragma once
// Event handlers with identity: an (object, member) pair that can be compared,
// assigned, chained and called. Components keep their events in these, so
// code can ask whether a handler is the one it installed and restore the one
// it replaced.

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

template <typename... Args>
class TEvent {
public:
    using Function = std::function<void(Args...)>;

    TEvent() = default;
    TEvent(std::nullptr_t) {}

    // A member of an object: identity is the object and the member.
    template <typename Obj>
    TEvent(Obj *object, void (Obj::*method)(Args...))
        : m_object(object), m_call([object, method](Args... args) { (object->*method)(std::forward<Args>(args)...); })
    {
        static_assert(sizeof(method) <= sizeof(m_method), "member pointer too large");
        std::memcpy(m_method.data(), &method, sizeof(method));
    }

    // A free function or lambda: identity is the object it is bound to and the
    // tag given (two handlers with the same object and tag compare equal).
    TEvent(const void *object, Function fn, const void *tag = nullptr)
        : m_object(object), m_call(std::move(fn))
    {
        std::memcpy(m_method.data(), &tag, sizeof(tag));
    }

    explicit operator bool() const { return static_cast<bool>(m_call); }
    bool Assigned() const { return static_cast<bool>(m_call); }
    const void *Object() const { return m_object; }

    void operator()(Args... args) const
    {
        if (m_call)
            m_call(std::forward<Args>(args)...);
    }

    // Same object and same member, like comparing two Delphi method pointers.
    bool operator==(const TEvent &other) const
    {
        if (!m_call || !other.m_call)
            return !m_call && !other.m_call;
        return m_object == other.m_object && m_method == other.m_method;
    }
    bool operator!=(const TEvent &other) const { return !(*this == other); }

    // A handler that calls this one, then `next` (for hooking an event while
    // keeping what was there).
    TEvent Chained(const TEvent &next) const
    {
        TEvent first = *this;
        TEvent result(m_object, [first, next](Args... args) {
            first(args...);
            next(args...);
        });
        result.m_method = m_method;
        return result;
    }

private:
    const void *m_object = nullptr;
    std::array<unsigned char, 2 * sizeof(void *)> m_method{};
    Function m_call;
};

// The plain notify event: the sender only.
class QObject;
using TNotifyEvent = TEvent<QObject *>;
