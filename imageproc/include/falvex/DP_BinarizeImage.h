#pragma once

#include <atomic>

#include "falvex/DP_EnhanceImage.h"
#include "falvex/VTLX_BinarizationModeStruct.h"

namespace veltrosan {

// The binary image of the enhanced grayscale image under one binarisation mode.
class VT_API DP_BinarizeImage : public DP_Template<VTMatrix, DP_EnhanceImage> {
public:
    DP_BinarizeImage(DP_EnhanceImage* parent, VTLX_BinarizationModeStruct* mode);

    void CalcEntityData() override;
    VTMatrix* OutputImageData() const { return m_entity.get(); }
    VTLX_BinarizationModeStruct* GetBinarizationMode() const { return m_mode; }
    // The block size the binarisation used; 0 until it reported one.
    int GetBinBlockSize() const { return m_blockSize.load(); }

private:
    VTLX_BinarizationModeStruct* m_mode;
    std::atomic<int> m_blockSize{0};
};

}  // namespace veltrosan
