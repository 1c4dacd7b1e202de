/*
 * Looks for a stripe pattern in the binary image, trying the configured modes in order until one
 * finds it, and reports the flag together with the stripe spacing.
 */
#include "falvex/DP_TextureDetectImage.h"

#include "falvex/VT_ImageProcess.h"

namespace veltrosan {

DP_TextureDetectImage::DP_TextureDetectImage(DP_BinarizeImage* parent,
                                             std::vector<VTLX_TextureDetectionModeStruct>* modes)
    : DP_Template<DPTextureDetectResult, DP_BinarizeImage>(parent), m_modes(modes)
{
    m_processName = "DP_TextureDetectImage";
}

void DP_TextureDetectImage::CalcEntityData()
{
    // Always a result, so later stages can tell "no stripes" from "not run".
    VTRef<DPTextureDetectResult> result(new DPTextureDetectResult());
    m_entity = result;
    VTRef<DP_BinarizeImage> parent = GetParentData();
    VTRef<VTMatrix> binary = parent ? parent->GetEntityData(true) : nullptr;
    if (!m_modes || !binary || IsNeedExiting())
        return;
    for (const VTLX_TextureDetectionModeStruct& mode : *m_modes) {
        // Modes other than these two have no detector here and are passed over.
        if (mode.mode != TDM_AUTO && mode.mode != TDM_GENERAL_WIDTH_CONCENTRATION)
            continue;
        int spacing = 0;
        result->stripesFound = VT_ImageProcess::isStripePhoto(binary.get(), spacing, mode.GetSensitivity());
        // The spacing is copied only on a hit, so without stripes the result keeps its initial
        // value.
        if (result->stripesFound) {
            result->stripeSpacing = spacing;
            break;
        }
    }
    // The parent cannot be null here, as the binary image came from it.
    InheritTransformMatFromSourceImage(parent.get());
}

}  // namespace veltrosan
