#pragma once

namespace veltrosan {
namespace kjq {

// One object of type T per thread, kept for the thread's life: working lists
// that warm calls reuse instead of allocating. Out of line, so that a caller
// looks the object up once, not at every use. All callers naming one type
// share its object: T is a type of the caller's own.
template <typename T>
[[gnu::noinline]] T& PerThread()
{
    thread_local T value;
    return value;
}

}  // namespace kjq
}  // namespace veltrosan
