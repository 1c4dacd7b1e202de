#pragma once

#include <utility>

namespace veltrosan {

namespace perthread_detail {

// The thread's object itself: made on the thread's first call and destroyed
// when the thread ends, behind the guard of its construction.
template <typename T>
[[gnu::noinline]] T& Make()
{
    thread_local T value;
    return value;
}

}  // namespace perthread_detail

// One object of type T per thread, kept for the thread's life: working lists
// that warm calls reuse instead of allocating. Out of line, so that a caller
// looks the object up once, not at every use. All callers naming one type
// share its object: T is a type of the caller's own. Later calls find the
// object through a plain pointer, which needs no guard: one look-up of the
// thread's storage where the guarded object takes two.
template <typename T>
[[gnu::noinline]] T& PerThread()
{
    thread_local T* kept = nullptr;
    if (kept == nullptr)
        kept = &perthread_detail::Make<T>();
    return *kept;
}

// A thread's T lent to one scope as `value`: it takes the kept object's
// storage on entry and gives it back on exit, so a nested scope of the same
// thread finds an empty one and works in storage of its own.
template <typename T>
class PerThreadLoan {
public:
    PerThreadLoan() : mKept(PerThread<T>()) { std::swap(value, mKept); }
    ~PerThreadLoan() { std::swap(value, mKept); }
    PerThreadLoan(const PerThreadLoan&) = delete;
    PerThreadLoan& operator=(const PerThreadLoan&) = delete;

    T value;

private:
    T& mKept;
};

}  // namespace veltrosan
