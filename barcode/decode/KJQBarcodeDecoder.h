#pragma once

#include <atomic>

#include "api/BarcodeModes.h"
#include "api/KJQ_CodeArea.h"
#include "falvex/VTLX_ScaleUpModeStruct.h"
#include "falvex/VTMatrix.h"
#include "ostrune/VTPoint.h"
#include "ostrune/VTRef.h"

namespace veltrosan {
namespace kjq {

class CodeAreaDecodeUnit;

// The decode driver. Here: the images each deblur mode binarizes, made from
// the attempt's grey image, and the driver's small image helpers. Binary
// images hold 255 for dark.
class VT_API KJQBarcodeDecoder {
public:
    // Numbers the driver's debug images; pool workers bump it concurrently.
    static std::atomic<int> imageIndex;

    // dst := histogram-equalized src. A linear zone not yet rescaled
    // (ratio near 1) with modules below 5 px is first enlarged to 6 px
    // modules; area, operateMatrix and ratio then follow the enlargement.
    static void CalEqualizedGrayImg(KJQ_CodeArea* area, VTRef<KJQ_CodeArea> locatedArea, VTRef<VTMatrix>& src,
                                    VTRef<VTMatrix>& dst, float& ratio, VTRef<VTMatrix>& operateMatrix);
    // dst := 3x3 Gaussian of src; empty when the zone has 200 modules or more
    // along its longest border (linear zones and force skip that gate).
    static void CalSmoothedImg(KJQ_CodeArea* area, VTRef<VTMatrix> src, VTRef<VTMatrix>& dst, bool force);
    // dst := binary src dilated (dark grows) by a square of half the module
    // size, at least 3; empty for a grey or missing source.
    static void CalMorphImg(KJQ_CodeArea* area, VTRef<VTMatrix> src, VTRef<VTMatrix>& dst);
    static void CalSharppenGrayImg(KJQ_CodeArea* area, VTRef<VTMatrix> src, VTRef<VTMatrix>& dst);
    // Sharpened, then smoothed; only CalEnhanceImg logs its image.
    static void CalSharppenSmoothGrayImg(KJQ_CodeArea* area, VTRef<VTMatrix> src, VTRef<VTMatrix>& dst);
    // The unit's sharpenedSmoothedImage from its preProInfo.image.
    static void CalSharppenSmoothGrayImg(CodeAreaDecodeUnit* unit);
    static void CalEnhanceImg(KJQ_CodeArea* area, VTRef<VTMatrix> src, VTRef<VTMatrix>& dst);
    // dst := the zone rectified upright (square for QR, Micro QR, Aztec and a
    // near-square DataMatrix); the vertices become its corners and the
    // perspective joins operateMatrix. Other types: dst := src.
    static void PrepareDeblurGrayImg(KJQ_CodeArea* area, VTRef<VTMatrix> src, VTRef<VTMatrix>& dst,
                                     VTRef<VTMatrix>& operateMatrix);
    // The same for the unit: deblurGrayImage and its own perspective in
    // deblurOperateMatrix; workArea takes the corners. Nothing once module
    // splitting gave a confident result.
    static void PrepareDeblurGrayImg(CodeAreaDecodeUnit* unit);
    // The unit's locBinImage: its zone cut out of the contour image's
    // binary image, reduced when mode asks.
    static void CalBasedOnLocBinImg(const VTLX_ScaleUpModeStruct& mode, CodeAreaDecodeUnit* unit);

    // A copy of a one-channel image with the block means' excess over the
    // global mean removed; empty for any other image.
    static VTRef<VTMatrix> UnEvenLightCompensate(VTMatrix* image, int blockSize);
    // dst := src binarized by local blocks of about blockSize (a binary
    // source passes through).
    static void GenerateLocalBlockBinaryImage(const VTRef<VTMatrix>& src, VTRef<VTMatrix>& dst, int blockSize);
    // Mean of the inclusive rectangle; negative bounds mean the image's own.
    static float CalcGrayImgMean(VTMatrix* image, int x0, int x1, int y0, int y1);
    // Dominant direction (0 to 179) of the segments between the points
    // (x == -1: ignored), -1 when there is none. prune marks points whose
    // segments mostly disagree as ignored.
    static int CalcAngleByPoints(VTPoint_<int>* points, int count, bool& reliable, bool prune);

private:
    // Types the deblur image is rectified for.
    static bool IsDeblurNormalizedType(int type);
    // The rectified size of a zone with vertices v.
    static void DeblurImageSize(int type, const VTPoint_<int>* v, int& w, int& h);
};

}  // namespace kjq
}  // namespace veltrosan
