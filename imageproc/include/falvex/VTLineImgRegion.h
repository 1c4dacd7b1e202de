#pragma once

#include <vector>

#include "falvex/ContourptsAndHierarchySet.h"
#include "falvex/VTImgLineSet.h"
#include "falvex/VTTimeoutChecker.h"
#include "falvex/VT_ContourLine.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

class ContourLineEnds;

// Constants of the line merging.
class VT_API VTLineImgRegionConst {
public:
    VTLineImgRegionConst() = default;
    ~VTLineImgRegionConst() = default;

    static constexpr float CROSS_WHITE_RATIO = 0.7f;
    static constexpr int ANGLE_THRESHOLD[2] = {10, 40};
};

// Extracts the straight lines of every contour of a set into a line set and
// merges them. Works on the caller's thread; the time-out checker stops a
// long extraction (lines found so far are kept).
class VT_API VTLineImgRegion : public VTObjectBase, public VTTimeoutChecker {
public:
    // remainTime: a time budget in milliseconds, 0 (or less) for none.
    VTLineImgRegion(VTRef<ContourptsAndHierarchySet>& contours, VTRef<VTImgLineSet>& lineSet, int maxThreads,
                    int remainTime);
    ~VTLineImgRegion() override = default;

    // Ignores values below 1.
    void SetLengthOfMinContourToExtract(int length);
    std::vector<VT_ContourLine>& GetLineSet() { return m_lineSet->GetLineSet()->values(); }
    VTRef<VTVector<VT_ContourLine>>& GetLineSetRef() { return m_lineSet->GetLineSet(); }

    void FindAllContourLines(bool strictLength);
    // minLength >= 1 first drops lines not longer than 2 * minLength.
    void MergeLines(int minLength);

protected:
    void ExtractLinesInOneContour(int contour, std::vector<VT_ContourLine>& work, std::vector<VT_ContourLine>& out,
                                  std::vector<std::vector<VTPoint_<int>>>& contours, std::vector<ContourInfo>& infos,
                                  bool strictLength);
    // ends counts the contour's lines, line among them, and follows its moves.
    bool SupplementContourStrLineBeginEndPts(VT_ContourLine& line, ContourLineEnds& ends,
                                             std::vector<std::vector<VTPoint_<int>>>& contours, int contour, bool);
    void CalContourLineBlankPostionRelation(VT_ContourLine& line);

    void DeleteLines(bool* deleted);
    void MergeTwoLine(const VT_ContourLine& a, VT_LS_Point_Alignment keepA, const VT_ContourLine& b,
                      VT_LS_Point_Alignment keepB, VT_ContourLine& out);
    void EstimateAndMergeLines(VT_ContourLine& line, bool atStart, int lineId, bool* deleted,
                               std::vector<VT_ContourLine>& lines, std::vector<VTPoint_<int>>& blocks,
                               LinesInfoForSpatialIndex** grid, std::vector<VT_ContourLine>& merged, int round,
                               std::vector<std::vector<VTPoint_<int>>>& contours);
    void SearchGoodLine(VT_ContourLine& line, int side, bool& changed, LinesInfoForSpatialIndex** grid, int lineId,
                        std::vector<std::vector<VTPoint_<int>>>& contours);
    void LongLineMerge(LinesInfoForSpatialIndex** grid, std::vector<std::vector<VTPoint_<int>>>& contours);

private:
    void UpdateContourPtInfo();

    VTRef<ContourptsAndHierarchySet> m_contourSet;
    int m_minContourLength = 10;
    int m_maxThreads = 1;
    VTRef<VTImgLineSet> m_lineSet;
};

// Recomputes a single-contour line's deviation statistics from its contour.
VT_API void RecalcConfidenceOfSingleLine(VT_ContourLine& line, std::vector<VTPoint_<int>>& contour);
// Recomputes a (merged) line's statistics over all its contour pieces.
VT_API void RelcalcConfidence(VT_ContourLine& line, std::vector<std::vector<VTPoint_<int>>>& contours);

// Extraction and merging in one call.
VT_EXTERN_C VT_API void VTFindAllContourLines(VTRef<ContourptsAndHierarchySet>& contours,
                                              VTRef<VTImgLineSet>& lineSet, int maxThreads, int reserved,
                                              int minLength);

}  // namespace veltrosan
