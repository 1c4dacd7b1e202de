#include "decode/OnedDivideLines.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace veltrosan {
namespace kjq {

namespace {

constexpr double kPi = 3.141592653;
// Rows a run is scanned along at most.
constexpr std::size_t kMostWindows = 16;

int roundHalfUp(float v)
{
    return static_cast<int>(v + 0.5f);
}

int maxX(const VT_LineSegmentEnhanced& line)
{
    return std::max(line.startPoint.x, line.endPoint.x);
}

}  // namespace

std::vector<DivideScanWindow> CalcDivideScanWindows(const ThresholdBinarizationInfo& info, int runStart, int runEnd,
                                                    int rm, int m, int angle, int imageWidth)
{
    std::vector<DivideScanWindow> windows;
    if (angle == -1)
        return windows;
    const int span = info.innerBottom - info.innerTop;
    const int t = span > 47 ? span / 12 : 4;
    const int firstRow = info.innerTop + t;
    double x = runStart - m;
    double dx = 0;
    if (angle != 90) {
        const double tangent = std::tan(angle * kPi / 180);
        x -= (rm - firstRow) / tangent;
        dx = t / tangent;
    }
    const int w = (runEnd - runStart) + 2 * m;
    windows.reserve(kMostWindows);
    for (int y = firstRow; y <= info.innerBottom - t && windows.size() < kMostWindows; y += t) {
        x = std::max(0.0, x);
        DivideScanWindow window;
        window.row = y;
        window.x = static_cast<int>(x + 0.5);
        window.width = std::max(0, std::min(w, imageWidth - window.x));
        windows.push_back(window);
        x += dx;
    }
    return windows;
}

float CalcLineReferColorRatio(const VTMatrix& image, const VT_LineSegmentEnhanced& line, int colour)
{
    std::vector<VTPoint_<int>> pixels;
    line.Pixelate(pixels, VPM_SAMPLED_LINE, 1, -1);
    if (pixels.empty())
        return 0;
    const cv::Mat& m = image.GetMat();
    int hits = 0;
    for (const VTPoint_<int>& p : pixels)
        if (p.x >= 0 && p.y >= 0 && p.x < m.cols && p.y < m.rows && m.at<unsigned char>(p.y, p.x) == colour)
            ++hits;
    return static_cast<float>(hits) / static_cast<float>(pixels.size());
}

bool AdjustDivideLineByBlockBinImg(const VTMatrix& image, VT_LineSegmentEnhanced& line, int colour, int m,
                                   bool moveRight)
{
    const float r0 = CalcLineReferColorRatio(image, line, colour);
    if (r0 > 0.35f)
        return true;
    const int q = m < 4 ? 1 : m >> 2;
    int steps = std::max(2, static_cast<int>((m < 6 ? 0.6 : 1.0) * m / q));
    const int cap = std::max(2, static_cast<int>(2.0 * m / q));
    VT_LineSegmentEnhanced best = line;
    VT_LineSegmentEnhanced current = line;
    float bestRatio = r0;
    bool moved = false;
    for (int made = 0; made < steps; ++made) {
        CalcHorizontalShiftLine(current, moveRight ? q : -q);
        if (current.startPoint.x < 0 || current.startPoint.y < 0 || current.endPoint.x < 0 ||
            current.endPoint.y < 0 || maxX(current) >= image.cols() ||
            std::max(current.startPoint.y, current.endPoint.y) >= image.rows())
            break;
        const float r = CalcLineReferColorRatio(image, current, colour);
        // A white gap may lie a little further off than a module.
        if (colour == kDivideWhite && r < 0.01f && steps < cap)
            ++steps;
        if (r > bestRatio && r > 0.1f) {
            best = current;
            moved = true;
            if (r > 0.35f)
                break;
        }
        bestRatio = r;
    }
    line = best;
    return moved;
}

void FillPixelsInBinImgAngle(VTMatrix& image, VTPoint_<int> p0, VTPoint_<int> p1, int width, int value)
{
    if (std::max(p0.x, p1.x) + width >= image.cols() || p0.x < 0 || p1.x < 0 || width <= 0)
        return;
    VT_LineSegmentEnhanced band(p0, p1);
    MakeLineInTheBoundary(band, image.cols());
    std::vector<VTPoint_<int>> pixels;
    band.Pixelate(pixels, VPM_SAMPLED_LINE, 1, -1);
    cv::Mat& m = image.GetMat();
    for (const VTPoint_<int>& p : pixels) {
        if (p.y < 0 || p.y >= m.rows || p.x < 0)
            continue;
        unsigned char* row = m.ptr<unsigned char>(p.y);
        for (int x = p.x; x < std::min(p.x + width, m.cols); ++x)
            row[x] = static_cast<unsigned char>(value);
    }
}

void CalcFrontAndBehindColor(const VTMatrix& image, int row, int frontColumn, int behindColumn, int length,
                             int& front, int& behind)
{
    const cv::Mat& m = image.GetMat();
    const auto whites = [&](int from, int to) {
        int count = 0;
        if (row < 0 || row >= m.rows)
            return count;
        const unsigned char* r = m.ptr<unsigned char>(row);
        for (int x = std::max(0, from); x <= std::min(to, m.cols - 1); ++x)
            if (r[x] == kDivideWhite)
                ++count;
        return count;
    };
    front = 2 * whites(frontColumn, frontColumn + length - 1) >= length ? kDivideWhite : kDivideBlack;
    behind = 2 * whites(behindColumn - length + 1, behindColumn) > length ? kDivideWhite : kDivideBlack;
}

void CalcHorizontalShiftLine(VT_LineSegmentEnhanced& line, int shift)
{
    line.SetVertices(VTPoint_<int>(line.startPoint.x + shift, line.startPoint.y),
                     VTPoint_<int>(line.endPoint.x + shift, line.endPoint.y));
}

void MakeLineInTheBoundary(VT_LineSegmentEnhanced& line, int width)
{
    VTPoint_<int> ends[2] = {line.startPoint, line.endPoint};
    for (VTPoint_<int>& p : ends) {
        const VT_LineSegmentEnhanced through(ends[0], ends[1]);
        if (p.x < 0)
            p = VTPoint_<int>(0, roundHalfUp(through.CalcY(0)));
        else if (p.x >= width)
            p = VTPoint_<int>(width - 1, roundHalfUp(through.CalcY(width - 1)));
    }
    line.SetVertices(ends[0], ends[1]);
}

int IsBlackWhiteDividedPoint(int value, int upper, int lower)
{
    return (value == upper ? 1 : 0) + (value == lower ? 1 : 0);
}

bool CmpByVectorNumberLargeToSmall(const DivideRowRecord& a, const DivideRowRecord& b)
{
    return a.second.size() > b.second.size();
}

}  // namespace kjq
}  // namespace veltrosan
