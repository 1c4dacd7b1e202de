/*
 * Compares deblur row inputs field by field so that an input already known to give no read can be
 * recognised. The two kinds of error differ in cost: a missed match only repeats a fruitless
 * reading, while a false match would skip a reading that might succeed.
 */
#include "decode/FruitlessDeblurRows.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace veltrosan {
namespace kjq {

namespace {

// Unlike ==, this tells 0.0 from -0.0 and finds a NaN equal to itself when the bits agree.
bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameUnit(const DeblurResultUnit& a, const DeblurResultUnit& b)
{
    return a.barSize == b.barSize && a.candidateIndex == b.candidateIndex;
}

bool SameCandidate(const DeblurResultCandidateUnit& a, const DeblurResultCandidateUnit& b)
{
    if (a.groupCount != b.groupCount || a.firstSegment != b.firstSegment || a.lastSegment != b.lastSegment)
        return false;
    // Every slot of the groups array is compared, whatever groupCount says.
    for (std::size_t g = 0; g < std::size(a.groups); ++g)
        if (a.groups[g].score != b.groups[g].score || a.groups[g].barSizes != b.groups[g].barSizes)
            return false;
    return true;
}

bool SameBar(const DeblurResultBar& a, const DeblurResultBar& b)
{
    return a.barSize == b.barSize && a.altBarSize == b.altBarSize && SameBits(a.leftEdge, b.leftEdge) &&
           SameBits(a.rightEdge, b.rightEdge);
}

template <typename T, typename Same>
bool SameList(const std::vector<T>& a, const std::vector<T>& b, Same same)
{
    // The sizes are compared first because std::equal reads as many elements of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same);
}

}  // namespace

bool SameDeblurRowInput(const DeblurRowInput& a, const DeblurRowInput& b)
{
    // The single values come first, so most unequal inputs can be told apart before any list is
    // walked.
    return a.wideNarrow == b.wideNarrow && a.direction == b.direction && a.target == b.target &&
           a.formatCount == b.formatCount && SameList(a.units, b.units, SameUnit) &&
           SameList(a.bars, b.bars, SameBar) && SameList(a.candidates, b.candidates, SameCandidate);
}

bool FruitlessDeblurRows::Holds(const DeblurRowInput& input) const
{
    // A linear scan with a full comparison per kept input; an empty store holds nothing.
    return std::any_of(mInputs.begin(), mInputs.end(),
                       [&input](const DeblurRowInput& kept) { return SameDeblurRowInput(kept, input); });
}

}  // namespace kjq
}  // namespace veltrosan
