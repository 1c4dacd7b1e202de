#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "StageTreeFixture.h"
#include "falvex/DW_BinaryImage.h"
#include "falvex/DW_Contours.h"
#include "falvex/DW_EnhancedGrayscaleImage.h"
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

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Seconds the stage of node takes once its inputs are there. With timeout
// the image is then left with 1 ms, which the router counts as its last tick:
// the clock starts and the image times out at its first tick, while the
// stage works.
template <typename Node, typename... Inputs>
double StageSeconds(const cv::Mat& photo, bool timeout, bool& produced, Node* (StageTree::*node),
                    Inputs... inputs)
{
    const int limit = 1000;
    StageTree chain(kCommon, LEM_GENERAL);
    RegionWithSectionCache region(photo, chain.tree.get(), limit);
    bool ready = true;
    auto prepare = [&](auto* input) { ready = ready && input->GetData(region.get(), nullptr, true); };
    (prepare(chain.*inputs), ...);
    EXPECT_TRUE(ready);
    std::unique_ptr<TimeChecker> clock;
    if (timeout) {
        while (region.source->GetElapsedTicks() < limit)
            region.source->AddElapsedTick();
        EXPECT_FALSE(region.source->IsTimeOut());
        clock.reset(new TimeChecker(region.source.get()));
    }
    const auto start = std::chrono::steady_clock::now();
    const auto unit = (chain.*node)->GetData(region.get(), nullptr, true);
    const double seconds = Seconds(start);
    produced = unit && unit->GetData(false) && unit->GetData(false)->GetEntityData(false);
    EXPECT_EQ(region.source->GetErrorCode(), timeout ? EC_TIMEOUT : 0);
    return seconds;
}

}  // namespace

TEST(StageTimeouts, BinarisationStopsWithinTheStage)
{
    const cv::Mat photo = PhotoLike(4000, 3000);
    bool produced = false;
    const double full = StageSeconds(photo, false, produced, &StageTree::binary, &StageTree::enhanced);
    EXPECT_TRUE(produced);
    const double stopped = StageSeconds(photo, true, produced, &StageTree::binary, &StageTree::enhanced);
    EXPECT_FALSE(produced);
    EXPECT_LT(stopped, full / 2) << "full " << full;
}

TEST(StageTimeouts, LineExtractionStopsWithinTheStage)
{
    const cv::Mat photo = PhotoLike(2400, 1800);
    bool produced = false;
    const double full =
        StageSeconds(photo, false, produced, &StageTree::lines, &StageTree::contours, &StageTree::transformed);
    EXPECT_TRUE(produced);
    const double stopped =
        StageSeconds(photo, true, produced, &StageTree::lines, &StageTree::contours, &StageTree::transformed);
    EXPECT_FALSE(produced);
    EXPECT_LT(stopped, full / 2) << "full " << full;
}
