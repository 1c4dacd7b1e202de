/*
 * Runs the Data Matrix decoder end to end on symbols printed by two external programs, dmtxwrite
 * and zint. A message goes through one of them into a Grid of modules, may then be mirrored or
 * damaged, and ends in decode(), where a null result means the symbol was rejected. The text,
 * version, codeword count and flags that come back are compared with the message and with the
 * DMVersion table. Tests that must hit a chosen codeword first ask codewordModules which modules
 * carry it. Both programs must be installed for the tests to pass.
 */
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "testsupport/DmtxPreview.h"
#include "testsupport/ModuleGrids.h"
#include "testsupport/ScratchDirTest.h"
#include "testsupport/ShellTools.h"
#include "twod/datamatrix/BitMatrixParser.h"
#include "twod/datamatrix/DMVersion.h"
#include "twod/datamatrix/DataBlock.h"
#include "twod/datamatrix/Decoder.h"

using namespace zxing;
using namespace zxing::datamatrix;
using symboltools::Grid;
using veltrosan::VTRef;

namespace {

// dmtxGrid needs the fixture because its message file lives in m_dir; the other helpers are static
// and keep nothing between calls.
class DataMatrixDecoderTest : public symboltools::ScratchDirTest {
protected:
    // dmtxwrite's module grid for a message in one encodation and size.
    Grid dmtxGrid(const std::string& message, char scheme, const std::string& size, bool* ok)
    {
        const std::string path = m_dir + "/message.bin";
        // Going through a file lets bytes such as 0x00 or a quote reach dmtxwrite untouched by the
        // shell. The temporary stream closes at the end of this statement, so the bytes are
        // written out before the command below reads them. Each call overwrites the same file.
        std::ofstream(path, std::ios::binary) << message;
        const std::string preview =
            symboltools::run("dmtxwrite -p -e " + std::string(1, scheme) + " -s " + size + " " + path, ok);
        // When the command fails the grid may be empty, so callers assert ok before they index it.
        return symboltools::parseDmtxPreview(preview);
    }

    // zint's grid; the row count and the table pick the width.
    static Grid zintGrid(const std::string& options, const std::string& data)
    {
        const std::string dump = symboltools::run("zint -b 71 --dump " + options + " -d " + symboltools::shellQuote(data));
        const int rows = static_cast<int>(symboltools::lines(dump).size());
        const int bits = symboltools::dumpRowBits(dump);
        // A dumped row is filled up to whole hex digits, so it can be up to three bits wider than
        // the symbol. An 8x18 symbol dumps 5 digits, or 20 bits, and the entry with 8 rows and
        // more than 16 but at most 20 columns gives 18. If no entry matches, width stays 0 and
        // parseZintDump takes the row count instead.
        int width = 0;
        for (const auto& v : DMVersion::getVersions())
            if (v->getSymbolSizeRows() == rows && v->getSymbolSizeColumns() <= bits &&
                v->getSymbolSizeColumns() > bits - 4)
                width = v->getSymbolSizeColumns();
        return symboltools::parseZintDump(dump, width);
    }

    // The grid as its mirror image arrives: reflected about the
    // anti-diagonal, so a rows x columns symbol becomes rows wide.
    static Grid mirror(const Grid& grid)
    {
        const std::size_t rows = grid.size(), columns = grid[0].size();
        Grid out(columns, std::vector<bool>(rows));
        // The bottom left and top right corners stay in place while the other two swap, so the
        // left column becomes the bottom row. An 8x18 grid comes out with 18 rows of 8.
        for (std::size_t y = 0; y < columns; ++y)
            for (std::size_t x = 0; x < rows; ++x)
                out[y][x] = grid[rows - 1 - x][columns - 1 - y];
        return out;
    }

    static VTRef<DecoderResult> decode(const Grid& grid, int mode = MM_BOTH)
    {
        // A new decoder and a new bit matrix per call keep one attempt from influencing the next,
        // and the caller's grid is left as it was.
        Decoder decoder(mode);
        return decoder.decode(symboltools::toBitMatrix(grid));
    }
};

// A message of a given length over an alphabet, deterministic per seed.
std::string makeMessage(const std::string& alphabet, int length, unsigned seed)
{
    // The output of mt19937 is fixed by the C++ standard, and the plain modulo below keeps the
    // choice of characters the same on every library, which a standard distribution would not
    // promise.
    std::mt19937 random(seed);
    std::string text;
    for (int i = 0; i < length; ++i)
        text += alphabet[random() % alphabet.size()];
    return text;
}

// The flag is the letter handed to dmtxwrite -e. The length function estimates low, leaving room
// for latches and for characters that cost more than one codeword, and may return zero or less for
// the smallest symbols.
struct Scheme {
    char flag;
    std::string alphabet;
    // Characters that fit in a symbol of this many data codewords.
    int (*length)(int dataCodewords);
};

// The ASCII row divides by three because its bytes above 0x7f take two codewords each. The last
// alphabet needs its explicit length of 9, since it starts with a zero byte that would otherwise
// end the string.
const Scheme kSchemes[] = {
    {'a', "Ab1c2D 34e%56\xe9\x80", [](int data) { return data / 3; }},
    {'c', "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ", [](int data) { return data - 2; }},
    {'t', "abcdefghijklmnopqrstuvwxyz0123456789 ", [](int data) { return data - 2; }},
    {'x', "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 *>\r", [](int data) { return data - 3; }},
    {'e', "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .:/-", [](int data) { return data - 3; }},
    {'8', std::string("\x00\x01\xff\x7f\x80 aZ\xe9", 9), [](int data) { return data - 4; }},
};

}  // namespace

TEST_F(DataMatrixDecoderTest, EveryEncodationInEverySquareAndRectangularSize)
{
    for (int number = 1; number <= 30; ++number) {
        // Version numbers start at 1 and the table at index 0.
        VTRef<DMVersion> version = DMVersion::getVersions()[static_cast<std::size_t>(number - 1)];
        // Blocks come in groups that may differ in size, so the sum runs over groups: 144x144 has
        // 8 blocks of 156 and 2 of 155 data codewords, 1558 in all.
        int data = 0;
        for (const auto& group : version->getECBlocks()->getECBlocks())
            data += group->getCount() * group->getDataCodewords();
        const std::string size =
            std::to_string(version->getSymbolSizeRows()) + "x" + std::to_string(version->getSymbolSizeColumns());
        for (const Scheme& scheme : kSchemes) {
            // Large sizes take a bounded message; their placement is what matters.
            const int length = std::min(scheme.length(data), 200);
            // The lower bound of 1 matters for 10x10, where 3 data codewords give the last scheme
            // a length of 3 - 4 = -1. Mixing version and flag into the seed varies the message,
            // and a failure repeats with the same text.
            const std::string message = makeMessage(scheme.alphabet, std::max(length, 1), number * 31u + scheme.flag);
            bool ok = false;
            Grid grid = dmtxGrid(message, scheme.flag, size, &ok);
            ASSERT_TRUE(ok) << size << " " << scheme.flag;
            ASSERT_EQ(grid.size(), static_cast<std::size_t>(version->getSymbolSizeRows())) << size;
            // MM_NORMAL rules out a success that came only from the mirrored reading.
            VTRef<DecoderResult> result = decode(grid, MM_NORMAL);
            ASSERT_TRUE(result) << size << " scheme " << scheme.flag;
            EXPECT_EQ(result->getText(), message) << size << " scheme " << scheme.flag;
            // The count covers data and check codewords together.
            EXPECT_EQ(result->getCodewordsNum(), version->getTotalCodewords());
            EXPECT_FALSE(result->getIsMirrored());
            VTRef<DMVersion> reported = result->getDataMatrixVersion<DMVersion>();
            ASSERT_TRUE(reported);
            EXPECT_EQ(reported->getVersionNumber(), number);
        }
    }
}

TEST_F(DataMatrixDecoderTest, DmreSizesFromZint)
{
    for (int number = 31; number <= 48; ++number) {
        const std::string message = makeMessage("ABCDEFGH012345 abc", 12, static_cast<unsigned>(number));
        Grid grid = zintGrid("--dmre --vers=" + std::to_string(number), message);
        VTRef<DMVersion> version = DMVersion::getVersions()[static_cast<std::size_t>(number - 1)];
        ASSERT_EQ(grid.size(), static_cast<std::size_t>(version->getSymbolSizeRows())) << number;
        // This also catches a failed width lookup in zintGrid: the fallback to the row count would
        // give a square grid, which does not fit these rectangular sizes.
        ASSERT_EQ(grid[0].size(), static_cast<std::size_t>(version->getSymbolSizeColumns())) << number;
        VTRef<DecoderResult> result = decode(grid);
        ASSERT_TRUE(result) << number;
        EXPECT_EQ(result->getText(), message);
        EXPECT_EQ(result->getDataMatrixVersion()->getVersionNumber(), number);
    }
}

TEST_F(DataMatrixDecoderTest, MirrorModes)
{
    bool ok = false;
    const std::string message = "MIR12";
    // The rectangles matter here because their mirror image swaps rows and columns: 8x18 arrives
    // as 18x8, which the size table does not contain.
    for (const std::string size : {"16x16", "8x18", "12x36"}) {
        Grid printed = dmtxGrid(message, 'a', size, &ok);
        ASSERT_TRUE(ok);
        Grid mirrored = mirror(printed);

        VTRef<DecoderResult> both = decode(mirrored, MM_BOTH);
        ASSERT_TRUE(both) << size;
        EXPECT_EQ(both->getText(), message);
        EXPECT_TRUE(both->getIsMirrored());

        VTRef<DecoderResult> only = decode(mirrored, MM_MIRROR);
        ASSERT_TRUE(only) << size;
        EXPECT_TRUE(only->getIsMirrored());

        // Each single mode must reject the other orientation; otherwise the mirrored flag checked
        // above would prove little.
        EXPECT_FALSE(decode(mirrored, MM_NORMAL)) << size;
        EXPECT_FALSE(decode(printed, MM_MIRROR)) << size;
    }
}

TEST_F(DataMatrixDecoderTest, LargestSymbolCorrectsErrorsInEveryBlock)
{
    bool ok = false;
    // These characters cost at most one ASCII codeword each, so 1500 of them fit the 1558 data
    // codewords.
    const std::string message = makeMessage("0123456789ABCDEFabcdef", 1500, 7);
    Grid grid = dmtxGrid(message, 'a', "144x144", &ok);
    ASSERT_TRUE(ok);
    // Damage a band of data modules; each of the ten blocks gets a few errors.
    for (int x = 1; x < 60; x += 2)
        grid[5][static_cast<std::size_t>(x)] = !grid[5][static_cast<std::size_t>(x)];
    // The loop flips 30 modules, so at most 30 codewords are wrong. Each block has 62 check
    // codewords and can repair 31, so the symbol stays decodable however the damage is spread.
    VTRef<DecoderResult> result = decode(grid, MM_NORMAL);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getText(), message);
    EXPECT_EQ(result->getCodewordsNum(), 2178);
    EXPECT_GT(result->getErrorsCorrected(), 0);
}

TEST_F(DataMatrixDecoderTest, TooManyErrorsFail)
{
    bool ok = false;
    Grid grid = dmtxGrid("DAM", 'a', "12x12", &ok);
    ASSERT_TRUE(ok);
    // Flips the left half of the 10x10 data area, 50 modules, and leaves the border intact so that
    // the failure comes from error correction. At 8 modules a codeword this reaches at least six
    // of the 12 codewords, while the 7 check codewords can repair only three.
    for (std::size_t y = 1; y < 11; ++y)
        for (std::size_t x = 1; x < 6; ++x)
            grid[y][x] = !grid[y][x];
    EXPECT_FALSE(decode(grid, MM_BOTH));
}

TEST_F(DataMatrixDecoderTest, GS1AndEciFromZint)
{
    VTRef<DecoderResult> gs1 = decode(zintGrid("--gs1", "[01]09501101530003[17]201231[10]AB12[21]XYZ"));
    ASSERT_TRUE(gs1);
    // The leading FNC1 is told by the symbology identifier, not by the text.
    EXPECT_EQ(gs1->getText(), "0109501101530003" "17201231" "10AB12\x1d" "21XYZ");
    EXPECT_EQ(gs1->getSymbologyIdentifier(), "]d2");

    struct Case {
        int eci;
        std::string utf8;
        std::string bytes;
    };
    // zint receives UTF-8 and stores the message in the character set of the ECI, while the
    // decoder hands back the stored bytes without converting them. Under ECI 3 the two bytes c3 a9
    // therefore return as the single byte e9, and under ECI 26 the text is unchanged.
    const Case cases[] = {
        {3, "caf\xc3\xa9 \xc3\x85", "caf\xe9 \xc5"},
        {26, "\xe2\x82\xac 5", "\xe2\x82\xac 5"},
        {7, "\xd0\x96", "\xb6"},
        {899, "AB", "AB"},
    };
    for (const Case& c : cases) {
        VTRef<DecoderResult> result = decode(zintGrid("--eci=" + std::to_string(c.eci), c.utf8));
        ASSERT_TRUE(result) << c.eci;
        EXPECT_EQ(result->getText(), c.bytes) << c.eci;
        const DecoderResult* eci = result.get();
        EXPECT_EQ(eci->getECI(), c.eci);
        ASSERT_EQ(eci->getECIDesignators().size(), 1u);
        // The designator precedes the first character, hence offset 0.
        EXPECT_EQ(eci->getECIDesignators()[0].textOffset, 0);
    }
}

TEST_F(DataMatrixDecoderTest, StructuredAppendFromZint)
{
    VTRef<DecoderResult> result = decode(zintGrid("--structapp=2,3,1001", "PART TWO"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getText(), "PART TWO");
    EXPECT_TRUE(result->getStructuredAppend());
    // Position 2 of 3 in the high and low nibble.
    EXPECT_EQ(result->getStructuredAppendSequenceNumber(), (1 << 4) | 2);
    EXPECT_GE(result->getStructuredAppendParity(), 0);
    const zxing::StructuredAppend& info = result->getStructuredAppendInfo();
    // The index is zero-based but the count is the real total, unlike the low nibble above.
    EXPECT_EQ(info.index, 1);
    EXPECT_EQ(info.count, 3);
    EXPECT_EQ(info.id, std::to_string(result->getStructuredAppendParity()));
    EXPECT_EQ(result->getSymbologyIdentifier(), "]d1");
}

namespace {
// Where each codeword bit of a printed grid lives: found by reading grids
// whose modules spell out bit b of their own index.
std::vector<std::pair<int, int>> codewordModules(int rows, int columns)
{
    // The dimensions must be a size in the table, with rows first, because the lookup returns null
    // for others.
    const int total = DMVersion::getVersionForDimensions(rows, columns)->getTotalCodewords();
    std::vector<int> index(static_cast<std::size_t>(total) * 8, 0);
    // Each pass recovers one binary digit of all module indices at once, so 144x144 with its 20736
    // modules needs only 15 passes. In a 10x10 grid module 37 is dark in passes 0, 2 and 5, and
    // the codeword bit read from it collects 1 + 4 + 32 = 37, which is column 7 of row 3.
    for (int b = 0; (1 << b) < rows * columns; ++b) {
        VTRef<BitMatrix> grid(new BitMatrix(columns, rows));
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x)
                if (((y * columns + x) >> b) & 1)
                    grid->set(x, y);
        // These grids have no finder border, so the method relies on the parser picking modules
        // purely by position.
        BitMatrixParser parser(grid);
        veltrosan::VTArrayRef<std::uint8_t> codewords = parser.readCodewords();
        for (int j = 0; j < total; ++j)
            for (int t = 0; t < 8; ++t)
                if ((codewords[j] >> (7 - t)) & 1)
                    index[static_cast<std::size_t>(j * 8 + t)] |= 1 << b;
    }
    std::vector<std::pair<int, int>> modules;
    // Entry j * 8 + t belongs to codeword j, with t = 0 its most significant bit. Pairs are
    // (column, row), so callers index a Grid with second before first.
    for (int m : index)
        modules.emplace_back(m % columns, m / columns);
    return modules;
}
}  // namespace

TEST_F(DataMatrixDecoderTest, LargestSymbolWithRotatedCheckBlocksUsesAlternativePairing)
{
    bool ok = false;
    const std::string message = makeMessage("ABCDEFGHIJ0123456789abcdef", 1200, 11);
    Grid grid = dmtxGrid(message, 'a', "144x144", &ok);
    ASSERT_TRUE(ok);
    VTRef<BitMatrix> bits = symboltools::toBitMatrix(grid);
    BitMatrixParser parser(bits);
    veltrosan::VTArrayRef<std::uint8_t> raw = parser.readCodewords();
    ASSERT_EQ(raw.size(), 2178);
    VTRef<DMVersion> version = DMVersion::getVersionForDimensions(144, 144);
    // The blocks are taken from the symbol as printed, before any module is rewritten, so the loop
    // below can overwrite check codewords without losing values it still needs.
    std::vector<VTRef<DataBlock>> blocks = DataBlock::getDataBlocks(raw, version.get());
    ASSERT_EQ(blocks.size(), 10u);

    // Check codeword k of block j is sent where block j + 2's would be.
    std::vector<std::pair<int, int>> modules = codewordModules(144, 144);
    for (int k = 0; k < 62; ++k)
        for (int j = 0; j < 10; ++j) {
            // Adding 8 modulo 10 steps back by two: slot 0 receives block 8, slot 1 block 9 and
            // slot 2 block 0.
            const int from = (j + 8) % 10;
            const VTRef<DataBlock>& block = blocks[static_cast<std::size_t>(from)];
            // Check codewords start after the block's own data, at 156 in blocks 0 to 7 and at 155
            // in blocks 8 and 9.
            const int value = block->getCodewords()[block->getNumDataCodewords() + k];
            // The 1558 data codewords come first, then 62 rounds of 10 check codewords, ending at
            // 2177.
            const int position = 1558 + 10 * k + j;
            for (int t = 0; t < 8; ++t) {
                const auto& m = modules[static_cast<std::size_t>(position * 8 + t)];
                grid[static_cast<std::size_t>(m.second)][static_cast<std::size_t>(m.first)] = ((value >> (7 - t)) & 1) != 0;
            }
        }
    // One error in the data of blocks 0 and 5.
    for (int position : {0, 5}) {
        const auto& m = modules[static_cast<std::size_t>(position * 8)];
        grid[static_cast<std::size_t>(m.second)][static_cast<std::size_t>(m.first)] =
            !grid[static_cast<std::size_t>(m.second)][static_cast<std::size_t>(m.first)];
    }
    VTRef<DecoderResult> result = decode(grid, MM_NORMAL);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getText(), message);
    // Exactly two shows that the alternative pairing itself costs no corrections; only the flipped
    // codewords count.
    EXPECT_EQ(result->getErrorsCorrected(), 2);
}

TEST_F(DataMatrixDecoderTest, PngImagesSampledAtModuleCentres)
{
    struct Case {
        char scheme;
        std::string size;
        std::string message;
    };
    const Case cases[] = {
        {'a', "24x24", "PNG image 2024-06-01"}, {'c', "12x36", "C40 FROM PNG"}, {'8', "32x32", "bytes \x01\xfe"}};
    for (const Case& c : cases) {
        const std::string message = m_dir + "/png.bin";
        const std::string image = m_dir + "/symbol.png";
        std::ofstream(message, std::ios::binary) << c.message;
        bool ok = false;
        // Three pixels per module after a two-pixel margin.
        symboltools::run("dmtxwrite -d 3 -m 2 -e " + std::string(1, c.scheme) + " -s " + c.size + " -o " + image +
                             " " + message,
                         &ok);
        ASSERT_TRUE(ok) << c.size;
        // Grayscale loading yields one 8-bit channel, which the unsigned char access below depends
        // on.
        cv::Mat pixels = cv::imread(image, cv::IMREAD_GRAYSCALE);
        ASSERT_FALSE(pixels.empty()) << image;
        // Undoes the margin and the scale: a 24-module side is 3 * 24 + 4 = 76 pixels, and (76 -
        // 4) / 3 = 24.
        const int rows = (pixels.rows - 4) / 3, columns = (pixels.cols - 4) / 3;
        Grid grid(static_cast<std::size_t>(rows), std::vector<bool>(static_cast<std::size_t>(columns)));
        // The extra 1 picks the middle of the three pixels, away from module edges; the first
        // centre is at pixel 3. Values below 128 count as dark.
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x)
                grid[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] =
                    pixels.at<unsigned char>(2 + 3 * y + 1, 2 + 3 * x + 1) < 128;
        VTRef<DecoderResult> result = decode(grid);
        ASSERT_TRUE(result) << c.size;
        EXPECT_EQ(result->getText(), c.message);
    }
}

TEST_F(DataMatrixDecoderTest, FailureAfterTheFirstBlockIsFinal)
{
    bool ok = false;
    const std::string message = makeMessage("ABCDEFGHIJ0123456789", 150, 5);
    Grid grid = dmtxGrid(message, 'a', "52x52", &ok);
    ASSERT_TRUE(ok);
    // Block 1 holds the odd codewords; 25 errors are beyond its 21.
    std::vector<std::pair<int, int>> modules = codewordModules(52, 52);
    for (int codeword = 1; codeword < 51; codeword += 2) {
        // One flipped bit is enough, since correction counts wrong codewords and not wrong bits.
        const auto& m = modules[static_cast<std::size_t>(codeword * 8)];
        grid[static_cast<std::size_t>(m.second)][static_cast<std::size_t>(m.first)] =
            !grid[static_cast<std::size_t>(m.second)][static_cast<std::size_t>(m.first)];
    }
    // Block 0 is undamaged and corrects, yet no partial text may come back. With MM_BOTH the
    // mirrored attempt has to fail as well.
    EXPECT_FALSE(decode(grid, MM_BOTH));
    EXPECT_FALSE(decode(grid, MM_NORMAL));

    // Within capacity both blocks correct and their errors add up.
    Grid fixable = dmtxGrid(message, 'a', "52x52", &ok);
    // The positions depend on the size alone, so they also hold for this newly printed grid.
    // Codeword 0 is in block 0, while 1 and 3 are in block 1.
    for (int codeword : {0, 1, 3}) {
        const auto& m = modules[static_cast<std::size_t>(codeword * 8)];
        fixable[static_cast<std::size_t>(m.second)][static_cast<std::size_t>(m.first)] =
            !fixable[static_cast<std::size_t>(m.second)][static_cast<std::size_t>(m.first)];
    }
    VTRef<DecoderResult> result = decode(fixable, MM_BOTH);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getText(), message);
    EXPECT_EQ(result->getErrorsCorrected(), 3);
    EXPECT_FALSE(result->getIsMirrored());
}
