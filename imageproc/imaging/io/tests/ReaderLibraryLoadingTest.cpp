#include <cstdlib>
#include <memory>
#include <string>
#include <gtest/gtest.h>
#include "IoTestSupport.h"
#include "falvex/VTMatrixDIB.h"
#include "testsupport/LoadedLibraries.h"

using namespace veltrosan;

namespace {

// A reader whose library stays out of the process until the first file of
// its kind is read.
struct LazyReader {
    const char* extension;
    const char* library;  // a fragment of the library's path
    const char* other;    // another reader's library, which stays out
};

const LazyReader kReaders[] = {
    {"jpg", "/libjpeg.so", "/libgif.so"},
    {"gif", "/libgif.so", "/libjpeg.so"},
};

// 0 when the reader's library loads with the first read of its kind alone
// and that read gives the picture's size; each failing step gives its own code.
int ReadSteps(const LazyReader& reader, const std::string& dir)
{
    const std::string source = dir + "source.png", file = dir + "picture." + reader.extension;
    if (!iotest::MakeSource(source) || !iotest::Run("convert '" + source + "' '" + file + "'"))
        return 3;
    int error = -1;
    std::unique_ptr<VTMatrix> fromPng(ReadVTMatrixFromFile(source.c_str(), error, VTCM_COLOUR));
    if (error != 0 || !fromPng || testsupport::LibraryMapped(reader.library))
        return 4;
    std::unique_ptr<VTMatrix> read(ReadVTMatrixFromFile(file.c_str(), error, VTCM_COLOUR));
    if (error != 0 || !read || read->GetMat().size() != fromPng->GetMat().size())
        return 5;
    if (!testsupport::LibraryMapped(reader.library))
        return 6;
    if (testsupport::LibraryMapped(reader.other))
        return 7;
    return 0;
}

// Run in a fresh process, where nothing has read such a file yet. Exits
// with the steps' code once their files are gone.
[[noreturn]] void ReadInFreshProcess(const LazyReader& reader)
{
    if (testsupport::LibraryMapped(reader.library) || testsupport::LibraryMapped(reader.other))
        std::_Exit(2);
    int code = 0;
    {
        const iotest::TempDir temp;
        code = ReadSteps(reader, temp.Prefix());
    }
    std::_Exit(code);
}

}  // namespace

TEST(ReaderLibraryLoading, JpegAndGifLibrariesLoadWithTheFirstReadOfTheirKind)
{
    // The threadsafe style starts each child from scratch rather than
    // forking this process, which earlier tests may have made read files.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const LazyReader& reader : kReaders) {
        SCOPED_TRACE(reader.extension);
        EXPECT_EXIT(ReadInFreshProcess(reader), testing::ExitedWithCode(0), "");
    }
}
