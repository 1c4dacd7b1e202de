#pragma once

#include <string>
#include <vector>

#include "ostrune/VTObjectBase.h"

namespace veltrosan {

// One task's progress on one image: the ids of its sections in section
// order, as the image's section graph knows them.
class VT_API TaskPhaseCache : public VTObjectBase {
public:
    TaskPhaseCache() = default;
    explicit TaskPhaseCache(std::vector<std::string> sectionIds) : m_sectionIds(std::move(sectionIds)) {}

    std::vector<std::string>& GetSectionIds() { return m_sectionIds; }
    const std::vector<std::string>& GetSectionIds() const { return m_sectionIds; }
    bool HasSections() const { return !m_sectionIds.empty(); }
    // Empty without sections.
    const std::string& GetFirstSectionId() const;
    const std::string& GetLastSectionId() const;

private:
    std::vector<std::string> m_sectionIds;
};

}  // namespace veltrosan
