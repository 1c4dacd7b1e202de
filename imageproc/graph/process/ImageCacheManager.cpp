/*
 * Keeps images in named groups that map a hash id to a cache entry, behind one process-wide
 * manager pointer that can be swapped. Adding, looking up, purging and clearing take the same
 * mutex. An empty key tells purge and clear to work on all groups.
 */
#include "falvex/ImageCacheManager.h"

namespace veltrosan {

ImageCacheManager ImageCacheManager::m_instance;
std::atomic<ImageCacheManager*> ImageCacheManager::m_instancePtr{&ImageCacheManager::m_instance};

ImageCacheManager* ImageCacheManager::GetInstance()
{
    return m_instancePtr.load();
}

ImageCacheManager* ImageCacheManager::SetInstance(ImageCacheManager* manager)
{
    // Null leaves the current manager in force. The pointer is stored without ownership, so a
    // manager set here has to outlive its use.
    if (manager)
        m_instancePtr.store(manager);
    return m_instancePtr.load();
}

void ImageCacheManager::AddToTotalImageMap(const std::string& key, const std::string& hashId,
                                           VTRef<ImageCacheData> data)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The image is stamped with the id it is filed under, which has to happen before data is moved
    // from. Null data is filed as well.
    if (data && data->GetImage())
        data->GetImage()->SetHashID(hashId);
    m_groups[key][hashId] = std::move(data);
}

bool ImageCacheManager::GetFromTotalImageMap(const std::string& key, const std::string& hashId,
                                             VTRef<ImageCacheData>& out)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto group = m_groups.find(key);
    if (group == m_groups.end())
        return false;
    auto entry = group->second.find(hashId);
    if (entry == group->second.end())
        return false;
    // An entry stored with null data still counts as found: the result is true and out is null.
    out = entry->second;
    return true;
}

bool ImageCacheManager::EraseUnused(Group& group)
{
    // The caller must hold m_lock: lookups copy references under it, so no lookup can revive an
    // entry between the count test and the erase.
    bool erased = false;
    for (auto it = group.begin(); it != group.end();) {
        const ImageCacheData* data = it->second.get();
        // Only the cache's own references remain: the entry and its image.
        const bool unused = !data || (data->GetReferenceCount() <= 1 &&
                                      (!data->GetImage() || data->GetImage()->GetReferenceCount() <= 1));
        if (unused) {
            it = group.erase(it);
            erased = true;
        } else {
            ++it;
        }
    }
    return erased;
}

bool ImageCacheManager::UpdateTotalImageMap(const std::string& key)
{
    std::lock_guard<std::mutex> guard(m_lock);
    bool erased = false;
    for (auto it = m_groups.begin(); it != m_groups.end();) {
        if (!key.empty() && it->first != key) {
            ++it;
            continue;
        }
        // The call stands left of the || so that it runs for each matching group, even after an
        // earlier one has erased something.
        erased = EraseUnused(it->second) || erased;
        it = it->second.empty() ? m_groups.erase(it) : std::next(it);
    }
    return erased;
}

void ImageCacheManager::ClearTotalImageMap(const std::string& key)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Clearing a single key leaves an empty group in the map, created if it was absent; a later
    // purge drops it.
    if (key.empty())
        m_groups.clear();
    else
        m_groups[key].clear();
}

}  // namespace veltrosan
