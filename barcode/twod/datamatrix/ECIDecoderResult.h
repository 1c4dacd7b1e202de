#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "twod/common/DecoderResult.h"

namespace zxing {

// A decoder result that also tells which ECI designators the symbol carried
// and from which text byte each applies. The DataMatrix, Aztec and MaxiCode
// parsers return it; readers that care test for it with dynamic_cast.
class ECIDecoderResult : public DecoderResult {
public:
    struct Designator {
        int textOffset;
        int value;
    };

    ECIDecoderResult(veltrosan::VTArrayRef<std::uint8_t> rawBytes, const std::string& text, int saParity = -1,
                     int saSequence = -1, std::vector<Designator> designators = {})
        : DecoderResult(rawBytes, text, ByteSegments(), std::string(), saParity, saSequence),
          m_designators(std::move(designators))
    {
    }

    const std::vector<Designator>& getECIDesignators() const { return m_designators; }
    // The first designator's value, -1 when the symbol has none.
    int getECI() const { return m_designators.empty() ? -1 : m_designators.front().value; }

private:
    std::vector<Designator> m_designators;
};

// The bytes of a text whose characters are byte values.
inline veltrosan::VTArrayRef<std::uint8_t> textBytes(const std::string& text)
{
    veltrosan::VTArrayRef<std::uint8_t> bytes(static_cast<int>(text.size()));
    for (std::size_t i = 0; i < text.size(); ++i)
        bytes[static_cast<int>(i)] = static_cast<std::uint8_t>(text[i]);
    return bytes;
}

}  // namespace zxing
