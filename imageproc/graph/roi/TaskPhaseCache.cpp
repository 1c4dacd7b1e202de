/*
 * Gives a task's first and last section id, or a shared empty string when it has none.
 */
#include "falvex/TaskPhaseCache.h"

namespace veltrosan {

namespace {
// Lives at namespace scope because the getters return references.
const std::string kNoSection;
}

const std::string& TaskPhaseCache::GetFirstSectionId() const
{
    return m_sectionIds.empty() ? kNoSection : m_sectionIds.front();
}

const std::string& TaskPhaseCache::GetLastSectionId() const
{
    return m_sectionIds.empty() ? kNoSection : m_sectionIds.back();
}

}  // namespace veltrosan
