#pragma once

#include <algorithm>
#include <vector>

#include "falvex/ContourInfo.h"
#include "falvex/TextDetectionRecords.h"
#include "falvex/VTCharRectTypeRecords.h"
#include "falvex/VT_PolynomialCurve.h"
#include "falvex/VTContourTypeClassifierBase.h"
#include "ostrune/VTArray.h"
#include "ostrune/VTRect.h"

namespace veltrosan {

// Character contours of a contour image and the direction of their text:
// peak character sizes, whether strings run along rows or columns, their
// dominant angle and which merged contours hold several characters. The
// contour image must outlive the object.
class VT_API VTTextDetection : public VTContourTypeClassifierBase {
public:
    explicit VTTextDetection(VTContourImgBase* img);
    ~VTTextDetection() override = default;

    void ResetCharInfo();
    void InitClassifyInfo();
    // Picks the character contours and the peak sizes; once until a reset.
    void PretreatmentCharContour();
    void InsertOuterRectsAndSpatialIndex();
    void SetCharFlagInTextRegion(VTRect_<int>& region);
    void SetHorDirectionOfCharContours();
    void StatisticDirectionOfCharContours(std::vector<ContourInfo>& records);
    void VerifyStickyText(ContourInfo& record);
    int CalculateWidthOrHeightRatioForRect(ContourInfo record, bool width);
    int CountAllContourWith4Vertices(std::vector<ContourInfo>& records, int& side0Peak, int& side3Peak);
    void GetCenterPointSet(VTPoint_<int>* centre, VTPoint_<int>* start, VTPoint_<int>* end);
    void GetCharStringAngleRange(int angle);
    void GetCombinationDir();
    void GetImageSpaceSize();
    void RejudgeSmallContour(std::vector<int>& chars, int& width, int& height, int& maxSize, int code);
    void RejudgeLargeContour(std::vector<int>& chars, int& width, int& height, int& maxSize, int code);

    // Grows a line of characters from start through the 64-pixel block index.
    std::vector<int> CombineCharOnSameLine(int start, CenterPointSetStruct& points, char* visited, char* blockDone,
                                           unsigned char* blockDirection, float& ratio, int& width, int& height,
                                           bool statisticMode);

    // Marks the character strings of the image, each extended along its own
    // line across the image, in mask (one byte per candidate position).
    void ExtendCharString(char* mask, bool fillMissing);
    // Records the horizontal strings only; no mask survives.
    void JustHorExtendCharString();
    // Adds underline-like strokes of large contours to the mask.
    void FilterUnderLineChar(char* mask, bool vertical);
    // Marks chains of one-dimensional bars and what lines up with them.
    void ProtectedOneDContour(std::vector<ContourInfo>& records, char* mask);
    float RecalucCharWidthOrHeightRatio(int& width, int& height, int contour, int& peakWidth, int& peakHeight);
    // The axis of an elongated contour: the midpoints of its two shorter sides.
    void GetLeftRightCenterPoint(int contour, VTPoint_<int>* axis);
    void EraseByLineChar(std::vector<IdxDisUint>& entries, char* mask, bool vertical, int& width, int& height);
    void DropOutIdxDisRectWithDiffFather(std::vector<IdxDisUint>& entries);
    void FillPossibleMissingTextRects(std::vector<int>& string, int step, char* mask);
    const std::vector<std::vector<VTPoint_<int>>>& GetStringPoints() const { return m_stringPoints; }
    const std::vector<std::vector<int>>& GetStringMembers() const { return m_stringMembers; }

    int GetPeakCharLenght() const { return std::max(m_peakCharWidth, m_peakCharHeight); }
    int GetCharBlockPretreatmentCode() const { return m_pretreatmentCode; }
    int GetPeakCharWidth() const { return m_peakCharWidth; }
    int GetPeakCharHeight() const { return m_peakCharHeight; }
    int GetSideCode() const { return m_sideCode; }
    bool HasStickyText() const { return m_hasStickyText; }
    std::vector<int>* GetCharIdxSet() { return &m_charIdxSet; }
    std::vector<int>* GetStickyIdxSet() { return &m_stickyIdxSet; }
    std::vector<VTRect_<int>>* GetOuterRectSet() { return &m_outerRectSet; }
    int GetCharStringAngleRange() const { return m_charStringAngleRange; }
    int GetCharStringIsHor() const { return m_charStringIsHor; }
    int GetMostCharAngle() const { return m_mostCharAngle; }
    int GetCombinationDirection() const { return m_combinationDir; }
    const VTArrayRef<char>& GetRegionMask() const { return m_regionMask; }
    bool IsRegionRestricted() const { return m_regionRestricted; }

    void SetAspectFilter(bool on) { m_aspectFilter = on; }
    void SetLoaderMode(bool on) { m_loaderMode = on; }
    void SetStrictPairs(bool on) { m_strictPairs = on; }
    void SetMinStringLength(int n) { m_minStringLength = n; }
    void SetMinCombinedCount(int n) { m_minCombinedCount = n; }
    void SetSearchDistanceFactor(float f) { m_searchDistanceFactor = f; }
    void SetSizeRatios(float low, float high)
    {
        m_sizeRatioLow = low;
        m_sizeRatioHigh = high;
    }
    void SetRecordStrings(bool on) { m_recordStrings = on; }

    // Word edges of a text row: which tops lie on the mean line and which
    // bottoms on the base line, and one curve through each (0 upper, 1 lower).
    static void SegmentRectsByWords(std::vector<VTRect_<int>*>& rects,
                                    std::vector<std::vector<RectTopBottomEdgeStruct>>& words, int gap);
    static void FilterRectEdgesOfWord(std::vector<RectTopBottomEdgeStruct>& word, int refHeight, int alignTol,
                                      int heightTol, int maxWidth, bool useClass);
    // Completes the missing edge of rectangles with one valid edge, lineGap
    // below or above it (the mean height of the complete ones when negative).
    static void SupplementEdgePointsOfWord(std::vector<RectTopBottomEdgeStruct>& word, int lineGap);
    static void IteralFilterCharEdgeInfo(std::vector<std::vector<RectTopBottomEdgeStruct>>& words,
                                         VTRef<VT_PolynomialCurve>* curves, int refHeight, int altHeight,
                                         int charWidth, int degree, bool useClass);

private:
    struct Walk;
    // Outer rectangles of the candidates (unless already listed), the peak
    // side lengths and the grid size, each once.
    void PrepareCandidateGeometry(std::vector<ContourInfo>& records);
    CenterPointSetStruct CenterPoints();
    void AcrossCharString(std::vector<int>& string, VTPoint_<int>* axis, char* mask, std::vector<char>& visited,
                          int& width, int& height, bool single);
    std::vector<IdxDisUint> GetAcrossRectIdxDisUnit(Walk& walk, char* mask);
    std::vector<IdxDisUint> GetAcrossSingleRectIdxDisUnit(Walk& walk, char* mask);
    bool SizeFits(int contourPos, float size, bool horizontal);
    void RejudgeCharDirection(const std::vector<AngleRectSizeStruct>& pairs);
    void ResetFields();

    bool m_pretreated = false;
    bool m_hasStickyText = false;
    std::vector<int> m_stickyIdxSet;
    std::vector<int> m_charIdxSet;
    std::vector<VTRect_<int>> m_outerRectSet;
    int m_peakCharWidth = -1;
    int m_peakCharHeight = -1;
    int m_peakSide0 = -1;
    int m_peakSide3 = -1;
    int m_gridCols = -1;
    int m_gridRows = -1;
    int m_gridCells = -1;
    int m_charStringIsHor = -1;
    int m_charStringAngleRange = 0;
    int m_mostCharAngle = -1;
    int m_pretreatmentCode = -1;
    int m_sideCode = -1;
    int m_combinationDir = -1;
    bool m_recordStrings = false;
    std::vector<std::vector<VTPoint_<int>>> m_stringPoints;
    std::vector<std::vector<int>> m_stringMembers;
    bool m_aspectFilter = false;
    bool m_regionRestricted = false;
    VTArrayRef<char> m_regionMask;
    int m_minSize = -1;
    int m_maxSize = -1;
    bool m_loaderMode = true;
    int m_minStringLength = 7;
    int m_minCombinedCount = 3;
    float m_searchDistanceFactor = 2.5f;
    bool m_strictPairs = false;
    float m_sizeRatioLow = 0.5f;
    float m_sizeRatioHigh = 2.0f;
};

// Free functions of text detection, shared with the word and line detectors.
VT_API void VTTextDetect_VerifyStickyText(ContourInfo& record);
VT_API int VTTextDetect_CalculateWidthOrHeightRatioForRect(ContourInfo& record, bool width, int peakWidth,
                                                           int peakHeight);
VT_API void VTTextDetect_GetCenterPointSet(VTPoint_<int>* centre, VTPoint_<int>* start, VTPoint_<int>* end,
                                           const std::vector<int>& candidates, std::vector<ContourInfo>& records,
                                           int threads, int code);
// Side code of the candidates' quadrilateral sides 0 and 3 (0 when none).
VT_API int VTTextDetect_CountAllContourWith4Vertices(std::vector<ContourInfo>& records, const std::vector<int>& ids,
                                                     int& side0Peak, int& side3Peak);
VT_API void VTTextDetect_RejudgeSmallContour(std::vector<ContourInfo>& records, std::vector<int>& chars,
                                             const std::vector<int>& candidates, int& width, int& height,
                                             int& maxSize, int code, int minSize);
VT_API void VTTextDetect_RejudgeLargeContour(std::vector<ContourInfo>& records, std::vector<int>& chars,
                                             const std::vector<int>& candidates, int& width, int& height,
                                             int& maxSize, int code, int maxCharSize);
// Marks contours that hold several characters of one height (direction 1)
// or width (direction 0) as sticky text; -1 when no size dominates.
VT_API void ClassifyStickyTextByStatisticLargeContours(std::vector<ContourInfo>& records, const std::vector<int>& ids,
                                                       int& direction, float& score);
// 1 below 20 or above 160 degrees, 3 from 71 to 109, 2 below 90, else 4.
VT_API int CharStringAngleRangeOf(int angle);

}  // namespace veltrosan
