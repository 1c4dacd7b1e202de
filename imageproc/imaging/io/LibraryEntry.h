#pragma once

#include <dlfcn.h>

#include "ostrune/PlatformShims.h"

namespace veltrosan {

// Sets function to the entry point name of an opened library; false when the
// library has none of that name.
template <typename F>
bool ResolveLibraryEntry(void* handle, const char* name, F& function)
{
    function = reinterpret_cast<F>(GetProcAddress(handle, name));
    return function != nullptr;
}

// A system library opened by its run-time name on first use, for a reader
// that most programs never call: they do not pay for loading and relocating
// it at start. Closed again when this goes, unless kept.
class OpenedLibrary {
public:
    explicit OpenedLibrary(const char* name) : m_handle(dlopen(name, RTLD_NOW | RTLD_LOCAL)) {}
    ~OpenedLibrary()
    {
        if (m_handle != nullptr && !m_kept)
            dlclose(m_handle);
    }
    OpenedLibrary(const OpenedLibrary&) = delete;
    OpenedLibrary& operator=(const OpenedLibrary&) = delete;

    // False when the library is missing or lacks the entry.
    template <typename F>
    bool Resolve(const char* name, F& function)
    {
        return m_handle != nullptr && ResolveLibraryEntry(m_handle, name, function);
    }
    // Keeps the library for the life of the process: pages being read may
    // hold it. False when it is missing.
    bool Keep()
    {
        m_kept = m_handle != nullptr;
        return m_kept;
    }

private:
    void* m_handle;
    bool m_kept = false;
};

// A library's entry points, loaded once and kept: resolve fills them from
// the opened library and tells whether it found them all.
template <typename Functions>
class LoadedEntries {
public:
    template <typename Resolve>
    LoadedEntries(const char* name, Resolve resolve)
    {
        OpenedLibrary library(name);
        m_usable = resolve(library, m_functions) && library.Keep();
    }

    // Null when the library or one of its entry points is missing.
    const Functions* Get() const { return m_usable ? &m_functions : nullptr; }

private:
    Functions m_functions{};
    bool m_usable = false;
};

}  // namespace veltrosan
