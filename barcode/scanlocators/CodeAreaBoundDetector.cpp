#include "scanlocators/CodeAreaBoundDetector.h"

#include <atomic>

#include "falvex/BarcodeFormats.h"

namespace veltrosan {
namespace kjq {

namespace {

std::atomic<CodeAreaBoundDetector::Factory> g_factory{nullptr};

// Every format a linear zone may be read as.
constexpr std::uint64_t kLinearFormats = 0x14013207FFULL;

}  // namespace

VTRef<CodeAreaBoundDetector> CodeAreaBoundDetector::Create(AreaBoundsInfo* bounds, VTMatrix* locatedImage,
                                                           VTMatrix* image, const VTMatrix* transform,
                                                           std::uint64_t formats, VT_TaskSettingBase* setting)
{
    const Factory factory = g_factory.load();
    return factory ? factory(bounds, locatedImage, image, transform, formats, setting)
                   : VTRef<CodeAreaBoundDetector>();
}

void CodeAreaBoundDetector::SetFactory(Factory factory)
{
    g_factory.store(factory);
}

bool CodeAreaBoundDetector::ConvertExternalBarcodeFormat(std::uint64_t formats, BarcodeFormatContainer& out,
                                                         bool withoutMicroKinds)
{
    int type = 0;
    if (formats & BF_GS1_COMPOSITE)
        type = LBF_ONED | LBF_GS1_DATABAR;
    else if (formats & kLinearFormats)
        type = LBF_ONED;
    const std::pair<std::uint64_t, int> kinds[] = {
        {BF_PDF417, LBF_PDF417}, {BF_QR_CODE, LBF_QR_CODE},         {BF_DATAMATRIX, LBF_DATAMATRIX},
        {BF_AZTEC, LBF_AZTEC},   {BF_GS1_DATABAR, LBF_GS1_DATABAR}, {BF_MICRO_QR, LBF_MICRO_QR}};
    for (const auto& kind : kinds) {
        if (formats & kind.first)
            type |= kind.second;
    }
    if (!withoutMicroKinds) {
        if (formats & BF_MICRO_PDF417)
            type |= LBF_MICRO_PDF417;
        if (formats & BF_MAXICODE)
            type |= LBF_MAXICODE;
    }
    out.locatedType = type;
    return (type & LBF_ONED) != 0;
}

}  // namespace kjq
}  // namespace veltrosan
