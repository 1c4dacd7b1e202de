// The row filters undone pixel by pixel, and two or four rows at once, give
// the bytes the byte-by-byte path gives.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <opencv2/core/utility.hpp>
#include "imaging/io/PngRowFilter.h"

using namespace veltrosan;
using Bytes = std::vector<unsigned char>;

namespace {

// Room the filters may read or write past a row, and an odd start for each
// row so that no load is aligned.
constexpr size_t kRoom = 8, kSkew = 3;
constexpr int kRows = 4;
using Filters = std::array<int, kRows>;

// Rows of `bytes` bytes as the decoder lays them out: each filtered row
// after its filter byte, the next one right after it.
struct Rows {
    size_t bytes;
    Bytes prior, filtered;
    std::array<Bytes, kRows> undone;

    Rows(size_t n, const Filters& filters, uint32_t seed)
        : bytes(n), prior(kSkew + n + kRoom), filtered(kSkew + kRows * (n + 1) + kRoom)
    {
        // A few values, so that the Paeth distances tie and the sums wrap.
        static const unsigned char values[] = {0, 1, 2, 127, 128, 129, 253, 254, 255};
        uint32_t state = seed;
        auto draw = [&state]() {
            state = state * 1664525u + 1013904223u;
            return state >> 8 & 1 ? values[(state >> 12) % 9] : static_cast<unsigned char>(state >> 20);
        };
        for (Bytes* b : {&prior, &filtered})
            for (unsigned char& v : *b)
                v = draw();
        for (int k = 0; k < kRows; ++k) {
            filtered[kSkew + k * (n + 1)] = static_cast<unsigned char>(filters[k]);
            undone[k].assign(kSkew + n + kRoom, 0);
        }
    }

    const unsigned char* Filtered(int k) const { return filtered.data() + kSkew + k * (bytes + 1) + 1; }
    unsigned char* Row(int k) { return undone[k].data() + kSkew; }
    const unsigned char* Above(int k) { return k == 0 ? prior.data() + kSkew : Row(k - 1); }

    // All rows one at a time (`most` 0), or through the several-row call
    // taking at most `most` rows a call.
    bool Undo(int pixelBytes, int most)
    {
        for (int k = 0; k < kRows;) {
            if (most == 0) {
                if (!UnfilterPngRow(Filtered(k)[-1], pixelBytes, Above(k), Filtered(k), Row(k), bytes))
                    return false;
                ++k;
                continue;
            }
            unsigned char* rows[4] = {};
            const int take = std::min(most, kRows - k);
            for (int r = 0; r < take; ++r)
                rows[r] = Row(k + r);
            const int done = UnfilterPngRows(pixelBytes, Above(k), Filtered(k) - 1, rows, take, bytes);
            if (done == 0)
                return false;
            EXPECT_LE(done, take);
            k += done;
        }
        return true;
    }

    Bytes Undone() const
    {
        Bytes all;
        for (const Bytes& row : undone)
            all.insert(all.end(), row.begin() + kSkew, row.begin() + kSkew + bytes);
        return all;
    }
};

std::string Name(const Filters& filters)
{
    std::string name;
    for (int f : filters)
        name += std::to_string(f);
    return name;
}

}  // namespace

// Every run of four filters on pixels of 1 to 4 bytes, at widths from one
// pixel past the 4-byte stores and the 8-byte loads, one row at a time and
// up to one, two, three or four rows a call, against the byte-by-byte path.
TEST(PngRowFilter, PixelPathsMatchBytePath)
{
    std::vector<uint32_t> widths;
    for (uint32_t w = 1; w <= 17; ++w)
        widths.push_back(w);
    widths.insert(widths.end(), {31, 64, 301});
    uint32_t seed = 1;
    for (int pixelBytes = 1; pixelBytes <= 4; ++pixelBytes)
        for (uint32_t width : widths)
            for (int run = 0; run < 5 * 5 * 5 * 5; ++run) {
                const Filters filters = {run % 5, run / 5 % 5, run / 25 % 5, run / 125};
                SCOPED_TRACE(std::to_string(pixelBytes) + " bytes a pixel, width " + std::to_string(width) +
                             ", filters " + Name(filters));
                const size_t bytes = static_cast<size_t>(width) * pixelBytes;
                const Rows start(bytes, filters, seed++);
                Rows want = start;
                cv::setUseOptimized(false);
                ASSERT_TRUE(want.Undo(pixelBytes, 0));
                cv::setUseOptimized(true);
                for (int most = 0; most <= kRows; ++most) {
                    Rows got = start;
                    ASSERT_TRUE(got.Undo(pixelBytes, most));
                    EXPECT_EQ(want.Undone(), got.Undone()) << "at most " << most << " rows a call";
                }
            }
}

// A filter past Paeth is refused in any row, after Paeth rows too.
TEST(PngRowFilter, UnknownFilterIsRefused)
{
    for (int filter : {5, 6, 255})
        for (int at = 0; at < kRows; ++at) {
            Filters filters = {4, 4, 4, 4};
            filters[at] = filter;
            Rows rows(9, filters, 7);
            EXPECT_FALSE(rows.Undo(3, kRows)) << filter << " in row " << at;
        }
}
