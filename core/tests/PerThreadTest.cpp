#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

#include "ostrune/PerThread.h"

using namespace veltrosan;

namespace {

// Each case names a type of its own, so each starts with a fresh object.
template <int Case>
struct Lists {
    std::vector<int> values;
};

// A member without an initialiser of its own.
struct Counted {
    std::vector<int> values;
    int count;
};

// What a kept object's destructor saw when it gave its storage back.
struct Sighting {
    bool asked = false;
    bool live = false;
};

// Stands for an object whose destructor gives back to the thread's lists,
// such as one an application keeps in a static.
template <int Case>
struct GiverAtExit {
    Sighting* seen = nullptr;
    ~GiverAtExit()
    {
        if (seen == nullptr)
            return;
        Lists<Case>* kept = PerThreadIfLive<Lists<Case>>();
        seen->asked = true;
        seen->live = kept != nullptr;
        if (kept != nullptr)
            kept->values.push_back(1);
    }
};

}  // namespace

TEST(PerThreadTest, OneObjectPerThread)
{
    Lists<0>& mine = PerThread<Lists<0>>();
    mine.values.assign(3, 7);
    EXPECT_EQ(&PerThread<Lists<0>>(), &mine);
    EXPECT_EQ(PerThreadIfLive<Lists<0>>(), &mine);

    const Lists<0>* theirs = nullptr;
    std::size_t theirSize = 1;
    std::thread worker([&] {
        theirs = &PerThread<Lists<0>>();
        theirSize = theirs->values.size();
    });
    worker.join();
    EXPECT_NE(theirs, &mine);
    EXPECT_EQ(theirSize, 0u);
    EXPECT_EQ(mine.values.size(), 3u);
}

TEST(PerThreadTest, MembersWithoutInitialiserStartAtZero)
{
    int count = -1;
    std::thread worker([&] {
        // Storage the heap may hand out again for the thread's object,
        // written through volatile so that the writes are not dropped.
        std::unique_ptr<unsigned char[]> used(new unsigned char[sizeof(Counted)]);
        volatile unsigned char* bytes = used.get();
        for (std::size_t i = 0; i < sizeof(Counted); ++i)
            bytes[i] = 0xA5;
        used.reset();
        count = PerThread<Counted>().count;
    });
    worker.join();
    EXPECT_EQ(count, 0);
}

TEST(PerThreadTest, GivingBackAfterTheThreadsObjectIsGoneFindsNone)
{
    // Thread-local objects end in the reverse order of their making: a giver
    // made before the lists outlives them, one made after them does not.
    Sighting before;
    Sighting after;
    std::thread worker([&] {
        thread_local GiverAtExit<1> madeBefore;
        madeBefore.seen = &before;
        PerThread<Lists<1>>().values.assign(100, 1);
        thread_local GiverAtExit<1> madeAfter;
        madeAfter.seen = &after;
    });
    worker.join();
    ASSERT_TRUE(before.asked);
    ASSERT_TRUE(after.asked);
    EXPECT_FALSE(before.live);
    EXPECT_TRUE(after.live);
}

TEST(PerThreadTest, AskingWhetherLiveFirstMakesTheThreadsObject)
{
    const Lists<2>* live = nullptr;
    const Lists<2>* made = nullptr;
    const Lists<2>* again = nullptr;
    std::thread worker([&] {
        live = PerThreadIfLive<Lists<2>>();
        made = &PerThread<Lists<2>>();
        again = PerThreadIfLive<Lists<2>>();
    });
    worker.join();
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live, made);
    EXPECT_EQ(again, made);
}
