/*
 * Decodes a sampled Aztec symbol in stages: a full symbol first loses its reference grid lines,
 * the layers are unrolled into one bit array, that array is cut into codewords and corrected, and
 * the data bits then drive a table-switching reader that builds text and ECI designators. The
 * stages share members, so their order matters: extractBits sets the codeword count correctBits
 * works with, and correctBits sets the codeword size and stuffed-bit count that bound
 * getEncodedData. A stage that cannot go on returns null or false, and decode then gives no
 * result. Runes bypass these stages and are read from the core ring.
 */
#include "twod/aztec/Decoder.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "ostrune/VTArray.h"
#include "twod/common/CorrectionRisk.h"
#include "twod/common/GenericGF.h"
#include "twod/common/ReedSolomonDecoder.h"

namespace zxing {
namespace aztec {

using veltrosan::MakeRef;
using veltrosan::VTArrayRef;
using veltrosan::VTRef;

// Indexed directly by layer count, so entry 0 is a filler. Each entry sums the rings extractBits
// walks: a compact ring of side 15 holds 8 * 15 - 16 = 104 bits, and one of side 19 around it adds
// 136 to make 240.
const int Decoder::NB_BITS_COMPACT[5] = {0, 104, 240, 408, 608};
const int Decoder::NB_BITS[33] = {0,    128,  288,  480,  704,  960,   1248,  1568,  1920,  2304,  2720,
                                  3168, 3648, 4160, 4704, 5280, 5888,  6528,  7200,  7904,  8640,  9408,
                                  10208, 11040, 11904, 12800, 13728, 14688, 15680, 16704, 17760, 18848, 19968};
// Despite the name, these count data and check codewords together: the bits divided by the
// codeword size, rounded down. 104 / 6 gives 17. The count falls from 240 at eight full layers to
// 230 at nine because correctBits moves from 8-bit to 10-bit codewords there, so the two must
// change together.
const int Decoder::NB_DATABLOCK_COMPACT[5] = {0, 17, 40, 51, 76};
const int Decoder::NB_DATABLOCK[33] = {0,   21,  48,  60,  88,  120, 156,  196,  240,  230,  272,
                                       316, 364, 416, 470, 528, 588, 652,  720,  790,  864,  940,
                                       1020, 920, 992, 1066, 1144, 1224, 1306, 1392, 1480, 1570, 1664};

// In a CTRL_ entry the character at offset 5 names the target table for getTable, and the one at
// offset 6 is L for a latch or S for a shift. Any new control entry must keep that layout, because
// step reads both offsets blindly.
const char* const Decoder::UPPER_TABLE[32] = {
    "CTRL_PS", " ", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N",
    "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "CTRL_LL", "CTRL_ML", "CTRL_DL", "CTRL_BS"};

const char* const Decoder::LOWER_TABLE[32] = {
    "CTRL_PS", " ", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n",
    "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "CTRL_US", "CTRL_ML", "CTRL_DL", "CTRL_BS"};

const char* const Decoder::MIXED_TABLE[32] = {
    "CTRL_PS", " ", "\x01", "\x02", "\x03", "\x04", "\x05", "\x06", "\x07", "\b", "\t", "\n", "\x0b", "\f", "\r",
    "\x1b", "\x1c", "\x1d", "\x1e", "\x1f", "@", "\\", "^", "_", "`", "|", "~", "\x7f",
    "CTRL_LL", "CTRL_UL", "CTRL_PL", "CTRL_BS"};

// Code 0 never reaches this table from step, which treats it as FLG(n) first. Codes 2 to 5 each
// yield two characters.
const char* const Decoder::PUNCT_TABLE[32] = {
    "", "\r", "\r\n", ". ", ", ", ": ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*",
    "+", ",", "-", ".", "/", ":", ";", "<", "=", ">", "?", "[", "]", "{", "}", "CTRL_UL"};

const char* const Decoder::DIGIT_TABLE[16] = {"CTRL_PS", " ", "0", "1", "2", "3", "4", "5",
                                              "6", "7", "8", "9", ",", ".", "CTRL_UL", "CTRL_US"};

namespace {
constexpr char kGS = 29;
// FLG(n) is Punct code 0; n = 7 is reserved.
constexpr int kFlagCode = 0;
constexpr int kReservedFlag = 7;
// A correction is trusted while fewer than one misread grid in 200 would
// decode with one as small (see correctionRisk).
constexpr double kTrustedCorrectionRisk = 1.0 / 200.0;

// Text entries are at most two characters long, so none can be mistaken for a control entry.
bool isControl(const char* entry)
{
    return std::strncmp(entry, "CTRL_", 5) == 0;
}
}  // namespace

Decoder::Table Decoder::getTable(char t)
{
    switch (t) {
    case 'L':
        return LOWER;
    case 'P':
        return PUNCT;
    case 'M':
        return MIXED;
    case 'D':
        return DIGIT;
    case 'B':
        return BINARY;
    case 'U':
    default:
        return UPPER;
    }
}

// The masks keep the index inside the table whatever code is passed. BINARY has no table, since
// its bytes are read directly by binaryShift.
const char* Decoder::getCharacter(Table table, int code)
{
    switch (table) {
    case UPPER:
        return UPPER_TABLE[code & 31];
    case LOWER:
        return LOWER_TABLE[code & 31];
    case MIXED:
        return MIXED_TABLE[code & 31];
    case PUNCT:
        return PUNCT_TABLE[code & 31];
    case DIGIT:
        return DIGIT_TABLE[code & 15];
    default:
        return "";
    }
}

// Reads most significant bit first, so 00010 gives 2. It does no range check of its own: callers
// make sure that start + length stays within the array.
int Decoder::readCode(const BitArray& bits, int start, int length)
{
    int value = 0;
    for (int i = start; i < start + length; ++i) {
        value <<= 1;
        if (bits.get(static_cast<std::size_t>(i)))
            value |= 1;
    }
    return value;
}

// Copies the grid without the rows and columns that lie a multiple of 16 modules from the centre,
// closing the gaps so that layers become contiguous for extractBits.
VTRef<BitMatrix> Decoder::removeDashedLines(const BitMatrix& bits)
{
    const int width = static_cast<int>(bits.getWidth());
    const int height = static_cast<int>(bits.getHeight());
    // One line through the centre plus one on either side for each further 16 modules. Width 19
    // gives 1 line and leaves 18; width 151 gives 1 + 2 * 4 = 9 and leaves 142, the size 32 layers
    // need. The count comes from the width and serves the height too.
    const int lines = 1 + 2 * ((width - 1) / 32);
    const int centre = width / 2;
    if (width - lines <= 0 || height - lines <= 0)
        return nullptr;
    VTRef<BitMatrix> result = MakeRef<BitMatrix>(width - lines, height - lines);
    int ny = 0;
    for (int y = 0; y < height && ny < height - lines; ++y) {
        if ((centre - y) % 16 == 0)
            continue;
        int nx = 0;
        for (int x = 0; x < width && nx < width - lines; ++x) {
            if ((centre - x) % 16 == 0)
                continue;
            if (bits.get(x, y))
                result->set(nx, ny);
            ++nx;
        }
        ++ny;
    }
    return result;
}

// Unrolls the layers from the outermost inwards. It needs m_samplerResult set with a layer count
// inside the tables, which decode checks beforehand, and it leaves m_numCodewords behind for
// correctBits.
VTRef<BitArray> Decoder::extractBits(const BitMatrix& bits)
{
    const bool compact = m_samplerResult->isCompact();
    const int layers = m_samplerResult->getNBLayers();
    const int bitCount = compact ? NB_BITS_COMPACT[layers] : NB_BITS[layers];
    m_numCodewords = compact ? NB_DATABLOCK_COMPACT[layers] : NB_DATABLOCK[layers];

    int size = static_cast<int>(bits.getHeight());
    // The layers need a grid of their own size; a smaller one cannot hold them.
    const int needed = (compact ? 11 : 14) + 4 * layers;
    if (size < needed || static_cast<int>(bits.getWidth()) < needed)
        return nullptr;
    VTRef<BitArray> rawbits = MakeRef<BitArray>(static_cast<std::size_t>(bitCount));
    // Indexes outside the array are dropped, so a grid larger than the layers need cannot write
    // past the end.
    auto put = [&](int index, int x, int y) {
        if (index >= 0 && index < bitCount && bits.get(x, y))
            rawbits->set(static_cast<std::size_t>(index));
    };
    int offset = 0;
    int position = 0;
    // Each layer is a ring two modules thick, walked down the left side, along the bottom, up the
    // right side and back along the top. A side gives 2 * size - 4 bits, because it stops two
    // modules short of the corner where the next side begins; four sides make the 8 * size - 16
    // added to position.
    for (int layer = 0; layer < layers; ++layer) {
        int flip = 0;
        // Two bits are taken per step along the side: flip picks the outer module, then the inner
        // one, while i / 2 advances every second bit.
        for (int i = 0; i <= 2 * size - 5; ++i, flip ^= 1) {
            put(position + i, offset + flip, offset + i / 2);
            put(position + 2 * size - 4 + i, offset + i / 2, offset + size - 1 - flip);
        }
        flip = 0;
        for (int i = 2 * size + 1; i >= 6; --i, flip ^= 1) {
            put(position + 4 * size - 8 + (2 * size - i) + 1, offset + size - 1 - flip, offset + i / 2 - 1);
            put(position + 6 * size - 12 + (2 * size - i) + 1, offset + i / 2 - 1, offset + flip);
        }
        // The next ring lies two modules further in on every side, so its side is four shorter.
        offset += 2;
        position += 8 * size - 16;
        size -= 4;
    }
    return rawbits;
}

// Relies on the m_numCodewords of the preceding extractBits call. The layer count alone selects
// both the codeword size and the matching Galois field. The optional outputs are written only once
// the correction has been accepted.
VTRef<BitArray> Decoder::correctBits(const BitArray& rawbits, int* confidence, int* codewordsNum, int* errorsCorrected)
{
    const int layers = m_samplerResult->getNBLayers();
    const GenericGF* source = nullptr;
    if (layers <= 2) {
        m_codewordSize = 6;
        source = GenericGF::AZTEC_DATA_6;
    } else if (layers <= 8) {
        m_codewordSize = 8;
        source = GenericGF::AZTEC_DATA_8;
    } else if (layers <= 22) {
        m_codewordSize = 10;
        source = GenericGF::AZTEC_DATA_10;
    } else {
        m_codewordSize = 12;
        source = GenericGF::AZTEC_DATA_12;
    }
    const int dataBlocks = m_samplerResult->getNBDatablocks();
    const int checkWords = m_numCodewords - dataBlocks;
    if (checkWords <= 0 || dataBlocks < 0)
        return nullptr;

    // Bits that do not fill a codeword sit at the front and are passed over: one compact layer has
    // 104 - 17 * 6 = 2 of them.
    const int skipped = static_cast<int>(rawbits.getSize()) - m_numCodewords * m_codewordSize;
    if (skipped < 0)
        return nullptr;
    VTArrayRef<int> codewords(m_numCodewords);
    for (int i = 0; i < m_numCodewords; ++i)
        codewords[i] = readCode(rawbits, skipped + i * m_codewordSize, m_codewordSize);
    // decode corrects the codewords in place, so the values as read are kept to count the flipped
    // bits afterwards.
    const std::vector<int> read(codewords->begin(), codewords->end());

    ReedSolomonDecoder rsDecoder(source);
    int corrected = 0;
    if (!rsDecoder.decode(codewords, checkWords, &corrected))
        return nullptr;
    if (corrected > 0) {
        // Counts changed bits rather than changed codewords: 000011 corrected to 000101 is one
        // codeword but two bits. Both figures go into the risk estimate.
        int flipped = 0;
        for (int i = 0; i < m_numCodewords; ++i)
            flipped += __builtin_popcount(static_cast<unsigned>(codewords[i] ^ read[static_cast<std::size_t>(i)]));
        if (correctionRisk(m_numCodewords, checkWords, m_codewordSize, corrected, flipped) > kTrustedCorrectionRisk)
            return nullptr;
    }

    if (confidence) {
        // The share is measured against 23 percent of the codewords plus 3. With 40 codewords of
        // which 4 are check words it is 4 / 12.2, giving 32; anything above the full share is
        // capped at 100.
        const double share = checkWords / (m_numCodewords * 0.23 + 3.0);
        *confidence = static_cast<int>(100.0 * std::min(1.0, share));
    }
    if (codewordsNum)
        *codewordsNum = m_numCodewords;
    if (errorsCorrected)
        *errorsCorrected = corrected;

    // A codeword whose leading bits all agree carries a stuffed last bit.
    m_invertedBitCount = 0;
    // Sized as if nothing were stuffed. Dropped bits leave unused room at the end, which
    // getEncodedData cuts off through m_invertedBitCount.
    VTRef<BitArray> result = MakeRef<BitArray>(static_cast<std::size_t>(dataBlocks * m_codewordSize));
    const int leadingMask = (1 << (m_codewordSize - 1)) - 1;
    int out = 0;
    for (int i = 0; i < dataBlocks; ++i) {
        const int value = codewords[i];
        const int leading = value >> 1;
        // With 6-bit codewords, 000001 has leading bits 00000 and 111110 has 11111, equal to
        // leadingMask; both keep five bits.
        const bool stuffed = leading == 0 || leading == leadingMask;
        const int keep = stuffed ? m_codewordSize - 1 : m_codewordSize;
        if (stuffed)
            ++m_invertedBitCount;
        for (int b = 0; b < keep; ++b, ++out)
            if ((value >> (m_codewordSize - 1 - b)) & 1)
                result->set(static_cast<std::size_t>(out));
    }
    return result;
}

// For " ID42 AC" the id ends at the space at offset 5, A gives index 0, C gives count 3, and 8 is
// returned. info is written only on success, so a failed parse leaves it untouched.
std::size_t Decoder::readStructuredAppendHeader(const std::string& text, StructuredAppend& info)
{
    std::size_t at = 0;
    std::string id;
    if (!text.empty() && text[0] == ' ') {
        const std::size_t end = text.find(' ', 1);
        if (end == std::string::npos)
            return 0;
        id = text.substr(1, end - 1);
        at = end + 1;
    }
    if (text.size() < at + 2)
        return 0;
    const char position = text[at], count = text[at + 1];
    // Letters are ordered, so this also refuses a position beyond the count, such as C of B.
    if (position < 'A' || position > 'Z' || count < 'A' || count > 'Z' || position > count)
        return 0;
    info.index = position - 'A';
    info.count = count - 'A' + 1;
    info.id = id;
    return at + 2;
}

// Appends to text and designators, and on false either may already hold partial output. Running
// out of bits is not a failure: reading stops and what was read stays.
bool Decoder::getEncodedData(const BitArray& correctedBits, std::string& text, ECIDesignators& designators,
                             StreamMarks* marks) const
{
    // Before any decode there is no symbol to bound the stream: read all of it.
    const int size = static_cast<int>(correctedBits.getSize());
    // The unstuffed data are shorter than the codewords by one bit per stuffed codeword: 36
    // six-bit codewords with 3 stuffed bound the stream at 213 bits.
    const int limit = m_samplerResult
                          ? std::min(m_codewordSize * m_samplerResult->getNBDatablocks() - m_invertedBitCount, size)
                          : size;
    Table latched = UPPER;
    int index = 0;
    // Where the last character, byte run, flag or ECI ended.
    int contentEnd = 0;
    auto available = [&](int n) { return limit - index >= n; };
    // A stream that opens with M/L then U/L carries a structured-append
    // header before its data.
    const std::size_t textStart = text.size();
    // The two 29s are different latches, because the first switches to Mixed before the second is
    // read. The main loop still decodes both; they add no text and end in Upper again.
    const bool appendHeader = available(10) && readCode(correctedBits, 0, 5) == 29 &&
                              readCode(correctedBits, 5, 5) == 29;
    Fnc1Position leadingFnc1 = Fnc1Position::None;
    // Where the data begin in text: after the header once it is complete.
    auto dataStart = [&]() -> std::size_t {
        // Parsed afresh at each call because the header grows with the text. Until it is complete
        // the result is npos, and an FNC1 met then counts as Elsewhere.
        if (!appendHeader)
            return textStart;
        StructuredAppend unused;
        const std::size_t header = readStructuredAppendHeader(text.substr(textStart), unused);
        return header > 0 ? textStart + header : std::string::npos;
    };

    // Returns false to stop decoding; sets failed for a malformed stream.
    auto binaryShift = [&]() {
        if (!available(5))
            return false;
        int length = readCode(correctedBits, index, 5);
        index += 5;
        if (length == 0) {
            if (!available(11))
                return false;
            // The short form covers 1 to 31 bytes and the long form starts at 31, so an 11-bit
            // length of 0 still means 31 bytes.
            length = readCode(correctedBits, index, 11) + 31;
            index += 11;
        }
        for (int i = 0; i < length; ++i) {
            if (!available(8))
                return false;
            text += static_cast<char>(readCode(correctedBits, index, 8));
            index += 8;
        }
        // Reached only by a complete run. A run cut short keeps its bytes in text but leaves
        // contentEnd behind, so its bits are then judged as padding.
        contentEnd = index;
        return true;
    };
    bool failed = false;
    auto flag = [&]() {
        if (!available(3))
            return false;
        const int n = readCode(correctedBits, index, 3);
        index += 3;
        if (n == 0) {
            const std::size_t start = dataStart();
            // Only the first FNC1 in a leading position is recorded without adding text. After one
            // letter it is Second; a later one becomes a GS character, as in A, FNC1, B, FNC1, C,
            // which reads AB, GS, C.
            const Fnc1Position at = leadingFnc1 == Fnc1Position::None && start != std::string::npos
                                        ? fnc1Position(text.substr(start))
                                        : Fnc1Position::Elsewhere;
            if (at == Fnc1Position::Elsewhere)
                text += kGS;
            else
                leadingFnc1 = at;
            contentEnd = index;
            return true;
        }
        if (n == kReservedFlag) {
            failed = true;
            return false;
        }
        int eci = 0;
        for (int i = 0; i < n; ++i) {
            if (!available(4))
                return false;
            const int digit = readCode(correctedBits, index, 4);
            index += 4;
            // Digits use their Digit table codes, 2 for 0 up to 11 for 9, so codes 3 and 4 give
            // ECI 12. At most six digits are read, which keeps the value within an int.
            if (digit < 2 || digit > 11) {
                failed = true;
                return false;
            }
            eci = eci * 10 + (digit - 2);
        }
        // The offset still counts any structured-append header in text; it is corrected below once
        // the header is removed.
        designators.push_back({static_cast<int>(text.size()), eci});
        contentEnd = index;
        return true;
    };
    // Reads one code in table and acts on it; shifted is true for the one
    // code after a shift, where latches and shifts have no effect.
    auto step = [&](Table table, bool shifted, Table& shiftTarget, bool& shift) {
        const int codeSize = table == DIGIT ? 4 : 5;
        if (!available(codeSize))
            return false;
        const int code = readCode(correctedBits, index, codeSize);
        index += codeSize;
        if (table == PUNCT && code == kFlagCode)
            return flag();
        const char* entry = getCharacter(table, code);
        if (!isControl(entry)) {
            text += entry;
            contentEnd = index;
            return true;
        }
        const Table target = getTable(entry[5]);
        // Tested before shifted, so a binary run also works as the one code after a shift. latched
        // is not changed, and reading resumes in that table after the run.
        if (target == BINARY)
            return binaryShift();
        if (shifted)
            return true;
        if (entry[6] == 'L') {
            latched = target;
        } else {
            shift = true;
            shiftTarget = target;
        }
        return true;
    };

    // A shift lasts for exactly one further step, then latched applies again: from Lower, codes
    // 28, 3, 4 give B and then c. Each successful step consumes at least four bits, so the loop
    // ends.
    for (;;) {
        Table shiftTarget = UPPER;
        bool shift = false;
        if (!step(latched, false, shiftTarget, shift))
            break;
        if (shift) {
            bool ignored = false;
            Table unused = UPPER;
            if (!step(shiftTarget, true, unused, ignored))
                break;
        }
    }
    if (failed)
        return false;
    StructuredAppend structuredAppend;
    const std::size_t header =
        appendHeader ? readStructuredAppendHeader(text.substr(textStart), structuredAppend) : 0;
    if (header > 0) {
        text.erase(textStart, header);
        const int start = static_cast<int>(textStart), length = static_cast<int>(header);
        // Offsets move back by the header length: with a two-letter header, an ECI recorded at 2
        // ends up at 0. One inside the header is clamped to its start, and those at or before the
        // start stay put.
        for (auto& designator : designators)
            if (designator.textOffset > start)
                designator.textOffset = start + std::max(0, designator.textOffset - start - length);
    }
    if (marks) {
        marks->structuredAppend = structuredAppend;
        marks->leadingFnc1 = leadingFnc1;
        // An encoder fills the rest of the last data codeword with ones.
        bool padded = limit - contentEnd < std::max(m_codewordSize, 1);
        // With 6-bit codewords, four ones after the last character pass, while 0111 or six ones do
        // not. Ending exactly on the content passes with no bit to test.
        for (int i = contentEnd; padded && i < limit; ++i)
            padded = correctedBits.get(static_cast<std::size_t>(i));
        marks->padded = padded;
    }
    return true;
}

VTRef<DecoderResult> Decoder::decode(VTRef<AztecSamplerResult> samplerResult, int* confidence)
{
    // Kept in a member because the later stages read the layer count, symbol type and data
    // codeword count from it.
    m_samplerResult = samplerResult;
    if (!m_samplerResult || !m_samplerResult->getBits())
        return nullptr;
    const int layers = m_samplerResult->getNBLayers();
    const bool compact = m_samplerResult->isCompact();
    // Has to come before the range check, which refuses zero layers. This path leaves confidence
    // unwritten.
    if (compact && layers == 0)
        return decodeRune(*m_samplerResult->getBits());
    // Keeps the layer count within the size tables that extractBits indexes.
    if (layers < 1 || layers > (compact ? 4 : 32))
        return nullptr;
    VTRef<BitMatrix> grid = m_samplerResult->getBits();
    if (!compact)
        grid = removeDashedLines(*grid);
    if (!grid)
        return nullptr;
    VTRef<BitArray> rawbits = extractBits(*grid);
    if (!rawbits)
        return nullptr;
    int codewordsNum = 0;
    int errorsCorrected = 0;
    VTRef<BitArray> corrected = correctBits(*rawbits, confidence, &codewordsNum, &errorsCorrected);
    if (!corrected)
        return nullptr;
    std::string text;
    ECIDesignators designators;
    StreamMarks marks;
    if (!getEncodedData(*corrected, text, designators, &marks) || text.empty())
        return nullptr;
    // A corrected stream must also end as an encoder ends it: the ones of
    // the padding are check bits the correction did not spend.
    if (errorsCorrected > 0 && !marks.padded)
        return nullptr;
    auto result = MakeRef<DecoderResult>(textBytes(text), text);
    result->setECIDesignators(std::move(designators));
    // Must precede the move of marks.structuredAppend below, since it still asks whether the
    // header is present.
    result->setSymbologyIdentifier(
        symbologyIdentifier('z', marks.structuredAppend.isPresent() ? '6' : '0', marks.leadingFnc1));
    result->setStructuredAppendInfo(std::move(marks.structuredAppend));
    result->setCodewordsNum(m_numCodewords);
    result->setErrorsCorrected(errorsCorrected);
    return result;
}

VTRef<DecoderResult> Decoder::decodeRune(const BitMatrix& bits)
{
    // A rune is a bare compact core: its mode message ring carries the value
    // as two 4-bit codewords and five check words, every other bit inverted.
    const int size = static_cast<int>(bits.getHeight());
    // The ring is addressed from the centre at distance 5, so at least 11 modules are needed each
    // way.
    if (size < 11 || static_cast<int>(bits.getWidth()) != size)
        return nullptr;
    const int c = size / 2;
    const int radius = 5;
    // Collects 28 bits clockwise from the top left, the middle seven of each side, leaving out the
    // corner modules and their neighbours.
    std::vector<int> ring;
    for (int d = -3; d <= 3; ++d)
        ring.push_back(bits.get(c + d, c - radius));
    for (int d = -3; d <= 3; ++d)
        ring.push_back(bits.get(c + radius, c + d));
    for (int d = -3; d <= 3; ++d)
        ring.push_back(bits.get(c - d, c + radius));
    for (int d = -3; d <= 3; ++d)
        ring.push_back(bits.get(c - radius, c - d));
    constexpr int kWords = 7;
    constexpr int kCheckWords = 5;
    VTArrayRef<int> words(kWords);
    for (int i = 0; i < kWords * 4; ++i) {
        // Even positions are the inverted ones, so they are flipped back before each group of four
        // bits forms a word.
        const int bit = ring[static_cast<std::size_t>(i)] ^ ((i & 1) == 0 ? 1 : 0);
        words[i / 4] = (words[i / 4] << 1) | bit;
    }
    ReedSolomonDecoder rsDecoder(GenericGF::AZTEC_PARAM);
    int corrected = 0;
    if (!rsDecoder.decode(words, kCheckWords, &corrected))
        return nullptr;
    // The first word is the high half: words 1 and 9 give 16 + 9, read as "25" without leading
    // zeros.
    const std::string text = std::to_string((words[0] << 4) | words[1]);
    auto result = MakeRef<DecoderResult>(textBytes(text), text);
    result->setSymbologyIdentifier("]zC");
    result->setCodewordsNum(kWords);
    result->setErrorsCorrected(corrected);
    return result;
}

// A new Decoder for each call keeps the members of one symbol from reaching the next.
VTRef<DecoderResult> AztecDecode(VTRef<AztecSamplerResult> samplerResult, int* confidence)
{
    VTRef<Decoder> decoder = MakeRef<Decoder>();
    return decoder->decode(samplerResult, confidence);
}

}  // namespace aztec
}  // namespace zxing
