// Linear codes read end to end through KJQOnedDecoder::Decode: zint symbols,
// upright and turned, binarised as the decode unit hands them over.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "falvex/BarcodeFormats.h"
#include "oned/tests/LinearResultFixtures.h"
#include "testsupport/ScratchDirTest.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace onedtest;

namespace {

// Adds nothing to its base: the tests take m_dir from there and hand it to the render and
// expected-text helpers.
class OnedLinearResult : public symboltools::ScratchDirTest {};

}  // namespace

TEST_F(OnedLinearResult, UprightSymbolsReadWithTextFormatAndModuleRow)
{
    for (const LinearCase& s : LinearCases()) {
        if (s.addOn)
            continue;  // read with their own settings below
        for (int ppm = 2; ppm <= 4; ++ppm) {
            SCOPED_TRACE(std::string(s.data) + " at " + std::to_string(ppm));
            onedtest::LinearSymbol symbol = onedtest::RenderLinear(m_dir, s.type, s.data, ppm);
            // An ASSERT ends the whole test, not just this scale, so the symbols after a failed
            // one go unread; the EXPECTs further down let the loop go on.
            ASSERT_TRUE(symbol.binary);
            const std::vector<VTPoint_<int>> bars = BarBox(*symbol.binary);
            const std::vector<int> runs = symbol.moduleRuns;
            // The code area a locator gives: the bar region.
            ScanZone zone = ZoneOver(symbol, DecoderFormat(s), static_cast<float>(ppm), bars.data());
            // The decoder is given only the address of these settings, so they have to stay in
            // scope until DecodeZone has returned.
            DecodeUnitSettings settings;
            settings.barcodeFormat = s.format;
            zone.decoder->mDecodeUnitSettings = &settings;
            VTRef<zxing::Result> result = DecodeZone(zone);
            ASSERT_TRUE(result);
            EXPECT_EQ(result->getText(), ExpectedText(m_dir, s));
            EXPECT_EQ(result->getBarcodeFormat(), s.reported);
            ASSERT_TRUE(result->getSamplingResult());
            // Only cases marked allElements have their row compared. Both sides go through
            // WidthClasses with the same format first, so the raw widths of the two rows need not
            // be equal.
            if (s.allElements) {
                EXPECT_EQ(WidthClasses(RowRuns(*result->getSamplingResult()), s.format),
                          WidthClasses(runs, s.format));
            }
            // The tolerance grows with the scale: 3 pixels at 2 pixels per module, 5 at 4.
            ExpectCornersNear(*result, bars, static_cast<float>(ppm + 1));
        }
    }
}

namespace {

// What a read gives, compared between reads of one zone.
struct ZoneRead {
    bool read = false;
    std::string text;
    int score = 0;
    std::vector<int> widths;
    std::vector<float> corners;  // x and y of each
};

// Corners are compared as exact floats with no tolerance: a repeated read has to give the very
// same numbers, not close ones.
bool operator==(const ZoneRead& a, const ZoneRead& b)
{
    return a.read == b.read && a.text == b.text && a.score == b.score && a.widths == b.widths &&
           a.corners == b.corners;
}

}  // namespace

// A decoder takes the row, row-number and guard-match lists the thread's
// finished decoders gave back, holding what those decoders left in them.
// Zones read one after another, each over the lists of zones of other
// formats and sizes, must read as each does on a new thread, with nothing
// kept.
TEST_F(OnedLinearResult, ZonesReadOverListsOthersLeftReadAsOnANewThread)
{
    // Holds the rendered symbol and its bars, so the read on a new thread and the later ones work
    // on the same pixels. The case is kept by pointer and used after the loop that fills the list,
    // so what LinearCases() returns has to outlive that loop.
    struct Zone {
        const LinearCase* c;
        float ppm;
        onedtest::LinearSymbol symbol;
        std::vector<VTPoint_<int>> bars;
    };
    std::vector<Zone> zones;
    for (const LinearCase& s : LinearCases()) {
        if (s.addOn)
            continue;
        for (int ppm : {2, 3}) {
            Zone z{&s, static_cast<float>(ppm), onedtest::RenderLinear(m_dir, s.type, s.data, ppm), {}};
            ASSERT_TRUE(z.symbol.binary) << s.data;
            z.bars = BarBox(*z.symbol.binary);
            zones.push_back(std::move(z));
        }
    }
    // Each call builds its own ScanZone and lets it go on return, so what one read can pass to the
    // next is what the calling thread keeps.
    const auto readZone = [](const Zone& z) {
        ScanZone zone = ZoneOver(z.symbol, DecoderFormat(*z.c), z.ppm, z.bars.data());
        DecodeUnitSettings settings;
        settings.barcodeFormat = z.c->format;
        zone.decoder->mDecodeUnitSettings = &settings;
        const VTRef<zxing::Result> result = DecodeZone(zone);
        ZoneRead r;
        r.read = static_cast<bool>(result);
        // Leaves before the null result is dereferenced.
        if (!result)
            return r;
        r.text = result->getText();
        r.score = result->getConfScore();
        r.widths = result->getOneDElementWidths();
        for (const auto& point : result->getResultPoints()) {
            r.corners.push_back(point->getX());
            r.corners.push_back(point->getY());
        }
        return r;
    };
    // Sized up front, so each thread writes to its own slot and nothing is reallocated. Joining at
    // once means the reads run one at a time, each on a thread that has read nothing before.
    std::vector<ZoneRead> fresh(zones.size());
    for (size_t k = 0; k < zones.size(); ++k)
        std::thread([&, k] { fresh[k] = readZone(zones[k]); }).join();
    // Both ways round: each zone follows a different one each time.
    for (bool backwards : {true, false})
        for (size_t i = 0; i < zones.size(); ++i) {
            // These reads all run on the test's own thread, so lists carry over from one to the
            // next. With four zones the order is 3, 2, 1, 0 and then 0, 1, 2, 3: zone 1 follows
            // zone 2 the first time and zone 0 the second.
            const size_t k = backwards ? zones.size() - 1 - i : i;
            // Checked apart from the comparison below, which two failed reads would pass.
            EXPECT_TRUE(fresh[k].read) << zones[k].c->data << " at " << zones[k].ppm;
            EXPECT_TRUE(readZone(zones[k]) == fresh[k]) << zones[k].c->data << " at " << zones[k].ppm;
        }
}

namespace {

using onedtest::AddOnSpecification;

// The data given to zint has no check digit and sets the add-on off with a plus sign; main is the
// text expected back, check digit included: 590123412345 becomes 5901234123457.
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
                // Settings take the bare pointer from spec, so spec has to live until the decode
                // is done.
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
                // With add-ons off the same printed symbol must read as the main code alone, in
                // both text and format.
                if (!enabled) {
                    EXPECT_EQ(result->getText(), c.main);
                    EXPECT_EQ(result->getBarcodeFormat(), c.format);
                    continue;
                }
                const std::string text = std::string(c.main) + "-" + addOn;
                EXPECT_EQ(result->getText(), text);
                // The raw bytes leave out the hyphen: 5901234123457-12 has 16 characters and 15
                // bytes.
                EXPECT_EQ(result->getRawBytes().size(), static_cast<int>(text.size()) - 1);
                EXPECT_EQ(result->getBarcodeFormat(), addOn.size() == 5 ? BF_FIVE_DIGIT_ADD_ON : BF_TWO_DIGIT_ADD_ON);
                // The two parts stay available behind the merged result, main code first and
                // add-on second. The ASSERT guards the indexing that follows.
                ASSERT_EQ(result->getCandidateResults().size(), 2u);
                EXPECT_EQ(result->getCandidateResults()[0]->getText(), c.main);
                EXPECT_EQ(result->getCandidateResults()[1]->getText(), addOn);
            }
}

namespace {

// The using declarations give two decoder members public access here. Taking their address through
// this struct still yields pointers to members of KJQOnedDecoder, so the helpers below can call
// them on a plain decoder and no AddOnAccess object is ever made.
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

// Decodes with add-ons off to get a plain main result, then switches them on and runs the add-on
// step by hand. The three leads stand for a result already merged, no result at all and a main
// result still to be merged.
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
        // The range from the first decode is dropped before the reset and the new pass, as
        // JudgeInterval is handed this same member.
        decoder.mBarRegionRange = VTArrayRef<int>();
        decoder.ResetAllDecodeInfo(false);
        decoder.DecodeInner(false, false);
        // Starts as true so that the false expected below can only come from the call.
        bool side = true;
        ASSERT_TRUE(JudgeInterval(decoder, side));
        EXPECT_FALSE(side);  // the add-on lies right of the wide space
        VTRef<zxing::Result> result;
        // An empty lead leaves result null. Otherwise result shares the object main points to, so
        // setText changes that one, while its format stays EAN-13 from the first decode.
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
            // A second merge would show here, since merging sets the format to that of the add-on.
            EXPECT_EQ(out->getBarcodeFormat(), BF_EAN_13);
            EXPECT_TRUE(out->getCandidateResults().empty());
        } else {
            EXPECT_EQ(out->getText(), "5901234123457-12345");
            // 13 digits and 5 digits, without the hyphen of the text.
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
    // Stripes 4 wide with gaps of 4, from x = 20 to 176, so no space stands out as wider than the
    // rest.
    cv::Mat m(40, 200, CV_8UC1, cv::Scalar(0));
    for (int x = 20; x < 180; x += 8)
        m(cv::Rect(x, 0, 4, 40)).setTo(255);
    // Built without a zone, so the image and format are set by hand before any row decoder is
    // created.
    KJQOnedDecoder decoder(nullptr, nullptr);
    decoder.mBinImage = MakeRef<VTMatrix>(m);
    decoder.mBarcodeFormat = BF_EAN_13;
    bool side = false;
    EXPECT_FALSE(JudgeInterval(decoder, side));  // no probe rows at all
    for (int y : {10, 20, 30})
        decoder.mProbeRows.push_back(decoder.CreateRowDecoder(y, false));
    // Cuts or pads each row to exactly one unit, one short of the two in the test's name.
    for (auto& row : decoder.mProbeRows)
        row->unitSet.resize(1);
    EXPECT_FALSE(JudgeInterval(decoder, side));
    // Neither failed call may leave a range behind in the decoder.
    EXPECT_EQ(decoder.mBarRegionRange.size(), 0);
}
