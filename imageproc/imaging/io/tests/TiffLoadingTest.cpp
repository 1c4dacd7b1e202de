#include <cstdlib>
#include <memory>
#include <string>
#include <gtest/gtest.h>
#include "IoTestSupport.h"
#include "falvex/VTMatrixDIB.h"
#include "ostrune/ErrorCode.h"
#include "testsupport/LoadedLibraries.h"

using namespace veltrosan;

namespace {

bool TiffLibraryLoaded()
{
    return testsupport::LibraryMapped("/libtiff.so");
}

// 0 when libtiff stays out until the first TIFF read and that read matches
// ImageMagick's pixels; each failing step gives its own code.
int ReadTiffSteps(const std::string& dir)
{
    const std::string source = dir + "source.png", png = dir + "copy.png", tiff = dir + "page.tif";
    if (!iotest::MakeSource(source) || !iotest::Run("convert '" + source + "' -depth 8 '" + png + "'") ||
        !iotest::Run("convert '" + source + "' -depth 8 -compress lzw '" + tiff + "'"))
        return 3;
    int error = -1;
    std::unique_ptr<VTMatrix> fromPng(ReadVTMatrixFromFile(png.c_str(), error, VTCM_COLOUR));
    if (error != 0 || !fromPng || TiffLibraryLoaded())
        return 4;
    std::unique_ptr<VTMatrix> fromTiff(ReadVTMatrixFromFile(tiff.c_str(), error, VTCM_COLOUR));
    if (error != 0 || !fromTiff)
        return 5;
    if (!TiffLibraryLoaded())
        return 6;
    if (iotest::MaxDifference(*fromTiff, iotest::MagickPixels(tiff, "rgb", dir)) != 0)
        return 7;
    return 0;
}

// Run in a fresh process: nothing has read a TIFF file there yet. Exits
// with the steps' code once their files are gone.
[[noreturn]] void ReadTiffInFreshProcess()
{
    if (TiffLibraryLoaded())
        std::_Exit(2);
    int code = 0;
    {
        const iotest::TempDir temp;
        code = ReadTiffSteps(temp.Prefix());
    }
    std::_Exit(code);
}

}  // namespace

TEST(TiffLoading, LibtiffLoadsWithTheFirstTiffRead)
{
    // The threadsafe style starts the child from scratch rather than forking
    // this process, which earlier tests may have made read TIFF files.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ReadTiffInFreshProcess(), testing::ExitedWithCode(0), "");
}
