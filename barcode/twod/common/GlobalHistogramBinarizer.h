#pragma once

#include "twod/common/Binarizer.h"

namespace zxing {

// One threshold for the whole image (or row), from the valley of its
// luminance histogram.
class GlobalHistogramBinarizer : public Binarizer {
public:
    explicit GlobalHistogramBinarizer(veltrosan::VTRef<veltrosan::VTMatrix> source) : Binarizer(source) {}

    bool getBlackRow(int y, veltrosan::VTRef<BitArray>& row) override;
    veltrosan::VTRef<BitMatrix> getBlackMatrix() override;
    veltrosan::VTRef<Binarizer> createBinarizer(veltrosan::VTRef<veltrosan::VTMatrix> source) override;

    static const int LUMINANCE_BITS = 5;
    static const int LUMINANCE_SHIFT = 8 - LUMINANCE_BITS;
    static const int LUMINANCE_BUCKETS = 1 << LUMINANCE_BITS;

    // The threshold between the two histogram peaks; false when they lie
    // too close together (a nearly uniform image).
    static bool estimateBlackPoint(const int (&buckets)[LUMINANCE_BUCKETS], int& blackPoint);

protected:
    void clearHistogram();

    int m_buckets[LUMINANCE_BUCKETS] = {};
};

}  // namespace zxing
