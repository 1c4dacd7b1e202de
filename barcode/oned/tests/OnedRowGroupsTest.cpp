// Start renormalisation of the decode rows.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "falvex/BarcodeFormats.h"
#include "oned/KJQOnedDecoder.h"
#include "oned/tests/FragmentRowFixtures.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

// The decoder lists its start rows once per pass over the rows; an ITF
// decode makes many passes. The first rescales the start's runs to begin at
// 0; the later ones must leave them there, or the start grows pass by pass
// until it covers the first pair of digits.
TEST(OnedRowGroups, RepeatedStartListingsLeaveTheStartAsTheFirstLeftIt)
{
    struct Case {
        int zintType;
        const char* data;
        std::uint64_t format;
        int startElements;
    };
    const Case cases[] = {
        {3, "0053611912", BF_ITF, 4},
        {13, "501234567890", BF_EAN_13, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const std::vector<int> runs = onedtest::ZintModuleRuns(c.zintType, c.data);
        ASSERT_GT(runs.size(), static_cast<size_t>(c.startElements));
        // Three pixels a module and one pixel less at every bar, as ink
        // spread makes them.
        std::vector<int> widths;
        for (size_t i = 0; i < runs.size(); ++i)
            widths.push_back(3 * runs[i] + (i % 2 == 0 ? -1 : 1));
        KJQOnedDecoder decoder(nullptr, nullptr);
        decoder.mBarcodeFormat = c.format;
        decoder.ResetAllDecodeInfo(false);
        VTRef<KJQOnedRowDecoder> row = decoder.CreateRowDecoder(widths, false);
        decoder.mDecodeRows.push_back(row);
        int startIdx = -1;
        OnedUnit* start = decoder.GetFirstFreeOnedUnit(startIdx);
        start->status = OUS_START;
        start->startIdx = 0;
        start->endIdx = c.startElements - 1;
        int restIdx = -1;
        OnedUnit* rest = decoder.GetFirstFreeOnedUnit(restIdx);
        rest->status = OUS_UNDECODED;
        rest->startIdx = c.startElements;
        rest->endIdx = static_cast<int>(widths.size()) - 1;
        row->unitSet = {startIdx, restIdx};
        row->startUnitIdx = startIdx;

        const auto startRuns = [&] {
            std::vector<std::pair<int, int>> out;
            for (int i = 0; i < c.startElements; ++i)
                out.emplace_back(row->segments[static_cast<size_t>(i)].normalizedStart,
                                 row->segments[static_cast<size_t>(i)].normalizedLength);
            return out;
        };
        std::vector<int> startRows, stopRows;
        ASSERT_TRUE(decoder.GetHasStartOrEndRows(startRows, stopRows, 1));
        EXPECT_EQ(startRows, std::vector<int>{0});
        const std::vector<std::pair<int, int>> first = startRuns();
        EXPECT_EQ(first.front().first, 0);
        for (int pass = 2; pass <= 6; ++pass) {
            startRows.clear();
            ASSERT_TRUE(decoder.GetHasStartOrEndRows(startRows, stopRows, 1));
            EXPECT_EQ(startRuns(), first) << "pass " << pass;
        }
    }
}

// The start units of the rows that line up with one another: the first row
// whose start another row's start lines up with anchors the group, and
// every later row lined up with it joins, in row order. Rows whose start
// sits elsewhere (a guard found in the data) stay out. One output list
// serves all the cases, as the guard placement reuses its own.
TEST(OnedRowGroups, AlignedStartUnitsGroupAroundTheFirstLinedUpRow)
{
    const std::vector<int> runs = onedtest::ZintModuleRuns(3, "0053611912");
    ASSERT_GT(runs.size(), 24u);
    std::vector<int> widths;
    for (int r : runs)
        widths.push_back(3 * r);
    // Each case: the first segment of every row's start unit; 0 is the
    // symbol's own start.
    struct Case {
        const char* name;
        std::vector<int> startAt;
    };
    const Case cases[] = {
        {"all lined up", {0, 0, 0, 0}},
        {"first row astray", {12, 0, 0, 0}},
        {"strays between", {0, 8, 0, 16, 0}},
        {"two groups, the earlier anchor wins", {8, 0, 8, 0, 0}},
        {"a lone row at each place", {0, 8, 16}},
    };
    std::vector<OnedAlignedPtInfo> points;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KJQOnedDecoder decoder(nullptr, nullptr);
        decoder.mBarcodeFormat = BF_ITF;
        decoder.ResetAllDecodeInfo(false);
        std::vector<int> rows;
        std::vector<int> units;
        for (size_t r = 0; r < c.startAt.size(); ++r) {
            VTRef<KJQOnedRowDecoder> row = decoder.CreateRowDecoder(widths, false);
            decoder.mDecodeRows.push_back(row);
            int idx = -1;
            OnedUnit* start = decoder.GetFirstFreeOnedUnit(idx);
            start->status = OUS_START;
            start->startIdx = c.startAt[r];
            start->endIdx = c.startAt[r] + 3;
            row->startUnitIdx = idx;
            rows.push_back(static_cast<int>(r));
            units.push_back(idx);
        }
        // Expected: the first row with a later partner at its place, then
        // every later row at that place.
        std::vector<std::pair<int, int>> expected;
        for (size_t a = 0; a < c.startAt.size() && expected.empty(); ++a)
            for (size_t b = a + 1; b < c.startAt.size(); ++b)
                if (c.startAt[b] == c.startAt[a]) {
                    if (expected.empty())
                        expected.emplace_back(static_cast<int>(a), units[a]);
                    expected.emplace_back(static_cast<int>(b), units[b]);
                }

        decoder.AlignSpecialUnit(rows, OUS_START, points);
        std::vector<std::pair<int, int>> got;
        for (const OnedAlignedPtInfo& p : points)
            got.emplace_back(p.rowIndex, p.value);
        EXPECT_EQ(got, expected);
    }
}

}  // namespace
