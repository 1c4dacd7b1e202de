/*
 * Checks which files the module loader is willing to open. Modules are asked for by bare name and
 * looked up beside the core library first, then beside the program; paths, the system search path,
 * the working directory and links leading elsewhere must not widen that. The fixture libraries
 * export a version function that returns the name of their directory, and Origin turns it into
 * text, so a test can tell which copy was loaded. Further tests cover concurrent first use and how
 * long modules stay loaded.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ostrune/VTModuleLoaderBase.h"

using namespace veltrosan;

namespace {

using VersionFunction = const char* (*)();

// The build supplies these directories. The first two are where the loader may look; the other two
// hold libraries that it must not pick up by name.
const std::string kLibraryDir = KIT_TEST_LIBRARY_DIR;
const std::string kExecutableDir = KIT_TEST_EXECUTABLE_DIR;
const std::string kSearchOnlyDir = KIT_TEST_SEARCH_ONLY_DIR;
const std::string kPlantedDir = KIT_TEST_PLANTED_DIR;

// Returns an empty string on failure, so callers check for that before building paths from it. The
// caller also removes the directory.
std::string MakeTempDir()
{
    std::string pattern = testing::TempDir() + "loader-XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

bool CopyFile(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    // Inserting an empty buffer sets the fail bit on the output, so copying an empty file reports
    // false, as does a source that could not be opened.
    out << in.rdbuf();
    return in && out;
}

// Standard output of a command run through the shell.
std::string Output(const std::string& command)
{
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        // fread returns 0 at the end of the output or on an error, and either ends the loop. The
        // explicit length keeps any nul bytes in the text.
        while (size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
            text.append(buffer, got);
        pclose(pipe);
    }
    return text;
}

// Calls the symbol as a function without arguments that returns a string, so pass only the version
// function here. A null symbol becomes "<null>", which lets a failed lookup be compared like any
// other result.
std::string Origin(void* symbol)
{
    return symbol ? reinterpret_cast<VersionFunction>(symbol)() : "<null>";
}

TEST(ModuleName, OnlyBareIdentifiersAreModuleNames)
{
    const char* valid[] = {"Strigon", "Ostrune", "a", "lib_name-2", "SolvaneCore"};
    for (const char* name : valid)
        EXPECT_TRUE(VTModuleLoaderBase::IsValidModuleName(name)) << name;
    // These are std::string because one name has a nul in the middle: as a C string it would be
    // cut to "nul" and look valid. The last entry, 65 characters, is one over the limit checked
    // below.
    const std::string invalid[] = {
        "", "../x", "a/b", "a\\b", "lib.so", "..", ".", "/abs/path", "name ", "na me",
        "name\n", std::string("nul\0byte", 8), "ümlaut", "$ORIGIN", std::string(65, 'a'),
    };
    for (const std::string& name : invalid)
        EXPECT_FALSE(VTModuleLoaderBase::IsValidModuleName(name)) << name;
    EXPECT_TRUE(VTModuleLoaderBase::IsValidModuleName(std::string(64, 'a')));
}

TEST(ModuleLoader, PathLikeNamesAreRefused)
{
    // Each of these names would reach a real library if it were used as a path
    // fragment or given to the system loader.
    const std::string attempts[] = {
        "../lib/KitTestDual",
        "../bin/KitTestExeOnly",
        kLibraryDir + "/libKitTestDual.so",
        "libKitTestDual.so",
        "KitTestDual.so",
        "c",  // libc.so is a linker script, but never searched for either
    };
    VTModuleLoaderBase loader;
    for (const std::string& name : attempts) {
        // Starting from a non-null value shows that a refusal clears the handle and does not just
        // leave it alone. The value is never used as a pointer.
        void* handle = reinterpret_cast<void*>(1);
        EXPECT_EQ(loader.LoadModule(name, handle, 0, false, "Ostrune"), -1) << name;
        EXPECT_EQ(handle, nullptr) << name;
    }
}

TEST(ModuleLoader, FindsModuleBesideTheCore)
{
    VTModuleLoaderBase loader;
    void* handle = nullptr;
    ASSERT_EQ(loader.LoadModule("KitTestCoreOnly", handle, 0, false, "Ostrune"), 0);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(Origin(GetProcAddress(handle, "VT_GetLibVersion")), "library-directory");
}

TEST(ModuleLoader, CoreDirectoryWinsOverProgramDirectory)
{
    // Makes sure the program's directory really holds a second copy. Without it the test would
    // pass even if the loader had no choice to make.
    ASSERT_EQ(access((kExecutableDir + "/libKitTestDual.so").c_str(), F_OK), 0);
    VTModuleLoaderBase loader;
    void* handle = nullptr;
    ASSERT_EQ(loader.LoadModule("KitTestDual", handle, 0, false, "Ostrune"), 0);
    EXPECT_EQ(Origin(GetProcAddress(handle, "VT_GetLibVersion")), "library-directory");
}

TEST(ModuleLoader, FallsBackToProgramDirectory)
{
    VTModuleLoaderBase loader;
    void* handle = nullptr;
    ASSERT_EQ(loader.LoadModule("KitTestExeOnly", handle, 0, false, "Ostrune"), 0);
    EXPECT_EQ(Origin(GetProcAddress(handle, "VT_GetLibVersion")), "executable-directory");
}

TEST(ModuleLoader, MissingModuleIsNotFound)
{
    VTModuleLoaderBase loader;
    void* handle = nullptr;
    EXPECT_EQ(loader.LoadModule("KitTestNowhere", handle, 0, false, "Ostrune"), -1);
    EXPECT_EQ(handle, nullptr);
    // This call loads the module on demand through the handle reference, and here it must report
    // the missing module with a null symbol and a handle that is still null.
    EXPECT_EQ(loader.VeltricLoadDllFunc(handle, "KitTestNowhere", "VT_GetLibVersion", 0, true, "Ostrune"),
              nullptr);
    EXPECT_EQ(handle, nullptr);
}

// The system loader would find this module through LD_LIBRARY_PATH; the kit's
// loader must not. LD_LIBRARY_PATH is read at program start, so the check runs
// in a fresh copy of this program started with it set.
TEST(ModuleLoaderDeathTest, ModuleOnlyOnSearchPathIsNotLoaded)
{
    // This style starts the program again for the child. A plain fork would inherit a dynamic
    // linker that had already read the old search path.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* old = std::getenv("LD_LIBRARY_PATH");
    // Copied because setenv may invalidate the pointer that getenv returned.
    std::string saved = old ? old : "";
    setenv("LD_LIBRARY_PATH", kSearchOnlyDir.c_str(), 1);
    // The child exits with 2 if the system loader cannot find the module, 1 if the kit's loader
    // gives anything but a full refusal, and 0 otherwise. The direct dlopen comes first to prove
    // that the module is reachable by the search path.
    EXPECT_EXIT(
        {
            void* direct = dlopen("libKitTestSearchOnly.so", RTLD_NOW);
            if (!direct)
                std::_Exit(2);  // the fixture itself is wrong
            VTModuleLoaderBase loader;
            void* handle = nullptr;
            int result = loader.LoadModule("KitTestSearchOnly", handle, 0, false, "Ostrune");
            void* symbol =
                loader.VeltricLoadDllFunc(handle, "KitTestSearchOnly", "VT_GetLibVersion", 0, true, "Ostrune");
            std::_Exit(result == -1 && handle == nullptr && symbol == nullptr ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    // A variable that was not set before is removed again, since setting it to an empty value is
    // not the same as leaving it unset.
    if (old)
        setenv("LD_LIBRARY_PATH", saved.c_str(), 1);
    else
        unsetenv("LD_LIBRARY_PATH");
}

// A host that opened the core as "./libOstrune.so" and then changed
// directory: the loader keeps using the real core's directory, whether the new
// working directory holds nothing or a planted core name and module.
TEST(ModuleLoader, CoreOpenedByRelativeNameKeepsItsDirectory)
{
    const std::string empty = MakeTempDir();
    const std::string planted = MakeTempDir();
    ASSERT_FALSE(empty.empty());
    ASSERT_FALSE(planted.empty());
    std::ofstream(planted + "/libOstrune.so") << "not a library";
    // The planted library takes the name of a real module, so a lookup in the working directory
    // would have a candidate to find.
    ASSERT_TRUE(CopyFile(kPlantedDir + "/libKitTestPlanted.so", planted + "/libKitTestCoreOnly.so"));
    for (const std::string& workingDirectory : {empty, planted}) {
        // A separate program does the relative open and the directory change, so this process
        // keeps its own state. Its arguments are the library directory, the new working directory
        // and the modules to try, and it prints one "name=result" line for each.
        const std::string lines = Output("'" + kExecutableDir + "/KitRelativeCoreProbe' '" + kLibraryDir + "' '" +
                                         workingDirectory + "' KitTestCoreOnly KitTestExeOnly KitTestPlanted");
        EXPECT_EQ(lines,
                  "KitTestCoreOnly=library-directory\n"
                  "KitTestExeOnly=executable-directory\n"
                  "KitTestPlanted=<not found>\n")
            << workingDirectory;
    }
    std::system(("rm -rf '" + empty + "' '" + planted + "'").c_str());
}

// Links in the kit's directories may lead into either of them (the kit's own
// unversioned library names are links), never elsewhere; a link may name
// another link beside it, and where that one leads decides.
TEST(ModuleLoader, LinksLeadingOutOfTheKitDirectoriesAreRefused)
{
    // In KitTestHopIn, for example, libKitTestHopIn.so leads to libKitTestHopIn.so.1, which leads
    // to libKitTestCoreOnly.so in the same directory, so it loads. KitTestHopOut has the same
    // first step but ends in the planted directory and is refused.
    const struct {
        const char* name;
        std::string target;
        const char* origin;
        bool viaNeighbour;  // the module's link names a second link beside it, which names target
    } links[] = {
        {"KitTestLinkOut", kPlantedDir + "/libKitTestPlanted.so", "<null>", false},
        {"KitTestLinkUp", "../testmodules/planted/libKitTestPlanted.so", "<null>", false},
        {"KitTestLinkIn", "libKitTestCoreOnly.so", "library-directory", false},
        {"KitTestLinkExe", kExecutableDir + "/libKitTestExeOnly.so", "executable-directory", false},
        {"KitTestHopIn", "libKitTestCoreOnly.so", "library-directory", true},
        {"KitTestHopOut", kPlantedDir + "/libKitTestPlanted.so", "<null>", true},
        {"KitTestHopUp", "../testmodules/planted/libKitTestPlanted.so", "<null>", true},
        {"KitTestHopMissing", "libKitTestNowhere.so", "<null>", true},
        {"KitTestHopParent", "..", "<null>", true},
    };
    for (const auto& link : links) {
        const std::string path = kLibraryDir + "/lib" + link.name + ".so";
        const std::string neighbour = std::string("lib") + link.name + ".so.1";
        const std::string neighbourPath = kLibraryDir + "/" + neighbour;
        // A failed assertion leaves the loop before the cleanup at its end, and symlink fails if
        // the name exists, so leftovers go first.
        unlink(path.c_str());
        unlink(neighbourPath.c_str());
        if (link.viaNeighbour) {
            ASSERT_EQ(symlink(link.target.c_str(), neighbourPath.c_str()), 0) << neighbourPath;
            // The relative target is resolved from the directory holding the link, so the bare
            // name means the file beside it.
            ASSERT_EQ(symlink(neighbour.c_str(), path.c_str()), 0) << path;
        } else {
            ASSERT_EQ(symlink(link.target.c_str(), path.c_str()), 0) << path;
        }
        VTModuleLoaderBase loader;
        void* handle = nullptr;
        const int result = loader.LoadModule(link.name, handle, 0, false, "Ostrune");
        // The result and the handle must agree: 0 with a handle, -1 without. Whether the link
        // should have loaded at all is decided by the origin check below.
        EXPECT_EQ(result, handle ? 0 : -1) << link.name;
        EXPECT_EQ(Origin(handle ? GetProcAddress(handle, "VT_GetLibVersion") : nullptr), link.origin) << link.name;
        unlink(path.c_str());
        unlink(neighbourPath.c_str());
    }
}

TEST(ModuleLoader, ConcurrentFirstCallsLoadOnce)
{
    VTModuleLoaderBase loader;
    void* handle = nullptr;
    std::vector<std::thread> threads;
    // Sized before the threads start, so each thread writes its own element and the vector never
    // moves.
    std::vector<void*> symbols(8, nullptr);
    for (size_t i = 0; i < symbols.size(); ++i) {
        threads.emplace_back([&, i] {
            // All threads share one handle, which starts as null, so several may find the module
            // not yet loaded at the same time.
            symbols[i] = loader.VeltricLoadDllFunc(handle, "KitTestRace", "VT_GetLibVersion", 0, true, "Ostrune");
        });
    }
    for (std::thread& t : threads)
        t.join();
    ASSERT_NE(handle, nullptr);
    for (void* symbol : symbols)
        EXPECT_EQ(Origin(symbol), "library-directory");

    // Loaded once means one reference: dropping it unloads the module.
    const std::string path = kLibraryDir + "/libKitTestRace.so";
    // RTLD_NOLOAD returns a handle only for a library that is already loaded, but it still adds a
    // reference.
    ASSERT_NE(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);  // +1 for this probe
    // dlopen returns the same handle for the same library, so these two calls drop the probe's
    // reference and the loader's. Had the module been loaded twice, one reference would remain and
    // the check below would find it.
    dlclose(handle);
    dlclose(handle);
    EXPECT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST(ModuleLoader, ExtendModeFunctionsAreResolvedAndModulesStayLoaded)
{
    const std::string path = kLibraryDir + "/libKitTestDual.so";
    {
        VTModuleLoaderBase loader;
        // No handle is passed in or out here; the caller gets a typed function pointer, or null if
        // the name, the module or the function is no good.
        auto version = loader.GetExtendModeTargetFunc<VersionFunction>("KitTestDual", "VT_GetLibVersion");
        ASSERT_NE(version, nullptr);
        EXPECT_STREQ(version(), "library-directory");
        EXPECT_EQ(loader.GetExtendModeTargetFunc<VersionFunction>("KitTestDual", "NoSuchFunction"), nullptr);
        EXPECT_EQ(loader.GetExtendModeTargetFunc<VersionFunction>("../lib/KitTestDual", "VT_GetLibVersion"),
                  nullptr);
        EXPECT_EQ(loader.GetExtendModeTargetFunc<VersionFunction>("KitTestNowhere", "VT_GetLibVersion"), nullptr);
    }
    // The loader is gone, its module is not.
    EXPECT_NE(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST(ModuleLoader, LoadModuleFuncOpensExactPathsOnly)
{
    VTModuleLoaderBase loader;
    // With an exact path, the program's copy is opened even though a lookup by name would prefer
    // the one beside the core.
    EXPECT_EQ(Origin(loader.loadModuleFunc((kExecutableDir + "/libKitTestDual.so").c_str(), "VT_GetLibVersion")),
              "executable-directory");
    EXPECT_EQ(loader.loadModuleFunc((kLibraryDir + "/libKitTestDual.so").c_str(), "NoSuchFunction"), nullptr);
    // A name without a directory is refused, because dlopen would take it to the system search
    // path.
    EXPECT_EQ(loader.loadModuleFunc("libKitTestSearchOnly.so", "VT_GetLibVersion"), nullptr);
    EXPECT_EQ(loader.loadModuleFunc((kLibraryDir + "/libMissing.so").c_str(), "VT_GetLibVersion"), nullptr);
    EXPECT_EQ(loader.loadModuleFunc(nullptr, "VT_GetLibVersion"), nullptr);
}

}  // namespace
