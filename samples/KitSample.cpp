// The kit's sample program: loads each of the kit's libraries by module name,
// the way the router does, and prints the version each one reports.
//   KitSample [IMAGE] [TEMPLATE]
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "ostrune/VTModuleLoaderBase.h"

namespace {

using VersionFunction = const char* (*)();

const char* const kModules[] = {
    "Ostrune", "Falvex", "Marshan", "Strigon", "Quillet", "Planwick",
    "Vornex",  "Vornhelm", "Grellow", "SolvaneCore",
};

// dlsym also searches a library's dependencies, so a library without its own
// VT_GetLibVersion would answer with the version of one it links.
bool DefinedIn(void* symbol, const char* moduleName)
{
    Dl_info info;
    if (!dladdr(symbol, &info) || !info.dli_fname)
        return false;
    const char* file = std::strrchr(info.dli_fname, '/');
    file = file ? file + 1 : info.dli_fname;
    const std::size_t length = std::strlen(moduleName);
    return std::strncmp(file, "lib", 3) == 0 && std::strncmp(file + 3, moduleName, length) == 0 &&
           std::strncmp(file + 3 + length, ".so", 3) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    veltrosan::VTModuleLoaderBase loader;
    for (const char* name : kModules) {
        void* handle = nullptr;
        void* symbol = loader.VeltricLoadDllFunc(handle, name, "VT_GetLibVersion", 0, false, "Ostrune");
        if (!handle)
            std::printf("%-12s not found\n", name);
        else if (!symbol || !DefinedIn(symbol, name))
            std::printf("%-12s loaded, but it exports no VT_GetLibVersion of its own\n", name);
        else
            std::printf("%-12s %s\n", name, reinterpret_cast<VersionFunction>(symbol)());
    }
    if (argc > 1) {
        std::printf("Capture is not available yet: image %s", argv[1]);
        if (argc > 2)
            std::printf(", template %s", argv[2]);
        std::printf(" not read.\n");
    }
    return 0;
}
