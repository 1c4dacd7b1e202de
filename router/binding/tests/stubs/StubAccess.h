#pragma once

// Test-side access to the stub modules: where the kit's libraries lie and
// how often a stub's function was called.

#include <dlfcn.h>

#include <string>

#include "ostrune/PathHelper.h"

namespace routerstub {

// The core library's directory, where the module loader looks first.
inline std::string LibraryDirectory()
{
    std::string directory;
    veltrosan::PathHelper::GetDLLDirectory("Ostrune", directory);
    return directory;
}

inline std::string ModulePath(const std::string& moduleName)
{
    return LibraryDirectory() + "lib" + moduleName + ".so";
}

// Calls of function in an already loaded stub module; -1 when the module
// is not loaded.
inline int CallCount(const std::string& moduleName, const char* function)
{
    void* handle = dlopen(ModulePath(moduleName).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return -1;
    auto count = reinterpret_cast<int (*)(const char*)>(dlsym(handle, "KitTestRouterStub_CallCount"));
    const int calls = count ? count(function) : -1;
    dlclose(handle);
    return calls;
}

// A function of a stub module, loading the module as the router would
// (same file, so the same instance); null when it cannot be found.
template <typename F>
F StubFunction(const std::string& moduleName, const char* function)
{
    void* handle = dlopen(ModulePath(moduleName).c_str(), RTLD_NOW);
    return handle ? reinterpret_cast<F>(dlsym(handle, function)) : nullptr;
}

// The gate of a product stub's "gated" tasks.
inline void SetGate(const std::string& moduleName, bool open)
{
    if (auto set = StubFunction<void (*)(int)>(moduleName, "KitTestRouterStub_SetGate"))
        set(open ? 1 : 0);
}

// Returns once count gated tasks wait at the gate.
inline void WaitAtGate(const std::string& moduleName, int count)
{
    if (auto wait = StubFunction<void (*)(int)>(moduleName, "KitTestRouterStub_WaitAtGate"))
        wait(count);
}

}  // namespace routerstub
