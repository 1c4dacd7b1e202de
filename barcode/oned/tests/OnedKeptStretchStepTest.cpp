// A row's one-step stretch (an EAN/UPC digit, an ITF pair, an Industrial 2 of
// 5 or MSI digit) read again on a zone whose rows repeat is taken from the
// records the thread kept only when all it is read from is the same: after
// any change it reads as on a decoder that keeps nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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
    std::vector<OnedUnit> units;
};

Read ReadStretch(KJQOnedRowDecoder& row, const Stretch& s)
{
    ContinousOnedUnit run;
    run.positionCode = s.positionCode;
    Read out;
    out.read = row.DecodeStretch(s.from, s.to, s.direction, 1, s.rightTable, false, run, nullptr);
    for (int index : run.units)
        out.units.push_back(row.decoder->mUnitPool[static_cast<size_t>(index)]);
    return out;
}

bool SameReads(const Read& a, const Read& b)
{
    bool same = a.read == b.read && a.units.size() == b.units.size();
    for (size_t k = 0; same && k < a.units.size(); ++k)
        same = SameRecord(a.units[k], b.units[k]);
    return same;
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

// A symbol whose rows are read, and the runs of one step of its characters.
struct Symbol {
    const char* name;
    int zintType;
    const char* data;
    const char* options;
    std::uint64_t format;
    int stepRuns;
};

const Symbol kSymbols[] = {
    {"EAN-13", 13, "590123412345", "", BF_EAN_13, 4},
    {"ITF", 3, "1234567890", "", BF_ITF, 10},
    {"Industrial 2 of 5", 7, "123456", "", BF_INDUSTRIAL_25, 10},
    {"MSI", 47, "1234567", "--vers=1", BF_MSI_CODE, 8},
};

struct Case {
    const char* name;
    // Applied before the second read, to the row, the stretch or the decoder.
    std::function<void(KJQOnedDecoder&, KJQOnedRowDecoder&, Stretch&, const Symbol&)> change;
    // The symbols whose second read's record differs from the first: any
    // but those named here.
    std::vector<std::string> unchanged;
};

TEST(OnedKeptStretchStep, ChangedInputsAreReadAfresh)
{
    static KJQ_CodeArea smallModules(200, 60);
    smallModules.moduleSize = 2.0f;
    const std::vector<std::string> all = {"EAN-13", "ITF", "Industrial 2 of 5", "MSI"};
    const Case cases[] = {
        {"the same stretch", [](KJQOnedDecoder&, KJQOnedRowDecoder&, Stretch&, const Symbol&) {}, all},
        {"a record handed out again",
         [](KJQOnedDecoder& d, KJQOnedRowDecoder&, Stretch&, const Symbol&) { HandBackUsedRecord(d); }, all},
        {"a run of the step wider",
         [](KJQOnedDecoder&, KJQOnedRowDecoder& row, Stretch& s, const Symbol&) {
             row.segments[static_cast<size_t>(s.from + 1)].normalizedLength += 250;
         },
         {}},
        {"the step's last run wider",
         [](KJQOnedDecoder&, KJQOnedRowDecoder& row, Stretch& s, const Symbol& symbol) {
             row.segments[static_cast<size_t>(s.from + symbol.stepRuns - 1)].normalizedLength *= 3;
         },
         {}},
        {"the stretch's first run empty",
         [](KJQOnedDecoder&, KJQOnedRowDecoder& row, Stretch& s, const Symbol&) {
             row.segments[static_cast<size_t>(s.from)].length = 0;
         },
         {}},
        {"a stretch a run short of a step",
         [](KJQOnedDecoder&, KJQOnedRowDecoder&, Stretch& s, const Symbol& symbol) {
             s.to = s.from + symbol.stepRuns - 2;
         },
         {}},
        {"read backwards", [](KJQOnedDecoder&, KJQOnedRowDecoder&, Stretch& s, const Symbol&) { s.direction = -1; },
         {}},
        {"right table", [](KJQOnedDecoder&, KJQOnedRowDecoder&, Stretch& s, const Symbol&) { s.rightTable = true; },
         {}},
        {"zone of small modules",
         [](KJQOnedDecoder& d, KJQOnedRowDecoder&, Stretch&, const Symbol&) { d.mCodeArea = &smallModules; },
         {"ITF", "Industrial 2 of 5"}},
        {"another position code",
         [](KJQOnedDecoder&, KJQOnedRowDecoder&, Stretch& s, const Symbol&) { s.positionCode = 2; }, {}},
        {"another row", [](KJQOnedDecoder&, KJQOnedRowDecoder& row, Stretch&, const Symbol&) { row.rowNo += 7; }, {}},
    };
    for (const Symbol& symbol : kSymbols) {
        const std::vector<int> runs = onedtest::ZintModuleRuns(symbol.zintType, symbol.data, symbol.options);
        ASSERT_FALSE(runs.empty()) << symbol.name;
        for (const Case& c : cases) {
            const std::string where = std::string(symbol.name) + ": " + c.name;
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
            ASSERT_TRUE(decoder.DecodeVectorData(vectors, ends, symbol.format, ~0ULL)) << where;
            ASSERT_FALSE(decoder.mDecodeRows.empty()) << where;
            KJQOnedRowDecoder& row = *decoder.mDecodeRows.front();
            // The first two steps after the start guard.
            Stretch stretch;
            for (int index : row.unitSet)
                if (decoder.mUnitPool[static_cast<size_t>(index)].status == OUS_START)
                    stretch.from = decoder.mUnitPool[static_cast<size_t>(index)].endIdx + 1;
            ASSERT_GT(stretch.from, 0) << where;
            stretch.to = stretch.from + 2 * symbol.stepRuns - 1;

            decoder.mGuardMatches.rowsRepeat = true;
            const Read first = ReadStretch(row, stretch);
            ASSERT_TRUE(first.read) << where;
            c.change(decoder, row, stretch, symbol);
            const Read again = ReadStretch(row, stretch);
            // Read with nothing kept, from a record handed out as the one before.
            decoder.mGuardMatches.rowsRepeat = false;
            if (std::string(c.name) == "a record handed out again")
                HandBackUsedRecord(decoder);
            const Read fresh = ReadStretch(row, stretch);
            EXPECT_TRUE(SameReads(again, fresh)) << where;
            const bool unchanged =
                std::find(c.unchanged.begin(), c.unchanged.end(), symbol.name) != c.unchanged.end();
            EXPECT_EQ(!unchanged, !SameReads(first, fresh)) << where;
        }
    }
}

}  // namespace
