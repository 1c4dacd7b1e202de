#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "ostrune/SourceImageCacheBase.h"
#include "ostrune/VTExport.h"
#include "ostrune/VTImageData.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// Process-wide registry of the cache entries of images in flight, by load
// index and findable by image hash id. Load indexes are only unique within
// one capture, so every entry belongs to an owner (the capture's dependency
// graph or router, by address) and each owner sees and clears only its own
// entries: two captures in one process cannot clobber each other.
class VT_API DataCacheManager {
public:
    using Owner = const void*;

    DataCacheManager() = default;
    DataCacheManager(const DataCacheManager&) = delete;
    DataCacheManager& operator=(const DataCacheManager&) = delete;

    // Replaces any entry of owner under loadIndex; null does nothing.
    void AddToCacheMap(Owner owner, unsigned int loadIndex, SourceImageCacheBase* entry);
    VTRef<SourceImageCacheBase> GetFromCacheMap(Owner owner, unsigned int loadIndex) const;
    // The entry holding that source image object, whoever owns it: for code
    // that has an image in flight but not its capture.
    VTRef<SourceImageCacheBase> GetFromCacheMap(const VTSourceImageObject* sourceImage) const;
    // The owner of the entry holding that source image object; null when no
    // entry holds it.
    Owner GetOwnerOf(const VTSourceImageObject* sourceImage) const;
    // The image of owner's first entry whose image has that hash id, retained
    // for the caller (the capture thread may drop the entry meanwhile).
    VTRef<VTImageData> GetSourceImage(Owner owner, const char* hashId) const;
    // Drops owner's completed entries; true when one was dropped.
    bool UpdateCacheMap(Owner owner);
    // Lowers the priorities of owner's images so the smallest equals floor;
    // returns by how much (0 when nothing was lowered or nothing is cached).
    unsigned int UpdatePriority(Owner owner, unsigned int floor);
    // For when an old image keeps the smallest priority at the floor: finds
    // the widest gap between owner's distinct image priorities and top (the
    // next priority to hand out), and lowers every priority above that gap, so
    // the gap shrinks to step. Order is kept, since an image's definition
    // priorities stay below its priority plus step. Returns by how much the
    // priorities above the gap, and so top, were lowered (0 when no gap is
    // wider than step).
    unsigned int ClosePriorityGap(Owner owner, unsigned int top, unsigned int step);
    bool HasEntries(Owner owner) const;
    // Distinct image hash ids owner's entries are findable by.
    std::size_t GetHashIdCount(Owner owner) const;
    // Drops every entry of owner.
    void CleanAllCacheMap(Owner owner);

    // Names, for the span of a task, the capture whose task this thread runs,
    // for code that knows an image only by its load index (a product library
    // looking up its image's phase cache).
    class VT_API CurrentOwnerScope {
    public:
        explicit CurrentOwnerScope(Owner owner);
        ~CurrentOwnerScope();
        CurrentOwnerScope(const CurrentOwnerScope&) = delete;
        CurrentOwnerScope& operator=(const CurrentOwnerScope&) = delete;

    private:
        Owner m_previous;
    };
    // The owner named by the innermost scope on this thread, else null.
    static Owner GetCurrentOwner();

private:
    using Key = std::pair<Owner, unsigned int>;

    void Unindex(const Key& key, const SourceImageCacheBase& entry);
    // Calls visit on the source image of each of owner's entries; the lock is held.
    template <typename Visit>
    void VisitOwnImages(Owner owner, Visit visit);

    std::map<Key, VTRef<SourceImageCacheBase>> m_entriesById;
    std::map<std::pair<Owner, std::string>, std::set<unsigned int>> m_idsByHash;
    mutable std::mutex m_lock;
};

}  // namespace veltrosan
