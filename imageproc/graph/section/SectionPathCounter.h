#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "falvex/SectionNode.h"

namespace veltrosan {

// The sections whose trees hold a data node of one shared parameter id.
std::set<SectionNode*> SectionsHoldingNodes(const std::set<ParameterNodeBase*>& nodes,
                                            const std::map<std::string, VTRef<SectionNode>>& sections);

// Counts upward paths of the section graph that meet the holders of one
// parameter id, without walking them: there are exponentially many on
// diamond-shaped graphs. The graph must not change while a counter lives.
class SectionPathCounter {
public:
    explicit SectionPathCounter(const std::set<SectionNode*>& holders) : m_holders(holders) {}

    // Whether a full upward path from section meets another holder.
    bool HasHolderAbove(SectionNode* section);
    // The distinct prefixes, cut before the first finished section, of the
    // full upward paths from section that meet two or more holders.
    std::size_t CountPrefixes(SectionNode* section) { return Count(section, Held(section)); }

private:
    int Held(SectionNode* section) const { return m_holders.count(section) != 0 ? 1 : 0; }
    // The most holders on one full upward path from section, itself included, capped at 2.
    int Most(SectionNode* section);
    // Prefixes through unfinished sections from section, held holders met so far.
    std::size_t Count(SectionNode* section, int held);

    const std::set<SectionNode*>& m_holders;
    std::map<SectionNode*, int> m_most;
    std::map<std::pair<SectionNode*, int>, std::size_t> m_counts;
};

}  // namespace veltrosan
