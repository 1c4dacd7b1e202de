// Opens the core by a relative name from its own directory, as a host calling
// dlopen("./libOstrune.so") does, then changes directory and asks the core's
// module loader for each named module, printing "name=origin" lines.
//   KitRelativeCoreProbe CORE_DIR NEW_WORKING_DIR MODULE...
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

using OriginFunction = const char* (*)(const char*);

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    const std::string coreDirectory = argv[1];
    if (chdir(coreDirectory.c_str()) != 0 || !dlopen("./libOstrune.so", RTLD_NOW | RTLD_GLOBAL)) {
        std::fprintf(stderr, "cannot open ./libOstrune.so: %s\n", dlerror());
        return 2;
    }
    if (chdir(argv[2]) != 0)
        return 2;
    void* probe = dlopen((coreDirectory + "/libKitTestLoaderProbe.so").c_str(), RTLD_NOW);
    auto origin = probe ? reinterpret_cast<OriginFunction>(dlsym(probe, "KitProbeModuleOrigin")) : nullptr;
    if (!origin) {
        std::fprintf(stderr, "no loader probe: %s\n", dlerror());
        return 2;
    }
    for (int i = 3; i < argc; ++i)
        std::printf("%s=%s\n", argv[i], origin(argv[i]));
    return 0;
}
