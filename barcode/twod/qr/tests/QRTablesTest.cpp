/*
 * Checks the QR tables and the grid-level steps built on them against known values, a layout
 * formula and hand-traced data. Version tests compare codeword totals, lookups and function
 * patterns; format tests decode 15-bit words with wrong bits added; mask, mirror and block tests
 * fill a grid or byte array with a computed pattern and predict the result. The parser tests draw
 * Model 1 format words into an otherwise blank grid, then read the format before the codewords.
 * The version objects and their cached function patterns are shared by the tests, so nothing here
 * may change them.
 */
#include <algorithm>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "twod/qr/BitMatrixParser.h"
#include "twod/qr/DataBlock.h"
#include "twod/qr/DataMask.h"
#include "twod/qr/FormatInformation.h"
#include "twod/qr/QRVersion.h"

namespace {

using veltrosan::MakeRef;
using veltrosan::VTArrayRef;
using veltrosan::VTRef;
using zxing::BitMatrix;
using zxing::qrcode::BitMatrixParser;
using zxing::qrcode::DataBlock;
using zxing::qrcode::DataMask;
using zxing::qrcode::ErrorCorrectionLevel;
using zxing::qrcode::FormatInformation;
using zxing::qrcode::QRVersion;

const ErrorCorrectionLevel* const kLevels[4] = {&ErrorCorrectionLevel::L, &ErrorCorrectionLevel::M,
                                                &ErrorCorrectionLevel::Q, &ErrorCorrectionLevel::H};

// Adds up count * (data + check) over the block groups. This suits Model 2 and Micro tables, where
// the check value is per block; a Model 1 table holds the level's total there, so the sum would be
// too large with several blocks.
int levelTotal(const QRVersion& version, const ErrorCorrectionLevel& level)
{
    auto blocks = version.getECBlocksForLevel(level);
    int total = 0;
    for (const auto& group : blocks->getECBlocks())
        total += group->getCount() * (group->getDataCodewords() + blocks->getECCodewords());
    return total;
}

// Codeword modules of a Model 2 symbol, counted from its layout.
int rawCodewords(int version)
{
    // Taken off the square are three finder corners of 8x8 with their separators, two 15-module
    // format copies, the lone dark module and the two timing lines between the finders. Version 1:
    // 441 - 192 - 30 - 1 - 10 = 208 modules, 26 codewords.
    int d = 4 * version + 17;
    int modules = d * d - 3 * 64 - 2 * 15 - 1 - 2 * (d - 16);
    if (version >= 2) {
        // n centre coordinates give n * n positions, less the three under the finders. Alignment
        // patterns lying on a timing line share 5 modules with it, already taken off, so 10 * (n -
        // 2) are given back. Version 7 has n = 3 and loses 25 * 6 - 10 = 140.
        int n = version / 7 + 2;
        modules -= 25 * (n * n - 3) - 10 * (n - 2);
    }
    // From version 7 on, two 6x3 version information areas take 36 modules.
    if (version >= 7)
        modules -= 36;
    // The division drops the remainder bits: version 5 has 1079 modules, which is 134 codewords
    // and 7 bits over.
    return modules / 8;
}

TEST(QRVersionTest, Model2TotalsAgreeAcrossLevelsAndWithTheLayout)
{
    for (int v = 1; v <= 40; ++v) {
        QRVersion* version = QRVersion::getVersionForNumber(v);
        ASSERT_NE(version, nullptr);
        EXPECT_EQ(version->getDimensionForVersion(), 4 * v + 17);
        EXPECT_EQ(version->getTotalCodewords(), rawCodewords(v)) << v;
        for (const ErrorCorrectionLevel* level : kLevels) {
            EXPECT_EQ(levelTotal(*version, *level), version->getTotalCodewords()) << v << *level;
            const auto& groups = version->getECBlocksForLevel(*level)->getECBlocks();
            // With two groups, the longer blocks come second and hold exactly one more data
            // codeword. Deinterleaving relies on this order, because the extra codewords follow
            // the common ones.
            if (groups.size() == 2) {
                EXPECT_EQ(groups[1]->getDataCodewords(), groups[0]->getDataCodewords() + 1);
            }
        }
        const auto& centers = version->getAlignmentPatternCenters();
        if (v == 1) {
            EXPECT_TRUE(centers.empty());
        } else {
            // The first centre lies on the timing line at 6 and the last is 7 modules in from the
            // far edge: 4 * v + 17 - 7 = 4 * v + 10.
            EXPECT_EQ(centers.front(), 6);
            EXPECT_EQ(centers.back(), 4 * v + 10);
            EXPECT_EQ(centers.size(), static_cast<std::size_t>(v / 7 + 2));
        }
    }
    // Fixed figures for both ends of the range, so that an error shared by the formula and the
    // table would still show.
    EXPECT_EQ(QRVersion::getVersionForNumber(1)->getTotalCodewords(), 26);
    EXPECT_EQ(QRVersion::getVersionForNumber(40)->getTotalCodewords(), 3706);
    // Two blocks of 15 + 18 and two of 16 + 18 make 66 + 68 = 134 codewords;
    // Version5QDeinterleaves uses the same split.
    auto q5 = QRVersion::getVersionForNumber(5)->getECBlocksForLevel(ErrorCorrectionLevel::Q);
    EXPECT_EQ(q5->getECCodewords(), 18);
    ASSERT_EQ(q5->getECBlocks().size(), 2u);
    EXPECT_EQ(q5->getECBlocks()[0]->getCount(), 2);
    EXPECT_EQ(q5->getECBlocks()[0]->getDataCodewords(), 15);
    auto h40 = QRVersion::getVersionForNumber(40)->getECBlocksForLevel(ErrorCorrectionLevel::H);
    EXPECT_EQ(h40->getECBlocks()[0]->getCount(), 20);
    EXPECT_EQ(h40->getECBlocks()[1]->getCount(), 61);
}

TEST(QRVersionTest, LookupsByNumberAndDimension)
{
    // The second argument asks for Micro, the third for Model 1. Model 1 ends at version 14 and
    // Micro at 4, and a number beyond the range gives null.
    EXPECT_EQ(QRVersion::getVersionForNumber(15, false, true), nullptr);
    QRVersion* model1 = QRVersion::getVersionForNumber(14, false, true);
    ASSERT_NE(model1, nullptr);
    // Model 1 versions are numbered after the 40 of Model 2, so 14 becomes 54, while the dimension
    // still follows the version within its model: 4 * 14 + 17 = 73.
    EXPECT_EQ(model1->getVersionNumber(), 54);
    EXPECT_EQ(model1->getDimensionForVersion(), 73);
    EXPECT_EQ(QRVersion::getVersionForNumber(5, true, false), nullptr);
    // With both flags set Micro wins over Model 1, and M1 reports a negative number, which keeps
    // it apart from version 1.
    QRVersion* m1 = QRVersion::getVersionForNumber(1, true, true);
    ASSERT_NE(m1, nullptr);
    EXPECT_EQ(m1->getVersionNumber(), -1);
    EXPECT_EQ(QRVersion::getVersionForNumber(0), nullptr);
    EXPECT_EQ(QRVersion::getVersionForNumber(41), nullptr);

    // Micro sides grow by 2 modules a version, 2 * m + 9, not by 4 as in the larger symbols.
    const int microDimensions[4] = {11, 13, 15, 17};
    const int microTotals[4] = {5, 10, 17, 24};
    for (int m = 1; m <= 4; ++m) {
        QRVersion* micro = QRVersion::getVersionForNumber(m, true);
        EXPECT_EQ(micro->getDimensionForVersion(), microDimensions[m - 1]);
        EXPECT_EQ(micro->getTotalCodewords(), microTotals[m - 1]);
        EXPECT_TRUE(micro->isMicro());
    }
    // A level that the version does not offer gives an empty reference, so callers have to test it
    // before use. M1 has no level M, and M4 goes up to Q but not H.
    EXPECT_FALSE(QRVersion::getVersionForNumber(1, true)->getECBlocksForLevel(ErrorCorrectionLevel::M));
    EXPECT_TRUE(QRVersion::getVersionForNumber(4, true)->getECBlocksForLevel(ErrorCorrectionLevel::Q));
    EXPECT_FALSE(QRVersion::getVersionForNumber(4, true)->getECBlocksForLevel(ErrorCorrectionLevel::H));

    // The version is (dimension - 17) / 4 and must come out whole and within 1 to 40. 181 would be
    // version 41, 22 leaves a remainder, and 17 would be version 0 although it is the side of M4.
    EXPECT_EQ(QRVersion::getProvisionalVersionForDimension(21)->getVersionNumber(), 1);
    EXPECT_EQ(QRVersion::getProvisionalVersionForDimension(177)->getVersionNumber(), 40);
    EXPECT_EQ(QRVersion::getProvisionalVersionForDimension(181), nullptr);
    EXPECT_EQ(QRVersion::getProvisionalVersionForDimension(22), nullptr);
    EXPECT_EQ(QRVersion::getProvisionalVersionForDimension(17), nullptr);
}

TEST(QRVersionTest, VersionInformationToleratesThreeWrongBits)
{
    // Words start at version 7, the first to carry version information, so version v sits at index
    // v - 7 and 34 entries reach 40.
    const auto& words = QRVersion::versionDecodeInfo();
    ASSERT_EQ(words.size(), 34u);
    EXPECT_EQ(words.front(), 0x07C94u);
    EXPECT_EQ(words.back(), 0x28C69u);
    for (std::size_t i = 0; i < words.size(); ++i)
        for (std::size_t j = i + 1; j < words.size(); ++j)
            EXPECT_GE(FormatInformation::numBitsDiffering(words[i], words[j]), 8);
    for (int v = 7; v <= 40; ++v) {
        unsigned word = words[static_cast<std::size_t>(v - 7)];
        EXPECT_EQ(QRVersion::decodeVersionInformation(word)->getVersionNumber(), v);
        // 0x10201 sets bits 16, 9 and 0. With words at least 8 bits apart, a word with three wrong
        // bits is still at least 5 from the others, so the nearest one is unambiguous.
        EXPECT_EQ(QRVersion::decodeVersionInformation(word ^ 0x10201u)->getVersionNumber(), v) << "three wrong bits";
    }
    // Four wrong bits: the words being at least eight apart, nothing is
    // within three bits.
    EXPECT_EQ(QRVersion::decodeVersionInformation(words[0] ^ 0x2A001u), nullptr);
    EXPECT_EQ(QRVersion::decodeVersionInformation(words[5] ^ 0x0F000u), nullptr);
}

TEST(QRVersionTest, FunctionPatterns)
{
    // A set module in the pattern is one that carries no codeword bit. Version 2 has 25 modules a
    // side and its one alignment pattern is centred at 4 * 2 + 10 = 18, so it covers 16 to 20 both
    // ways; 15 and 21 are just outside.
    VTRef<BitMatrix> v2 = QRVersion::getVersionForNumber(2)->buildFunctionPattern();
    ASSERT_TRUE(v2);
    for (int y = 16; y <= 20; ++y)
        for (int x = 16; x <= 20; ++x)
            EXPECT_TRUE(v2->get(x, y));
    EXPECT_FALSE(v2->get(15, 18));
    EXPECT_FALSE(v2->get(21, 18));
    EXPECT_TRUE(v2->get(6, 12)) << "timing pattern";
    EXPECT_FALSE(v2->get(7, 12));

    VTRef<BitMatrix> v7 = QRVersion::getVersionForNumber(7)->buildFunctionPattern();
    ASSERT_TRUE(v7);
    // Three coordinates give nine positions, of which the three at finder corners carry no
    // alignment pattern. Testing the corner two modules up and left as well as the centre makes
    // sure that a pattern at coordinate 6 is not mistaken for the bare timing line.
    int alignment = 0;
    for (int r : {6, 22, 38})
        for (int c : {6, 22, 38})
            if (v7->get(c, r) && !(r == 6 && c == 6) && !(r == 6 && c == 38) && !(r == 38 && c == 6) && v7->get(c - 2, r - 2))
                ++alignment;
    EXPECT_EQ(alignment, 6);
    // The version areas start 11 modules before the far edge, one beside the top right finder and
    // its transpose above the bottom left one.
    EXPECT_TRUE(v7->get(45 - 11, 0)) << "version area";
    EXPECT_TRUE(v7->get(0, 45 - 11));

    // A Micro symbol has its timing lines on the top row and left column, running to the far edge,
    // and no finder at the far corner. M2 has 13 modules a side, so 12 is the last index.
    VTRef<BitMatrix> m2 = QRVersion::getVersionForNumber(2, true)->buildFunctionPattern();
    ASSERT_TRUE(m2);
    EXPECT_TRUE(m2->get(12, 0));
    EXPECT_TRUE(m2->get(0, 12));
    EXPECT_FALSE(m2->get(12, 12));

    VTRef<BitMatrix> model1 = QRVersion::getVersionForNumber(1, false, true)->buildFunctionPattern();
    ASSERT_TRUE(model1);
    EXPECT_TRUE(model1->get(19, 19)) << "Model 1 corner";
    EXPECT_FALSE(model1->get(18, 19));

    // The shared pattern of every version, first asked for from several
    // threads at once, is the one built afresh.
    std::vector<std::thread> readers;
    // The result is dropped on purpose of the test's order: the readers just race to create the
    // shared patterns, and the comparison waits until they have been joined.
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([] {
            for (const VTRef<QRVersion>& v : QRVersion::versions())
                v->functionPattern();
        });
    for (std::thread& t : readers)
        t.join();
    for (const VTRef<QRVersion>& v : QRVersion::versions()) {
        SCOPED_TRACE(v->getVersionNumber());
        const VTRef<BitMatrix> built = v->buildFunctionPattern();
        const BitMatrix* shared = v->functionPattern();
        // Either both are null or both exist; the test stops here otherwise, since the comparison
        // below dereferences both.
        ASSERT_EQ(!built, !shared);
        if (shared) {
            EXPECT_EQ(shared->description(), built->description());
        }
        // Asking again must give the same object, so a pointer held from an earlier call still
        // refers to the shared pattern.
        EXPECT_EQ(shared, v->functionPattern());
    }
}

TEST(FormatInformationTest, QRAndModel1Words)
{
    // A row index is the five data bits, and the three tables hold the same code words under
    // different XOR masks. Rows 0 and 1 therefore differ by the same bits in each: 0x5412 ^
    // 0x5125, 0x2825 ^ 0x2D12 and 0x4445 ^ 0x4172 are all 0x0537.
    EXPECT_EQ(FormatInformation::qrLookup()[0][0], 0x5412);
    EXPECT_EQ(FormatInformation::qrLookup()[1][0], 0x5125);
    EXPECT_EQ(FormatInformation::model1Lookup()[0][0], 0x2825);
    EXPECT_EQ(FormatInformation::model1Lookup()[1][0], 0x2D12);
    EXPECT_EQ(FormatInformation::model1Lookup()[18][0], 0x60D0);
    EXPECT_EQ(FormatInformation::model1Lookup()[31][0], 0x57DA);
    EXPECT_EQ(FormatInformation::microLookup()[0][0], 0x4445);
    EXPECT_EQ(FormatInformation::microLookup()[1][0], 0x4172);

    auto m0 = FormatInformation::decodeFormatInformation(0x5412, 0x5412, false);
    ASSERT_TRUE(m0);
    EXPECT_EQ(m0->getErrorCorrectionLevel().name(), "M");
    EXPECT_EQ(m0->getDataMask(), 0);
    auto l0 = FormatInformation::decodeFormatInformation(0x77C4, 0x77C4, false);
    ASSERT_TRUE(l0);
    EXPECT_EQ(l0->getErrorCorrectionLevel().name(), "L");
    EXPECT_EQ(l0->getDataMask(), 0);

    // Zero is row 0 with its mask 0x5412 taken off, so a symbol whose format word was written
    // without the mask must still read as level M, mask 0.
    auto unmasked = FormatInformation::decodeFormatInformation(0x0000, 0x0000, false);
    ASSERT_TRUE(unmasked);
    EXPECT_EQ(unmasked->getErrorCorrectionLevel().name(), "M");
    EXPECT_EQ(unmasked->getDataMask(), 0);

    // The first copy is hopeless, the second exact.
    int word = FormatInformation::qrLookup()[27][0];
    // Row 27 is binary 11011: the upper two bits, 11, stand for level Q and the lower three, 011,
    // for mask 3.
    auto second = FormatInformation::decodeFormatInformation(0x7FFF ^ 0x5412 ^ 0x1E0F, word, false);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->getErrorCorrectionLevel().name(), "Q");
    EXPECT_EQ(second->getDataMask(), 3);

    // 0x1101 sets bits 12, 8 and 0. Both copies get the same three errors, so neither can make up
    // for the other.
    auto threeWrong = FormatInformation::decodeFormatInformation(word ^ 0x1101, word ^ 0x1101, false);
    ASSERT_TRUE(threeWrong);
    EXPECT_EQ(threeWrong->getDataMask(), 3);

    auto a = FormatInformation::decodeFormatInformation(0x5412, 0x5412, false);
    // Two decodes of the same word give distinct objects that compare unequal; callers must
    // compare level and mask instead.
    EXPECT_FALSE(*a == *m0) << "equality is identity";
    EXPECT_TRUE(*a == *a);
}

TEST(FormatInformationTest, MicroWords)
{
    // In a Micro word the upper three data bits are the symbol number and the lower two the mask.
    // The decoder reports the mask as a reference for DataMask: Micro mask 3 becomes 7 here, and
    // mask 0 becomes 1 below.
    auto q = FormatInformation::decodeFormatInformation(0x3BBA);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->getErrorCorrectionLevel().bits(), 7);
    EXPECT_EQ(q->getErrorCorrectionLevel().name(), "Q");
    EXPECT_EQ(q->getErrorCorrectionLevel().ordinal(), 2);
    EXPECT_EQ(q->getDataMask(), 7);
    auto n = FormatInformation::decodeFormatInformation(0x4445);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->getErrorCorrectionLevel().name(), "N");
    EXPECT_EQ(n->getErrorCorrectionLevel().ordinal(), 0);
    EXPECT_EQ(n->getErrorCorrectionLevel().bits(), 0);
    EXPECT_EQ(n->getDataMask(), 1);
    const char* names[8] = {"N", "L", "M", "L", "M", "L", "M", "Q"};
    for (int s = 0; s < 8; ++s) {
        // Row s * 4 + 2 is symbol number s with Micro mask 2, reported as 6. XOR with 0x0402 turns
        // over two bits, which the decoder has to correct.
        auto info = FormatInformation::decodeFormatInformation(FormatInformation::microLookup()[s * 4 + 2][0] ^ 0x0402);
        ASSERT_TRUE(info) << s;
        EXPECT_EQ(info->getErrorCorrectionLevel().name(), names[s]);
        EXPECT_EQ(info->getDataMask(), 6);
    }
}

TEST(DataMaskTest, UnmaskingTwiceRestoresAndReferencesAreChecked)
{
    EXPECT_FALSE(DataMask::isValidReference(8));
    EXPECT_FALSE(DataMask::isValidReference(-1));
    EXPECT_TRUE(DataMask::isValidReference(7));
    BitMatrix grid(25);
    grid.setRegion(3, 4, 10, 7);
    std::string before = grid.description();
    for (int m = 0; m < 8; ++m) {
        const DataMask& mask = DataMask::forReference(m);
        // Unmasking is an XOR with the mask pattern, so a second pass undoes the first. The check
        // between the passes rules out a mask that changes nothing.
        mask.unmaskBitMatrix(grid, 25);
        EXPECT_NE(grid.description(), before);
        mask.unmaskBitMatrix(grid, 25);
        EXPECT_EQ(grid.description(), before);
    }
    // Row 1, column 3 of mask 4: (0 + 1) mod 2 = 1, not masked; row 2,
    // column 3: (1 + 1) mod 2 = 0, masked.
    EXPECT_FALSE(DataMask::forReference(4).isMasked(1, 3));
    EXPECT_TRUE(DataMask::forReference(4).isMasked(2, 3));
    // Mask 2 depends on the column alone, 3 mod 3 = 0, so it is masked; mask 1 depends on the row
    // alone, 1 mod 2 = 1, so it is not. The row is the first argument.
    EXPECT_TRUE(DataMask::forReference(2).isMasked(5, 3));
    EXPECT_FALSE(DataMask::forReference(1).isMasked(1, 0));
}

TEST(DataMaskTest, UnmaskingFlipsExactlyTheMaskedModulesOfTheSquare)
{
    // Square sizes around word edges and the largest symbol; a matrix wider
    // or taller than the square keeps everything outside it, and a square
    // larger than the matrix is cut to it.
    struct Case {
        int width, height, dimension;
    };
    const Case cases[] = {{21, 21, 21}, {32, 32, 32}, {33, 33, 33}, {97, 97, 97},
                          {177, 177, 177}, {70, 40, 37}, {40, 70, 64}};
    for (const Case& c : cases) {
        for (int m = 0; m < 8; ++m) {
            SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " square " << c.dimension << " mask " << m);
            BitMatrix grid(c.width, c.height);
            // The formula leaves a mixture of set and clear modules, so that flips in both
            // directions are seen.
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    if ((x * 7 + y * 13) % 5 < 2)
                        grid.set(x, y);
            const BitMatrix before(grid);
            // The side that may change is the smallest of the three: 37 for the 70x40 grid, and 40
            // for the 40x70 grid although 64 is asked for.
            const int square = std::min({c.width, c.height, c.dimension});
            const DataMask& mask = DataMask::forReference(m);
            mask.unmaskBitMatrix(grid, static_cast<std::size_t>(c.dimension));
            int wrong = 0;
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    // isMasked takes row then column, while get takes x then y; exchanging them
                    // would go unnoticed with masks that are symmetric in the two.
                    const bool flipped = x < square && y < square && mask.isMasked(y, x);
                    // The inner != acts as an XOR: the expected module is the old one, inverted
                    // where flipped is true.
                    wrong += grid.get(x, y) != (before.get(x, y) != flipped);
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST(BitMatrixParserTest, MirroringTransposesTheGridAndTwiceRestoresIt)
{
    // Sizes within one word, across word edges and the largest symbol.
    for (const int d : {21, 33, 65, 97, 177}) {
        SCOPED_TRACE(d);
        auto grid = MakeRef<BitMatrix>(d);
        // The pattern must not be symmetric, or a mirror that does nothing would pass. Module (3,
        // 0) gives 15 mod 7 = 1 and is set, while (0, 3) gives 27 mod 7 = 6 and is clear.
        for (int y = 0; y < d; ++y)
            for (int x = 0; x < d; ++x)
                if ((x * 5 + y * y * 3 + x * y) % 7 < 3)
                    grid->set(x, y);
        const BitMatrix before(*grid);
        VTRef<BitMatrixParser> parser = BitMatrixParser::createBitMatrixParser(grid, false, false);
        ASSERT_TRUE(parser);
        // The parser works on the caller's grid in place, which is why the original was copied
        // first.
        parser->mirror();
        int wrong = 0;
        for (int y = 0; y < d; ++y)
            for (int x = 0; x < d; ++x)
                wrong += grid->get(x, y) != before.get(y, x);
        EXPECT_EQ(wrong, 0);
        parser->mirror();
        EXPECT_EQ(grid->description(), before.description());
    }
}

TEST(DataBlockTest, Version5QDeinterleaves)
{
    // Each byte holds its own index, so a value found in a block tells where it came from; 134
    // entries fit in a byte without wrapping.
    VTArrayRef<std::uint8_t> raw(134);
    for (int i = 0; i < 134; ++i)
        raw[i] = static_cast<std::uint8_t>(i);
    auto blocks = DataBlock::getDataBlocks(raw, QRVersion::getVersionForNumber(5), ErrorCorrectionLevel::Q);
    ASSERT_EQ(blocks.size(), 4u);
    const int sizes[4] = {33, 33, 34, 34};
    const int data[4] = {15, 15, 16, 16};
    for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(blocks[static_cast<std::size_t>(b)]->getCodewords().size(), sizes[b]);
        EXPECT_EQ(blocks[static_cast<std::size_t>(b)]->getNumDataCodewords(), data[b]);
        // Data is dealt out in turn: codeword i of block b comes from 4 * i + b, so codeword 2 of
        // block 1 is raw[9].
        for (int i = 0; i < 15; ++i)
            EXPECT_EQ(blocks[static_cast<std::size_t>(b)]->getCodewords()[i], 4 * i + b);
        // Check codewords start at 62, after 60 shared data codewords and the two extra ones. The
        // last, i = 17 in block 3, is 62 + 68 + 3 = 133, the end of the array.
        for (int i = 0; i < 18; ++i)
            EXPECT_EQ(blocks[static_cast<std::size_t>(b)]->getCodewords()[data[b] + i], 62 + 4 * i + b);
    }
    // The short blocks have no sixteenth data codeword, so raw[60] and raw[61] go to the two long
    // blocks.
    EXPECT_EQ(blocks[2]->getCodewords()[15], 60);
    EXPECT_EQ(blocks[3]->getCodewords()[15], 61);

    // One codeword too few or too many gives an empty list, not a partial split; so does a level
    // that the version does not have.
    VTArrayRef<std::uint8_t> shortRaw(133);
    EXPECT_TRUE(DataBlock::getDataBlocks(shortRaw, QRVersion::getVersionForNumber(5), ErrorCorrectionLevel::Q).empty());
    VTArrayRef<std::uint8_t> longRaw(135);
    EXPECT_TRUE(DataBlock::getDataBlocks(longRaw, QRVersion::getVersionForNumber(5), ErrorCorrectionLevel::Q).empty());
    EXPECT_TRUE(DataBlock::getDataBlocks(raw, QRVersion::getVersionForNumber(1, true), ErrorCorrectionLevel::M).empty());
}

TEST(DataBlockTest, Model1LevelsKeepEachBlockTogether)
{
    // Model 1 stores the data codewords block after block, then the check
    // codewords block after block; the table's check value is the level's
    // total, divided evenly among its blocks.
    QRVersion* v5 = QRVersion::getVersionForNumber(5, false, true);
    EXPECT_EQ(v5->getTotalCodewords(), 134);
    VTArrayRef<std::uint8_t> raw(v5->getTotalCodewords());
    for (int i = 0; i < raw.size(); ++i)
        raw[i] = static_cast<std::uint8_t>(i);
    EXPECT_FALSE(DataBlock::getDataBlocks(raw, v5, ErrorCorrectionLevel::L).empty());
    auto blocks = DataBlock::getDataBlocks(raw, v5, ErrorCorrectionLevel::H);
    ASSERT_EQ(blocks.size(), 2u);
    for (int b = 0; b < 2; ++b) {
        VTArrayRef<std::uint8_t> codewords = blocks[static_cast<std::size_t>(b)]->getCodewords();
        // The level's 88 check codewords are shared by two blocks, 44 each, and 2 * (23 + 44) =
        // 134 uses up the symbol.
        ASSERT_EQ(codewords.size(), 23 + 44);
        EXPECT_EQ(blocks[static_cast<std::size_t>(b)]->getNumDataCodewords(), 23);
        EXPECT_EQ(codewords[0], 23 * b);
        EXPECT_EQ(codewords[22], 23 * b + 22);
        // Check codewords follow the 46 data codewords of both blocks, so block 1 starts its own
        // at 46 + 44 = 90 and ends at raw[133].
        EXPECT_EQ(codewords[23], 46 + 44 * b);
        EXPECT_EQ(codewords[66], 46 + 44 * b + 43);
    }
    VTArrayRef<std::uint8_t> shortRaw(133);
    EXPECT_TRUE(DataBlock::getDataBlocks(shortRaw, v5, ErrorCorrectionLevel::H).empty());

    // Three blocks of 24 + 46 leave two of the symbol's 212 codewords over.
    QRVersion* v7 = QRVersion::getVersionForNumber(7, false, true);
    VTArrayRef<std::uint8_t> raw7(v7->getTotalCodewords());
    // The input must still have the symbol's full length; the two codewords left over belong to no
    // block.
    EXPECT_EQ(DataBlock::getDataBlocks(raw7, v7, ErrorCorrectionLevel::H).size(), 3u);
}

// A grid of the dimension with both format copies of a Model 1 word.
VTRef<BitMatrix> model1Grid(int d, int word)
{
    VTRef<BitMatrix> grid(new BitMatrix(d));
    // Writes just the one bits, so the grid has to start out clear. Bits are placed from 14 down
    // to 0.
    auto setBit = [&](int x, int y, int bit) {
        if ((word >> bit) & 1)
            grid->set(x, y);
    };
    int bit = 14;
    // The first copy runs along row 8 to the corner and then up column 8. Index 6 is skipped both
    // ways because the timing lines cross there.
    for (int i = 0; i < 6; ++i)
        setBit(i, 8, bit--);
    setBit(7, 8, bit--);
    setBit(8, 8, bit--);
    setBit(8, 7, bit--);
    for (int j = 5; j >= 0; --j)
        setBit(8, j, bit--);
    bit = 14;
    // The second copy puts bits 14 to 8 in the bottom 7 modules of column 8 and bits 7 to 0 in the
    // last 8 of row 8. For d = 21 these are rows 20 to 14 and columns 13 to 20.
    for (int j = d - 1; j >= d - 7; --j)
        setBit(8, j, bit--);
    for (int i = d - 8; i < d; ++i)
        setBit(i, 8, bit--);
    return grid;
}

TEST(BitMatrixParserTest, LargeModel1VersionsReadTheCodewordsOfLevelL)
{
    // Level L, mask 0 of Model 1 versions 8 (49 modules, 256 codewords) and
    // 13 (69 modules: level L uses 540 of the 542 codewords it holds).
    for (int version : {8, 13}) {
        SCOPED_TRACE(version);
        QRVersion* v = QRVersion::getVersionForNumber(version, false, true);
        VTRef<BitMatrix> grid = model1Grid(v->getDimensionForVersion(), FormatInformation::model1Lookup()[8][0]);
        auto parser = zxing::qrcode::BitMatrixParser::createBitMatrixParser(grid, true, false);
        ASSERT_TRUE(parser);
        // The format has to be read before isQRM1 is asked, as the word found there tells Model 1
        // from Model 2.
        ASSERT_TRUE(parser->readFormatInformation());
        EXPECT_TRUE(parser->isQRM1());
        auto codewords = parser->readCodewords();
        ASSERT_TRUE(codewords);
        EXPECT_EQ(codewords.size(), v->getTotalCodewords());
        EXPECT_EQ(codewords.size(), version == 8 ? 256 : 540);
    }
}

TEST(BitMatrixParserTest, SizesAndModel1Codewords)
{
    // A side must be 1 more than a multiple of 4: 21 is, while 20 and 23 leave 0 and 3 and give an
    // empty reference.
    EXPECT_TRUE(zxing::qrcode::BitMatrixParser::createBitMatrixParser(VTRef<BitMatrix>(new BitMatrix(21)), false, false));
    EXPECT_FALSE(zxing::qrcode::BitMatrixParser::createBitMatrixParser(VTRef<BitMatrix>(new BitMatrix(20)), false, false));
    EXPECT_FALSE(zxing::qrcode::BitMatrixParser::createBitMatrixParser(VTRef<BitMatrix>(new BitMatrix(23)), false, false));

    // A Model 1 version 1 grid with its format words in place: 26 codewords.
    VTRef<BitMatrix> grid = model1Grid(21, FormatInformation::model1Lookup()[8][0]);  // level L, mask 0
    auto parser = zxing::qrcode::BitMatrixParser::createBitMatrixParser(grid, true, false);
    ASSERT_TRUE(parser);
    auto info = parser->readFormatInformation();
    ASSERT_TRUE(info);
    EXPECT_TRUE(parser->isQRM1());
    EXPECT_EQ(info->getErrorCorrectionLevel().name(), "L");
    // Reading the codewords unmasks the grid in place, so the copy is taken before it; remask must
    // then bring back the same modules.
    BitMatrix before(*grid);
    auto codewords = parser->readCodewords();
    ASSERT_TRUE(codewords);
    EXPECT_EQ(codewords.size(), 26);
    EXPECT_TRUE(parser->remask());
    EXPECT_EQ(grid->description(), before.description());
}

}  // namespace
