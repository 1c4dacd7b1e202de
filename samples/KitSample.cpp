// The kit's sample program: loads each of the kit's libraries by module name,
// the way the router does, and prints the version each one reports.
//   KitSample [IMAGE] [TEMPLATE]
#include <cstdio>

#include "ostrune/VTModuleLoaderBase.h"

namespace {

using VersionFunction = const char* (*)();

const char* const kModules[] = {
    "Ostrune", "Falvex", "Marshan", "Strigon", "Quillet", "Planwick",
    "Vornex",  "Vornhelm", "Grellow", "SolvaneCore",
};

}  // namespace

int main(int argc, char** argv)
{
    veltrosan::VTModuleLoaderBase loader;
    for (const char* name : kModules) {
        void* handle = nullptr;
        void* symbol = loader.VeltricLoadDllFunc(handle, name, "VT_GetLibVersion", 0, false, "Ostrune");
        if (!handle)
            std::printf("%-12s not found\n", name);
        else if (!symbol)
            std::printf("%-12s loaded, but it exports no VT_GetLibVersion\n", name);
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
