#pragma once

#include <algorithm>

namespace classificationtest {

// Finder slices grouped the plain way: each joins the first group, in
// order, that takes it, or starts a group of its own.
template <typename Groups, typename Slices>
Groups FirstFitSliceGroups(const Slices& slices, int lengthA, int lengthB)
{
    Groups groups;
    for (int i = 0; i < static_cast<int>(slices.size()); ++i) {
        auto home = std::find_if(groups.begin(), groups.end(),
                                 [&](const auto& g) { return g.IsSameGroup(slices, i, lengthA, lengthB); });
        if (home != groups.end())
            home->AddMember(slices, i);
        else
            groups.emplace_back(slices, i);
    }
    return groups;
}

}  // namespace classificationtest
