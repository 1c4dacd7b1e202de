/*
 * Runs the boundary search from a rough code area to its final edges. The area is first relocated
 * on the gray image and, if its modules are small, cropped and zoomed; from then on all
 * coordinates are those of the crop. The sides are pushed in until they meet marks, pushed out
 * again to background, corrected where they look wrong, and turned into the edges of the code
 * area. FindDotcodeBoundaries sets up the state for this and maps the result back through
 * imageScale and imageOffset, which must therefore stay in step with each zoom.
 */
#include <algorithm>

#include "falvex/VTContourImg.h"
#include "ostrune/MathUtils.h"
#include "ostrune/VTRect.h"
#include "scanlocators/KJQMarkMatrixBoundDetector.h"
#include "scanlocators/MarkMatrixStatistics.h"

namespace veltrosan {
namespace kjq {
namespace {

// For sides that run clockwise in the image the left normal points away from the code: a top side
// running right moves up. GetCodeAreaEdges depends on that order, as it does not look up the
// centre.
constexpr int kOutward = LSTD_LEFT_NORMAL;

VTRef<VTMatrix> CropOf(const VTRef<VTMatrix>& image, const VTRect_<int>& rect)
{
    return MakeRef<VTMatrix>(*image, rect, true);
}

// Whether b lies on the same side of line now as a did before.
bool SameSide(const VT_LineSegmentEnhanced& before, const VTPoint_<int>& a, const VT_LineSegmentEnhanced& after,
              const VTPoint_<int>& b)
{
    return before.CalcPointPositionStatus(a, 1) == after.CalcPointPositionStatus(b, 1);
}

}  // namespace

bool KJQMarkMatrixBoundDetector::FindDotcodeBoundaries()
{
    MarkMatrixBarcodeInfo& info = Info();
    isDotCode = true;
    markSize = static_cast<float>(info.markSizeA > info.markSizeB ? info.markSizeA : info.markSizeB);
    GetInitialModuleSize();
    imageScale = 1;
    std::fill(isSideConfirmed, isSideConfirmed + 4, false);
    imageOffset[0] = imageOffset[1] = 0;
    // Saved here because the zoom overwrites both with the size of the crop.
    const int width = codeArea->imageWidth, height = codeArea->imageHeight;
    const bool found = FindBoundariesBinary();
    // The zone describes the caller's image again, not the zoomed crop.
    codeArea->imageWidth = width;
    codeArea->imageHeight = height;
    if (!found)
        return false;
    for (int k = 0; k < 4; ++k) {
        // Undoes the zoom first and the crop second: with scale 2 and offset 100, a vertex at 250
        // goes back to 250 / 2 + 100 = 225.
        const VTPoint_<int>& v = codeArea->GetVertex(k);
        info.areaVertices[k] = VTPoint_<int>(v.x / imageScale + imageOffset[0], v.y / imageScale + imageOffset[1]);
    }
    for (int* value : {&info.modulePitchA, &info.modulePitchB, &info.markSizeA, &info.markSizeB})
        *value /= imageScale;
    codeArea->SetVertices(info.areaVertices);
    return true;
}

bool KJQMarkMatrixBoundDetector::FindBoundariesBinary()
{
    if (!grayImage || !binaryImage || grayImage->GetMat().empty())
        return false;
    MarkMatrixBarcodeInfo& info = Info();
    bool extentChanged = false;
    float contrast = 0.0f;
    int extremeCounts[2] = {0, 0};
    RelocateInitialBoundary(extentChanged, contrast, extremeCounts);
    // A pitch below the mark size plus one pixel would make neighbouring marks overlap; a mark
    // size of 6 raises a module size of 5 to 7.
    for (int& m : moduleSize)
        m = std::max(m, static_cast<int>(1 + markSize));

    // Entries 0 and 1 hold the pitch measured along the rows' profile, 2 and 3 that of the
    // columns, so comparing 0 and 2 covers both directions.
    if (std::min(moduleSize[0], moduleSize[2]) <= 8) {
        std::vector<int> box;
        GetMinAndMaxCoords(info.areaVertices, 4, box);
        const int w = box[1] - box[0], h = box[3] - box[2];
        // Half a box is added on each side: x from 100 to 180 gives w = 80, an origin of 60 and a
        // crop 160 wide, up to 220. Near the image border the origin stops at 0.
        const VTPoint_<int> origin(std::max(0, box[0] - w / 2), std::max(0, box[2] - h / 2));
        const cv::Mat& gray = grayImage->GetMat();
        if (origin.x >= gray.cols - 1 || origin.y >= gray.rows - 1 || w <= 0 || h <= 0)
            return false;
        // Divided by the scale before it is doubled below, so that the offset stays in pixels of
        // the unzoomed image.
        imageOffset[0] += origin.x / imageScale;
        imageOffset[1] += origin.y / imageScale;
        // Only twice the area's box is zoomed, not the whole page.
        const VTRect_<int> rect(origin.x, origin.y, 2 * w, 2 * h);
        // Must be asked before binaryImage is replaced, or the two pointers would always differ.
        // One shared image stays one shared image after cropping.
        const bool shared = grayImage.get() == binaryImage.get();
        binaryImage = CropOf(binaryImage, rect);
        grayImage = shared ? binaryImage : CropOf(grayImage, rect);
        ScaleImgAndInfos(2.0f, origin);
        for (int& m : moduleSize)
            m *= 2;
        markSize = static_cast<float>(std::max(info.markSizeA, info.markSizeB));
        imageScale = static_cast<int>(2.0 * imageScale);
        codeArea->imageWidth = grayImage->GetMat().cols;
        codeArea->imageHeight = grayImage->GetMat().rows;
    }

    VTPoint_<int> centre(0, 0);
    for (const VTPoint_<int>& v : info.areaVertices)
        centre = VTPoint_<int>(centre.x + v.x, centre.y + v.y);
    centre = VTPoint_<int>(centre.x / 4, centre.y / 4);
    std::vector<LineSegmentInfos> sides;
    for (int i = 0; i < 4; ++i)
        sides.emplace_back(info.areaVertices[i], info.areaVertices[(i + 1) % 4]);
    // The sides before any push, kept to tell later whether a side has run past its opposite one.
    const std::vector<LineSegmentInfos> initial = sides;
    bool all[4] = {true, true, true, true};
    if (!PushInBoundary(sides, centre, true, contrast, extremeCounts, all))
        return false;
    // If side 0 was pushed beyond side 2, the middle of side 2 now lies on its other side and the
    // two states differ. The same holds for sides 1 and 3.
    if (!SameSide(initial[0], initial[2].CalcMiddlePointCoord(), sides[0], sides[2].CalcMiddlePointCoord()) ||
        !SameSide(initial[1], initial[3].CalcMiddlePointCoord(), sides[1], sides[3].CalcMiddlePointCoord()))
        return false;
    // The push moved each side on its own, so their ends no longer meet. Only after the corners
    // are rebuilt does a side's length tell whether the area has collapsed.
    RebuildSides(sides);
    for (const LineSegmentInfos& side : sides)
        if (side.GetPixelLength() <= 2)
            return false;
    if (!PushOutBoundary(sides, centre, true, contrast, all))
        return false;
    // One end outside the image is accepted; a side with both ends outside is not.
    for (const LineSegmentInfos& side : sides)
        if (!InImage(side.startPoint) && !InImage(side.endPoint))
            return false;

    if (!CorrectWrongEdges(sides, contrast, extremeCounts))
        return false;
    boundaryLines = sides;
    GetCodeAreaEdges(contrast);
    return true;
}

bool KJQMarkMatrixBoundDetector::CorrectWrongEdges(std::vector<LineSegmentInfos>& sides, float contrast,
                                                   int* extremeCounts)
{
    // A failed correction may have moved sides half-way: keep them as the
    // pushes left them, and give up only when time ran out.
    const std::vector<LineSegmentInfos> pushed = sides;
    bool wrong[4] = {false, false, false, false};
    FindWrongEdge(sides, wrong);
    if (AdjustWrongEdgeByGrayProjection(sides, contrast, extremeCounts, wrong))
        return true;
    sides = pushed;
    return !TimedOut();
}

// Looks for the first background line just outside each side, at most half a mark away. A mark
// size of 12 gives step 6 and increment 1, hence offsets 1 to 5.
void KJQMarkMatrixBoundDetector::GetCodeAreaEdges(float contrast)
{
    if (boundaryLines.size() != 4 || !grayImage)
        return;
    const cv::Mat& image = grayImage->GetMat();
    const int step = std::max(2, MathUtils::round(markSize * 0.5f));
    const int increment = step / 15 + 1;
    VT_LineSegmentEnhanced* edges = codeArea->GetEdges();
    for (int i = 0; i < 4; ++i) {
        const LineSegmentInfos& side = boundaryLines[static_cast<size_t>(i)];
        const float ms = static_cast<float>(SideModuleSize(i));
        std::vector<LineSegmentInfos> moved(1, side);
        bool previous = false, last = false;
        for (int offset = increment; offset < step; offset += increment) {
            TranslateLines(moved, kOutward, increment);
            if (!InImage(moved[0]))
                break;
            // Scored on a copy, so that nothing the scoring stores in the line is carried on to
            // the next offset.
            LineSegmentInfos probe = moved[0];
            last = CalcScoreOfBackground(probe, side, contrast, side.lowLevel, ms, markSize, -1, 0.3f);
            // The first background line is stored at once, and a second one in a row ends the
            // search. A single hit followed by marks is dropped again, because last is then false
            // and the fallback below overwrites the edge.
            if (last) {
                if (previous)
                    break;
                edges[i] = VT_LineSegmentEnhanced(moved[0].startPoint, moved[0].endPoint);
            }
            previous = last;
        }
        if (last)
            continue;
        // No background was found at the last offset tried, so the edge is simply set half a mark
        // outside the side.
        std::vector<LineSegmentInfos> edge(1, side);
        TranslateLines(edge, kOutward, step);
        auto framed = [&](const VTPoint_<int>& p) {
            return p.x > 1 && p.x < image.cols - 1 && p.y > 1 && p.y < image.rows - 1;
        };
        // An edge past the frame comes back in, up to a mark's width.
        if (!InImage(edge[0]))
            for (int back = 0; back < markSize && !(framed(edge[0].startPoint) && framed(edge[0].endPoint));
                 back += 3)
                TranslateLines(edge, LSTD_RIGHT_NORMAL, 3);
        edges[i] = VT_LineSegmentEnhanced(edge[0].startPoint, edge[0].endPoint);
    }
    // InitQuad runs while the code area carries the size of the image its edges were found in; the
    // former size is put back afterwards.
    const int width = codeArea->imageWidth, height = codeArea->imageHeight;
    codeArea->imageWidth = image.cols;
    codeArea->imageHeight = image.rows;
    codeArea->InitQuad();
    codeArea->imageWidth = width;
    codeArea->imageHeight = height;
}

}  // namespace kjq
}  // namespace veltrosan
