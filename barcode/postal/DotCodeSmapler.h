#pragma once

#include <algorithm>

#include "falvex/VTMatrix.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "sampling/KJQSamplerResult.h"
#include "twod/common/BitMatrix.h"

class CImageParameters;

namespace veltrosan {
namespace kjq {

class KJQ_CodeArea;
struct DecodeUnitSettings;

// The DotCode module sampler: locates the dot grid of a zone and samples
// it. Besides the candidate's grid it may keep an alternative grid, and it
// measures the dot size from the dot runs it accepts while fitting the
// border lines. Until the DotCode sampling is built it finds nothing.
class DotCodeSmapler : public VTObjectBase {
public:
    DotCodeSmapler(const VTRef<VTMatrix>& binaryImage, const VTRef<VTMatrix>& grayImage,
                   const DecodeUnitSettings* settings);
    ~DotCodeSmapler() override = default;

    // The candidate grid of the zone; null when none was found.
    virtual VTRef<KJQSamplerResult> SupplementLocationInfo(const KJQ_CodeArea* codeArea,
                                                           const CImageParameters* imageParameters);
    // Samples the candidate's bits, writing the module grey values into
    // samplingImage; false without a grid.
    virtual bool BarcodeModuleSampling(const VTRef<KJQSamplerResult>& candidate, VTRef<VTMatrix>& samplingImage);

    // The second grid the sampling kept (null when none).
    VTRef<zxing::BitMatrix> getAlternativeBits() const { return m_alternativeBits; }
    // The mean accepted dot run in pixels, 0 before any was accepted.
    int getDotSize() const { return m_dotRunSum / std::max(1, m_dotRunCount); }

protected:
    VTRef<VTMatrix> m_binaryImage;
    VTRef<VTMatrix> m_grayImage;
    const DecodeUnitSettings* m_settings;
    VTRef<zxing::BitMatrix> m_alternativeBits;
    int m_dotRunSum = 0;
    int m_dotRunCount = 0;
};

}  // namespace kjq
}  // namespace veltrosan
