/*
 * Checks the settings kept for one barcode format: starting values, validation, name conversion,
 * format masks and the text pattern. Many settings come in two forms, where an extra 0 argument
 * selects the one that validates and returns a code, or that reads the value back as a name. A
 * refused value leaves the stored one in place. The pattern's expression is built on first request
 * and then kept, so the last two tests cover copying and concurrent first use.
 */
#include <climits>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "api/CFormatParameters.h"
#include "RunTimeParameterTestUtil.h"

namespace {

using namespace veltrosan;

TEST(CFormatParameters, Defaults)
{
    const CFormatParameters plain;
    ASSERT_EQ(1u, plain.getBarcodeTextLengthRangeArray().size());
    EXPECT_EQ(0, plain.getBarcodeTextLengthRangeArray()[0].minValue);
    EXPECT_EQ(INT_MAX, plain.getBarcodeTextLengthRangeArray()[0].maxValue);
    // The bytes range starts empty here, unlike the text range, which starts with one entry from 0
    // to INT_MAX. Passing a format to the constructor is what adds the matching bytes entry.
    EXPECT_TRUE(plain.getBarcodeBytesLengthRange().empty());
    EXPECT_EQ(30, plain.getMinResultConfidence());
    EXPECT_EQ(4, plain.getMinQuietZoneWidth());
    EXPECT_EQ(3, plain.getPartitionModes());
    EXPECT_EQ(kjq::MM_NORMAL, plain.getMirrorMode());
    EXPECT_EQ(MSICCDC_MOD_10, plain.getMSICodeCheckDigitCalculation());
    EXPECT_EQ("C", plain.getAustralianPostEncodingTable());
    EXPECT_EQ(0, plain.getBarcodeFormat());
    EXPECT_EQ(0, plain.getExtendedBarcodeFormat());
    EXPECT_TRUE(plain.getRequireStartStopChars());
    EXPECT_TRUE(plain.getFindUnevenModuleBarcode());
    EXPECT_FALSE(plain.getEnableQRCodeModel_1());
    // Both minimums are 0 but for different reasons: the text minimum comes from the single entry
    // that starts at 0, the bytes minimum from an empty list.
    EXPECT_EQ(0, plain.getMinBarcodeTextLength());
    EXPECT_EQ(0, plain.getMinBarcodeBytesLength());
    EXPECT_EQ(nullptr, plain.getRegEx());

    const CFormatParameters withFormat(0x4000000);
    EXPECT_EQ(0x4000000, withFormat.getBarcodeFormat());
    EXPECT_EQ(0, withFormat.getExtendedBarcodeFormat());
    ASSERT_EQ(1u, withFormat.getBarcodeBytesLengthRange().size());
    EXPECT_EQ(INT_MAX, withFormat.getBarcodeBytesLengthRange()[0].maxValue);
    const CFormatParameters both(1, 2);
    EXPECT_EQ(2, both.getExtendedBarcodeFormat());
    EXPECT_EQ(1u, both.getBarcodeBytesLengthRange().size());

    EXPECT_EQ(64, plain.getAllBarcodeFormatArrayLength());
    // Index 63 is the last valid one. Indexes outside 0 to 63 give 0 instead of reading past the
    // array, so a result of 0 does not tell an empty slot from a bad index.
    EXPECT_EQ(0, plain.getBarcodeFormatFromAllBarcodeFormatByIndex(63));
    EXPECT_EQ(0, plain.getBarcodeFormatFromAllBarcodeFormatByIndex(64));
    EXPECT_EQ(0, plain.getBarcodeFormatFromAllBarcodeFormatByIndex(-1));
}

TEST(CFormatParameters, SmallestLengthMinimum)
{
    CFormatParameters format;
    // The minimum is taken over the whole list, not from its first entry: {5, 9} and {3, 20} give
    // 3.
    format.setBarcodeTextLengthRangeArray({{5, 9}, {3, 20}});
    EXPECT_EQ(3, format.getMinBarcodeTextLength());
    format.setBarcodeBytesLengthRange({{7, 8}});
    EXPECT_EQ(7, format.getMinBarcodeBytesLength());
}

TEST(CFormatParameters, CheckedSetters)
{
    // Each row holds a label, a setter, a getter, values to accept and values to refuse. The
    // numbers sit on the edges of the ranges, so confidence takes 0 and 100 but refuses -1 and
    // 101. Settings with only a lower bound, such as the quiet zone, accept INT_MAX. Flags are
    // passed as integers, and just 0 and 1 are valid.
    ExpectCheckedSetters<CFormatParameters>({
        {"confidence", [](CFormatParameters& f, int v) { return f.setMinResultConfidence(v, 0); },
         [](const CFormatParameters& f) { return f.getMinResultConfidence(); }, {0, 100}, {-1, 101}},
        {"partition", [](CFormatParameters& f, int v) { return f.setPartitionModes(v, 0); },
         [](const CFormatParameters& f) { return f.getPartitionModes(); }, {1, 3}, {0, 4}},
        {"quiet zone", [](CFormatParameters& f, int v) { return f.setMinQuietZoneWidth(v, 0); },
         [](const CFormatParameters& f) { return f.getMinQuietZoneWidth(); }, {0, INT_MAX}, {-1}},
        {"deviation", [](CFormatParameters& f, int v) { return f.setAllModuleDeviation(v, 0); },
         [](const CFormatParameters& f) { return f.getAllModuleDeviation(); }, {0, 7}, {-1}},
        {"border distance", [](CFormatParameters& f, int v) { return f.setBarcodeZoneMinDistanceToImageBorders(v, 0); },
         [](const CFormatParameters& f) { return f.getBarcodeZoneMinDistanceToImageBorders(); }, {0, 9}, {-3}},
        {"ratio", [](CFormatParameters& f, int v) { return f.setMinRatioOfBarcodeZoneWidthToHeight(v, 0); },
         [](const CFormatParameters& f) { return f.getMinRatioOfBarcodeZoneWidthToHeight(); }, {0, 10000}, {-1, 10001}},
        {"check digit", [](CFormatParameters& f, int v) { return f.setVerifyCheckDigit(v, 0); },
         [](const CFormatParameters& f) { return f.getVerifyCheckDigit(); }, {1, 0}, {2, -1}},
        {"start stop", [](CFormatParameters& f, int v) { return f.setRequireStartStopChars(v, 0); },
         [](const CFormatParameters& f) { return f.getRequireStartStopChars(0); }, {0, 1}, {2, -1}},
        {"partial", [](CFormatParameters& f, int v) { return f.setReturnPartialBarcodeValue(v, 0); },
         [](const CFormatParameters& f) { return f.getReturnPartialBarcodeValue(0); }, {0, 1}, {2}},
        {"uneven", [](CFormatParameters& f, int v) { return f.setFindUnevenModuleBarcode(v, 0); },
         [](const CFormatParameters& f) { return f.getFindUnevenModuleBarcode(0); }, {0, 1}, {2}},
        {"ecc000", [](CFormatParameters& f, int v) { return f.setEnableDataMatrixECC000_140(v, 0); },
         [](const CFormatParameters& f) { return f.getEnableDataMatrixECC000_140(0); }, {1, 0}, {3}},
        {"model 1", [](CFormatParameters& f, int v) { return f.setEnableQRCodeModel_1(v, 0); },
         [](const CFormatParameters& f) { return f.getEnableQRCodeModel_1(0); }, {1, 0}, {5}},
    });
    CFormatParameters format;
    // The form without the extra argument stores the value unchecked, so a reader of this setting
    // cannot rely on the range 0 to 100.
    format.setMinResultConfidence(-1);
    EXPECT_EQ(-1, format.getMinResultConfidence());
}

TEST(CFormatParameters, NamedSettings)
{
    CFormatParameters format;
    // Lower case is accepted and reads back as upper case.
    EXPECT_EQ(0, format.setAustralianPostEncodingTable("n", 0));
    EXPECT_EQ("N", format.getAustralianPostEncodingTable());
    EXPECT_EQ(0, format.setAustralianPostEncodingTable("c", 0));
    EXPECT_EQ("C", format.getAustralianPostEncodingTable());
    EXPECT_EQ(-10033, format.setAustralianPostEncodingTable("x", 0));
    EXPECT_EQ("C", format.getAustralianPostEncodingTable());
    // The unchecked form has no way to refuse: "x" reads back as "N", whereas the checked form
    // above returned -10033 and left "C" in place.
    format.setAustralianPostEncodingTable("x");
    EXPECT_EQ("N", format.getAustralianPostEncodingTable(0));
    format.setAustralianPostEncodingTable("c");
    EXPECT_EQ("C", format.getAustralianPostEncodingTable());

    EXPECT_EQ("MSICCDC_MOD_10", format.getMSICodeCheckDigitCalculation(0));
    // Name matching ignores the leading space and the case. An unknown or empty name is refused,
    // and the last good value stays.
    EXPECT_EQ(0, format.setMSICodeCheckDigitCalculation(" msiccdc_mod_11", 0));
    EXPECT_EQ(MSICCDC_MOD_11, format.getMSICodeCheckDigitCalculation());
    EXPECT_EQ(-10033, format.setMSICodeCheckDigitCalculation("MSICCDC_MOD_12", 0));
    EXPECT_EQ(-10033, format.setMSICodeCheckDigitCalculation("", 0));
    EXPECT_EQ(MSICCDC_MOD_11, format.getMSICodeCheckDigitCalculation());
    // Goes through the enum overload with a bare number to show that the name is derived from the
    // stored value, whichever setter put it there.
    format.setMSICodeCheckDigitCalculation(static_cast<MSICodeCheckDigitCalculation>(3));
    EXPECT_EQ("MSICCDC_NO_CHECK_DIGIT", format.getMSICodeCheckDigitCalculation(0));

    EXPECT_EQ("MM_NORMAL", format.getMirrorMode(0));
    EXPECT_EQ(0, format.setMirrorMode("mm_both", 0));
    EXPECT_EQ(kjq::MM_BOTH, format.getMirrorMode());
    EXPECT_EQ("MM_BOTH", format.getMirrorMode(0));
    EXPECT_EQ(-10033, format.setMirrorMode("MM_SIDEWAYS", 0));
    EXPECT_EQ(kjq::MM_BOTH, format.getMirrorMode());

    EXPECT_EQ(0, format.setName("n", 0));
    EXPECT_EQ(0, format.setCode128Subset("B", 0));
    EXPECT_EQ("n", format.getName(0));
    EXPECT_EQ("B", format.getCode128Subset());
}

TEST(CFormatParameters, FormatNamesByGroup)
{
    CFormatParameters format;
    // The mask becomes 0x4000000 | 0x3007FF = 0x43007FF. Reading it back gives names in a fixed
    // order, not the order passed in, and the 0x3007FF part comes back as the one group name
    // BF_ONED.
    EXPECT_EQ(0, format.setBarcodeFormat(std::vector<std::string>{"BF_QR_CODE", " bf_oned "}));
    EXPECT_EQ(0x4000000 | 0x3007FF, format.getBarcodeFormat());
    EXPECT_EQ((std::vector<std::string>{"BF_ONED", "BF_QR_CODE"}), format.getBarcodeFormat(0));
    // A name of the other group, or no format at all, changes nothing.
    EXPECT_EQ(-10033, format.setBarcodeFormat(std::vector<std::string>{"BF_QR_CODE", "BF_DOTCODE"}));
    // Names must match in full; the beginning of a valid name is refused.
    EXPECT_EQ(-10033, format.setBarcodeFormat(std::vector<std::string>{"BF_QR"}));
    EXPECT_EQ(0x4000000 | 0x3007FF, format.getBarcodeFormat());

    EXPECT_EQ(0, format.setExtendedBarcodeFormat(std::vector<std::string>{"BF_DOTCODE", "BF_POSTALCODE"}));
    EXPECT_EQ(0x2 | 0x3F00000, format.getExtendedBarcodeFormat());
    EXPECT_EQ((std::vector<std::string>{"BF_POSTALCODE", "BF_DOTCODE"}), format.getExtendedBarcodeFormat(0));
    EXPECT_EQ(-10033, format.setExtendedBarcodeFormat(std::vector<std::string>{"BF_CODE_39"}));
    // An empty list is valid and clears the mask, unlike a list with a bad name, which leaves it
    // alone.
    EXPECT_EQ(0, format.setExtendedBarcodeFormat(std::vector<std::string>{}));
    EXPECT_EQ(0, format.getExtendedBarcodeFormat());
    EXPECT_TRUE(format.getExtendedBarcodeFormat(0).empty());
    // The top bit of the low group.
    EXPECT_EQ(0, format.setBarcodeFormat(std::vector<std::string>{"BF_GS1_COMPOSITE"}));
    // The getter returns a signed int, so a mask with bit 31 set is negative. The cast keeps the
    // comparison between equal types.
    EXPECT_EQ(static_cast<int>(0x80000000u), format.getBarcodeFormat());
}

TEST(CFormatParameters, CopiesBuildTheirOwnExpression)
{
    // Held by pointer so that the source can be destroyed before its copies are used.
    auto source = std::make_unique<CFormatParameters>(0x4000000);
    source->setBarcodeTextRegExPattern("^[0-9]+$");
    const VTRegexPattern* sourceExpression = source->getRegEx();
    ASSERT_NE(nullptr, sourceExpression);
    // A second request returns the same object, which shows that the expression is kept and not
    // rebuilt on each call.
    EXPECT_EQ(sourceExpression, source->getRegEx());

    std::vector<CFormatParameters> copies(2);
    // Covers both ways of copying: element 0 is assigned to, element 2 is copy-constructed by
    // push_back. Element 1 stays without a pattern as the control.
    copies[0] = *source;
    copies.push_back(*source);
    // From here sourceExpression points to a destroyed object and must not be used. A copy that
    // had borrowed the source's expression would fail in the loop below.
    source.reset();
    for (const CFormatParameters& copy : copies) {
        if (copy.getBarcodeTextRegExPattern().empty())
            continue;
        ASSERT_NE(nullptr, copy.getRegEx());
        EXPECT_TRUE(copy.getRegEx()->MatchesWholeText("123"));
        EXPECT_FALSE(copy.getRegEx()->MatchesWholeText("12a"));
    }
    EXPECT_NE(copies[0].getRegEx(), copies[2].getRegEx());
    EXPECT_EQ(nullptr, copies[1].getRegEx());

    // A new pattern drops the kept expression; a broken one gives none.
    copies[0].setBarcodeTextRegExPattern("[a-z]+");
    ASSERT_NE(nullptr, copies[0].getRegEx());
    EXPECT_TRUE(copies[0].getRegEx()->MatchesWholeText("abc"));
    copies[0].setBarcodeTextRegExPattern("(unclosed");
    EXPECT_EQ(nullptr, copies[0].getRegEx());
}

TEST(CFormatParameters, FirstUseOfTheExpressionFromSeveralThreads)
{
    CFormatParameters format;
    // No expression is requested before the threads start, so the first build happens among them.
    format.setBarcodeTextRegExPattern("A[0-9]{3}");
    std::vector<const VTRegexPattern*> seen(8, nullptr);
    std::vector<std::thread> readers;
    // Every thread writes its own slot of a vector sized beforehand, so the results need no lock.
    // The index is captured by value because the loop changes it while threads are running.
    for (std::size_t i = 0; i < seen.size(); ++i)
        readers.emplace_back([&format, &seen, i] { seen[i] = format.getRegEx(); });
    for (std::thread& reader : readers)
        reader.join();
    // The null check has to come first: eight null pointers would also collapse to a set of size
    // 1.
    ASSERT_NE(nullptr, seen[0]);
    EXPECT_EQ(1u, std::set<const VTRegexPattern*>(seen.begin(), seen.end()).size());
    EXPECT_TRUE(seen[0]->MatchesWholeText("A123"));
}

}  // namespace
