#pragma once

#include <memory>
#include <new>

#include "ostrune/ThreadExit.h"

namespace veltrosan {

namespace perthread_detail {

// Where a thread finds its object. Plain data, so it needs no guard and
// stays readable through the thread's exit, after the object is gone.
template <typename T>
struct Slot {
    T* kept;
    bool gone;
};

template <typename T>
inline Slot<T>& SlotOf()
{
    thread_local Slot<T> slot{nullptr, false};
    return slot;
}

// Ends the thread's object when the thread ends: the slot first tells later
// askers the object is gone, then the object and its storage go.
template <typename T>
void EndKept(void* object)
{
    Slot<T>& slot = SlotOf<T>();
    slot.kept = nullptr;
    slot.gone = true;
    std::unique_ptr<T>(static_cast<T*>(object)).reset();
}

// The thread's object itself, on the heap: a library's thread-local storage
// is made whole, and copied from its image, at a thread's first use of any
// of it, so a large object held there (the 1-D score memo is 400 KB) would
// cost every thread that touches any other one. Value-initialised, so zeroed
// first as a thread-local object is. Its end is registered with the thread's
// exit as a thread-local object's destructor is, so the two end in the
// reverse order of their making; the slot alone stays thread-local, and a
// library loaded at run time makes one thread-local descriptor a type
// instead of three (a holder and its guard beside the slot).
template <typename T>
[[gnu::noinline]] T& Make()
{
    std::unique_ptr<T> made = std::make_unique<T>();
    if (!AtThreadExit(&EndKept<T>, made.get()))
        throw std::bad_alloc();
    return *made.release();
}

}  // namespace perthread_detail

// One object of type T per thread, kept for the thread's life: working lists
// that warm calls reuse instead of allocating. Out of line, so that a caller
// looks the object up once, not at every use. All callers naming one type
// share its object: T is a type of the caller's own. Later calls find the
// object through a plain pointer, which needs no guard: one look-up of the
// thread's storage where the guarded object takes two. Not for code that may
// run after the thread's exit destroyed the object: see PerThreadIfLive.
template <typename T>
[[gnu::noinline]] T& PerThread()
{
    perthread_detail::Slot<T>& slot = perthread_detail::SlotOf<T>();
    if (slot.kept == nullptr)
        slot.kept = &perthread_detail::Make<T>();
    return *slot.kept;
}

// The thread's T, or null once the thread's exit has destroyed it. Objects
// that give their storage back when destroyed ask here: an application may
// keep one in a static, which the main thread destroys after its own
// thread-local objects.
template <typename T>
T* PerThreadIfLive()
{
    // One look-up of the thread's storage once the object is made: a made
    // object is not gone.
    perthread_detail::Slot<T>& slot = perthread_detail::SlotOf<T>();
    if (slot.kept != nullptr)
        return slot.kept;
    if (slot.gone)
        return nullptr;
    return &PerThread<T>();
}

namespace perthread_detail {

// The thread's T a loan hands out, and whether a scope holds it now.
template <typename T>
struct Lendable {
    T object;
    bool lent = false;
};

}  // namespace perthread_detail

// A thread's T lent to one scope as `value`: the scope works in the kept
// object itself, so a nested scope of the same thread, finding it lent,
// works in storage of its own, made empty. The kept object is neither moved
// in nor out: a loan costs a flag, not the moves of every list it holds.
template <typename T>
class PerThreadLoan {
public:
    PerThreadLoan() : PerThreadLoan(PerThread<perthread_detail::Lendable<T>>()) {}
    ~PerThreadLoan()
    {
        if (mOwn == nullptr)
            mKept.lent = false;
    }
    PerThreadLoan(const PerThreadLoan&) = delete;
    PerThreadLoan& operator=(const PerThreadLoan&) = delete;

private:
    explicit PerThreadLoan(perthread_detail::Lendable<T>& kept)
        : mKept(kept), mOwn(kept.lent ? std::make_unique<T>() : nullptr), value(mOwn ? *mOwn : kept.object)
    {
        kept.lent = true;
    }

    perthread_detail::Lendable<T>& mKept;
    const std::unique_ptr<T> mOwn;  // a nested scope's storage

public:
    T& value;
};

}  // namespace veltrosan
