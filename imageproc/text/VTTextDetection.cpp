/*
 * Finds the usual character size and the text direction among an image's candidate contours.
 * InitClassifyInfo sets the size limits, then PretreatmentCharContour builds the character and
 * sticky lists, measures the peaks and stores a code that later decides which midline
 * GetCenterPointSet returns. Outer rectangles, region mask and centre points run parallel to the
 * image's candidate list, so they must be rebuilt when it changes. Fields holding -1 are not
 * measured yet, and ResetCharInfo puts them back in that state.
 */
#include "falvex/VTTextDetection.h"

#include <algorithm>

#include "falvex/ContourSizeStatistics.h"
#include "falvex/VTContourImgBase.h"

namespace veltrosan {

VTTextDetection::VTTextDetection(VTContourImgBase* img) : VTContourTypeClassifierBase(img)
{
    const size_t n = img ? img->GetOutContourIdxSet().size() : 0;
    m_stickyIdxSet.reserve(n);
    m_charIdxSet.reserve(n);
    m_outerRectSet.reserve(n);
}

// The -1 values are more than defaults: PrepareCandidateGeometry tests m_peakSide0 and m_gridCells
// against -1 to decide what to compute. Clearing m_pretreated lets the pretreatment run again.
void VTTextDetection::ResetFields()
{
    m_pretreated = false;
    m_hasStickyText = false;
    m_peakCharWidth = -1;
    m_peakCharHeight = -1;
    m_peakSide0 = -1;
    m_peakSide3 = -1;
    m_gridCols = -1;
    m_gridRows = -1;
    m_gridCells = -1;
    m_charStringIsHor = -1;
    m_charStringAngleRange = 0;
    m_mostCharAngle = -1;
    m_pretreatmentCode = -1;
    m_sideCode = -1;
    m_combinationDir = -1;
    m_recordStrings = false;
    m_stringPoints.clear();
    m_stringMembers.clear();
    m_aspectFilter = false;
    m_regionRestricted = false;
    m_minSize = -1;
    m_maxSize = -1;
    m_loaderMode = true;
    m_minStringLength = 7;
    m_minCombinedCount = 3;
    m_searchDistanceFactor = 2.5f;
    m_strictPairs = false;
    m_sizeRatioLow = 0.5f;
    m_sizeRatioHigh = 2.0f;
}

void VTTextDetection::ResetCharInfo()
{
    const size_t n = contourImg ? contourImg->GetOutContourIdxSet().size() : 0;
    for (std::vector<int>* v : {&m_charIdxSet, &m_stickyIdxSet}) {
        v->clear();
        v->reserve(n);
    }
    m_outerRectSet.clear();
    m_outerRectSet.reserve(n);
    if (contourImg)
        contourImg->SetAlreadyInsertContoursToSpatialIndex(false);
    ResetFields();
}

void VTTextDetection::InitClassifyInfo()
{
    if (!contourImg)
        return;
    const int w = contourImg->GetBinImgWidth(), h = contourImg->GetBinImgHeight();
    contourImg->SetSmallDatamatrixWidthOrHeight(0);
    // The minimum grows with the image from 900 pixels of width on: 1800 gives 60, and anything
    // narrower than 900 stays at 30.
    contourImg->SetMinimalDataMatrixSize(w >= 900 ? w / 30 : 30);
    contourImg->SetSmallContourSize(16);
    // One sixteenth of the height, so 640 rows give 40; below 160 rows the floor of 10 applies.
    // PretreatmentCharContour starts its size maximum from this value, so it must be set first.
    contourImg->SetCharLargerSize(std::max(10, h >> 4));
}

void VTTextDetection::PretreatmentCharContour()
{
    if (m_pretreated)
        return;
    // Set before the early return, so an image without character contours is not tried again until
    // a reset. In that case the code is 0 and the peaks stay at -1.
    m_pretreated = true;
    if (!contourImg || contourImg->GetCharConnBlockIdxSet().empty()) {
        m_pretreatmentCode = 0;
        return;
    }
    std::vector<ContourInfo>& records = contourImg->GetContourInfoSet();
    const std::vector<int>& candidates = contourImg->GetOutContourIdxSet();
    int direction = -1;
    float score = 0;
    // Has to run before the flags are read below, because it turns matching contours into sticky
    // text. The score stays 0 if no direction is found.
    ClassifyStickyTextByStatisticLargeContours(records, candidates, direction, score);

    // Works on a copy, so the image's own character list keeps its content while contours are
    // added and removed here.
    std::vector<int> chars = contourImg->GetCharConnBlockIdxSet();
    std::vector<int> sticky;
    int m = contourImg->GetCharLargerSize();
    const float n = static_cast<float>(chars.size());
    // The score must exceed 15% of the character count: with 200 characters, more than 30.
    if (score > 0.15f * n && direction >= 0) {
        m_hasStickyText = true;
        for (int idx : candidates) {
            const ContourInfo& r = records[static_cast<size_t>(idx)];
            if (r.typeFlags & CTF_STICKY_TEXT) {
                chars.push_back(idx);
                sticky.push_back(idx);
                m = std::max({m, r.boundBox.width, r.boundBox.height});
            }
        }
    }
    if (m_aspectFilter) {
        for (size_t i = 0; i < chars.size();) {
            const VTRect_<int>& b = records[static_cast<size_t>(chars[i])].boundBox;
            const int lo = std::min(b.width, b.height), hi = std::max(b.width, b.height);
            if (lo == 0 || hi > 4 * lo) {
                // The last element takes the place of the removed one and i stays put, so that it
                // is tested too. The order of the list is lost. A 10 by 40 box stays, a 10 by 41
                // box goes.
                chars[i] = chars.back();
                chars.pop_back();
            } else {
                ++i;
            }
        }
    }
    int pw = -1, ph = -1;
    const int code = CountAllContour(records, chars, pw, ph, m, 2, true, false);
    if (code == 1 || code == 2) {
        // Contours as tall (code 1) or as wide (code 2) as several characters.
        if (code == 1 && ph == 0)
            ph = pw;
        if (code == 2 && pw == 0)
            pw = ph;
        // The reference is the peak across the run, which stands for a single character.
        const int ref = code == 1 ? pw : ph;
        for (int idx : candidates) {
            ContourInfo& r = records[static_cast<size_t>(idx)];
            const int across = code == 1 ? r.boundBox.width : r.boundBox.height;
            const int along = code == 1 ? r.boundBox.height : r.boundBox.width;
            if (r.typeFlags & (CTF_LARGER_THAN_CHAR | CTF_CHARACTER)) {
                const int hi = std::max(across, ref);
                // With code 1 and ref 20, a box 18 wide and 60 high has a ratio of 0.9 and is
                // longer than 50, so it becomes sticky text.
                if (ref > 0 && hi > 0 && static_cast<float>(std::min(across, ref)) / hi > 0.75f && along > 2.5 * ref) {
                    r.typeFlags = CTF_STICKY_TEXT;
                    sticky.push_back(idx);
                }
            } else if (r.typeFlags & CTF_STICKY_TEXT) {
                sticky.push_back(idx);
            }
        }
    }
    if (score > 0.25f * n)
        m_hasStickyText = true;
    m_peakCharWidth = pw;
    m_peakCharHeight = ph;
    // The small contours go first: the peaks and the maximum they change are the input for the
    // large ones. The code is not counted again and still describes the first count.
    RejudgeSmallContour(chars, m_peakCharWidth, m_peakCharHeight, m, code);
    RejudgeLargeContour(chars, m_peakCharWidth, m_peakCharHeight, m, code);
    m_charIdxSet = std::move(chars);
    m_stickyIdxSet = std::move(sticky);
    m_pretreatmentCode = code;
}

void VTTextDetection::RejudgeSmallContour(std::vector<int>& chars, int& width, int& height, int& maxSize, int code)
{
    VTTextDetect_RejudgeSmallContour(contourImg->GetContourInfoSet(), chars, contourImg->GetOutContourIdxSet(), width,
                                     height, maxSize, code, contourImg->GetCharSmallSize());
}

void VTTextDetection::RejudgeLargeContour(std::vector<int>& chars, int& width, int& height, int& maxSize, int code)
{
    VTTextDetect_RejudgeLargeContour(contourImg->GetContourInfoSet(), chars, contourImg->GetOutContourIdxSet(), width,
                                     height, maxSize, code, contourImg->GetCharLargerSize());
}

void VTTextDetection::InsertOuterRectsAndSpatialIndex()
{
    if (!contourImg)
        return;
    std::vector<ContourInfo>& records = contourImg->GetContourInfoSet();
    m_outerRectSet.clear();
    // Rectangles are stored by candidate position, the same number the spatial index uses as id,
    // so an id found there can be used directly in m_outerRectSet.
    for (int idx : contourImg->GetOutContourIdxSet())
        m_outerRectSet.push_back(records[static_cast<size_t>(idx)].boundBox);
    contourImg->CreateContourSpatialIndex();
}

void VTTextDetection::SetCharFlagInTextRegion(VTRect_<int>& region)
{
    // An unusable region lifts the restriction instead of excluding everything.
    if (region.x < 0 || region.y < 0 || region.width <= 1 || region.height <= 1) {
        m_regionRestricted = false;
        return;
    }
    // The mask gets its length from m_outerRectSet, so the rectangles must be in place before this
    // call.
    m_regionMask = VTArrayRef<char>(static_cast<int>(m_outerRectSet.size()));
    // The inset of 0.01 makes the border pixels fall outside: x = 10 with width 20 accepts
    // whole-number centres from 11 to 28.
    const double x0 = region.x + 0.01, x1 = region.x + region.width - 1 - 0.01;
    const double y0 = region.y + 0.01, y1 = region.y + region.height - 1 - 0.01;
    for (size_t i = 0; i < m_outerRectSet.size(); ++i) {
        const VTRect_<int>& b = m_outerRectSet[i];
        const int cx = static_cast<int>(b.x + 0.5 * b.width), cy = static_cast<int>(b.y + 0.5 * b.height);
        m_regionMask[static_cast<int>(i)] = x0 < cx && cx < x1 && y0 < cy && cy < y1 ? 1 : 0;
    }
    m_regionRestricted = true;
}

// Fixes a horizontal direction without measuring it. m_pretreated is left alone, so a first
// pretreatment after this call would replace the code set here.
void VTTextDetection::SetHorDirectionOfCharContours()
{
    m_charStringIsHor = 1;
    m_charStringAngleRange = 1;
    m_mostCharAngle = 0;
    m_pretreatmentCode = 2;
}

void VTTextDetection::VerifyStickyText(ContourInfo& record)
{
    VTTextDetect_VerifyStickyText(record);
}

// The record is taken by value, so the side lengths computed by the helper do not reach the
// caller's record.
int VTTextDetection::CalculateWidthOrHeightRatioForRect(ContourInfo record, bool width)
{
    return VTTextDetect_CalculateWidthOrHeightRatioForRect(record, width, m_peakCharWidth, m_peakCharHeight);
}

int VTTextDetection::CountAllContourWith4Vertices(std::vector<ContourInfo>& records, int& side0Peak, int& side3Peak)
{
    const std::vector<int>& candidates = contourImg->GetOutContourIdxSet();
    if (candidates.empty())
        return 0;
    return VTTextDetect_CountAllContourWith4Vertices(records, candidates, side0Peak, side3Peak);
}

void VTTextDetection::GetCenterPointSet(VTPoint_<int>* centre, VTPoint_<int>* start, VTPoint_<int>* end)
{
    VTTextDetect_GetCenterPointSet(centre, start, end, contourImg->GetOutContourIdxSet(),
                                   contourImg->GetContourInfoSet(), std::max(1, contourImg->GetMaxThreadCount()),
                                   m_pretreatmentCode);
}

void VTTextDetection::PrepareCandidateGeometry(std::vector<ContourInfo>& records)
{
    const std::vector<int>& candidates = contourImg->GetOutContourIdxSet();
    // Compares lengths only; a different candidate list of the same length needs ResetCharInfo to
    // get new rectangles.
    if (m_outerRectSet.size() != candidates.size()) {
        m_outerRectSet.clear();
        for (int idx : candidates)
            m_outerRectSet.push_back(records[static_cast<size_t>(idx)].boundBox);
    }
    if (m_peakSide0 == -1)
        m_sideCode = CountAllContourWith4Vertices(records, m_peakSide0, m_peakSide3);
    // Without a spatial index the count stays at -1, so the next call tries again.
    if (m_gridCells == -1)
        GetImageSpaceSize();
}

CenterPointSetStruct VTTextDetection::CenterPoints()
{
    const size_t n = contourImg->GetOutContourIdxSet().size();
    CenterPointSetStruct points;
    // The arrays must have their full size beforehand, because GetCenterPointSet writes through
    // raw pointers and appends nothing.
    points.centre.resize(n);
    points.start.resize(n);
    points.end.resize(n);
    GetCenterPointSet(points.centre.data(), points.start.data(), points.end.data());
    return points;
}

void VTTextDetection::GetCharStringAngleRange(int angle)
{
    m_charStringAngleRange = CharStringAngleRangeOf(angle);
}

void VTTextDetection::GetCombinationDir()
{
    // Needs GetCharStringAngleRange or SetHorDirectionOfCharContours first: the reset value 0
    // falls into 2 along with both slanted ranges.
    m_combinationDir = m_charStringAngleRange == 1 ? 0 : m_charStringAngleRange == 3 ? 1 : 2;
}

void VTTextDetection::GetImageSpaceSize()
{
    if (!contourImg || !contourImg->GetSpatialIndexOfContours())
        return;
    const VTRef<VTSpatialIndexOfContours>& index = contourImg->GetSpatialIndexOfContours();
    m_gridCols = index->GetLevelColsByLevel(0);
    m_gridRows = index->GetLevelRowsByLevel(0);
    m_gridCells = m_gridCols * m_gridRows;
}

}  // namespace veltrosan
