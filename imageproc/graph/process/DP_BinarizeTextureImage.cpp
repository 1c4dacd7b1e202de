/*
 * Produces the binary image for a picture that may carry a striped texture. Without stripes the
 * result of the plain binarization is taken over. With stripes, a texture-enhanced image that is
 * still gray is binarized here, while one that is already binary leads to a morphological opening
 * of the plain binary image. Texture detection and plain binarization are set from outside after
 * construction and guarded, like the parent, by one lock.
 */
#include "falvex/DP_BinarizeTextureImage.h"

#include <algorithm>

#include "falvex/DataProcessHashIds.h"
#include "falvex/VTBlur.h"
#include "ModeBinarization.h"

namespace veltrosan {

DP_BinarizeTextureImage::DP_BinarizeTextureImage(DP_EnhanceTextureImage* parent, VTLX_BinarizationModeStruct* mode)
    : DP_Template<VTMatrix, DP_EnhanceTextureImage>(parent), m_mode(mode)
{
    m_processName = "DP_BinarizeTextureImage";
}

void DP_BinarizeTextureImage::SetTextureDetectImageData(DP_TextureDetectImage* process)
{
    std::lock_guard<std::mutex> guard(m_preDataLock);
    m_texture = process;
}

void DP_BinarizeTextureImage::SetBinarizeImageData(DP_BinarizeImage* process)
{
    std::lock_guard<std::mutex> guard(m_preDataLock);
    m_binarize = process;
}

VTRef<DP_TextureDetectImage> DP_BinarizeTextureImage::GetTextureDetectImageData()
{
    std::lock_guard<std::mutex> guard(m_preDataLock);
    return m_texture;
}

VTRef<DP_BinarizeImage> DP_BinarizeTextureImage::GetBinarizeImageData()
{
    std::lock_guard<std::mutex> guard(m_preDataLock);
    return m_binarize;
}

// Lets go of all three inputs under the lock the getters use; a caller that already fetched one
// keeps its own reference.
void DP_BinarizeTextureImage::DeletePreData()
{
    std::lock_guard<std::mutex> guard(m_preDataLock);
    m_parent.reset();
    m_texture.reset();
    m_binarize.reset();
}

// Has the plain binary image made ahead of time, except when stripes were found and the enhanced
// image is still gray: CalcEntityData then never asks for it.
void DP_BinarizeTextureImage::CalcPreData()
{
    VTRef<DP_TextureDetectImage> texture = GetTextureDetectImageData();
    if (!texture)
        return;
    VTRef<DPTextureDetectResult> result = texture->GetEntityData(true);
    if (result && result->stripesFound) {
        VTRef<DP_EnhanceTextureImage> parent = GetParentData();
        VTRef<VTMatrix> image = parent ? parent->GetEntityData(true) : nullptr;
        if (image && !image->IsBinaryImage())
            return;
    }
    if (VTRef<DP_BinarizeImage> binarize = GetBinarizeImageData())
        binarize->MakeEntityData();
}

void DP_BinarizeTextureImage::CalcEntityData()
{
    VTRef<DP_TextureDetectImage> texture = GetTextureDetectImageData();
    VTRef<DPTextureDetectResult> result = texture ? texture->GetEntityData(true) : nullptr;
    if (!result)
        return;
    InheritTransformMatFromSourceImage(texture.get());
    // Takes picture, hash and block size together, so the result carries the same id as the plain
    // one it equals.
    auto plainBinary = [this] {
        VTRef<DP_BinarizeImage> binarize = GetBinarizeImageData();
        if (!binarize)
            return;
        m_entity = binarize->GetEntityData(true);
        m_outputHashId = binarize->GetOutputHashId();
        m_blockSize.store(binarize->GetBinBlockSize());
    };
    if (!result->stripesFound) {
        plainBinary();
        return;
    }
    VTRef<DP_EnhanceTextureImage> parent = GetParentData();
    VTRef<VTMatrix> image = parent ? parent->GetEntityData(true) : nullptr;
    const std::string parentHash = parent ? parent->GetOutputHashId() : std::string();
    if (!image || parentHash.empty())
        return;
    if (!image->IsBinaryImage()) {
        if (!m_mode)
            return;
        const ModeBinarization binarized = BinarizeByMode(*m_mode, image, parentHash, m_maxThreads, *this);
        if (!binarized.binary)
            return;
        m_blockSize.store(binarized.blockSize);
        m_entity = binarized.binary;
        m_outputHashId = binarized.hashId;
        return;
    }
    VTRef<DP_BinarizeImage> binarize = GetBinarizeImageData();
    VTRef<VTMatrix> binary = binarize ? binarize->GetEntityData(true) : nullptr;
    // An empty picture must stop here, as the shorter side is a divisor below.
    if (!binary || binarize->GetOutputHashId().empty() || binary->rows() == 0 || binary->cols() == 0)
        return;
    const float longer = static_cast<float>(std::max(binary->rows(), binary->cols()));
    const float shorter = static_cast<float>(std::min(binary->rows(), binary->cols()));
    // Long, narrow pictures skip the opening: 1200 x 300 gives 4.0 and stays plain, 800 x 600
    // gives about 1.33 and goes on.
    if (longer / shorter >= 4.0f) {
        plainBinary();
        return;
    }
    const std::string hash = UpdateImageHashByTextureResult(parentHash, *result);
    if (hash.empty())
        return;
    // The opening window follows the stripe spacing but is at least 3: a spacing of 2 gives 3 x 3,
    // one of 7 gives 7 x 7.
    const int k = result->stripeSpacing >= 3 ? result->stripeSpacing : 3;
    m_entity = VTBlur::Morphology(binary.get(), VT_MORPH_OPEN, VT_MORPH_RECT, k, k);
    if (m_entity)
        m_outputHashId = hash;
    m_blockSize.store(binarize->GetBinBlockSize());
}

}  // namespace veltrosan
