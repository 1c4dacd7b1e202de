#include "twod/common/HybridBinarizer.h"

#include <algorithm>

namespace zxing {

using veltrosan::VTMatrix;
using veltrosan::VTRef;

namespace {

const int MIN_DYNAMIC_RANGE = 24;

}  // namespace

HybridBinarizer::HybridBinarizer(VTRef<VTMatrix> source, int blockSizePower, bool colorInvert, bool imageMode)
    : GlobalHistogramBinarizer(source), m_blockSizePower(blockSizePower), m_colorInvert(colorInvert)
{
    m_imageMode = imageMode;
    if (m_blockSizePower == 0)
        m_blockSizePower = (width() < 1024 || height() < 1024) ? 3 : 6;
    m_blockSize = 1 << m_blockSizePower;
    m_blockMask = m_blockSize - 1;
    m_minDimension = 5 * m_blockSize;
    binarizeEntireImage();
}

void HybridBinarizer::binarizeEntireImage()
{
    if (!hasGreySource())
        return;
    int w = width();
    int h = height();
    if (w < m_minDimension && h < m_minDimension) {
        VTRef<BitMatrix> global = GlobalHistogramBinarizer::getBlackMatrix();
        if (!m_imageMode)
            m_matrix = global;
        return;
    }
    int subWidth = (w >> m_blockSizePower) + ((w & m_blockMask) ? 1 : 0);
    int subHeight = (h >> m_blockSizePower) + ((h & m_blockMask) ? 1 : 0);
    std::vector<int> blackPoints = calculateBlackPoints(subWidth, subHeight);
    calculateThresholdForBlock(subWidth, subHeight, blackPoints);
}

std::vector<int> HybridBinarizer::calculateBlackPoints(int subWidth, int subHeight) const
{
    int w = width();
    int h = height();
    std::vector<int> blackPoints(static_cast<std::size_t>(subWidth) * static_cast<std::size_t>(subHeight), 0);
    auto at = [&](int x, int y) -> int& {
        return blackPoints[static_cast<std::size_t>(y) * static_cast<std::size_t>(subWidth) + static_cast<std::size_t>(x)];
    };
    int rows = std::min(h, m_blockSize);
    int cols = std::min(w, m_blockSize);
    for (int y = 0; y < subHeight; ++y) {
        int yoffset = std::min(y << m_blockSizePower, std::max(0, h - m_blockSize));
        for (int x = 0; x < subWidth; ++x) {
            int xoffset = std::min(x << m_blockSizePower, std::max(0, w - m_blockSize));
            long long sum = 0;
            int count = 0;
            int minimum = 0xFF;
            int maximum = 0;
            for (int yy = 0; yy < rows; ++yy) {
                const unsigned char* pixels = sourceRow(yoffset + yy) + xoffset;
                for (int xx = 0; xx < cols; ++xx) {
                    int pixel = pixels[xx];
                    sum += pixel;
                    minimum = std::min(minimum, pixel);
                    maximum = std::max(maximum, pixel);
                }
                count += cols;
                if (maximum - minimum > MIN_DYNAMIC_RANGE) {
                    // Contrast found: only the average matters from here.
                    for (++yy; yy < rows; ++yy) {
                        const unsigned char* rest = sourceRow(yoffset + yy) + xoffset;
                        for (int xx = 0; xx < cols; ++xx)
                            sum += rest[xx];
                        count += cols;
                    }
                }
            }
            int average = count > 0 ? static_cast<int>(sum / count) : 0;
            if (maximum - minimum <= MIN_DYNAMIC_RANGE) {
                // A flat block: assume it is background, unless the blocks
                // around it say it lies inside a dark area.
                average = minimum / 2;
                if (x > 0 && y > 0) {
                    int neighbours = (at(x, y - 1) + 2 * at(x - 1, y) + at(x - 1, y - 1)) / 4;
                    if (minimum < neighbours)
                        average = neighbours;
                }
            }
            at(x, y) = average;
        }
    }
    return blackPoints;
}

void HybridBinarizer::calculateThresholdForBlock(int subWidth, int subHeight, const std::vector<int>& blackPoints)
{
    int w = width();
    int h = height();
    auto at = [&](int x, int y) {
        return blackPoints[static_cast<std::size_t>(y) * static_cast<std::size_t>(subWidth) + static_cast<std::size_t>(x)];
    };
    VTRef<VTMatrix> image;
    VTRef<BitMatrix> grid;
    if (m_imageMode) {
        image = makeBinaryImage();
        if (!image || image->empty())
            return;
    } else {
        grid = veltrosan::MakeRef<BitMatrix>(w, h);
    }
    for (int y = 0; y < subHeight; ++y) {
        int yoffset = y << m_blockSizePower;
        if (yoffset + m_blockSize >= h)
            yoffset = std::max(0, h - m_blockSize);
        int top = std::min(std::max(y, 2), subHeight - 3);
        for (int x = 0; x < subWidth; ++x) {
            int xoffset = x << m_blockSizePower;
            if (xoffset + m_blockSize >= w)
                xoffset = std::max(0, w - m_blockSize);
            int left = std::min(std::max(x, 2), subWidth - 3);
            int sum = 0;
            int cells = 0;
            if (subWidth > 4 && subHeight > 4) {
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx)
                        sum += at(left + dx, top + dy);
                cells = 25;
            } else if (subWidth > 4) {
                for (int yy = 0; yy < subHeight; ++yy)
                    for (int dx = -2; dx <= 2; ++dx)
                        sum += at(left + dx, yy);
                cells = 5 * subHeight;
            } else {
                for (int dy = -2; dy <= 2; ++dy)
                    for (int xx = 0; xx < subWidth; ++xx)
                        sum += at(xx, top + dy);
                cells = 5 * subWidth;
            }
            int threshold = cells > 0 ? sum / cells : 0;
            thresholdBlock(xoffset, yoffset, threshold, image.get(), grid.get());
        }
    }
    if (m_imageMode)
        m_binary = image;
    else
        m_matrix = grid;
}

void HybridBinarizer::thresholdBlock(int xoffset, int yoffset, int threshold, VTMatrix* imageOut, BitMatrix* gridOut)
{
    if (!imageOut && !gridOut)
        return;
    int w = width();
    int h = height();
    int bottom = std::min(yoffset + m_blockSize, h);
    int right = std::min(xoffset + m_blockSize, w);
    for (int y = yoffset; y < bottom; ++y) {
        const unsigned char* pixels = sourceRow(y);
        unsigned char* out = imageOut ? imageOut->GetMat().ptr<unsigned char>(y) : nullptr;
        for (int x = xoffset; x < right; ++x) {
            bool dark = m_colorInvert ? pixels[x] > threshold : pixels[x] <= threshold;
            if (!dark)
                continue;
            if (out)
                out[x] = 255;
            if (gridOut)
                gridOut->set(x, y);
        }
    }
}

bool HybridBinarizer::getBlackRow(int y, VTRef<BitArray>& row)
{
    if (!m_matrix || y < 0 || y >= static_cast<int>(m_matrix->getHeight()))
        return false;
    m_matrix->getRow(y, row);
    return true;
}

VTRef<BitMatrix> HybridBinarizer::getBlackMatrix()
{
    return m_matrix;
}

VTRef<Binarizer> HybridBinarizer::createBinarizer(VTRef<VTMatrix> source)
{
    return VTRef<Binarizer>(new HybridBinarizer(source, 0, false, false));
}

}  // namespace zxing
