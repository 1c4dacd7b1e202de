#pragma once

// Member lists of the finder-pattern slice groups: slice indexes kept in
// ascending line position.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

namespace veltrosan {
namespace kjq {

// Inserts slice index after the members of equal or smaller line position
// (firstLinePosition follows a new front) and returns how many members
// there were before.
template <typename SliceVector>
int InsertByLinePosition(std::vector<int>& members, const SliceVector& slices, int index, int& firstLinePosition)
{
    const int position = slices[static_cast<size_t>(index)].linePosition;
    const int before = static_cast<int>(members.size());
    auto at = std::find_if(members.begin(), members.end(),
                           [&](int k) { return slices[static_cast<size_t>(k)].linePosition > position; });
    if (at == members.begin())
        firstLinePosition = position;
    members.insert(at, index);
    return before;
}

// Whether slice s, on a line parallel to the members', fits a group with
// the given mean centre and module size: another line, about moduleCount
// modules wide, centred within two modules and no more than four modules
// across from the first and the last member.
template <typename Slice>
bool FitsParallelMembers(const Slice& s, const Slice& first, const Slice& last, int meanCenterPosition,
                         float moduleSize, int moduleCount, int lengthAlong, int lengthAcross)
{
    if (s.lineIndex == last.lineIndex)
        return false;
    // Lines too far across are tested first: the groups the centre lookup
    // offers have centres near the slice's, so the centre test turns fewer
    // of them away.
    const float reach = 4.0f * 10000.0f * moduleSize / static_cast<float>(lengthAcross);
    if (!(static_cast<float>(std::abs(s.linePosition - first.linePosition)) <= reach &&
          static_cast<float>(std::abs(s.linePosition - last.linePosition)) <= reach))
        return false;
    if (std::fabs(static_cast<float>(s.patternLength) - static_cast<float>(moduleCount) * moduleSize) >
        2.0f * moduleSize)
        return false;
    return !(static_cast<float>(std::abs(s.centerPosition - meanCenterPosition)) >
             2.0f * 10000.0f * moduleSize / static_cast<float>(lengthAlong));
}

// The farthest a group's mean centre can lie from a parallel slice it takes
// under FitsParallelMembers: the group's module is at most
// patternLength / (moduleCount - 2), and the centres lie within two of
// those modules. Rounded up, with room for the float arithmetic there.
template <typename Slice>
int ParallelCentreReach(const Slice& s, int moduleCount, int lengthAlong)
{
    const double most = 2.0 * 10000.0 * s.patternLength / ((moduleCount - 2) * static_cast<double>(lengthAlong));
    return static_cast<int>(std::ceil(most * 1.001)) + 1;
}

// Puts each slice, in order, into the first group that takes it, or into a
// new group of its own. On textured pages there are thousands of both, so
// the groups are looked up by mean centre wherever reach(slice) bounds how
// far the centre of a group taking it can be (a negative reach asks every
// group). The choice is the same as trying every group in order.
template <typename Group, typename SliceVector, typename Takes, typename Reach>
void GroupSlicesInOrder(const SliceVector& slices, std::vector<Group>& groups, Takes takes, Reach reach)
{
    std::multimap<int, int> byCentre;
    std::vector<std::multimap<int, int>::iterator> entry;
    for (int k = 0; k < static_cast<int>(groups.size()); ++k)
        entry.push_back(byCentre.emplace(groups[static_cast<size_t>(k)].meanCenterPosition, k));
    for (int i = 0; i < static_cast<int>(slices.size()); ++i) {
        const int r = reach(slices[static_cast<size_t>(i)]);
        int home = -1;
        if (r < 0) {
            for (int k = 0; k < static_cast<int>(groups.size()) && home < 0; ++k)
                if (takes(groups[static_cast<size_t>(k)], i))
                    home = k;
        } else {
            const int centre = slices[static_cast<size_t>(i)].centerPosition;
            for (auto it = byCentre.lower_bound(centre - r); it != byCentre.end() && it->first <= centre + r; ++it)
                if ((home < 0 || it->second < home) && takes(groups[static_cast<size_t>(it->second)], i))
                    home = it->second;
        }
        if (home >= 0) {
            Group& g = groups[static_cast<size_t>(home)];
            g.AddMember(slices, i);
            // The lookup takes the first group of the range whatever their
            // order there: the entry is moved to its new centre as it is.
            auto& at = entry[static_cast<size_t>(home)];
            if (at->first != g.meanCenterPosition) {
                auto node = byCentre.extract(at);
                node.key() = g.meanCenterPosition;
                at = byCentre.insert(std::move(node));
            }
        } else {
            groups.emplace_back(slices, i);
            const int k = static_cast<int>(groups.size()) - 1;
            entry.push_back(byCentre.emplace(groups.back().meanCenterPosition, k));
        }
    }
}

}  // namespace kjq
}  // namespace veltrosan
