#pragma once

#include <cxxabi.h>

namespace veltrosan {

namespace threadexit_detail {

// A byte of each library's own: its address names the library to the C++
// runtime, which keeps the library loaded while ends that its code
// registered are still to run.
[[gnu::visibility("hidden")]] inline char ownLibrary = 0;

}  // namespace threadexit_detail

// Registers end(object) to run when the calling thread ends, where a
// thread-local object's destructor would: the ends run in the reverse order
// of their registering, interleaved with those of thread-local objects. An
// object ended this way needs no thread-local holder, nor its guard, beside
// the plain data that finds it. False when the end could not be registered.
inline bool AtThreadExit(void (*end)(void*), void* object) noexcept
{
    return __cxxabiv1::__cxa_thread_atexit(end, object, &threadexit_detail::ownLibrary) == 0;
}

}  // namespace veltrosan
