#include "ostrune/DataCacheManager.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace veltrosan {

namespace {

thread_local DataCacheManager::Owner t_currentOwner = nullptr;

std::string HashOf(const SourceImageCacheBase& entry)
{
    const VTRef<VTSourceImageObject>& source = entry.GetSourceImage();
    return source ? source->GetHashID() : std::string();
}

}  // namespace

void DataCacheManager::Unindex(const Key& key, const SourceImageCacheBase& entry)
{
    auto hashed = m_idsByHash.find({key.first, HashOf(entry)});
    if (hashed == m_idsByHash.end())
        return;
    hashed->second.erase(key.second);
    // An empty set would stay behind for every frame of a long capture.
    if (hashed->second.empty())
        m_idsByHash.erase(hashed);
}

void DataCacheManager::AddToCacheMap(Owner owner, unsigned int loadIndex, SourceImageCacheBase* entry)
{
    if (entry == nullptr)
        return;
    // Hash outside the lock: computing an image's id may take a while.
    const std::string hash = HashOf(*entry);
    VTRef<SourceImageCacheBase> replaced;
    std::lock_guard<std::mutex> guard(m_lock);
    const Key key(owner, loadIndex);
    auto existing = m_entriesById.find(key);
    if (existing != m_entriesById.end()) {
        Unindex(key, *existing->second);
        replaced = existing->second;
    }
    m_entriesById[key] = entry;
    m_idsByHash[{owner, hash}].insert(loadIndex);
}

VTRef<SourceImageCacheBase> DataCacheManager::GetFromCacheMap(Owner owner, unsigned int loadIndex) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto found = m_entriesById.find(Key(owner, loadIndex));
    return found == m_entriesById.end() ? VTRef<SourceImageCacheBase>() : found->second;
}

VTRef<SourceImageCacheBase> DataCacheManager::GetFromCacheMap(const VTSourceImageObject* sourceImage) const
{
    if (sourceImage == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> guard(m_lock);
    for (const auto& entry : m_entriesById) {
        if (entry.second->GetSourceImage().get() == sourceImage)
            return entry.second;
    }
    return nullptr;
}

DataCacheManager::Owner DataCacheManager::GetOwnerOf(const VTSourceImageObject* sourceImage) const
{
    if (sourceImage == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> guard(m_lock);
    for (const auto& entry : m_entriesById) {
        if (entry.second->GetSourceImage().get() == sourceImage)
            return entry.first.first;
    }
    return nullptr;
}

DataCacheManager::CurrentOwnerScope::CurrentOwnerScope(Owner owner) : m_previous(t_currentOwner)
{
    t_currentOwner = owner;
}

DataCacheManager::CurrentOwnerScope::~CurrentOwnerScope()
{
    t_currentOwner = m_previous;
}

DataCacheManager::Owner DataCacheManager::GetCurrentOwner()
{
    return t_currentOwner;
}

VTRef<VTImageData> DataCacheManager::GetSourceImage(Owner owner, const char* hashId) const
{
    if (hashId == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> guard(m_lock);
    auto hashed = m_idsByHash.find({owner, std::string(hashId)});
    if (hashed == m_idsByHash.end() || hashed->second.empty())
        return nullptr;
    auto found = m_entriesById.find(Key(owner, *hashed->second.begin()));
    if (found == m_entriesById.end())
        return nullptr;
    const VTRef<VTSourceImageObject>& source = found->second->GetSourceImage();
    if (!source || source->GetHashID() != hashId)
        return nullptr;
    return source->GetImageRef();
}

bool DataCacheManager::UpdateCacheMap(Owner owner)
{
    std::vector<VTRef<SourceImageCacheBase>> dropped;  // released after the lock
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto it = m_entriesById.lower_bound(Key(owner, 0)); it != m_entriesById.end() && it->first.first == owner;) {
        if (it->second->IsCompleted()) {
            Unindex(it->first, *it->second);
            dropped.push_back(it->second);
            it = m_entriesById.erase(it);
        } else {
            ++it;
        }
    }
    return !dropped.empty();
}

template <typename Visit>
void DataCacheManager::VisitOwnImages(Owner owner, Visit visit)
{
    for (auto it = m_entriesById.lower_bound(Key(owner, 0)); it != m_entriesById.end() && it->first.first == owner;
         ++it) {
        if (it->second->GetSourceImage())
            visit(*it->second->GetSourceImage());
    }
}

namespace {

void LowerPriorities(VTSourceImageObject& source, unsigned int d)
{
    source.SetPriority(source.GetPriority() - d);
    for (auto& definition : source.GetDefinitionPriorities())
        definition.second -= d;
}

}  // namespace

unsigned int DataCacheManager::UpdatePriority(Owner owner, unsigned int floor)
{
    std::lock_guard<std::mutex> guard(m_lock);
    bool any = false;
    unsigned int smallest = std::numeric_limits<unsigned int>::max();
    VisitOwnImages(owner, [&](VTSourceImageObject& source) {
        any = true;
        smallest = std::min(smallest, source.GetPriority());
    });
    if (!any || smallest <= floor)
        return 0;
    const unsigned int d = smallest - floor;
    VisitOwnImages(owner, [d](VTSourceImageObject& source) { LowerPriorities(source, d); });
    return d;
}

unsigned int DataCacheManager::ClosePriorityGap(Owner owner, unsigned int top, unsigned int step)
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::set<unsigned int> priorities{top};
    VisitOwnImages(owner, [&](VTSourceImageObject& source) { priorities.insert(source.GetPriority()); });
    unsigned int widest = 0;
    unsigned int above = 0;
    // Only gaps up to top: top is lowered with whatever lies above the gap.
    for (auto it = std::next(priorities.begin()); it != priorities.end() && *it <= top; ++it) {
        const unsigned int gap = *it - *std::prev(it);
        if (gap > widest) {
            widest = gap;
            above = *it;
        }
    }
    if (widest <= step)
        return 0;
    const unsigned int d = widest - step;
    VisitOwnImages(owner, [&](VTSourceImageObject& source) {
        if (source.GetPriority() >= above)
            LowerPriorities(source, d);
    });
    return d;
}

bool DataCacheManager::HasEntries(Owner owner) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_entriesById.lower_bound(Key(owner, 0));
    return it != m_entriesById.end() && it->first.first == owner;
}

std::size_t DataCacheManager::GetHashIdCount(Owner owner) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::size_t count = 0;
    for (const auto& hashed : m_idsByHash)
        count += hashed.first.first == owner ? 1 : 0;
    return count;
}

void DataCacheManager::CleanAllCacheMap(Owner owner)
{
    std::vector<VTRef<SourceImageCacheBase>> dropped;
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto it = m_entriesById.lower_bound(Key(owner, 0)); it != m_entriesById.end() && it->first.first == owner;) {
        dropped.push_back(it->second);
        it = m_entriesById.erase(it);
    }
    for (auto it = m_idsByHash.begin(); it != m_idsByHash.end();) {
        if (it->first.first == owner)
            it = m_idsByHash.erase(it);
        else
            ++it;
    }
}

}  // namespace veltrosan
