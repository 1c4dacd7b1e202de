/*
 * Tests the image cache, the registry of running task units and the pool that holds both. Cache
 * entries and units are filed under an owner, a bare address standing for one capture, and many
 * checks confirm that work for one owner leaves another's data alone. Reference counts show when
 * the cache takes and releases an entry. Images are made with a chosen fill byte, so a test
 * decides whether two of them share a hash.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "ostrune/VTTargetTaskUnit.h"

#include "CacheTestDoubles.h"

using namespace veltrosan;

namespace {

using cachetest::Entry;
using cachetest::PixelImage;

// Equal fill bytes give equal hashes. The local image reference ends on return, so the source
// object has to hold its own.
VTRef<VTSourceImageObject> Source(unsigned char fill, unsigned loadIndex, unsigned priority = 0)
{
    VTRef<PixelImage> image(new PixelImage(fill));
    return VTRef<VTSourceImageObject>(new VTSourceImageObject(image.get(), loadIndex, priority, 100));
}

// Only the addresses of these two variables matter, as distinct owner keys; their values are not
// read.
const int kOwnerA = 1;
const int kOwnerB = 2;
const void* const A = &kOwnerA;
const void* const B = &kOwnerB;

TEST(DataCache, SameHashFindsTheOldestLiveEntry)
{
    DataCacheManager cache;
    // Same fill byte, different load index: two entries behind one hash.
    VTRef<Entry> four(new Entry(Source(9, 4)));
    VTRef<Entry> seven(new Entry(Source(9, 7)));
    cache.AddToCacheMap(A, 4, four.get());
    cache.AddToCacheMap(A, 7, seven.get());
    const std::string hash = four->GetSourceImage()->GetHashID();
    ASSERT_EQ(hash, seven->GetSourceImage()->GetHashID());
    // Counts distinct hashes, not entries.
    EXPECT_EQ(cache.GetHashIdCount(A), 1u);

    VTRef<VTImageData> first = cache.GetSourceImage(A, hash.c_str());
    // Entry 4 was added first and also has the lower index, so this does not tell which of the two
    // decides.
    EXPECT_EQ(first.get(), four->GetSourceImage()->GetImage());
    EXPECT_FALSE(cache.UpdateCacheMap(A));  // nothing completed yet

    four->SetCompleted();
    VTImageData* firstRaw = first.get();
    // Gives up the test's own hold, leaving the cache as the entry's remaining keeper.
    four.reset();
    EXPECT_TRUE(cache.UpdateCacheMap(A));
    EXPECT_FALSE(cache.GetFromCacheMap(A, 4));
    // The caller's reference keeps the dropped image alive.
    EXPECT_EQ(firstRaw->GetReferenceCount(), 1);
    // The hash now leads to the surviving entry with the same content.
    EXPECT_EQ(cache.GetSourceImage(A, hash.c_str()).get(), seven->GetSourceImage()->GetImage());

    seven->SetCompleted();
    EXPECT_TRUE(cache.UpdateCacheMap(A));
    EXPECT_EQ(cache.GetHashIdCount(A), 0u);  // no key left behind per finished frame
    EXPECT_FALSE(cache.GetSourceImage(A, hash.c_str()));
    EXPECT_FALSE(cache.HasEntries(A));
}

TEST(DataCache, LookupsAndReplacement)
{
    DataCacheManager cache;
    // A null hash, an unknown hash and an owner without entries are ordinary misses, not errors.
    EXPECT_FALSE(cache.GetSourceImage(A, nullptr));
    EXPECT_FALSE(cache.GetSourceImage(A, "BKDR_1"));
    EXPECT_EQ(cache.GetHashIdCount(A), 0u);
    // A null entry is ignored and leaves no trace of the owner.
    cache.AddToCacheMap(A, 1, nullptr);
    EXPECT_FALSE(cache.HasEntries(A));

    VTRef<Entry> old(new Entry(Source(1, 1)));
    VTRef<Entry> replacement(new Entry(Source(2, 1)));
    cache.AddToCacheMap(A, 1, old.get());
    // One reference is the local variable, the other the cache's.
    EXPECT_EQ(old->GetReferenceCount(), 2);
    cache.AddToCacheMap(A, 1, replacement.get());
    EXPECT_EQ(old->GetReferenceCount(), 1);  // released by the cache
    EXPECT_EQ(cache.GetFromCacheMap(A, 1).get(), replacement.get());
    // Replacing an entry must also drop its old hash, or the lookup would lead to an image the
    // cache no longer holds.
    EXPECT_FALSE(cache.GetSourceImage(A, old->GetSourceImage()->GetHashID().c_str()));
    EXPECT_EQ(cache.GetHashIdCount(A), 1u);
}

TEST(DataCache, TwoCapturesDoNotClobberEachOther)
{
    DataCacheManager cache;
    VTRef<Entry> ofA(new Entry(Source(1, 0)));
    VTRef<Entry> ofB(new Entry(Source(2, 0)));
    cache.AddToCacheMap(A, 0, ofA.get());
    cache.AddToCacheMap(B, 0, ofB.get());  // the same load index in another capture
    EXPECT_EQ(cache.GetFromCacheMap(A, 0).get(), ofA.get());
    EXPECT_EQ(cache.GetFromCacheMap(B, 0).get(), ofB.get());
    // Finds the entry from the image object alone, with no owner given, even though both captures
    // use index 0.
    EXPECT_EQ(cache.GetFromCacheMap(ofB->GetSourceImage().get()).get(), ofB.get());
    EXPECT_FALSE(cache.GetFromCacheMap(static_cast<const VTSourceImageObject*>(nullptr)));

    ofB->SetCompleted();
    EXPECT_FALSE(cache.UpdateCacheMap(A));  // B's finished image is B's to drop
    EXPECT_TRUE(cache.GetFromCacheMap(B, 0));

    // Cleans one owner only; B's entry must stay reachable by index and by hash.
    cache.CleanAllCacheMap(A);
    EXPECT_FALSE(cache.GetFromCacheMap(A, 0));
    EXPECT_EQ(cache.GetFromCacheMap(B, 0).get(), ofB.get());
    EXPECT_EQ(cache.GetSourceImage(B, ofB->GetSourceImage()->GetHashID().c_str()).get(),
              ofB->GetSourceImage()->GetImage());
    cache.CleanAllCacheMap(B);
    EXPECT_FALSE(cache.HasEntries(B));
    EXPECT_EQ(ofB->GetReferenceCount(), 1);
}

TEST(DataCache, PriorityRenormalisation)
{
    DataCacheManager cache;
    // With no entries there is nothing to lower, so the amount is 0.
    EXPECT_EQ(cache.UpdatePriority(A, 1), 0u);
    std::vector<VTRef<Entry>> entries;
    const unsigned priorities[] = {5, 9, 12};
    for (unsigned i = 0; i < 3; ++i) {
        entries.emplace_back(new Entry(Source(static_cast<unsigned char>(i), i, priorities[i])));
        // Priorities per definition must move with the image's own, or their relative order would
        // change.
        entries.back()->GetSourceImage()->GetDefinitionPriorities()["roi"] = priorities[i] + 100;
        cache.AddToCacheMap(A, i, entries.back().get());
    }
    VTRef<Entry> other(new Entry(Source(7, 0, 50)));
    cache.AddToCacheMap(B, 0, other.get());

    // The lowest priority is 5 and the requested floor 1, so 4 is subtracted throughout: 5, 9, 12
    // become 1, 5, 8, and 105 becomes 101. The amount is returned.
    EXPECT_EQ(cache.UpdatePriority(A, 1), 4u);
    const unsigned lowered[] = {1, 5, 8};
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(entries[i]->GetSourceImage()->GetPriority(), lowered[i]);
        EXPECT_EQ(entries[i]->GetSourceImage()->GetDefinitionPriorities()["roi"], lowered[i] + 100);
    }
    EXPECT_EQ(other->GetSourceImage()->GetPriority(), 50u);  // another capture's image

    DataCacheManager low;
    VTRef<Entry> one(new Entry(Source(1, 0, 1)));
    VTRef<Entry> three(new Entry(Source(2, 1, 3)));
    low.AddToCacheMap(A, 0, one.get());
    low.AddToCacheMap(A, 1, three.get());
    // The lowest is already at the floor, so nothing moves, even though there is a gap between 1
    // and 3.
    EXPECT_EQ(low.UpdatePriority(A, 1), 0u);
    EXPECT_EQ(three->GetSourceImage()->GetPriority(), 3u);
}

TEST(ActiveTaskUnits, OneTickPerDistinctRunningImage)
{
    VTRef<VTSourceImageObject> first = Source(1, 0);
    VTRef<VTSourceImageObject> second = Source(2, 1);
    VTRef<VTRegionObject> firstRegion(new VTRegionObject(first, ROET_SOURCE_IMAGE));
    VTRef<VTRegionObject> secondRegion(new VTRegionObject(second, ROET_SOURCE_IMAGE));
    std::vector<VTRef<VTTaskOutput>> outputs;
    std::vector<VTRef<VTTargetTaskUnit>> units;
    ActiveTaskUnitManager manager;
    for (int i = 0; i < 4; ++i) {
        // Units 0 to 2 share the first image and unit 3 has the second one to itself.
        outputs.emplace_back(new VTTaskOutput(nullptr, i < 3 ? firstRegion : secondRegion));
        units.emplace_back(new VTTargetTaskUnit(outputs.back().get(), nullptr, nullptr, nullptr));
        manager.LoadActiveTaskUnit(A, units.back().get());
    }
    manager.LoadActiveTaskUnit(A, units[0].get());  // registered once
    manager.AddTimeCheckCountForActiveTaskUnit(A);
    // Three units run on this image, yet it ages by one tick: time is counted per image, so
    // parallel tasks do not use it up faster.
    EXPECT_EQ(first->GetElapsedTicks(), 1);
    EXPECT_EQ(second->GetElapsedTicks(), 1);
    manager.UnloadActiveTaskUnit(A, units[3].get());
    // Removing a unit that is no longer registered does nothing.
    manager.UnloadActiveTaskUnit(A, units[3].get());
    manager.AddTimeCheckCountForActiveTaskUnit(A);
    EXPECT_EQ(first->GetElapsedTicks(), 2);
    // With its single unit gone, the second image stops ageing.
    EXPECT_EQ(second->GetElapsedTicks(), 1);
    for (auto& unit : units)
        manager.UnloadActiveTaskUnit(A, unit.get());
}

TEST(ActiveTaskUnits, OwnersAgeOnlyTheirOwnImages)
{
    VTRef<VTSourceImageObject> mine = Source(1, 1);
    VTRef<VTSourceImageObject> theirs = Source(2, 1);  // the same load index in another capture
    VTRef<VTTaskOutput> myOutput(new VTTaskOutput(nullptr, VTRef<VTRegionObject>(new VTRegionObject(mine, ROET_SOURCE_IMAGE))));
    VTRef<VTTaskOutput> theirOutput(
        new VTTaskOutput(nullptr, VTRef<VTRegionObject>(new VTRegionObject(theirs, ROET_SOURCE_IMAGE))));
    VTRef<VTTargetTaskUnit> myUnit(new VTTargetTaskUnit(myOutput.get(), nullptr, nullptr, nullptr));
    VTRef<VTTargetTaskUnit> theirUnit(new VTTargetTaskUnit(theirOutput.get(), nullptr, nullptr, nullptr));
    ActiveTaskUnitManager manager;
    manager.LoadActiveTaskUnit(A, myUnit.get());
    manager.LoadActiveTaskUnit(B, theirUnit.get());
    manager.AddTimeCheckCountForActiveTaskUnit(A);
    manager.AddTimeCheckCountForActiveTaskUnit(A);
    manager.AddTimeCheckCountForActiveTaskUnit(B);
    EXPECT_EQ(mine->GetElapsedTicks(), 2);
    EXPECT_EQ(theirs->GetElapsedTicks(), 1);
    manager.UnloadActiveTaskUnit(B, myUnit.get());  // not B's: stays registered under A
    manager.AddTimeCheckCountForActiveTaskUnit(A);
    // The tick still arrives, so the attempt under the wrong owner removed nothing.
    EXPECT_EQ(mine->GetElapsedTicks(), 3);
    manager.UnloadActiveTaskUnit(A, myUnit.get());
    manager.UnloadActiveTaskUnit(B, theirUnit.get());
    // Ticking an owner without units changes nothing.
    manager.AddTimeCheckCountForActiveTaskUnit(A);
    manager.AddTimeCheckCountForActiveTaskUnit(B);
    EXPECT_EQ(mine->GetElapsedTicks(), 3);
    EXPECT_EQ(theirs->GetElapsedTicks(), 1);
}

TEST(DataCache, OwnerOfAnImageAndTheThreadsCurrentOwner)
{
    DataCacheManager cache;
    // Both images have the same content and load index, so the owner can be told only by the
    // object itself.
    VTRef<Entry> mine(new Entry(Source(1, 5)));
    VTRef<Entry> theirs(new Entry(Source(1, 5)));
    cache.AddToCacheMap(A, 5, mine.get());
    cache.AddToCacheMap(B, 5, theirs.get());
    EXPECT_EQ(cache.GetOwnerOf(mine->GetSourceImage().get()), A);
    EXPECT_EQ(cache.GetOwnerOf(theirs->GetSourceImage().get()), B);
    // A look-alike that was not added has no owner. The temporary lives until the end of the
    // statement.
    EXPECT_EQ(cache.GetOwnerOf(Source(1, 5).get()), nullptr);
    EXPECT_EQ(cache.GetOwnerOf(nullptr), nullptr);

    EXPECT_EQ(DataCacheManager::GetCurrentOwner(), nullptr);
    {
        DataCacheManager::CurrentOwnerScope outer(A);
        EXPECT_EQ(DataCacheManager::GetCurrentOwner(), A);
        // The current owner belongs to one thread: a new thread starts with none while the outer
        // scope is still open here.
        std::thread([] { EXPECT_EQ(DataCacheManager::GetCurrentOwner(), nullptr); }).join();
        {
            DataCacheManager::CurrentOwnerScope inner(B);
            EXPECT_EQ(DataCacheManager::GetCurrentOwner(), B);
        }
        // Leaving the inner scope restores the previous owner instead of clearing it, so scopes
        // can nest.
        EXPECT_EQ(DataCacheManager::GetCurrentOwner(), A);
    }
    EXPECT_EQ(DataCacheManager::GetCurrentOwner(), nullptr);
    cache.CleanAllCacheMap(A);
    cache.CleanAllCacheMap(B);
}

TEST(DataManagerPool, InstanceCanBeReplaced)
{
    VTDataManagerPool* current = VTDataManagerPool::GetInstance();
    EXPECT_EQ(current, &VTDataManagerPool::m_instance);
    // Null is refused and the current pool stays. The return value is the pool in force after the
    // call, not the one before it, as the next replacement shows.
    EXPECT_EQ(VTDataManagerPool::SetInstance(nullptr), current);
    VTDataManagerPool replacement;
    EXPECT_EQ(VTDataManagerPool::SetInstance(&replacement), &replacement);
    EXPECT_EQ(VTDataManagerPool::GetInstance(), &replacement);
    // Must happen before the local pool is destroyed, or the global pointer would dangle for
    // whatever runs next.
    VTDataManagerPool::SetInstance(current);
    EXPECT_NE(current->GetCacheManager(), nullptr);
    EXPECT_NE(current->GetActiveTaskUnitManager(), nullptr);
}

}  // namespace
