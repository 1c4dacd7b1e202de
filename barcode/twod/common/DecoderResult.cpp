/*
 * Builds decoder results and turns their text into bytes. The shorter constructors delegate to the
 * full one with -1 for parity and sequence, which getStructuredAppend reports as no series.
 */
#include "twod/common/DecoderResult.h"

#include <algorithm>

namespace zxing {

using veltrosan::VTArrayRef;

DecoderResult::DecoderResult(VTArrayRef<std::uint8_t> rawBytes, const std::string& text, ByteSegments byteSegments,
                             const std::string& ecLevel, int saParity, int saSequence)
    : m_rawBytes(rawBytes),
      m_text(text),
      m_byteSegments(byteSegments),
      m_ecLevel(ecLevel),
      m_saParity(saParity),
      m_saSequence(saSequence)
{
}

DecoderResult::DecoderResult(VTArrayRef<std::uint8_t> rawBytes, const std::string& text, ByteSegments byteSegments,
                             const std::string& ecLevel)
    : DecoderResult(rawBytes, text, byteSegments, ecLevel, -1, -1)
{
}

DecoderResult::DecoderResult(VTArrayRef<std::uint8_t> rawBytes, const std::string& text)
    : DecoderResult(rawBytes, text, ByteSegments(), std::string(), -1, -1)
{
}

VTArrayRef<std::uint8_t> textBytes(const std::string& text)
{
    // One byte per char, so embedded zeros survive and a negative char wraps to its byte value,
    // -23 to 233.
    VTArrayRef<std::uint8_t> bytes(static_cast<int>(text.size()));
    std::copy(text.begin(), text.end(), bytes->begin());
    return bytes;
}

VTArrayRef<std::uint8_t> DecoderResult::getFullBytes() const
{
    std::string prefix;
    // File id "7", segment 0 of 3 gives "{7_0_3}"; without metadata or a file id the prefix stays
    // empty.
    if (m_pdf417Metadata && !m_pdf417Metadata->getFileId().empty()) {
        prefix = "{" + m_pdf417Metadata->getFileId() + "_" + std::to_string(m_pdf417Metadata->getSegmentIndex()) + "_" +
                 std::to_string(m_pdf417Metadata->getSegmentCount()) + "}";
    }
    // Built afresh from the current text, so a later setText shows here.
    return textBytes(prefix + m_text);
}

}  // namespace zxing
