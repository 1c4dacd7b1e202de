#pragma once

#include "twod/common/GlobalHistogramBinarizer.h"

namespace zxing {

// How blocks of nearly one grey are read: a block whose greys span no more
// than range is flat, taken as background, and its black point lies drop
// levels below its darkest grey (a negative drop: at half that grey).
struct FlatBlocks {
    int range = 24;
    int drop = -1;
};

// Local thresholds from the black points of square blocks, averaged over a
// 5 x 5 block window; small images fall back to the global histogram. The
// result is computed once, at construction.
class HybridBinarizer : public GlobalHistogramBinarizer {
public:
    // blockSizePower 0 chooses blocks of 8 (either side below 1024) or 64.
    HybridBinarizer(veltrosan::VTRef<veltrosan::VTMatrix> source, int blockSizePower = 0, bool colorInvert = false,
                    bool imageMode = false, FlatBlocks flat = FlatBlocks());

    bool getBlackRow(int y, veltrosan::VTRef<BitArray>& row) override;
    veltrosan::VTRef<BitMatrix> getBlackMatrix() override;
    veltrosan::VTRef<Binarizer> createBinarizer(veltrosan::VTRef<veltrosan::VTMatrix> source) override;

    void SetColorInvert(bool value) { m_colorInvert = value; }
    int getBlockSize() const { return m_blockSize; }

private:
    void binarizeEntireImage();
    // Grids of subWidth x subHeight blocks, row by row; columns holds a
    // grid row.
    void calculateBlackPoints(int subWidth, int subHeight, int* blackPoints) const;
    void calculateThresholds(int subWidth, int subHeight, const int* blackPoints, int* columns,
                             int* thresholds) const;
    void thresholdImage(int subWidth, int subHeight, const int* thresholds);

    veltrosan::VTRef<BitMatrix> m_matrix;
    int m_blockSizePower;
    int m_blockSize;
    int m_blockMask;
    int m_minDimension;
    FlatBlocks m_flat;
    bool m_colorInvert;
};

}  // namespace zxing
