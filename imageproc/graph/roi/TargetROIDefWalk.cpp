/*
 * Walks the definition graph below one node and counts the parent links leading to each child.
 */
#include "falvex/TargetROIDefWalk.h"

#include <set>
#include <vector>

namespace veltrosan {

std::map<VTTargetROIDef*, std::size_t> CountParentLinksBelow(VTTargetROIDef* top)
{
    std::map<VTTargetROIDef*, std::size_t> waiting;
    if (!top)
        return waiting;
    std::vector<VTTargetROIDef*> pending{top};
    std::set<VTTargetROIDef*> reached{top};
    while (!pending.empty()) {
        VTTargetROIDef* node = pending.back();
        pending.pop_back();
        for (VTTargetROIDef* child : node->GetChildDefNodes()) {
            // Counted per link but queued once: a child shared by two parents gets 2, and its own
            // links are not counted twice.
            ++waiting[child];
            if (reached.insert(child).second)
                pending.push_back(child);
        }
    }
    return waiting;
}

}  // namespace veltrosan
