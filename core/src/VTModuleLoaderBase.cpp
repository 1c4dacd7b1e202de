#include "ostrune/VTModuleLoaderBase.h"

#include <cstring>

#include "ostrune/PathHelper.h"

namespace veltrosan {

namespace {

bool IsModuleNameCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

void* TryDirectory(const std::string& directory, const std::string& fileName)
{
    if (directory.empty() || directory[0] != '/')
        return nullptr;
    return LoadLibrary((directory + fileName).c_str());
}

}  // namespace

VTModuleLoaderBase::VTModuleLoaderBase() = default;

// Closing a library from a destructor can run while other static objects
// still point into it; modules stay loaded until the process ends.
VTModuleLoaderBase::~VTModuleLoaderBase()
{
    m_loadedModules.clear();
}

bool VTModuleLoaderBase::IsValidModuleName(const std::string& moduleName)
{
    if (moduleName.empty() || moduleName.size() > kMaxModuleNameLength)
        return false;
    for (char c : moduleName) {
        if (!IsModuleNameCharacter(c))
            return false;
    }
    return true;
}

int VTModuleLoaderBase::LoadModule(const std::string& moduleName, void*& handle, unsigned int, bool,
                                   const char*)
{
    handle = nullptr;
    if (!IsValidModuleName(moduleName))
        return -1;
    const std::string fileName = "lib" + moduleName + ".so";

    if (m_libraryDirectory.empty())
        PathHelper::GetDLLDirectory("Ostrune", m_libraryDirectory);
    handle = TryDirectory(m_libraryDirectory, fileName);
    if (handle)
        return 0;

    if (m_executableDirectory.empty())
        PathHelper::GetEXEDirectory(m_executableDirectory);
    handle = TryDirectory(m_executableDirectory, fileName);
    return handle ? 0 : -1;
}

void* VTModuleLoaderBase::VeltricLoadDllFunc(void*& handle, const char* moduleName, const char* functionName,
                                             unsigned int count, bool flag, const char* referenceModule)
{
    void* current = __atomic_load_n(&handle, __ATOMIC_ACQUIRE);
    if (!current && moduleName) {
        VTAutoLock<SyncObject> hold(*this);
        current = __atomic_load_n(&handle, __ATOMIC_ACQUIRE);
        if (!current) {
            void* loaded = nullptr;
            LoadModule(moduleName, loaded, count, flag, referenceModule);
            __atomic_store_n(&handle, loaded, __ATOMIC_RELEASE);
            current = loaded;
        }
    }
    return current ? GetProcAddress(current, functionName) : nullptr;
}

void* VTModuleLoaderBase::loadModuleFunc(const char* path, const char* functionName)
{
    void* handle = LoadLibrary(path);
    return handle ? GetProcAddress(handle, functionName) : nullptr;
}

}  // namespace veltrosan
