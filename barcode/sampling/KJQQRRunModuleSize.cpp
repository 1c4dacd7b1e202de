// Run-length estimate of a QR module size along the line between two finder
// pattern centres.
#include <cmath>
#include <cstdlib>
#include <utility>

#include "sampling/KJQQRModuleSampler.h"

namespace veltrosan {
namespace kjq {

float KJQQRModuleSampler::sizeOfBlackWhiteBlackRun(int fromX, int fromY, int toX, int toY)
{
    if (!image || image->empty())
        return -1.0f;
    const cv::Mat& m = image->GetMat();
    // Walk along the major axis one pixel a step (Bresenham).
    const bool steep = std::abs(toY - fromY) > std::abs(toX - fromX);
    if (steep) {
        std::swap(fromX, fromY);
        std::swap(toX, toY);
    }
    const int dx = std::abs(toX - fromX);
    const int dy = std::abs(toY - fromY);
    const int xStep = fromX < toX ? 1 : -1;
    const int yStep = fromY < toY ? 1 : -1;
    int error = -dx / 2;
    // 0: first dark run, 1: light run, 2: second dark run.
    int state = 0;
    const int xLimit = toX + xStep;
    for (int x = fromX, y = fromY; x != xLimit; x += xStep) {
        const int px = steep ? y : x;
        const int py = steep ? x : y;
        if (px < 0 || py < 0 || px >= m.cols || py >= m.rows)
            break;
        const bool dark = m.ptr<unsigned char>(py)[px * m.channels()] == 255;
        // Dark in states 0 and 2, light in state 1: a change moves on.
        if ((state == 1) == dark) {
            if (state == 2)
                return std::hypot(static_cast<float>(x - fromX), static_cast<float>(y - fromY));
            ++state;
        }
        error += dy;
        if (error > 0) {
            if (y == toY)
                break;
            y += yStep;
            error -= dx;
        }
    }
    if (state == 2)
        return std::hypot(static_cast<float>(toX - fromX), static_cast<float>(toY - fromY));
    return -1.0f;
}

float KJQQRModuleSampler::sizeOfBlackWhiteBlackRunBothWays(int fromX, int fromY, int toX, int toY)
{
    const float towards = sizeOfBlackWhiteBlackRun(fromX, fromY, toX, toY);
    if (towards < 0 || !image)
        return -1.0f;
    // The mirrored end, pulled back along the line into the image.
    float scale = 1.0f;
    int otherX = fromX - (toX - fromX);
    if (otherX < 0)
        scale = static_cast<float>(fromX) / static_cast<float>(fromX - otherX);
    else if (otherX >= image->cols())
        scale = static_cast<float>(image->cols() - 1 - fromX) / static_cast<float>(otherX - fromX);
    otherX = static_cast<int>(fromX - (toX - fromX) * scale);
    int otherY = static_cast<int>(fromY - (toY - fromY) * scale);
    scale = 1.0f;
    if (otherY < 0)
        scale = static_cast<float>(fromY) / static_cast<float>(fromY - otherY);
    else if (otherY >= image->rows())
        scale = static_cast<float>(image->rows() - 1 - fromY) / static_cast<float>(otherY - fromY);
    otherX = static_cast<int>(fromX + (otherX - fromX) * scale);
    otherY = static_cast<int>(fromY + (otherY - fromY) * scale);
    const float away = sizeOfBlackWhiteBlackRun(fromX, fromY, otherX, otherY);
    if (away < 0)
        return -1.0f;
    return towards + away - 1.0f;
}

float KJQQRModuleSampler::calculateModuleSizeOneWay(const zxing::ResultPoint& pattern,
                                                    const zxing::ResultPoint& otherPattern)
{
    const int px = static_cast<int>(pattern.getX()), py = static_cast<int>(pattern.getY());
    const int ox = static_cast<int>(otherPattern.getX()), oy = static_cast<int>(otherPattern.getY());
    const float one = sizeOfBlackWhiteBlackRunBothWays(px, py, ox, oy);
    const float other = sizeOfBlackWhiteBlackRunBothWays(ox, oy, px, py);
    // Both ways across a finder pattern span its 7 modules.
    if (one < 0)
        return other < 0 ? -1.0f : other / 7.0f;
    if (other < 0)
        return one / 7.0f;
    return (one + other) / 14.0f;
}

}  // namespace kjq
}  // namespace veltrosan
