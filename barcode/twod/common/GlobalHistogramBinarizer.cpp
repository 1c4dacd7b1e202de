/*
 * Turns grey pixels into black and white with a single threshold taken from a 32-bucket brightness
 * histogram. The row and matrix paths both clear the shared m_buckets, count pixels into it and
 * ask estimateBlackPoint for the threshold, so calls on one object must not overlap. The row path
 * sharpens before comparing, while the matrix path compares raw pixels.
 */
#include "twod/common/GlobalHistogramBinarizer.h"

namespace zxing {

using veltrosan::VTMatrix;
using veltrosan::VTRef;

void GlobalHistogramBinarizer::clearHistogram()
{
    for (int& b : m_buckets)
        b = 0;
}

bool GlobalHistogramBinarizer::estimateBlackPoint(const int (&buckets)[LUMINANCE_BUCKETS], int& blackPoint)
{
    int maxBucketCount = 0;
    int firstPeak = 0;
    for (int x = 0; x < LUMINANCE_BUCKETS; ++x) {
        if (buckets[x] > maxBucketCount) {
            firstPeak = x;
            maxBucketCount = buckets[x];
        }
    }
    int secondPeak = 0;
    long long secondPeakScore = 0;
    for (int x = 0; x < LUMINANCE_BUCKETS; ++x) {
        // Weighting by squared distance keeps the shoulder of the first peak from winning: with
        // that peak at 20, a count of 100 in bucket 18 scores 400, but 10 in bucket 4 scores 2560.
        long long distance = x - firstPeak;
        long long score = static_cast<long long>(buckets[x]) * distance * distance;
        if (score > secondPeakScore) {
            secondPeak = x;
            secondPeakScore = score;
        }
    }
    if (firstPeak > secondPeak)
        std::swap(firstPeak, secondPeak);
    // The limit is 32 / 16 = 2 buckets, so the peaks must lie at least 3 apart, which also leaves
    // the valley loop something to scan.
    if (secondPeak - firstPeak <= LUMINANCE_BUCKETS / 16)
        return false;

    int bestValley = secondPeak - 1;
    long long bestValleyScore = -1;
    for (int x = secondPeak - 1; x > firstPeak; --x) {
        long long fromFirst = x - firstPeak;
        // Favours low counts nearer the brighter peak. With empty buckets between peaks 4 and 16,
        // the best x is 12 (8 * 8 * 4 = 256 before the count factor), giving a threshold of 12 <<
        // 3 = 96.
        long long score = fromFirst * fromFirst * (secondPeak - x) * (maxBucketCount - buckets[x]);
        if (score > bestValleyScore) {
            bestValley = x;
            bestValleyScore = score;
        }
    }
    blackPoint = bestValley << LUMINANCE_SHIFT;
    return true;
}

bool GlobalHistogramBinarizer::getBlackRow(int y, VTRef<BitArray>& row)
{
    if (!prepareBlackRow(y, row))
        return false;
    int w = width();

    clearHistogram();
    const unsigned char* pixels = sourceRow(y);
    for (int x = 0; x < w; ++x)
        m_buckets[pixels[x] >> LUMINANCE_SHIFT]++;
    int blackPoint = 0;
    if (!estimateBlackPoint(m_buckets, blackPoint))
        return false;

    // The filter needs a neighbour on both sides, so shorter rows succeed with no bit set here,
    // and in longer rows the two end pixels are skipped.
    if (w < 3)
        return true;
    int left = pixels[0];
    int center = pixels[1];
    for (int x = 1; x < w - 1; ++x) {
        // Even areas keep their value: 100, 100, 100 gives (400 - 200) >> 1 = 100. A dark dip
        // deepens: 140, 100, 140 gives 60.
        int right = pixels[x + 1];
        // A simple sharpening filter before thresholding.
        if (((center * 4) - left - right) >> 1 < blackPoint)
            row->set(static_cast<std::size_t>(x));
        left = center;
        center = right;
    }
    return true;
}

VTRef<BitMatrix> GlobalHistogramBinarizer::getBlackMatrix()
{
    if (!hasGreySource())
        return VTRef<BitMatrix>();
    int w = width();
    int h = height();
    clearHistogram();
    // Samples four rows over the middle three fifths of the width, leaving out the borders: a 100
    // x 100 image uses rows 20, 40, 60 and 80, columns 20 to 79.
    for (int k = 1; k < 5; ++k) {
        const unsigned char* pixels = sourceRow(h * k / 5);
        for (int x = w / 5; x < (w * 4) / 5; ++x)
            m_buckets[pixels[x] >> LUMINANCE_SHIFT]++;
    }
    int blackPoint = 0;
    if (!estimateBlackPoint(m_buckets, blackPoint))
        return VTRef<BitMatrix>();

    // In image mode the result goes to m_binary, so an empty return here does not mean failure.
    if (m_imageMode) {
        m_binary = thresholdImage(blackPoint);
        return VTRef<BitMatrix>();
    }
    VTRef<BitMatrix> matrix = veltrosan::MakeRef<BitMatrix>(w, h);
    for (int y = 0; y < h; ++y) {
        const unsigned char* pixels = sourceRow(y);
        for (int x = 0; x < w; ++x)
            if (pixels[x] < blackPoint)
                matrix->set(x, y);
    }
    return matrix;
}

VTRef<Binarizer> GlobalHistogramBinarizer::createBinarizer(VTRef<VTMatrix> source)
{
    return VTRef<Binarizer>(new GlobalHistogramBinarizer(source));
}

}  // namespace zxing
