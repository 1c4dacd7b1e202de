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

}  // namespace
