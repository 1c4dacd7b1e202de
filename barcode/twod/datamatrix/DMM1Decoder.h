/*
 * Turns a bit matrix into text for the older DataMatrix levels through a chain of public steps
 * working on one object. Bits pass between the steps as byte arrays, while position, level,
 * format, CRC and length live in members that the getters expose. An object therefore carries
 * state from one call to the next, so the order of calls matters and the getters speak for the
 * steps that ran last.
 */
#pragma once

#include <cstdint>
#include <string>

#include "ostrune/VTArray.h"
#include "ostrune/VTRef.h"
#include "twod/common/BitMatrix.h"
#include "twod/common/DecoderResult.h"
#include "twod/datamatrix/DMM1Tables.h"
#include "twod/common/MirrorMode.h"

namespace zxing {
namespace datamatrix {

// Decodes DataMatrix ECC 000-140 symbols: placement, master random
// pattern, convolutional code, header, the six encodations and the CRC.
class DMM1Decoder {
public:
    explicit DMM1Decoder(unsigned mirrorMode = MM_BOTH);

    veltrosan::VTRef<DecoderResult> decode(veltrosan::VTRef<BitMatrix> bits);

    // The steps, in the order decode runs them.
    static const std::uint16_t* getPlacement(int n);
    veltrosan::VTArrayRef<std::uint8_t> getBitStream(const BitMatrix& bits, bool mirrored);
    bool unRandomizeBits(veltrosan::VTArrayRef<std::uint8_t> stream);
    void readECCLevel(const veltrosan::VTArrayRef<std::uint8_t>& stream);
    veltrosan::VTArrayRef<std::uint8_t> viterbiDecode(veltrosan::VTArrayRef<std::uint8_t> stream);
    void deConstructionUBS(const veltrosan::VTArrayRef<std::uint8_t>& ubs);
    bool decodeDataBits(const veltrosan::VTArrayRef<std::uint8_t>& ubs, std::string& text);
    bool decodeBaseXX(const veltrosan::VTArrayRef<std::uint8_t>& ubs, int base, std::string& text);
    bool decodeASCII(const veltrosan::VTArrayRef<std::uint8_t>& ubs, bool eightBit, std::string& text);
    // Const and given only the text, so anything else the check depends on must already be in the
    // members when it is called.
    bool CRCAlgorithm(const std::string& text) const;

    static int getBit(const veltrosan::VTArrayRef<std::uint8_t>& stream, int i);

    // The level starts at 0, below the lowest ECC_LEVEL value (ECC_000 = 1), so 0 stands apart
    // from a real level.
    int getLevel() const { return m_level; }
    int getFormat() const { return m_format; }
    int getLength() const { return m_length; }
    int getCRC() const { return m_crc; }
    int getPosition() const { return m_position; }

private:
    veltrosan::VTRef<DecoderResult> decodeOnce(const BitMatrix& bits, bool mirrored);
    int readBitsLsbFirst(const veltrosan::VTArrayRef<std::uint8_t>& ubs, int from, int count) const;

    unsigned m_mirrorMode;
    int m_moduleCount = 0;
    int m_position = 0;
    int m_byteCount = 0;
    int m_spareBits = 0;
    int m_level = 0;
    std::uint8_t m_format = 0;
    std::uint16_t m_crc = 0;
    std::uint16_t m_length = 0;
};

}  // namespace datamatrix
}  // namespace zxing
