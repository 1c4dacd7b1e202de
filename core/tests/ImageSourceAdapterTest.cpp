#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "ostrune/FileImageTag.h"
#include "ostrune/ImageSourceAdapter.h"

using namespace veltrosan::basic_structures;

namespace {

// A source the test feeds by hand.
class ManualSource : public CImageSourceAdapter {
public:
    bool HasNextImageToFetch() const override { return false; }
    using CImageSourceAdapter::AddImageToBuffer;
};

// A 2x2 gray image needs no conversion, so GetImage hands back the buffered object.
std::unique_ptr<CImageData> Tagged(int id)
{
    const unsigned char pixels[4] = {1, 2, 3, 4};
    CFileImageTag tag("frame", 0, 1);
    tag.SetImageId(id);
    return std::make_unique<CImageData>(4, pixels, 2, 2, 2, IPF_GRAYSCALE, 0, &tag);
}

int IdOf(const CImageData* image)
{
    return image && image->GetImageTag() ? image->GetImageTag()->GetImageId() : -1;
}

void Add(ManualSource& source, int id)
{
    source.AddImageToBuffer(Tagged(id).release(), false);
}

std::vector<int> Drain(ManualSource& source)
{
    std::vector<int> ids;
    while (!source.IsBufferEmpty()) {
        std::unique_ptr<CImageData> image(source.GetImage());
        ids.push_back(IdOf(image.get()));
    }
    return ids;
}

TEST(ImageSourceAdapter, DefaultsHoldOneImageAndDropTheOldest)
{
    ManualSource source;
    EXPECT_EQ(source.GetMaxImageCount(), 1);
    EXPECT_EQ(source.GetBufferOverflowProtectionMode(), BOPM_DROP_OLDEST);
    EXPECT_EQ(source.GetColourChannelUsageType(), CCUT_UNSET);
    Add(source, 1);  // not fetching yet: dropped
    EXPECT_TRUE(source.IsBufferEmpty());
    source.StartFetching();
    Add(source, 1);
    Add(source, 2);
    EXPECT_EQ(source.GetImageCount(), 1);
    EXPECT_TRUE(source.HasImage(2));
    EXPECT_FALSE(source.HasImage(1));
    EXPECT_EQ(Drain(source), (std::vector<int>{2}));
    EXPECT_EQ(source.GetImage(), nullptr);

    source.SetMaxImageCount(0);
    Add(source, 3);
    EXPECT_TRUE(source.IsBufferEmpty());

    // A copied image stays the caller's.
    source.SetMaxImageCount(1);
    std::unique_ptr<CImageData> mine = Tagged(4);
    source.AddImageToBuffer(mine.get(), true);
    EXPECT_TRUE(source.HasImage(4));
    std::unique_ptr<CImageData> copy(source.GetImage());
    EXPECT_NE(copy.get(), mine.get());
    EXPECT_EQ(IdOf(copy.get()), 4);
}

TEST(ImageSourceAdapter, ChosenImageIsReturnedNext)
{
    ManualSource source;
    source.StartFetching();
    source.SetMaxImageCount(4);
    for (int id = 1; id <= 4; ++id)
        Add(source, id);
    EXPECT_FALSE(source.SetNextImageToReturn(9, false));
    EXPECT_TRUE(source.SetNextImageToReturn(3, false));
    EXPECT_EQ(Drain(source), (std::vector<int>{3, 1, 2, 4}));

    source.ClearBuffer();
    for (int id = 1; id <= 4; ++id)
        Add(source, id);
    EXPECT_EQ(Drain(source), (std::vector<int>{1, 2, 3, 4}));

    std::unique_ptr<CImageData> untagged = std::make_unique<CImageData>();
    source.AddImageToBuffer(untagged.release(), false);
    EXPECT_FALSE(source.HasImage(-1));
    EXPECT_FALSE(source.SetNextImageToReturn(-1, true));
}

TEST(ImageSourceAdapter, DropOldestSparesTheKeptImage)
{
    ManualSource source;
    source.StartFetching();
    Add(source, 1);
    ASSERT_TRUE(source.SetNextImageToReturn(1, true));
    Add(source, 2);
    Add(source, 3);
    EXPECT_EQ(Drain(source), (std::vector<int>{1}));
    Add(source, 4);  // GetImage released the kept image
    EXPECT_EQ(Drain(source), (std::vector<int>{4}));

    source.SetMaxImageCount(3);
    for (int id = 1; id <= 3; ++id)
        Add(source, id);
    ASSERT_TRUE(source.SetNextImageToReturn(2, true));  // 2, 1, 3
    Add(source, 4);                                     // 1 goes, 2 stays in front
    EXPECT_EQ(Drain(source), (std::vector<int>{2, 3, 4}));
}

TEST(ImageSourceAdapter, LoweringTheMaximumKeepsTheOldest)
{
    ManualSource source;
    source.StartFetching();
    source.SetMaxImageCount(4);
    for (int id = 1; id <= 4; ++id)
        Add(source, id);
    source.SetMaxImageCount(2);
    EXPECT_EQ(source.GetMaxImageCount(), 2);
    EXPECT_EQ(Drain(source), (std::vector<int>{1, 2}));

    // A negative maximum would lift the limit: refused.
    source.SetMaxImageCount(-1);
    EXPECT_EQ(source.GetMaxImageCount(), 2);
    for (int id = 1; id <= 5; ++id)
        Add(source, id);
    EXPECT_EQ(source.GetImageCount(), 2);
    EXPECT_EQ(Drain(source), (std::vector<int>{4, 5}));
}

TEST(ImageSourceAdapter, WaitForRoomBlocksTheProducerUntilAnImageIsTaken)
{
    ManualSource source;
    source.SetBufferOverflowProtectionMode(BOPM_WAIT_FOR_ROOM);
    source.StartFetching();
    Add(source, 1);
    std::atomic<bool> added{false};
    std::thread producer([&] {
        Add(source, 2);
        added = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(added.load());
    EXPECT_EQ(source.GetImageCount(), 1);
    std::unique_ptr<CImageData> first(source.GetImage());
    EXPECT_EQ(IdOf(first.get()), 1);
    producer.join();
    EXPECT_TRUE(added.load());
    EXPECT_EQ(Drain(source), (std::vector<int>{2}));
}

TEST(ImageSourceAdapter, StopFetchingReleasesAWaitingProducer)
{
    ManualSource source;
    source.SetBufferOverflowProtectionMode(BOPM_WAIT_FOR_ROOM);
    source.StartFetching();
    Add(source, 1);
    std::thread producer([&] { Add(source, 2); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    source.StopFetching();
    producer.join();  // returns: its image was dropped
    EXPECT_EQ(Drain(source), (std::vector<int>{1}));
}

TEST(ImageSourceAdapter, ConcurrentProducersLoseNoImage)
{
    ManualSource source;
    source.SetBufferOverflowProtectionMode(BOPM_WAIT_FOR_ROOM);
    source.SetMaxImageCount(2);
    source.StartFetching();
    constexpr int kProducers = 4;
    constexpr int kEach = 50;
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&source, p] {
            for (int i = 0; i < kEach; ++i)
                Add(source, p * 1000 + i);
        });
    std::set<int> seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (seen.size() < kProducers * kEach && std::chrono::steady_clock::now() < deadline) {
        std::unique_ptr<CImageData> image(source.GetImage());
        if (image)
            EXPECT_TRUE(seen.insert(IdOf(image.get())).second);
        else
            std::this_thread::yield();
        EXPECT_LE(source.GetImageCount(), 2);
    }
    source.StopFetching();
    for (std::thread& t : producers)
        t.join();
    EXPECT_EQ(seen.size(), static_cast<size_t>(kProducers * kEach));
}

TEST(ImageSourceAdapter, GetImageConvertsForTheChannelUsage)
{
    ManualSource source;
    source.StartFetching();
    // Two padded B,G,R pixels per row: blue 10, green 20, red 30.
    const unsigned char bgr[] = {10, 20, 30, 10, 20, 30, 0, 0, 10, 20, 30, 10, 20, 30, 0, 0};
    CImageData colour(16, bgr, 2, 2, 8, IPF_BGR24);
    source.SetColourChannelUsageType(CCUT_R_CHANNEL_ONLY);
    source.AddImageToBuffer(&colour, true);
    std::unique_ptr<CImageData> red(source.GetImage());
    ASSERT_TRUE(red);
    EXPECT_EQ(red->GetImagePixelFormat(), IPF_GRAYSCALE);
    EXPECT_EQ(red->GetStride(), 2);
    EXPECT_EQ(red->GetBytes()[3], 30);

    // A buffer shorter than its rows is dropped, not handed on unconverted.
    CImageData truncated(8, bgr, 2, 2, 8, IPF_BGR24);
    source.AddImageToBuffer(&truncated, true);
    EXPECT_EQ(source.GetImage(), nullptr);
    EXPECT_TRUE(source.IsBufferEmpty());
}

}  // namespace
