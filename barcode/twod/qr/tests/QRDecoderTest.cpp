/*
 * Runs the decoder on symbols made by qrencode, both as printed and after controlled damage, and
 * compares the result with the input. The content helpers size a text to a version and level, and
 * qrencodeGrid turns it into a grid. The damage helpers then find which modules or codewords
 * belong to which block, so that a test can put an exact number of errors into one block. The last
 * helpers work on format and version modules alone, to compare the quick header check with full
 * decoding. Damage goes into copies where the clean grid is needed again.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SymbolGrids.h"
#include "testsupport/QRFormatWords.h"
#include "twod/qr/BitMatrixParser.h"
#include "twod/qr/DataBlock.h"
#include "twod/qr/Decoder.h"
#include "twod/qr/QRVersion.h"

namespace {

using namespace symbolgrids;
using symboltools::formatCells;
using symboltools::readWord;
using symboltools::writeWord;
using veltrosan::VTRef;
using zxing::BitMatrix;
using zxing::DecoderResult;
using zxing::qrcode::Decoder;
using zxing::qrcode::ErrorCorrectionLevel;
using zxing::qrcode::QRVersion;

// The order matters: sampledCases casts the numbers 0 to 3 to this type, and the trace messages
// print the same numbers.
enum class Content { Numeric, Alphanumeric, Byte, Kanji };

// Indexed by the level numbers 0 to 3 used throughout the tests. The strings serve both as the -l
// argument of qrencode and as the expected getECLevel() text.
const char* const kLevels[4] = {"L", "M", "Q", "H"};

// Sums the data codewords over the block groups, leaving out the check codewords. Version 5-H has
// two blocks of 11 and two of 12, so the result is 2 * 11 + 2 * 12 = 46.
int dataCodewords(int version, int level)
{
    const ErrorCorrectionLevel* levels[4] = {&ErrorCorrectionLevel::L, &ErrorCorrectionLevel::M,
                                             &ErrorCorrectionLevel::Q, &ErrorCorrectionLevel::H};
    auto blocks = QRVersion::getVersionForNumber(version)->getECBlocksForLevel(*levels[level]);
    int total = 0;
    for (const auto& group : blocks->getECBlocks())
        total += group->getCount() * group->getDataCodewords();
    return total;
}

// Content filling about half of the symbol, so qrencode keeps the version.
std::string makeContent(Content content, int dataBytes, int seed)
{
    std::string out;
    // Half the capacity in bits; each mode below divides it by its own cost: 10 bits for 3 digits,
    // 11 for 2 alphanumeric characters, 8 for a byte, 13 for a kanji. With 9 data bytes that is 36
    // bits, giving 10 digits, 6 characters, 4 bytes or 2 kanji.
    int bits = dataBytes * 8 / 2;
    if (content == Content::Numeric) {
        for (int i = 0; i < bits * 3 / 10; ++i)
            out += static_cast<char>('0' + (i * 7 + seed) % 10);
    } else if (content == Content::Alphanumeric) {
        const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
        for (int i = 0; i < bits * 2 / 11; ++i)
            out += chars[static_cast<std::size_t>((i * 5 + seed) % chars.size())];
    } else if (content == Content::Byte) {
        // The values stay within 0x20 to 0xFE, so the text holds no NUL or line break. As 13 and
        // 0xDF share no factor, a value comes back only after 223 bytes.
        for (int i = 0; i < bits / 8; ++i)
            out += static_cast<char>(0x20 + (i * 13 + seed) % 0xDF);
    } else {
        // Shift JIS Kanji from both ranges the mode covers.
        const unsigned char kanji[][2] = {{0x93, 0xFA}, {0x96, 0x7B}, {0x8C, 0xEA}, {0xE0, 0x40}, {0xEA, 0xA4}};
        for (int i = 0; i < bits / 13; ++i) {
            // The seed picks the starting pair, so different versions begin with different kanji.
            // Both bytes of a pair must go in together, or the text is no longer valid Shift JIS.
            const auto& k = kanji[(i + seed) % 5];
            out += static_cast<char>(k[0]);
            out += static_cast<char>(k[1]);
        }
    }
    // A very small capacity can give no characters: 3 data bytes make 12 bits, less than one kanji
    // takes. The fallback keeps the input from being empty.
    if (out.empty())
        out = "1";
    return out;
}

// Numeric and alphanumeric content gets no mode option, as qrencode picks those modes from the
// characters; bytes and kanji are requested explicitly.
std::string optionsFor(Content content, int version, int level)
{
    std::string options = "-v " + std::to_string(version) + " -l " + kLevels[level];
    if (content == Content::Byte)
        options += " -8";
    if (content == Content::Kanji)
        options += " -k";
    return options;
}

// One symbol to generate; level is an index into kLevels, not an ErrorCorrectionLevel.
struct Case {
    int version;
    int level;
    Content content;
};

std::vector<Case> sampledCases()
{
    // In the first loop the level changes with each version and the mode after every fourth, so 16
    // versions in a row meet all 16 pairs. Version 22 gets level 22 % 4 = 2 (Q) and mode (22 / 4)
    // % 4 = 1 (alphanumeric). The second loop adds 7 * 4 * 4 = 112 cases, some of which repeat a
    // case of the first.
    std::vector<Case> cases;
    // Every version, with the level and mode rotating.
    for (int v = 1; v <= 40; ++v)
        cases.push_back({v, v % 4, static_cast<Content>((v / 4) % 4)});
    // All level and mode pairs at the versions where count lengths and the
    // version information change.
    for (int v : {1, 7, 9, 10, 26, 27, 40})
        for (int level = 0; level < 4; ++level)
            for (int c = 0; c < 4; ++c)
                cases.push_back({v, level, static_cast<Content>(c)});
    return cases;
}

class QRDecoderTest : public symboltools::ScratchDirTest {};

TEST_F(QRDecoderTest, QrencodeSymbolsOfEveryVersionDecodeToTheirInput)
{
    for (const Case& c : sampledCases()) {
        std::string input = makeContent(c.content, dataCodewords(c.version, c.level), c.version);
        VTRef<BitMatrix> grid = qrencodeGrid(m_dir, input, optionsFor(c.content, c.version, c.level));
        SCOPED_TRACE("version " + std::to_string(c.version) + " level " + kLevels[c.level] + " content " +
                     std::to_string(static_cast<int>(c.content)));
        ASSERT_TRUE(grid);
        // A symbol has 4 * version + 17 modules a side, from 21 to 177. A different width means
        // that qrencode moved to another version, and the checks below would compare with the
        // wrong one.
        ASSERT_EQ(grid->getWidth(), static_cast<std::size_t>(4 * c.version + 17));
        // Taken before decoding, because the decoder works on the grid it is given and has to put
        // back what it unmasks.
        BitMatrix before(*grid);

        Decoder decoder(zxing::MM_NORMAL, false);
        VTRef<DecoderResult> result = decoder.decode(grid, false);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->getText(), input);
        EXPECT_EQ(result->getECLevel(), kLevels[c.level]);
        // The count covers data and check codewords of the whole symbol, unlike dataCodewords().
        EXPECT_EQ(result->getCodewordsNum(), QRVersion::getVersionForNumber(c.version)->getTotalCodewords());
        EXPECT_EQ(result->getErrorsCorrected(), 0);
        EXPECT_FALSE(result->getIsMirrored());
        EXPECT_FALSE(decoder.isQRM1());
        EXPECT_TRUE(sameGrid(*grid, before)) << "the grid is restored after decoding";
    }
}

TEST_F(QRDecoderTest, MirroredGridsDecodeOnlyWhenMirroringIsAllowed)
{
    // Versions 6 and 7 lie on either side of the point where symbols start to carry version
    // blocks, which a mirror image swaps.
    for (int version : {1, 6, 7, 22}) {
        SCOPED_TRACE(version);
        std::string input = "MIRROR TEST " + std::to_string(version);
        VTRef<BitMatrix> upright = qrencodeGrid(m_dir, input, "-v " + std::to_string(version) + " -l Q");
        ASSERT_TRUE(upright);
        VTRef<BitMatrix> mirror = transposed(*upright);

        // For one mode, whether the upright grid and the mirrored grid are expected to decode.
        struct Expect {
            zxing::MirrorMode mode;
            bool upright;
            bool mirrored;
        };
        for (Expect e : {Expect{zxing::MM_NORMAL, true, false}, Expect{zxing::MM_MIRROR, false, true},
                         Expect{zxing::MM_BOTH, true, true}}) {
            Decoder uprightDecoder(e.mode, false);
            // Each attempt gets its own decoder and its own copy of the grid, so neither can carry
            // anything over from the attempt before.
            VTRef<DecoderResult> a = uprightDecoder.decode(VTRef<BitMatrix>(new BitMatrix(*upright)), false);
            EXPECT_EQ(static_cast<bool>(a), e.upright) << "mode " << e.mode;
            if (a) {
                EXPECT_EQ(a->getText(), input);
                EXPECT_FALSE(a->getIsMirrored());
            }
            Decoder mirrorDecoder(e.mode, false);
            VTRef<DecoderResult> b = mirrorDecoder.decode(VTRef<BitMatrix>(new BitMatrix(*mirror)), false);
            EXPECT_EQ(static_cast<bool>(b), e.mirrored) << "mode " << e.mode;
            if (b) {
                EXPECT_EQ(b->getText(), input);
                EXPECT_TRUE(b->getIsMirrored());
            }
        }
        // The value 0 selects neither reading, so even a clean upright symbol gives no result.
        Decoder noMode(static_cast<zxing::MirrorMode>(0), false);
        EXPECT_FALSE(noMode.decode(VTRef<BitMatrix>(new BitMatrix(*upright)), false));

        // A whole-image decode does not try the mirror image, and leaves
        // the caller's grid as it was.
        Decoder whole(zxing::MM_BOTH, false);
        whole.SetIsWholeImgDecode(true);
        VTRef<BitMatrix> mirrorCopy(new BitMatrix(*mirror));
        EXPECT_FALSE(whole.decode(mirrorCopy, false));
        EXPECT_TRUE(sameGrid(*mirrorCopy, *mirror));
    }
}

// The symbol's codewords in reading order, read from a copy of the grid.
veltrosan::VTArrayRef<std::uint8_t> readCodewords(const BitMatrix& grid)
{
    // The parser gets a matrix of its own, so whatever it does to the modules stays out of the
    // caller's grid. moduleOfEachCodeword relies on this, as it keeps reading one probe grid.
    VTRef<BitMatrix> copy(new BitMatrix(grid));
    VTRef<zxing::qrcode::BitMatrixParser> parser =
        zxing::qrcode::BitMatrixParser::createBitMatrixParser(copy, false, false);
    // Codewords can be read only once the format has given the mask and the version has given the
    // layout. If either is unreadable the result is a null array, which moduleOfEachCodeword tests
    // for.
    if (!parser || !parser->readFormatInformation() || !parser->readVersion())
        return veltrosan::VTArrayRef<std::uint8_t>();
    return parser->readCodewords();
}

// For each block, the reading-order indices of its codewords (data first).
std::vector<std::vector<int>> blockIndices(int codewordCount, const QRVersion* version,
                                           const ErrorCorrectionLevel& level)
{
    // Interleaving moves codewords, not values: two passes with the low and
    // the high byte of each index give where every codeword lands.
    std::vector<std::vector<int>> indices;
    // Index 300 is 0x12C: the first pass marks its codeword with 0x2C and the second with 0x01,
    // and 0x2C | 0x01 << 8 gives 300 again. Two bytes are enough, as the largest symbol has 3706
    // codewords.
    for (int pass = 0; pass < 2; ++pass) {
        veltrosan::VTArrayRef<std::uint8_t> marks(codewordCount);
        for (int i = 0; i < codewordCount; ++i)
            marks[i] = static_cast<std::uint8_t>(pass == 0 ? i & 0xFF : i >> 8);
        auto blocks = zxing::qrcode::DataBlock::getDataBlocks(marks, version, level);
        indices.resize(blocks.size());
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            auto codewords = blocks[b]->getCodewords();
            // New elements start at zero, as the |= below needs. The second pass finds the same
            // sizes, so the low bytes from the first pass are kept.
            indices[b].resize(static_cast<std::size_t>(codewords.size()));
            for (int k = 0; k < codewords.size(); ++k)
                indices[b][static_cast<std::size_t>(k)] |= codewords[k] << (pass * 8);
        }
    }
    return indices;
}

// One module of each codeword: flipping it changes that codeword alone.
std::vector<std::pair<int, int>> moduleOfEachCodeword(const BitMatrix& grid)
{
    veltrosan::VTArrayRef<std::uint8_t> clean = readCodewords(grid);
    // The pair {-1, -1} means that no module has been found yet. One that remains is caught by the
    // ASSERT_GE on m.first before anything is flipped.
    std::vector<std::pair<int, int>> modules(static_cast<std::size_t>(clean.size()), {-1, -1});
    BitMatrix probe(grid);
    const int n = static_cast<int>(grid.getWidth());
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // Flip, read, flip back: the probe differs from the grid by a single module at a time.
            // This reads the whole symbol once per module, 69 * 69 = 4761 times for version 13.
            probe.flip(x, y);
            veltrosan::VTArrayRef<std::uint8_t> changed = readCodewords(probe);
            probe.flip(x, y);
            int which = -1, count = 0;
            for (int i = 0; changed && i < clean.size(); ++i) {
                if (changed[i] != clean[i]) {
                    which = i;
                    ++count;
                }
            }
            // A count of 0 means the module carries no codeword bit. The first module found in row
            // order is kept for its codeword and later ones are passed over.
            if (count == 1 && modules[static_cast<std::size_t>(which)].first < 0)
                modules[static_cast<std::size_t>(which)] = {x, y};
        }
    }
    return modules;
}

// count codeword positions spread over a block of the given length.
std::vector<int> spreadPositions(int count, int length)
{
    // Needs count <= length for the positions to differ; a repeated position would undo its own
    // damage when flipped twice. For 3 errors in 26 codewords the positions are 0, 8 and 17.
    std::vector<int> positions;
    for (int k = 0; k < count; ++k)
        positions.push_back(k * length / count);
    return positions;
}

// Same order as kLevels, so one index gives both the name and the object of a level.
const ErrorCorrectionLevel* const kLevelObjects[4] = {&ErrorCorrectionLevel::L, &ErrorCorrectionLevel::M,
                                                      &ErrorCorrectionLevel::Q, &ErrorCorrectionLevel::H};

TEST_F(QRDecoderTest, EveryBlockCorrectsItsCapacityAndNotOneMore)
{
    // Whole symbols, damaged through their modules: each block in turn gets
    // as many wrong codewords as its check codewords can correct, then one
    // more. One more must fail, or at least not give a different text.
    const std::pair<int, int> symbols[] = {{1, 0}, {2, 3}, {5, 3}, {8, 1}, {13, 2}};
    // The second number of each pair is the level index, so {5, 3} is 5-H.
    for (const auto& [version, level] : symbols) {
        const std::string input = makeContent(Content::Alphanumeric, dataCodewords(version, level), version);
        VTRef<BitMatrix> grid = qrencodeGrid(m_dir, input, optionsFor(Content::Alphanumeric, version, level));
        SCOPED_TRACE("version " + std::to_string(version) + "-" + kLevels[level]);
        ASSERT_TRUE(grid);
        const QRVersion* qrVersion = QRVersion::getVersionForNumber(version);
        const auto modules = moduleOfEachCodeword(*grid);
        const auto blocks = blockIndices(static_cast<int>(modules.size()), qrVersion, *kLevelObjects[level]);
        ASSERT_FALSE(blocks.empty());
        const int checkWords = qrVersion->getECBlocksForLevel(*kLevelObjects[level])->getECCodewords();
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            for (int extra : {0, 1}) {
                // Correcting one wrong codeword takes two check codewords. 1-L has 7, so 3 errors
                // must be corrected and the next round tries 4; 5-H has 22 and is tried with 11
                // and 12.
                const int wrong = checkWords / 2 + extra;
                VTRef<BitMatrix> damaged(new BitMatrix(*grid));
                for (int p : spreadPositions(wrong, static_cast<int>(blocks[b].size()))) {
                    // From the position in the block to the reading-order index, and from there to
                    // a module. Flipping that module makes exactly one codeword wrong, so the
                    // expected number of corrections is known.
                    const auto& m = modules[static_cast<std::size_t>(blocks[b][static_cast<std::size_t>(p)])];
                    ASSERT_GE(m.first, 0);
                    damaged->flip(m.first, m.second);
                }
                Decoder decoder(zxing::MM_NORMAL, false);
                VTRef<DecoderResult> result = decoder.decode(damaged, false);
                const std::string what = "block " + std::to_string(b) + " with " + std::to_string(wrong) + " errors";
                if (extra == 0) {
                    ASSERT_TRUE(result) << what;
                    EXPECT_EQ(result->getText(), input) << what;
                    EXPECT_EQ(result->getErrorsCorrected(), wrong) << what;
                } else {
                    EXPECT_TRUE(!result || result->getText() == input) << what << " miscorrected";
                }
            }
        }
    }
}

TEST_F(QRDecoderTest, EveryBlockOfLargeSymbolsCorrectsItsCapacityAndNotOneMore)
{
    // The same on the codewords of large symbols, block by block through the
    // decoder's correction step, with many-bit errors in data and check words.
    for (int version : {14, 22, 31, 40}) {
        for (int level = 0; level < 4; ++level) {
            const std::string input = makeContent(Content::Byte, dataCodewords(version, level), version);
            VTRef<BitMatrix> grid = qrencodeGrid(m_dir, input, optionsFor(Content::Byte, version, level));
            SCOPED_TRACE("version " + std::to_string(version) + "-" + kLevels[level]);
            ASSERT_TRUE(grid);
            const QRVersion* qrVersion = QRVersion::getVersionForNumber(version);
            auto blocks = zxing::qrcode::DataBlock::getDataBlocks(readCodewords(*grid), qrVersion,
                                                                  *kLevelObjects[level]);
            ASSERT_FALSE(blocks.empty());
            const int checkWords = qrVersion->getECBlocksForLevel(*kLevelObjects[level])->getECCodewords();
            // One decoder handles all the blocks of a symbol, so a refused block must not affect
            // the ones that follow.
            Decoder decoder(zxing::MM_NORMAL, false);
            for (std::size_t b = 0; b < blocks.size(); ++b) {
                const auto clean = blocks[b]->getCodewords();
                const int numData = blocks[b]->getNumDataCodewords();
                for (int extra : {0, 1}) {
                    const int wrong = checkWords / 2 + extra;
                    // Filled element by element into a new array, because the correction works in
                    // place and clean is still needed for the comparison.
                    veltrosan::VTArrayRef<std::uint8_t> damaged(clean.size());
                    for (int i = 0; i < clean.size(); ++i)
                        damaged[i] = clean[i];
                    int k = 0;
                    // The | 1 keeps the changed bits from being zero, so each chosen codeword
                    // really becomes wrong. In block 0 the first two codewords are XORed with 37
                    // and 74 | 1 = 75. The pattern is fixed, so a failure can be repeated.
                    for (int p : spreadPositions(wrong, clean.size()))
                        damaged[p] = static_cast<std::uint8_t>(damaged[p] ^ (((++k * 37 + static_cast<int>(b)) & 0xFF) | 1));
                    int corrected = 0;
                    const bool ok = decoder.correctErrors(damaged, numData, &corrected);
                    bool sameData = true;
                    for (int i = 0; i < numData; ++i)
                        sameData = sameData && damaged[i] == clean[i];
                    const std::string what = "block " + std::to_string(b) + " with " + std::to_string(wrong) + " errors";
                    if (extra == 0) {
                        EXPECT_TRUE(ok && sameData) << what;
                        EXPECT_EQ(corrected, wrong) << what;
                    } else {
                        // Stricter than the whole-symbol test: with one error too many the block
                        // must be refused outright. The first check gives wrong data reported as
                        // good a message of its own.
                        EXPECT_FALSE(ok && !sameData) << what << " miscorrected";
                        EXPECT_FALSE(ok) << what;
                    }
                }
            }
        }
    }
}

TEST_F(QRDecoderTest, CorrectsErrorsUpToCapacityAndRefusesMore)
{
    // Version 5-H: four blocks with 22 check codewords each (11 correctable).
    std::string input = "ERROR CORRECTION 0123456789";
    VTRef<BitMatrix> clean = qrencodeGrid(m_dir, input, "-v 5 -l H");
    ASSERT_TRUE(clean);

    // Flip whole rows of modules in the data area: row 20, columns 9..27,
    // touches a few codewords in several blocks.
    VTRef<BitMatrix> damaged(new BitMatrix(*clean));
    // How many codewords the 19 modules hit depends on their placement, so the test asks only for
    // a count above zero.
    for (int x = 9; x < 28; ++x)
        damaged->flip(x, 20);
    Decoder decoder(zxing::MM_NORMAL, false);
    VTRef<DecoderResult> result = decoder.decode(damaged, false);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getText(), input);
    EXPECT_GT(result->getErrorsCorrected(), 0);

    // Most of the data area destroyed: no partial result.
    VTRef<BitMatrix> ruined(new BitMatrix(*clean));
    // x * 3 + y is even exactly when x + y is, so this flips a chessboard pattern: 181 of the 361
    // modules. The decoder that has just succeeded is used again and must not return its earlier
    // result.
    for (int y = 9; y < 28; ++y)
        for (int x = 9; x < 28; ++x)
            if ((x * 3 + y) % 2 == 0)
                ruined->flip(x, y);
    EXPECT_FALSE(decoder.decode(ruined, false));
}

TEST_F(QRDecoderTest, WrongSizesAreRefused)
{
    // Valid sides are 21, 25 and so on up to 177. The values 20, 22, 23 and 24 lie between the
    // steps, 181 would be version 41, and 0 is an empty grid.
    for (int dimension : {0, 20, 22, 23, 24, 181}) {
        VTRef<BitMatrix> grid(new BitMatrix(dimension));
        Decoder decoder(zxing::MM_BOTH, false);
        EXPECT_FALSE(decoder.decode(grid, false)) << dimension;
    }
    // A grid of a valid size but of another version's content.
    VTRef<BitMatrix> v1 = qrencodeGrid(m_dir, "SIZE", "-v 1");
    ASSERT_TRUE(v1);
    // A side of 25 is that of version 2, so the size passes but the 21-module symbol inside does
    // not fill it, and its right and lower patterns are not where version 2 has them.
    VTRef<BitMatrix> padded(new BitMatrix(25));
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x)
            if (v1->get(x, y))
                padded->set(x, y);
    Decoder decoder(zxing::MM_BOTH, false);
    EXPECT_FALSE(decoder.decode(padded, false));
    // Not square.
    VTRef<BitMatrix> wide(new BitMatrix(25, 21));
    EXPECT_FALSE(decoder.decode(wide, false));
    // A null grid must give an empty result like any other refused input.
    EXPECT_FALSE(decoder.decode(VTRef<BitMatrix>(), false));
}

TEST_F(QRDecoderTest, Model1ExpectationFallsBackToModel2)
{
    VTRef<BitMatrix> grid = qrencodeGrid(m_dir, "MODEL TWO", "-v 2 -l M");
    ASSERT_TRUE(grid);
    // The second argument asks for model 1, yet isQRM1() has to report the model that was actually
    // read.
    Decoder decoder(zxing::MM_NORMAL, true);
    VTRef<DecoderResult> result = decoder.decode(grid, false);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getText(), "MODEL TWO");
    EXPECT_FALSE(decoder.isQRM1());
}

TEST_F(QRDecoderTest, SkipVersionInformationTakesTheVersionFromTheDimension)
{
    VTRef<BitMatrix> grid = qrencodeGrid(m_dir, "VERSION INFO", "-v 12 -l L");
    ASSERT_TRUE(grid);
    // Spoil both version blocks; only a decode that skips them succeeds.
    int d = static_cast<int>(grid->getWidth());
    for (int i = 0; i < 6; ++i)
        for (int j = d - 11; j < d - 8; ++j) {
            grid->flip(j, i);
            grid->flip(i, j);
        }
    BitMatrix spoiled(*grid);
    Decoder decoder(zxing::MM_NORMAL, false);
    EXPECT_FALSE(decoder.decode(grid, false));
    // A failed upright reading that never unmasked leaves nothing to
    // restore: the mirrored attempt must not flip the mask into the grid.
    Decoder both(zxing::MM_BOTH, false);
    EXPECT_FALSE(both.decode(grid, false));
    EXPECT_TRUE(sameGrid(*grid, spoiled));
    // This decodes the same grid again, so it also depends on the two failed attempts having left
    // the modules unchanged.
    VTRef<DecoderResult> result = decoder.decode(grid, true);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getText(), "VERSION INFO");
}

// Only the format and version modules of the grid, the rest light.
VTRef<BitMatrix> headerOnly(const BitMatrix& grid)
{
    const int d = static_cast<int>(grid.getWidth());
    VTRef<BitMatrix> out(new BitMatrix(d, static_cast<int>(grid.getHeight())));
    // Both orientations are copied because a mirrored reading takes in the dark module, which the
    // printed word leaves out. Where the two overlap they write the same values, as both come from
    // one grid.
    for (int copy = 0; copy < 2; ++copy)
        for (bool mirrored : {false, true})
            writeWord(*out, copy, readWord(grid, copy, mirrored), mirrored);
    // The version cells are copied at any size, although below version 7 they hold ordinary symbol
    // modules.
    for (int a = 0; a < 6; ++a)
        for (int b = d - 11; b <= d - 9; ++b)
            for (const auto& cell : {std::make_pair(a, b), std::make_pair(b, a)})
                if (grid.get(cell.first, cell.second))
                    out->set(cell.first, cell.second);
    return out;
}

// Within 3 bits of a format word of either model, masked or not.
bool nearFormatWord(int word)
{
    // 0x5412 is the format mask of model 2 and 0x2825 that of model 1.
    for (int mask : {0x5412, 0x2825}) {
        for (int data = 0; data < 32; ++data) {
            // Computes the ten check bits by dividing by the format code's generator 0x537. For
            // data 1 the remainder starts as 0x400, bit 10 is set, and 0x400 ^ 0x537 leaves 0x137,
            // so the codeword is 0x537.
            int remainder = data << 10;
            for (int bit = 14; bit >= 10; --bit)
                if (remainder & (1 << bit))
                    remainder ^= 0x537 << (bit - 10);
            const int codeword = (data << 10) | remainder;
            for (int candidate : {codeword ^ mask, codeword})
                if (__builtin_popcount(static_cast<unsigned>(word ^ candidate)) <= 3)
                    return true;
        }
    }
    return false;
}

// A word for one copy of the grid that no format reading accepts, read as
// printed or as a mirror image (which also reads the dark module).
int unreadableWord(const BitMatrix& grid, int copy)
{
    BitMatrix probe(grid);
    for (int word = 0; word < (1 << 15); ++word) {
        // The word has to be written before it can be judged, since its mirrored reading also
        // depends on a module that is not part of the word.
        writeWord(probe, copy, word, false);
        if (!nearFormatWord(word) && !nearFormatWord(readWord(probe, copy, true)))
            return word;
    }
    return -1;
}

TEST_F(QRDecoderTest, FormatAndVersionCheckRejectsOnlyWhatDecodingRejects)
{
    // A grid to check and what is known about it. With all flags false nothing is claimed about
    // readability, and the grid only takes part in the comparisons with the header-only grid and
    // with full decoding.
    struct Grid {
        std::string name;
        VTRef<BitMatrix> bits;
        bool upright;    // readable as printed (model 1 expected or not)
        bool mirrored;   // readable as a mirror image
        bool model1Only; // readable only where model 1 is expected
        bool unreadable; // no reading accepts its format or version words
        bool byVersion = false;  // ... its version words, which model 1 does without
    };
    std::vector<Grid> grids;
    for (int version : {1, 6, 7, 22, 40}) {
        const std::string v = "v" + std::to_string(version);
        VTRef<BitMatrix> upright = qrencodeGrid(m_dir, "FORMAT " + v, "-v " + std::to_string(version) + " -l H");
        ASSERT_TRUE(upright) << v;
        // Taken from the grid, as the version block offsets below must fit its real size.
        const int d = static_cast<int>(upright->getWidth());
        grids.push_back({v, upright, true, false, false, false});
        grids.push_back({v + " mirrored", transposed(*upright), false, true, false, false});
        // The format words re-masked as model 1 writes them (model 1 ends
        // at version 14).
        VTRef<BitMatrix> model1(new BitMatrix(*upright));
        // The first XOR removes the model 2 mask and the second applies the model 1 mask, which
        // leaves the level and the mask number as they were.
        for (int copy = 0; copy < 2; ++copy)
            writeWord(*model1, copy, readWord(*upright, copy, false) ^ 0x5412 ^ 0x2825, false);
        grids.push_back({v + " model 1 format", model1, version <= 14, false, true, false});
        // A few modules of each copy changed: some stay readable.
        for (int flips : {1, 3, 5}) {
            VTRef<BitMatrix> spoiled(new BitMatrix(*upright));
            // The shift binds tighter than the XOR, so the changed bits move up by one in the
            // second copy: for 3 flips, bits 0 to 2 in one copy and bits 1 to 3 in the other.
            for (int copy = 0; copy < 2; ++copy)
                writeWord(*spoiled, copy, readWord(*upright, copy, false) ^ ((1 << flips) - 1) << copy, false);
            grids.push_back({v + " " + std::to_string(flips) + " flips", spoiled, false, false, false, false});
        }
        if (version >= 7) {
            // Version blocks changed in 2 and in 9 modules each.
            for (int flips : {2, 9}) {
                VTRef<BitMatrix> spoiled(new BitMatrix(*upright));
                // Fills the block row by row, three modules to a row, with the same change in the
                // transposed block. Two changes are within the 3 bits a version word can correct;
                // nine cover rows 0 to 2 completely.
                for (int k = 0; k < flips; ++k) {
                    spoiled->flip(d - 11 + k % 3, k / 3);
                    spoiled->flip(k / 3, d - 11 + k % 3);
                }
                grids.push_back({v + " version " + std::to_string(flips) + " flips", spoiled, false, false, false,
                                 false});
            }
            // Cleared blocks: every version word has at least 8 dark modules.
            VTRef<BitMatrix> cleared(new BitMatrix(*upright));
            for (int a = 0; a < 6; ++a)
                for (int b = d - 11; b <= d - 9; ++b)
                    for (const auto& cell : {std::make_pair(a, b), std::make_pair(b, a)})
                        if (cleared->get(cell.first, cell.second))
                            cleared->flip(cell.first, cell.second);
            // An all-light block is at least 8 modules from any version word, well beyond the 3
            // that can be corrected. The last flag is set because a model 1 reading does not look
            // at these blocks.
            grids.push_back({v + " version cleared", cleared, false, false, false, true, true});
        }
        VTRef<BitMatrix> unreadable(new BitMatrix(*upright));
        for (int copy = 0; copy < 2; ++copy)
            writeWord(*unreadable, copy, unreadableWord(*unreadable, copy), false);
        grids.push_back({v + " unreadable format", unreadable, false, false, false, true});
    }
    for (const Grid& g : grids) {
        for (zxing::MirrorMode mode : {zxing::MM_NORMAL, zxing::MM_MIRROR, zxing::MM_BOTH}) {
            for (bool model1 : {false, true}) {
                for (bool whole : {false, true}) {
                    SCOPED_TRACE(g.name + ", mode " + std::to_string(mode) + (model1 ? ", model 1" : "") +
                                 (whole ? ", whole image" : ""));
                    Decoder decoder(mode, model1);
                    decoder.SetIsWholeImgDecode(whole);
                    const bool readable = decoder.formatVersionReadable(headerOnly(*g.bits));
                    // The grid is passed without a copy here and used again in later rounds, so
                    // the check must leave it unchanged. Full decoding below gets a copy.
                    EXPECT_EQ(readable, decoder.formatVersionReadable(g.bits)) << "other modules mattered";
                    Decoder full(mode, model1);
                    full.SetIsWholeImgDecode(whole);
                    // The comparison goes one way: a readable header may still belong to a grid
                    // that fails to decode, but a grid that decodes must not be rejected.
                    if (full.decode(VTRef<BitMatrix>(new BitMatrix(*g.bits)), false)) {
                        EXPECT_TRUE(readable) << "a grid that decodes was rejected";
                    }
                    const bool printedTried = mode != zxing::MM_MIRROR;
                    // With MM_BOTH a whole-image decode leaves out the mirrored attempt, while
                    // MM_MIRROR makes it in either case.
                    const bool mirrorTried = mode == zxing::MM_MIRROR || (mode == zxing::MM_BOTH && !whole);
                    // An ordinary upright grid must pass even where model 1 is expected, because
                    // of the fallback to model 2. A model 1 format must pass only where model 1 is
                    // expected.
                    if ((g.upright && printedTried && (model1 || !g.model1Only)) || (g.mirrored && mirrorTried)) {
                        EXPECT_TRUE(readable);
                    }
                    if (g.unreadable && !(g.byVersion && model1)) {
                        EXPECT_FALSE(readable);
                    }
                }
            }
        }
    }
    // Grids no parser takes are rejected as decoding rejects them.
    Decoder decoder(zxing::MM_BOTH, false);
    // With no valid side there is no place to look for format words, so the answer is false, as it
    // is for a grid that is not square or is null.
    for (int dimension : {0, 20, 22, 24})
        EXPECT_FALSE(decoder.formatVersionReadable(VTRef<BitMatrix>(new BitMatrix(dimension)))) << dimension;
    EXPECT_FALSE(decoder.formatVersionReadable(VTRef<BitMatrix>(new BitMatrix(25, 21))));
    EXPECT_FALSE(decoder.formatVersionReadable(VTRef<BitMatrix>()));
}

}  // namespace
