// MaxiCode rule of the bound detection: the first bounds moved out to the
// symbol's size, then turned five degrees a step to where the black/white
// ratio along their sides is highest.

#include <algorithm>

#include "scanlocators/BoundPointInImage.h"
#include "scanlocators/CodeAreaBoundDetector.h"

namespace veltrosan {
namespace kjq {

// The bounds are first enlarged in codeArea itself; then a copy of the four sides is swept from 0
// towards 90 degrees and scored at each step. ShouldTurnMaxicode decides from the figures of that
// sweep whether the real sides are turned, once, by the best angle. RecalcQuad follows each change
// of the real sides, since they are moved without their corners.
bool CodeAreaBoundDetector::ShouldTurnMaxicode(int bestAngle, float best, float smallest, float first)
{
    // With the sweep's steps of 5 this admits best angles from 15 to 75 degrees.
    if (bestAngle < 11 || bestAngle > 79 || best - smallest <= 0.3f || best <= 1.2f)
        return false;
    // A good start needs a larger gain: 1.0 rising to 1.4 turns the sides, 1.2 rising to 1.6 does
    // not.
    return first > 1.1f ? best - first > 0.45f : best - first > 0.3f;
}

void CodeAreaBoundDetector::AdjustInitBounds_Maxicode()
{
    const int w = static_cast<int>(codeArea->GetEdge(0).GetRealLength() + codeArea->GetEdge(2).GetRealLength()) >> 1;
    const int h = static_cast<int>(codeArea->GetEdge(1).GetRealLength() + codeArea->GetEdge(3).GetRealLength()) >> 1;
    const MaxiCodeInfo& maxi = codeArea->maxiCodeInfo;
    int sizeX = w, sizeY = h;
    // The larger value goes to the longer direction. With neither the two values nor a size, the
    // measured mean lengths stay.
    if (maxi.value1 >= 1 && maxi.value2 >= 1) {
        const int larger = std::max(maxi.value1, maxi.value2), smaller = std::min(maxi.value1, maxi.value2);
        sizeX = w >= h ? larger : smaller;
        sizeY = w >= h ? smaller : larger;
    } else if (maxi.size > 0.0f) {
        sizeX = sizeY = static_cast<int>(2 * maxi.size);
    }
    for (int side = 0; side < 4; ++side) {
        const int size = side % 2 == 1 ? sizeX : sizeY;
        const int move = static_cast<int>(0.85f * static_cast<float>(size) + 0.5f);
        if (move > 0)
            codeArea->TranslateEdge(static_cast<VT_Quad_Edge_Index>(side), VQETD_OUTWARD, move);
    }
    RecalcQuad();
    for (int k = 0; k < 4; ++k) {
        // A corner outside the image ends the work with the enlarged bounds kept and no turn
        // tried.
        if (!inImage(codeArea->GetVertex(k), imageWidth, imageHeight))
            return;
    }
    const VTPoint_<int> centre = codeArea->GetCentralPoint();
    VT_LineSegmentEnhanced turned[4];
    std::copy(codeArea->GetEdges(), codeArea->GetEdges() + 4, turned);
    float best = -1.0f, smallest = 4.0f, first = -1.0f;
    int bestAngle = 0;
    for (int angle = 0; angle <= 90; angle += 5) {
        if (angle > 0) {
            // The turns add up in the copy, so 10 degrees is reached by two turns of 5.
            for (VT_LineSegmentEnhanced& e : turned)
                e.Rotate(centre, 5);
        }
        float sum = 0.0f;
        bool left = false;
        for (int k = 0; k < 4 && !left; ++k) {
            const VT_LineSegmentEnhanced& e = turned[k];
            if (!inImage(e.startPoint, imageWidth, imageHeight) || !inImage(e.endPoint, imageWidth, imageHeight)) {
                left = true;
                break;
            }
            const int size = k % 2 == 1 ? sizeX : sizeY;
            const int d = std::max(1, size >> 4);
            VT_LineSegmentEnhanced head = e, tail = e;
            // Both pieces are shortened by 0.66, from opposite ends, so the middle of the side
            // does not count.
            head.StretchLength(LSPA_END_POINT, -0.66f, LSLTM_RATIO);
            tail.StretchLength(LSPA_START_POINT, -0.66f, LSLTM_RATIO);
            sum += 0.5f * (CalcLineBlackWhiteRatio(binImage, head, 255, true, d, nullptr) +
                           CalcLineBlackWhiteRatio(binImage, tail, 255, true, d, nullptr));
        }
        // The sum is incomplete once a side leaves the image, so it is dropped and the earlier
        // angles decide.
        if (left)
            break;
        if (angle == 0)
            first = sum;
        if (sum > best) {
            best = sum;
            bestAngle = angle;
        }
        smallest = std::min(smallest, sum);
        // A first sum above 1.5 stops at 0 degrees, which means no turn.
        if (first > 1.5f || sum >= 2.0f)
            break;
    }
    if (ShouldTurnMaxicode(bestAngle, best, smallest, first)) {
        for (int k = 0; k < 4; ++k)
            codeArea->GetEdges()[k].Rotate(centre, bestAngle);
        RecalcQuad();
    }
    boundsInfo->CalcSearchDirs();
}

}  // namespace kjq
}  // namespace veltrosan
