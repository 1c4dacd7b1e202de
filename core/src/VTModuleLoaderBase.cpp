#include "ostrune/VTModuleLoaderBase.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "ostrune/PathHelper.h"

namespace veltrosan {

namespace {

bool IsModuleNameCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

bool IsBelow(const std::string& path, const std::string& directory)
{
    return !directory.empty() && directory[0] == '/' && path.compare(0, directory.size(), directory) == 0;
}

// Links the kit makes itself name a file beside them (libFalvex.so ->
// libFalvex.so.1): such a hop stays in directory, which is canonical, so it
// is followed by hand instead of realpath's look at every component of the
// path. Any other target goes through realpath. False when path leads
// nowhere; otherwise path is where it leads.
bool ResolveLink(const std::string& directory, std::string& path)
{
    constexpr int kMaxNameHops = 8;
    for (int hop = 0; hop < kMaxNameHops; ++hop) {
        char target[PATH_MAX];
        const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
        if (length < 0)
            return errno == EINVAL;  // not a link: the end of the chain
        const std::string name(target, static_cast<size_t>(length));
        if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
            break;
        path = directory + name;
    }
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved))
        return false;
    path = resolved;
    return true;
}

// Opens fileName in directory. A symbolic link there (as the kit's own
// unversioned library names are) must lead into one of the kit's two
// directories; one leading anywhere else is refused, and an accepted one is
// opened by the path it leads to, so it cannot be swapped in between.
void* TryDirectory(const std::string& directory, const std::string& fileName, const std::string& libraryDirectory,
                   const std::string& executableDirectory)
{
    if (directory.empty() || directory[0] != '/')
        return nullptr;
    std::string path = directory + fileName;
    if (!ResolveLink(directory, path))
        return nullptr;
    if (!IsBelow(path, libraryDirectory) && !IsBelow(path, executableDirectory))
        return nullptr;
    return LoadLibrary(path.c_str());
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
    // Both directories are known before the first attempt: a link in either
    // may lead into the other.
    if (m_executableDirectory.empty())
        PathHelper::GetEXEDirectory(m_executableDirectory);
    handle = TryDirectory(m_libraryDirectory, fileName, m_libraryDirectory, m_executableDirectory);
    if (handle)
        return 0;
    handle = TryDirectory(m_executableDirectory, fileName, m_libraryDirectory, m_executableDirectory);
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
