#pragma once

#include <cstdint>
#include <vector>

#include "ostrune/VTArray.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "twod/qr/ErrorCorrectionLevel.h"
#include "twod/qr/QRVersion.h"

namespace zxing {
namespace qrcode {

// One error-correction block: data codewords first, then its check codewords.
class DataBlock : public veltrosan::VTObjectBase {
public:
    DataBlock(int numDataCodewords, veltrosan::VTArrayRef<std::uint8_t> codewords)
        : m_numDataCodewords(numDataCodewords), m_codewords(codewords)
    {
    }

    int getNumDataCodewords() const { return m_numDataCodewords; }
    veltrosan::VTArrayRef<std::uint8_t> getCodewords() const { return m_codewords; }

    // Undoes the interleaving of a symbol's codewords; empty when the
    // codewords do not fill the version's blocks exactly (a Model 1 symbol
    // may hold a few more than its level's blocks use).
    static std::vector<veltrosan::VTRef<DataBlock>> getDataBlocks(veltrosan::VTArrayRef<std::uint8_t> rawCodewords,
                                                                  const QRVersion* version,
                                                                  const ErrorCorrectionLevel& level);

private:
    int m_numDataCodewords;
    veltrosan::VTArrayRef<std::uint8_t> m_codewords;
};

}  // namespace qrcode
}  // namespace zxing
