#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "grellow/ProactiveImageSourceAdapter.h"

using veltrosan::basic_structures::CImageData;
using veltrosan::utility::CProactiveImageSourceAdapter;

namespace {

// Delivers `count` images numbered from 0 (the number is every pixel's
// value); counts the calls and how many run at once.
class CountingSource : public CProactiveImageSourceAdapter {
public:
    explicit CountingSource(int count) : m_left(count) {}
    ~CountingSource() override { StopFetching(); }

    bool HasNextImageToFetch() const override
    {
        return m_left > 0 || CProactiveImageSourceAdapter::HasNextImageToFetch();
    }

    std::atomic<int> calls{0};
    std::atomic<int> delivered{0};
    std::atomic<int> concurrent{0};
    std::atomic<int> mostConcurrent{0};
    // After this many calls FetchImage stops fetching from inside itself.
    std::atomic<int> stopInsideAfter{INT_MAX};

protected:
    CImageData* FetchImage() override
    {
        const int now = ++concurrent;
        int most = mostConcurrent;
        while (now > most && !mostConcurrent.compare_exchange_weak(most, now)) {
        }
        const int call = ++calls;
        CImageData* image = nullptr;
        if (m_left > 0) {
            --m_left;
            const unsigned char value = static_cast<unsigned char>(delivered++);
            const unsigned char pixels[4] = {value, value, value, value};
            image = new CImageData(4, pixels, 2, 2, 2, IPF_GRAYSCALE, 0, nullptr);
        }
        if (call >= stopInsideAfter)
            StopFetching();
        --concurrent;
        return image;
    }

private:
    std::atomic<int> m_left;
};

template <typename Condition>
void WaitUntil(Condition condition)
{
    // No time limit of its own: a hang is caught by the test time-out.
    while (!condition())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

int Value(const std::unique_ptr<CImageData>& image)
{
    return image ? image->GetBytes()[0] : -1;
}

TEST(ProactiveSource, StopEndsAFetchBlockedOnAFullBuffer)
{
    CountingSource source(INT_MAX);
    source.SetBufferOverflowProtectionMode(BOPM_WAIT_FOR_ROOM);
    source.StartFetching();
    // Image 0 fills the buffer; the thread then waits to hand over image 1.
    WaitUntil([&] { return source.GetImageCount() == 1 && source.delivered >= 2; });
    source.StopFetching();
    const int callsAfterStop = source.calls;
    EXPECT_EQ(source.GetImageCount(), 1);

    // Image 1 was discarded; a new start goes on with image 2.
    source.StartFetching();
    EXPECT_EQ(Value(std::unique_ptr<CImageData>(source.GetImage())), 0);
    std::unique_ptr<CImageData> next;
    WaitUntil([&] {
        next.reset(source.GetImage());
        return next != nullptr;
    });
    EXPECT_EQ(Value(next), 2);
    source.StopFetching();
    EXPECT_GT(source.calls, callsAfterStop);
    EXPECT_EQ(source.mostConcurrent, 1);
}

TEST(ProactiveSource, RestartLeavesOneThread)
{
    CountingSource source(INT_MAX);
    source.SetBufferOverflowProtectionMode(BOPM_WAIT_FOR_ROOM);
    source.SetMaxImageCount(4);
    for (int round = 0; round < 5; ++round) {
        source.StartFetching();
        std::unique_ptr<CImageData> image;
        WaitUntil([&] {
            image.reset(source.GetImage());
            return image != nullptr;
        });
    }
    source.StopFetching();
    const int calls = source.calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(source.calls, calls);  // stopped means no thread is left
    EXPECT_EQ(source.mostConcurrent, 1);
}

// While the last image waits in the buffer, the loop waits too instead of
// asking the source again and again.
TEST(ProactiveSource, LastBufferedImageDoesNotSpinTheLoop)
{
    CountingSource source(1);
    source.StartFetching();
    WaitUntil([&] { return source.GetImageCount() == 1; });
    EXPECT_TRUE(source.HasNextImageToFetch());
    const int before = source.calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_LE(source.calls - before, 50);
    EXPECT_TRUE(source.HasNextImageToFetch());
    EXPECT_EQ(Value(std::unique_ptr<CImageData>(source.GetImage())), 0);
    // The loop ends by itself once the buffer is empty.
    WaitUntil([&] { return !source.HasNextImageToFetch(); });
    source.StopFetching();
}

TEST(ProactiveSource, StopFromInsideFetchImageEndsTheLoop)
{
    CountingSource source(INT_MAX);
    source.SetMaxImageCount(100);
    source.stopInsideAfter = 3;
    source.StartFetching();
    WaitUntil([&] { return source.calls >= 3 && source.concurrent == 0; });
    const int calls = source.calls;
    source.StopFetching();  // joins the thread that asked to stop
    EXPECT_EQ(source.calls, calls);
    // The image of the stopping call came after the stop and was discarded.
    EXPECT_EQ(source.GetImageCount(), 2);
}

TEST(ProactiveSource, NothingToDeliverEndsAtOnce)
{
    auto source = std::make_unique<CountingSource>(0);
    source->StartFetching();
    WaitUntil([&] { return source->calls == 0 && !source->HasNextImageToFetch(); });
    EXPECT_EQ(source->calls, 0);
    source->SetImageFetchInterval(1500);
    EXPECT_EQ(source->GetImageFetchInterval(), 1500);
    // Destroyed without a StopFetching of the caller's: the ended thread is
    // still joined (an unjoined thread would end the program).
    source.reset();
}

TEST(ProactiveSource, PauseEndsEarlyOnStop)
{
    CountingSource source(INT_MAX);
    source.SetMaxImageCount(100);
    source.SetImageFetchInterval(60 * 60 * 1000);
    source.StartFetching();
    WaitUntil([&] { return source.GetImageCount() == 1; });
    source.StopFetching();  // an hour-long pause would hit the test time-out
    EXPECT_EQ(source.calls, 1);
}

}  // namespace
