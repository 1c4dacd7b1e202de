// Grey rows undone by blocks, any filters mixed, give the kept bytes of the
// rows the row-by-row path undoes in full, and write nothing else.
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <opencv2/core/utility.hpp>
#include "imaging/io/PngGreyRows.h"
#include "imaging/io/PngRowFilter.h"

using namespace veltrosan;
using Bytes = std::vector<unsigned char>;

namespace {

constexpr unsigned char kUntouched = 0xA5;
constexpr std::ptrdiff_t kStepRoom = 5;  // bytes between the kept rows

// A block of filtered rows laid out as the decoder inflates them, with
// random bytes, ties of the Paeth predictor and wrapping sums among them.
struct Block {
    int sampleBytes;
    uint32_t width;
    int count;
    size_t stride;
    Bytes prior, filtered;

    Block(int bytes, uint32_t w, int n, const std::vector<int>& filters, uint32_t seed)
        : sampleBytes(bytes), width(w), count(n), stride(static_cast<size_t>(w) * bytes + 1),
          prior(static_cast<size_t>(w) * bytes), filtered(n * stride + kGreyRowsRoom)
    {
        // Near the ends and the middle of a byte half the time.
        static const unsigned char edges[] = {0, 1, 2, 127, 128, 129, 253, 254, 255};
        std::minstd_rand random(seed);
        for (Bytes* b : {&prior, &filtered})
            for (unsigned char& v : *b) {
                const uint32_t r = static_cast<uint32_t>(random());
                v = r & 1 ? edges[r / 2 % 9] : static_cast<unsigned char>(r >> 16);
            }
        for (int k = 0; k < n; ++k)
            filtered[k * stride] = static_cast<unsigned char>(filters[k % filters.size()]);
    }

    // The first byte of each sample: all of an 8-bit one, a 16-bit one's high byte.
    Bytes Kept(const unsigned char* samples) const
    {
        Bytes kept(width);
        for (uint32_t i = 0; i < width; ++i)
            kept[i] = samples[static_cast<size_t>(i) * sampleBytes];
        return kept;
    }

    // Each row undone in full, one at a time, with the room the row path
    // reads and writes past a row; its kept bytes.
    std::vector<Bytes> RowByRow() const
    {
        std::vector<Bytes> rows;
        const size_t bytes = prior.size();
        Bytes above = prior, row(bytes + 8);
        above.resize(bytes + 8, 0);
        for (int k = 0; k < count; ++k) {
            EXPECT_TRUE(UnfilterPngRow(filtered[k * stride], sampleBytes, above.data(),
                                       filtered.data() + k * stride + 1, row.data(), bytes));
            std::memcpy(above.data(), row.data(), bytes);
            rows.push_back(Kept(above.data()));
        }
        return rows;
    }

    // The rows by block into a matrix whose bytes start untouched.
    bool ByBlock(Bytes& matrix) const
    {
        const std::ptrdiff_t step = width + kStepRoom;
        matrix.assign(static_cast<size_t>(step) * count, kUntouched);
        Bytes above = Kept(prior.data());
        above.resize(width + kGreyRowsRoom, 0);
        return UnfilterGreyRows(sampleBytes, above.data(), filtered.data(), width, count, matrix.data(), step);
    }
};

bool HasAvx2()
{
    return cv::checkHardwareSupport(CV_CPU_AVX2);
}

}  // namespace

// Widths around the 16-sample steps and the 32-sample plain rows, every
// block size, runs of all filters and of None and Up alone, at 8 and 16 bits.
TEST(PngGreyRows, BlocksMatchRowByRowPath)
{
    if (!HasAvx2())
        GTEST_SKIP() << "block path needs AVX2";
    std::vector<uint32_t> widths;
    for (uint32_t w = 1; w <= 18; ++w)
        widths.push_back(w);
    widths.insert(widths.end(), {31, 32, 33, 47, 63, 64, 65, 301});
    const std::vector<std::vector<int>> runs = {
        {0, 1, 2, 3, 4}, {4}, {1}, {3}, {2, 0}, {2}, {4, 2, 2, 1, 3, 0, 2}, {0, 4, 3}};
    uint32_t seed = 1;
    for (int sampleBytes : {1, 2})
        for (uint32_t width : widths)
            for (int count = 1; count <= kGreyBlockRows; ++count)
                for (const std::vector<int>& run : runs) {
                    SCOPED_TRACE(std::to_string(8 * sampleBytes) + "-bit, width " + std::to_string(width) + ", " +
                                 std::to_string(count) + " rows from filter " + std::to_string(run[0]) +
                                 " on, seed " + std::to_string(seed));
                    const Block block(sampleBytes, width, count, run, seed++);
                    const std::vector<Bytes> want = block.RowByRow();
                    Bytes matrix;
                    ASSERT_TRUE(block.ByBlock(matrix));
                    const size_t step = width + kStepRoom;
                    for (int k = 0; k < count; ++k) {
                        const auto row = matrix.begin() + static_cast<std::ptrdiff_t>(k * step);
                        const auto end = row + static_cast<std::ptrdiff_t>(width);
                        EXPECT_EQ(want[k], Bytes(row, end)) << "row " << k;
                        EXPECT_EQ(Bytes(kStepRoom, kUntouched), Bytes(end, end + kStepRoom)) << "past row " << k;
                    }
                }
}

// A filter past Paeth in any row of a block refuses the block before any
// row is written.
TEST(PngGreyRows, UnknownFilterRefusesBlock)
{
    if (!HasAvx2())
        GTEST_SKIP() << "block path needs AVX2";
    for (int filter : {5, 255})
        for (int at : {0, 7, kGreyBlockRows - 1}) {
            std::vector<int> filters(kGreyBlockRows, 4);
            filters[at] = filter;
            const Block block(2, 40, kGreyBlockRows, filters, 11);
            Bytes matrix;
            EXPECT_FALSE(block.ByBlock(matrix)) << filter << " in row " << at;
            EXPECT_EQ(Bytes(matrix.size(), kUntouched), matrix) << filter << " in row " << at;
        }
}
