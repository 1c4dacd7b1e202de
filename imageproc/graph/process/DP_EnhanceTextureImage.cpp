/*
 * Yields the enhanced gray image, blurred first when the texture stage has found stripes. Without
 * stripes, or when the gray image is binary, it passes on the entity and hash of the plain
 * enhancement process. The enhancement and gray processes are read under the lock that
 * DeletePreData takes, and come back as references of their own, so a run keeps what it has
 * fetched even if the members are reset meanwhile.
 */
#include "falvex/DP_EnhanceTextureImage.h"

#include "falvex/DataProcessHashIds.h"
#include "falvex/VTBlur.h"
#include "falvex/VT_ImageProcess.h"

namespace veltrosan {

DP_EnhanceTextureImage::DP_EnhanceTextureImage(DP_TextureDetectImage* parent, VTLX_GrayscaleEnhancementModeStruct* mode)
    : DP_Template<VTMatrix, DP_TextureDetectImage>(parent), m_mode(mode)
{
    m_processName = "DP_EnhanceTextureImage";
}

void DP_EnhanceTextureImage::SetEnhanceImageData(DP_EnhanceImage* process)
{
    std::lock_guard<std::mutex> guard(m_preDataLock);
    m_enhance = process;
}

void DP_EnhanceTextureImage::SetGrayTransformImageData(DP_GrayTransformImage* process)
{
    std::lock_guard<std::mutex> guard(m_preDataLock);
    m_gray = process;
}

VTRef<DP_EnhanceImage> DP_EnhanceTextureImage::GetEnhanceImageData()
{
    std::lock_guard<std::mutex> guard(m_preDataLock);
    return m_enhance;
}

VTRef<DP_GrayTransformImage> DP_EnhanceTextureImage::GetGrayTransformImageData()
{
    std::lock_guard<std::mutex> guard(m_preDataLock);
    return m_gray;
}

void DP_EnhanceTextureImage::DeletePreData()
{
    std::lock_guard<std::mutex> guard(m_preDataLock);
    m_parent.reset();
    m_enhance.reset();
    m_gray.reset();
}

void DP_EnhanceTextureImage::CalcEntityData()
{
    VTRef<DP_TextureDetectImage> texture = GetParentData();
    VTRef<DPTextureDetectResult> result = texture ? texture->GetEntityData(true) : nullptr;
    if (!result)
        return;
    InheritTransformMatFromSourceImage(texture.get());
    // Takes image and hash from the same process, so the two stay in step; with no such process
    // neither is set.
    auto plainEnhanced = [this] {
        VTRef<DP_EnhanceImage> enhance = GetEnhanceImageData();
        if (!enhance)
            return;
        m_entity = enhance->GetEntityData(true);
        m_outputHashId = enhance->GetOutputHashId();
    };
    if (!result->stripesFound) {
        plainEnhanced();
        return;
    }
    VTRef<DP_GrayTransformImage> grayProcess = GetGrayTransformImageData();
    VTRef<VTMatrix> gray = grayProcess ? grayProcess->GetEntityData(true) : nullptr;
    if (!gray || !m_mode)
        return;
    if (gray->IsBinaryImage()) {
        plainEnhanced();
        return;
    }
    const std::string grayHash = grayProcess->GetOutputHashId();
    if (grayHash.empty())
        return;
    // Stripe spacing enters the hash because it sets the blur size below: the same mode with
    // another spacing gives another image.
    const std::string hash = UpdateImageHashByTextureResultWithGrayscaleEnhancementMode(grayHash, *result, *m_mode);
    if (hash.empty())
        return;
    // The blur side 2k + 1 is always odd: a spacing of 5 gives 11 by 11, and without a positive
    // spacing k is 3, giving 7 by 7.
    const int k = result->stripeSpacing > 0 ? result->stripeSpacing : 3;
    VTRef<VTMatrix> blurred(VTBlur::blur(gray.get(), VT_BLUR_GAUSSIAN, 2 * k + 1, 2 * k + 1, 0, 0));
    VTRef<VTMatrix> enhanced;
    if (!blurred || !VT_ImageProcess::PreprocessGrayImgByMode(m_mode, blurred, enhanced) || !enhanced)
        return;
    m_entity = enhanced;
    m_outputHashId = hash;
}

}  // namespace veltrosan
