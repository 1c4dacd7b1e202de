// The binary images of a two-dimensional zone's attempts are made when the
// attempt runs: the image is the one the parameter cache would have given,
// and an attempt a batch skips never pays for one.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "ZoneFixtures.h"
#include "decode/CodeAreaDecodeUnit.h"
#include "decode/KJQBarcodeDecoder.h"
#include "decode/ThresholdBinarizationInfo.h"
#include "falvex/BarcodeFormats.h"
#include "testsupport/ScratchDirTest.h"
#include "testsupport/ShellTools.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

class DeferredBinarization : public symboltools::ScratchDirTest {
protected:
    // A version-5 QR at 4 px a module with a 4-module quiet zone, noise
    // added by ImageMagick so that each parameter binarizes it differently.
    void SetUp() override
    {
        ScratchDirTest::SetUp();
        const std::string png = m_dir + "/qr.png", page = m_dir + "/page.png";
        symboltools::runChecked("qrencode -v 5 -l M -s 4 -m 4 -o " + png + " " +
                                symboltools::shellQuote(kText));
        symboltools::runChecked("convert " + png + " -colorspace gray -seed 7 -attenuate 0.6 +noise Gaussian " + page);
        const cv::Mat grey = cv::imread(page, cv::IMREAD_GRAYSCALE);
        ASSERT_FALSE(grey.empty());
        image = MakeRef<VTMatrix>(grey);
        const int q = 16, side = 37 * 4;
        zone = Zone(LBF_QR_CODE, {{q, q}, {q + side, q}, {q + side, q + side}, {q, q + side}});
        zone->moduleSize = 4;
    }

    // Every attempt of one mode, its binary image chosen as the driver does.
    std::vector<MultiThreadUnit> Attempts(DeblurMode mode)
    {
        std::vector<int> blockSizes, thresholds;
        std::vector<char> flags;
        const bool byThreshold = mode == DM_THRESHOLD_BINARIZATION;
        const int count =
            byThreshold ? CodeAreaDecodeUnit::CalcThresholdValueInfo(image, zone.get(), blockSizes, thresholds, flags, info)
                        : CodeAreaDecodeUnit::CalcBinBlockSizeInfo(mode, image, zone.get(), blockSizes, 1.0f);
        std::vector<MultiThreadUnit> units;
        std::uint64_t allowed = ~0ULL;
        for (int i = 0; i < count; ++i)
            KJQBarcodeDecoder::CreateDecodeUnit(units, mode, i, image, zone.get(), blockSizes, thresholds, flags,
                                                byThreshold, allowed, BF_QR_CODE, nullptr);
        for (MultiThreadUnit& unit : units) {
            unit.bestConfidence = &best;
            unit.recordedFormat = &recorded;
            KJQBarcodeDecoder::SetBinairizeImg(mode, unit, info, binImages, rowInfos);
        }
        return units;
    }

    static constexpr const char* kText = "DEFERRED BINARIZATION";
    VTRef<VTMatrix> image;
    VTRef<KJQ_CodeArea> zone;
    ThresholdBinarizationInfo info;
    std::map<int, VTRef<VTMatrix>> binImages;
    std::map<int, oneDAllDecodeRowInfo> rowInfos;
    int best = 0;
    std::uint64_t recorded = 0;
};

TEST_F(DeferredBinarization, EachAttemptGetsTheImageItsParameterGives)
{
    for (DeblurMode mode : {DM_DIRECT_BINARIZATION, DM_THRESHOLD_BINARIZATION}) {
        SCOPED_TRACE(mode);
        binImages.clear();
        std::vector<MultiThreadUnit> units = Attempts(mode);
        ASSERT_GE(units.size(), 1u);
        for (MultiThreadUnit& unit : units) {
            SCOPED_TRACE(unit.binParam);
            EXPECT_FALSE(unit.binImage);
            KJQBarcodeDecoder::MakeDeferredBinImage(unit);
            // What the cache makes of the same parameter, from scratch.
            std::map<int, VTRef<VTMatrix>> images;
            std::map<int, oneDAllDecodeRowInfo> rows;
            DecodeUnitSettings settings;
            const VTRef<VTMatrix> expected = CodeAreaDecodeUnit::GetBinVTMatrix(
                unit.binParam, mode, settings, image, images, rows, zone, info, true, unit.morphFlag);
            ASSERT_TRUE(expected);
            ASSERT_TRUE(unit.binImage);
            EXPECT_EQ(0, cv::norm(expected->GetMat(), unit.binImage->GetMat(), cv::NORM_INF));
            // Made once: a second call keeps the image.
            const VTMatrix* made = unit.binImage.get();
            KJQBarcodeDecoder::MakeDeferredBinImage(unit);
            EXPECT_EQ(made, unit.binImage.get());
        }
    }
}

TEST_F(DeferredBinarization, AttemptsSkippedAfterAnEarlyResultAreNeverBinarized)
{
    std::vector<MultiThreadUnit> units = Attempts(DM_DIRECT_BINARIZATION);
    ASSERT_GE(units.size(), 2u);
    bool decoded = false;
    VTRef<VTMatrix> slot;
    std::vector<MultiThreadUnit> batch = units;
    KJQBarcodeDecoder::TryDecode(batch, 1, decoded, 0, static_cast<int>(units.size()), units, &slot);
    ASSERT_TRUE(decoded);
    ASSERT_TRUE(batch[0].result);
    EXPECT_EQ(kText, batch[0].result->getText());
    EXPECT_TRUE(batch[0].binImage);
    for (std::size_t k = 1; k < batch.size(); ++k) {
        EXPECT_FALSE(batch[k].result) << k;
        EXPECT_FALSE(batch[k].binImage) << k;
    }
}

TEST_F(DeferredBinarization, LinearZonesAndCachedParametersBinarizeAtOnce)
{
    // A linear zone's images are compared with each other as they are made,
    // so they keep the order of the attempt list.
    VTRef<KJQ_CodeArea> linear = BoxZone(LBF_ONED, 16, 16, 148, 148);
    linear->moduleSize = 4;
    MultiThreadUnit unit(linear.get(), false, 0, false, DM_DIRECT_BINARIZATION);
    unit.binParam = 3;
    unit.grayImage = image.get();
    KJQBarcodeDecoder::SetBinairizeImg(DM_DIRECT_BINARIZATION, unit, info, binImages, rowInfos);
    EXPECT_TRUE(unit.binImage);
    EXPECT_FALSE(unit.deferredBinarization.gray);
    // A parameter already in the cache takes the cached image.
    binImages.clear();
    const VTRef<VTMatrix> cached = MakeRef<VTMatrix>(10, 10, CV_8UC1, 0, true);
    binImages[3] = cached;
    MultiThreadUnit qr(zone.get(), false, 0, false, DM_DIRECT_BINARIZATION);
    qr.binParam = 3;
    qr.grayImage = image.get();
    KJQBarcodeDecoder::SetBinairizeImg(DM_DIRECT_BINARIZATION, qr, info, binImages, rowInfos);
    EXPECT_EQ(cached.get(), qr.binImage.get());
}

}  // namespace
