#pragma once

#include "twod/common/Binarizer.h"

namespace zxing {

// For images that are already binary: a fixed threshold of 100.
class BinarizerToNothing : public Binarizer {
public:
    explicit BinarizerToNothing(veltrosan::VTRef<veltrosan::VTMatrix> source, bool imageMode = false);

    bool getBlackRow(int y, veltrosan::VTRef<BitArray>& row) override;
    veltrosan::VTRef<BitMatrix> getBlackMatrix() override;
    veltrosan::VTRef<Binarizer> createBinarizer(veltrosan::VTRef<veltrosan::VTMatrix> source) override;

    static const int THRESHOLD = 100;
};

}  // namespace zxing
