#pragma once

#include "falvex/VTMatrix.h"
#include "falvex/VTSpatialIndex.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

struct ColorsClusterInfoForSpatialIndex {
    int unused = 0;
    int hist[3][256] = {};
};

// Per-block histograms of the three channels over the pixels a mask leaves
// free (mask byte 0), summed up through the levels; read-only once built.
class VT_API VTSpatialIndexOfColorCluster : public VTSpatialIndex {
public:
    // thresholds: per channel, kept for the callers that exclude low bins.
    VTSpatialIndexOfColorCluster(VTRef<VTMatrix> image, VTRef<VTMatrix> mask, const int* thresholds,
                                 Spatial_Index_BlockSize blockSize);

    ColorsClusterInfoForSpatialIndex*** GetGrid() { return invalid ? nullptr : m_grid.Root(); }
    const int* GetThresholds() const { return m_thresholds; }
    void FillHSVStatisticsData(VTRef<VTMatrix> mask);

private:
    VTRef<VTMatrix> m_image;
    int m_thresholds[3] = {0, 0, 0};
    SpatialIndexGrid<ColorsClusterInfoForSpatialIndex> m_grid;
};

}  // namespace veltrosan
