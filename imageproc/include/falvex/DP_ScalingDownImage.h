#pragma once

#include <atomic>

#include "falvex/DP_ColourImage.h"
#include "falvex/DP_ScaleImageBase.h"

namespace veltrosan {

// The colour image halved until its shorter side is at most the threshold.
class VT_API DP_ScalingDownImage : public DP_Template<VTMatrix, DP_ColourImage>, public DP_ScaleImageBase {
public:
    DP_ScalingDownImage(DP_ColourImage* parent, int threshold);

    void CalcEntityData() override;
    VTMatrix* OutputImageData() const { return m_entity.get(); }
    // 1, 2, 4, ...; -1 until computed.
    int GetScaleFactor() const { return m_scaleFactor.load(); }

    // A binary image with isolated single-pixel specks flipped, as a new
    // matrix: the input may be the application's own image.
    static VTRef<VTMatrix> WhitePointFilter(const VTRef<VTMatrix>& image);

private:
    std::atomic<int> m_scaleFactor{-1};
    int m_threshold;
};

}  // namespace veltrosan
