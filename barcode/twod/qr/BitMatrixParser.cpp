/*
 * Reads a square QR code grid: the format information, then the version, then the codewords. The
 * format comes first because a failed Model 1 reading may clear m_isQRM1, on which the version and
 * the codeword order depend. The matrix is changed in place: readCodewords leaves it unmasked and
 * notes the mask, so that remask can undo it. A mirrored symbol needs remask, setMirror(true), the
 * format and version, then mirror() and readCodewords, because only copyBit heeds the mirror flag.
 */
#include "twod/qr/BitMatrixParser.h"

#include <cstdint>
#include <vector>

#include "twod/qr/DataMask.h"

namespace zxing {
namespace qrcode {

using veltrosan::VTArrayRef;
using veltrosan::VTRef;

VTRef<BitMatrixParser> BitMatrixParser::createBitMatrixParser(const VTRef<BitMatrix>& bits, bool isQRM1,
                                                              bool skipVersionInfo)
{
    if (!bits)
        return VTRef<BitMatrixParser>();
    // The side is 17 + 4 * version, so 21, 25, 29 and so on, which always leaves 1 when divided by
    // 4.
    std::size_t dimension = bits->getHeight();
    // The codeword readers walk a square grid.
    if (dimension < 21 || (dimension & 3) != 1 || bits->getWidth() != dimension)
        return VTRef<BitMatrixParser>();
    return veltrosan::MakeRef<BitMatrixParser>(bits, isQRM1, skipVersionInfo);
}

BitMatrixParser::BitMatrixParser(const VTRef<BitMatrix>& bits, bool isQRM1, bool skipVersionInfo)
    : m_bitMatrix(bits), m_skipVersionInfo(skipVersionInfo), m_isQRM1(isQRM1)
{
}

// Appends one module as the lowest bit, so the first one read ends up highest: modules 1, 0, 1
// starting from 0 give 5.
int BitMatrixParser::copyBit(int i, int j, int versionBits) const
{
    bool bit = m_mirror ? m_bitMatrix->get(j, i) : m_bitMatrix->get(i, j);
    return bit ? (versionBits << 1) | 1 : versionBits << 1;
}

VTRef<FormatInformation> BitMatrixParser::readFormatInformation()
{
    if (m_parsedFormatInfo)
        return m_parsedFormatInfo;
    int first = 0;
    // Index 6 is left out because the timing patterns run there; 6 + 1 + 1 + 1 + 6 modules make
    // the 15 bits.
    for (int i = 0; i < 6; ++i)
        first = copyBit(i, 8, first);
    first = copyBit(7, 8, first);
    first = copyBit(8, 8, first);
    first = copyBit(8, 7, first);
    for (int j = 5; j >= 0; --j)
        first = copyBit(8, j, first);

    int d = static_cast<int>(m_bitMatrix->getHeight());
    int second = 0;
    for (int j = d - 1; j >= d - 7; --j)
        second = copyBit(8, j, second);
    for (int i = d - 8; i < d; ++i)
        second = copyBit(i, 8, second);

    VTRef<FormatInformation> info = FormatInformation::decodeFormatInformation(first, second, m_isQRM1);
    // A grid that does not read as Model 1 is tried as Model 2, and the flag changes only if that
    // succeeds.
    if (!info && m_isQRM1) {
        info = FormatInformation::decodeFormatInformation(first, second, false);
        if (info)
            m_isQRM1 = false;
    }
    m_parsedFormatInfo = info;
    return info;
}

QRVersion* BitMatrixParser::readVersion()
{
    if (m_parsedVersion)
        return m_parsedVersion;
    int d = static_cast<int>(m_bitMatrix->getHeight());
    // A side of 45 gives (45 - 17) / 4 = 7, the first version that carries version information;
    // smaller ones are known by their size alone.
    int provisional = (d - 17) >> 2;
    if (provisional <= 6 || m_skipVersionInfo || m_isQRM1)
        return QRVersion::getVersionForNumber(provisional, false, m_isQRM1);

    int bits = 0;
    for (int j = 5; j >= 0; --j)
        for (int i = d - 9; i >= d - 11; --i)
            bits = copyBit(i, j, bits);
    QRVersion* version = QRVersion::decodeVersionInformation(static_cast<unsigned>(bits));
    // A decoded version counts only if its side is that of the grid. Otherwise the second copy, at
    // the transposed place, is tried, and null means that both failed.
    if (version && version->getDimensionForVersion() == d) {
        m_parsedVersion = version;
        return version;
    }
    bits = 0;
    for (int i = 5; i >= 0; --i)
        for (int j = d - 9; j >= d - 11; --j)
            bits = copyBit(i, j, bits);
    version = QRVersion::decodeVersionInformation(static_cast<unsigned>(bits));
    if (version && version->getDimensionForVersion() == d) {
        m_parsedVersion = version;
        return version;
    }
    return nullptr;
}

VTArrayRef<std::uint8_t> BitMatrixParser::readCodewords()
{
    VTRef<FormatInformation> formatInfo = readFormatInformation();
    if (!formatInfo)
        return VTArrayRef<std::uint8_t>();
    QRVersion* version = readVersion();
    if (!version)
        return VTArrayRef<std::uint8_t>();
    int reference = formatInfo->getDataMask();
    if (!DataMask::isValidReference(reference))
        return VTArrayRef<std::uint8_t>();
    int d = static_cast<int>(m_bitMatrix->getHeight());
    // From here on the matrix holds unmasked modules, even after a null return; another call first
    // puts the mask back.
    unmask(reference);

    const BitMatrix* functionPattern = version->functionPattern();
    if (!functionPattern || static_cast<int>(functionPattern->getHeight()) != d)
        return VTArrayRef<std::uint8_t>();
    int total = version->getTotalCodewords();
    VTArrayRef<std::uint8_t> result(total);
    std::uint8_t* const out = result->data();
    // Both grids have the same layout; plain word pointers keep the module
    // reads out of reach of the byte stores.
    const std::uint32_t* const functionWords = functionPattern->getBits()->data();
    const std::uint32_t* const words = m_bitMatrix->getBits()->data();
    const int rowSize = static_cast<int>(m_bitMatrix->getRowSize());
    if (static_cast<int>(functionPattern->getRowSize()) != rowSize)
        return VTArrayRef<std::uint8_t>();
    int resultOffset = 0;
    int currentByte = 0;
    int bitsRead = 0;
    // Skips function modules and gathers the others highest bit first. The offset goes on counting
    // past total without storing, so the check at the end notices a surplus.
    auto take = [&](int x, int y) {
        const int word = y * rowSize + (x >> 5);
        const int shift = x & 31;
        if ((functionWords[word] >> shift) & 1u)
            return;
        ++bitsRead;
        currentByte = (currentByte << 1) | static_cast<int>((words[word] >> shift) & 1u);
        if (bitsRead == 8) {
            if (resultOffset < total)
                out[resultOffset] = static_cast<std::uint8_t>(currentByte);
            ++resultOffset;
            bitsRead = 0;
            currentByte = 0;
        }
    };

    if (!m_isQRM1) {
        bool readingUp = true;
        // Pairs of columns run from the right, alternately up and down, and step over timing
        // column 6. For d = 21 they start at 20, 18 and so on to 8, then at 5, 3 and 1.
        for (int x = d - 1; x > 0; x -= 2) {
            if (x == 6)
                --x;
            for (int count = 0; count < d; ++count) {
                int y = readingUp ? d - 1 - count : count;
                for (int col = 0; col < 2; ++col)
                    take(x - col, y);
            }
            readingUp = !readingUp;
        }
    } else {
        // The first codeword of Model 1 holds four bits only.
        bitsRead = 4;
        // Model 1 strips are all read upwards. For d = 21 they cover columns 20-19, 18-17, 16-13,
        // 12-9, 8-7, 5-4, 3-2 and 1-0.
        int width = 2;
        int k = 0;
        for (int x = d - 1; x >= 0;) {
            if (x == 6) {
                x = 5;
                if (k == 2)
                    width = 4;
            } else {
                if (k == 2)
                    width = 4;
                if (x == 8)
                    width = 2;
            }
            for (int y = d - 1; y >= 0; --y)
                for (int col = 0; col < width && x - col >= 0; ++col)
                    take(x - col, y);
            ++k;
            x -= width;
        }
    }
    // A Model 1 symbol may hold a few codewords more than the blocks of
    // any level use; they follow the blocks and are left out.
    if (resultOffset != total && !(m_isQRM1 && resultOffset > total))
        return VTArrayRef<std::uint8_t>();
    return result;
}

void BitMatrixParser::unmask(int reference)
{
    remask();
    DataMask::forReference(reference).unmaskBitMatrix(*m_bitMatrix, m_bitMatrix->getHeight());
    m_unmaskedWith = reference;
}

bool BitMatrixParser::remask()
{
    // A negative value means that the mask is still in place. Applying the same mask twice
    // restores the modules, so no copy is kept.
    if (m_unmaskedWith < 0)
        return true;
    DataMask::forReference(m_unmaskedWith).unmaskBitMatrix(*m_bitMatrix, m_bitMatrix->getHeight());
    m_unmaskedWith = -1;
    return true;
}

void BitMatrixParser::setMirror(bool mirror)
{
    // Both cached readings depend on the orientation and must be read afresh.
    m_parsedVersion = nullptr;
    m_parsedFormatInfo = VTRef<FormatInformation>();
    m_mirror = mirror;
}

void BitMatrixParser::mirror()
{
    // The grid is square (see createBitMatrixParser): its transpose is
    // gathered row by row from the set bits into words of its own, and the
    // words' unused high bits stay as they were.
    const std::size_t d = m_bitMatrix->getWidth();
    const std::size_t rowSize = m_bitMatrix->getRowSize();
    if (d == 0 || m_bitMatrix->getHeight() != d)
        return;
    std::uint32_t* const words = m_bitMatrix->getBits()->data();
    std::vector<std::uint32_t> transposed(rowSize * d, 0u);
    for (std::size_t y = 0; y < d; ++y) {
        const std::uint32_t* row = words + y * rowSize;
        const std::uint32_t bit = 1u << (y & 31);
        const std::size_t column = y >> 5;
        for (std::size_t w = 0; w < rowSize; ++w)
            for (std::uint32_t set = row[w]; set != 0; set &= set - 1) {
                // The module at x = 3, y = 40 becomes bit 8 of word 1 in row 3.
                const std::size_t x = w * 32 + static_cast<std::size_t>(__builtin_ctz(set));
                if (x < d)
                    transposed[x * rowSize + column] |= bit;
            }
    }
    const std::size_t last = rowSize - 1;
    // For d = 21 this keeps the low 21 bits. At a multiple of 32 the formula would give 0 although
    // the last word is full, hence the separate case.
    const std::uint32_t inside = (d & 31) == 0 ? ~0u : (1u << (d & 31)) - 1u;
    for (std::size_t y = 0; y < d; ++y) {
        std::uint32_t* row = words + y * rowSize;
        const std::uint32_t* from = transposed.data() + y * rowSize;
        for (std::size_t w = 0; w < last; ++w)
            row[w] = from[w];
        row[last] = (row[last] & ~inside) | (from[last] & inside);
    }
}

}  // namespace qrcode
}  // namespace zxing
