/*
 * Averages grey values across a line. The constructor first has the base class lay the sample
 * pixels and the perpendicular offsets, and Probe then reads both, so these two calls must keep
 * their order.
 */
#include "falvex/VT_ScaleImageProbeLine.h"

#include <algorithm>

namespace veltrosan {

VT_ScaleImageProbeLine::VT_ScaleImageProbeLine(const VTMatrix* image, const VTPoint_<int>& start,
                                               const VTPoint_<int>& end, int auxCount)
    : VT_ImageProbeLineBase(image, start, end), m_grayImg(image)
{
    GenerateAuxiliaryVectors(1, auxCount, 0, 10000);
    Probe();
}

void VT_ScaleImageProbeLine::Probe()
{
    const int n = static_cast<int>(m_samplePixels.size());
    m_average = VTArrayRef<int>(n);
    if (!m_grayImg || m_grayImg->empty())
        return;
    for (int i = 0; i < n; ++i) {
        const VTPoint_<int>& p = m_samplePixels[static_cast<size_t>(i)];
        if (!IsPixelWithinImage(p))
            continue;
        int sum = ReadPixel(p);
        // Starts with the pixel itself and both sides of each offset, then drops those outside the
        // image: two offsets give 5, and with one pixel outside, a sum of 400 averages to 100.
        int cnt = 2 * static_cast<int>(m_auxVectors.size()) + 1;
        for (const auto& a : m_auxVectors)
            for (int sign = 1; sign >= -1; sign -= 2) {
                const VTPoint_<int> q(p.x + sign * a.x, p.y + sign * a.y);
                if (IsPixelWithinImage(q))
                    sum += ReadPixel(q);
                else
                    --cnt;
            }
        m_average[i] = sum / std::max(cnt, 1);
    }
}

}  // namespace veltrosan
