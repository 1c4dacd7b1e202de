/*
 * Checks patch code reading on three levels: whole rendered pages, single lines of bar widths, and
 * the table of names and ideal widths. The page tests draw a mark, place the page straight into a
 * decoder and call Decode. The line tests turn widths into segments and pass them through
 * NormalizeSegments and then DecodeSegments. A row number from 0 to 5 ties the levels together,
 * since it selects the mark drawn, the text expected and the ideal widths.
 */
#include <gtest/gtest.h>

#include "api/KJQ_BarcodeFormatSpecification.h"
#include "falvex/BarcodeFormats.h"
#include "json/json.h"
#include "oned/KJQPatchCodeDecoder.h"
#include "oned/tests/PatchCodePages.h"
#include "testsupport/ScratchDirTest.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using onedtest::MarkUnits;

namespace {

class OnedPatchCodePages : public symboltools::ScratchDirTest {
protected:
    VTRef<VTMatrix> Page(int row, int unit, int rotate, bool bothSides = false, int x = 60)
    {
        // The counter gives every page of a test its own file name, so a later page does not
        // overwrite an earlier one.
        return onedtest::PatchCodePage(m_dir + "/page" + std::to_string(m_pages++) + ".png", row, unit, rotate,
                                       bothSides, x);
    }
    VTRef<KJQPatchCodeDecoder> DecoderOver(const VTRef<VTMatrix>& page,
                                           const std::vector<KJQ_BarcodeFormatSpecification*>* specs = nullptr)
    {
        VTRef<KJQPatchCodeDecoder> decoder(new KJQPatchCodeDecoder(nullptr, nullptr));
        decoder->mBinImage = page;
        // Just the pointer is stored, so the list has to outlive the call to Decode. The margin
        // tests keep their settings in a local variable for that reason.
        decoder->mFormatSpecifications = specs;
        return decoder;
    }
    int m_pages = 0;
};

// Margins in the format specification of patch codes.
struct MarginSettings {
    MarginSettings(int left, bool percent)
    {
        Json::Value json;
        json["Name"] = "patch";
        json["BarcodeFormatIds"].append("BF_PATCHCODE");
        json["PatchCodeSearchingMargins"]["MeasuredByPercentage"] = percent ? 1 : 0;
        // Left is the one margin set, which is enough because the pages used with these settings
        // carry their mark on the left border.
        json["PatchCodeSearchingMargins"]["Left"] = left;
        std::string error;
        EXPECT_EQ(spec.ReadJson(json, error), 0) << error;
        // The list points at the spec inside this same object. A copy of the struct would still
        // point into the first one, so it should be used in place.
        list.push_back(&spec);
    }
    KJQ_BarcodeFormatSpecification spec;
    std::vector<KJQ_BarcodeFormatSpecification*> list;
};

// Indexed by row, and the number in the text is not always the row plus one: row 4 is Patch T and
// row 5 is Patch 6.
const char* const kTexts[kPatchCodeRows] = {"Patch 1", "Patch 2", "Patch 3", "Patch 4", "Patch T", "Patch 6"};

// The first six pairs of row and angle take each type once. The last three complete row 1, which
// is thereby read on all four borders.
TEST_F(OnedPatchCodePages, EveryTypeOnEveryBorder)
{
    // Turning the page clockwise carries the left border to the top, right, bottom.
    const int rotations[kPatchCodeRows + 3][2] = {{0, 0}, {1, 90}, {2, 180}, {3, 270}, {4, 0}, {5, 90},
                                                  {1, 0}, {1, 180}, {1, 270}};
    for (const auto& r : rotations) {
        const int row = r[0], rotate = r[1];
        VTRef<VTMatrix> page = Page(row, 4, rotate);
        ASSERT_TRUE(page) << row;
        VTRef<KJQPatchCodeDecoder> decoder = DecoderOver(page);
        VTRef<zxing::Result> result = decoder->Decode();
        ASSERT_TRUE(result) << kTexts[row] << " turned " << rotate;
        EXPECT_EQ(result->getText(), kTexts[row]);
        EXPECT_EQ(result->getBarcodeFormat(), BF_PATCHCODE);
        // Borders are numbered clockwise from the left, so a turn of 270 degrees gives 270 / 90 =
        // 3, the bottom.
        EXPECT_EQ(decoder->mChosenPatchBorder, rotate / 90) << kTexts[row] << " turned " << rotate;
        std::vector<int> ideal;
        // The widths are appended to the vector, so it has to start empty for the comparison.
        KJQPatchCodeFragmentDecoder::GetPatchCodeResult(row, ideal);
        EXPECT_EQ(result->getOneDElementWidths(), ideal);
        // The region covers the mark: its bars run 1100 pixels along the border.
        ASSERT_EQ(result->getResultPoints().size(), 4u);
        const auto& p = result->getResultPoints();
        // The edge from point 0 to point 3 runs along the border, so one of the two differences is
        // close to zero and the sum is its length, whichever way the page is turned. On a page
        // 1700 columns wide the tolerance is 2 x (1700 / 64) = 52 pixels.
        const float across = std::abs(p[0]->getX() - p[3]->getX()) + std::abs(p[0]->getY() - p[3]->getY());
        EXPECT_NEAR(across, 1100, 2 * std::max(3, page->cols() / 64)) << kTexts[row] << " turned " << rotate;
    }
}

TEST_F(OnedPatchCodePages, AMarkOnTwoBordersKeepsItsTypeButNoBorder)
{
    VTRef<KJQPatchCodeDecoder> single = DecoderOver(Page(1, 4, 0));
    VTRef<zxing::Result> one = single->Decode();
    VTRef<KJQPatchCodeDecoder> both = DecoderOver(Page(1, 4, 0, true));
    VTRef<zxing::Result> two = both->Decode();
    ASSERT_TRUE(one);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->getText(), "Patch 2");
    EXPECT_EQ(single->mChosenPatchBorder, 0);
    // With equal marks on two borders neither can be chosen, and -1 says so, although the type is
    // still certain.
    EXPECT_EQ(both->mChosenPatchBorder, -1);
    // One border's confidence is multiplied by four, from half the lines.
    EXPECT_GT(one->getConfScore(), two->getConfScore());
    EXPECT_EQ(two->getResultPoints().size(), 4u);
}

TEST_F(OnedPatchCodePages, MarginsInPixelsAndInPercent)
{
    // The mark spans x 60 to 139.
    VTRef<VTMatrix> page = Page(0, 4, 0);
    // On a page 1700 pixels wide, 5% is 85 pixels and cuts the mark, while 10% is 170 and contains
    // it. In the same way 120 pixels stop short of column 139 and 200 go past it.
    const struct {
        int left;
        bool percent;
        bool found;
    } cases[] = {{5, true, false}, {10, true, true}, {120, false, false}, {200, false, true}};
    for (const auto& c : cases) {
        MarginSettings settings(c.left, c.percent);
        VTRef<zxing::Result> result = DecoderOver(page, &settings.list)->Decode();
        EXPECT_EQ(static_cast<bool>(result), c.found) << c.left << (c.percent ? "%" : " px");
    }
}

TEST_F(OnedPatchCodePages, AMarkOverASixthOfThePageIsRefused)
{
    // The margin is wide enough for both marks, so a refusal comes from the size rule. The smaller
    // mark has 20 x 12 = 240 pixels, under 1700 / 6 = 283.
    MarginSettings wide(900, false);
    // 20 units of 20 pixels: 400 pixels, over 1700 / 6 and 2200 / 6.
    EXPECT_FALSE(DecoderOver(Page(0, 20, 0), &wide.list)->Decode());
    VTRef<zxing::Result> small = DecoderOver(Page(0, 12, 0), &wide.list)->Decode();
    ASSERT_TRUE(small);
    EXPECT_EQ(small->getText(), "Patch 1");
}

std::vector<KJQOnedDecoderBase::SegmentInfo> LineOf(const std::vector<int>& widths)
{
    std::vector<KJQOnedDecoderBase::SegmentInfo> segments;
    int position = 0;
    KJQOnedDecoderBase::RowToSegments(widths, segments, position);
    return segments;
}

TEST(OnedPatchCodeLines, ThinBarsLowerTheThreshold)
{
    KJQPatchCodeDecoder decoder(nullptr, nullptr);
    // The same mark is read at one and at four pixels a unit, so only its scale differs.
    for (int unit : {1, 4}) {
        std::vector<int> widths;
        for (int u : MarkUnits(2))
            widths.push_back(u * unit);
        // The closing space is not part of the mark, whose four bars and three spaces are segments
        // 0 to 6.
        widths.push_back(40);
        auto segments = LineOf(widths);
        ASSERT_TRUE(decoder.NormalizeSegments(segments));
        int from = -1, to = -1, threshold = 0;
        // A hit packs two numbers: the score in the upper 32 bits and the row in the lower 32. Row
        // 2 with a score of 90 would be (90 << 32) + 2. A miss is -1, which must be ruled out
        // before unpacking.
        const long long decoded = decoder.DecodeSegments(segments, from, to, threshold);
        ASSERT_NE(decoded, -1LL) << unit;
        EXPECT_EQ(decoded & 0xFFFFFFFFLL, 2);
        EXPECT_GT(decoded >> 32, threshold);
        EXPECT_EQ(from, 0);
        EXPECT_EQ(to, 6);
        EXPECT_EQ(threshold, unit == 1 ? 50 : 65) << unit;
        // The narrow element is two units wide, so the estimate is 2 pixels at unit 1 and 8 pixels
        // at unit 4.
        EXPECT_FLOAT_EQ(decoder.mModuleEstimate, 2.0f * unit);
    }
}

TEST(OnedPatchCodeLines, LinesWithoutAMarkOrLengthGiveNothing)
{
    KJQPatchCodeDecoder decoder(nullptr, nullptr);
    int from = -1, to = -1, threshold = 0;
    auto even = LineOf({8, 8, 8, 8, 8, 8, 8, 40});  // four equal bars fit no type
    ASSERT_TRUE(decoder.NormalizeSegments(even));
    EXPECT_EQ(decoder.DecodeSegments(even, from, to, threshold), -1LL);
    // Four segments can be normalized but are fewer than the seven of a mark, so the refusal comes
    // one step later than for the single pixel below.
    auto shortLine = LineOf({20, 8, 20, 8});
    ASSERT_TRUE(decoder.NormalizeSegments(shortLine));
    EXPECT_EQ(decoder.DecodeSegments(shortLine, from, to, threshold), -1LL);
    auto dot = LineOf({1});
    EXPECT_FALSE(decoder.NormalizeSegments(dot));
    std::vector<KJQOnedDecoderBase::SegmentInfo> none;
    EXPECT_FALSE(decoder.NormalizeSegments(none));
}

TEST(OnedPatchCodeTypes, NamesAndIdealWidthsByRow)
{
    for (int row = 0; row < kPatchCodeRows; ++row) {
        // The 9 put in beforehand must survive, which shows that the call appends and does not
        // clear.
        std::vector<int> widths = {9};
        EXPECT_EQ(KJQPatchCodeFragmentDecoder::GetPatchCodeResult(row, widths), kTexts[row]);
        std::vector<int> expected = {9};
        for (int u : MarkUnits(row))
            expected.push_back(u);
        EXPECT_EQ(widths, expected) << row;
    }
    // The values just outside 0 to 5 give an empty text and leave the vector alone.
    for (int row : {-1, 6}) {
        std::vector<int> widths;
        EXPECT_TRUE(KJQPatchCodeFragmentDecoder::GetPatchCodeResult(row, widths).empty());
        EXPECT_TRUE(widths.empty());
    }
}

}  // namespace
