#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace veltrosan {

// Owning reference to a VTObjectBase (or VTSingleThreadObjectBase) object:
// retains on copy, releases on reset and destruction.
template <typename T>
class VTRef {
public:
    VTRef() : m_ptr(nullptr) {}
    VTRef(std::nullptr_t) : m_ptr(nullptr) {}
    VTRef(T* ptr) : m_ptr(ptr) { if (m_ptr) m_ptr->retain(); }
    VTRef(const VTRef& other) : m_ptr(nullptr) { reset(other.m_ptr); }
    VTRef(VTRef&& other) noexcept : m_ptr(other.m_ptr) { other.m_ptr = nullptr; }
    template <typename U, typename = std::enable_if_t<std::is_convertible<U*, T*>::value>>
    VTRef(const VTRef<U>& other) : m_ptr(nullptr) { reset(other.get()); }
    ~VTRef() { if (m_ptr) m_ptr->release(); }

    VTRef& operator=(const VTRef& other) { reset(other.m_ptr); return *this; }
    VTRef& operator=(VTRef&& other) noexcept
    {
        if (this != &other) {
            T* old = m_ptr;
            m_ptr = other.m_ptr;
            other.m_ptr = nullptr;
            if (old) old->release();
        }
        return *this;
    }
    VTRef& operator=(T* ptr) { reset(ptr); return *this; }

    // Retain before release, so resetting to the held pointer is safe.
    void reset(T* ptr = nullptr)
    {
        if (ptr) ptr->retain();
        T* old = m_ptr;
        m_ptr = ptr;
        if (old) old->release();
    }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }

    bool operator==(const VTRef& other) const { return m_ptr == other.m_ptr; }
    bool operator!=(const VTRef& other) const { return m_ptr != other.m_ptr; }
    bool operator==(std::nullptr_t) const { return m_ptr == nullptr; }
    bool operator!=(std::nullptr_t) const { return m_ptr != nullptr; }

private:
    template <typename>
    friend class VTRef;
    template <typename To, typename From>
    friend VTRef<To> StaticRefCast(VTRef<From>&& from);

    T* m_ptr;
};

// from's reference handed to a To, which from's object must be (or null):
// no retain and release in between, as a copy and reset of from would take.
template <typename To, typename From>
VTRef<To> StaticRefCast(VTRef<From>&& from)
{
    VTRef<To> to;
    to.m_ptr = static_cast<To*>(from.m_ptr);
    from.m_ptr = nullptr;
    return to;
}

// Creates a T and hands out the first reference to it.
template <typename T, typename... Args>
VTRef<T> MakeRef(Args&&... args)
{
    return VTRef<T>(new T(std::forward<Args>(args)...));
}

}  // namespace veltrosan
