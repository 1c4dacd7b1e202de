#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "DecodeChainDriverDouble.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// A driver that leaves the complements alone gets the decode library's.
TEST(DecodeChainComplementTest, DefaultsRunTheDecodeLibrarysComplements)
{
    DriverDouble driver;
    const VTRef<VTMatrix> blank = MakeRef<VTMatrix>(cv::Mat(300, 300, CV_8UC1, cv::Scalar(255)));

    // 21 x 11 modules of 4 px with the top to rebuild: snapped to 20 x 20.
    KJQ_CodeArea dm(300, 300);
    const VTPoint_<int> corners[4] = {{50, 50}, {93, 50}, {93, 133}, {50, 133}};
    dm.SetVertices(corners);
    const int types[4] = {5, 2, 2, 2};
    for (int i = 0; i < 4; ++i)
        dm.sideModules[i].count = types[i];
    driver.DecodeChainDriver::DMComplement(blank, &dm, nullptr, 4.0f);
    EXPECT_EQ(dm.dataMatrixModuleCounts[0], 20);
    EXPECT_EQ(dm.dataMatrixModuleCounts[1], 20);
    EXPECT_FALSE(dm.sideFlags[0]);

    // A finder scored 40 is no finder.
    KJQ_CodeArea qr(300, 300);
    qr.SetVertices(corners);
    qr.qrFinderPatterns[0].moduleSize = 4.0f;
    qr.qrFinderPatterns[0].score = 40;
    driver.DecodeChainDriver::QRComplement(blank, &qr, nullptr, 0.0f);
    EXPECT_EQ(qr.qrFinderPatterns[0].score, -1);
}

}  // namespace
