#pragma once

#include <vector>

#include "falvex/VTMatrix.h"
#include "ostrune/VTLineSegmentEnhanced.h"

namespace veltrosan {

// A segment laid over an image that reads the pixels it passes through, with
// offsets to parallel lines on both sides. The image must outlive the line.
class VT_API VT_ImageProbeLineBase : public VT_LineSegmentEnhanced {
public:
    // Takes its pixel lists from the thread's lines gone, and gives them back
    // when it goes: scanners lay lines by the thousand.
    VT_ImageProbeLineBase(const VTMatrix* image, const VTPoint_<int>& start, const VTPoint_<int>& end);
    VT_ImageProbeLineBase(const VT_ImageProbeLineBase&) = default;
    VT_ImageProbeLineBase& operator=(const VT_ImageProbeLineBase&) = default;
    // Takes the pixel lists, so that vectors of lines move them as they grow;
    // a line's identity text, the only part that may throw on copying, stays
    // empty.
    VT_ImageProbeLineBase(VT_ImageProbeLineBase&& other) noexcept;
    ~VT_ImageProbeLineBase() override;

    const std::vector<VTPoint_<int>>& GetSamplePixelsOnProbeLine() const { return m_samplePixels; }
    // Pixels outside the image read as 0 with outside set.
    unsigned char GetPixelColorSafe(const VTPoint_<int>& p, bool& outside) const
    {
        outside = false;
        if (!m_allInside && !IsPixelWithinImage(p)) {
            outside = true;
            return 0;
        }
        return ReadPixel(p);
    }
    int GetFirstPixelOffset() const { return m_firstPixelOffset; }
    const VTMatrix* GetImage() const { return m_image; }

protected:
    // Inline: the probes read every pixel of a line through these.
    bool IsPixelWithinImage(const VTPoint_<int>& p) const
    {
        return m_image && p.x >= 0 && p.y >= 0 && p.x < m_image->cols() && p.y < m_image->rows();
    }
    unsigned char ReadPixel(const VTPoint_<int>& p) const
    {
        const cv::Mat& m = m_image->GetMat();
        return m.data[static_cast<size_t>(p.y) * m.step[0] + static_cast<size_t>(p.x)];
    }
    // relStart, relEnd in 1/10000 of the line.
    void GenerateAuxiliaryVectors(int step, int auxCount, int relStart, int relEnd);

    const VTMatrix* m_image;
    int m_firstPixelOffset = 0;
    std::vector<VTPoint_<int>> m_samplePixels;
    std::vector<VTPoint_<int>> m_auxVectors;
    bool m_allInside = false;
};

// The points where seg's line crosses the image border: out[0] on the side of
// seg's start, out[1] on the side of its end. A line that misses the image
// leaves seg's own end points.
VT_API void CalcIntersectionWithImg(VT_LineSegmentEnhanced& seg, const VTMatrix* image, VTPoint_<int>* out);

}  // namespace veltrosan
