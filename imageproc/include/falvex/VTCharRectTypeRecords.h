#pragma once

#include <climits>
#include <set>
#include <utility>
#include <vector>

#include "falvex/VT_PolynomialCurve.h"
#include "ostrune/VTPoint.h"
#include "ostrune/VTRect.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// Vertical extent of a character against the four guide lines of its font
// (0 top line, 1 mean line, 2 base line, 3 descender line).
enum VTCharRectType : int {
    CRT_TALL = 0,            // top line to base line
    CRT_SHORT = 1,           // mean line to base line
    CRT_DESCENDER = 2,       // mean line to descender line
    CRT_TALL_DESCENDER = 3,  // top line to descender line
    CRT_UNDECIDED = 4,
    CRT_SAME_AS_REFERENCE = 5,  // pair result only: both of one, still unknown type
    CRT_ON_BASE_LINE = 6,       // line mode: bottom on the base line, top unknown
};

// One character rectangle of a word-mode line; rect is the caller's.
struct VTCharRectInfoStruct {
    int relativeType = INT_MIN;  // from the neighbours; INT_MIN: not set
    VTCharRectType type = CRT_UNDECIDED;
    int topLineId = -1;
    int bottomLineId = -1;
    std::pair<bool, VTPoint_<int>> linePoints[4] = {};  // the rectangle's point on guide line k
    VTPoint_<int> topPoint;
    VTPoint_<int> bottomPoint;
    VTRect_<int>* rect = nullptr;
};

// Line mode: one input rectangle (a copy) with its type and references.
struct RectInfo {
    VTCharRectType type = CRT_UNDECIDED;
    int topLine = -1;  // guide-line numbers 1 to 4
    int bottomLine = -1;
    VTPoint_<int> topPoint;
    VTPoint_<int> bottomPoint;
    int segId = -1;
    VTRect_<int> rect;
    std::set<int> failedRefs;  // references that disagreed with this rectangle
    std::set<int> typeRefs;    // references this rectangle's type rests on
    int failCount = 0;         // from 3 on no longer used as a reference
};

// A piece of a line in one font.
struct SegInfo {
    SegInfo() = default;
    SegInfo(std::vector<int> ids, int line, float dispersion, int font)
        : rectIds(std::move(ids)), lineId(line), gapDispersion(dispersion), fontSize(font)
    {
    }
    std::vector<int> rectIds;  // left to right
    int prevSegId = -1;
    int nextSegId = -1;
    int lineId = -1;
    float gapDispersion = 0.0f;  // smaller is more regular
    std::vector<std::set<int>> homoGroups;
    int fontSize = -1;  // 0 the line's font, 1 another, -1 undecided
    int shortHeight = -1;
    int tallHeight = -1;
    int refHeight = -1;
    int medianWidth = -1;
    int upperQuartileWidth = -1;
};

// Line mode: one text line. -3952 marks a size not computed yet; every test
// treats a negative size as unset.
struct LineInfo {
    static constexpr int kUnset = -3952;
    std::vector<int> rectIds;  // left to right
    int shortHeight = kUnset;
    int tallHeight = kUnset;
    int refHeight = kUnset;
    int medianWidth = kUnset;
    int upperQuartileWidth = kUnset;
    int rectGap = kUnset;
    std::vector<int> linesAbove;  // nearest first
    std::vector<int> linesBelow;
    bool heightsInited = false;
    VTRef<VT_PolynomialCurve> curve;
    VTRef<VT_PolynomialCurve> lineCurves[4];

    // 0 when h belongs to the line's font (within 0.85 of its short or tall
    // height, bounds exclusive), else -1.
    int getFontSize(int h) const
    {
        const double a = shortHeight > 0 ? shortHeight : refHeight;
        const double b = tallHeight > 0 ? tallHeight : refHeight;
        const auto fits = [h](double r) { return h > 0.85 * r && h < r / 0.85; };
        return fits(a) || fits(b) ? 0 : -1;
    }
};

// A vertical correction for comparing two rectangles of a slanted or bent
// line: add yOffset to the target's rows; a smaller cost is more trustworthy.
struct YOffsetInfo {
    int yOffset = 0;
    int cost = 0;
};

// Alignment codes of a target against a reference (see GetAlignInfo).
struct AlignInfo {
    int topAlign = 0;
    int bottomAlign = 0;
};

// One rectangle of a word for the word-edge filters of text detection.
struct RectTopBottomEdgeStruct {
    VTRect_<int>* rect = nullptr;
    int topValid = 0;     // 1: topPoint lies on the upper text line
    int bottomValid = 0;  // 1: bottomPoint lies on the lower text line
    VTPoint_<int> topPoint;
    VTPoint_<int> bottomPoint;
    int edgeClass = 4;  // 4 undecided, 1 short, 2 top only, 0 bottom only
    int auxValue = INT_MIN;
};

}  // namespace veltrosan
