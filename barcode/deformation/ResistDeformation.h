#pragma once

#include <climits>

#include "api/KJQ_CodeArea.h"
#include "deformation/GridPointPositionInfo.h"
#include "falvex/VTMatrix.h"
#include "ostrune/VTPoint.h"
#include "ostrune/VTRef.h"

class CImageParameters;

namespace veltrosan {
class VTContourImg;
namespace kjq {

// Straightens a deformed DataMatrix or QR code into an upright image.
// Success leaves the grid and the four output corners; after a failure a
// status of 4 means module splitting may still read the code. The
// straightening itself is not built yet: every call fails with status 0.
class VT_API ResistDeformationBase {
public:
    virtual ~ResistDeformationBase() = default;

    int GetStatus() const { return m_status; }
    const VTRef<GridPointPositionInfo>& GetGridPositionInfo() const { return m_grid; }
    // First x INT_MIN: no corners.
    const VTPoint_<int>* GetOutputCorners() const { return m_corners; }

protected:
    int m_status = 0;
    VTRef<GridPointPositionInfo> m_grid;
    VTPoint_<int> m_corners[4] = {{INT_MIN, INT_MIN}, {INT_MIN, INT_MIN}, {INT_MIN, INT_MIN}, {INT_MIN, INT_MIN}};
};

class VT_API ResistDeformationDataMatrix : public ResistDeformationBase {
public:
    ResistDeformationDataMatrix(VTRef<VTMatrix> image, float moduleSize, KJQ_CodeArea* area, int scale, int mode,
                                VTContourImg* contourImg, CImageParameters* params);
    bool Straighten(KJQ_CodeArea* area, VTRef<VTMatrix>& dst, int scale, int iterations);
};

class VT_API ResistDeformationQRCode : public ResistDeformationBase {
public:
    ResistDeformationQRCode(VTRef<VTMatrix> image, float moduleSize, KJQ_CodeArea* area, int scale, int mode,
                            VTContourImg* contourImg, CImageParameters* params);
    bool Straighten(KJQ_CodeArea* area, VTRef<VTMatrix>& dst, int scale);
};

}  // namespace kjq
}  // namespace veltrosan
