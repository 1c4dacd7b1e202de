#pragma once

#include <cstdint>
#include <vector>

#include "ostrune/VTArray.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "twod/datamatrix/DMVersion.h"

namespace zxing {
namespace datamatrix {

// One Reed-Solomon block: its data codewords followed by its check codewords.
class DataBlock : public veltrosan::VTObjectBase {
public:
    DataBlock(int numDataCodewords, veltrosan::VTArrayRef<std::uint8_t> codewords)
        : m_numDataCodewords(numDataCodewords), m_codewords(codewords)
    {
    }

    int getNumDataCodewords() const { return m_numDataCodewords; }
    veltrosan::VTArrayRef<std::uint8_t> getCodewords() const { return m_codewords; }

    // De-interleaves a symbol's codeword stream; empty when the stream's
    // length does not fit the size.
    static std::vector<veltrosan::VTRef<DataBlock>> getDataBlocks(veltrosan::VTArrayRef<std::uint8_t> rawCodewords,
                                                                  const DMVersion* version);

private:
    int m_numDataCodewords;
    veltrosan::VTArrayRef<std::uint8_t> m_codewords;
};

}  // namespace datamatrix
}  // namespace zxing
