// The out-of-line rows of a DataBar record against the rows a plain array
// of built rows would hold through the same writes, copies and assignments.
#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "oned/DataBarRows.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

using PlainRows = DataBarRow[DataBarRows::kCount];

bool SamePattern(const DataBarFindPattern& a, const DataBarFindPattern& b)
{
    for (int k = 0; k < 5; ++k)
        if (a.rowPositions[k] != b.rowPositions[k])
            return false;
    return a.selectedRowIndex == b.selectedRowIndex && a.startPoint == b.startPoint && a.endPoint == b.endPoint &&
           a.startPosition == b.startPosition && a.endPosition == b.endPosition;
}

void ExpectSameRows(const DataBarRows& rows, const PlainRows& plain, const char* what)
{
    for (int r = 0; r < DataBarRows::kCount; ++r) {
        const DataBarRow& a = rows[r];
        const DataBarRow& b = plain[r];
        EXPECT_EQ(a.flags[0], b.flags[0]) << what << " row " << r;
        EXPECT_EQ(a.flags[1], b.flags[1]) << what << " row " << r;
        EXPECT_EQ(a.count, b.count) << what << " row " << r;
        EXPECT_EQ(a.startPercent, b.startPercent) << what << " row " << r;
        EXPECT_EQ(a.endPercent, b.endPercent) << what << " row " << r;
        for (int p = 0; p < 11; ++p)
            EXPECT_TRUE(SamePattern(a.patterns[p], b.patterns[p])) << what << " row " << r << " pattern " << p;
    }
}

// Writes one row the way the classifier and the decoders do.
void WriteRow(DataBarRow& row, int seed)
{
    row.flags[seed % 2] = true;
    row.count = static_cast<std::uint8_t>(1 + seed % 11);
    row.startPercent = static_cast<std::uint8_t>(seed);
    row.endPercent = static_cast<std::uint8_t>(seed + 7);
    DataBarFindPattern& p = row.patterns[seed % 11];
    p.rowPositions[seed % 5] = static_cast<std::uint8_t>(seed + 1);
    p.selectedRowIndex = static_cast<std::uint8_t>(seed % 5);
    p.startPoint = VTPoint_<int>(seed, 2 * seed);
    p.endPoint = VTPoint_<int>(3 * seed, seed + 4);
    p.startPosition = seed + 5;
    p.endPosition = seed + 9;
}

struct Record {
    DataBarRows rows;
    PlainRows plain;

    void Write(int r, int seed)
    {
        WriteRow(rows[r], seed);
        WriteRow(plain[r], seed);
    }
    void AssignFrom(const Record& other)
    {
        rows = other.rows;
        std::copy(std::begin(other.plain), std::end(other.plain), std::begin(plain));
    }
};

struct Case {
    const char* what;
    std::vector<std::pair<int, int>> sourceWrites;  // row, seed
    std::vector<std::pair<int, int>> targetWrites;  // before the assignment
};

}  // namespace

TEST(DataBarRows, CopiesAndAssignmentsKeepTheRowsAnArrayWould)
{
    const Case cases[] = {
        {"both unwritten", {}, {}},
        {"written source, unwritten target", {{0, 3}, {10, 41}}, {}},
        {"unwritten source, written target", {}, {{2, 9}, {5, 17}}},
        {"both written", {{1, 5}, {4, 22}}, {{1, 30}, {7, 12}}},
    };
    for (const Case& c : cases) {
        Record source;
        for (const auto& w : c.sourceWrites)
            source.Write(w.first, w.second);
        ExpectSameRows(source.rows, source.plain, c.what);

        const DataBarRows copy(source.rows);
        ExpectSameRows(copy, source.plain, c.what);

        Record target;
        for (const auto& w : c.targetWrites)
            target.Write(w.first, w.second);
        // A row reference taken before the assignment stays the row's; only
        // a written target has one to take without writing it.
        const DataBarRow* held = c.targetWrites.empty() ? nullptr : &target.rows[3];
        target.AssignFrom(source);
        ExpectSameRows(target.rows, target.plain, c.what);
        if (held) {
            EXPECT_EQ(held, &target.rows[3]) << c.what;
        }

        // Writes to the assigned record leave its source and the copy alone.
        target.Write(0, 60);
        ExpectSameRows(target.rows, target.plain, c.what);
        ExpectSameRows(source.rows, source.plain, c.what);
        ExpectSameRows(copy, source.plain, c.what);
    }
}
