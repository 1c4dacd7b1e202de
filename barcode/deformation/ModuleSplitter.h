#pragma once

#include <climits>

#include "api/KJQ_CodeArea.h"
#include "decode/DecodeUnitSettings.h"
#include "falvex/VTMatrix.h"
#include "ostrune/VTPoint.h"
#include "ostrune/VTRef.h"
#include "twod/common/Result.h"

class CImageParameters;

namespace veltrosan {
class VTContourImg;
namespace kjq {

// Splits a deformed code into modules and decodes it; success leaves the
// result and four output corners. Not built yet: every split fails.
class VT_API VTModuleSplitter {
public:
    VTModuleSplitter(VTRef<VTMatrix>& image, float moduleSize, VTRef<KJQ_CodeArea>& area, VTMatrix* operateMatrix,
                     DecodeUnitSettings& settings, VTContourImg* contourImg, CImageParameters* params);
    virtual ~VTModuleSplitter() = default;

    virtual bool Split(KJQ_CodeArea* area, VTRef<VTMatrix>& dst, int scale);
    const VTRef<zxing::Result>& GetResult() const { return m_result; }
    // First x INT_MIN: no corners.
    const VTPoint_<int>* GetOutputCorners() const { return m_corners; }

protected:
    VTRef<VTMatrix> m_image;
    VTRef<KJQ_CodeArea> m_area;
    VTRef<zxing::Result> m_result;
    VTPoint_<int> m_corners[4] = {{INT_MIN, INT_MIN}, {INT_MIN, INT_MIN}, {INT_MIN, INT_MIN}, {INT_MIN, INT_MIN}};
};

class VT_API QRModuleSplitter : public VTModuleSplitter {
public:
    using VTModuleSplitter::VTModuleSplitter;
    bool Split(KJQ_CodeArea* area, VTRef<VTMatrix>& dst, int scale) override;
};

}  // namespace kjq
}  // namespace veltrosan
