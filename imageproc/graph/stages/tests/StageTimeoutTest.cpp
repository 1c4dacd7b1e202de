#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "StageTreeFixture.h"
#include "falvex/DW_BinaryImage.h"
#include "falvex/DW_Contours.h"
#include "falvex/DW_EnhancedGrayscaleImage.h"
#include "falvex/DW_TransformedGrayscaleImage.h"
#include "falvex/ModeHashValue.h"
#include "ostrune/ErrorCode.h"

using namespace veltrosan;

namespace {

const ContourExtractModeStruct kCommon{CEM_COMMON, ""};

// Stands in for the router's time checker: one tick of the image's time-out
// counter after every sleep of a tick's length, while it lives.
class TimeChecker {
public:
    explicit TimeChecker(VTSourceImageObject* image)
        : m_thread([this, image] {
              while (!m_stop) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(VTSourceImageObject::kMillisecondsPerTick));
                  image->AddElapsedTick();
              }
          })
    {
    }
    ~TimeChecker()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A camera-like frame: a smooth shading under fine grain, with many small
// dark outlines (each a few contours and lines).
cv::Mat PhotoLike(int width, int height)
{
    cv::Mat gray(height, width, CV_8UC1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            gray.at<unsigned char>(y, x) = static_cast<unsigned char>(150 + 60 * x / width + 30 * y / height);
    for (int y = 10; y + 18 < height; y += 26)
        for (int x = 10; x + 18 < width; x += 26)
            cv::rectangle(gray, cv::Rect(x, y, 16, 12 + (x / 26) % 6), cv::Scalar(30), 2);
    cv::Mat grain(gray.size(), CV_8UC1);
    cv::RNG(5).fill(grain, cv::RNG::NORMAL, 0, 8);
    gray += grain;
    cv::Mat colour;
    cv::cvtColor(gray, colour, cv::COLOR_GRAY2BGR);
    return colour;
}

// Computes stage over the inputs the nodes prepared, with the image left
// with 1 ms when timeout is set: the router counts that as its last tick, so
// a clock is started and the image times out at its first tick, while the
// stage works.
template <typename Stage>
void RunStage(const cv::Mat& photo, bool timeout, const std::function<VTRef<Stage>(StageTree&, VTRegionObject*)>& make,
                bool& produced, int& stageError)
{
    const int limit = 1000;
    StageTree chain(kCommon, LEM_GENERAL);
    RegionWithSectionCache region(photo, chain.tree.get(), limit);
    VTRef<Stage> stage = make(chain, region.get());
    EXPECT_TRUE(stage);
    if (!stage)
        return;
    std::unique_ptr<TimeChecker> clock;
    if (timeout) {
        while (region.source->GetElapsedTicks() < limit)
            region.source->AddElapsedTick();
        EXPECT_FALSE(region.source->IsTimeOut());
        clock.reset(new TimeChecker(region.source.get()));
    }
    produced = static_cast<bool>(stage->GetEntityData(true));
    stageError = stage->GetErrorCode();
}

// Without a limit the stage completes; with the image's time spent it ends
// itself with -10026 and keeps no entity. (Wall-clock comparisons of the two
// runs are left to the benchmarks: under a loaded machine they flake.)
template <typename Stage>
void ExpectStopsWithinTheStage(const cv::Mat& photo,
                               const std::function<VTRef<Stage>(StageTree&, VTRegionObject*)>& make)
{
    bool produced = false;
    int error = 0;
    RunStage(photo, false, make, produced, error);
    EXPECT_TRUE(produced);
    EXPECT_EQ(error, 0);
    RunStage(photo, true, make, produced, error);
    EXPECT_FALSE(produced);
    EXPECT_EQ(error, EC_TIMEOUT);
}

}  // namespace

TEST(StageTimeouts, BinarisationStopsWithinTheStage)
{
    const cv::Mat photo = PhotoLike(4000, 3000);
    VTLX_BinarizationModeStruct mode;
    CalcHashValueOfMode(mode);
    const std::function<VTRef<DP_BinarizeImage>(StageTree&, VTRegionObject*)> make = [&](StageTree& chain,
                                                                                       VTRegionObject* region) {
        VTRef<DW_EnhancedGrayscaleImage> input = chain.enhanced->GetData(region, nullptr, true);
        DP_EnhanceImage* parent = input ? input->GetData(false) : nullptr;
        return parent && parent->GetEntityData(false) ? VTRef<DP_BinarizeImage>(new DP_BinarizeImage(parent, &mode))
                                                      : VTRef<DP_BinarizeImage>();
    };
    ExpectStopsWithinTheStage(photo, make);
}

TEST(StageTimeouts, LineExtractionStopsWithinTheStage)
{
    const cv::Mat photo = PhotoLike(2400, 1800);
    VTLX_LineExtractionModeStruct mode(LEM_GENERAL);
    CalcHashValueOfMode(mode);
    VTRef<VTContourImg> contourImg;
    const std::function<VTRef<DP_ProcessLineSet>(StageTree&, VTRegionObject*)> make = [&](StageTree& chain,
                                                                                         VTRegionObject* region) {
        VTRef<DW_Contours> contours = chain.contours->GetData(region, nullptr, true);
        VTRef<DW_TransformedGrayscaleImage> gray = chain.transformed->GetData(region, nullptr, true);
        DP_ProcessContour* parent = contours ? contours->GetData(false) : nullptr;
        VTRef<ContourImgAndTextFilter> pair = parent ? parent->GetEntityData(false) : nullptr;
        if (!pair || !pair->contourImg || !gray || !gray->GetData(false))
            return VTRef<DP_ProcessLineSet>();
        contourImg = pair->contourImg;
        VTRef<DP_ProcessLineSet> stage(new DP_ProcessLineSet(parent, &mode));
        stage->SetGrayTransformImageData(gray->GetData(false));
        return stage;
    };
    ExpectStopsWithinTheStage(photo, make);
    // On a loaded machine the clock can run out before the stage reaches the
    // extraction, which then stops at its entry with nothing to keep: run
    // again until a run is cut on the way.
    for (int attempt = 0; attempt < 5 && contourImg && contourImg->GetErrorCode() != EC_TIMEOUT; ++attempt) {
        bool produced = false;
        int error = 0;
        RunStage(photo, true, make, produced, error);
        EXPECT_FALSE(produced);
    }
    // Stopped on the way: the lines found so far are kept, unmerged.
    ASSERT_TRUE(contourImg);
    EXPECT_EQ(contourImg->GetErrorCode(), EC_TIMEOUT);
    EXPECT_FALSE(contourImg->GetImgLineSet()->GetLineSet()->values().empty());
}
