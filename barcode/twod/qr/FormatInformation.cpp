/*
 * Turns the 15 format bits read from a grid into an error-correction level and a data mask. Each
 * symbol kind has its own table of the 32 valid words, built from the five data bits, their BCH
 * check bits and the kind's mask word. A decode call searches that table for the word nearest to
 * the bits as read, and if none is near enough, searches once more with the mask word removed.
 * Both searches share one routine, which gives null beyond three differing bits.
 */
#include "twod/qr/FormatInformation.h"

#include <climits>

namespace zxing {
namespace qrcode {

using veltrosan::MakeRef;
using veltrosan::VTRef;

namespace {

const int BITS_SET_IN_HALF_BYTE[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

// Micro QR mask patterns 00..11 are the QR masks 001, 100, 110, 111.
const int MICRO_QR_DATAMASK_MAP[4] = {1, 4, 6, 7};

// BCH(15,5) code word of five data bits (generator 0x537), masked.
int formatWord(int data, int mask)
{
    // The loop leaves the remainder of data * 2^10 divided by 0x537. For data 1, value starts as
    // 0x400, bit 10 is set, and the XOR leaves 0x137; the word is 0x400 | 0x137 = 0x537, and
    // 0x5125 after the mask 0x5412.
    int value = data << 10;
    for (int bit = 14; bit >= 10; --bit)
        if (value & (1 << bit))
            value ^= 0x537 << (bit - 10);
    return ((data << 10) | value) ^ mask;
}

struct Lookup {
    int table[32][2];
    explicit Lookup(int mask)
    {
        for (int d = 0; d < 32; ++d) {
            table[d][0] = formatWord(d, mask);
            table[d][1] = d;
        }
    }
};

// bits() carries the symbol number itself, which later has to fit the grid's version. The name
// matters too: the grid parser compares it with "M" to place the short codeword of M3.
ErrorCorrectionLevel microLevel(int symbolNumber)
{
    switch (symbolNumber) {
    case 0:
        return ErrorCorrectionLevel(0, 0, "N");
    case 1:
    case 3:
    case 5:
        return ErrorCorrectionLevel(0, symbolNumber, "L");
    case 2:
    case 4:
    case 6:
        return ErrorCorrectionLevel(1, symbolNumber, "M");
    default:
        return ErrorCorrectionLevel(2, symbolNumber, "Q");
    }
}

// An exact match of either copy wins at once, even over an earlier near match. Otherwise the
// smallest difference wins, and since the comparison is strict, a tie keeps the earlier entry.
VTRef<FormatInformation> onePass(const int (&table)[32][2], int bits1, int bits2, bool twoWords, bool isMicro,
                                 bool& found)
{
    int bestDifference = INT_MAX;
    int bestData = 0;
    for (const auto& entry : table) {
        int target = entry[0];
        if (target == bits1 || (twoWords && target == bits2)) {
            found = true;
            return MakeRef<FormatInformation>(entry[1], isMicro);
        }
        int difference = FormatInformation::numBitsDiffering(static_cast<unsigned>(bits1), static_cast<unsigned>(target));
        if (difference < bestDifference) {
            bestDifference = difference;
            bestData = entry[1];
        }
        if (twoWords && bits1 != bits2) {
            difference = FormatInformation::numBitsDiffering(static_cast<unsigned>(bits2), static_cast<unsigned>(target));
            if (difference < bestDifference) {
                bestDifference = difference;
                bestData = entry[1];
            }
        }
    }
    // Code words of BCH(15,5) differ from each other in at least seven bits, so one reading can be
    // within three bits of a single word at most. Masking does not change these distances.
    found = bestDifference <= 3;
    return found ? MakeRef<FormatInformation>(bestData, isMicro) : VTRef<FormatInformation>();
}

}  // namespace

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const int (&FormatInformation::qrLookup())[32][2]
{
    static const Lookup lookup(FORMAT_INFO_MASK_QR);
    return lookup.table;
}

const int (&FormatInformation::model1Lookup())[32][2]
{
    static const Lookup lookup(FORMAT_INFO_MASK_QR_MODEL1);
    return lookup.table;
}

const int (&FormatInformation::microLookup())[32][2]
{
    static const Lookup lookup(FORMAT_INFO_MASK_MICRO_QR);
    return lookup.table;
}

// Micro QR splits the five bits 3+2, the other kinds 2+3. Data 13 (01101) is level bits 01 (L) and
// mask 5 in QR, but symbol number 3 (L) and mask index 1, which maps to mask 4, in Micro QR.
FormatInformation::FormatInformation(int formatInfo, bool isMicro)
    : m_errorCorrectionLevel(isMicro ? microLevel((formatInfo >> 2) & 7)
                                     : ErrorCorrectionLevel::forBits((formatInfo >> 3) & 3)),
      m_dataMask(static_cast<std::uint8_t>(isMicro ? MICRO_QR_DATAMASK_MAP[formatInfo & 3] : formatInfo & 7)),
      m_isMicro(isMicro)
{
}

int FormatInformation::numBitsDiffering(unsigned int a, unsigned int b)
{
    unsigned int x = a ^ b;
    int count = 0;
    for (int i = 0; i < 8; ++i)
        count += BITS_SET_IN_HALF_BYTE[(x >> (4 * i)) & 0xF];
    return count;
}

VTRef<FormatInformation> FormatInformation::doDecodeFormatInformation(int bits1, int bits2, bool isModel1, bool& found)
{
    return onePass(isModel1 ? model1Lookup() : qrLookup(), bits1, bits2, true, false, found);
}

// The single copy fills both slots, and twoWords being false keeps the second out of the search.
VTRef<FormatInformation> FormatInformation::doDecodeFormatInformation(int bits, bool& found)
{
    return onePass(microLookup(), bits, bits, false, true, found);
}

VTRef<FormatInformation> FormatInformation::decodeFormatInformation(int bits1, int bits2, bool isModel1)
{
    bool found = false;
    VTRef<FormatInformation> result = doDecodeFormatInformation(bits1, bits2, isModel1, found);
    if (result)
        return result;
    // Some writers leave the format information unmasked.
    int mask = isModel1 ? FORMAT_INFO_MASK_QR_MODEL1 : FORMAT_INFO_MASK_QR;
    // The table words include the mask, so the XOR goes on the input: an unmasked 0x0537 becomes
    // 0x5125 and matches data 1. This runs only after the masked reading failed, so a masked match
    // has priority.
    return doDecodeFormatInformation(bits1 ^ mask, bits2 ^ mask, isModel1, found);
}

VTRef<FormatInformation> FormatInformation::decodeFormatInformation(int bits)
{
    bool found = false;
    VTRef<FormatInformation> result = doDecodeFormatInformation(bits, found);
    if (result)
        return result;
    return doDecodeFormatInformation(bits ^ FORMAT_INFO_MASK_MICRO_QR, found);
}

bool operator==(const FormatInformation& a, const FormatInformation& b)
{
    return &a == &b;
}

std::ostream& operator<<(std::ostream& out, const FormatInformation& info)
{
    return out << "FormatInformation@" << static_cast<const void*>(&info);
}

}  // namespace qrcode
}  // namespace zxing
