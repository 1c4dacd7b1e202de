// Gray thresholds and binary images of located regions from the block
// statistics the last run left in the locator.
#include <algorithm>
#include <vector>

#include "falvex/VTTransform.h"
#include "falvex/VT_ImageProcess.h"
#include "graph/predetection/KJQStatisticLocatorBasedOnPixelValue.h"
#include "ostrune/VTRect.h"

namespace veltrosan {

// Takes one value per matched block of the current colour, choosing the channel entry by the sign
// of Score(). The rectangle is clamped to the grid, so it may reach outside; the result is empty
// when nothing matches.
std::vector<int> KJQStatisticLocatorBasedOnPixelValue::CollectBlockValues(const int* rect) const
{
    std::vector<int> values;
    for (int y = std::max(0, rect[0]); y <= std::min(rect[1], LevelRows(0) - 1); ++y)
        for (int x = std::max(0, rect[2]); x <= std::min(rect[3], LevelCols(0) - 1); ++x) {
            const ColorsInfoForSpatialIndex& b = m_levelGrid[0][y][x];
            if (b.matchBits & Bit())
                values.push_back(Score(b) > 0 ? b.mainValues[2] : b.mainValues[0]);
        }
    return values;
}

// Turns each rectangle the spatial index hands out into a region. The image is only checked for
// being present and single-channel; the data comes from the index and the block grid. The result
// tells whether out holds anything, including entries from before the call.
bool KJQStatisticLocatorBasedOnPixelValue::PushQualifiedRegions(const VTMatrix* image, RegionList* out)
{
    if (!image || image->channels() > 1 || !m_spatialIndex.get() || !out)
        return false;
    // Block size and level dimensions must be set before the loop, since CollectBlockValues and
    // BoxOfRect work with them.
    m_blockSize = m_spatialIndex->blockSize;
    m_levelDims = m_spatialIndex->GetLevelIndexRowColNum();
    int bounds[5] = {0, 0, 0, 0, 0};
    const int top = m_spatialIndex->topLevelExp - m_spatialIndex->blockExp;
    // PushBackLocationInfo reads its values from m_blockValues, so the member is overwritten for
    // each region and put back after the loop.
    const std::vector<int> grown = m_blockValues;
    while (m_spatialIndex->GetRegionOfInterest(bounds, top)) {
        // Each region's hint comes from its own blocks, not from whatever
        // region the search grew last.
        m_blockValues = CollectBlockValues(bounds);
        PushBackLocationInfo(*out, bounds, 0);
    }
    m_blockValues = grown;
    return !out->empty();
}

bool KJQStatisticLocatorBasedOnPixelValue::FindSuspectedCodeRegionWithStripePattern(const VTMatrix* image,
                                                                                  RegionList* out)
{
    return PushQualifiedRegions(image, out);
}

bool KJQStatisticLocatorBasedOnPixelValue::FindSuspectedCodeRegionWithHighGradientPattern(const VTMatrix* image,
                                                                                        RegionList* out)
{
    return PushQualifiedRegions(image, out);
}

// Median value of the matched cells, taken from a coarser pyramid level the larger the rectangle
// is, or -1 if none match. With a shorter side of 9 blocks the level is 2, and rows 5 to 13 become
// cells 1 to 3.
int KJQStatisticLocatorBasedOnPixelValue::CalcRegionBinaryThreshold(const int* rect) const
{
    const int n = (rect[1] - rect[0] < rect[3] - rect[2]) ? rect[1] - rect[0] + 1 : rect[3] - rect[2] + 1;
    // Rectangles too large for the pyramid use its top level.
    const int l = std::min(n >> 2, m_levelCount - 1);
    std::vector<int> values;
    for (int r = std::max(0, rect[0] >> l); r <= std::min(rect[1] >> l, LevelRows(l) - 1); ++r)
        for (int c = std::max(0, rect[2] >> l); c <= std::min(rect[3] >> l, LevelCols(l) - 1); ++c) {
            const ColorsInfoForSpatialIndex& b = m_levelGrid[l][r][c];
            if (b.matchBits & Bit())
                values.push_back(Score(b) > 0 ? b.mainValues[2] : b.mainValues[0]);
        }
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    // For an even count this is the upper of the two middle values.
    return values[values.size() / 2];
}

// Binarises the blocks under the first three vertices and returns the enlargement factor, which
// the caller needs to map positions in binary back to the crop. 0 means that no image was
// produced.
int KJQStatisticLocatorBasedOnPixelValue::GetBinImageWithCalculatedThreshold(VTMatrix& binary,
                                                                            const VTPoint_<int>* v)
{
    const int e = m_spatialIndex->blockExp, B = m_blockSize;
    // The crop is widened to whole blocks so that the per-block corrections below line up with it.
    const int i0 = std::min({v[0].x, v[1].x, v[2].x}) >> e, i1 = std::max({v[0].x, v[1].x, v[2].x}) >> e;
    const int j0 = std::min({v[0].y, v[1].y, v[2].y}) >> e, j1 = std::max({v[0].y, v[1].y, v[2].y}) >> e;
    VTMatrix crop(*m_image, VTRect_<int>(i0 * B, j0 * B, (i1 - i0 + 1) * B, (j1 - j0 + 1) * B), true);
    // An area outside the image has nothing to binarise.
    if (crop.empty())
        return 0;
    const int m = std::min(crop.cols(), crop.rows());
    int f = 1;
    VTMatrix scaled;
    if (m <= 256) {
        // Brings the shorter side above 256 pixels: 64 gives factor 5 and 320 pixels, 256 gives
        // factor 2 and 512.
        f = 256 / m + 1;
        VTTransform::Scale(&crop, &scaled, f, f, 1);
    } else {
        scaled = crop.Clone();
    }
    VT_ImageProcess::BinarizeImage(&scaled, &binary, 0, 0, 20, -1, -1, -1, nullptr, nullptr);
    cv::Mat& out = binary.GetMat();
    const cv::Mat& src = scaled.GetMat();
    // Corrects the general binarisation block by block. Blocks with a high scores[1] become plain
    // white, those with flag 0x20 are cut at their own scores[2], and the others keep the result
    // they have.
    for (int i = i0; i <= i1 && i < LevelCols(0); ++i) {
        for (int j = j0; j <= j1 && j < LevelRows(0); ++j) {
            if (i < 0 || j < 0)
                continue;
            const ColorsInfoForSpatialIndex& b = m_levelGrid[0][j][i];
            const int x0 = (i - i0) * B * f, y0 = (j - j0) * B * f;
            // The last column and row of the grid may be cut off by the image border, so their
            // blocks can be narrower than B.
            const int w = (i == LevelCols(0) - 1 ? std::min(B, m_image->cols() - i * B) : B) * f;
            const int h = (j == LevelRows(0) - 1 ? std::min(B, m_image->rows() - j * B) : B) * f;
            const bool white = b.scores[1] >= 80;
            const bool byScore = !white && (b.flags & 0x20);
            if (!white && !byScore)
                continue;
            for (int y = y0; y < std::min(y0 + h, out.rows); ++y)
                for (int x = x0; x < std::min(x0 + w, out.cols); ++x)
                    out.at<unsigned char>(y, x) =
                        white || src.at<unsigned char>(y, x) >= b.scores[2] ? 255 : 0;
        }
    }
    return f;
}

}  // namespace veltrosan
