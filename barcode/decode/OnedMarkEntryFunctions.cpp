// The entries of the two linear readers without start or stop patterns:
// one-track pharmacode over a zone and the patch-code mark of a page.
#include "decode/OnedEntryFunctions.h"

#include <algorithm>

#include "oned/KJQPatchCodeDecoder.h"
#include "oned/KJQPharmaCodeDecoder.h"
#include "ostrune/FunctionLogScope.h"

namespace veltrosan {
namespace kjq {

namespace {

// Quiet modules kept on either side of the zone: the decoder reads the bars
// between a row's first and last run.
constexpr float kPharmacodeQuietModules = 2.0f;

// The columns of binImage a pharmacode row spans: the zone's extent with a
// quiet margin. Deskewing fills the image beside a turned zone, and those
// runs would count as bars. Empty when the zone does not lie in the image.
VTArrayRef<int> PharmacodeRowRange(const VTMatrix& binImage, const KJQ_CodeArea* area)
{
    if (area == nullptr)
        return VTArrayRef<int>();
    const VTPoint_<int>* v = area->GetVertices();
    int low = v[0].x, high = v[0].x;
    for (int i = 1; i < 4; ++i) {
        low = std::min(low, v[i].x);
        high = std::max(high, v[i].x);
    }
    const int margin = std::max(2, static_cast<int>(kPharmacodeQuietModules * std::max(area->moduleSize, 1.0f)));
    low = std::max(0, low - margin);
    high = std::min(binImage.cols() - 1, high + margin);
    if (high - low < 2 * margin)
        return VTArrayRef<int>();
    VTArrayRef<int> range(2);
    range[0] = low;
    range[1] = high;
    return range;
}

}  // namespace

VTRef<zxing::Result> DecodePharmacodeZone(VTMatrix* binImage, const KJQ_CodeArea* area, DecodeUnitSettings& settings)
{
    FunctionLogScope scope(1, "DecodePharmacodeZone");
    if (binImage == nullptr || binImage->empty())
        return VTRef<zxing::Result>();
    KJQPharmaCodeDecoder decoder(nullptr, area, nullptr);
    decoder.mBinImage = VTRef<VTMatrix>(binImage);
    decoder.mDecodeUnitSettings = &settings;
    decoder.mFormatSpecifications = settings.formatSpecifications;
    decoder.mBarRegionRange = PharmacodeRowRange(*binImage, area);
    return decoder.DecodeInner(false, false);
}

void ReadPatchCode(VTRef<zxing::Result>& result, VTContourImg* contour, CImageParameters* params,
                   VTMatrix* binImage)
{
    FunctionLogScope scope(1, "ReadPatchCode");
    if (binImage == nullptr)
        return;
    KJQPatchCodeDecoder decoder(contour, params);
    decoder.mBinImage = VTRef<VTMatrix>(binImage);
    result = decoder.Decode();
}

}  // namespace kjq
}  // namespace veltrosan
