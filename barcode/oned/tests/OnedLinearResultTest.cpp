// Linear codes read end to end through KJQOnedDecoder::Decode: zint symbols,
// upright and turned, binarised as the decode unit hands them over.
#include <gtest/gtest.h>

#include "falvex/BarcodeFormats.h"
#include "oned/tests/LinearResultFixtures.h"
#include "testsupport/ScratchDirTest.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace onedtest;

namespace {

class OnedLinearResult : public symboltools::ScratchDirTest {};

struct Symbology {
    int type;
    std::uint64_t format;
    const char* data;
    const char* text;
    std::uint64_t reported;
    bool allElements = true;  // the fragment decoder reports every element's width
};

const Symbology kSymbologies[] = {
    {8, BF_CODE_39, "CODE39", "CODE39", BF_CODE_39},
    {9, BF_CODE_39_EXTENDED, "Code39+x", "Code39+x", BF_CODE_39_EXTENDED},
    {20, BF_CODE_128, "Scan 128", "Scan 128", BF_CODE_128},
    {20, BF_CODE_128, "1234567890", "1234567890", BF_CODE_128},
    {60, BF_CODE_128, "Scan-60", "Scan-60", BF_CODE_128},
    {16, BF_CODE_128, "[01]09501101530003", "{GS}0109501101530003", BF_CODE_128},
    {129, BF_CODE_32, "12345670", nullptr, BF_CODE_32},  // text: zint's own, with the check digit
    {25, BF_CODE_93, "CODE93", "CODE93", BF_CODE_93},
    {18, BF_CODABAR, "A12345B", "12345", BF_CODABAR},
    // Code 11 reports two of its start pattern's five widths.
    {1, BF_CODE_11, "123-45", "123-4552", BF_CODE_11, false},
    {13, BF_EAN_13, "590123412345", "5901234123457", BF_EAN_13},
    {13, BF_EAN_8, "9638507", "96385074", BF_EAN_8},
    {34, BF_UPC_A, "01234567890", "012345678905", BF_UPC_A},
    {37, BF_UPC_E, "0123456", "01234565", BF_UPC_E},
};

}  // namespace

TEST_F(OnedLinearResult, UprightSymbolsReadWithTextFormatAndModuleRow)
{
    for (const Symbology& s : kSymbologies)
        for (int ppm = 2; ppm <= 4; ++ppm) {
            SCOPED_TRACE(std::string(s.data) + " at " + std::to_string(ppm));
            onedtest::LinearSymbol symbol = onedtest::RenderLinear(m_dir, s.type, s.data, ppm);
            ASSERT_TRUE(symbol.binary);
            const std::vector<VTPoint_<int>> bars = BarBox(*symbol.binary);
            const std::vector<int> runs = symbol.moduleRuns;
            // The code area a locator gives: the bar region.
            // Code 32 is read by the Code 39 decoder, as the driver sets it up.
            const std::uint64_t family = s.format == BF_CODE_32 ? std::uint64_t{BF_CODE_39} : s.format;
            onedtest::ScanZone zone = onedtest::ZoneOver(symbol, family, static_cast<float>(ppm), bars.data());
            DecodeUnitSettings settings;
            settings.barcodeFormat = s.format;
            zone.decoder->mDecodeUnitSettings = &settings;
            VTRef<zxing::Result> result = DecodeZone(zone);
            ASSERT_TRUE(result);
            EXPECT_EQ(result->getText(), s.text != nullptr ? s.text : ZintText(m_dir, s.type, s.data));
            EXPECT_EQ(result->getBarcodeFormat(), s.reported);
            ASSERT_TRUE(result->getSamplingResult());
            if (s.allElements) {
                EXPECT_EQ(WidthClasses(RowRuns(*result->getSamplingResult()), s.format),
                          WidthClasses(runs, s.format));
            }
            const auto& points = result->getResultPoints();
            ASSERT_EQ(points.size(), 4u);
            const int k0 = result->getOndDReverse() ? 2 : 0;
            for (int k = 0; k < 4; ++k) {
                const VTPoint_<int>& expected = bars[static_cast<size_t>((k + k0) % 4)];
                EXPECT_NEAR(points[static_cast<size_t>(k)]->getX(), expected.x, ppm + 1) << k;
                EXPECT_NEAR(points[static_cast<size_t>(k)]->getY(), expected.y, ppm + 1) << k;
            }
        }
}


namespace {

using onedtest::AddOnSpecification;

struct AddOnCase {
    int type;
    std::uint64_t format;
    const char* data;
    const char* main;
    const char* addOn;
};

const AddOnCase kAddOns[] = {
    {13, BF_EAN_13, "590123412345+12", "5901234123457", "12"},
    {13, BF_EAN_13, "590123412345+12345", "5901234123457", "12345"},
    {34, BF_UPC_A, "01234567890+12", "012345678905", "12"},
    {34, BF_UPC_A, "01234567890+54321", "012345678905", "54321"},
};

}  // namespace

TEST_F(OnedLinearResult, AddOnsMergeIntoTheMainResultWhenEnabled)
{
    for (const AddOnCase& c : kAddOns)
        for (int ppm = 2; ppm <= 4; ++ppm)
            for (bool enabled : {false, true}) {
                SCOPED_TRACE(std::string(c.data) + " at " + std::to_string(ppm) + (enabled ? " on" : " off"));
                auto spec = AddOnSpecification(enabled);
                DecodeUnitSettings settings;
                settings.barcodeFormat = c.format;
                settings.formatSpecification = spec.get();
                onedtest::ScanZone zone = onedtest::RenderZone(m_dir, c.type, c.data, c.format, ppm);
                ASSERT_TRUE(zone.symbol.binary);
                zone.decoder->mDecodeUnitSettings = &settings;
                VTRef<zxing::Result> result = DecodeZone(zone);
                ASSERT_TRUE(result);
                const std::string addOn = c.addOn;
                if (!enabled) {
                    EXPECT_EQ(result->getText(), c.main);
                    EXPECT_EQ(result->getBarcodeFormat(), c.format);
                    continue;
                }
                const std::string text = std::string(c.main) + "-" + addOn;
                EXPECT_EQ(result->getText(), text);
                EXPECT_EQ(result->getRawBytes().size(), static_cast<int>(text.size()) - 1);
                EXPECT_EQ(result->getBarcodeFormat(), addOn.size() == 5 ? BF_FIVE_DIGIT_ADD_ON : BF_TWO_DIGIT_ADD_ON);
                ASSERT_EQ(result->getCandidateResults().size(), 2u);
                EXPECT_EQ(result->getCandidateResults()[0]->getText(), c.main);
                EXPECT_EQ(result->getCandidateResults()[1]->getText(), addOn);
            }
}

namespace {

struct AddOnAccess : KJQOnedDecoder {
    using KJQOnedDecoder::DecodeEanUpcAddOnCode;
    using KJQOnedDecoder::JudgeLargeIntervalInBarRegion;
};

bool JudgeInterval(KJQOnedDecoder& decoder, bool& side)
{
    return (decoder.*(&AddOnAccess::JudgeLargeIntervalInBarRegion))(decoder.mBarRegionRange, side, false);
}

VTRef<zxing::Result> DecodeAddOn(KJQOnedDecoder& decoder, VTRef<zxing::Result>& result, bool side)
{
    return (decoder.*(&AddOnAccess::DecodeEanUpcAddOnCode))(result, side);
}

}  // namespace

TEST_F(OnedLinearResult, AddOnIsMergedOnceAndStandsAloneWithoutAMainResult)
{
    auto off = AddOnSpecification(false);
    auto on = AddOnSpecification(true);
    for (const char* lead : {"5901234123457-12345", "", "5901234123457"}) {
        SCOPED_TRACE(lead);
        DecodeUnitSettings settings;
        settings.barcodeFormat = BF_EAN_13;
        settings.formatSpecification = off.get();
        ScanZone zone = RenderZone(m_dir, 13, "590123412345+12345", BF_EAN_13, 3);
        ASSERT_TRUE(zone.symbol.binary);
        KJQOnedDecoder& decoder = *zone.decoder;
        decoder.mDecodeUnitSettings = &settings;
        VTRef<zxing::Result> main = DecodeZone(zone);
        ASSERT_TRUE(main);
        ASSERT_EQ(main->getText(), "5901234123457");

        // Probe rows over the whole zone again, as the first pass of a decode lays them.
        settings.formatSpecification = on.get();
        decoder.mBarRegionRange = VTArrayRef<int>();
        decoder.ResetAllDecodeInfo(false);
        decoder.DecodeInner(false, false);
        bool side = true;
        ASSERT_TRUE(JudgeInterval(decoder, side));
        EXPECT_FALSE(side);  // the add-on lies right of the wide space
        VTRef<zxing::Result> result;
        if (*lead != '\0') {
            result = main;
            result->setText(lead);
        }
        VTRef<zxing::Result> out = DecodeAddOn(decoder, result, side);
        ASSERT_TRUE(out);
        const std::string text = lead;
        if (text.empty()) {
            EXPECT_EQ(out->getText(), "12345");
            EXPECT_EQ(out->getBarcodeFormat(), BF_FIVE_DIGIT_ADD_ON);
        } else if (text.find('-') != std::string::npos) {
            // Already merged: nothing changes.
            EXPECT_EQ(out->getText(), text);
            EXPECT_EQ(out->getBarcodeFormat(), BF_EAN_13);
            EXPECT_TRUE(out->getCandidateResults().empty());
        } else {
            EXPECT_EQ(out->getText(), "5901234123457-12345");
            ASSERT_EQ(out->getRawBytes().size(), 18);
            const zxing::Result::Bytes bytes = out->getRawBytes();
            EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "590123412345712345");
            EXPECT_EQ(out->getBarcodeFormat(), BF_FIVE_DIGIT_ADD_ON);
            // The add-on side of the corners moved out to the add-on's end.
            const auto& points = out->getResultPoints();
            const std::vector<VTPoint_<int>> ink = BarBox(*zone.symbol.binary, true);
            EXPECT_NEAR(points[1]->getX(), ink[1].x, 4);
            EXPECT_NEAR(points[2]->getX(), ink[2].x, 4);
        }
    }
}

TEST(OnedAddOnInterval, NoRowWithTwoUnitsGivesNoInterval)
{
    cv::Mat m(40, 200, CV_8UC1, cv::Scalar(0));
    for (int x = 20; x < 180; x += 8)
        m(cv::Rect(x, 0, 4, 40)).setTo(255);
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mBinImage = MakeRef<VTMatrix>(m);
    decoder.mBarcodeFormat = BF_EAN_13;
    bool side = false;
    EXPECT_FALSE(JudgeInterval(decoder, side));  // no probe rows at all
    for (int y : {10, 20, 30})
        decoder.mProbeRows.push_back(decoder.CreateRowDecoder(y, false));
    for (auto& row : decoder.mProbeRows)
        row->unitSet.resize(1);
    EXPECT_FALSE(JudgeInterval(decoder, side));
    EXPECT_EQ(decoder.mBarRegionRange.size(), 0);
}
