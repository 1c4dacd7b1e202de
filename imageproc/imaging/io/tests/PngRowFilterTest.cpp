// The row filters undone pixel by pixel, and two rows at once, give the
// bytes the byte-by-byte path gives.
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

// Rows of `bytes` bytes as the decoder lays them out: each filtered row
// after its filter byte, the next one right after it.
struct Rows {
    size_t bytes;
    Bytes prior, filtered, row, next;

    Rows(size_t n, int filter, int nextFilter, uint32_t seed)
        : bytes(n), prior(kSkew + n + kRoom), filtered(kSkew + 2 * (n + 1) + kRoom), row(kSkew + n + kRoom),
          next(kSkew + n + kRoom)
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
        filtered[kSkew] = static_cast<unsigned char>(filter);
        filtered[kSkew + n + 1] = static_cast<unsigned char>(nextFilter);
    }

    const unsigned char* Filtered(int k) const { return filtered.data() + kSkew + k * (bytes + 1) + 1; }

    // Both rows, through the pair call or one row at a time.
    bool Undo(int pixelBytes, bool together)
    {
        const int filter = Filtered(0)[-1], nextFilter = Filtered(1)[-1];
        unsigned char* const out = row.data() + kSkew;
        unsigned char* const below = next.data() + kSkew;
        // The pair call may leave the lower row to a call of its own.
        if (together) {
            const int rows = UnfilterPngRows(filter, nextFilter, pixelBytes, prior.data() + kSkew, Filtered(0),
                                             Filtered(1), out, below, bytes);
            return rows == 2 || (rows == 1 && UnfilterPngRow(nextFilter, pixelBytes, out, Filtered(1), below, bytes));
        }
        return UnfilterPngRow(filter, pixelBytes, prior.data() + kSkew, Filtered(0), out, bytes) &&
               UnfilterPngRow(nextFilter, pixelBytes, out, Filtered(1), below, bytes);
    }

    Bytes Undone() const
    {
        Bytes both(row.begin() + kSkew, row.begin() + kSkew + bytes);
        both.insert(both.end(), next.begin() + kSkew, next.begin() + kSkew + bytes);
        return both;
    }
};

}  // namespace

// Every pair of filters on pixels of 1 to 4 bytes, at widths from one pixel
// past the 4-byte stores and the 8-byte loads, two rows together and one at
// a time, against the byte-by-byte path.
TEST(PngRowFilter, PixelPathsMatchBytePath)
{
    std::vector<uint32_t> widths;
    for (uint32_t w = 1; w <= 17; ++w)
        widths.push_back(w);
    widths.insert(widths.end(), {31, 64, 301});
    uint32_t seed = 1;
    for (int pixelBytes = 1; pixelBytes <= 4; ++pixelBytes)
        for (uint32_t width : widths)
            for (int filter = 0; filter <= 4; ++filter)
                for (int nextFilter = 0; nextFilter <= 4; ++nextFilter) {
                    SCOPED_TRACE(std::to_string(pixelBytes) + " bytes a pixel, width " + std::to_string(width) +
                                 ", filters " + std::to_string(filter) + " then " + std::to_string(nextFilter));
                    const size_t bytes = static_cast<size_t>(width) * pixelBytes;
                    const Rows start(bytes, filter, nextFilter, seed++);
                    Rows want = start;
                    cv::setUseOptimized(false);
                    ASSERT_TRUE(want.Undo(pixelBytes, false));
                    cv::setUseOptimized(true);
                    for (bool together : {false, true}) {
                        Rows got = start;
                        ASSERT_TRUE(got.Undo(pixelBytes, together));
                        EXPECT_EQ(want.Undone(), got.Undone()) << (together ? "together" : "one at a time");
                    }
                }
}

// A filter past Paeth is refused in either row.
TEST(PngRowFilter, UnknownFilterIsRefused)
{
    for (int filter : {5, 6, 255})
        for (bool first : {true, false}) {
            Rows rows(9, first ? filter : 4, first ? 4 : filter, 7);
            EXPECT_FALSE(rows.Undo(3, true)) << filter << (first ? " first" : " second");
        }
}
