#pragma once

#include "api/BarcodeModes.h"
#include "api/KJQ_CodeArea.h"
#include "sections/MultiThreadUnit.h"
#include "falvex/VTLX_ScaleUpModeStruct.h"
#include "falvex/VTMatrix.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTPoint.h"
#include "ostrune/VTRef.h"

namespace veltrosan {
namespace kjq {

// One pre-processing result: the image, the operate matrix mapping zone
// coordinates into it, the zone in its coordinates and the rotation mask.
struct VT_API CodeAreaPreProImgInfo {
    CodeAreaPreProImgInfo();

    void InitOperateMatirx();
    bool OperateIsUnitMat() const;
    // Geometry only: the matrix, a clone of the zone and the mask; no pixels.
    void CopyTo(CodeAreaPreProImgInfo& other) const;

    VTRef<VTMatrix> image;
    VTRef<VTMatrix> operateMatrix;
    VTRef<KJQ_CodeArea> codeArea;
    VTRef<VTMatrix> rotateMask;
};

// 1, 2, 4, ... 32: doubles moduleSize until it reaches targetModuleSize (at
// most five times); 2 for a negative module size.
VT_API int CalcScaleUpRatio2(int targetModuleSize, float moduleSize);
// Whether the first vertex, mapped through operateMatrix, lies right of and
// below the mapped centre: the code was turned upside down.
VT_API bool JudgeIsNeedSwapPoints(const VTPoint_<int>* vertices, const VTMatrix* operateMatrix);

// The attempt's view of one zone. Here: the static forms the decode section
// calls on its own images (crop or deskew, scale-up) and the geometry
// helpers they share. Operate matrices are 3x3 doubles, each step
// multiplied on the left.
class VT_API CodeAreaDecodeUnit : public VTObjectBase {
public:
    ~CodeAreaDecodeUnit() override = default;

    // (v - offset) * factor on every coordinate of the zone, truncated; the
    // module and record sizes times factor.
    static void DealCodeAreaScaleUp(KJQ_CodeArea& area, float factor, VTPoint_<int> offset);
    // dst := src rescaled by the scale-up rules of mode for the zone; area,
    // operateMatrix and ratio follow only when dst holds an image.
    static void ScaleUpImage(const VTLX_ScaleUpModeStruct& mode, VTRef<VTMatrix>& src, VTRef<VTMatrix>& dst,
                             VTRef<VTMatrix>& operateMatrix, DeblurMode deblurMode, VTRef<KJQ_CodeArea> area,
                             float& ratio);
    // The ratio ScaleUpImage would apply, -1 for none.
    static double CalcScaleUpImageRatio(const VTLX_ScaleUpModeStruct& mode, const KJQ_CodeArea& area, float moduleSize,
                                        DeblurMode deblurMode, int* interpolation);
    // The zone's perspective-deskewed image; empty for types without one.
    static VTRef<VTMatrix> CalPerspectiveDeskewedImg(VTRef<KJQ_CodeArea>& area, VTRef<VTMatrix>& src,
                                                     VTRef<VTMatrix>& operateMatrix);
    // dst := the zone deskewed when its shape needs it, else cropped upright.
    static bool ReCropStdImg(VTRef<KJQ_CodeArea>& area, VTRef<VTMatrix>& src, VTRef<VTMatrix>& dst,
                             VTRef<VTMatrix>& operateMatrix);
    // Whether the zone's pixels are all 0 or 255 (about 16 rows sampled).
    static bool IsOriginalCodeAreaBinImg(VTMatrix* image, KJQ_CodeArea* area);
    // Whether two binary images probe alike: more than 70 % of the rows
    // (90 % for postal zones) agree in foreground length (within two
    // modules) and element count. rows: foreground lengths, decodeRows:
    // element counts. An empty record matches nothing.
    static bool CheckBinImgProbeInfoSimilarity(const oneDAllDecodeRowInfo& a, const oneDAllDecodeRowInfo& b,
                                               VTRef<KJQ_CodeArea> area);
};

}  // namespace kjq
}  // namespace veltrosan
