// Loads a module through the core's loader for a program that opened the
// core itself (by a relative name) and so cannot link it.
#include "ostrune/VTModuleLoaderBase.h"

using VersionFunction = const char* (*)();

extern "C" __attribute__((visibility("default"))) const char* KitProbeModuleOrigin(const char* moduleName)
{
    veltrosan::VTModuleLoaderBase loader;
    void* handle = nullptr;
    if (loader.LoadModule(moduleName, handle, 0, false, "Ostrune") != 0)
        return "<not found>";
    auto version = reinterpret_cast<VersionFunction>(GetProcAddress(handle, "VT_GetLibVersion"));
    return version ? version() : "<no version>";
}
