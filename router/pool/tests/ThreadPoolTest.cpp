/*
 * Tests the priority queue, the pool and the plain queue, mostly with fake units whose progress
 * the test controls. A unit writes to a shared Journal when it runs, finishes and is destroyed,
 * and a gated one holds its worker inside Process until the test opens its gate. A test can so
 * keep the workers busy, arrange what is queued, then let go and compare the journal. The journal
 * has to outlive the units, since even their destructor writes to it. Workers write from their own
 * threads, so a test waits for the finish count before it reads the order.
 */
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ostrune/VTTargetTaskUnit.h"
#include "pool/VTSafeQueue.h"
#include "pool/VTThreadPool.h"
#include "testsupport/TaskFixtures.h"

namespace {

using namespace veltrosan;
using routertest::Gate;

// What the units of one test did, in order.
class Journal {
public:
    void Ran(int id)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_ran.push_back(id);
    }
    void Finished()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        ++m_finished;
        m_changed.notify_all();
    }
    // The count is a running total since the journal was made, not the number since the last call:
    // a test that waited for 2 and queues one more waits for 3.
    void WaitFinished(int count)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.wait(hold, [&] { return m_finished >= count; });
    }
    std::vector<int> Ran() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_ran;
    }
    // Units destroyed, whether they ran or not. Atomic because the last reference may be dropped
    // on a worker or on the test's thread.
    std::atomic<int> released{0};

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<int> m_ran;
    int m_finished = 0;
};

// A unit with a priority value of its own; a gated unit announces that it
// runs and waits until released.
class FakeUnit : public VTObjectBase {
public:
    FakeUnit(Journal& journal, int id, unsigned int priority, bool gated = false)
        : m_journal(journal), m_id(id), m_priority(priority), m_gated(gated)
    {
    }
    ~FakeUnit() override { ++m_journal.released; }
    unsigned int GetPriority() const { return m_priority; }
    void LogPush() const {}
    void LogPop() const {}
    void Process()
    {
        // Recorded before the gate opens, so once started.Wait() returns the id is already in the
        // journal.
        m_journal.Ran(m_id);
        if (m_gated) {
            started.Open();
            proceed.Wait();
        }
    }
    void FinishTask() { m_journal.Finished(); }
    Gate started;
    Gate proceed;

private:
    Journal& m_journal;
    int m_id;
    unsigned int m_priority;
    bool m_gated;
};

using Pool = VTThreadPool<FakeUnit>;

// The returned reference gives access to the gates and keeps the unit alive. When a caller drops
// it, the pool is the only owner, and released rises as soon as the pool lets go.
VTRef<FakeUnit> Enqueue(Pool& pool, Journal& journal, int id, unsigned int priority, bool gated = false)
{
    VTRef<FakeUnit> unit(new FakeUnit(journal, id, priority, gated));
    pool.Enqueue(unit);
    return unit;
}

TEST(SafePriorityQueue, TakesTheSmallestValueFirstAndClearsWithoutRunning)
{
    Journal journal;
    VTSafePriorityQueue<FakeUnit> queue;
    queue.clear();  // empty: nothing happens
    EXPECT_TRUE(queue.empty());
    // The value 2 occurs twice. The heap promises no order between equals, so the test compares
    // values and not ids.
    const unsigned int values[] = {9, 2, 7, 2, 5, 11, 0, 4};
    for (unsigned int i = 0; i < 8; ++i) {
        VTRef<FakeUnit> unit(new FakeUnit(journal, static_cast<int>(i), values[i]));
        queue.enqueue(unit);
    }
    std::vector<unsigned int> order;
    VTRef<FakeUnit> out;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(queue.dequeue(out));
        order.push_back(out->GetPriority());
    }
    EXPECT_EQ((std::vector<unsigned int>{0, 2, 2, 4, 5}), order);
    // out still owns the last unit taken, the one with value 5; unless it lets go, the count below
    // would stop at 7 instead of 8.
    out.reset();
    EXPECT_EQ(3u, queue.size());
    queue.clear();
    EXPECT_FALSE(queue.dequeue(out));
    EXPECT_EQ(8, journal.released.load());
    EXPECT_TRUE(journal.Ran().empty());
}

TEST(ThreadPool, RunsQueuedUnitsBySmallestPriorityValue)
{
    Journal journal;
    Pool pool;
    pool.Init(1);
    VTRef<FakeUnit> blocker = Enqueue(pool, journal, 0, 0, true);
    blocker->started.Wait();  // the only worker is busy
    Enqueue(pool, journal, 7, 7);
    Enqueue(pool, journal, 3, 3);
    Enqueue(pool, journal, 5, 5);
    EXPECT_EQ(3u, pool.GetQueueSize());
    // A worker leaves the free count before it calls Process, so 0 are free against 3 waiting.
    EXPECT_EQ(0, pool.GetFreeCount());
    EXPECT_FALSE(pool.HasFreeWorkerForNextUnit());
    blocker->proceed.Open();
    journal.WaitFinished(4);
    EXPECT_EQ((std::vector<int>{0, 3, 5, 7}), journal.Ran());
}

TEST(ThreadPool, GrowsIntoFreeSlotsAndShrinksByJoiningTheSurplus)
{
    Pool pool;
    pool.Init(4);
    EXPECT_EQ(4, pool.GetLiveCount());
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), pool.GetRunningSlots());

    pool.Init(2);  // returns once two workers have ended and been joined
    EXPECT_EQ(2, pool.GetLiveCount());
    // Which two of the four workers end depends on which wake first, so the survivors are read
    // here, not assumed.
    const std::vector<int> kept = pool.GetRunningSlots();
    ASSERT_EQ(2u, kept.size());

    pool.Init(3);
    EXPECT_EQ(3, pool.GetLiveCount());
    // Init fills the lowest empty slot first. If slots 1 and 3 were kept, firstFree is 0 and the
    // expected list is 0, 1, 3.
    int firstFree = 0;
    while (std::find(kept.begin(), kept.end(), firstFree) != kept.end())
        ++firstFree;
    std::vector<int> expected = kept;
    expected.push_back(firstFree);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, pool.GetRunningSlots());

    pool.WaitForFreeWorker();
    // Init counts a worker as free before its thread has run, but it counts as waiting only once
    // it blocks for work. Without this call the waiting count could still be below 3.
    pool.WaitUntilIdle();
    EXPECT_EQ(3, pool.GetWaitingCount());
    EXPECT_EQ(3, pool.GetFreeCount());
}

TEST(ThreadPool, ShrinkingWaitsForABusyWorkerToFinishItsUnit)
{
    Journal journal;
    Pool pool;
    pool.Init(2);
    VTRef<FakeUnit> first = Enqueue(pool, journal, 1, 1, true);
    VTRef<FakeUnit> second = Enqueue(pool, journal, 2, 2, true);
    first->started.Wait();
    second->started.Wait();
    // Init(1) can't return before a worker has ended, and both are held at their gates, so it
    // needs a thread of its own while this one opens them.
    std::thread shrink([&] { pool.Init(1); });
    first->proceed.Open();
    second->proceed.Open();
    shrink.join();
    EXPECT_EQ(1, pool.GetLiveCount());
    // Shrinking waits only for the surplus worker; the other may still be inside its unit.
    journal.WaitFinished(2);
    // The remaining worker still runs units.
    Enqueue(pool, journal, 3, 3);
    journal.WaitFinished(3);
    EXPECT_EQ(3u, journal.Ran().size());
}

TEST(ThreadPool, ClearQueueReleasesWaitingUnitsWithoutRunningThem)
{
    Journal journal;
    Pool pool;
    pool.Init(1);
    VTRef<FakeUnit> blocker = Enqueue(pool, journal, 0, 0, true);
    blocker->started.Wait();
    for (int id = 1; id <= 3; ++id)
        Enqueue(pool, journal, id, static_cast<unsigned int>(id));
    pool.ClearQueue();
    // The queue held the only references to these three, so they are gone when ClearQueue returns.
    // The blocker is still held here and is not counted.
    EXPECT_EQ(3, journal.released.load());
    EXPECT_EQ(0u, pool.GetQueueSize());
    blocker->proceed.Open();
    journal.WaitFinished(1);
    // A worker goes idle only with an empty queue, so a unit left behind would have run before the
    // journal is read.
    pool.WaitUntilIdle();
    EXPECT_EQ((std::vector<int>{0}), journal.Ran());
}

TEST(ThreadPool, ShutdownEndsBusyWorkersWithoutStartingQueuedUnits)
{
    Journal journal;
    // Declared outside the pool's scope so that the two blockers survive it and stay out of the
    // released count.
    std::vector<VTRef<FakeUnit>> blockers;
    {
        Pool pool;
        pool.Init(2);
        blockers.push_back(Enqueue(pool, journal, 1, 1, true));
        blockers.push_back(Enqueue(pool, journal, 2, 2, true));
        for (auto& blocker : blockers)
            blocker->started.Wait();
        for (int id = 10; id < 15; ++id)
            Enqueue(pool, journal, id, static_cast<unsigned int>(id));
        // Shutdown joins the busy workers, so another thread has to open their gates.
        std::thread releaser([&] {
            // The queued units must still be queued when the stop is seen.
            while (!pool.IsStopping())
                std::this_thread::yield();
            for (auto& blocker : blockers)
                blocker->proceed.Open();
        });
        pool.Shutdown();
        releaser.join();
        Enqueue(pool, journal, 20, 0);  // a stopped pool runs nothing more
        // Init returns at once on a stopped pool, so no worker starts. The late unit stays queued
        // until the pool's destructor clears the queue.
        pool.Init(2);
        EXPECT_EQ(0, pool.GetLiveCount());
    }
    std::vector<int> ran = journal.Ran();
    std::sort(ran.begin(), ran.end());
    EXPECT_EQ((std::vector<int>{1, 2}), ran);
    EXPECT_EQ(6, journal.released.load());  // the five queued and the late one
}

TEST(ThreadPool, EveryUnitRunsOnceWhileThePoolIsResized)
{
    Journal journal;
    Pool pool;
    pool.Init(4);
    const int sizes[] = {2, 6, 1, 3, 5};
    constexpr int kUnits = 400;
    for (int id = 0; id < kUnits; ++id) {
        Enqueue(pool, journal, id, static_cast<unsigned int>((id * 7919) % 13));
        // Resizes after every 80 units: id 79 picks sizes[0] = 2, id 159 picks 6, and id 399 picks
        // sizes[4] = 5, the live count expected at the end.
        if (id % 80 == 79)
            pool.Init(sizes[id / 80]);
    }
    journal.WaitFinished(kUnits);
    // The run order depends on the workers, so the ids are sorted; 400 entries equal to 0 to 399
    // mean none was lost or run twice.
    std::vector<int> ran = journal.Ran();
    std::sort(ran.begin(), ran.end());
    ASSERT_EQ(static_cast<size_t>(kUnits), ran.size());
    for (int id = 0; id < kUnits; ++id)
        EXPECT_EQ(id, ran[static_cast<size_t>(id)]);
    pool.WaitUntilIdle();
    EXPECT_EQ(5, pool.GetLiveCount());
}

TEST(ThreadPool, RealTaskUnitsSignalTheirSemaphoreOncePerUnit)
{
    routertest::SourceFixture fixture;  // no task object: the unit only reports
    // Declared outside the pool's scope, so it still exists while the pool's destructor joins the
    // workers that signal it.
    VTSemaphore semaphore(0);
    {
        VTThreadPool<VTTargetTaskUnit> pool;
        pool.Init(3);
        for (int i = 0; i < 12; ++i) {
            VTRef<VTTargetTaskUnit> unit(
                new VTTargetTaskUnit(fixture.output.get(), fixture.setting.get(), &semaphore, &fixture.priority));
            pool.Enqueue(unit);
        }
        for (int i = 0; i < 12; ++i)
            semaphore.Consume();
    }
    // Read after the workers are joined: 12 signals less 12 Consume calls leave 0, and a unit
    // signalling twice would leave more.
    EXPECT_EQ(0, semaphore.GetValue());
    EXPECT_EQ(12, fixture.output->GetResultCount());
}

TEST(SafeQueue, KeepsOrderAndClears)
{
    VTSafeQueue<int> queue;
    queue.clear();
    for (int i = 0; i < 4; ++i)
        queue.push(i);
    int value = -1;
    ASSERT_TRUE(queue.pop(value));
    EXPECT_EQ(0, value);
    ASSERT_TRUE(queue.pop(value));
    EXPECT_EQ(1, value);
    // The values 2 and 3 are still queued here, so this clears a queue with content, unlike the
    // call at the start.
    queue.clear();
    EXPECT_TRUE(queue.empty());
    EXPECT_FALSE(queue.pop(value));
}

}  // namespace
