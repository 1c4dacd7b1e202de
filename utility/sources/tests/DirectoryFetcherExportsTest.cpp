/*
 * Tests the library's exported functions through pointers looked up by name, as a program that
 * loads the library at run time would use them. The fixture finds the library file, opens it and
 * fetches the functions. The tests then build a setting from JSON, create a source from it and
 * give it back through the library's own delete function. They cover the version, refused settings
 * and a full run in which the fetch thread delivers pages from PNG, TIFF and PDF files.
 */
#include <dlfcn.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>

#include "SourceTestSupport.h"
#include "falvex/VT_DirectoryFetcherSetting.h"
#include "grellow/DirectoryFetcherExports.h"
#include "grellow/UtilityModule.h"
#include "ostrune/ErrorCode.h"

using namespace sourcetest;
using veltrosan::VT_DirectoryFetcherSetting;
using veltrosan::basic_structures::CImageSourceAdapter;

namespace {

using CreateFunction = CImageSourceAdapter* (*)(VT_DirectoryFetcherSetting*, int*);
using DeleteFunction = void (*)(CImageSourceAdapter*);
using VersionFunction = const char* (*)();

int ReadSetting(VT_DirectoryFetcherSetting& setting, const std::string& json)
{
    Json::CharReaderBuilder builder;
    Json::Value value;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    if (!reader->parse(json.data(), json.data() + json.size(), &value, &errors))
        return -1;
    return setting.ReadJson(value, errors);
}

// Inserts the strings without JSON escaping, so the directory and filter must not contain quotes
// or backslashes.
std::string SettingJson(const std::string& directory, const std::string& filter, bool recursive)
{
    return R"({"Name": "src", "Type": "IST_DIRECTORY_FETCHER", "DirectoryPath": ")" + directory +
           R"(", "FileFilter": ")" + filter + R"(", "Recursive": )" + (recursive ? "1" : "0") + "}";
}

// The library as the router reaches it: loaded by file, functions by name.
class Exports : public testing::Test {
protected:
    void SetUp() override
    {
        // The file the library was loaded from, found through one of its symbols.
        Dl_info info;
        ASSERT_TRUE(dladdr(reinterpret_cast<void*>(&veltrosan::utility::CUtilityModule::GetVersion), &info));
        ASSERT_NE(std::string(info.dli_fname).find("libGrellow.so"), std::string::npos) << info.dli_fname;
        // The library is already loaded, so dlopen returns the same copy with its reference count
        // raised, and dlclose in TearDown takes back that one reference.
        handle = dlopen(info.dli_fname, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        create = reinterpret_cast<CreateFunction>(dlsym(handle, "CreateDirectoryFetcher"));
        destroy = reinterpret_cast<DeleteFunction>(dlsym(handle, "DeleteDirectoryFetcher"));
        version = reinterpret_cast<VersionFunction>(dlsym(handle, "VT_GetLibVersion"));
        ASSERT_TRUE(create && destroy && version);
    }
    void TearDown() override
    {
        // Null when SetUp failed before dlopen; GoogleTest runs TearDown in that case too.
        if (handle)
            dlclose(handle);
    }
    void* handle = nullptr;
    CreateFunction create = nullptr;
    DeleteFunction destroy = nullptr;
    VersionFunction version = nullptr;
};

TEST_F(Exports, VersionIsTheLibrarysOwn)
{
    EXPECT_STREQ(version(), "1.0.31.5142");
    EXPECT_STREQ(veltrosan::utility::CUtilityModule::GetVersion(), "1.0.31.5142");
    Dl_info info;
    // dlsym also searches the libraries this one depends on, so the address is checked to lie in
    // libGrellow.so and not in another library with a function of that name.
    ASSERT_TRUE(dladdr(reinterpret_cast<void*>(version), &info));
    EXPECT_NE(std::string(info.dli_fname).find("libGrellow.so"), std::string::npos);
}

TEST_F(Exports, RefusedSettings)
{
    int code = 0;
    EXPECT_EQ(create(nullptr, &code), nullptr);
    EXPECT_EQ(code, EC_NULL_POINTER);
    EXPECT_EQ(create(nullptr, nullptr), nullptr);
    destroy(nullptr);

    VT_DirectoryFetcherSetting setting;
    ASSERT_EQ(ReadSetting(setting, SettingJson("/no/such/directory", "", false)), 0);
    // A directory that can't be read gives both an error code and a source, which is empty and
    // still has to be destroyed.
    CImageSourceAdapter* fetcher = create(&setting, &code);
    ASSERT_NE(fetcher, nullptr);
    EXPECT_EQ(code, EC_READ_DIRECTORY_FAILED);
    EXPECT_FALSE(fetcher->HasNextImageToFetch());
    destroy(fetcher);

    // No error-code pointer: nothing is written, the fetcher still comes.
    fetcher = create(&setting, nullptr);
    EXPECT_NE(fetcher, nullptr);
    destroy(fetcher);
}

// Every page of symbols, a two-page TIFF and a two-page PDF comes through the
// fetch thread with its file tag and ids counted from 0.
TEST_F(Exports, FetchThreadDeliversEveryPage)
{
    const iotest::TempDir temp;
    const std::string dir = temp.Prefix();
    ASSERT_TRUE(iotest::Run("zint -b 20 -d 'GRELLOW-1' --scale=2 -o '" + dir + "code128.png'"));
    ASSERT_TRUE(iotest::Run("qrencode -s 4 -o '" + dir + "qr.png' 'GRELLOW-2'"));
    ASSERT_TRUE(MakeImage(dir + "p0.png", "red", "5x3"));
    ASSERT_TRUE(MakeImage(dir + "p1.png", "blue", "6x4"));
    ASSERT_TRUE(iotest::Run("convert '" + dir + "p0.png' '" + dir + "p1.png' '" + dir + "two.tif'"));
    // These two PNG files were only input for the TIFF. Left in place, they would pass the filter
    // and add two pages to the expected six.
    ASSERT_TRUE(iotest::Run("rm '" + dir + "p0.png' '" + dir + "p1.png'"));
    iotest::WriteBytes(dir + "two.pdf", iotest::MakePdf(2));
    iotest::WriteBytes(dir + "notes.txt", "skipped by the filter");

    VT_DirectoryFetcherSetting setting;
    // dir ends with a separator, which is cut off here; the expected paths below still use dir
    // plus the file name.
    ASSERT_EQ(ReadSetting(setting, SettingJson(dir.substr(0, dir.size() - 1), "*.png;*.tif;*.pdf", true)), 0);
    // Starts at -1 so that the 0 checked below must have been written by create.
    int code = -1;
    CImageSourceAdapter* fetcher = create(&setting, &code);
    ASSERT_NE(fetcher, nullptr);
    ASSERT_EQ(code, 0);
    Errors errors;
    fetcher->SetErrorListener(&errors);
    fetcher->StartFetching();

    struct Seen {
        std::string path;
        int page;
        int total;
        int id;
    };
    std::vector<Seen> seen;
    while (fetcher->HasNextImageToFetch()) {
        Fetched got{std::unique_ptr<CImageData>(fetcher->GetImage())};
        if (!got.image) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        ASSERT_NE(got.tag(), nullptr);
        seen.push_back({got.path(), got.tag()->GetPageNumber(), got.tag()->GetTotalPages(), got.tag()->GetImageId()});
    }
    // Comes before the checks, so the fetch thread has been stopped when the errors are read.
    destroy(fetcher);

    EXPECT_TRUE(errors.Received().empty());
    // One page from each of the two PNG files and two each from the TIFF and the PDF: 1 + 1 + 2 +
    // 2.
    ASSERT_EQ(seen.size(), 6u);
    std::vector<std::string> pages;
    for (size_t i = 0; i < seen.size(); ++i) {
        // Ids are checked in order of arrival, while the paths are sorted below, so the test
        // doesn't depend on the order of the listing.
        EXPECT_EQ(seen[i].id, static_cast<int>(i));
        pages.push_back(seen[i].path + "#" + std::to_string(seen[i].page) + "/" + std::to_string(seen[i].total));
    }
    EXPECT_EQ(Sorted(pages), (std::vector<std::string>{dir + "code128.png#0/1", dir + "qr.png#0/1",
                                                       dir + "two.pdf#0/2", dir + "two.pdf#1/2", dir + "two.tif#0/2",
                                                       dir + "two.tif#1/2"}));
}

}  // namespace
