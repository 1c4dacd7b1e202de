// The patch-code mode of DP_CandidateBarcodeZones: one read of the whole
// region's binary image, handed on as a decoded barcode of the image.

#include <algorithm>

#include "decode/DecodeUnitSettings.h"
#include "falvex/BarcodeFormats.h"
#include "oned/KJQPatchCodeDecoder.h"
#include "sections/DP_CandidateBarcodeZones.h"
#include "sections/DecodeBarcodeObject.h"

namespace veltrosan {
namespace kjq {

namespace {

// A region counts only when it is a DecodeBarcodeObject whose format equals BF_PATCHCODE exactly,
// so barcodes of other formats on the same image do not stop the patch-code read.
bool patchCodeRead(SourceImagePhaseCache& cache)
{
    for (const VTRef<VTRegionObject>& region : cache.GetRegionManager().GetCertainTypeRegions(ROET_DECODED_BARCODE)) {
        const auto* decoded = dynamic_cast<const DecodeBarcodeObject*>(region.get());
        if (decoded && decoded->GetFormat() == BF_PATCHCODE)
            return true;
    }
    return false;
}

// Returns the first specification whose format ids contain the patch-code bit. A null setting or
// no match gives nullptr, which the caller accepts: the confidence threshold then falls to 0.
const KJQ_BarcodeFormatSpecification* patchCodeSpecification(KJQ_BarcodeReaderTaskSetting* setting)
{
    if (!setting)
        return nullptr;
    for (const KJQ_BarcodeFormatSpecification* spec : setting->GetBarcodeFormatSpecificationArray())
        if (spec && (spec->GetBarcodeFormatIds() & BF_PATCHCODE))
            return spec;
    return nullptr;
}

}  // namespace

void DP_CandidateBarcodeZones::LocatePatchCode()
{
    if (!m_decoder)
        return;
    VTRef<SourceImagePhaseCache> cache = SourceImagePhaseCache::GetFromCachePool(m_decoder->sourceImage.get());
    // A null cache skips the check for an earlier read instead of ending the method.
    if ((formats & BF_PATCHCODE) == 0 || !m_decoder->decodeProcessor || (cache && patchCodeRead(*cache)))
        return;

    VTRef<DP_TextFilteringImage> filter;
    {
        // The lock covers just the copying of the shared reference; GetEntityData runs after its
        // release, while filter keeps the object alive.
        std::lock_guard<std::mutex> guard(m_preDataLock);
        filter = m_textFilter;
    }
    VTRef<ContourImgAndTextFilter> filtered = filter ? filter->GetEntityData(false) : nullptr;
    const VTMatrix* binary = filtered && filtered->contourImg ? filtered->contourImg->GetBinImg() : nullptr;
    if (!binary || binary->empty())
        return;
    VTRef<VTMatrix> image = MakeRef<VTMatrix>(*binary);

    const KJQ_BarcodeFormatSpecification* spec = patchCodeSpecification(readerSetting());
    // The decoder is given the address of this local, so it has to be declared before the decoder
    // and outlive Decode().
    DecodeUnitSettings settings;
    settings.formatSpecification = spec;

    KJQPatchCodeDecoder decoder(nullptr, nullptr);
    decoder.mBinImage = image;
    decoder.mDecodeUnitSettings = &settings;
    decoder.mBarcodeFormat = settings.barcodeFormat;
    VTRef<zxing::Result> result = decoder.Decode();
    // A missing specification or a negative minimum both become 0. With a minimum of 30, a score
    // of 29 is dropped and 30 is kept.
    const int threshold = std::max(spec ? spec->GetMinResultConfidence() : 0, 0);
    if (!result || result->getConfScore() < threshold)
        return;

    if (VTRef<DP_ProcessLineSet> parent = GetParentData())
        InheritTransformMatFromSourceImage(parent.get());
    // The clone is inverted, not m_transform itself, which must go on mapping from the source
    // image to this section's image. toSource maps the other way and may stay null.
    VTRef<VTMatrix> toSource = VTMatrix::CloneRefOrNone(m_transform.get());
    if (toSource)
        toSource->Invert();
    // The result is first built in the coordinates of the binary image; the element made from it
    // below takes toSource to reach source coordinates.
    VTRef<DecodeBarcodeObject> local = DecodeBarcodeObject::Create(image, result, 0);
    if (!local)
        return;
    VTRef<DecodeBarcodeObject> element =
        MakeRef<DecodeBarcodeObject>(m_decoder->sourceImage, local.get(), toSource.get());
    SectionOutputStruct* output = m_decoder->sectionOutput;
    if (output) {
        output->sectionRegions[ST_BARCODE_DECODING].push_back(VTRef<VTRegionObject>(element.get()));
        if (output->taskOutput) {
            VTRef<VTRegionObject> reference = output->taskOutput->GetReferenceRegion();
            element->SetReferenceRegion(reference);
        }
    }
    // This is the region manager that patchCodeRead searches, so the element is added even when
    // there is no section output to receive it.
    if (cache)
        cache->GetRegionManager().AddRegionObject(element.get());
}

}  // namespace kjq
}  // namespace veltrosan
