/*
 * Cuts a zone's window out of an image, either as it is or binarized, closes the binary of a thin
 * window, and tests a binary's contours for a PDF417 block. Both crop functions answer a failed
 * cut with a null reference, so their result needs a check before use. Nothing is kept between
 * calls: each function works only on what it is handed.
 */
#include "sections/ZoneBinaryCrops.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "decode/BarcodeImageProcess.h"
#include "falvex/ContourInfo.h"
#include "falvex/KJQPdf417ContourClassifier.h"
#include "falvex/VTBlur.h"
#include "falvex/VTContourImg.h"
#include "falvex/VT_ImageProcess.h"

namespace veltrosan {
namespace kjq {

namespace {

double distance(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    return std::hypot(static_cast<double>(a.x - b.x), static_cast<double>(a.y - b.y));
}

}  // namespace

VTRef<VTMatrix> ClosedIfThin(VTRef<VTMatrix> binary, const VTMatrix& image, const KJQ_CodeArea& window, float module)
{
    const VTPoint_<int>& v0 = window.GetVertex(0);
    const VTPoint_<int>& v1 = window.GetVertex(1);
    // The extent is taken across side 0-1: rows when that side runs mostly level, else columns.
    // With 1000 rows a window is thin when its shorter side is below 20 pixels.
    const int extent = std::abs(v1.x - v0.x) > std::abs(v1.y - v0.y) ? image.rows() : image.cols();
    const int side =
        static_cast<int>(std::min(distance(v0, v1), distance(window.GetVertex(1), window.GetVertex(2))));
    if (extent * 0.02 > side && module > 2) {
        // Module 9 gives a kernel of 4; module 5 gives 2, which is raised to 3.
        const int kernel = std::max(3, static_cast<int>(0.5 * module));
        VTRef<VTMatrix> closed = VTBlur::Morphology(binary.get(), VT_MORPH_CLOSE, VT_MORPH_RECT, kernel, kernel);
        // A closing that yields nothing falls back to the binary as it came.
        if (closed)
            return closed;
    }
    return binary;
}

VTRef<VTMatrix> BinarizedZoneCrop(const VTMatrix* gray, KJQ_CodeArea& window, float module, VTMatrix* transform,
                                  int maxThreads)
{
    VTMatrix crop;
    if (!BarcodeImageProcess::CropBarcodeRegion(gray, window, 1, &crop, -1, 0, transform, nullptr, 1, false))
        return VTRef<VTMatrix>();
    VTRef<VTMatrix> binary = MakeRef<VTMatrix>();
    // Rounded to the nearest pixel: module 3.2 gives 22.4, so blocks of 22.
    const int block = static_cast<int>(module * 7 + 0.5f);
    VT_ImageProcess::BinImgWithFillInnerSpace(&crop, binary.get(), block, block, 10, maxThreads, false, -1, -1, -1);
    return binary;
}

VTRef<VTMatrix> PlainZoneCrop(const VTMatrix* image, KJQ_CodeArea& window, VTMatrix* transform)
{
    VTRef<VTMatrix> crop = MakeRef<VTMatrix>();
    if (!BarcodeImageProcess::CropBarcodeRegion(image, window, 1, crop.get(), -1, 0, transform, nullptr, 1, false))
        return VTRef<VTMatrix>();
    return crop;
}

bool HoldsPdf417Block(VTRef<VTMatrix> binary, int angle, int size)
{
    VTContourImg contours(binary);
    KJQPdf417ContourClassifier classifier(&contours);
    std::vector<std::vector<VTPoint_<int>>>& set = contours.GetContourSet(true);
    std::vector<ContourInfo>& infos = contours.GetContourInfoSet();
    ContourptsAndHierarchySet& details = *contours.GetContourptsAndHierarchySet();
    bool found = false;
    for (int i = 0; i < static_cast<int>(set.size()) && i < static_cast<int>(infos.size()); ++i) {
        ContourInfo& info = infos[i];
        // A negative level or point count and an unset quadReady mark details not worked out yet;
        // they are filled in before the side lengths and the block test.
        if (info.levelIdx < 0)
            details.GetContourLevelIdx(i);
        if (!info.quadReady)
            details.GetContourQuadVertices(i);
        if (info.pointCount < 0)
            info.pointCount = static_cast<int>(set[i].size());
        ContourInfoCalcSideLengths(info);
        classifier.VerifyPDF417Block(infos, i, set, angle, size);
        // The flag is read only after this contour's test; a binary without contours leaves found
        // false.
        found = found || (info.typeFlags & CTF_PDF417_BLOCK) != 0;
    }
    return found;
}

}  // namespace kjq
}  // namespace veltrosan
