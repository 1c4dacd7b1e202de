/*
 * Runs as a compute-once stage: the base calls CalcPreData, then CalcEntityData under the entity
 * lock, then DeletePreData. Two sibling stages are held beside the parent; setting them after the
 * computation no longer affects the kept result.
 */
#pragma once

#include <atomic>

#include "falvex/DP_EnhanceTextureImage.h"

namespace veltrosan {

// The binary image with stripes removed, or the plain binary image when
// there are none.
class VT_API DP_BinarizeTextureImage : public DP_Template<VTMatrix, DP_EnhanceTextureImage> {
public:
    DP_BinarizeTextureImage(DP_EnhanceTextureImage* parent, VTLX_BinarizationModeStruct* mode);

    // Called before the entity lock is taken, so several threads may be in it at once.
    void CalcPreData() override;
    void CalcEntityData() override;
    void DeletePreData() override;
    VTMatrix* OutputImageData() const { return m_entity.get(); }
    int GetBinBlockSize() const { return m_blockSize.load(); }

    void SetTextureDetectImageData(DP_TextureDetectImage* process);
    void SetBinarizeImageData(DP_BinarizeImage* process);
    VTRef<DP_TextureDetectImage> GetTextureDetectImageData();
    VTRef<DP_BinarizeImage> GetBinarizeImageData();

private:
    VTLX_BinarizationModeStruct* m_mode;
    VTRef<DP_TextureDetectImage> m_texture;
    VTRef<DP_BinarizeImage> m_binarize;
    // Atomic because GetBinBlockSize reads it without taking the entity lock.
    std::atomic<int> m_blockSize{0};
};

}  // namespace veltrosan
