#pragma once

// Member lists of the finder-pattern slice groups: slice indexes kept in
// ascending line position.

#include <algorithm>
#include <cmath>
#include <cstdlib>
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
    if (std::fabs(static_cast<float>(s.patternLength) - static_cast<float>(moduleCount) * moduleSize) >
        2.0f * moduleSize)
        return false;
    if (static_cast<float>(std::abs(s.centerPosition - meanCenterPosition)) >
        2.0f * 10000.0f * moduleSize / static_cast<float>(lengthAlong))
        return false;
    const float reach = 4.0f * 10000.0f * moduleSize / static_cast<float>(lengthAcross);
    return static_cast<float>(std::abs(s.linePosition - first.linePosition)) <= reach &&
           static_cast<float>(std::abs(s.linePosition - last.linePosition)) <= reach;
}

}  // namespace kjq
}  // namespace veltrosan
