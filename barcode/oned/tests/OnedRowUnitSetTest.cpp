// The row's unit set under placement sequences, and the EAN/UPC guard
// pairing and middle-guard search on zint's module runs.
#include <gtest/gtest.h>

#include "falvex/BarcodeFormats.h"
#include "oned/tests/FragmentRowFixtures.h"
#include "oned/tests/OnedTestDecoder.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

struct Placement {
    int status;
    int first;
    int last;
    int score;
    // The expected return value of the insertion. False covers two outcomes: a unit that is
    // refused, and one identical to an entry already in the set, which adds nothing to the list
    // but may still pass its score on to that entry.
    bool placed;
};

// An entry of a row's set, copied out so that two sets can be compared by value. The score is not
// part of it: two sets that differ only in scores compare equal, which is why scores are checked
// separately where they matter.
struct Entry {
    int status;
    int first;
    int last;
    bool operator==(const Entry& o) const { return status == o.status && first == o.first && last == o.last; }
};

std::ostream& operator<<(std::ostream& os, const Entry& e)
{
    return os << "{0x" << std::hex << e.status << std::dec << " " << e.first << ".." << e.last << "}";
}

// A row of count runs of 3 pixels each, bar first.
VTRef<KJQOnedRowDecoder> PlainRow(KJQOnedDecoder& decoder, int count)
{
    // For a count of 30 the row is 90 pixels long, so its end points are x = 0 and x = 89. A new
    // row's set is one undecoded gap over all its segments, here 0..29, and the placements then
    // cut pieces out of that gap.
    std::vector<VT_BinaryImageProbeLine::SegmentInfo> segments;
    int length = 0;
    KJQOnedDecoderBase::RowToSegments(std::vector<int>(static_cast<size_t>(count), 3), segments, length);
    const VTPoint_<int> pts[2] = {{0, 0}, {length - 1, 0}};
    return VTRef<KJQOnedRowDecoder>(new KJQOnedRowDecoder(&decoder, pts, segments));
}

// A row's set holds indexes into the decoder's unit pool, not the units themselves, so the decoder
// passed here must be the one the row was made with. Reading through the pool also shows changes
// made to a record after it was placed.
std::vector<Entry> Entries(const KJQOnedDecoder& decoder, const KJQOnedRowDecoder& row)
{
    std::vector<Entry> out;
    for (int idx : row.unitSet) {
        const OnedUnit& u = decoder.mUnitPool[static_cast<size_t>(idx)];
        out.push_back({u.status, u.startIdx, u.endIdx});
    }
    return out;
}

// Short names for the statuses in the placement tables.
constexpr int S = OUS_START, E = OUS_STOP, C = OUS_CHARACTER, M = OUS_MIDDLE, B = OUS_ITF_BAR_DIGIT,
              W = OUS_ITF_SPACE_DIGIT, G = OUS_UNDECODED;

// A free record of the decoder's written with p's status, range and score.
OnedUnit& TakeUnit(KJQOnedDecoder& decoder, const Placement& p, int& index)
{
    // The index handed back is what a row's set stores, so callers need it as well as the record.
    // Only four fields are written here; a caller that needs candidate data must set it on the
    // returned record before placing the unit.
    OnedUnit& unit = *decoder.GetFirstFreeOnedUnit(index);
    unit.status = p.status;
    unit.startIdx = p.first;
    unit.endIdx = p.last;
    unit.score = p.score;
    return unit;
}

// Ordered and gap-free from the first entry on; the two digits of an
// Interleaved 2 of 5 pair share their segments.
bool IsPartition(const std::vector<Entry>& entries)
{
    // Starts at the second entry, so an empty set or a single entry passes. Neither end is tied to
    // the row's ends, because a start guard in mid-row cuts off what lies before it. An empty gap
    // such as 6..5 between 0..5 and 6..23 would pass too, so the exact expected lists are what
    // rule that out.
    for (size_t i = 1; i < entries.size(); ++i) {
        const Entry& a = entries[i - 1];
        const Entry& b = entries[i];
        // The shared range is accepted only with the bar digit first. A space digit followed by
        // its bar digit falls through to the adjacency test and fails it, so the order within a
        // pair is checked as well.
        const bool pair = a.status == OUS_ITF_BAR_DIGIT && b.status == OUS_ITF_SPACE_DIGIT && a.first == b.first &&
                          a.last == b.last;
        if (!pair && b.first != a.last + 1)
            return false;
    }
    return true;
}

// Each case places its units one after another in a fresh 30-segment row. The partition is checked
// after every placement, refused ones included, and the whole set is compared at the end.
TEST(OnedRowUnitSet, PlacementSequencesKeepAnOrderedGapFreePartition)
{
    struct Case {
        const char* name;
        std::vector<Placement> placements;
        std::vector<Entry> expected;
        // Needed because entries compare without scores. The sentinel is negative because 0 is
        // itself an expected score: an entry that holds 0 must not take the 90 of an identical
        // unit offered later.
        int checkedScore;  // score of the first character entry, -1 unchecked
    };
    // In the first case the start at 5..8 falls in the gap 4..9: everything before 5 goes, the
    // character at 2..3 included, and 9..9 stays as a gap. The stop at 20..22 likewise drops
    // 23..29, so the final set runs from 5 to 22 and not from 0 to 29. In the second case 4..6
    // lies wholly inside a gap and scores more than the first start, yet it is refused, since a
    // row takes one start and one stop.
    const std::vector<Case> cases = {
        {"start and stop in mid-gap drop what lies beyond them",
         {{C, 2, 3, 50, true}, {C, 10, 15, 60, true}, {S, 5, 8, 80, true}, {E, 20, 22, 80, true}},
         {{S, 5, 8}, {G, 9, 9}, {C, 10, 15}, {G, 16, 19}, {E, 20, 22}},
         -1},
        {"a second start or stop is refused",
         {{S, 0, 2, 80, true}, {S, 4, 6, 90, false}, {E, 27, 29, 80, true}, {E, 20, 22, 90, false}},
         {{S, 0, 2}, {G, 3, 26}, {E, 27, 29}},
         -1},
        {"an identical character keeps one entry with the later score",
         {{C, 4, 9, 70, true}, {C, 4, 9, 90, false}},
         {{G, 0, 3}, {C, 4, 9}, {G, 10, 29}},
         90},
        {"an identical character over a zero score leaves it zero",
         {{C, 4, 9, 0, true}, {C, 4, 9, 90, false}},
         {{G, 0, 3}, {C, 4, 9}, {G, 10, 29}},
         0},
        {"a space digit follows its bar digit once",
         {{B, 4, 13, 70, true}, {W, 4, 13, 70, true}, {W, 4, 13, 70, false}, {B, 4, 13, 70, false}},
         {{G, 0, 3}, {B, 4, 13}, {W, 4, 13}, {G, 14, 29}},
         -1},
        {"a bar digit goes before a space digit placed first",
         {{W, 0, 9, 70, true}, {B, 0, 9, 70, true}, {B, 0, 9, 70, false}},
         {{B, 0, 9}, {W, 0, 9}, {G, 10, 29}},
         -1},
        {"another status over exactly an entry replaces it",
         {{C, 10, 14, 40, true}, {M, 10, 14, 90, true}},
         {{G, 0, 9}, {M, 10, 14}, {G, 15, 29}},
         -1},
        {"units across two entries or inside a decoded one are refused",
         {{C, 10, 14, 40, true}, {C, 8, 11, 90, false}, {C, 11, 12, 90, false}, {C, 0, 29, 90, false}},
         {{G, 0, 9}, {C, 10, 14}, {G, 15, 29}},
         -1},
        {"units at both ends of a gap leave no empty gap",
         {{C, 0, 5, 40, true}, {C, 24, 29, 40, true}, {C, 6, 23, 40, true}},
         {{C, 0, 5}, {C, 6, 23}, {C, 24, 29}},
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KJQOnedDecoder decoder(nullptr, nullptr);
        VTRef<KJQOnedRowDecoder> row = PlainRow(decoder, 30);
        for (const Placement& p : c.placements) {
            int index = -1;
            TakeUnit(decoder, p, index);
            // The answer, the recorded outcome and the state of the set are three separate
            // promises, so each is checked for each placement. Every placement takes its own
            // record, so a later step cannot overwrite the outcome of an earlier one.
            EXPECT_EQ(row->InsertOnedUnitToCurDecodeUnitSet(&decoder, index, 0), p.placed)
                << p.status << " " << p.first << ".." << p.last;
            // The outcome is written to the unit's own record, also when the unit is not placed: 1
            // for placed, 2 for not placed. An identical unit counts as not placed even where its
            // score was passed on.
            EXPECT_EQ(decoder.mUnitPool[static_cast<size_t>(index)].insertOutcome, p.placed ? 1 : 2);
            EXPECT_TRUE(IsPartition(Entries(decoder, *row)));
        }
        EXPECT_EQ(Entries(decoder, *row), c.expected);
        if (c.checkedScore < 0)
            continue;
        // The scored cases end with a single character entry, so looking at every character in the
        // set checks just that one. It is looked up through the set because the surviving entry
        // may be the record of the first placement and not of the last.
        for (int idx : row->unitSet) {
            const OnedUnit& u = decoder.mUnitPool[static_cast<size_t>(idx)];
            if (u.status == OUS_CHARACTER) {
                EXPECT_EQ(u.score, c.checkedScore);
            }
        }
    }
}

// A unit over the range of the one placed before it, sought from the entry
// where that one was found (from the set's start while none was): the set,
// the outcomes and the answers come out as seeking it from the set's start.
TEST(OnedRowUnitSet, SecondUnitOverARangeSoughtFromTheFirstsEntry)
{
    // The units in before are placed plainly and must all succeed. First and second then cover the
    // same range, and it is their search that is compared between the two rows.
    struct Case {
        const char* name;
        std::vector<Placement> before;
        Placement first, second;
    };
    // The cases cover the ways the first unit can change the list ahead of the second. After a bar
    // digit at 10..19 the gap 4..29 has become 4..9, the digit and 20..29, and the space digit
    // must land right behind the digit. With the space digit first, the bar digit must go in front
    // of it, so a search that began past the found entry would miss its place. A refused first
    // unit gives no entry to start from.
    const std::vector<Case> cases = {
        {"a pair inside a gap", {{C, 0, 3, 70, true}}, {B, 10, 19, 70, true}, {W, 10, 19, 70, true}},
        {"a pair at a gap's head", {{B, 0, 9, 70, true}, {W, 0, 9, 70, true}}, {B, 10, 19, 70, true},
         {W, 10, 19, 70, true}},
        {"a pair filling a gap", {{C, 0, 3, 70, true}, {C, 14, 29, 70, true}}, {B, 4, 13, 70, true},
         {W, 4, 13, 70, true}},
        {"a space digit first", {{C, 20, 29, 70, true}}, {W, 5, 14, 70, true}, {B, 5, 14, 70, true}},
        {"a pair whose bar digit is placed", {{B, 10, 19, 70, true}}, {B, 10, 19, 70, false}, {W, 10, 19, 70, true}},
        {"a pair whose space digit is placed", {{B, 10, 19, 70, true}, {W, 10, 19, 70, true}},
         {W, 10, 19, 70, false}, {B, 10, 19, 70, false}},
        {"the same digit twice", {}, {B, 10, 19, 70, true}, {B, 10, 19, 70, false}},
        {"a pair across two entries", {{C, 12, 15, 70, true}}, {B, 10, 19, 70, false}, {W, 10, 19, 70, false}},
        {"another status over a placed character", {{C, 10, 14, 70, true}}, {M, 10, 14, 90, true},
         {C, 10, 14, 70, true}},
        {"a character over a decoded one", {{C, 0, 3, 70, true}, {C, 4, 7, 70, true}}, {C, 4, 7, 80, false},
         {M, 4, 7, 90, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two decoders get the same takes and placements in the same order; they differ only in
        // where the search for each unit begins. Whatever differs between their rows afterwards
        // comes from that starting point.
        KJQOnedDecoder carried(nullptr, nullptr), fresh(nullptr, nullptr);
        VTRef<KJQOnedRowDecoder> carriedRow = PlainRow(carried, 30);
        VTRef<KJQOnedRowDecoder> freshRow = PlainRow(fresh, 30);
        for (const Placement& p : c.before) {
            int index = -1;
            // One index variable serves both decoders here, so each unit is placed before the next
            // take overwrites it.
            TakeUnit(carried, p, index);
            ASSERT_TRUE(carriedRow->InsertOnedUnitToCurDecodeUnitSet(&carried, index, 0));
            TakeUnit(fresh, p, index);
            ASSERT_TRUE(freshRow->InsertOnedUnitToCurDecodeUnitSet(&fresh, index, 0));
        }
        // Zero is the set's start. It stays in force for the second unit when the first was not
        // placed, as with a bar digit that is already in the set.
        int from = 0;
        for (const Placement& p : {c.first, c.second}) {
            int index = -1;
            // The second take overwrites the index of the first, and the value is then used for
            // both decoders. That works because both pools have handed out records in step; an
            // extra take or free on one side alone would make the index point at the wrong unit.
            TakeUnit(carried, p, index);
            TakeUnit(fresh, p, index);
            const int found = carriedRow->PlaceInSetFrom(&carried, index, from);
            EXPECT_EQ(found >= 0, p.placed);
            // A negative answer means not placed and is no position, so it must not become the
            // next starting point.
            if (found >= 0)
                from = found;
            EXPECT_EQ(freshRow->InsertOnedUnitToCurDecodeUnitSet(&fresh, index, 0), p.placed);
            EXPECT_EQ(carried.mUnitPool[static_cast<size_t>(index)].insertOutcome,
                      fresh.mUnitPool[static_cast<size_t>(index)].insertOutcome);
            EXPECT_EQ(Entries(carried, *carriedRow), Entries(fresh, *freshRow));
            EXPECT_TRUE(IsPartition(Entries(carried, *carriedRow)));
        }
    }
}

// What a row reads of the entries of its set: range and status, and of a gap
// also its score and its first candidate's element count.
std::vector<std::vector<int>> ReadEntries(const KJQOnedDecoder& decoder, const KJQOnedRowDecoder& row)
{
    // Five numbers an entry. For a decoded entry the last two are fixed at 0, so only gaps are
    // compared by score and element count: those are the records where a remainder could carry
    // over something different when it keeps the old record than when it gets a new one.
    std::vector<std::vector<int>> out;
    for (int idx : row.unitSet) {
        const OnedUnit& u = decoder.mUnitPool[static_cast<size_t>(idx)];
        const bool gap = u.status == OUS_UNDECODED;
        out.push_back({u.status, u.startIdx, u.endIdx, gap ? u.score : 0, gap ? u.candidates[0].elementCount : 0});
    }
    return out;
}

// The rest of a gap whose head a unit takes stays in the gap's record, but
// takes a new one while a freed record waits: the row reads the same of both.
TEST(OnedRowUnitSet, RestOfAGapReadsTheSameInItsOwnRecordAsInANewOne)
{
    struct Case {
        const char* name;
        std::vector<Placement> placements;
    };
    const std::vector<Case> cases = {
        {"characters from the left", {{C, 0, 3, 70, true}, {C, 4, 7, 70, true}, {C, 8, 11, 70, true}}},
        {"a middle guard between characters", {{C, 0, 3, 70, true}, {M, 4, 8, 90, true}, {C, 9, 12, 70, true}}},
        {"guards, then characters after the start",
         {{S, 0, 2, 80, true}, {E, 27, 29, 80, true}, {C, 3, 6, 70, true}, {C, 7, 26, 70, true}}},
        {"Interleaved 2 of 5 pairs", {{B, 0, 9, 70, true}, {W, 0, 9, 70, true}, {B, 10, 19, 70, true}}},
        {"from both ends", {{C, 26, 29, 70, true}, {C, 0, 3, 70, true}, {C, 22, 25, 70, true}, {C, 4, 7, 70, true}}},
        // An undecoded unit placed as a gap carries a score and a candidate.
        {"a scored undecoded stretch", {{G, 0, 9, 50, true}, {C, 0, 3, 70, true}, {C, 4, 7, 70, true}}},
    };
    // Places one unit, with or without a freed record waiting. Undecoded units get 5 elements in
    // their first candidate and all others 4, so a gap that wrongly took over a character's
    // candidate would show in the comparison.
    const auto place = [](KJQOnedDecoder& decoder, KJQOnedRowDecoder& row, const Placement& p, bool freedWaits) {
        int index = -1;
        TakeUnit(decoder, p, index).candidates[0].elementCount = p.status == OUS_UNDECODED ? 5 : 4;
        // The spare is taken and freed after p's own unit is written and before it is placed. Done
        // earlier, the freed record could be the one handed out for p, and none would be waiting
        // when the gap is split.
        if (freedWaits) {
            int spare = -1;
            decoder.GetFirstFreeOnedUnit(spare);
            decoder.FreeOnedUnit();
        }
        return row.InsertOnedUnitToCurDecodeUnitSet(&decoder, index, 0);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KJQOnedDecoder own(nullptr, nullptr), fresh(nullptr, nullptr);
        VTRef<KJQOnedRowDecoder> ownRow = PlainRow(own, 30);
        VTRef<KJQOnedRowDecoder> freshRow = PlainRow(fresh, 30);
        // Both rows are compared after each step and not only at the end, because a later unit may
        // fill a remainder completely and hide a difference in it. In the first case the
        // remainders are 4..29, 8..29 and 12..29.
        for (const Placement& p : c.placements) {
            EXPECT_EQ(place(own, *ownRow, p, false), p.placed) << p.status << " " << p.first << ".." << p.last;
            EXPECT_EQ(place(fresh, *freshRow, p, true), p.placed) << p.status << " " << p.first << ".." << p.last;
            EXPECT_EQ(ReadEntries(own, *ownRow), ReadEntries(fresh, *freshRow))
                << p.status << " " << p.first << ".." << p.last;
        }
        // Some rest of a gap did stay in its own record.
        EXPECT_LT(own.mUsedUnitCount, fresh.mUsedUnitCount);
    }
}

TEST(OnedRowUnitSet, ConflictIndexSearchWalksToTheCoveringEntry)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    VTRef<KJQOnedRowDecoder> row = PlainRow(decoder, 30);
    // Five characters of six segments fill the row without a gap, so entry k covers 6k..6k+5 and
    // the expected indexes can be worked out by hand. The last one is 24..29.
    for (int first : {0, 6, 12, 18, 24}) {
        int index = -1;
        OnedUnit* unit = decoder.GetFirstFreeOnedUnit(index);
        unit->status = OUS_CHARACTER;
        unit->startIdx = first;
        unit->endIdx = first + 5;
        ASSERT_TRUE(row->InsertOnedUnitToCurDecodeUnitSet(&decoder, index, 0));
    }
    // The probe is a loose record outside the pool and the set, with only its range filled in.
    // Going forward, its end at 20 is sought; going backward, its start at 7.
    OnedUnit probe;
    probe.startIdx = 7;
    probe.endIdx = 20;
    struct Case {
        int pos;
        bool backward;
        int tolerance;
        int expected;
    };
    // Forward from 0 the ends are 5, 11, 17 and 23, so 20 is reached at entry 3, or at entry 2
    // with a tolerance of 3. Backward from 4 the starts are 24, 18, 12 and 6, and 6 is the first
    // not above 7. With a tolerance of -10 even the last end counts as 19, so the search runs out
    // at entry 4. A returned index is therefore no proof that the entry covers the probe.
    const Case cases[] = {
        {0, false, 0, 3},   // entry 3 (18..23) is the first to reach 20
        {0, false, 3, 2},   // 12..17 + 3 reaches it
        {4, true, 0, 1},    // entry 1 (6..11) is the first to begin by 7
        {0, true, 0, 0},    // no step possible: pos itself
        {3, false, -10, 4}, // the walk leaves the list: the last index looked at
    };
    for (const Case& c : cases)
        EXPECT_EQ(row->GetConflitUnitBeginEndIdx(&decoder, c.pos, c.backward, row->unitSet, probe, c.tolerance),
                  c.expected)
            << c.pos << " " << c.backward << " " << c.tolerance;
}

// Segments of zint's EAN-13 runs at 3 pixels a module, start guard first.
VTRef<KJQOnedRowDecoder> EanRow(KJQOnedDecoder& decoder, const std::vector<int>& runs)
{
    // Scaling every run by the same factor keeps the widths exact multiples of a module, so a
    // guard that fails to match in these tests fails because of its place or its window and not
    // because of noise. A run list made by the caller, with runs removed or altered, is scaled in
    // the same way.
    std::vector<int> pixels;
    for (int r : runs)
        pixels.push_back(3 * r);
    std::vector<VT_BinaryImageProbeLine::SegmentInfo> segments;
    int length = 0;
    KJQOnedDecoderBase::RowToSegments(pixels, segments, length);
    const VTPoint_<int> pts[2] = {{0, 1}, {length - 1, 1}};
    return VTRef<KJQOnedRowDecoder>(new KJQOnedRowDecoder(&decoder, pts, segments));
}

TEST(OnedRowUnitSet, EanGuardsPairOnlyAtTheSymbolsSegmentDistance)
{
    // The 59 runs are 3 for the start guard, 24 for six left digits, 5 for the middle guard, 24
    // for six right digits and 3 for the stop guard. Segment numbers in the tests below follow
    // from that: the middle guard is 27..31, the right half begins at 32 and the stop guard is
    // 56..58.
    const std::vector<int> runs = onedtest::ZintModuleRuns(13, "590123412345");
    ASSERT_EQ(runs.size(), 59u);
    std::vector<int> short56 = runs;
    // Removes a bar and the space after it from the left digits, so bars and spaces still
    // alternate and both guards stay intact. The last segment is now 56 and the stop guard lies at
    // 54..56, two segments too near the start for the pair to be accepted.
    short56.erase(short56.begin() + 10, short56.begin() + 12);
    struct Case {
        const std::vector<int>* runs;
        size_t pairs;
    };
    for (const Case& c : {Case{&runs, 1}, Case{&short56, 0}}) {
        VTRef<KJQOnedDecoder> decoder = onedtest::DecoderOver({}, BF_EAN_13);
        decoder->mFromVectorData = true;
        decoder->mFragmentDecoder = decoder->GetFragmentDecoder(1);
        VTRef<KJQOnedRowDecoder> row = EanRow(*decoder, *c.runs);
        std::vector<std::pair<int, int>> pairs;
        row->SeekEanUpcStartEndPosition(decoder->mFragmentDecoder, pairs);
        ASSERT_EQ(pairs.size(), c.pairs) << c.runs->size();
        if (c.pairs == 0)
            continue;
        // A pair holds pool indexes, start guard first and stop guard second, not segment numbers.
        // The outer ends at 0 and 58 show that the pair spans the whole symbol.
        EXPECT_EQ(decoder->mUnitPool[static_cast<size_t>(pairs[0].first)].startIdx, 0);
        EXPECT_EQ(decoder->mUnitPool[static_cast<size_t>(pairs[0].second)].endIdx, 58);
    }
}

// What a guard record holds for the row's decoding, beside the position
// score its search range gives.
std::vector<int> GuardFields(const OnedUnit& u)
{
    // The first candidate's own score is left out on purpose, since it depends on the range that
    // was searched. The second candidate's score is included, so a runner-up present in only one
    // of two records shows up as a difference.
    std::vector<int> fields = {u.startIdx, u.endIdx, u.status, u.score, u.candidates[0].matchScore,
                               u.candidates[0].charIdx, u.candidates[0].elementCount, u.candidates[1].score};
    // Only as many widths as the candidate has elements are compared; entries past that count
    // carry no meaning for the guard. The count itself is among the fields, so vectors of
    // different length never compare equal by chance.
    fields.insert(fields.end(), u.candidates[0].widths, u.candidates[0].widths + u.candidates[0].elementCount);
    return fields;
}

TEST(OnedRowUnitSet, EanGuardPairsHoldTheRecordsTheGuardSearchMakesAtTheirPlace)
{
    struct Case {
        int zintType;
        const char* data;
        std::uint64_t format;
        size_t runs;
    };
    // UPC-E is included because its stop guard is longer than its start guard: 3 runs, then 24 for
    // six digits, then 6 make the 33. A stop record built with the start guard's length would pass
    // on EAN-13 and fail here.
    for (const Case& c : {Case{13, "590123412345", BF_EAN_13, 59}, Case{37, "0123456", BF_UPC_E, 33}}) {
        const std::vector<int> runs = onedtest::ZintModuleRuns(c.zintType, c.data);
        ASSERT_EQ(runs.size(), c.runs) << c.data;
        VTRef<KJQOnedDecoder> decoder = onedtest::DecoderOver({}, c.format);
        decoder->mFromVectorData = true;
        decoder->mFragmentDecoder = decoder->GetFragmentDecoder(1);
        VTRef<KJQOnedRowDecoder> row = EanRow(*decoder, runs);
        std::vector<std::pair<int, int>> pairs;
        row->SeekEanUpcStartEndPosition(decoder->mFragmentDecoder, pairs);
        ASSERT_EQ(pairs.size(), 1u) << c.data;
        // The pair's records are read before the second search, which runs on a decoder of its
        // own. Its units go to a separate pool and cannot disturb these references.
        const OnedUnit& start = decoder->mUnitPool[static_cast<size_t>(pairs[0].first)];
        const OnedUnit& stop = decoder->mUnitPool[static_cast<size_t>(pairs[0].second)];

        // The guard search over each guard's own runs, with its records.
        VTRef<KJQOnedDecoder> searched = onedtest::DecoderOver({}, c.format);
        searched->mFromVectorData = true;
        searched->mFragmentDecoder = searched->GetFragmentDecoder(1);
        VTRef<KJQOnedRowDecoder> same = EanRow(*searched, runs);
        std::vector<int> starts, stops;
        // The window is exactly the guard's own range, so at most the guard itself can fit. The
        // last argument selects the start guards when true and the stop guards when false.
        ASSERT_TRUE(searched->mFragmentDecoder->FindAllstartOrEnd(same->segments, searched.get(), start.startIdx,
                                                                  start.endIdx, starts, true));
        ASSERT_TRUE(searched->mFragmentDecoder->FindAllstartOrEnd(same->segments, searched.get(), stop.startIdx,
                                                                  stop.endIdx, stops, false));
        ASSERT_EQ(starts.size(), 1u);
        ASSERT_EQ(stops.size(), 1u);
        EXPECT_EQ(GuardFields(start), GuardFields(searched->mUnitPool[static_cast<size_t>(starts[0])])) << c.data;
        EXPECT_EQ(GuardFields(stop), GuardFields(searched->mUnitPool[static_cast<size_t>(stops[0])])) << c.data;
        // The comparisons above would also hold if both ways of making a guard gave it the same
        // wrong status, so the statuses are checked against fixed values too.
        EXPECT_EQ(start.status, OUS_START);
        EXPECT_EQ(stop.status, OUS_STOP);
    }
}

TEST(OnedRowUnitSet, MiddleGuardIsPlacedOnlyWhenItsWindowHoldsOneMatch)
{
    const std::vector<int> runs = onedtest::ZintModuleRuns(13, "590123412345");
    VTRef<KJQOnedDecoder> decoder = onedtest::DecoderOver({}, BF_EAN_13);
    decoder->mFragmentDecoder = decoder->GetFragmentDecoder(1);
    VTRef<KJQOnedRowDecoder> row = EanRow(*decoder, runs);
    // With -1 for both ends no window is given, and the row works out for itself where the middle
    // must lie. A given window, as 25 and 33 below, is searched as it stands.
    ASSERT_TRUE(row->FindMiddleGuardPattern(nullptr, -1, -1));
    const OnedUnit& guard = decoder->mUnitPool[static_cast<size_t>(row->middleGuardUnitIdx)];
    EXPECT_EQ(guard.status, OUS_MIDDLE);
    EXPECT_EQ(guard.startIdx, 27);
    EXPECT_EQ(guard.endIdx, 31);
    EXPECT_EQ(guard.candidates[0].charIdx, 1000);

    // Nine one-module runs hold the guard at offsets 0, 2 and 4.
    std::vector<int> ones = runs;
    // The end of the fill is exclusive, so runs 25 to 33 become one module wide. Offsets 0, 2 and
    // 4 put the guard at 25..29, 27..31 or 29..33; odd offsets would begin on a bar, while this
    // guard begins on a space. With three equal matches there is no telling which is the middle,
    // so none is taken.
    std::fill(ones.begin() + 25, ones.begin() + 34, 1);
    VTRef<KJQOnedDecoder> other = onedtest::DecoderOver({}, BF_EAN_13);
    other->mFragmentDecoder = other->GetFragmentDecoder(1);
    VTRef<KJQOnedRowDecoder> twice = EanRow(*other, ones);
    EXPECT_FALSE(twice->FindMiddleGuardPattern(nullptr, 25, 33));
    // A refused search must leave the row as it was: no guard index, and the set still the single
    // gap it was made with.
    EXPECT_EQ(twice->middleGuardUnitIdx, -1);
    EXPECT_EQ(twice->unitSet.size(), 1u);
    // Formats without a middle guard never search.
    other->mBarcodeFormat = BF_CODE_128;
    // The format is kept by the row as well as by the decoder, so both are changed; otherwise the
    // two would disagree about the symbol being read.
    twice->format = BF_CODE_128;
    EXPECT_FALSE(twice->FindMiddleGuardPattern(nullptr, -1, -1));
}

// The walk to the middle passes over the runs before it a few at a time:
// wherever the row's first run lies, the guard found is the same.
TEST(OnedRowUnitSet, MiddleGuardIsFoundFromAnyFirstRun)
{
    const std::vector<int> runs = onedtest::ZintModuleRuns(13, "590123412345");
    // The values cover odd and even first runs, so the walk sets out from a space as well as from
    // a bar. Between 27 and 19 runs then lie before the guard, which leaves different remainders
    // for a walk that takes several at a time.
    for (int first = 0; first < 9; ++first) {
        VTRef<KJQOnedDecoder> decoder = onedtest::DecoderOver({}, BF_EAN_13);
        decoder->mFragmentDecoder = decoder->GetFragmentDecoder(1);
        VTRef<KJQOnedRowDecoder> row = EanRow(*decoder, runs);
        row->firstSeg = first;
        ASSERT_TRUE(row->FindMiddleGuardPattern(nullptr, -1, -1)) << first;
        const OnedUnit& guard = decoder->mUnitPool[static_cast<size_t>(row->middleGuardUnitIdx)];
        EXPECT_EQ(guard.startIdx, 27) << first;
        EXPECT_EQ(guard.endIdx, 31) << first;
    }
}

// On a zone of repeating rows a middle guard search is taken from the one
// made before only when it slides over the same widths from the same state:
// each row, searched after the others on one decoder, places the guard a
// decoder searching that row alone places.
TEST(OnedRowUnitSet, KeptMiddleGuardSearchPlacesTheGuardOfAFreshOne)
{
    const std::vector<int> runs = onedtest::ZintModuleRuns(13, "590123412345");
    std::vector<int> ones = runs;
    std::fill(ones.begin() + 25, ones.begin() + 34, 1);
    // Kept as a local that outlives every decoder in the loop, since the decoders hold the area by
    // pointer.
    KJQ_CodeArea smallModules(400, 4);
    smallModules.moduleSize = 2.0f;
    struct Case {
        const char* name;
        const std::vector<int>* runs;
        int leading;  // copies of the first bar and space put in front
        int blur;     // normalised width moved from the guard's second space to its first bar
        int from;
        int to;
        const KJQ_CodeArea* area;
        int guardStart;  // -1: no guard
    };
    // The order matters, as each case may find the search of the one before it. A repeat may be
    // taken over; the shifted row must still get its own segment numbers, 29 and not 27. The fifth
    // and sixth cases have the same widths but another area, so a match by widths alone would give
    // the wrong record. The last returns to the first row, to show that the searches in between
    // left nothing behind.
    const Case cases[] = {
        {"first row", &runs, 0, 0, -1, -1, nullptr, 27},
        {"same row again", &runs, 0, 0, -1, -1, nullptr, 27},
        {"same widths two runs later", &runs, 1, 0, -1, -1, nullptr, 29},
        {"guard held three times", &ones, 0, 0, 25, 33, nullptr, -1},
        {"blurred guard", &runs, 0, 20, -1, -1, nullptr, 27},
        {"blurred guard on small modules", &runs, 0, 20, -1, -1, &smallModules, 27},
        {"same row after them", &runs, 0, 0, -1, -1, nullptr, 27},
    };
    const auto rowOf = [](KJQOnedDecoder& decoder, const Case& c) {
        VTRef<KJQOnedRowDecoder> row = EanRow(decoder, *c.runs);
        for (int k = 0; k < c.leading; ++k) {
            // The pair is copied out first because inserting a vector's own elements into itself
            // through its iterators is not allowed. Two segments at a time keep bars and spaces in
            // their places, so each copy moves the guard by 2.
            const std::vector<VT_BinaryImageProbeLine::SegmentInfo> pair(row->segments.begin(),
                                                                         row->segments.begin() + 2);
            row->segments.insert(row->segments.begin(), pair.begin(), pair.end());
        }
        // The guard runs from space to space over 27..31, so its first bar is segment 28 and its
        // second space 29, each moved on by two for every leading pair. What one gains the other
        // loses, so the guard's total width stays the same.
        const size_t bar = static_cast<size_t>(28 + 2 * c.leading);
        row->segments[bar].normalizedLength += c.blur;
        row->segments[bar + 1].normalizedLength -= c.blur;
        return row;
    };
    VTRef<KJQOnedDecoder> kept = onedtest::DecoderOver({}, BF_EAN_13);
    kept->mFragmentDecoder = kept->GetFragmentDecoder(1);
    // Turns on the taking over of earlier searches for this decoder. The fresh decoders leave the
    // flag as they were made with it, and each searches just one row, so there is no earlier row
    // for them to borrow from.
    kept->mGuardMatches.rowsRepeat = true;
    for (const Case& c : cases) {
        // The area is part of the state a kept search depends on, so it is set before the row is
        // made and searched, and on both decoders alike.
        kept->mCodeArea = c.area;
        VTRef<KJQOnedRowDecoder> row = rowOf(*kept, c);
        VTRef<KJQOnedDecoder> fresh = onedtest::DecoderOver({}, BF_EAN_13);
        fresh->mFragmentDecoder = fresh->GetFragmentDecoder(1);
        fresh->mCodeArea = c.area;
        VTRef<KJQOnedRowDecoder> alone = rowOf(*fresh, c);
        const bool placed = row->FindMiddleGuardPattern(nullptr, c.from, c.to);
        ASSERT_EQ(alone->FindMiddleGuardPattern(nullptr, c.from, c.to), c.guardStart >= 0) << c.name;
        ASSERT_EQ(placed, c.guardStart >= 0) << c.name;
        if (!placed)
            continue;
        const OnedUnit& guard = kept->mUnitPool[static_cast<size_t>(row->middleGuardUnitIdx)];
        const OnedUnit& own = fresh->mUnitPool[static_cast<size_t>(alone->middleGuardUnitIdx)];
        EXPECT_EQ(guard.startIdx, c.guardStart) << c.name;
        // The records are compared by content and not by pool index: the kept decoder's pool has
        // grown with each earlier row, while the fresh one starts anew for each case.
        EXPECT_EQ(GuardFields(guard), GuardFields(own)) << c.name;
        // The module size is not among the fields compared above, so it is checked on its own.
        EXPECT_EQ(guard.candidates[0].moduleSize, own.candidates[0].moduleSize) << c.name;
    }
}

// Returns the unit's pool index, or -1 when the row refused it, so the result can be stored
// directly as a row's start or stop unit. Unlike the table-driven helper, it also gives the first
// candidate the score, for code that reads the score there.
int PlaceUnit(KJQOnedDecoder& decoder, KJQOnedRowDecoder& row, int status, int first, int last, int score)
{
    int index = -1;
    OnedUnit* unit = decoder.GetFirstFreeOnedUnit(index);
    unit->status = status;
    unit->startIdx = first;
    unit->endIdx = last;
    unit->score = score;
    unit->candidates[0].score = score;
    return row.InsertOnedUnitToCurDecodeUnitSet(&decoder, index, 0) ? index : -1;
}

TEST(OnedRowUnitSet, InspectionHelpersReadTheUnitSet)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    VTRef<KJQOnedRowDecoder> row = PlainRow(decoder, 30);
    EXPECT_EQ(row->GetMiddleGuardUnitIdx(), -1);
    const int character = PlaceUnit(decoder, *row, OUS_CHARACTER, 4, 7, 80);
    const int guard = PlaceUnit(decoder, *row, OUS_MIDDLE, 12, 16, 80);
    ASSERT_GE(character, 0);
    ASSERT_GE(guard, 0);
    // This is the guard's position in the row's set, not its pool index. It must not be confused
    // with the row's stored guard index, which the other tests use to look into the pool.
    EXPECT_EQ(row->GetMiddleGuardUnitIdx(), 3);  // gap, character, gap, guard
    const OnedUnit& g = decoder.mUnitPool[static_cast<size_t>(guard)];
    int sum = 0;
    // Both ends of a unit's range are included, so the length is the sum of all five segments from
    // 12 to 16.
    for (int i = 12; i <= 16; ++i)
        sum += row->segments[static_cast<size_t>(i)].normalizedLength;
    EXPECT_EQ(row->GetOnedUnitNormalizedLen(g), sum);
    // Same range, other status: the comparison looks at position only. Moving the end by a single
    // segment is then enough to make it fail.
    OnedUnit same = g;
    same.status = OUS_CHARACTER;
    EXPECT_TRUE(IsPosSame(g, same));
    same.endIdx = 17;
    EXPECT_FALSE(IsPosSame(g, same));
}

TEST(OnedRowUnitSet, DecodeRowPlacesTheGuardAndTheFirstRightDigit)
{
    const std::vector<int> runs = onedtest::ZintModuleRuns(13, "590123412345");
    KJQ_CodeArea area(400, 4);
    // Agrees with the three pixels a module that the row is drawn with.
    area.moduleSize = 3.0f;
    VTRef<KJQOnedDecoder> decoder = onedtest::DecoderOver({}, BF_EAN_13, &area);
    decoder->mFragmentDecoder = decoder->GetFragmentDecoder(1);
    // Both pattern tables have to be filled before the row is decoded, as the digits are matched
    // against them. The tables are made by the fragment decoder, so that one is set first.
    decoder->mFragmentDecoder->GetPatternTab(decoder->mPatternTable, false, false);
    decoder->mFragmentDecoder->GetPatternTab(decoder->mSecondPatternTable, true, false);
    VTRef<KJQOnedRowDecoder> row = EanRow(*decoder, runs);
    // The guards are placed by hand, so decoding begins with a known frame: start 0..2, a gap over
    // 3..55 and stop 56..58. The middle guard at 27..31 then splits the gap, and the first right
    // digit is the four segments right behind it.
    row->startUnitIdx = PlaceUnit(*decoder, *row, OUS_START, 0, 2, 90);
    row->endUnitIdx = PlaceUnit(*decoder, *row, OUS_STOP, 56, 58, 90);
    row->DecodeRow(BF_EAN_13);
    ASSERT_GE(row->middleGuardUnitIdx, 0);
    bool rightDigit = false;
    for (int idx : row->unitSet) {
        const OnedUnit& u = decoder->mUnitPool[static_cast<size_t>(idx)];
        // The status is tested as a bit, so a character entry that carries further bits still
        // counts. The remainder by 10 reduces the pattern's index to its digit, whichever group of
        // ten the index falls in. If no entry covers exactly 32..35, the flag stays false and the
        // test fails.
        if (u.startIdx == 32 && u.endIdx == 35 && (u.status & OUS_CHARACTER))
            rightDigit = u.candidates[0].charIdx % 10 == 1;  // the 8th digit of 5901234123457
    }
    EXPECT_TRUE(rightDigit);
}

}  // namespace

// A row searched for its middle guard again takes its own last search only
// for the same widths and state: searched as first made after its runs or its
// zone change, it places what a fresh row of those runs places.
TEST(OnedRowUnitSet, RowsOwnMiddleGuardSearchIsTakenOnlyForTheSameWidthsAndState)
{
    const std::vector<int> runs = onedtest::ZintModuleRuns(13, "590123412345");
    KJQ_CodeArea smallModules(400, 4);
    smallModules.moduleSize = 2.0f;
    struct Step {
        const char* name;
        int blur;  // normalised width moved from the guard's second space to its first bar
        const KJQ_CodeArea* area;
        bool placed;
    };
    // Small modules weigh the narrowest element more: the same widths score lower.
    const Step steps[] = {
        {"blurred guard", 20, nullptr, true},
        {"the same again", 20, nullptr, true},
        {"on small modules", 20, &smallModules, true},
        {"blurred past its tolerance", 100, &smallModules, false},
        {"blur undone", 0, &smallModules, true},
    };
    const auto blurred = [](KJQOnedRowDecoder& row, const KJQOnedRowDecoder& plain, int blur) {
        // Sets the widths from the untouched row instead of adding to the current ones. Two steps
        // with a blur of 20 therefore both give 20 and not 40, and a blur of 0 restores the
        // original widths.
        row.segments[28].normalizedLength = plain.segments[28].normalizedLength + blur;
        row.segments[29].normalizedLength = plain.segments[29].normalizedLength - blur;
    };
    VTRef<KJQOnedDecoder> decoder = onedtest::DecoderOver({}, BF_EAN_13);
    decoder->mFragmentDecoder = decoder->GetFragmentDecoder(1);
    VTRef<KJQOnedRowDecoder> row = EanRow(*decoder, runs);
    VTRef<KJQOnedRowDecoder> plain = EanRow(*decoder, runs);
    // Copies of the row's first state, taken before any search. The gap's record is copied as well
    // as the list, because placing a guard can shorten that record in place, and restoring the
    // list alone would bring back a gap that no longer covers the row.
    const std::vector<int> madeSet = row->unitSet;
    const OnedUnit madeGap = decoder->mUnitPool[static_cast<size_t>(madeSet[0])];
    for (const Step& s : steps) {
        decoder->mCodeArea = s.area;
        blurred(*row, *plain, s.blur);
        // Undoes the last placement, so that each search starts with one gap over the whole row
        // and no guard. Only what the row remembers of its earlier search is left over from the
        // step before, and that is what is being tested.
        row->unitSet = madeSet;
        decoder->mUnitPool[static_cast<size_t>(madeSet[0])] = madeGap;
        row->middleGuardUnitIdx = -1;
        VTRef<KJQOnedDecoder> fresh = onedtest::DecoderOver({}, BF_EAN_13);
        fresh->mFragmentDecoder = fresh->GetFragmentDecoder(1);
        fresh->mCodeArea = s.area;
        VTRef<KJQOnedRowDecoder> alone = EanRow(*fresh, runs);
        blurred(*alone, *plain, s.blur);
        // The fresh row is checked first, so a wrong expectation in the table shows there and is
        // not mistaken for an error of the reused row.
        ASSERT_EQ(alone->FindMiddleGuardPattern(nullptr, -1, -1), s.placed) << s.name;
        ASSERT_EQ(row->FindMiddleGuardPattern(nullptr, -1, -1), s.placed) << s.name;
        if (!s.placed)
            continue;
        const OnedUnit& guard = decoder->mUnitPool[static_cast<size_t>(row->middleGuardUnitIdx)];
        const OnedUnit& own = fresh->mUnitPool[static_cast<size_t>(alone->middleGuardUnitIdx)];
        EXPECT_EQ(guard.startIdx, 27) << s.name;
        EXPECT_EQ(GuardFields(guard), GuardFields(own)) << s.name;
    }
}
