// A row's one-digit EAN/UPC stretch read again on a zone whose rows repeat
// is taken from the record the thread kept only when all it is read from is
// the same: after any change it reads as on a decoder that keeps nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "api/KJQ_CodeArea.h"
#include "falvex/BarcodeFormats.h"
#include "oned/KJQOnedDecoder.h"
#include "oned/tests/FragmentRowFixtures.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// Equal in every field but the pool index.
bool SameRecord(const OnedUnit& a, const OnedUnit& b)
{
    bool same = a.startIdx == b.startIdx && a.endIdx == b.endIdx && a.score == b.score && a.status == b.status &&
                a.rowNumber == b.rowNumber && a.rowValues[0] == b.rowValues[0] && a.rowValues[1] == b.rowValues[1] &&
                a.isValid == b.isValid && a.insertOutcome == b.insertOutcome && a.lastFlag == b.lastFlag &&
                a.runId == b.runId && std::memcmp(a.flags, b.flags, sizeof a.flags) == 0 &&
                std::memcmp(a.auxValues, b.auxValues, sizeof a.auxValues) == 0 &&
                std::memcmp(a.extraFlags, b.extraFlags, sizeof a.extraFlags) == 0;
    for (int k = 0; k < OnedUnit::kCandidateSlots; ++k)
        same = same && std::memcmp(&a.candidates[k], &b.candidates[k], sizeof(OnedPattern)) == 0;
    return same;
}

// One stretch as the row extension asks for it.
struct Stretch {
    int from = 0;
    int to = 0;
    int direction = 1;
    bool rightTable = false;
    int positionCode = -1;
};

struct Read {
    bool read = false;
    OnedUnit unit;
};

Read ReadStretch(KJQOnedRowDecoder& row, const Stretch& s)
{
    ContinousOnedUnit run;
    run.positionCode = s.positionCode;
    Read out;
    out.read = row.DecodeStretch(s.from, s.to, s.direction, 1, s.rightTable, false, run, nullptr);
    if (out.read)
        out.unit = row.decoder->mUnitPool[static_cast<size_t>(run.units.front())];
    return out;
}

// A record handed out and given back, its fields no longer blank: the next
// record taken is this one.
void HandBackUsedRecord(KJQOnedDecoder& decoder)
{
    int index = -1;
    OnedUnit* unit = decoder.GetFirstFreeOnedUnit(index);
    unit->status = OUS_CHARACTER;
    unit->score = 77;
    unit->runId = 5;
    unit->flags[2] = true;
    unit->candidates[4].score = 61;
    unit->candidates[4].charIdx = 3;
    decoder.FreeOnedUnit();
}

struct Case {
    const char* name;
    // Applied before the second read, to the row, the stretch or the decoder.
    std::function<void(KJQOnedDecoder&, KJQOnedRowDecoder&, Stretch&)> change;
    bool changesRecord;  // the second read's record differs from the first
};

TEST(OnedKeptStretchStep, ChangedInputsAreReadAfresh)
{
    const std::vector<int> runs = onedtest::ZintModuleRuns(13, "590123412345");
    ASSERT_FALSE(runs.empty());
    static KJQ_CodeArea smallModules(200, 60);
    smallModules.moduleSize = 2.0f;
    const Case cases[] = {
        {"the same stretch", [](KJQOnedDecoder&, KJQOnedRowDecoder&, Stretch&) {}, false},
        {"a record handed out again",
         [](KJQOnedDecoder& d, KJQOnedRowDecoder&, Stretch&) { HandBackUsedRecord(d); }, false},
        {"a run of the digit wider",
         [](KJQOnedDecoder&, KJQOnedRowDecoder& row, Stretch& s) {
             row.segments[static_cast<size_t>(s.from + 1)].normalizedLength += 250;
         },
         true},
        {"the stretch's first run empty",
         [](KJQOnedDecoder&, KJQOnedRowDecoder& row, Stretch& s) {
             row.segments[static_cast<size_t>(s.from)].length = 0;
         },
         true},
        {"read backwards", [](KJQOnedDecoder&, KJQOnedRowDecoder&, Stretch& s) { s.direction = -1; }, true},
        {"right table", [](KJQOnedDecoder&, KJQOnedRowDecoder&, Stretch& s) { s.rightTable = true; }, true},
        {"zone of small modules",
         [](KJQOnedDecoder& d, KJQOnedRowDecoder&, Stretch&) { d.mCodeArea = &smallModules; }, true},
        {"another position code", [](KJQOnedDecoder&, KJQOnedRowDecoder&, Stretch& s) { s.positionCode = 2; },
         true},
        {"another row", [](KJQOnedDecoder&, KJQOnedRowDecoder& row, Stretch&) { row.rowNo += 7; }, true},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<int>> vectors;
        for (int v = 0; v < 3; ++v) {
            std::vector<int> widths;
            for (int r : runs)
                widths.push_back(3 * r);
            vectors.push_back(widths);
        }
        std::vector<std::pair<VTPoint_<int>, VTPoint_<int>>> ends;
        int length = 0;
        for (int w : vectors.front())
            length += w;
        for (int v = 0; v < 3; ++v)
            ends.emplace_back(VTPoint_<int>(0, 4 * v), VTPoint_<int>(length - 1, 4 * v));
        KJQOnedDecoder decoder(nullptr, nullptr);
        ASSERT_TRUE(decoder.DecodeVectorData(vectors, ends, BF_EAN_13, ~0ULL)) << c.name;
        ASSERT_FALSE(decoder.mDecodeRows.empty()) << c.name;
        KJQOnedRowDecoder& row = *decoder.mDecodeRows.front();
        // The first two digits of the left half, after the start guard.
        Stretch stretch;
        for (int index : row.unitSet)
            if (decoder.mUnitPool[static_cast<size_t>(index)].status == OUS_START)
                stretch.from = decoder.mUnitPool[static_cast<size_t>(index)].endIdx + 1;
        ASSERT_GT(stretch.from, 0) << c.name;
        stretch.to = stretch.from + 7;

        decoder.mGuardMatches.rowsRepeat = true;
        const Read first = ReadStretch(row, stretch);
        ASSERT_TRUE(first.read) << c.name;
        c.change(decoder, row, stretch);
        const Read again = ReadStretch(row, stretch);
        // Read with nothing kept, from a record handed out as the one before.
        decoder.mGuardMatches.rowsRepeat = false;
        if (std::string(c.name) == "a record handed out again")
            HandBackUsedRecord(decoder);
        const Read fresh = ReadStretch(row, stretch);
        EXPECT_EQ(again.read, fresh.read) << c.name;
        if (again.read && fresh.read) {
            EXPECT_TRUE(SameRecord(again.unit, fresh.unit)) << c.name;
        }
        EXPECT_EQ(c.changesRecord, !fresh.read || !SameRecord(first.unit, fresh.unit)) << c.name;
    }
}

}  // namespace
