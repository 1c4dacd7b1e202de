// Voting rows' answers into result units and placing units into the result.
#include <gtest/gtest.h>

#include <vector>

#include "falvex/BarcodeFormats.h"
#include "oned/KJQOnedDecoder.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

// A decoder with identical rows of ten-pixel runs over 1000 pixels, so a
// row's segment i spans normalised 100 i .. 100 i + 99.
struct VoteFixture {
    KJQOnedDecoder decoder{nullptr, nullptr};

    // Runs of 10 pixels, 100 to a row, make 1000 pixels, and the normalised scale is ten times
    // that, 0 to 9999. The format and the reset come before the length and the rows, so nothing
    // the reset clears can undo them.
    VoteFixture(std::uint64_t format, int rows)
    {
        decoder.mBarcodeFormat = format;
        decoder.ResetAllDecodeInfo(false);
        decoder.mNormalizeLength = 1000;
        for (int r = 0; r < rows; ++r) {
            VTRef<KJQOnedRowDecoder> row = decoder.CreateRowDecoder(std::vector<int>(100, 10), false);
            // The row number equals the row's index in mDecodeRows, so the rowIndex of an aligned
            // point and the rowNumber of a unit name the same row.
            row->SetRowNo(r);
            decoder.mDecodeRows.push_back(row);
        }
    }

    // A unit of row r over segments from..to.
    int RowUnit(int r, int from, int to, int score, int charIdx, int status = OUS_CHARACTER)
    {
        // The pool hands out the unit and writes its index here. Tests keep the index, since the
        // result list, the seek points and the rows all refer to units that way.
        int index = -1;
        OnedUnit* u = decoder.GetFirstFreeOnedUnit(index);
        u->startIdx = from;
        u->endIdx = to;
        u->status = status;
        u->score = score;
        u->candidates[0].score = score;
        u->candidates[0].charIdx = charIdx;
        u->rowNumber = r;
        return index;
    }

    // A unit of the result over normalised positions.
    int ResultUnit(int from, int to, int score, int status)
    {
        // Row -1 and character -1 mark a unit that belongs to no row. Its from and to are
        // normalised positions already, whereas RowUnit takes segment numbers for the same two
        // fields.
        const int index = RowUnit(-1, from, to, score, -1, status);
        // The unit's own score may pass 100 through vote bonuses, but the candidate's score is
        // capped: a unit of 150 gets a candidate of 100, one of 80 keeps 80.
        decoder.mUnitPool[static_cast<size_t>(index)].candidates[0].score = score > 100 ? 100 : score;
        return index;
    }

    SeekUnitStartPt Seek(int number, int direction)
    {
        SeekUnitStartPt s;
        s.number = number;
        s.direction = direction;
        s.phase = 0;
        return s;
    }

    const OnedUnit& Unit(int index) const { return decoder.mUnitPool[static_cast<size_t>(index)]; }
    // Reads the result from left to right as bare statuses, so a test can check order and gaps
    // without knowing the pool indices of gaps the decoder made itself.
    std::vector<int> Statuses() const
    {
        std::vector<int> out;
        for (int i : decoder.mDecodeResultUnitIndexes)
            out.push_back(Unit(i).status);
        return out;
    }
};

TEST(OnedUnitVoting, RowsNeededAndScoreThreshold)
{
    struct Case {
        const char* name;
        std::uint64_t format;
        std::vector<int> scores;
        bool vectors;
        bool inserted;
        // Expected for a pending unit as well as for an inserted one: the mean row score, plus 28
        // for each voting row, plus 30 when the rows are width vectors.
        int score;
    };
    // Two conditions show here. Code 39 settles for two rows, and 59 + 56 = 115 gets in while 58 +
    // 56 = 114 does not. EAN-13 stays pending with two image rows even at 155, goes in with three,
    // and needs only two when they are width vectors. Code 128 has its three rows but stops at
    // 114.
    const Case cases[] = {
        {"Code 39, 60 and 58", BF_CODE_39, {60, 58}, false, true, 59 + 56},
        {"Code 39, 58 and 58", BF_CODE_39, {58, 58}, false, false, 58 + 56},
        {"EAN-13, two rows", BF_EAN_13, {99, 99}, false, false, 99 + 56},
        {"EAN-13, three rows", BF_EAN_13, {90, 90, 90}, false, true, 90 + 3 * 28},
        {"EAN-13, two width vectors", BF_EAN_13, {60, 60}, true, true, 60 + 2 * 28 + 30},
        {"Code 128, three rows", BF_CODE_128, {30, 30, 30}, false, false, 30 + 3 * 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VoteFixture f(c.format, static_cast<int>(c.scores.size()));
        f.decoder.mFromVectorData = c.vectors;
        std::vector<OnedAlignedPtInfo> points;
        for (size_t r = 0; r < c.scores.size(); ++r)
            points.push_back({static_cast<int>(r), f.RowUnit(static_cast<int>(r), 10, 13, c.scores[r], 7)});
        SeekUnitStartPt seek = f.Seek(0, 1);
        const int voted = f.decoder.GetUnitByAlignedCriticalPt(seek, points);
        const int pending = f.decoder.mSeekPtCriticalUnit[0];
        // A group that agrees but may not be placed yet is not lost: the call returns -1 and the
        // merged unit waits in mSeekPtCriticalUnit, so its score and range can be checked either
        // way.
        const int unit = c.inserted ? voted : pending;
        ASSERT_GE(unit, 0);
        EXPECT_EQ(f.Unit(unit).score, c.score);
        // Segments 10 to 13 of a row become normalised 10 x 100 = 1000 to 13 x 100 + 99 = 1399 in
        // the merged unit.
        EXPECT_EQ(f.Unit(unit).startIdx, 1000);
        EXPECT_EQ(f.Unit(unit).endIdx, 1399);
        if (c.inserted) {
            EXPECT_EQ(pending, -1);
            // The result starts as a single undecoded unit. A character placed inside it leaves an
            // undecoded rest on both sides.
            EXPECT_EQ(f.Statuses(), (std::vector<int>{OUS_UNDECODED, OUS_CHARACTER, OUS_UNDECODED}));
            // The voting rows go on from their own unit.
            for (const OnedAlignedPtInfo& p : points)
                EXPECT_EQ(f.decoder.mDecodeRows[static_cast<size_t>(p.rowIndex)]->anchorUnits[0], p.value);
        } else {
            EXPECT_EQ(voted, -1);
            // The votes stay with the seek point along with the pending unit, one entry per row.
            EXPECT_EQ(f.decoder.mSeekPtAlignedPts[0].size(), c.scores.size());
            EXPECT_EQ(f.Statuses(), std::vector<int>{OUS_UNDECODED});
        }
    }
}

TEST(OnedUnitVoting, DisagreeingRowsFormNoGroup)
{
    // Two agreeing rows would be enough for Code 39, so three rows at 90 fail here only because no
    // two of them match. Rows 0 and 2 share character 7 but lie one segment, 100 normalised units,
    // apart.
    VoteFixture f(BF_CODE_39, 3);
    // Another character, and the same character shifted by more than twice the tolerance.
    std::vector<OnedAlignedPtInfo> points = {{0, f.RowUnit(0, 10, 13, 90, 7)},
                                             {1, f.RowUnit(1, 10, 13, 90, 8)},
                                             {2, f.RowUnit(2, 11, 14, 90, 7)}};
    SeekUnitStartPt seek = f.Seek(0, 1);
    EXPECT_EQ(f.decoder.GetUnitByAlignedCriticalPt(seek, points), -1);
    EXPECT_EQ(f.decoder.mSeekPtCriticalUnit[0], -1);
    EXPECT_EQ(f.Statuses(), std::vector<int>{OUS_UNDECODED});
}

TEST(OnedUnitVoting, LowScoreRetryRaisesPendingUnitsFromEighty)
{
    for (int score : {80, 79}) {
        SCOPED_TRACE(score);
        VoteFixture f(BF_CODE_39, 2);
        // The pending unit is built by hand, with two agreeing rows recorded as its votes. Only
        // its own score differs between the two runs, so 80 against 79 decides alone.
        const int pending = f.ResultUnit(1000, 1399, score, OUS_CHARACTER);
        f.decoder.mSeekPtCriticalUnit[0] = pending;
        f.decoder.mSeekPtAlignedPts[0] = {{0, f.RowUnit(0, 10, 13, 40, 7)}, {1, f.RowUnit(1, 10, 13, 40, 7)}};
        f.decoder.mSeekPts[0].direction = 1;
        const bool moved = f.decoder.NeedToExtendLowScoreUnit();
        EXPECT_EQ(moved, score >= 80);
        if (moved) {
            // The raised score lies above the 114 at which voting still leaves a unit pending. The
            // unit then becomes the seek point's frontier and its pending slot is emptied.
            EXPECT_EQ(f.Unit(pending).score, 116);
            EXPECT_EQ(f.decoder.mSeekPts[0].frontierUnit, pending);
            EXPECT_EQ(f.decoder.mSeekPtCriticalUnit[0], -1);
            EXPECT_EQ(f.Statuses(), (std::vector<int>{OUS_UNDECODED, OUS_CHARACTER, OUS_UNDECODED}));
        } else {
            EXPECT_EQ(f.decoder.mSeekPtCriticalUnit[0], pending);
            EXPECT_EQ(f.Statuses(), std::vector<int>{OUS_UNDECODED});
        }
    }
}

// Result [start 0-999, A 1000-1999, B 2000-2999, gap 3000-8999, stop 9000-10000].
struct InsertFixture : VoteFixture {
    int start, a, b, gap, stop;
    // Passing an ITF status for B turns A into a bar digit, so that both units are ITF digits.
    // With the default both are plain characters.
    explicit InsertFixture(std::uint64_t format = BF_CODE_39, int bStatus = OUS_CHARACTER)
        : VoteFixture(format, 1)
    {
        start = ResultUnit(0, 999, 150, OUS_START);
        a = ResultUnit(1000, 1999, 120, bStatus == OUS_CHARACTER ? OUS_CHARACTER : OUS_ITF_BAR_DIGIT);
        b = ResultUnit(2000, 2999, 120, bStatus);
        gap = ResultUnit(3000, 8999, 0, OUS_UNDECODED);
        stop = ResultUnit(9000, 10000, 150, OUS_STOP);
        // The list must run from left to right without holes; it replaces the single undecoded
        // unit of a fresh decoder.
        decoder.mDecodeResultUnitIndexes = {start, a, b, gap, stop};
    }
    // The 20 is the tolerance in normalised units. Position 3020 in the table below is 21 past B's
    // end at 2999, and still no sliver of a gap is left between the two.
    bool Insert(int unit, std::vector<int>& replaced) { return decoder.InsertOnedUnitToDecodeResult(unit, replaced, 20); }
};

TEST(OnedUnitInsertion, PlacementRules)
{
    struct Case {
        const char* name;
        int from, to, score, status;
        bool inserted;
        std::vector<int> statuses;
    };
    const int C = OUS_CHARACTER, G = OUS_UNDECODED, S = OUS_START, E = OUS_STOP;
    // Score does not override position: the second start, the second stop and the fit over A all
    // score 200, more than the units they meet, and are refused. The stronger-unit case loses on
    // score, 110 against 120 for both A and B.
    const Case cases[] = {
        {"a second start", 0, 990, 200, S, false, {S, C, C, G, E}},
        {"a second stop", 9010, 10000, 200, E, false, {S, C, C, G, E}},
        {"fit at the gap's start", 3010, 3990, 130, C, true, {S, C, C, C, G, E}},
        {"fit just over a tolerance past the decoded units", 3020, 3990, 130, C, true, {S, C, C, C, G, E}},
        {"fit inside the gap splits it", 5000, 5999, 130, C, true, {S, C, C, G, C, G, E}},
        {"fit over a decoded unit is refused", 1005, 1995, 200, C, false, {S, C, C, G, E}},
        {"conflict with a stronger unit", 1400, 2600, 110, C, false, {S, C, C, G, E}},
        {"beyond the result", 10500, 11000, 200, C, false, {S, C, C, G, E}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InsertFixture f;
        const int u = f.ResultUnit(c.from, c.to, c.score, c.status);
        std::vector<int> replaced;
        EXPECT_EQ(f.Insert(u, replaced), c.inserted);
        EXPECT_EQ(f.Statuses(), c.statuses);
        EXPECT_TRUE(replaced.empty());
    }
}

TEST(OnedUnitInsertion, FitOnEqualRangeKeepsTheUnitAndTakesTheNewScore)
{
    InsertFixture f;
    const int u = f.ResultUnit(1000, 1999, 180, OUS_CHARACTER);
    std::vector<int> replaced;
    // False means that no unit was added, not that nothing changed: A stays in its slot while its
    // score rises from 120 to 180.
    EXPECT_FALSE(f.Insert(u, replaced));
    EXPECT_EQ(f.decoder.mDecodeResultUnitIndexes[1], f.a);
    EXPECT_EQ(f.Unit(f.a).score, 180);
}

TEST(OnedUnitInsertion, ConflictReplacesTheWeakerRunByOneGap)
{
    InsertFixture f;
    // The unit cuts into A and B, each scoring 120. Its 200 beats them one by one, although it is
    // less than their sum of 240.
    const int u = f.ResultUnit(1400, 2600, 200, OUS_CHARACTER);
    std::vector<int> replaced;
    ASSERT_TRUE(f.Insert(u, replaced));
    EXPECT_EQ(replaced, (std::vector<int>{f.a, f.b}));
    const int G = OUS_UNDECODED;
    // What is left of A and of B turns into undecoded units, 1000 to 1399 and 2601 to 2999. The
    // second is not merged with the old gap from 3000, hence two undecoded units in a row.
    EXPECT_EQ(f.Statuses(), (std::vector<int>{OUS_START, G, OUS_CHARACTER, G, G, OUS_STOP}));
    const auto& r = f.decoder.mDecodeResultUnitIndexes;
    EXPECT_EQ(f.Unit(r[1]).startIdx, 1000);
    EXPECT_EQ(f.Unit(r[1]).endIdx, 1399);
    EXPECT_EQ(f.Unit(r[3]).startIdx, 2601);
    EXPECT_EQ(f.Unit(r[3]).endIdx, 2999);
}

// Rows round their normalised positions apart: a unit that starts a few
// units inside its decoded neighbour only touches it and must keep it.
TEST(OnedUnitInsertion, ConflictKeepsTheNeighbourItOnlyTouches)
{
    InsertFixture f(BF_GS1_DATABAR_EXPANDED);
    // The overlap with B is 2990 to 2999, ten positions and so within the tolerance of 20, while
    // the stop is overlapped by 501. Only the stop is replaced, the swallowed gap is not reported,
    // and the new unit's start moves to 3000.
    const int u = f.ResultUnit(2990, 9500, 200, OUS_CHARACTER);
    std::vector<int> replaced;
    ASSERT_TRUE(f.Insert(u, replaced));
    EXPECT_EQ(replaced, std::vector<int>{f.stop});
    const auto& r = f.decoder.mDecodeResultUnitIndexes;
    ASSERT_GE(r.size(), 4u);
    EXPECT_EQ(r[2], f.b);
    EXPECT_EQ(f.Unit(f.b).endIdx, 2999);
    EXPECT_EQ(r[3], u);
    EXPECT_EQ(f.Unit(u).startIdx, 3000);
}

TEST(OnedUnitInsertion, ItfDigitsPairOnTheSameRange)
{
    InsertFixture f(BF_ITF, OUS_ITF_SPACE_DIGIT);
    // A bar digit goes before a space digit of its range, a space digit after a bar digit.
    const int bar = f.ResultUnit(2000, 2999, 130, OUS_ITF_BAR_DIGIT);
    const int space = f.ResultUnit(1000, 1999, 130, OUS_ITF_SPACE_DIGIT);
    std::vector<int> replaced;
    // For plain characters an equal range only updates the score. In ITF a bar digit and a space
    // digit interleave over the same stretch, so both belong in the result, bar digit first.
    ASSERT_TRUE(f.Insert(bar, replaced));
    ASSERT_TRUE(f.Insert(space, replaced));
    EXPECT_EQ(f.decoder.mDecodeResultUnitIndexes, (std::vector<int>{f.start, f.a, space, bar, f.b, f.gap, f.stop}));
}

TEST(OnedRowBookkeeping, AddOneMoreRowSkipsEmptyRowsAndStopsAfterTheLast)
{
    VoteFixture f(BF_CODE_39, 0);
    for (int r = 0; r < 3; ++r) {
        VTRef<KJQOnedRowDecoder> row = f.decoder.CreateRowDecoder(std::vector<int>(10, 10), false);
        if (r == 1)
            row->unitSet.clear();
        f.decoder.mProbeRows.push_back(row);
    }
    EXPECT_TRUE(f.decoder.AddOneMoreRow());
    // The second call passes over row 1, whose unitSet is empty, and takes row 2. Later calls
    // return false and leave mDecodeRows as it is.
    EXPECT_TRUE(f.decoder.AddOneMoreRow());
    EXPECT_EQ(f.decoder.mDecodeRows.size(), 2u);
    EXPECT_EQ(f.decoder.mDecodeRows[1], f.decoder.mProbeRows[2]);
    EXPECT_FALSE(f.decoder.AddOneMoreRow());
    EXPECT_FALSE(f.decoder.AddOneMoreRow());
    EXPECT_EQ(f.decoder.mDecodeRows.size(), 2u);
}

TEST(OnedRowBookkeeping, ExpandedAgreementScore)
{
    VoteFixture f(BF_GS1_DATABAR_EXPANDED, 0);
    // The units differ only in the value of their first candidate, which is what the score groups
    // them by.
    auto unit = [&f](int group) {
        const int i = f.ResultUnit(0, 1, 100, OUS_CHARACTER);
        f.decoder.mUnitPool[static_cast<size_t>(i)].candidates[0].value = group;
        return i;
    };
    // No unit with nothing expected scores 0 instead of dividing by zero.
    EXPECT_EQ(f.decoder.CalDatabarExpandedScore({}, -1), 0);
    // Full agreement with no expected count gives 100, not the 2/2 x 25 x 2 = 50 that the
    // weighting used below would yield.
    EXPECT_EQ(f.decoder.CalDatabarExpandedScore({unit(3), unit(3)}, -1), 100);
    // Three of four agree: round(3/4 x 25 x 3) + round(1/4 x 25 x 1) = 56 + 6.
    EXPECT_EQ(f.decoder.CalDatabarExpandedScore({unit(3), unit(3), unit(3), unit(4)}, -1), 62);
    // Fewer than expected: round(2/4 x 25 x 2).
    EXPECT_EQ(f.decoder.CalDatabarExpandedScore({unit(3), unit(3)}, 4), 25);
}

TEST(OnedUnitVoting, WithoutRowsLeftTheBestRowAnswerPerSeekPointIsTaken)
{
    VoteFixture f(BF_CODE_39, 3);
    f.decoder.mDecodeRows[0]->triedMarkers[0] = f.RowUnit(0, 10, 13, 90, 7);
    const int best = f.RowUnit(1, 10, 13, 95, 7);
    f.decoder.mDecodeRows[1]->triedMarkers[0] = best;
    // An answer from the stop side that overlaps seek point 0's frontier is left out.
    const int frontier = f.ResultUnit(2000, 2399, 150, OUS_CHARACTER);
    f.decoder.mSeekPts[0].frontierUnit = frontier;
    // Segments 21 to 24 are 2100 to 2499 and overlap the frontier at 2000 to 2399. This answer has
    // the highest score, 99, so its absence from the result shows that the overlap ruled it out.
    f.decoder.mDecodeRows[2]->triedMarkers[3] = f.RowUnit(2, 21, 24, 99, 8);
    ASSERT_TRUE(f.decoder.GetUnitByLessRows());
    ASSERT_EQ(f.Statuses(), (std::vector<int>{OUS_UNDECODED, OUS_CHARACTER, OUS_UNDECODED}));
    const OnedUnit& placed = f.Unit(f.decoder.mDecodeResultUnitIndexes[1]);
    // A lone row's answer keeps its plain score, with no bonus per row. Of the two answers for
    // seek point 0, 95 wins over 90.
    EXPECT_EQ(placed.score, 95);
    EXPECT_EQ(placed.startIdx, 1000);
    EXPECT_EQ(placed.endIdx, 1399);
    EXPECT_EQ(placed.candidates[0].charIdx, 7);
}

}  // namespace
