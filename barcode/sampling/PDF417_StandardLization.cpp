/*
 * Warps a PDF417 zone upright by one of two routes that share the cropping step and the final
 * PerspectiveBasedOnPts call. The bound route uses the located corners just as the crop delivers
 * them. The other binarises the crop, searches the two side edges again, intersects the edges and
 * warps the unbinarised crop with the new corners. Corners are in crop pixels until the warp, and
 * a route gives up with false when an image comes out empty or two edges do not meet.
 */
#include "sampling/PDF417_StandardLization.h"

#include <algorithm>

#include "falvex/VT_ImageProcess.h"
#include "localization/KJQBoundDetectorBase.h"

namespace veltrosan {
namespace kjq {

namespace {

// Sides shorter than this are too short for a fair line search.
constexpr float kMinSearchedSide = 50.0f;

VTPoint_<float> ToFloat(const VTPoint_<int>& p)
{
    return VTPoint_<float>(static_cast<float>(p.x), static_cast<float>(p.y));
}

}  // namespace

bool PDF417_StandardLization::PDF417StandardlizedImageFromBound(const VTMatrix* image, KJQ_CodeArea& area, int scale,
                                                                VTMatrix* out, VTPoint_<float>* outPoints,
                                                                std::vector<VTPoint_<float>>* extraLists)
{
    VTMatrix crop;
    VTPoint_<int> corners[4];
    // extraLists goes to this step and to the warp, because its points have to follow the crop's
    // shift before the warp can carry them on into out.
    CropBarcodeArea(image, area, scale, &crop, corners, extraLists);
    if (crop.empty())
        return false;
    VTPoint_<float> points[4];
    for (int i = 0; i < 4; ++i)
        points[i] = ToFloat(corners[i]);
    return PerspectiveBasedOnPts(&crop, area.angle, scale, BarcodeFormatContainer(LBF_PDF417), points, out,
                                 outPoints, extraLists);
}

// An empty crop leaves binary unwritten, so the caller has to test the images before it uses the
// corners.
void PDF417_StandardLization::CropAndBinary(const VTMatrix* image, KJQ_CodeArea& area, int scale, VTMatrix* crop,
                                            VTMatrix* binary, VTPoint_<int>* corners)
{
    CropBarcodeArea(image, area, scale, crop, corners, nullptr);
    if (crop->empty())
        return;
    if (crop->IsBinaryImage()) {
        crop->CopyTo(binary);
        return;
    }
    VT_ImageProcess::BinImgWithFillInnerSpace(crop, binary, -1, -1, 10, 1, false, 0, 0, 0);
    binary->SetBinaryImage(true);
}

bool PDF417_StandardLization::CalculatePDF417VertexPts2(const VTMatrix* binary, KJQ_CodeArea&,
                                                        VTPoint_<int>* corners)
{
    const int w = binary->cols();
    const int h = binary->rows();
    // Needs a non-empty image: with w at 0 the upper limit would be -1, below the lower one, which
    // std::clamp does not allow.
    for (int i = 0; i < 4; ++i)
        corners[i] = VTPoint_<int>(std::clamp(corners[i].x, 0, w - 1), std::clamp(corners[i].y, 0, h - 1));
    VT_LineSegmentEnhanced edges[4];
    // Edge i runs from corner i to corner i + 1, so edge 1 is the right side and edge 3 the left
    // one; the modulo closes the ring.
    for (int i = 0; i < 4; ++i)
        edges[i] = VT_LineSegmentEnhanced(corners[i], corners[(i + 1) % 4]);
    // The zone's vertices are in the source image, not in binary: the plain
    // detector, which reads none of them, does the search.
    KJQBoundDetectorBase detector(binary);
    // The sides (edges 1 and 3) cut the start and stop patterns; their best
    // bound lines lie outwards of the located ones.
    for (int side : {1, 3}) {
        if (edges[side].GetRealLength() <= kMinSearchedSide)
            continue;
        const bool steep = edges[side].GetLineDirectionStatus();
        // Which way is outwards depends on how the side lies: a steep edge 1 is searched to the
        // right, a flat one downwards, and edge 3 goes the opposite way.
        SearchDirection direction = side == 1 ? (steep ? SD_RIGHT : SD_DOWN) : (steep ? SD_LEFT : SD_UP);
        VT_LineSegmentEnhanced found;
        float score = 0.0f;
        bool good = false;
        // A failed search or a result without length keeps the located edge, so the intersection
        // below still has four usable lines. The score and good outputs do not affect the choice.
        if (detector.SearchForBarcodeBoundLine(edges[side], direction, false, 1, false, found, score, good, nullptr,
                                               false, -1, false, 2, nullptr, nullptr, false) &&
            found.GetRealLength() > 0.0f)
            edges[side] = found;
    }
    VTPoint_<int> found[4];
    // Corner i is where the edge before it meets edge i: corner 0 comes from edges 3 and 0.
    // Results collect in found, so a failure part way leaves corners with the clamped points and
    // no mixture.
    for (int i = 0; i < 4; ++i)
        if (!edges[(i + 3) % 4].CalcIntersectionOfTwoLines(edges[i], found[i], w, h, 0.0f))
            return false;
    std::copy(found, found + 4, corners);
    return true;
}

bool PDF417_StandardLization::PDF417PerspectiveBasedOnPts2(const VTMatrix* image,
                                                           const BarcodeFormatContainer& formats, int scale,
                                                           const VTPoint_<int>* corners, VTMatrix* out,
                                                           VTPoint_<float>* outPoints)
{
    VTPoint_<float> points[4];
    for (int i = 0; i < 4; ++i)
        points[i] = ToFloat(corners[i]);
    // Unlike the bound route, this one passes 0 for the angle and has no extra lists to carry
    // along.
    return PerspectiveBasedOnPts(image, 0, scale, formats, points, out, outPoints, nullptr);
}

bool PDF417_StandardLization::PDF417StandardlizedImage(const VTMatrix* image, KJQ_CodeArea& area, int scale,
                                                       VTMatrix* out, VTPoint_<float>* outPoints)
{
    VTMatrix crop;
    VTMatrix binary;
    VTPoint_<int> corners[4];
    CropAndBinary(image, area, scale, &crop, &binary, corners);
    if (crop.empty() || binary.empty() || !CalculatePDF417VertexPts2(&binary, area, corners))
        return false;
    return PDF417PerspectiveBasedOnPts2(&crop, area.formatContainer, scale, corners, out, outPoints);
}

}  // namespace kjq
}  // namespace veltrosan
