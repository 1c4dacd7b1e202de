/*
 * Takes, frees and copies records in a decoder's unit pool and checks what each step leaves
 * behind. A record is known by its index in mUnitPool, and mUsedUnitCount divides the records in
 * use from freed ones kept behind them for the next take. Since a take may move the storage, a
 * pointer to a record holds only until the next take, while the index stays good. The later tests
 * build on this: rows and runs hold pool indexes, and the helpers that find positions, bounds and
 * bar centres look the records up through the decoder.
 */
#include <gtest/gtest.h>

#include "oned/KJQOnedDecoder.h"
#include "ostrune/PerThread.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

TEST(OnedUnitPool, TakeAndFreeCycle)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    int a = -1, b = -1;
    OnedUnit* first = decoder.GetFirstFreeOnedUnit(a);
    first->status = OUS_CHARACTER;
    first->score = 80;
    first->startIdx = 3;
    // The mark that later tells a reset record from a blank one: 77 survives the free, while a new
    // record has 0 here.
    first->candidates[0].score = 77;
    // This take may grow the pool and move its storage, so the pointer from the first take is not
    // used again; the checks go through mUnitPool.
    decoder.GetFirstFreeOnedUnit(b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(decoder.mUnitPool[1].poolIndex, 1);
    EXPECT_EQ(decoder.mUsedUnitCount, 2);

    // Frees come off the end of the used records and lower only the count; both records stay in
    // the pool for reuse.
    EXPECT_TRUE(decoder.FreeOnedUnit());
    EXPECT_TRUE(decoder.FreeOnedUnit());
    EXPECT_EQ(decoder.mUsedUnitCount, 0);
    // A freed record is reset, but keeps its candidates until refilled.
    EXPECT_EQ(decoder.mUnitPool[0].status, OUS_UNDECODED);
    EXPECT_EQ(decoder.mUnitPool[0].score, 0);
    EXPECT_EQ(decoder.mUnitPool[0].startIdx, 0);
    EXPECT_EQ(decoder.mUnitPool[0].poolIndex, -1);
    EXPECT_EQ(decoder.mUnitPool[0].candidates[0].score, 77);

    // Nothing left to free: the count stays at 0.
    EXPECT_FALSE(decoder.FreeOnedUnit());
    EXPECT_EQ(decoder.mUsedUnitCount, 0);

    int again = -1;
    // Starts as true so that the false expected below must have been written by the call.
    bool blank = true;
    OnedUnit* reused = decoder.GetFirstFreeOnedUnit(again, &blank);
    EXPECT_EQ(again, 0);
    EXPECT_EQ(reused, &decoder.mUnitPool[0]);
    EXPECT_EQ(reused->poolIndex, 0);
    // A record handed out again is the reset one, not a new blank record.
    EXPECT_FALSE(blank);
    EXPECT_EQ(reused->candidates[0].score, 77);
    // One record was reused and none added: the pool still holds 2 records, of which 1 is in use.
    EXPECT_EQ(decoder.mUnitPool.size(), 2u);
    EXPECT_EQ(decoder.mUsedUnitCount, 1);
    // Past the records handed out before, new ones are blank.
    int next = -1;
    // Index 1 was handed out before the frees too, so it also comes back as a reset record. Index
    // 2 is the first that the pool has to add, which brings its size to 3.
    decoder.GetFirstFreeOnedUnit(next, &blank);
    EXPECT_EQ(next, 1);
    EXPECT_FALSE(blank);
    decoder.GetFirstFreeOnedUnit(next, &blank);
    EXPECT_EQ(next, 2);
    EXPECT_TRUE(blank);
    EXPECT_EQ(decoder.mUnitPool[2].candidates[0].score, 0);
    EXPECT_EQ(decoder.mUnitPool.size(), 3u);
}

// Takes past the reserve and its doubling: the records added where the pool
// grows are as blank as those added with room, and earlier ones keep their
// fields under their indexes.
TEST(OnedUnitPool, IndexesStayValidPastTheReservedSize)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    std::vector<int> indexes;
    const int taken = static_cast<int>(2 * kOnedUnitPoolReserve + 3);
    // A default-constructed record is the yardstick, so the checks hold whatever the default
    // values are.
    const OnedUnit fresh;
    for (int i = 0; i < taken; ++i) {
        int index = -1;
        bool blank = false;
        // Capacity before and after the take only serves the failure message, to show whether a
        // wrong record came from a take that grew the pool.
        const size_t room = decoder.mUnitPool.capacity();
        OnedUnit* unit = decoder.GetFirstFreeOnedUnit(index, &blank);
        const bool grew = decoder.mUnitPool.capacity() != room;
        EXPECT_TRUE(blank) << i;
        EXPECT_EQ(unit->status, fresh.status) << i << (grew ? " grew" : "");
        EXPECT_EQ(unit->score, fresh.score) << i;
        EXPECT_EQ(unit->startIdx, fresh.startIdx) << i;
        EXPECT_EQ(unit->rowNumber, fresh.rowNumber) << i;
        EXPECT_EQ(unit->isValid, fresh.isValid) << i;
        EXPECT_EQ(unit->insertOutcome, fresh.insertOutcome) << i;
        EXPECT_EQ(unit->runId, fresh.runId) << i;
        for (int k = 0; k < OnedUnit::kCandidateSlots; ++k) {
            EXPECT_EQ(unit->candidates[k].score, fresh.candidates[k].score) << i << ' ' << k;
            EXPECT_EQ(unit->candidates[k].ch, fresh.candidates[k].ch) << i << ' ' << k;
            EXPECT_EQ(unit->candidates[k].charIdx, fresh.candidates[k].charIdx) << i << ' ' << k;
            EXPECT_EQ(unit->candidates[k].charKind, fresh.candidates[k].charKind) << i << ' ' << k;
        }
        // Stamped after the blank checks, with values unique to this record, so that a record lost
        // or swapped when the storage moves shows up in the second loop.
        unit->startIdx = i;
        unit->endIdx = i + 1000;
        indexes.push_back(index);
    }
    ASSERT_GT(decoder.mUnitPool.size(), kOnedUnitPoolReserve);
    for (int i = 0; i < taken; ++i) {
        const OnedUnit& unit = decoder.mUnitPool[static_cast<size_t>(indexes[static_cast<size_t>(i)])];
        EXPECT_EQ(unit.startIdx, i);
        EXPECT_EQ(unit.endIdx, i + 1000);
        // Nothing was freed in between, so the takes are numbered in order without gaps.
        EXPECT_EQ(unit.poolIndex, i);
    }
}

// A record copied from another record of the pool is that record under a
// new index: when there is room, when the copy makes the pool grow (its
// source lies in the storage that moves) and when it fills a freed record.
TEST(OnedUnitPool, CopyOfARecordOfThePool)
{
    enum class Next { Room, Growth, Freed };
    for (Next next : {Next::Room, Next::Growth, Next::Freed}) {
        KJQOnedDecoder decoder(nullptr, nullptr);
        // Fields follow from the index so that copying the wrong neighbour is noticed: record 1
        // gets score 61 and segments 3 to 5, record 2 gets score 62 and segments 6 to 8.
        const auto fill = [](OnedUnit& unit, int i) {
            unit.status = OUS_ITF_BAR_DIGIT;
            unit.score = 60 + i % 40;
            unit.startIdx = 3 * i;
            unit.endIdx = 3 * i + 2;
            unit.rowValues[1] = i;
            unit.runId = i % 5;
            for (int k = 0; k < OnedUnit::kCandidateSlots; ++k) {
                unit.candidates[k].charIdx = (i + k) % 10;
                unit.candidates[k].score = 90 - k;
            }
        };
        // The body runs before the test because an empty pool may have no capacity either; 0 < 0
        // would then end the growth case without a record to copy. That case stops exactly when
        // the pool is full, so the next take must grow it.
        do {
            int index = -1;
            OnedUnit* unit = decoder.GetFirstFreeOnedUnit(index);
            fill(*unit, index);
        } while (next == Next::Growth ? decoder.mUnitPool.size() < decoder.mUnitPool.capacity()
                                      : decoder.mUnitPool.size() < 4);
        // Frees the last of the 4 records, index 3. The copy then lands on 3 and the count returns
        // to 4; in the room case it is appended as index 4 and the count becomes 5.
        if (next == Next::Freed) {
            ASSERT_TRUE(decoder.FreeOnedUnit());
        }
        const size_t sizeBefore = decoder.mUnitPool.size();
        // The number of records in the growth case depends on the capacity; record 0 is there
        // whatever that is.
        const int from = next == Next::Growth ? 0 : 1;
        // A copy by value, not a reference: AddOnedUnit may move the storage, and a reference into
        // it would dangle.
        const OnedUnit source = decoder.mUnitPool[static_cast<size_t>(from)];

        const int copy = decoder.AddOnedUnit(from);
        EXPECT_EQ(copy, static_cast<int>(next == Next::Freed ? sizeBefore - 1 : sizeBefore));
        EXPECT_EQ(decoder.mUsedUnitCount, copy + 1);
        if (next == Next::Growth) {
            EXPECT_GT(decoder.mUnitPool.capacity(), sizeBefore);
        }
        const OnedUnit& unit = decoder.mUnitPool[static_cast<size_t>(copy)];
        EXPECT_EQ(unit.poolIndex, copy);
        // The copy gets its own index, and the source must keep the one it had.
        EXPECT_EQ(decoder.mUnitPool[static_cast<size_t>(from)].poolIndex, from);
        EXPECT_EQ(unit.status, source.status);
        EXPECT_EQ(unit.score, source.score);
        EXPECT_EQ(unit.startIdx, source.startIdx);
        EXPECT_EQ(unit.endIdx, source.endIdx);
        EXPECT_EQ(unit.rowValues[1], source.rowValues[1]);
        EXPECT_EQ(unit.runId, source.runId);
        for (int k = 0; k < OnedUnit::kCandidateSlots; ++k) {
            EXPECT_EQ(unit.candidates[k].charIdx, source.candidates[k].charIdx) << k;
            EXPECT_EQ(unit.candidates[k].score, source.candidates[k].score) << k;
        }
    }
}

// Copies of a run of pool records taken at once are those taken one by
// one: with room for them all, where the pool must grow on the way and
// where the copies fill freed records first.
TEST(OnedUnitPool, CopiesOfARunOfRecords)
{
    enum class Next { Room, Growth, Freed };
    for (Next next : {Next::Room, Next::Growth, Next::Freed}) {
        const auto fill = [next](KJQOnedDecoder& decoder) {
            // Two short of the reserve, so the 4 copies of records 1 to 4 end two past it and the
            // growth falls in the middle of the run, not before it.
            const size_t taken = next == Next::Growth ? kOnedUnitPoolReserve - 2 : 9;
            while (decoder.mUnitPool.size() < taken) {
                int index = -1;
                OnedUnit* unit = decoder.GetFirstFreeOnedUnit(index);
                // Every third record stays undecoded, so the run mixes both kinds and a copy that
                // skipped undecoded records would differ.
                unit->status = index % 3 == 0 ? OUS_UNDECODED : OUS_CHARACTER;
                unit->score = 50 + index % 50;
                unit->startIdx = 2 * index;
                unit->endIdx = 2 * index + 1;
                unit->rowNumber = index % 7;
                unit->candidates[index % OnedUnit::kCandidateSlots].charIdx = index % 10;
            }
            if (next == Next::Freed) {
                // ASSERT_TRUE returns from the function it stands in, which must return void; here
                // it leaves only the lambda, not the test.
                ASSERT_TRUE(decoder.FreeOnedUnit());
                ASSERT_TRUE(decoder.FreeOnedUnit());
            }
        };
        KJQOnedDecoder together(nullptr, nullptr), oneByOne(nullptr, nullptr);
        fill(together);
        fill(oneByOne);
        // The end is exclusive. In the freed case indexes 7 and 8 of 9 are free, so the 5 copies
        // of records 1 to 5 fill those two and then append 9, 10 and 11.
        const int from = 1, end = next == Next::Freed ? 6 : 5;
        together.AddOnedUnits(from, end);
        for (int k = from; k < end; ++k)
            oneByOne.AddOnedUnit(k);
        if (next == Next::Growth) {
            EXPECT_GT(together.mUnitPool.capacity(), kOnedUnitPoolReserve);
        }
        // Must stop the test on a mismatch, since the loop below indexes both pools with the same
        // i.
        ASSERT_EQ(together.mUnitPool.size(), oneByOne.mUnitPool.size());
        EXPECT_EQ(together.mUsedUnitCount, oneByOne.mUsedUnitCount);
        for (size_t i = 0; i < together.mUnitPool.size(); ++i) {
            const OnedUnit& a = together.mUnitPool[i];
            const OnedUnit& b = oneByOne.mUnitPool[i];
            EXPECT_EQ(a.poolIndex, b.poolIndex) << i;
            EXPECT_EQ(a.status, b.status) << i;
            EXPECT_EQ(a.score, b.score) << i;
            EXPECT_EQ(a.startIdx, b.startIdx) << i;
            EXPECT_EQ(a.endIdx, b.endIdx) << i;
            EXPECT_EQ(a.rowNumber, b.rowNumber) << i;
            for (int k = 0; k < OnedUnit::kCandidateSlots; ++k)
                EXPECT_EQ(a.candidates[k].charIdx, b.candidates[k].charIdx) << i << " " << k;
        }
    }
    // An empty run takes nothing.
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.AddOnedUnits(0, 0);
    EXPECT_EQ(decoder.mUsedUnitCount, 0);
}

// A decoder may start on the storage a finished one left behind: it must
// see none of that decoder's records, however many it took, and its own
// records must not show through to the next one.
TEST(OnedUnitPool, NextDecoderStartsWithBlankRecords)
{
    for (int taken : {5, 300, 5000}) {
        {
            // The inner scope destroys this decoder before the next one is built, so that its
            // storage can be passed on.
            KJQOnedDecoder first(nullptr, nullptr);
            for (int i = 0; i < taken; ++i) {
                int index = -1;
                OnedUnit* unit = first.GetFirstFreeOnedUnit(index);
                unit->status = OUS_CHARACTER;
                // Counts from 1 so that even record 0 holds a start other than the blank 0.
                unit->startIdx = i + 1;
                unit->candidates[0].score = 90;
                unit->runId = 7;
            }
        }
        KJQOnedDecoder next(nullptr, nullptr);
        // Whatever capacity was taken over, the pool must begin with no records; otherwise the
        // first takes would count as reuse and show old fields.
        EXPECT_TRUE(next.mUnitPool.empty()) << taken;
        EXPECT_EQ(next.mUsedUnitCount, 0);
        for (int i = 0; i < 3; ++i) {
            int index = -1;
            const OnedUnit* unit = next.GetFirstFreeOnedUnit(index);
            EXPECT_EQ(index, i);
            EXPECT_EQ(unit->status, OUS_UNDECODED) << taken;
            EXPECT_EQ(unit->startIdx, 0);
            EXPECT_EQ(unit->candidates[0].score, 0);
            EXPECT_EQ(unit->runId, -1);
        }
    }
}

// ResetUnit clears only part of a record: row values, validity and run id stay as they were. Code
// that resets a record to use it again has to write those fields itself before reading them.
TEST(OnedUnitPool, ResetKeepsWhatTheRecordSays)
{
    OnedUnit unit;
    unit.status = OUS_ITF_BAR_DIGIT;
    unit.rowValues[0] = 4;
    unit.isValid = false;
    unit.runId = 9;
    unit.rowNumber = 12;
    unit.insertOutcome = 2;
    unit.flags[3] = true;
    unit.ResetUnit();
    EXPECT_EQ(unit.status, 0);
    EXPECT_EQ(unit.rowNumber, -1);
    EXPECT_EQ(unit.insertOutcome, 0);
    EXPECT_FALSE(unit.flags[3]);
    EXPECT_EQ(unit.rowValues[0], 4);
    EXPECT_FALSE(unit.isValid);
    EXPECT_EQ(unit.runId, 9);
    unit.startIdx = 2;
    unit.endIdx = 5;
    // Both ends belong to the unit: 2 and 5 are inside, 6 is not.
    EXPECT_TRUE(unit.ContainIndicatedPos(2));
    EXPECT_TRUE(unit.ContainIndicatedPos(5));
    EXPECT_FALSE(unit.ContainIndicatedPos(6));
}

// Working lists lent from the thread: a scope nested in another (a step
// inside a step) must not write into the lists the outer one is using, and
// the storage comes back for the next scope.
TEST(OnedPerThreadLoan, NestedScopesWorkInStorageOfTheirOwn)
{
    struct Lists {
        std::vector<int> values;
    };
    {
        PerThreadLoan<Lists> outer;
        outer.value.values.assign({1, 2, 3});
        {
            PerThreadLoan<Lists> inner;
            // The outer list already holds three values, so an empty list here shows that the
            // nested loan has other storage.
            EXPECT_TRUE(inner.value.values.empty());
            inner.value.values.assign(50, 7);
        }
        EXPECT_EQ(outer.value.values, (std::vector<int>{1, 2, 3}));
    }
    // The outer scope gave its storage back last.
    PerThreadLoan<Lists> next;
    // A loan is not emptied between scopes: the new borrower finds the old values and must clear
    // or assign the lists before relying on them.
    EXPECT_EQ(next.value.values, (std::vector<int>{1, 2, 3}));
}

TEST(OnedRowProgress, ExtendPositionAndBoundary)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    VTRef<KJQOnedRowDecoder> row = decoder.CreateRowDecoder(std::vector<int>(12, 2), false);
    // The row has segments 0 to 11, but the bounds are drawn in to 1 and 10, so the cases below
    // test against these bounds and not the ends of the width list.
    row->firstSeg = 1;
    row->lastSeg = 10;
    int index = -1;
    OnedUnit* unit = decoder.GetFirstFreeOnedUnit(index);
    unit->startIdx = 4;
    unit->endIdx = 6;
    SeekUnitStartPt toStop;
    toStop.number = 2;
    toStop.direction = 1;
    SeekUnitStartPt toStart;
    toStart.number = 1;
    toStart.direction = 0;
    // Without an anchor unit for this seek there is nothing to extend from, and the result is -1.
    EXPECT_EQ(decoder.GetExtendSegPos(toStop, row), -1);
    row->anchorUnits[2] = index;
    row->anchorUnits[1] = index;
    // The next segment lies just outside the anchor unit, which covers 4 to 6: direction 1 gives 6
    // + 1 = 7, direction 0 gives 4 - 1 = 3.
    EXPECT_EQ(decoder.GetExtendSegPos(toStop, row), 7);
    EXPECT_EQ(decoder.GetExtendSegPos(toStart, row), 3);

    struct Case {
        SeekUnitStartPt* seek;
        int position, count, reached;
        bool beyond;
    };
    // The segment reached is position + count - 1 towards the stop and position - count + 1
    // towards the start. So 7 with 4 segments reaches 10, still inside, and 8 reaches 11, outside;
    // going down, 4 reaches 1 and 3 reaches 0. A count of 1 is reported as beyond although 7
    // itself lies within the bounds.
    const std::vector<Case> cases = {
        {&toStop, 7, 4, 10, false}, {&toStop, 8, 4, 11, true}, {&toStop, 7, 1, 7, true},
        {&toStart, 4, 4, 1, false}, {&toStart, 3, 4, 0, true},
    };
    for (const Case& c : cases) {
        int position = c.position, reached = -1;
        EXPECT_EQ(decoder.IsBeyondBoundary(*c.seek, row, position, reached, c.count), c.beyond) << c.position;
        EXPECT_EQ(reached, c.reached);
    }

    // The two resets below are given no row, only the seek; they find the row through the
    // decoder's list.
    decoder.mDecodeRows.push_back(row);
    row->triedMarkers[2] = 5;
    decoder.ResetAllUnitInfoAtGivenCrticalPt(toStop);
    // The two tables have different empty values: -2 for a tried marker, -1 for an anchor unit.
    // Only the slot of the seek's number is cleared, so anchor 1 survives.
    EXPECT_EQ(row->triedMarkers[2], -2);
    decoder.ResetAllLastExtendUnitInfoAtGivenCriticalPt(toStop);
    EXPECT_EQ(row->anchorUnits[2], -1);
    EXPECT_EQ(row->anchorUnits[1], index);
    // A seek left at its defaults must not clear any anchor that is still set.
    SeekUnitStartPt none;
    decoder.ResetAllLastExtendUnitInfoAtGivenCriticalPt(none);
    EXPECT_EQ(row->anchorUnits[1], index);
}

TEST(OnedRowProgress, FirstBarCentreOfStartAndStopSide)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    VTRef<KJQOnedRowDecoder> row = decoder.CreateRowDecoder(std::vector<int>{3, 2, 5, 1, 7}, false);
    row->SetRowNo(40);
    VTPoint_<int> point;
    // The result is the width of the chosen segment and the point is its centre, with half the
    // width rounded down: 3 / 2 = 1 for the first segment.
    EXPECT_EQ(GetStartEndPatternFirstSegmentCenterPt(&decoder, *row, false, false, point), 3);
    EXPECT_EQ(point.x, 1);
    EXPECT_EQ(point.y, 40);
    EXPECT_EQ(GetStartEndPatternFirstSegmentCenterPt(&decoder, *row, true, false, point), 7);
    // The last segment starts after 3 + 2 + 5 + 1 = 11 pixels, and half of its width 7 is 3.
    EXPECT_EQ(point.x, 11 + 3);
    // With a stop unit its last segment counts; reversed rows centre leftwards.
    int index = -1;
    OnedUnit* stop = decoder.GetFirstFreeOnedUnit(index);
    stop->startIdx = 1;
    stop->endIdx = 2;
    row->endUnitIdx = index;
    EXPECT_EQ(GetStartEndPatternFirstSegmentCenterPt(&decoder, *row, true, true, point), 5);
    // The unit ends at segment 2, which starts at 3 + 2 = 5 and is 5 wide; the reversed row
    // subtracts the half width, giving 3.
    EXPECT_EQ(point.x, 5 - 2);
    VTRef<KJQOnedRowDecoder> empty = decoder.CreateRowDecoder(std::vector<int>{}, false);
    EXPECT_EQ(GetStartEndPatternFirstSegmentCenterPt(&decoder, *empty, false, false, point), -1);
    // The point still held x = 3 from the call before, so 0 shows that it is written even when the
    // row has no segments.
    EXPECT_EQ(point.x, 0);
}

TEST(ContinousOnedUnit, RunBounds)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    ContinousOnedUnit run;
    // Values no unit supplies: an empty run leaves both untouched, so a caller must set them
    // beforehand or check for an empty run.
    int begin = 7, end = 8;
    run.GetBeginEndPos(&decoder, begin, end);
    EXPECT_EQ(begin, 7);
    EXPECT_EQ(run.GetLastOnedUnit(), -1);
    // Removing from an empty run has to be harmless; the run is filled and used normally
    // afterwards.
    run.RemoveLastOnedUnit();
    for (auto [from, to] : {std::pair<int, int>{10, 15}, {16, 21}, {22, 27}}) {
        int index = -1;
        OnedUnit* unit = decoder.GetFirstFreeOnedUnit(index);
        unit->startIdx = from;
        unit->endIdx = to;
        run.units.push_back(index);
    }
    // The run stores only pool indexes, so it needs the decoder to find the first unit's start,
    // 10, and the last unit's end, 27.
    run.GetBeginEndPos(&decoder, begin, end);
    EXPECT_EQ(begin, 10);
    EXPECT_EQ(end, 27);
    EXPECT_EQ(run.GetLastOnedUnit(), 2);
    run.RemoveLastOnedUnit();
    EXPECT_EQ(run.GetLastOnedUnit(), 1);
}

}  // namespace
