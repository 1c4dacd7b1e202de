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

// Run in a fresh process: nothing has read a TIFF file there yet. Exits 0
// when libtiff stays out until the first TIFF read and that read matches
// ImageMagick's pixels; each failing step exits with its own code.
[[noreturn]] void ReadTiffInFreshProcess()
{
    if (TiffLibraryLoaded())
        std::_Exit(2);
    const std::string dir = iotest::MakeTempDir();
    const std::string source = dir + "source.png", png = dir + "copy.png", tiff = dir + "page.tif";
    if (!iotest::MakeSource(source) || !iotest::Run("convert '" + source + "' -depth 8 '" + png + "'") ||
        !iotest::Run("convert '" + source + "' -depth 8 -compress lzw '" + tiff + "'"))
        std::_Exit(3);
    int error = -1;
    std::unique_ptr<VTMatrix> fromPng(ReadVTMatrixFromFile(png.c_str(), error, VTCM_COLOUR));
    if (error != 0 || !fromPng || TiffLibraryLoaded())
        std::_Exit(4);
    std::unique_ptr<VTMatrix> fromTiff(ReadVTMatrixFromFile(tiff.c_str(), error, VTCM_COLOUR));
    if (error != 0 || !fromTiff)
        std::_Exit(5);
    if (!TiffLibraryLoaded())
        std::_Exit(6);
    if (iotest::MaxDifference(*fromTiff, iotest::MagickPixels(tiff, "rgb", dir)) != 0)
        std::_Exit(7);
    iotest::Run("rm -rf '" + dir + "'");
    std::_Exit(0);
}

}  // namespace

TEST(TiffLoading, LibtiffLoadsWithTheFirstTiffRead)
{
    // The threadsafe style starts the child from scratch rather than forking
    // this process, which earlier tests may have made read TIFF files.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ReadTiffInFreshProcess(), testing::ExitedWithCode(0), "");
}
