#include "graph/section/SectionPathCounter.h"

#include <algorithm>

#include "falvex/VTParameterTree.h"

namespace veltrosan {

std::set<SectionNode*> SectionsHoldingNodes(const std::set<ParameterNodeBase*>& nodes,
                                            const std::map<std::string, VTRef<SectionNode>>& sections)
{
    std::set<SectionNode*> holders;
    for (ParameterNodeBase* node : nodes) {
        auto it = node->GetTree() ? sections.find(node->GetTree()->GetTreeName()) : sections.end();
        if (it != sections.end())
            holders.insert(it->second.get());
    }
    return holders;
}

bool SectionPathCounter::HasHolderAbove(SectionNode* section)
{
    for (const auto& parent : section->GetParents()) {
        if (Most(parent.get()) >= 1)
            return true;
    }
    return false;
}

int SectionPathCounter::Most(SectionNode* section)
{
    auto it = m_most.find(section);
    if (it != m_most.end())
        return it->second;
    int above = 0;
    for (const auto& parent : section->GetParents())
        above = std::max(above, Most(parent.get()));
    return m_most[section] = std::min(2, Held(section) + above);
}

std::size_t SectionPathCounter::Count(SectionNode* section, int held)
{
    // A prefix ends at a section without parents (when its path met two
    // holders), or where its next step would be a finished section (when some
    // full path on through it meets two). Several finished parents cut the
    // same prefix once.
    const auto key = std::make_pair(section, held);
    auto it = m_counts.find(key);
    if (it != m_counts.end())
        return it->second;
    std::size_t total = 0;
    bool endsHere = section->GetParents().empty() && held >= 2;
    for (const auto& parent : section->GetParents()) {
        SectionNode* up = parent.get();
        if (*up->GetIsFinished())
            endsHere = endsHere || held + Most(up) >= 2;
        else
            total = std::min(SectionNode::kMaxPathCount, total + Count(up, std::min(2, held + Held(up))));
    }
    if (endsHere)
        total = std::min(SectionNode::kMaxPathCount, total + 1);
    return m_counts[key] = total;
}

}  // namespace veltrosan
