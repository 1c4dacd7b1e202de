#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace veltrosan {
namespace kjq {

// The bounds of the runs of image rows a thread cut lately, kept with the
// rows' pixels. The decoders of one zone (the format judge, each attempt,
// each direction) each make their own copy of its image and cut the same
// rows again, mostly a few dozen rows apart: a row whose pixels equal a kept
// one takes its bounds instead of walking its pixels. The pixels, not the
// image, are compared.
class RecentRowBounds {
public:
    // Longer rows, or rows of more runs, are not kept: a thread's rows stay
    // within a few hundred kilobytes.
    static constexpr int kMostPixels = 2048;
    static constexpr int kMostBounds = 512;

    struct Row {
        std::vector<unsigned char> pixels;
        std::vector<int> bounds;
        bool twoValued = false;
        std::uint64_t hash = 0;
    };

    // A hash of n pixels: kept rows are compared only where it matches.
    static std::uint64_t HashOf(const unsigned char* row, int n);

    // The kept row of the n pixels at row, null where none is.
    const Row* Find(const unsigned char* row, int n, std::uint64_t hash) const;
    // The pixels kept with the count bounds of their runs, in place of the
    // oldest row of their set, unless there are too many of either.
    void Keep(const unsigned char* row, int n, std::uint64_t hash, const int* bounds, int count, bool twoValued);

private:
    static constexpr std::size_t kSets = 16;
    static constexpr std::size_t kWays = 4;

    static std::size_t SetOf(std::uint64_t hash) { return static_cast<std::size_t>(hash >> 60) % kSets; }

    std::array<Row, kSets * kWays> rows_;
    std::array<unsigned char, kSets> nextWay_{};
};

}  // namespace kjq
}  // namespace veltrosan
