#include "ostrune/DataCacheManager.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace veltrosan {

namespace {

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

unsigned int DataCacheManager::UpdatePriority(Owner owner, unsigned int floor)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto begin = m_entriesById.lower_bound(Key(owner, 0));
    auto ownEntries = [&](auto visit) {
        for (auto it = begin; it != m_entriesById.end() && it->first.first == owner; ++it) {
            if (it->second->GetSourceImage())
                visit(*it->second->GetSourceImage());
        }
    };
    bool any = false;
    unsigned int smallest = std::numeric_limits<unsigned int>::max();
    ownEntries([&](VTSourceImageObject& source) {
        any = true;
        smallest = std::min(smallest, source.GetPriority());
    });
    if (!any || smallest <= floor)
        return 0;
    const unsigned int d = smallest - floor;
    ownEntries([d](VTSourceImageObject& source) {
        source.SetPriority(source.GetPriority() - d);
        for (auto& definition : source.GetDefinitionPriorities())
            definition.second -= d;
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
