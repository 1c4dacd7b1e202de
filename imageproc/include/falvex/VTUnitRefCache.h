#pragma once

#include <deque>
#include <mutex>

#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// References an application keeps to published units of one hash id, oldest first.
class VT_API VTUnitRefCache {
public:
    VTUnitRefCache() = default;
    VTUnitRefCache(const VTUnitRefCache&) = delete;
    VTUnitRefCache& operator=(const VTUnitRefCache&) = delete;

    void RetainCache(VTObjectBase* object);
    // Drops the oldest reference held for this very object; units with the
    // same hash id (clones) keep theirs. Nothing when there is none.
    void ReleaseCache(VTObjectBase* object);
    bool IsEmpty() const;

private:
    std::deque<VTRef<VTObjectBase>> m_refs;
    mutable std::mutex m_lock;
};

}  // namespace veltrosan
