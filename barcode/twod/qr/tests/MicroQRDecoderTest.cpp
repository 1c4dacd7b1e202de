/*
 * Runs the Micro QR decoder on whole symbols made by qrencode and zint, then on damaged, mirrored,
 * cropped and wrongly sized grids. The tests check both sides: good symbols must return their text
 * and metadata, and doubtful ones must give null rather than a wrong number. The last test needs
 * no encoder and checks the limit on symbol numbers directly.
 */
#include <string>

#include <gtest/gtest.h>

#include "SymbolGrids.h"
#include "twod/qr/MicroQRBitMatrixParser.h"
#include "twod/qr/MicroQRDecoder.h"

namespace {

using namespace symbolgrids;
using veltrosan::VTRef;
using zxing::BitMatrix;
using zxing::DecoderResult;
using zxing::qrcode::MicroQRDecoder;

class MicroQRDecoderTest : public symboltools::ScratchDirTest {};

// expectedLevel is separate from level because M1 has no correction level: it is requested as "L"
// but reported as "N".
struct MicroCase {
    int version;
    const char* level;
    const char* options;  // extra qrencode options
    std::string data;
    const char* expectedLevel;
};

TEST_F(MicroQRDecoderTest, QrencodeSymbolsM1ToM4Decode)
{
    const MicroCase cases[] = {
        {1, "L", "", "12345", "N"},
        {2, "L", "", "1234567890", "L"},
        {2, "M", "", "AB-12", "M"},
        {3, "L", "", "HELLO 12", "L"},
        {3, "M", "-8", "abcdef", "M"},
        {3, "L", "", "0123456789012345678", "L"},
        {4, "L", "-8", "micro qr m4", "L"},
        {4, "M", "", "MICRO QR 4 M", "M"},
        {4, "Q", "", "QUARTILE", "Q"},
        {4, "L", "-k", "\x93\xfa\x96\x7b\x8c\xea", "L"},
    };
    for (const MicroCase& c : cases) {
        SCOPED_TRACE(std::string("M") + std::to_string(c.version) + "-" + c.level + " " + c.data);
        std::string options = std::string("-M -v ") + std::to_string(c.version) + " -l " + c.level + " " + c.options;
        VTRef<BitMatrix> grid = qrencodeGrid(m_dir, c.data, options);
        ASSERT_TRUE(grid);
        ASSERT_EQ(grid->getWidth(), static_cast<std::size_t>(9 + 2 * c.version));
        // The copy lets the test check that decoding leaves the caller's grid unchanged.
        BitMatrix before(*grid);
        MicroQRDecoder decoder(zxing::MM_NORMAL);
        VTRef<DecoderResult> result = decoder.decode(grid);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->getText(), c.data);
        EXPECT_EQ(result->getECLevel(), c.expectedLevel);
        EXPECT_EQ(result->getErrorsCorrected(), 0);
        EXPECT_EQ(result->getStructuredAppendParity(), -1);
        EXPECT_EQ(result->getStructuredAppendSequenceNumber(), -1);
        EXPECT_EQ(result->getSymbologyIdentifier(), "]Q1");
        EXPECT_TRUE(sameGrid(*grid, before));
    }
}

TEST_F(MicroQRDecoderTest, ZintMicroQRDecodes)
{
    for (const std::string data : {"12345", "MICROQR", "Micro QR zint", "0123456789ABCDEF"}) {
        SCOPED_TRACE(data);
        VTRef<BitMatrix> grid = zintGrid(m_dir, data, "-b 97");
        ASSERT_TRUE(grid);
        VTRef<DecoderResult> result;
        // Both orientations are allowed here, so an upright symbol must also be reported as not
        // mirrored.
        MicroQRDecode(result, zxing::MM_BOTH, false, grid);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->getText(), data);
        EXPECT_FALSE(result->getIsMirrored());
    }
}

TEST_F(MicroQRDecoderTest, OneDamagedCodewordIsCorrectedExceptInM1)
{
    // M3-L ends its data with a four-bit codeword; one real error is
    // correctable only when that codeword is read the way its check
    // codewords were computed. M1 ends the same way, but its two check
    // codewords only detect errors: a damaged M1 is refused, not corrected.
    struct Damage {
        const char* options;
        std::string data;
        int x, y;
        bool corrected;
    };
    for (const Damage& d : {Damage{"-M -v 1", "12345", 10, 10, false}, Damage{"-M -v 1", "98765", 9, 3, false},
                            Damage{"-M -v 3 -l L", "0123456789012345678", 14, 5, true}}) {
        SCOPED_TRACE(d.options);
        VTRef<BitMatrix> grid = qrencodeGrid(m_dir, d.data, d.options);
        ASSERT_TRUE(grid);
        // One flipped module damages a single codeword.
        grid->flip(d.x, d.y);
        MicroQRDecoder decoder(zxing::MM_NORMAL);
        VTRef<DecoderResult> result = decoder.decode(grid);
        if (!d.corrected) {
            EXPECT_FALSE(result);
            continue;
        }
        ASSERT_TRUE(result);
        EXPECT_EQ(result->getText(), d.data);
        // The count shows that the error was really corrected and that the flip did not land on an
        // unused module.
        EXPECT_EQ(result->getErrorsCorrected(), 1);
    }
}

TEST_F(MicroQRDecoderTest, TwoDamagedModulesOfAnM1AreNotReadAsAnotherNumber)
{
    // Each pair changes two of the five codewords so that the second check
    // sum still holds; such a block locates no error at all and once went
    // through as it was read.
    struct Damage {
        int x1, y1, x2, y2;
        const char* misread;
    };
    VTRef<BitMatrix> symbol = qrencodeGrid(m_dir, "73", "-M -v 1");
    ASSERT_TRUE(symbol);
    // Here misread only labels a failure; the assertion is that no result comes back at all.
    for (const Damage& d : {Damage{9, 1, 9, 8, "89"}, Damage{9, 1, 10, 4, "7300"}, Damage{10, 2, 9, 6, "72"},
                            Damage{9, 2, 9, 9, "09"}}) {
        SCOPED_TRACE(d.misread);
        // A fresh copy for each pair keeps the flips from adding up.
        VTRef<BitMatrix> grid(new BitMatrix(*symbol));
        grid->flip(d.x1, d.y1);
        grid->flip(d.x2, d.y2);
        MicroQRDecoder decoder(zxing::MM_NORMAL);
        EXPECT_FALSE(decoder.decode(grid));
    }
}

TEST_F(MicroQRDecoderTest, MirroredSymbolsFollowTheMirrorMode)
{
    VTRef<BitMatrix> upright = qrencodeGrid(m_dir, "MIRROR", "-M -v 2 -l L");
    ASSERT_TRUE(upright);
    // Swapping rows and columns keeps the single finder in the top left corner, so only the format
    // and data modules show that the symbol is mirrored.
    VTRef<BitMatrix> mirror = transposed(*upright);

    MicroQRDecoder normal(zxing::MM_NORMAL);
    EXPECT_FALSE(normal.decode(VTRef<BitMatrix>(new BitMatrix(*mirror))));
    MicroQRDecoder mirrorOnly(zxing::MM_MIRROR);
    VTRef<DecoderResult> a = mirrorOnly.decode(VTRef<BitMatrix>(new BitMatrix(*mirror)));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->getText(), "MIRROR");
    EXPECT_TRUE(a->getIsMirrored());
    // Mirror-only mode must refuse an upright symbol, just as normal mode refuses a mirrored one
    // above.
    EXPECT_FALSE(mirrorOnly.decode(VTRef<BitMatrix>(new BitMatrix(*upright))));

    VTRef<DecoderResult> b;
    MicroQRDecode(b, zxing::MM_BOTH, false, VTRef<BitMatrix>(new BitMatrix(*mirror)));
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->getIsMirrored());
    VTRef<DecoderResult> whole;
    // The same mirrored grid that decoded with false must give no result with true as the third
    // argument.
    MicroQRDecode(whole, zxing::MM_BOTH, true, VTRef<BitMatrix>(new BitMatrix(*mirror)));
    EXPECT_FALSE(whole);
}

TEST_F(MicroQRDecoderTest, WrongSizesAndSymbolNumbersAreRefused)
{
    // Valid sizes are 11, 13, 15 and 17. The list covers even sizes, odd ones just outside the
    // range, and 21, the smallest full-size symbol.
    for (int dimension : {9, 10, 12, 16, 19, 21}) {
        MicroQRDecoder decoder(zxing::MM_BOTH);
        EXPECT_FALSE(decoder.decode(VTRef<BitMatrix>(new BitMatrix(dimension)))) << dimension;
    }
    // Each side is a valid Micro size on its own, so it is the unequal sides that must be refused.
    EXPECT_FALSE(zxing::qrcode::MicroQRBitMatrixParser::createBitMatrixParser(VTRef<BitMatrix>(new BitMatrix(13, 11))));

    // An M3-L symbol cut down to the M2 size carries a symbol number (3)
    // too large for the grid.
    VTRef<BitMatrix> m3 = qrencodeGrid(m_dir, "12345", "-M -v 3 -l L");
    ASSERT_TRUE(m3);
    VTRef<BitMatrix> cut(new BitMatrix(13));
    // Keeps the top left corner with its finder and format bits, so the grid looks like an M2
    // while its format still names M3-L.
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 13; ++x)
            if (m3->get(x, y))
                cut->set(x, y);
    MicroQRDecoder decoder(zxing::MM_NORMAL);
    EXPECT_FALSE(decoder.decode(cut));
}

}  // namespace

namespace {

TEST(MicroQRVersionCheckTest, SymbolNumbersUpToTheGridsOwn)
{
    using zxing::qrcode::ErrorCorrectionLevel;
    using zxing::qrcode::QRVersion;
    // Highest symbol number for each size: M1 has 0, M2 adds 1 and 2, M3 adds 3 and 4, and M4 adds
    // 5 to 7.
    const int largest[4] = {0, 2, 4, 7};
    for (int m = 1; m <= 4; ++m) {
        QRVersion* version = QRVersion::getVersionForNumber(m, true);
        for (int s = 0; s < 8; ++s) {
            // The second argument carries the symbol number. Only the upper limit counts: 3 is
            // refused for M2, whose limit is 2, but accepted for M3 and M4, and 0 is accepted for
            // all four.
            ErrorCorrectionLevel level(0, s, "L");
            EXPECT_EQ(zxing::qrcode::checkVersionAndECLevel(level, *version), s <= largest[m - 1]) << m << " " << s;
        }
    }
}

}  // namespace
