/*
 * Compares the forward and backward run searches of rowruns with a plain loop that looks at one
 * pixel at a time. Each stop rule is paired with a simple predicate, and both must agree for every
 * start and limit within every generated row. The rows come from a generator with a fixed seed, so
 * each stop rule sees the same data.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "twod/pdf417/RowRuns.h"

using namespace zxing::pdf417;

namespace {

// Holds the two searches under test and the predicate that the reference loops use. Storing them
// as std::function lets stop rules of different types share one array.
struct StopKind {
    const char* name;
    std::function<int(const std::uint8_t*, int, int)> forward;
    std::function<int(const std::uint8_t*, int, int)> backward;
    std::function<bool(std::uint8_t)> stops;
};

// Stop is a type chosen at compile time, so the lambdas need no captures. The predicate passed in
// must describe the same rule as Stop, or the comparison means nothing.
template <class Stop>
StopKind kind(const char* name, std::function<bool(std::uint8_t)> stops)
{
    return {name,
            [](const std::uint8_t* row, int from, int end) { return rowruns::forwardEnd(row, from, end, Stop()); },
            [](const std::uint8_t* row, int from, int begin) { return rowruns::backwardEnd(row, from, begin, Stop()); },
            std::move(stops)};
}

// Rows of binary pixels with long and short runs, and of every value, so
// that a borrow from one byte into the next would show.
std::vector<std::vector<std::uint8_t>> rows()
{
    std::vector<std::vector<std::uint8_t>> out;
    std::mt19937 random(7);
    // Lengths 7, 8 and 9 lie around one group of eight bytes, and the longer rows add several
    // groups with and without a remainder. The empty row yields no start position.
    for (int length : {0, 1, 7, 8, 9, 23, 64, 75}) {
        std::vector<std::uint8_t> binary(static_cast<std::size_t>(length));
        std::uint8_t colour = 0;
        for (std::size_t i = 0; i < binary.size(); ++i) {
            // The colour flips with a chance of one in five, so runs average about five pixels but
            // some are much longer.
            if (random() % 5 == 0)
                colour = static_cast<std::uint8_t>(255 - colour);
            binary[i] = colour;
        }
        out.push_back(binary);
        std::vector<std::uint8_t> mixed(static_cast<std::size_t>(length));
        for (std::uint8_t& v : mixed) {
            const unsigned pick = random() % 6;
            // Two in six picks give 0, two give 255, one gives 1 and one gives any byte, so near
            // misses often stand beside real stops.
            v = pick < 2 ? 0 : pick < 4 ? 255 : pick == 4 ? 1 : static_cast<std::uint8_t>(random() % 256);
        }
        out.push_back(mixed);
    }
    // A single stop pixel at every place of a long run, next to values
    // that differ from it only in the high or the low bit.
    for (std::uint8_t background : {std::uint8_t{1}, std::uint8_t{128}, std::uint8_t{127}, std::uint8_t{254}})
        for (int at = 0; at < 20; ++at) {
            std::vector<std::uint8_t> row(20, background);
            row[static_cast<std::size_t>(at)] = 0;
            out.push_back(row);
            row[static_cast<std::size_t>(at)] = 255;
            out.push_back(row);
        }
    return out;
}

TEST(PDF417RowRuns, EndWhereAPixelByPixelWalkEnds)
{
    const StopKind kinds[] = {
        kind<rowruns::StopAtZero>("at zero", [](std::uint8_t v) { return v == 0; }),
        kind<rowruns::StopAtNonZero>("at non-zero", [](std::uint8_t v) { return v != 0; }),
        kind<rowruns::StopAtFull>("at 255", [](std::uint8_t v) { return v == 255; }),
    };
    for (const StopKind& k : kinds)
        for (const std::vector<std::uint8_t>& row : rows()) {
            const int n = static_cast<int>(row.size());
            for (int from = 0; from < n; ++from) {
                for (int end = from; end <= n; ++end) {
                    // The forward limit is exclusive, and a search that finds no stop returns end.
                    // With from equal to end the range is empty and the answer is from.
                    int walked = from;
                    while (walked < end && !k.stops(row[static_cast<std::size_t>(walked)]))
                        ++walked;
                    ASSERT_EQ(walked, k.forward(row.data(), from, end))
                        << k.name << ", forward from " << from << " to " << end << " of " << n;
                }
                for (int begin = 0; begin <= from; ++begin) {
                    // The backward limit is inclusive, so a search that finds no stop returns
                    // begin - 1. From 5 down to 0 without a stop, the answer is -1.
                    int walked = from;
                    while (walked >= begin && !k.stops(row[static_cast<std::size_t>(walked)]))
                        --walked;
                    ASSERT_EQ(walked, k.backward(row.data(), from, begin))
                        << k.name << ", backward from " << from << " to " << begin << " of " << n;
                }
            }
        }
}

}  // namespace
