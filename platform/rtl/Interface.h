#pragma once
// Reference-counted interfaces: an intrusive count and a smart pointer.
// An object that implements an interface frees itself when the last
// reference goes, as the system's report, parameter and progress interfaces
// expect. Interfaces are looked up by a GUID text through QueryInterface.

#include <QString>
#include <atomic>
#include <utility>

class IInterface {
public:
    virtual int AddRef() = 0;
    virtual int Release() = 0;
    // Returns the object as the interface named by the GUID text (with braces,
    // any case), or nullptr. A successful query adds a reference.
    virtual IInterface *QueryInterface(const QString &guid) = 0;

protected:
    virtual ~IInterface() = default;
};

// The usual base of objects that implement interfaces: counts references and
// deletes itself at zero. Derived classes answer QueryInterface for their GUIDs
// through Supports(guid) and QueryAs.
class TInterfacedObject : public virtual IInterface {
public:
    int AddRef() override { return ++m_refCount; }
    int Release() override
    {
        const int left = --m_refCount;
        if (left == 0)
            delete this;
        return left;
    }
    IInterface *QueryInterface(const QString &) override { return nullptr; }
    int RefCount() const { return m_refCount; }

protected:
    TInterfacedObject() = default;
    ~TInterfacedObject() override = default;

private:
    std::atomic<int> m_refCount{0};
};

// Holds one reference to an interface; copies add references, destruction
// releases.
template <typename T>
class TInterfacePtr {
public:
    TInterfacePtr() = default;
    TInterfacePtr(std::nullptr_t) {}
    TInterfacePtr(T *p) : m_p(p)
    {
        if (m_p)
            m_p->AddRef();
    }
    TInterfacePtr(const TInterfacePtr &o) : TInterfacePtr(o.m_p) {}
    TInterfacePtr(TInterfacePtr &&o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    template <typename U>
    TInterfacePtr(const TInterfacePtr<U> &o) : TInterfacePtr(static_cast<T *>(o.get()))
    {
    }
    ~TInterfacePtr() { reset(); }

    TInterfacePtr &operator=(TInterfacePtr o) noexcept
    {
        std::swap(m_p, o.m_p);
        return *this;
    }

    // Takes over a reference that was already added (e.g. from QueryInterface).
    static TInterfacePtr Adopt(T *p)
    {
        TInterfacePtr r;
        r.m_p = p;
        return r;
    }

    void reset()
    {
        if (T *p = std::exchange(m_p, nullptr))
            p->Release();
    }
    T *get() const { return m_p; }
    T *operator->() const { return m_p; }
    T &operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    bool operator==(const TInterfacePtr &o) const { return m_p == o.m_p; }
    bool operator==(std::nullptr_t) const { return m_p == nullptr; }

private:
    T *m_p = nullptr;
};
