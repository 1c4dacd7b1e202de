/*
 * Derives starting module sizes for the four sides of a code area from its two pitches, and
 * rescales the images together with the measurements taken on them. Both methods work on the
 * record from Info(), whose pitches, mark sizes and points have to stay in the scale of the
 * images.
 */
#include "scanlocators/KJQMarkMatrixBoundDetector.h"

#include <algorithm>

#include "falvex/VTTransform.h"

namespace veltrosan {
namespace kjq {

KJQMarkMatrixBoundDetector::KJQMarkMatrixBoundDetector(VTRef<VTMatrix>& binary, VTRef<VTMatrix>& gray,
                                                       VTContourImg* contours, VTRef<KJQ_CodeArea>& area,
                                                       CImageParameters* parameters)
    : binaryImage(binary), grayImage(gray), contourImg(contours), imageParameters(parameters), codeArea(area)
{
}

void KJQMarkMatrixBoundDetector::GetInitialModuleSize()
{
    const MarkMatrixBarcodeInfo& info = Info();
    const int lo = std::min(info.modulePitchA, info.modulePitchB);
    const int hi = std::max(info.modulePitchA, info.modulePitchB);
    // Pitches more than a factor of 2 apart are not both used: 5 and 12 give 5 for all sides.
    // Testing lo first avoids a division by zero.
    if (lo > 0 && static_cast<float>(hi) / static_cast<float>(lo) > 2.0f) {
        std::fill(moduleSize, moduleSize + 4, lo);
        return;
    }
    const int angle = VT_LineSegmentEnhanced(info.areaVertices[0], info.areaVertices[1]).CalcAngle();
    // Within 2 degrees of pitchAngle, the first edge counts as running along pitch A.
    const int off = angle - info.pitchAngle;
    const bool alongA = off >= -2 && off <= 2;
    moduleSize[0] = moduleSize[1] = alongA ? info.modulePitchB : info.modulePitchA;
    moduleSize[2] = moduleSize[3] = alongA ? info.modulePitchA : info.modulePitchB;
}

void KJQMarkMatrixBoundDetector::ScaleImgAndInfos(float factor, const VTPoint_<int>& origin)
{
    auto scaled = [factor](const VTRef<VTMatrix>& image) {
        if (!image || image->GetMat().empty())
            return image;
        VTRef<VTMatrix> out = MakeRef<VTMatrix>();
        VTTransform::Scale(image.get(), out.get(), factor, factor, 3);
        return out;
    };
    // In the localisation path the grey image is the binary one: scale it once.
    const bool shared = grayImage.get() == binaryImage.get();
    // Works because shared was read first; after this assignment the two pointers differ.
    binaryImage = scaled(binaryImage);
    grayImage = shared ? binaryImage : scaled(grayImage);
    MarkMatrixBarcodeInfo& info = Info();
    // Fractions are cut off: 5 scaled by 1.5 becomes 7.
    for (int* v : {&info.modulePitchA, &info.modulePitchB, &info.markSizeA, &info.markSizeB})
        *v = static_cast<int>(static_cast<float>(*v) * factor);
    // The origin is subtracted before scaling: 25 with origin 5 and factor 1.5 becomes 30.
    auto scale = [&](VTPoint_<int>& p) {
        p = VTPoint_<int>(static_cast<int>(static_cast<float>(p.x - origin.x) * factor),
                          static_cast<int>(static_cast<float>(p.y - origin.y) * factor));
    };
    for (VTPoint_<int>& p : info.areaVertices)
        scale(p);
    for (VTPoint_<int>& p : info.markCentres)
        scale(p);
}

}  // namespace kjq
}  // namespace veltrosan
