#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "falvex/ImageCacheData.h"

namespace veltrosan {

// Process-wide cache of images by group key and image hash id, for embedding
// code; every map operation runs under the one mutex.
class VT_API ImageCacheManager {
public:
    ImageCacheManager() = default;
    ImageCacheManager(const ImageCacheManager&) = delete;
    ImageCacheManager& operator=(const ImageCacheManager&) = delete;

    static ImageCacheManager* GetInstance();
    // A non-null manager replaces the current one; returns the current one.
    static ImageCacheManager* SetInstance(ImageCacheManager* manager);

    // Gives the cached image the hash id, then stores it, replacing any entry.
    void AddToTotalImageMap(const std::string& key, const std::string& hashId, VTRef<ImageCacheData> data);
    bool GetFromTotalImageMap(const std::string& key, const std::string& hashId, VTRef<ImageCacheData>& out);
    // Erases the entries nobody but the cache holds (every group for an empty
    // key) and groups left empty; true when something was erased.
    bool UpdateTotalImageMap(const std::string& key);
    // Empties the key's group (creating it empty), or removes every group.
    void ClearTotalImageMap(const std::string& key);

    static ImageCacheManager m_instance;

private:
    using Group = std::map<std::string, VTRef<ImageCacheData>>;

    static bool EraseUnused(Group& group);

    static std::atomic<ImageCacheManager*> m_instancePtr;
    std::map<std::string, Group> m_groups;
    std::mutex m_lock;
};

}  // namespace veltrosan
