/*
 * Builds decoder results by hand, converts them with BarcodeReaderCore and checks the flat records
 * that come out. Options and document name are set on the core first, because the conversion
 * copies both into the localization part of a record. A holder frees the converted records when
 * the test ends. The last part asks for raw bytes directly, without a conversion.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/BarcodeReaderCore.h"
#include "falvex/BarcodeFormats.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// Hands back a copy, so the gtest macros, which take their arguments by reference, never bind to
// the record's field itself.
template <typename T>
T Value(T field)
{
    return field;
}

// The length comes from size(), so a zero inside the text is copied like another byte.
zxing::Result::Bytes BytesOf(const std::string& text)
{
    zxing::Result::Bytes bytes(static_cast<int>(text.size()));
    std::memcpy(bytes->data(), text.data(), text.size());
    return bytes;
}

// An empty full gives a default Bytes, which stands for a reading without full bytes.
VTRef<zxing::Result> MakeResult(ALGBarcodeFormat format, const std::string& text, const std::string& full)
{
    zxing::Result::Points points;
    const float corners[4][2] = {{10, 20}, {110, 20}, {110, 120}, {10, 120}};
    for (const auto& c : corners)
        points.push_back(MakeRef<zxing::ResultPoint>(c[0], c[1]));
    return MakeRef<zxing::Result>(text, BytesOf(text), full.empty() ? zxing::Result::Bytes() : BytesOf(full), points,
                                  format, 4, 100, 100, 0);
}

struct Records {
    // Runs also when an ASSERT leaves the test early, so the records are still freed.
    ~Records()
    {
        for (tagTextResult*& record : list)
            FreeInnerTextResult(&record);
    }
    TextResultList list;
};

TEST(DecoderResultRecords, EveryReadingBecomesAnExtendedRecord)
{
    BarcodeReaderCore core;
    VTRef<CImageParameters> options = MakeRef<CImageParameters>();
    options->setResultCoordinateType(static_cast<ResultCoordinateType>(2));
    core.SetOption(options);
    core.SetDocumentName("page.png");

    // The explicit length 3 keeps the zero. The record's text then reads "AB" while bytesLength
    // stays 3.
    VTRef<zxing::Result> qr = MakeResult(BF_QR_CODE, std::string("A\0B", 3), "full bytes");
    qr->setAccompanyText("12");
    // 140 shows where the score is capped: localization and the standard entry report 100, the
    // full entry keeps 140.
    qr->setConfScore(140);
    VTRef<zxing::BitMatrix> grid = MakeRef<zxing::BitMatrix>(2, 2);
    grid->set(1, 0);
    qr->setSamplingResult(grid);
    qr->setCandidateResults({MakeResult(BF_QR_CODE, "other", "")});
    VTRef<zxing::Result> skipped = MakeResult(BF_AZTEC, "x", "");
    skipped->setIsUnrecognized(true);
    VTRef<zxing::Result> linear = MakeResult(BF_CODE_39, "CODE39", "");

    Records records;
    // With coordinate type 2 the corners become percentages of 200 by 400: x 110 gives 55 and y
    // 120 gives 30.
    core.ConvertBarcodeResult({qr, skipped, linear}, records.list, 200, 400);
    ASSERT_EQ(2u, records.list.size());

    const tagTextResult& r = *records.list[0];
    EXPECT_STREQ("AB", Value(r.text));
    EXPECT_EQ(3, Value(r.bytesLength));
    const tagLocalizationResult& l = *Value(r.localization);
    EXPECT_EQ(32, Value(l.stage));
    EXPECT_EQ(2, Value(l.coordinateType));
    EXPECT_EQ(100, Value(l.confidence));
    EXPECT_EQ(5, Value(l.x1));
    EXPECT_EQ(5, Value(l.y1));
    EXPECT_EQ(55, Value(l.x3));
    EXPECT_EQ(30, Value(l.y3));
    EXPECT_STREQ("page.png", Value(l.documentName));
    EXPECT_EQ(std::string("12"), Value(l.accompanyingText));

    ASSERT_EQ(3, Value(r.extendedCount));
    const tagExtendedResult& standard = *r.extended[0];
    const tagExtendedResult& full = *r.extended[1];
    const tagExtendedResult& candidate = *r.extended[2];
    EXPECT_EQ(0, Value(standard.kind));
    EXPECT_EQ(100, Value(standard.confidence));
    ASSERT_TRUE(Value(standard.samplingImage));
    // Modules are inverted: the one set at (1, 0) becomes 0, the others 1.
    const unsigned char modules[4] = {1, 0, 1, 1};
    EXPECT_EQ(0, std::memcmp(modules, Value(standard.samplingImage), 4));
    EXPECT_EQ(-1, Value(standard.clarity));
    EXPECT_EQ(1, Value(full.kind));
    EXPECT_EQ(140, Value(full.confidence));
    EXPECT_EQ(std::string("full bytes"), reinterpret_cast<const char*>(Value(full.bytes)));
    EXPECT_EQ(2, Value(candidate.kind));
    EXPECT_EQ(std::string("other"), reinterpret_cast<const char*>(Value(candidate.bytes)));
    EXPECT_NE(nullptr, dynamic_cast<CQRCodeDetails*>(Value(candidate.details)));

    // Linear formats are placed under the one-dimensional group.
    const tagTextResult& c = *records.list[1];
    EXPECT_EQ(static_cast<ALGBarcodeFormat>(BF_CODE_39), Value(c.format));
    EXPECT_EQ(static_cast<ALGBarcodeFormat>(BF_ONED), Value(c.localization->format));
    EXPECT_STREQ("OneD", Value(c.localization->formatName));
    EXPECT_NE(nullptr, dynamic_cast<COneDCodeDetails*>(Value(c.details)));
    EXPECT_EQ(1, Value(c.extendedCount));

    unsigned char* raw = nullptr;
    int length = -1;
    EXPECT_TRUE(BarcodeReaderCore::GetResultRawBytes(*linear, raw, length));
    EXPECT_EQ(6, length);
    // The buffer has one byte beyond length, a closing zero, and the caller releases it with
    // delete[].
    EXPECT_EQ(0, raw[6]);
    delete[] raw;
    VTRef<zxing::Result> empty = MakeResult(BF_QR_CODE, "", "");
    EXPECT_FALSE(BarcodeReaderCore::GetResultRawBytes(*empty, raw, length));
    // raw still held the released address, so null proves that failure resets both outputs.
    EXPECT_EQ(nullptr, raw);
    EXPECT_EQ(0, length);
}

}  // namespace
