/*
 * Removes a stripe texture found in the binary image and delivers a new binary one. A grey image
 * is blurred according to the stripe width, then enhanced and binarized again, while an image that
 * is already binary is cleaned by a morphological opening. False means that no texture was handled
 * or that a step failed.
 */
#include "falvex/VT_ImageProcess.h"

#include <algorithm>

#include "falvex/VTBlur.h"
#include "falvex/VTLX_TextureDetectionModeStruct.h"

namespace veltrosan {

bool VT_ImageProcess::ProcessTextureByMode(void* textureModePtr, void* enhancementMode, void* binarizationMode,
                                           VTRef<VTMatrix>& gray, VTRef<VTMatrix>& textureBinary,
                                           VTRef<VTMatrix>& enhanced, VTRef<VTMatrix>& binary, int& stripeWidth,
                                           int maxThreads, int timeBudget, int* blockSizeUsed)
{
    if (!gray || !textureBinary || !textureModePtr)
        return false;
    const auto& textureMode = *static_cast<const VTLX_TextureDetectionModeStruct*>(textureModePtr);
    if (textureMode.mode != TDM_AUTO && textureMode.mode != TDM_GENERAL_WIDTH_CONCENTRATION)
        return false;
    stripeWidth = 0;
    if (!isStripePhoto(textureBinary.get(), stripeWidth, textureMode.GetSensitivity()))
        return false;

    if (!gray->IsBinaryImage()) {
        // The detector can report stripes with width 0, as it does at its highest sensitivity; 3
        // stands in and gives a kernel of 7. The form 2w + 1 keeps the kernel odd, as a Gaussian
        // needs.
        if (stripeWidth <= 0)
            stripeWidth = 3;
        const int k = 2 * stripeWidth + 1;
        VTMatrix* produced = VTBlur::blur(gray.get(), VT_BLUR_GAUSSIAN, k, k, 0, 0);
        if (!produced)
            return false;
        VTRef<VTMatrix> blurred(produced);
        // A texture-free image exists only when both steps behind the blur ran.
        if (!PreprocessGrayImgByMode(enhancementMode, blurred, enhanced) || !enhanced)
            return false;
        return BinarizeImgByMode(binarizationMode, enhanced, binary, maxThreads, timeBudget, blockSizeUsed, nullptr) &&
               binary;
    }

    // Images four or more times as long as they are wide are left unopened.
    const int longer = std::max(textureBinary->rows(), textureBinary->cols());
    const int shorter = std::min(textureBinary->rows(), textureBinary->cols());
    if (shorter <= 0 || static_cast<float>(longer) / static_cast<float>(shorter) >= 4.0f)
        return false;
    const int k = std::max(stripeWidth, 3);
    VTRef<VTMatrix> opened = VTBlur::Morphology(textureBinary.get(), VT_MORPH_OPEN, VT_MORPH_RECT, k, k);
    if (!opened)
        return false;
    binary = opened;
    return true;
}

}  // namespace veltrosan
