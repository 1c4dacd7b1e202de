#include "falvex/BarcodeFormats.h"
#include "sections/BarcodeDecodeSectionProcesser.h"

// A two-track pharmacode is located as a postal-code zone that covers one
// track only: the zone is widened across the bars and along them.
namespace veltrosan {
namespace kjq {

namespace {

// The postal-code character field of a widened pharmacode copy.
constexpr int kPharmacodeAttempt = 3;

}  // namespace

VTRef<DecodeBarcodeObject> BarcodeDecodeSectionProcesser::ReadTwoTrackPharmacode(LocalizedBarcodeObject* zone)
{
    if (!zone)
        return VTRef<DecodeBarcodeObject>();
    const int across = static_cast<int>(1.1f * zone->GetEdge(1).GetRealLength());
    const int along = static_cast<int>(0.5f * zone->GetEdge(0).GetRealLength());
    VTPoint_<int> own[4];
    zone->GetVertices(own, 4);
    for (VT_Quad_Edge_Index side : {VQEI_EDGE_0, VQEI_EDGE_2}) {
        VT_Quad widened(own);
        widened.TranslateEdge(side, VQETD_OUTWARD, across);
        widened.TranslateEdge(VQEI_EDGE_1, VQETD_OUTWARD, along);
        widened.TranslateEdge(VQEI_EDGE_3, VQETD_OUTWARD, along);
        widened.InitQuad();
        // The copy takes its region id from the widened quad; the zone
        // keeps its own outline for receivers and later duplicate tests.
        zone->SetVertices(widened.GetVertices());
        VTRef<LocalizedBarcodeObject> copy = MakeRef<LocalizedBarcodeObject>(*zone, 0, nullptr);
        zone->SetVertices(own);
        copy->postalCodeCharacter = kPharmacodeAttempt;
        VTRef<KJQDecodeResultAndTransformMat> found;
        DecodeCodeArea(copy, found, true);
        if (found && found->result) {
            VTRef<VTSourceImageObject> source = zone->GetSourceImageObject();
            return MakeRef<DecodeBarcodeObject>(source, found->result.get(), found->transform.get());
        }
    }
    return VTRef<DecodeBarcodeObject>();
}

}  // namespace kjq
}  // namespace veltrosan
