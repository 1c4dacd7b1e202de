#pragma once

#include <vector>

#include "api/KJQ_CodeArea.h"
#include "falvex/VTMatrix.h"
#include "falvex/VT_BinaryImageProbeLine.h"
#include "ostrune/VTLineSegmentEnhanced.h"

namespace veltrosan {
class VTContourImg;
namespace kjq {

// Side types of a DataMatrix zone (sideModules[i].count): what the classifier
// found on each side, and the mark for a side to rebuild.
enum DMSideType : int {
    DM_SIDE_SOLID = 0,
    DM_SIDE_DASHED = 1,
    DM_SIDE_TO_COMPLETE = 5,
};

// Completes a DataMatrix zone whose border is damaged: checks the dashed
// sides against the image, measures the module counts between opposite
// sides, snaps them to a standard symbol size and rebuilds every side marked
// DM_SIDE_TO_COMPLETE from its opposite side. Writes the new corners, the
// counts (dataMatrixModuleCounts: columns, rows) and clears sideFlags of the
// rebuilt sides; draws nothing.
class VT_API DMComplement {
public:
    DMComplement(VTRef<VTMatrix> image, KJQ_CodeArea* zone, VTContourImg* contour, float moduleSize);
    DMComplement(const DMComplement&) = delete;
    DMComplement& operator=(const DMComplement&) = delete;

    // True when the zone was accepted, changed or not; false when it was
    // refused or the time ran out (side types may already be marked then).
    bool ComplementCode();

    // Module pitch across sides 0/2 (direction 0) or 1/3 (direction 1).
    float GetModuleSize(int direction) const { return m_moduleSize[direction & 1]; }

private:
    using Runs = std::vector<VT_BinaryImageProbeLine::SegmentInfo>;

    void JudgeModuleSizeWithDashedBorder(std::vector<int>& dashed, std::vector<int>& toComplete);
    bool IsDashedLine(const Runs& runs) const;
    static float CalcModuleSizeBySegmentSize(const Runs& runs, float reference);
    void JudgeDimension(std::vector<int>& toComplete, int direction);
    bool CalcDRDimension();
    void JudgeDRDimension();
    void JudgeModuleSizeWithDimension();
    void JudgeBorder(const std::vector<int>& toComplete);
    VT_LineSegmentEnhanced GetRefferenceLineForBorder(int side);
    void MoveLineToCentreOfModule(VT_LineSegmentEnhanced& line, bool acrossRows);
    float GetLineBlackRatio(const VT_LineSegmentEnhanced& line) const;

    Runs Probe(const VT_LineSegmentEnhanced& line) const;
    VT_LineSegmentEnhanced SideOfCorners(int side) const;
    int SideType(int side) const { return m_zone->sideModules[side].count; }
    void MarkToComplete(int side) { m_zone->sideModules[side].count = DM_SIDE_TO_COMPLETE; }
    bool TimedOut() const;
    // The sizes JudgeDimension searches: square ones when the counts are
    // close to each other, otherwise the six rectangular ECC 200 ones.
    void SearchRange(int& first, int& last) const;

    VTRef<VTMatrix> m_image;
    VTMatrix m_work;
    KJQ_CodeArea* m_zone;
    VTPoint_<int> m_corners[4];  // as handed in
    VT_LineSegmentEnhanced m_sides[4];
    VTContourImg* m_contour;
    int m_rows = -1;
    int m_columns = -1;
    float m_moduleSize[2];  // across sides 0/2, across sides 1/3
    int m_regionCount = -1;
    bool m_multiRegion = false;
    int m_regionRows = -1;
    int m_regionColumns = -1;
};

}  // namespace kjq
}  // namespace veltrosan
