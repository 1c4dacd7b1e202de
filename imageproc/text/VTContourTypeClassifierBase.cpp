/*
 * Adds up, for one contour, the points and number of its grandchildren and the estimated area of
 * its children. Results are cached in the contour records, where -1 means not yet computed, and
 * both methods have TraverseChildContour list the direct children first if that has not happened.
 */
#include "falvex/VTContourTypeClassifierBase.h"

#include <algorithm>
#include <climits>

#include "falvex/VTContourImgBase.h"

namespace veltrosan {

namespace {

// True when contour j has more than limit direct children.
bool HasMoreChildrenThan(const std::vector<cv::Vec4i>& hierarchy, int j, int limit)
{
    int count = 0;
    // In an OpenCV hierarchy entry, element 2 is the first child and element 0 the next sibling; a
    // negative value ends the chain.
    for (int c = hierarchy[j][2]; c >= 0; c = hierarchy[c][0])
        if (++count > limit)
            return true;
    return false;
}

// Forgets a child list so that the next traversal lists it afresh.
void DropChildList(ContourInfo& info, std::vector<ContourInfo>& records)
{
    for (int c : info.children)
        records[c].traversalOwner = -1;
    // The sum must be taken off before childPointSum is overwritten with -1 below.
    info.pointsWithChildren -= info.childPointSum;
    info.children.clear();
    info.childCount = -1;
    info.childPointSum = -1;
    info.largestChild = -1;
}

}  // namespace

void VTContourTypeClassifierBase::TraverseGrandchildernContour(std::vector<ContourInfo>& records, int i,
                                                               const std::vector<std::vector<VTPoint_<int>>>& contours,
                                                               std::vector<cv::Vec4i>& hierarchy, int budget)
{
    ContourInfo& record = records[i];
    // The first call settles the result: a later call with a larger budget still gets the totals
    // found under the earlier one.
    if (record.grandchildCount != -1)
        return;
    if (record.childCount == -1)
        TraverseChildContour(records, i, contours, hierarchy, INT_MAX);
    if (record.childCount <= 0) {
        record.grandchildPointSum = 0;
        record.grandchildCount = 0;
        return;
    }
    int remaining = budget, sum = 0, total = 0, best = -1;
    size_t bestPoints = 0;
    for (int child : record.children) {
        if (remaining <= 0)
            break;
        ContourInfo& c = records[child];
        bool truncated = false;
        if (c.childCount == -1) {
            TraverseChildContour(records, child, contours, hierarchy, remaining);
            // A count equal to the budget is ambiguous. With 5 remaining, a child that has exactly
            // 5 children is complete, but one that has 8 was cut short and its list must not be
            // kept.
            truncated = c.childCount == remaining && HasMoreChildrenThan(hierarchy, child, remaining);
        }
        const int k = c.childCount;
        if (k > 0) {
            // A list made earlier may be longer than what remains; the budget then goes negative
            // and the loop ends at the next child.
            remaining -= k;
            sum += c.childPointSum;
            total += k;
            if (contours[c.largestChild].size() > bestPoints) {
                best = c.largestChild;
                bestPoints = contours[c.largestChild].size();
            }
        }
        if (truncated)
            DropChildList(c, records);
    }
    record.grandchildPointSum = sum;
    record.grandchildCount = total;
    record.largestGrandchild = best;
}

void VTContourTypeClassifierBase::GetChildrenArea(std::vector<ContourInfo>& records, int i, char*)
{
    ContourInfo& record = records[i];
    if (record.childrenArea != -1)
        return;
    if (record.childCount == -1)
        TraverseChildContour(records, i, contourImg->GetContourSet(true), contourImg->GetContourHierarchySet(),
                             INT_MAX);
    int sum = 0;
    for (int child : record.children) {
        ContourInfo& c = records[child];
        if (!c.quadReady)
            contourImg->GetContourQuadVertices(child);
        if (c.sideLengths[0] == -1.0f)
            ContourInfoCalcSideLengths(c);
        // The longer side of each opposite pair is used, so sides 10, 4, 12, 5 count as 12 * 5 =
        // 60.
        sum += static_cast<int>(std::max(c.sideLengths[0], c.sideLengths[2]) *
                                std::max(c.sideLengths[1], c.sideLengths[3]));
    }
    record.childrenArea = sum;
}

}  // namespace veltrosan
