#include <dlfcn.h>

#include <string>

#include <gtest/gtest.h>

#include "falvex/FKW_Functions.h"

namespace {

// What the router binds by name, and what the application may.
const char* const kExportedNames[] = {
    "VT_GetLibVersion", "FKW_CreateQVLParameter", "FKW_OutputQVLSettings", "FKW_OutputQVLSettingsToFile",
    "FKW_GetQVLSettingName", "FKW_GetQVLSettingInfos", "FKW_GetImageSourceSetting", "FKW_CreateDependencyGraph",
    "FKW_ConvertCImageData", "FKW_FreeBuffer", "FKW_DIBReadFromFile", "FKW_ReadFileToBuffer", "FKW_ReadDIB",
    "FKW_GetSimplifiedSettings", "FKW_UpdateSettings", "FKW_CheckTaskType", "FKW_CreateSemanticProcessors",
    "FKW_FilterCodeParseInput", "FKW_CreateFileFetcher", "FKW_DeleteFileFetcher", "FKW_FileFetcherSetPath",
    "FKW_FileFetcherSetFileBytes", "FKW_FileFetcherSetBufferBytes", "FKW_FileFetcherGetMaxPageCount",
};

TEST(ExportedNames, EveryNameResolvesInTheLibraryFile)
{
    // The library file this program was linked against, by its path.
    Dl_info info{};
    ASSERT_NE(0, dladdr(reinterpret_cast<void*>(&FKW_CreateQVLParameter), &info));
    const std::string linked = info.dli_fname;
    const std::string path = linked.substr(0, linked.rfind('/') + 1) + "libFalvex.so";
    void* handle = dlopen(path.c_str(), RTLD_NOW);
    ASSERT_NE(nullptr, handle) << dlerror();
    for (const char* name : kExportedNames)
        EXPECT_NE(nullptr, dlsym(handle, name)) << name;

    // The version lookup in this library's handle finds its own, not the core's.
    auto version = reinterpret_cast<const char* (*)()>(dlsym(handle, "VT_GetLibVersion"));
    ASSERT_NE(nullptr, version);
    EXPECT_STREQ("2.0.31.5142", version());
    dlclose(handle);
}

}  // namespace
