/*
 * Passes binarization, enhancement and scale-up modes that name an extension library to
 * VT_ImageProcess and checks what comes back from the test fixture. A gray ramp serves as input,
 * so results can be read off as plain counts or single pixels. Refused names and a missing
 * function must leave the caller's output reference as it was, and the last test calls the same
 * library from several threads at once.
 */
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ModesTestSupport.h"
#include "falvex/VTLX_BinarizationModeStruct.h"
#include "falvex/VTLX_GrayscaleEnhancementModeStruct.h"
#include "falvex/VTLX_ScaleUpModeStruct.h"
#include "falvex/VT_ImageProcess.h"

using namespace veltrosan;
using namespace modes_test;

namespace {

// The test-only library built beside the kit's libraries.
const char* const kFixtureLibrary = "KitTestExtension";

// Column x has gray x, so the number of set pixels in a row tells directly which threshold was
// applied.
VTRef<VTMatrix> Gradient()
{
    cv::Mat m(10, 256, CV_8UC1);
    for (int x = 0; x < 256; ++x)
        m.col(x).setTo(x);
    return MakeRef<VTMatrix>(m);
}

VTLX_BinarizationModeStruct ExtensionMode(const std::string& library)
{
    VTLX_BinarizationModeStruct mode;
    mode.mode = BM_SKIP;  // the library replaces the whole step
    mode.binarizationThreshold = 99;
    mode.GetLibFileName() = library;
    return mode;
}

}  // namespace

TEST(ExtensionLibrary, BinarizationIsHandedToTheNamedLibrary)
{
    VTRef<VTMatrix> gray = Gradient();
    VTLX_BinarizationModeStruct mode = ExtensionMode(kFixtureLibrary);
    VTRef<VTMatrix> binary;
    // The odd start value shows whether the call writes to it; it must still be there afterwards,
    // since the library did the work.
    int used = -5;
    ASSERT_TRUE(VT_ImageProcess::BinarizeImgByMode(&mode, gray, binary, 1, 0, &used, nullptr));
    ASSERT_TRUE(binary);
    EXPECT_EQ(cv::countNonZero(binary->GetMat().row(0)), 100);  // values 0..99
    EXPECT_EQ(used, -5);

    // The parameter string reaches the library: this word makes the fixture report failure, which
    // must come back as false.
    mode.GetLibParas() = "fail";
    VTRef<VTMatrix> failed;
    EXPECT_FALSE(VT_ImageProcess::BinarizeImgByMode(&mode, gray, failed, 1, 0, nullptr, nullptr));
}

TEST(ExtensionLibrary, EnhancementIsHandedToTheNamedLibrary)
{
    VTRef<VTMatrix> gray = Gradient();
    VTLX_GrayscaleEnhancementModeStruct mode;
    mode.GetLibFileName() = kFixtureLibrary;
    VTRef<VTMatrix> enhanced;
    ASSERT_TRUE(VT_ImageProcess::PreprocessGrayImgByMode(&mode, gray, enhanced));
    ASSERT_TRUE(enhanced);
    // The fixture inverts the image: 255 - 10 = 245.
    EXPECT_EQ(enhanced->GetMat().at<unsigned char>(0, 10), 245);
}

TEST(ExtensionLibrary, MissingLibraryOrFunctionFailsWithOutputUntouched)
{
    VTRef<VTMatrix> gray = Gradient();
    // An empty but non-null matrix, so comparing pointers reveals an output that was reset as well
    // as one that was replaced.
    VTRef<VTMatrix> before = MakeRef<VTMatrix>();
    const char* const refused[] = {
        "NoSuchKitExtension",
        "../lib/KitTestExtension",  // path-like names never reach the file system
        "/tmp/KitTestExtension",
        "lib/KitTestExtension",
        "KitTestExtension.so",
    };
    for (const char* name : refused) {
        VTLX_BinarizationModeStruct mode = ExtensionMode(name);
        VTRef<VTMatrix> binary = before;
        EXPECT_FALSE(VT_ImageProcess::BinarizeImgByMode(&mode, gray, binary, 1, 0, nullptr, nullptr)) << name;
        EXPECT_EQ(binary.get(), before.get()) << name;
    }

    // The fixture exports no scale-up: the output stays as passed.
    VTLX_ScaleUpModeStruct scaleUp;
    scaleUp.GetLibFileName() = kFixtureLibrary;
    VTRef<VTMatrix> scaled = before;
    VT_ImageProcess::ScaleUpImg(&scaleUp, gray, scaled, 2.0, 2.0, 1);
    EXPECT_EQ(scaled.get(), before.get());
    EXPECT_TRUE(scaled->empty());
}

TEST(ExtensionLibrary, ManyThreadsShareOneLoadedLibrary)
{
    VTRef<VTMatrix> gray = Gradient();
    std::vector<std::thread> workers;
    // Sized before the threads start, so each one writes its own element and nothing is
    // reallocated. The -1 remains if a worker gives up early.
    std::vector<int> results(8, -1);
    for (int i = 0; i < 8; ++i)
        workers.emplace_back([&, i] {
            // Mode, image copy and output belong to the thread, which leaves the loaded library as
            // the thing shared. The index i is captured by value because the loop variable changes
            // while the workers run.
            VTLX_BinarizationModeStruct mode = ExtensionMode(kFixtureLibrary);
            VTRef<VTMatrix> local = MakeRef<VTMatrix>(gray->GetMat().clone());
            VTRef<VTMatrix> binary;
            for (int k = 0; k < 20; ++k)
                if (!VT_ImageProcess::BinarizeImgByMode(&mode, local, binary, 1, 0, nullptr, nullptr))
                    return;
            results[i] = cv::countNonZero(binary->GetMat().row(0));
        });
    for (std::thread& t : workers)
        t.join();
    // Checked after the joins, when no worker can still be writing: 100 means that all 20 calls of
    // that thread succeeded.
    for (int r : results)
        EXPECT_EQ(r, 100);
}
