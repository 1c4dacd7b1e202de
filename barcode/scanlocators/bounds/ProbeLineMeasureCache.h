#pragma once

#include <cstddef>
#include <vector>

#include "falvex/VTMatrix.h"
#include "ostrune/VTExport.h"
#include "ostrune/VTPoint.h"
#include "scanlocators/bounds/BdParalProbeLineInfo.h"

namespace veltrosan {
namespace kjq {

// Measurements of sampled probe lines of one binary image. The border
// searches of a zone start again and again from the same lines and step
// across the lines beside earlier positions: each is read once. A sampled
// line's pixels follow from its first and last pixel and its step. The image
// must not change while the cache is in use; a line of another image starts
// it afresh.
class VT_API ProbeLineMeasureCache {
public:
    struct Key {
        VTPoint_<int> first;
        VTPoint_<int> last;
        int step;
    };

    // The lists start from those of a cache of the thread gone before: a
    // zone's border search makes one and fills it anew.
    ProbeLineMeasureCache();
    ~ProbeLineMeasureCache();
    ProbeLineMeasureCache(const ProbeLineMeasureCache&) = default;
    ProbeLineMeasureCache& operator=(const ProbeLineMeasureCache&) = default;

    // Copies the measurements of the line into out (not its place); false
    // when the line of that image was not stored.
    bool Find(const VTMatrix* image, const Key& key, BdParalProbeLineInfo& out) const;
    void Store(const VTMatrix* image, const Key& key, const BdParalProbeLineInfo& measured);
    void Clear();

private:
    // The counts of a line; its runs lie in runs_ from runStart on.
    struct Entry {
        Key key;
        BdParalProbeLineInfo counts;
        std::size_t runStart;
        std::size_t runCount;
    };
    // The lists of caches gone, kept by the thread.
    struct Kept;

    // The slot holding the key's entry index, or the empty slot (-1) where it
    // goes: open addressing, the table at most half full.
    std::size_t SlotOf(const Key& key) const;
    void Grow();

    const VTMatrix* image_ = nullptr;
    // The empty slot the last look-up ended at: a line missed is measured
    // and stored next, into the slot just found, unless the table changed.
    mutable Key missedKey_{};
    mutable std::size_t missedSlot_ = 0;
    mutable bool missed_ = false;
    // The entries in use: those past them stay made for the next stores,
    // which only overwrite their counts.
    std::size_t entryCount_ = 0;
    std::vector<Entry> entries_;
    std::vector<int> runs_;
    std::vector<int> slots_;
};

}  // namespace kjq
}  // namespace veltrosan
