#pragma once

#include <array>
#include <utility>
#include <vector>

#include "falvex/CharRectHeightStatistics.h"
#include "falvex/VTCharRectTypeRecords.h"
#include "falvex/VT_PolynomialCurve.h"
#include "ostrune/VTExport.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRect.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

class VTContourImg;

// Types the character rectangles of a text line by their vertical extent
// against the four guide lines of its font and fits those lines.
//
// Word mode (one line, a first guess of the types) keeps pointers into the
// caller's rectangles: that vector must outlive the filter unchanged in size.
// Each filter is typed once. Line mode copies the rectangles of several lines.
class VT_API VTCharRectTypeFilter : public VTObjectBase {
public:
    explicit VTCharRectTypeFilter(std::vector<VTRect_<int>>& rects);
    VTCharRectTypeFilter(const std::vector<VTRect_<int>>& rects, const std::vector<std::vector<int>>& lines);
    ~VTCharRectTypeFilter() override = default;

    void init(const std::vector<VTRect_<int>>& rects, const std::vector<std::vector<int>>& lines);

    std::vector<VTCharRectInfoStruct>& GetCharRectInfos() { return m_charRectInfos; }
    VTRef<VT_PolynomialCurve>* GetBaseEdgeCurves() { return m_baseEdgeCurves; }
    void SetCharWidth(int width) { m_charWidth = width; }
    void SetShortTallRateThresh(float low, float high)
    {
        m_shortTallRateLow = low;
        m_shortTallRateHigh = high;
    }
    void SetExistTypeFlag(bool exist) { m_existTypeFlag = exist; }
    void SetImage(VTContourImg* image) { m_image = image; }

    // Reference sizes of the word mode (-1 until estimated).
    int GetShortHeight() const { return m_shortHeight; }
    int GetTallHeight() const { return m_tallHeight; }
    int GetPeakHeight() const { return m_peakHeight; }
    int GetGapDelta() const { return m_gapDelta; }
    const int* GetTypeHeights() const { return m_typeHeights; }
    const int* GetOffsetHeights() const { return m_offsetHeights; }
    const std::vector<std::vector<VTCharRectInfoStruct*>>& GetWords() const { return m_words; }
    bool BaseLinesFitted() const { return m_baseLinesFitted; }

    // Line-mode records.
    std::vector<RectInfo>& GetRectInfos() { return m_rectInfos; }
    std::vector<LineInfo>& GetLineInfos() { return m_lineInfos; }
    std::vector<SegInfo>& GetSegInfos() { return m_segInfos; }

    // Line-mode segments and pairwise typing.
    int GetFontSize(int i) const;
    void CreateSegments(int line);
    // (first, last) positions of runs of one segment font; (0, -1) when empty.
    void SplitLineByFont(int line, std::vector<std::pair<int, int>>& ranges) const;
    void GetAlignInfo(int target, int ref, int yOffset, AlignInfo& out) const;
    static std::pair<VTCharRectType, VTCharRectType> GetTypeByAlign_WORef(AlignInfo align);
    static VTCharRectType GetTypeByAlign_Ref(VTCharRectType refType, AlignInfo align);
    void SetRectType(int i, VTCharRectType t, std::vector<int> refs, bool propagate);
    void SetHomo(int a, int b);
    void SetFailedRef(int a, int ref);
    void ResetRect(int i);
    // Smallest centre y of the line's rectangles centred in [x0, x1]; INT_MAX if none.
    int GetLineMinY(int line, int x0, int x1) const;
    // Lines with initialised heights near line, above or below, nearest first.
    void FindRefLine(int line, bool above, std::vector<int>& out) const;
    // Shortens wide rectangles whose right half hangs below the left (a Q's tail).
    void SplitQ(int line);
    // Vertical corrections for comparing the rectangle at pos of seg with
    // rectangle ref, cheapest first; empty when they lie too far apart.
    void GetYCalibDelta(int seg, int pos, int ref, bool secondPhase, std::vector<YOffsetInfo>& out);
    // Adds the vote of refs[0] to types and answers the majority of all votes.
    VTCharRectType GetTypeByRef(int seg, int pos, const std::vector<int>& refs, bool secondPhase,
                                std::vector<VTCharRectType>& types, float& confidence);
    bool VerifyTypeByRefH(int i, VTCharRectType t) const;
    // The nearest line above or below that spans x1..x2; -1 if none.
    int GetRefLineId(int line, int x1, int x2, bool above) const;
    // Neighbours of rectangle i's x in another line: pairs[0] on its mean
    // line, pairs[1] on its base line; (-1, -1) when missing.
    void GetLRRectId(int i, int line, std::pair<int, int>* pairs) const;

    // Line-mode typing of every rectangle without given types.
    void GetAllRectType();
    // The typed (or, with includeUndecided, any) rectangles near the one at
    // pos of seg, nearest first: 0 a typed one was found, 1 none but a
    // rectangle too often refuted was met, 2 none.
    int GetRefRectIds(int pos, int seg, std::vector<int>& out, bool includeUndecided, bool unlimited) const;
    void SetBadSegFontSize(int seg);
    void SplitBadSeg(int seg);

    // Line geometry; sentinels -623751 (no font), -418 (no neighbour line)
    // and -4954 (no neighbours in it).
    int GetDistToAdjLine(int i, bool above) const;
    void CalcLine4line(int line, int degree);
    void GetLineSamplePts(int line, std::vector<std::vector<VTPoint_<int>>>& samples,
                          std::vector<std::vector<int>>& missingX, std::vector<std::vector<int>>& widths,
                          std::vector<std::array<int, 2>>& heights, std::vector<int>& fonts) const;

    // Word-mode typing. The given types seed the typing; undecided entries
    // receive the result, and curves[0..3] the fitted guide lines.
    void ConfirmCharRectType(std::vector<VTCharRectType>& types, VTRef<VT_PolynomialCurve>* curves, int heightMode,
                             int curveParam, float blankRatio);
    // candidateTypes (say from recognised letters) are tested against the
    // heights before they may seed; both vectors end with the final types.
    void CorrectCharRectTypes(std::vector<VTCharRectType>& candidateTypes, std::vector<VTCharRectType>& types,
                              VTRef<VT_PolynomialCurve>* curves, int curveParam, float blankRatio);
    // Guide lines of a row; a row of one uniform height comes back undecided.
    void FitCharRectEdgeLines(std::vector<VTCharRectType>& types, VTRef<VT_PolynomialCurve>* curves,
                              float blankRatio);
    void IteralConfirmCharRectInfo(int curveParam);
    bool ConfirmRectInfosOfWord(std::vector<VTCharRectInfoStruct*>& rects, int yTolerance, int heightTolerance,
                                int gapDelta, bool wholeLine);
    void SegmentCharRectsByBlank(int minBlank, bool split);
    // The alignment tolerance of one confirmation pass for characters of the
    // reference height, narrowed by the row's gap tolerance.
    static int CalcWordTolerance(int refHeight, int gapDelta);

    // Reference heights and tolerances (word mode).
    bool GetReferCharRectHeight(int mode);
    int StatisticGapDelta();
    static void CheckTypeByRectHeight(std::vector<VTRect_<int>>& rects, std::vector<VTCharRectType>& types);
    static void CheckTypeByRectHeight(std::vector<VTRect_<int>>& rects, std::vector<VTCharRectType>& types,
                                      std::vector<VTCharRectType>& refTypes);

    // Reference heights, widths and gaps (line mode).
    void GetRefH(const std::vector<int>& ids, int* out);
    void GetRefW(std::vector<int> ids, int* out);
    int GetRectGap(const std::vector<int>& ids);
    void InitShort(const std::vector<int>& ids, int shortHeight);
    bool VerifyRefH(int a, int b, int line);
    void FindShortHByRef(int j, const std::vector<int>& order);
    void GetMedianRectHW(int* h, int& w);
    bool GetLineRectH(int line, int& shortH, int& tallH);
    float GetLineRectW(int line);

    // Relative types within words.
    int CalcRelativeCharType(const VTCharRectInfoStruct& a, VTCharRectInfoStruct& b, int alignTol, int stepTol);
    void SetCharTypeByRelativeType(std::vector<VTCharRectInfoStruct*>& word);
    bool CorrectRelativeType(std::vector<VTCharRectInfoStruct*>& word, int tol);
    void InitPartRelativeTypeByHeight(std::vector<std::vector<VTCharRectInfoStruct*>>& groups,
                                      std::vector<int>& heights, int value, int refHeight, int heightTol,
                                      int minJump, bool largestRunOnly);
    int CalcCharTypeByRelativePosition(const VTCharRectInfoStruct& a, VTCharRectInfoStruct& b, int alignTol,
                                       int stepTol);
    int CheckRelativeTypeToRealType(std::vector<VTCharRectInfoStruct*>& row, int unused, int alignTol, int stepTol);
    int FilterGivenTypes(std::vector<VTCharRectType>& candidateTypes, std::vector<std::vector<int>>& heldBack);
    int GetUnknownCharNum() const;

    // Guide lines.
    void SetBaseLinePointsByCharType(std::vector<VTCharRectInfoStruct*>& word);
    void CalcOffsetHeight(int* out);
    void SupplementBaseLinePoints(std::vector<VTCharRectInfoStruct*>& word, int* offsets);
    void GetBaseLinePointsAndFitCurves(std::vector<VTPoint_<int>>* points, VTRef<VT_PolynomialCurve>* curves,
                                       int degree);
    bool FindClosestBaseLine(VTCharRectInfoStruct& info, int* lineIds, int tol);
    // The type of any rectangle from the fitted guide lines; undecided
    // before the first typing.
    VTCharRectType GetRectTypeFromBaseLines(VTRect_<int>& rect);
    bool CheckUnknownCharByBaseLines(std::vector<VTPoint_<int>>* points, int degree, int tol);

private:
    // Row y at x on the straight line through the top (top rows) or bottom
    // points of rectangles a and b.
    int RowAtX(int a, int b, int x, bool topRows, float* slope = nullptr) const;
    const SegInfo* SegmentOf(int i) const;

    // Line points from the types, completed by the line distances, and the
    // guide lines fitted to them.
    void FitGuideLinesFromTypes(std::vector<VTPoint_<int>>* points, int curveParam);
    int ReferenceCharWidth(float blankRatio, bool setBlank);

    // Line mode.
    std::vector<RectInfo> m_rectInfos;
    std::vector<SegInfo> m_segInfos;
    std::vector<LineInfo> m_lineInfos;
    VTContourImg* m_image = nullptr;
    // Word mode.
    std::vector<VTCharRectInfoStruct> m_charRectInfos;
    std::vector<std::vector<VTCharRectInfoStruct*>> m_words;
    VTRef<VT_PolynomialCurve> m_baseEdgeCurves[4];
    int m_shortHeight = -1;
    int m_tallHeight = -1;
    int m_peakHeight = -1;  // below 0: no reference height, typing stops
    int m_charWidth = -1;
    int m_blankWidth = -1;
    int m_gapDelta = 0;
    bool m_existTypeFlag = true;
    int m_offsetHeights[3] = {-1, -1, -1};
    bool m_baseLinesFitted = false;
    int m_typeHeights[3] = {-1, -1, -1};
    bool m_usePeakHeight = true;
    float m_shortTallRateLow = 0.33f;
    float m_shortTallRateHigh = 0.67f;
};

// Sets type and level to t; a change of type drops the line ids and points.
VT_API void ResetCharRectInfoType(VTCharRectInfoStruct* info, VTCharRectType t);
// topPoint and bottomPoint from the rectangle, when there is one.
VT_API void SetRectInfoTopBottomPoint(VTCharRectInfoStruct* info);
// Replaces curve by a fit of the points when the fit has the degree asked
// for (straight below minPoints points or 4 px of spread).
VT_API void FitCharEdgeCurve(VTRef<VT_PolynomialCurve>& curve, std::vector<VTPoint_<int>>& points, int degree,
                             int minPoints);

}  // namespace veltrosan
