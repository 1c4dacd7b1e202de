/*
 * Reads version, format and codewords out of a Micro QR grid. The side length alone gives the
 * version, and the format comes from modules in row and column 8, kept once it has been decoded.
 * Reading the codewords needs both: it unmasks the grid in place, then walks two-column strips
 * from the right edge, alternately up and down, and packs the modules outside the function
 * patterns into bytes.
 */
#include "twod/qr/MicroQRBitMatrixParser.h"

#include "twod/qr/DataMask.h"

namespace zxing {
namespace qrcode {

using veltrosan::VTArrayRef;
using veltrosan::VTRef;

VTRef<MicroQRBitMatrixParser> MicroQRBitMatrixParser::createBitMatrixParser(const VTRef<BitMatrix>& bits)
{
    if (!bits)
        return VTRef<MicroQRBitMatrixParser>();
    std::size_t dimension = bits->getHeight();
    if (dimension <= 10 || (dimension & 1) == 0 || bits->getWidth() != dimension)
        return VTRef<MicroQRBitMatrixParser>();
    return veltrosan::MakeRef<MicroQRBitMatrixParser>(bits);
}

QRVersion* MicroQRBitMatrixParser::readVersion()
{
    // Sides 11, 13, 15 and 17 give 1 to 4; 19 gives 5 and is refused. The factory's size check
    // keeps n at 1 or more.
    int n = (static_cast<int>(m_bitMatrix->getHeight()) - 9) >> 1;
    if (n > 4)
        return nullptr;
    return QRVersion::getVersionForNumber(n, true, false);
}

VTRef<FormatInformation> MicroQRBitMatrixParser::readFormatInformation()
{
    // Only a success is kept; after a failure the next call reads the modules again.
    if (m_parsedFormatInfo)
        return m_parsedFormatInfo;
    // Eight modules and then seven make the 15 bits; the corner (8, 8) is read once, by the first
    // loop.
    int bits = 0;
    for (int i = 1; i <= 8; ++i)
        bits = copyBit(i, 8, bits);
    for (int j = 7; j >= 1; --j)
        bits = copyBit(8, j, bits);
    m_parsedFormatInfo = FormatInformation::decodeFormatInformation(bits);
    return m_parsedFormatInfo;
}

VTArrayRef<std::uint8_t> MicroQRBitMatrixParser::readCodewords()
{
    VTRef<FormatInformation> formatInfo = readFormatInformation();
    QRVersion* version = readVersion();
    if (!formatInfo || !version)
        return VTArrayRef<std::uint8_t>();

    // Index of the four-bit codeword, which is the last data codeword: the third in M1, the ninth
    // in M3-M and the eleventh in M3-L. In M2 and M4 it stays -1 and matches no offset.
    int shortIndex = -1;
    if (version->getVersionNumber() == -1)
        shortIndex = 2;
    else if (version->getVersionNumber() == -3)
        shortIndex = formatInfo->getErrorCorrectionLevel().name() == "M" ? 8 : 10;

    int reference = formatInfo->getDataMask();
    if (!DataMask::isValidReference(reference))
        return VTArrayRef<std::uint8_t>();
    int d = static_cast<int>(m_bitMatrix->getHeight());
    // From here on the grid is changed, also when a later check returns null, so the caller has to
    // remask it before reading it again.
    unmask(reference);
    const BitMatrix* functionPattern = version->functionPattern();
    if (!functionPattern || static_cast<int>(functionPattern->getHeight()) != d)
        return VTArrayRef<std::uint8_t>();

    int total = version->getTotalCodewords();
    VTArrayRef<std::uint8_t> result(total);
    int resultOffset = 0;
    int currentByte = 0;
    int bitsRead = 0;
    bool readingUp = true;
    // The side is odd, so x ends at 2 and column 0, which holds a timing pattern, is not visited.
    // For side 11 the strips start at 10, 8, 6, 4 and 2.
    for (int x = d - 1; x > 0; x -= 2) {
        for (int count = 0; count < d; ++count) {
            int y = readingUp ? d - 1 - count : count;
            for (int col = 0; col < 2; ++col) {
                if (functionPattern->get(x - col, y))
                    continue;
                ++bitsRead;
                currentByte <<= 1;
                if (m_bitMatrix->get(x - col, y))
                    currentByte |= 1;
                int needed = resultOffset == shortIndex ? 4 : 8;
                if (bitsRead == needed) {
                    if (resultOffset < total) {
                        // The four-bit codeword keeps its bits in the high
                        // half, where the check codewords were computed over
                        // them and where they continue the bit stream.
                        result[resultOffset] =
                            static_cast<std::uint8_t>(needed == 4 ? currentByte << 4 : currentByte);
                    }
                    ++resultOffset;
                    bitsRead = 0;
                    currentByte = 0;
                }
            }
        }
        readingUp = !readingUp;
    }
    // Codewords beyond total are counted but not stored, so too many fail here just as too few do.
    // Leftover bits that fill no codeword are ignored.
    if (resultOffset != total)
        return VTArrayRef<std::uint8_t>();
    return result;
}

}  // namespace qrcode
}  // namespace zxing
