/*
 * Turns a probe line into a list of image points and measures the image along that list.
 * linePixels fits the line and hands it to fittedPixels, which fills the list; pixelValue,
 * whiteLength and blackSegments then read each point through pixelAt. The two run measures depend
 * on the points' order, since a run is counted over consecutive entries.
 */
#include "sampling/MXLinePixels.h"

#include <algorithm>

#include "falvex/VTLineSegmentAlgorithm.h"
#include "ostrune/VTLineSegmentEnhanced.h"

namespace veltrosan {
namespace kjq {

void fittedPixels(const VTMatrix& binary, const VT_LineSegmentEnhanced& fitted, std::vector<VTPoint_<int>>& pixels)
{
    // Cleared before the tests, so a line that misses leaves an empty list, not the last probe's
    // pixels, and measures 0.
    pixels.clear();
    // A line that misses the image has no pixels.
    if (!binary.isValidPoint(fitted.startPoint.x, fitted.startPoint.y) ||
        !binary.isValidPoint(fitted.endPoint.x, fitted.endPoint.y))
        return;
    // The pixels of a line stay within the box of its ends, which lie in
    // the image.
    fitted.Pixelate(pixels, VPM_SAMPLED_LINE, 1, -1);
}

void linePixels(const VTMatrix& binary, const VTPoint_<int> line[2], std::vector<VTPoint_<int>>& pixels)
{
    VT_LineSegmentEnhanced fitted;
    VTLineSegmentAlgorithm::FitLine(fitted, {line[0], line[1]}, binary.cols() - 1, binary.rows() - 1);
    fittedPixels(binary, fitted, pixels);
}

std::vector<VTPoint_<int>> linePixels(const VTMatrix& binary, const VTPoint_<int> line[2])
{
    std::vector<VTPoint_<int>> pixels;
    linePixels(binary, line, pixels);
    return pixels;
}

// Does no range test of its own: p must lie in the image.
unsigned char pixelAt(const VTMatrix& m, const VTPoint_<int>& p) { return m.GetMat().ptr<unsigned char>(p.y)[p.x]; }

int pixelValue(const VTMatrix& binary, const std::vector<VTPoint_<int>>& pixels)
{
    if (pixels.size() < 2)
        return 0;
    int sum = 0;
    for (const VTPoint_<int>& p : pixels) {
        const int v = pixelAt(binary, p);
        sum += v > 100 ? v : 0;
    }
    return sum;
}

float whiteLength(const VTMatrix& binary, const std::vector<VTPoint_<int>>& pixels)
{
    if (pixels.size() < 2)
        return 0.0f;
    int longest = 0;
    int run = 0;
    for (const VTPoint_<int>& p : pixels) {
        run = pixelAt(binary, p) == 0 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    // Divided as floats: 3 of 12 pixels give 0.25, where whole division would give 0.
    return static_cast<float>(longest) / static_cast<float>(pixels.size());
}

int blackSegments(const VTMatrix& binary, const std::vector<VTPoint_<int>>& pixels, float pitch)
{
    if (pixels.size() < 2)
        return 0;
    const int shortest = static_cast<int>(0.5f * pitch);
    // For a pitch of 10 the bounds are 5 and 16, both exclusive: runs of 6 to 15 count.
    const int longest = static_cast<int>(1.5f * pitch + 1.0f);
    int segments = 0;
    int run = 0;
    for (const VTPoint_<int>& p : pixels) {
        if (pixelAt(binary, p) == 255) {
            ++run;
            continue;
        }
        if (run > shortest && run < longest)
            ++segments;
        // Reset whether or not the run counted; one still open at the last pixel is never tested.
        run = 0;
    }
    return segments;
}

}  // namespace kjq
}  // namespace veltrosan
