#pragma once

#include "falvex/VT_ImageProbeLineBase.h"
#include "ostrune/VTArray.h"

namespace veltrosan {

// A probe line over a gray image: per sample pixel the mean of the pixel and
// its parallel pixels inside the image (0 for pixels outside).
class VT_API VT_ScaleImageProbeLine : public VT_ImageProbeLineBase {
public:
    VT_ScaleImageProbeLine(const VTMatrix* image, const VTPoint_<int>& start, const VTPoint_<int>& end, int auxCount);
    VT_ScaleImageProbeLine(const VT_ScaleImageProbeLine&) = default;
    VT_ScaleImageProbeLine(VT_ScaleImageProbeLine&&) = default;
    ~VT_ScaleImageProbeLine() override = default;

    VTArrayRef<int>& GetAverageGreyScaleArrayRef() { return m_average; }

protected:
    void Probe();

private:
    const VTMatrix* m_grayImg;
    VTArrayRef<int> m_average;
};

}  // namespace veltrosan
