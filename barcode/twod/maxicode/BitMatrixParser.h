#pragma once

#include <cstdint>

#include "ostrune/VTArray.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "twod/common/BitMatrix.h"

namespace zxing {
namespace maxicode {

// Collects the 144 six-bit codewords of a 30 x 33 MaxiCode module grid.
class BitMatrixParser : public veltrosan::VTObjectBase {
public:
    static constexpr int kColumns = 30;
    static constexpr int kRows = 33;
    static constexpr int kCodewords = 144;
    static const int BITNR[kRows][kColumns];

    explicit BitMatrixParser(veltrosan::VTRef<BitMatrix> bits);

    // Null when the grid is smaller than a symbol.
    veltrosan::VTArrayRef<std::uint8_t> readCodewords() const;

private:
    veltrosan::VTRef<BitMatrix> m_bitMatrix;
};

}  // namespace maxicode
}  // namespace zxing
