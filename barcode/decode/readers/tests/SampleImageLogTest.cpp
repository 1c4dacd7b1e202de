/*
 * Checks the pictures of sampled grids that the QR, Micro QR and DataMatrix readers leave behind
 * when image logging is on. The sampler doubles supply known grids, a reader runs over a dummy
 * image, and the test loads the saved PNG by name and compares its size, at five pixels a module.
 * The log is one shared instance, so the fixture points it at the scratch directory before each
 * test and turns its level down afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include <opencv2/imgcodecs.hpp>

#include "ReaderDoubles.h"
#include "decode/readers/DataMatrixReader.h"
#include "decode/readers/MicroQRCodeReader.h"
#include "decode/readers/QRCodeReader.h"
#include "ostrune/VTLog.h"
#include "testsupport/ScratchDirTest.h"

namespace readertest {
namespace {

// Level-5 image logging into the scratch directory while the test runs.
class SampleImageLogTest : public symboltools::ScratchDirTest {
protected:
    void SetUp() override
    {
        // The base goes first because m_dir is handed to the log right after it.
        ScratchDirTest::SetUp();
        VTLog::m_instance.InitLogFromSetting(kLogModeImage | kLogModeText, 5, m_dir.c_str());
    }
    void TearDown() override
    {
        // The level would otherwise stay at 5 for later tests in the same process.
        VTLog::m_instance.SetLevel(0);
        ScratchDirTest::TearDown();
    }
    // The saved grid image's size, or an empty one when it was not written.
    cv::Size saved(const std::string& name) const
    {
        // For a missing file imread returns an empty matrix, whose size is 0 by 0, so no separate
        // check for existence is needed.
        return cv::imread(m_dir + "/" + name, cv::IMREAD_GRAYSCALE).size();
    }
};

TEST_F(SampleImageLogTest, EverySampledQRCandidateIsSaved)
{
    DoubleSamplers samplers;
    // The first grid is blank and cannot decode, which makes the reader go on to the second. Sizes
    // tell them apart: 25 modules give 125 pixels, the 21 of version 1 give 105.
    samplers.qr = {GridSpec{MakeRef<zxing::BitMatrix>(25)}, GridSpec{QrencodeGrid("LOGGED", "-v 1 -l L")}};
    QRCodeReader reader(nullptr, nullptr, nullptr, nullptr, samplers);
    VTRef<VTMatrix> sampling;
    ASSERT_TRUE(reader.decodeVTMatrix(AnyImage(), AnyImage(), sampling));
    EXPECT_EQ(saved("QR_SAMPLE_IMAGE_0.png"), cv::Size(125, 125));
    EXPECT_EQ(saved("QR_SAMPLE_IMAGE_1.png"), cv::Size(105, 105));
    // Five pixels a module, dark modules 255: the finder's corner module.
    cv::Mat image = cv::imread(m_dir + "/QR_SAMPLE_IMAGE_1.png", cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(image.at<unsigned char>(2, 2), 255);
    // Pixel 7 falls in module 1 (7 / 5), the light ring inside the finder's dark border.
    EXPECT_EQ(image.at<unsigned char>(7, 7), 0);
}

TEST_F(SampleImageLogTest, StopRequestStillSavesTheFirstGrid)
{
    DoubleSamplers samplers;
    samplers.qr = {GridSpec{QrencodeGrid("A", "-v 1")}, GridSpec{QrencodeGrid("B", "-v 1")}};
    DecodeUnitSettings settings;
    // The stop is raised before the reader starts, so the read fails, yet candidate 0 is still
    // sampled and saved; candidate 1 is not.
    settings.needToStop = true;
    QRCodeReader reader(nullptr, &settings, nullptr, nullptr, samplers);
    VTRef<VTMatrix> sampling;
    EXPECT_FALSE(reader.decodeVTMatrix(AnyImage(), AnyImage(), sampling));
    EXPECT_EQ(saved("QR_SAMPLE_IMAGE_0.png"), cv::Size(105, 105));
    EXPECT_TRUE(saved("QR_SAMPLE_IMAGE_1.png").empty());
}

TEST_F(SampleImageLogTest, MicroQRAndDataMatrixGridsAreSaved)
{
    DoubleSamplers samplers;
    // The empty spec becomes a null candidate that keeps its place in the list, so the real grid
    // is saved under number 1. M2 has 13 modules a side, hence 65 pixels.
    samplers.micro = {GridSpec{}, GridSpec{QrencodeGrid("7", "-M -v 2")}};
    // Only the axis-aligned sampler gets a grid. Two letters fit the smallest symbol, 10 by 10,
    // hence 50 pixels.
    samplers.dm.ortho = GridSpec{ZintDataMatrix("DM", "", 0)};
    VTRef<VTMatrix> sampling;
    ASSERT_TRUE(MicroQRCodeReader(nullptr, nullptr, nullptr, nullptr, samplers)
                    .decodeVTMatrix(AnyImage(), AnyImage(), sampling));
    EXPECT_TRUE(saved("MICRO_QR_SAMPLE_IMAGE_0.png").empty()) << "no grid, no image";
    EXPECT_EQ(saved("MICRO_QR_SAMPLE_IMAGE_1.png"), cv::Size(65, 65));
    ASSERT_TRUE(DataMatrixReader(nullptr, nullptr, nullptr, nullptr, samplers)
                    .decodeVTMatrix(AnyImage(), AnyImage(), sampling));
    EXPECT_EQ(saved("DataMatrix_SAMPLE_IMAGE.png"), cv::Size(50, 50));
}

}  // namespace
}  // namespace readertest
