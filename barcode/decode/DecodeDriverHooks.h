#pragma once

#include <vector>

#include "api/KJQ_BarcodeFormatSpecification.h"
#include "api/KJQ_CodeArea.h"
#include "decode/DecodeUnitSettings.h"
#include "decode/MultiThreadUnit.h"
#include "falvex/VTMatrix.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "twod/common/Result.h"

class CImageParameters;

namespace veltrosan {
class VTContourImg;
namespace kjq {

// The decoders the decode driver reaches that live in stages of their own.
// Each stage binds its entry when it loads; an entry still empty yields no
// result, so the driver runs with whatever stages are present. The
// pharmacode entry is this library's own and bound from the start.

// Linear and DataBar rows of a binary zone image. rowSets: the primary and
// secondary probe-row sets, in and out (2: unusable).
using OnedAndDatabarDecodeFunc = VTRef<zxing::Result> (*)(
    VTContourImg* contourImg, CImageParameters* imageParameters,
    const std::vector<KJQ_BarcodeFormatSpecification*>* specifications, KJQ_CodeArea* zone, VTMatrix* binImage,
    int formatFlag, DataBarInfo& dataBarInfo, int maxRowScore, int scoreLimit, int formatInfoIndex, int rowSets[2],
    DecodeUnitSettings& settings);
// One-track pharmacode of a binary zone image; zone: the record's code area,
// whose module size bounds the rows read.
using PharmacodeDecodeFunc = VTRef<zxing::Result> (*)(VTMatrix* binImage, const KJQ_CodeArea* zone,
                                                      DecodeUnitSettings& settings);
// Deep analysis of one attempt (tryDeblurDecode): its grey image deblurred
// by the zone's located type.
using DeblurAttemptDecodeFunc = VTRef<zxing::Result> (*)(MultiThreadUnit& unit, VTRef<VTMatrix>& outImage);
// The mark-matrix bound detector of a direct part mark, handed as it is to
// the direct-part-mark decoder; null when none can be made.
using MarkMatrixBoundDetectorFunc = VTRef<VTObjectBase> (*)(VTRef<VTMatrix> binImage, VTRef<VTMatrix> grayImage,
                                                            VTContourImg* contourImg, KJQ_CodeArea* zone);

// A four-state postal zone whose bar states a scan already read, decoded
// from those states.
using PostalBarStatesDecodeFunc = VTRef<zxing::Result> (*)(VTContourImg* contourImg, KJQ_CodeArea* zone,
                                                           CImageParameters* imageParameters,
                                                           const std::vector<int>& barStates);

struct DecodeDriverHooks {
    OnedAndDatabarDecodeFunc decodeOnedAndDatabar = nullptr;
    PharmacodeDecodeFunc decodePharmacode = nullptr;
    DeblurAttemptDecodeFunc decodeDeblurAttempt = nullptr;
    MarkMatrixBoundDetectorFunc makeMarkMatrixBoundDetector = nullptr;
    PostalBarStatesDecodeFunc decodePostalBarStates = nullptr;
};

// The process-wide entries. Bind them once, before the first read; a test
// may swap them and restore the previous set.
VT_API DecodeDriverHooks& GetDecodeDriverHooks();

}  // namespace kjq
}  // namespace veltrosan
