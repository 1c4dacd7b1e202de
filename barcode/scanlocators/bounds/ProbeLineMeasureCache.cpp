#include "scanlocators/bounds/ProbeLineMeasureCache.h"

#include <algorithm>
#include <cstdint>

#include "ostrune/PerThread.h"

namespace veltrosan {
namespace kjq {

namespace {

bool SameKey(const ProbeLineMeasureCache::Key& a, const ProbeLineMeasureCache::Key& b)
{
    return a.first.x == b.first.x && a.first.y == b.first.y && a.last.x == b.last.x && a.last.y == b.last.y &&
           a.step == b.step;
}

std::uint64_t Hash(const ProbeLineMeasureCache::Key& key)
{
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const int v : {key.first.x, key.first.y, key.last.x, key.last.y, key.step})
        h = (h ^ static_cast<std::uint32_t>(v)) * 0x100000001b3ULL;
    return h ^ (h >> 29);
}

}  // namespace

// One set of lists, and none above a bound: a zone of unusually many lines
// leaves its lists to the heap.
struct ProbeLineMeasureCache::Kept {
    static constexpr std::size_t kMostBytes = 128 * 1024;
    std::vector<Entry> entries;
    std::vector<int> runs;
    std::vector<int> slots;
};

ProbeLineMeasureCache::ProbeLineMeasureCache()
{
    Kept& kept = PerThread<Kept>();
    entries_.swap(kept.entries);
    runs_.swap(kept.runs);
    slots_.swap(kept.slots);
    Clear();
}

ProbeLineMeasureCache::~ProbeLineMeasureCache()
{
    Kept* kept = PerThreadIfLive<Kept>();
    if (kept == nullptr)
        return;
    const auto keep = [](auto& list, auto& into) {
        if (list.capacity() > into.capacity() && list.capacity() * sizeof(list[0]) <= Kept::kMostBytes)
            into.swap(list);
    };
    keep(entries_, kept->entries);
    keep(runs_, kept->runs);
    keep(slots_, kept->slots);
}

std::size_t ProbeLineMeasureCache::SlotOf(const Key& key) const
{
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = static_cast<std::size_t>(Hash(key)) & mask;
    while (slots_[slot] >= 0 && !SameKey(entries_[static_cast<std::size_t>(slots_[slot])].key, key))
        slot = (slot + 1) & mask;
    return slot;
}

void ProbeLineMeasureCache::Grow()
{
    // A first table for the few hundred lines of a zone's searches: grown
    // from a small one, it placed every entry again at each doubling.
    slots_.assign(std::max<std::size_t>(1024, 2 * slots_.size()), -1);
    for (std::size_t i = 0; i < entryCount_; ++i)
        slots_[SlotOf(entries_[i].key)] = static_cast<int>(i);
}

bool ProbeLineMeasureCache::Find(const VTMatrix* image, const Key& key, BdParalProbeLineInfo& out) const
{
    missed_ = false;
    if (image != image_ || slots_.empty())
        return false;
    const std::size_t slot = SlotOf(key);
    const int index = slots_[slot];
    if (index < 0) {
        missedKey_ = key;
        missedSlot_ = slot;
        missed_ = true;
        return false;
    }
    const Entry& entry = entries_[static_cast<std::size_t>(index)];
    out.CopyCounts(entry.counts);
    const auto runs = runs_.begin() + static_cast<std::ptrdiff_t>(entry.runStart);
    out.runLengths.assign(runs, runs + static_cast<std::ptrdiff_t>(entry.runCount));
    return true;
}

void ProbeLineMeasureCache::Store(const VTMatrix* image, const Key& key, const BdParalProbeLineInfo& measured)
{
    const bool justMissed = missed_ && SameKey(missedKey_, key);
    missed_ = false;
    if (image != image_) {
        Clear();
        image_ = image;
    }
    const bool grow = 2 * (entryCount_ + 1) > slots_.size();
    if (grow)
        Grow();
    // Nothing was stored since the miss and the table kept its size: the
    // slot found then is still the key's.
    const std::size_t slot = justMissed && !grow ? missedSlot_ : SlotOf(key);
    if (slots_[slot] >= 0)
        return;
    slots_[slot] = static_cast<int>(entryCount_);
    // One made before, or built in place rather than moved in from a
    // temporary record.
    Entry& entry = entryCount_ < entries_.size() ? entries_[entryCount_] : entries_.emplace_back();
    ++entryCount_;
    entry.key = key;
    entry.counts.CopyCounts(measured);
    entry.runStart = runs_.size();
    entry.runCount = measured.runLengths.size();
    runs_.insert(runs_.end(), measured.runLengths.begin(), measured.runLengths.end());
}

void ProbeLineMeasureCache::Clear()
{
    image_ = nullptr;
    missed_ = false;
    entryCount_ = 0;
    runs_.clear();
    slots_.clear();
}

}  // namespace kjq
}  // namespace veltrosan
