/*
 * Decodes QR symbols made by zint and checks what the decoder reports beside the text: ECI
 * designators, symbology identifiers, GS1 separators and structured append fields. Most cases go
 * through the fixture's decodeZint, which draws the symbol in the scratch directory and decodes
 * it. The ECI refusal test calls the two steps itself, so that a failure to draw is not taken for
 * a refusal.
 */
#include <string>

#include <gtest/gtest.h>

#include "SymbolGrids.h"
#include "twod/qr/Decoder.h"

namespace {

using namespace symbolgrids;
using veltrosan::VTRef;
using zxing::BitMatrix;
using zxing::DecoderResult;
using zxing::qrcode::Decoder;

class ZintQRTest : public symboltools::ScratchDirTest {
protected:
    // An empty reference means either that zint gave no grid or that decoding failed; the tests
    // assert on it before they use the result.
    VTRef<DecoderResult> decodeZint(const std::string& data, const std::string& options)
    {
        VTRef<BitMatrix> grid = zintGrid(m_dir, data, "-b 58 " + options);
        if (!grid)
            return VTRef<DecoderResult>();
        Decoder decoder(zxing::MM_BOTH, false);
        return decoder.decode(grid, false);
    }
};

TEST_F(ZintQRTest, EciDesignatorsAreValidatedAndTheBytesKept)
{
    struct EciCase {
        const char* options;
        std::string input;     // UTF-8, as zint takes it
        std::string expected;  // the symbol's bytes
        int eci;
    };
    // The text keeps the symbol's bytes unconverted. Under ECI 3, ISO 8859-1, the UTF-8 pair c3 bc
    // is stored as the single byte fc; ECI 7, ISO 8859-5, turns d0 9f into bf. The literals are
    // split before the e because it would otherwise be read as another hex digit.
    const EciCase cases[] = {
        {"--eci=26", "Gr\xc3\xbc\xc3\x9f" "e", "Gr\xc3\xbc\xc3\x9f" "e", 26},
        {"--eci=3", "Gr\xc3\xbc\xc3\x9f" "e", "Gr\xfc\xdf" "e", 3},
        {"--eci=7", "\xd0\x9f\xd1\x80\xd0\xb8", "\xbf\xe0\xd8", 7},
    };
    for (const EciCase& c : cases) {
        SCOPED_TRACE(c.options);
        VTRef<DecoderResult> result = decodeZint(c.input, c.options);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->getText(), c.expected);
        ASSERT_GE(result->getByteSegments().size(), 1);
        EXPECT_EQ(result->getECI(), c.eci);
        ASSERT_EQ(result->getECIDesignators().size(), 1u);
        EXPECT_EQ(result->getECIDesignators()[0].textOffset, 0);
    }
}

TEST_F(ZintQRTest, EciWithoutCharacterSetIsRefusedExceptBinary)
{
    Decoder decoder(zxing::MM_NORMAL, false);
    VTRef<BitMatrix> unassigned = zintGrid(m_dir, "ABC", "-b 58 --eci=900 --binary");
    ASSERT_TRUE(unassigned);
    EXPECT_FALSE(decoder.decode(unassigned, false));

    // 899 is binary data, taken and recorded as every symbology does.
    VTRef<BitMatrix> binary = zintGrid(m_dir, std::string("A\x00\xff", 3), "-b 58 --eci=899 --binary");
    ASSERT_TRUE(binary);
    VTRef<DecoderResult> result = decoder.decode(binary, false);
    ASSERT_TRUE(result);
    // The length is given because the zero byte would otherwise end the string after the A.
    EXPECT_EQ(result->getText(), std::string("A\x00\xff", 3));
    EXPECT_EQ(result->getECI(), 899);
    EXPECT_EQ(result->getSymbologyIdentifier(), "]Q1");

    // Plain ABC under a known ECI decodes with the same decoder, which ties the refusal above to
    // the number 900.
    VTRef<BitMatrix> known = zintGrid(m_dir, "ABC", "-b 58 --eci=26");
    ASSERT_TRUE(known);
    EXPECT_TRUE(decoder.decode(known, false));
}

TEST_F(ZintQRTest, Gs1DataGivesElementStringWithGroupSeparators)
{
    // Fields 01 and 17 have fixed lengths and 10 comes last, so no separator is needed. The
    // brackets are zint's input notation and do not reach the text.
    VTRef<DecoderResult> fixed = decodeZint("[01]09501101530003[17]140704[10]AB-123", "--gs1");
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->getText(), "01095011015300031714070410AB-123");
    EXPECT_EQ(fixed->getSymbologyIdentifier(), "]Q3");

    // A variable-length field in the middle ends with a group separator.
    VTRef<DecoderResult> variable = decodeZint("[10]ABC123[21]12345XY%", "--gs1");
    ASSERT_TRUE(variable);
    // The literal is split after \x1d, or the digits that follow would join the escape. The
    // percent sign must survive too, although in alphanumeric mode with FNC1 a single one stands
    // for the separator.
    EXPECT_EQ(variable->getText(), "10ABC123\x1d" "2112345XY%");
}

TEST_F(ZintQRTest, StructuredAppendGivesPositionCountAndParity)
{
    VTRef<DecoderResult> result = decodeZint("PART TWO", "--structapp=2,3,5");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getText(), "PART TWO");
    ASSERT_TRUE(result->getStructuredAppend());
    EXPECT_EQ(result->getStructuredAppendParity(), 5);
    // Position 2 of 3 gives 0x312 in the low twelve bits: 3 for the header, then position - 1,
    // then count - 1.
    int sequence = result->getStructuredAppendSequenceNumber();
    EXPECT_EQ((sequence >> 8) & 0xF, 3) << "the first segment is the structured-append header";
    EXPECT_EQ((sequence >> 4) & 0xF, 1) << "position 2 counted from 0";
    EXPECT_EQ((sequence & 0xF) + 1, 3) << "three symbols";
    const zxing::StructuredAppend& info = result->getStructuredAppendInfo();
    EXPECT_EQ(info.index, 1);
    EXPECT_EQ(info.count, 3);
    EXPECT_EQ(info.id, "5");

    VTRef<DecoderResult> plain = decodeZint("PLAIN", "");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->getStructuredAppend());
    // Without a header the parity is -1 and the low byte is 0xFF, which would otherwise read as
    // position 16 of 16.
    EXPECT_EQ(plain->getStructuredAppendParity(), -1);
    EXPECT_EQ(plain->getStructuredAppendSequenceNumber() & 0xFF, 0xFF);
    EXPECT_FALSE(plain->getStructuredAppendInfo().isPresent());
    EXPECT_EQ(plain->getSymbologyIdentifier(), "]Q1");
}

TEST_F(ZintQRTest, LargeZintSymbolsWithEveryMaskDecode)
{
    std::string data;
    for (int i = 0; i < 300; ++i)
        data += static_cast<char>('A' + i % 26);
    for (int mask = 1; mask <= 8; ++mask) {
        SCOPED_TRACE(mask);
        // zint numbers the masks from 0, so the loop's 1 to 8 become 0 to 7; the trace shows the
        // number before the subtraction.
        VTRef<DecoderResult> result = decodeZint(data, "--vers=15 --mask=" + std::to_string(mask - 1));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->getText(), data);
    }
}

}  // namespace
