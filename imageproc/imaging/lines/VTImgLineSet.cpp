/*
 * Holds the lines found for one contour set, takes the image size from that set's binary image
 * when it has one, and builds the spatial index on first request.
 */
#include "falvex/VTImgLineSet.h"

namespace veltrosan {

VTImgLineSet::VTImgLineSet(VTRef<ContourptsAndHierarchySet>& contours)
    : m_contourSet(contours), m_lines(new VTVector<VT_ContourLine>())
{
    if (m_contourSet.get()) {
        m_binImg = m_contourSet->GetBinImg();
        if (m_binImg.get()) {
            m_height = m_binImg->rows();
            m_width = m_binImg->cols();
        }
    }
}

VTRef<VTSpatialIndexOfLines>& VTImgLineSet::GetSpatialIndexOfLines(Spatial_Index_BlockSize blockSize)
{
    // Only the first call's block size counts; later calls get the same index whatever they pass.
    if (!m_lineIndex.get())
        m_lineIndex = new VTSpatialIndexOfLines(m_height, m_width, blockSize);
    return m_lineIndex;
}

}  // namespace veltrosan
