#pragma once

#include <cstdint>

#include "ostrune/VTArray.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "twod/common/BitMatrix.h"
#include "twod/datamatrix/DMVersion.h"

namespace zxing {
namespace datamatrix {

// Reads the codewords of an ECC 200 module grid (borders included) in the
// symbol character placement order, as printed or as a mirror image.
class BitMatrixParser : public veltrosan::VTObjectBase {
public:
    explicit BitMatrixParser(veltrosan::VTRef<BitMatrix> bits);

    bool InitBitMatrixParser();
    void SetMirror(bool mirrored);
    bool isInvalid() const { return m_invalid; }
    bool isMirrored() const { return m_mirrored; }

    veltrosan::VTRef<DMVersion> getVersion() const;
    veltrosan::VTArrayRef<std::uint8_t> readCodewords();

    veltrosan::VTRef<BitMatrix> extractDataRegion(const BitMatrix& bits) const;

private:
    bool readModule(int row, int column, int numRows, int numColumns);
    int readUtah(int row, int column, int numRows, int numColumns);
    int readCorner1(int numRows, int numColumns);
    int readCorner2(int numRows, int numColumns);
    int readCorner3(int numRows, int numColumns);
    int readCorner4(int numRows, int numColumns);
    int readShape(const int (*modules)[2], int numRows, int numColumns);

    veltrosan::VTRef<BitMatrix> m_mappingBitMatrix;
    veltrosan::VTRef<BitMatrix> m_bitMatrix;
    veltrosan::VTRef<DMVersion> m_version;
    veltrosan::VTRef<BitMatrix> m_readMappingMatrix;
    // The packed words of the two matrices above (same row size), read
    // module by module for every codeword.
    const std::uint32_t* m_mappingWords = nullptr;
    std::uint32_t* m_readWords = nullptr;
    int m_wordsPerRow = 0;
    bool m_mirrored = false;
    bool m_invalid = true;
};

}  // namespace datamatrix
}  // namespace zxing
