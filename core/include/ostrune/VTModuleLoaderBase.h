#pragma once

#include <map>
#include <string>

#include "ostrune/PlatformShims.h"
#include "ostrune/SyncObject.h"
#include "ostrune/VTExport.h"

namespace veltrosan {

// Base of every module loader of the kit. A module name is a bare identifier
// ([A-Za-z0-9_-], 1 to 64 characters) turned into "lib" + name + ".so" and
// loaded by absolute path from the core library's directory, else from the
// running program's directory; nothing else is tried, so a template cannot
// make the process load a library from the system search path or from a path
// of its choosing. Loaded modules stay loaded for the life of the process.
class VT_API VTModuleLoaderBase : public SyncObject {
public:
    static constexpr size_t kMaxModuleNameLength = 64;

    VTModuleLoaderBase();
    // Forgets the recorded handles without closing them.
    virtual ~VTModuleLoaderBase();

    static bool IsValidModuleName(const std::string& moduleName);

    // 0 with handle set, or -1 with handle null (invalid name or not found).
    // The last three arguments are not used on this platform.
    int LoadModule(const std::string& moduleName, void*& handle, unsigned int count, bool flag,
                   const char* referenceModule);

    // Loads the module into handle once (handle is published atomically, so
    // concurrent first calls load it once), then resolves functionName.
    void* VeltricLoadDllFunc(void*& handle, const char* moduleName, const char* functionName,
                             unsigned int count, bool flag, const char* referenceModule);

    // Opens the library at exactly path (which must contain a "/") and
    // resolves functionName; the handle is not kept.
    void* loadModuleFunc(const char* path, const char* functionName);

    // Resolves functionName in the module libraryName, recording the module's
    // handle; null when the module or the symbol is missing.
    template <typename F>
    F GetExtendModeTargetFunc(const std::string& libraryName, const char* functionName)
    {
        VTAutoLock<SyncObject> hold(*this);
        void* handle = nullptr;
        auto found = m_loadedModules.find(libraryName);
        if (found != m_loadedModules.end())
            handle = found->second;
        void* symbol = VeltricLoadDllFunc(handle, libraryName.c_str(), functionName, 0, true, "Ostrune");
        if (found == m_loadedModules.end() && handle)
            m_loadedModules[libraryName] = handle;
        return reinterpret_cast<F>(symbol);
    }

protected:
    std::string m_libraryDirectory;
    std::string m_executableDirectory;
    std::map<std::string, void*> m_loadedModules;
};

}  // namespace veltrosan
