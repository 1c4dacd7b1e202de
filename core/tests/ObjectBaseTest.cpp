/*
 * Checks how counted objects live and die: when the count moves, which release frees the object,
 * and what copying, casting, assignment and a custom release function do to it. The test objects
 * raise a caller's counter in their destructors, so a test can still tell that an object is gone
 * when its memory may no longer be read. That counter is a local of the test and is declared
 * before the objects, which point to it until they die. The last test covers arrays held through
 * counted references.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "ostrune/VTArray.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"

using namespace veltrosan;

namespace {

struct Tracked : VTObjectBase {
    explicit Tracked(int* deaths) : deaths(deaths) {}
    ~Tracked() override { ++*deaths; }
    int* deaths;
};

struct Single : VTSingleThreadObjectBase {
    explicit Single(int* deaths) : deaths(deaths) {}
    ~Single() override { ++*deaths; }
    int* deaths;
};

int g_customReleases = 0;
// Replaces the normal deletion, so it has to delete the object itself. A plain function pointer
// carries no state, which is why the calls are counted in a global.
int CountingRelease(VTObjectBase* object)
{
    ++g_customReleases;
    delete object;
    return 0;
}

}  // namespace

TEST(VTObjectBase, ReferenceLifecycle)
{
    int deaths = 0;
    auto* object = new Tracked(&deaths);
    EXPECT_EQ(object->GetReferenceCount(), 0);
    {
        VTRef<Tracked> first(object);
        EXPECT_EQ(object->GetReferenceCount(), 1);
        VTRef<Tracked> second = first;
        EXPECT_EQ(object->GetReferenceCount(), 2);
        VTRef<VTObjectBase> widened(second);
        EXPECT_EQ(object->GetReferenceCount(), 3);
        first.reset(object);  // resetting to the held pointer keeps it alive
        EXPECT_EQ(object->GetReferenceCount(), 3);
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 1);
}

// A cast reference is the one it was made from: the count stays, the source
// is left empty, and the object dies with the cast reference alone.
TEST(VTObjectBase, StaticRefCastHandsTheReferenceOn)
{
    int deaths = 0;
    auto* object = new Tracked(&deaths);
    VTRef<VTObjectBase> widened(object);
    // A second holder makes the count 2 before the cast. It must still be 2 afterwards, one for
    // cast and one for other; a cast that added a reference of its own would show 3.
    VTRef<Tracked> other(object);
    {
        VTRef<Tracked> cast = StaticRefCast<Tracked>(std::move(widened));
        EXPECT_EQ(cast.get(), object);
        EXPECT_FALSE(widened);
        EXPECT_EQ(object->GetReferenceCount(), 2);
        other.reset();
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(StaticRefCast<Tracked>(VTRef<VTObjectBase>()));
}

TEST(VTObjectBase, ResetToNullFreesLastReference)
{
    int deaths = 0;
    VTRef<Tracked> ref(new Tracked(&deaths));
    ref.reset(nullptr);
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(ref);
}

TEST(VTObjectBase, ReleaseOfUnheldObjectThrows4711)
{
    int deaths = 0;
    // Lives on the stack with a count of 0, so release has to throw before it deletes anything.
    Tracked object(&deaths);
    try {
        object.release();
        FAIL() << "release on a fresh object must throw";
    } catch (int code) {
        EXPECT_EQ(code, 4711);
    }
    EXPECT_EQ(object.GetReferenceCount(), 0);

    Single single(&deaths);
    EXPECT_THROW(single.release(), int);
    EXPECT_EQ(deaths, 0);
}

TEST(VTObjectBase, CopyStartsUnheldAndTakesHashIdOnlyWhenSet)
{
    int deaths = 0;
    VTRef<Tracked> source(new Tracked(&deaths));
    source->SetHashIdText("BKDR_42");
    // The source's count is 1 here. Copying that number would leave the copy with a reference
    // nobody holds.
    Tracked copy(*source);
    EXPECT_EQ(copy.GetReferenceCount(), 0);
    EXPECT_TRUE(copy.HasHashId());
    EXPECT_EQ(copy.GetHashIdText(), "BKDR_42");

    Tracked plain(&deaths);
    // Assigning from an object without a hash id also clears the one the copy took from source.
    copy = plain;
    EXPECT_FALSE(copy.HasHashId());
}

TEST(VTObjectBase, CustomReleaseFunctionRunsOnce)
{
    int deaths = 0;
    g_customReleases = 0;
    auto* object = new Tracked(&deaths);
    object->SetReleaseFunction(&CountingRelease);
    { VTRef<Tracked> ref(object); }
    EXPECT_EQ(g_customReleases, 1);
    EXPECT_EQ(deaths, 1);
}

TEST(VTObjectBase, ConcurrentReferencesFreeExactlyOnce)
{
    int deaths = 0;
    VTRef<Tracked> root(new Tracked(&deaths));
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // Each closure owns a reference of its own, so no thread can see the count reach 0 while
        // it runs.
        threads.emplace_back([held = root]() mutable {
            for (int i = 0; i < 10000; ++i) {
                VTRef<Tracked> copy = held;
                copy.reset(held.get());
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // The joined threads have dropped their references, which leaves root's. A lost update in the
    // 8 * 10000 rounds would show as another number or an early death.
    EXPECT_EQ(root->GetReferenceCount(), 1);
    root.reset();
    EXPECT_EQ(deaths, 1);
}

TEST(VTSingleThreadObjectBase, CountsAndDeletes)
{
    int deaths = 0;
    auto* object = new Single(&deaths);
    object->retain();
    object->retain();
    object->release();
    EXPECT_EQ(object->GetReferenceCount(), 1);
    // The count starts at 0, so two retains need two releases. This one deletes the object, and
    // the pointer must not be used after it.
    object->release();
    EXPECT_EQ(deaths, 1);
}

TEST(VTArray, ValueInitialisedAndReferenceCounted)
{
    VTArrayRef<int> empty(0);
    EXPECT_EQ(empty.size(), 0);

    VTArrayRef<int> five(5);
    ASSERT_EQ(five.size(), 5);
    for (int v : *five)
        EXPECT_EQ(v, 0);
    five[2] = 7;
    VTArrayRef<int> alias = five;
    EXPECT_EQ(alias[2], 7);
    EXPECT_EQ(five->GetReferenceCount(), 2);

    // Elements of class type start out empty, just as the ints above start at 0.
    VTArrayRef<VTRef<VTObjectBase>> refs(3);
    EXPECT_FALSE(refs[0]);

    EXPECT_THROW(VTArray<int>(-1), std::bad_array_new_length);
}
