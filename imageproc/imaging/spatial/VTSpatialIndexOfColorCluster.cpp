/*
 * Builds one 256-bin histogram per channel for each block of a three-channel image. The
 * constructor sets up the levels, then has the pixels counted into level 0 and summed upwards.
 * Channel values are counted as they stand in the image, without any conversion.
 */
#include "falvex/VTSpatialIndexOfColorCluster.h"

namespace veltrosan {

VTSpatialIndexOfColorCluster::VTSpatialIndexOfColorCluster(VTRef<VTMatrix> image, VTRef<VTMatrix> mask,
                                                           const int* thresholds, Spatial_Index_BlockSize blockSize)
    : m_image(image)
{
    if (thresholds)
        for (int k = 0; k < 3; ++k)
            m_thresholds[k] = thresholds[k];
    if (!m_image.get() || m_image->empty() || m_image->channels() != 3) {
        invalid = true;
        return;
    }
    InitSpatialIndex(m_image->rows(), m_image->cols(), SIDT_COLOR_CLUSTERS, blockSize);
    if (invalid)
        return;
    // The level table exists only after InitSpatialIndex has succeeded, so the grid cannot be
    // allocated earlier.
    m_grid.Allocate(levelTable->data(), GetLevelCount());
    FillHSVStatisticsData(mask);
}

void VTSpatialIndexOfColorCluster::FillHSVStatisticsData(VTRef<VTMatrix> mask)
{
    if (invalid)
        return;
    const cv::Mat& m = m_image->GetMat();
    // A mask whose size differs from the image is ignored as a whole. Otherwise its non-zero
    // pixels are left out of the count.
    const cv::Mat* mk = mask.get() && !mask->empty() && mask->rows() == m.rows && mask->cols() == m.cols
                            ? &mask->GetMat()
                            : nullptr;
    auto*** grid = m_grid.Root();
    for (int y = 0; y < m.rows; ++y) {
        const uint8_t* p = m.ptr<uint8_t>(y);
        const uint8_t* q = mk ? mk->ptr<uint8_t>(y) : nullptr;
        for (int x = 0; x < m.cols; ++x, p += 3) {
            if (q && q[x] != 0)
                continue;
            auto& block = grid[0][y >> blockExp][x >> blockExp];
            for (int k = 0; k < 3; ++k)
                ++block.hist[k][p[k]];
        }
    }
    // Levels must run upwards: a block has to hold the counts of all its children before it is
    // added to its own parent.
    for (int l = 0; l + 1 < GetLevelCount(); ++l)
        for (int r = 0; r < GetLevelRowsByLevel(l); ++r)
            for (int c = 0; c < GetLevelColsByLevel(l); ++c) {
                const auto& from = grid[l][r][c];
                auto& to = grid[l + 1][r >> 1][c >> 1];
                for (int k = 0; k < 3; ++k)
                    for (int b = 0; b < 256; ++b)
                        to.hist[k][b] += from.hist[k][b];
            }
}

}  // namespace veltrosan
