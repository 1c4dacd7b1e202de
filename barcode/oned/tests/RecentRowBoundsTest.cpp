// A thread's recent rows give back the bounds kept with pixels equal to the
// row asked for, and never those of other pixels, however little they
// differ, nor of rows pushed out since.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "oned/RecentRowBounds.h"

using namespace veltrosan::kjq;

namespace {

struct KeptRow {
    std::vector<unsigned char> pixels;
    std::vector<int> bounds;
    bool twoValued;
};

// Bars and spaces of random widths, n pixels; the bounds kept with a row are
// its own marks, distinct between rows, as the cache reads nothing of them.
KeptRow BarRow(std::mt19937& random, int n, int mark)
{
    KeptRow row;
    std::uniform_int_distribution<int> width(1, 9);
    unsigned char colour = 255;
    while (static_cast<int>(row.pixels.size()) < n) {
        row.pixels.insert(row.pixels.end(), static_cast<size_t>(width(random)), colour);
        colour = static_cast<unsigned char>(255 - colour);
    }
    row.pixels.resize(static_cast<size_t>(n));
    row.bounds = {0, mark, mark + 1, n};
    row.twoValued = mark % 2 == 0;
    return row;
}

// Whether a found row is the kept one of pixels, with its bounds.
void ExpectFoundAs(const RecentRowBounds::Row* found, const KeptRow& kept)
{
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->pixels, kept.pixels);
    EXPECT_EQ(found->bounds, kept.bounds);
    EXPECT_EQ(found->twoValued, kept.twoValued);
}

const RecentRowBounds::Row* FindRow(const RecentRowBounds& recent, const std::vector<unsigned char>& pixels)
{
    const int n = static_cast<int>(pixels.size());
    return recent.Find(pixels.data(), n, RecentRowBounds::HashOf(pixels.data(), n));
}

void KeepRow(RecentRowBounds& recent, const KeptRow& row)
{
    const int n = static_cast<int>(row.pixels.size());
    recent.Keep(row.pixels.data(), n, RecentRowBounds::HashOf(row.pixels.data(), n), row.bounds.data(),
                static_cast<int>(row.bounds.size()), row.twoValued);
}

}  // namespace

TEST(RecentRowBounds, FindsOnlyRowsOfTheSamePixels)
{
    const auto recent = std::make_unique<RecentRowBounds>();
    std::mt19937 random(7);
    // Lengths about the hash's blocks of 32 and words of 8 pixels, and the longest kept.
    const std::vector<int> lengths = {2, 7, 8, 31, 32, 33, 63, 64, 65, 100, 613, RecentRowBounds::kMostPixels};
    std::vector<KeptRow> rows;
    for (size_t k = 0; k < lengths.size(); ++k) {
        rows.push_back(BarRow(random, lengths[k], static_cast<int>(k) + 1));
        KeepRow(*recent, rows.back());
    }
    for (const KeptRow& row : rows) {
        ExpectFoundAs(FindRow(*recent, row.pixels), row);
        const int n = static_cast<int>(row.pixels.size());
        // One pixel turned at the row's first, middle and last place, and
        // the row one pixel shorter or longer.
        for (int at : {0, n / 2, n - 1}) {
            std::vector<unsigned char> turned = row.pixels;
            turned[static_cast<size_t>(at)] = static_cast<unsigned char>(255 - turned[static_cast<size_t>(at)]);
            EXPECT_EQ(FindRow(*recent, turned), nullptr) << "n " << n << " at " << at;
        }
        std::vector<unsigned char> shorter(row.pixels.begin(), row.pixels.end() - 1);
        std::vector<unsigned char> longer = row.pixels;
        longer.push_back(longer.back());
        for (const auto* other : {&shorter, &longer}) {
            const RecentRowBounds::Row* found = FindRow(*recent, *other);
            if (found != nullptr) {
                EXPECT_EQ(found->pixels, *other);
            }
        }
    }
}

TEST(RecentRowBounds, RowsPushedOutAreNotFoundAndLongRowsNotKept)
{
    const auto recent = std::make_unique<RecentRowBounds>();
    std::mt19937 random(11);
    std::vector<KeptRow> rows;
    for (int k = 0; k < 300; ++k) {
        rows.push_back(BarRow(random, 200 + k % 50, k + 1));
        KeepRow(*recent, rows.back());
    }
    // Each row found is its own, with its own bounds; the one kept last is
    // found, the first, long pushed out of its set, is not.
    for (const KeptRow& row : rows)
        if (const RecentRowBounds::Row* r = FindRow(*recent, row.pixels))
            ExpectFoundAs(r, row);
    ExpectFoundAs(FindRow(*recent, rows.back().pixels), rows.back());
    EXPECT_EQ(FindRow(*recent, rows.front().pixels), nullptr);

    const KeptRow tooLong = BarRow(random, RecentRowBounds::kMostPixels + 1, 1);
    KeepRow(*recent, tooLong);
    EXPECT_EQ(FindRow(*recent, tooLong.pixels), nullptr);
    KeptRow tooManyBounds = BarRow(random, 900, 2);
    tooManyBounds.bounds.assign(RecentRowBounds::kMostBounds + 1, 0);
    KeepRow(*recent, tooManyBounds);
    EXPECT_EQ(FindRow(*recent, tooManyBounds.pixels), nullptr);
}
