#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "falvex/BarcodeFormats.h"
#include "falvex/VTTransform.h"
#include "sections/BarcodeLocalizationSectionProcesser.h"
#include "sections/DecodeBarcodeObject.h"
#include "sections/LocalizationResultPostProcessing.h"
#include "testsupport/ScratchDirTest.h"
#include "testsupport/ShellTools.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// Where the black modules of a zint rendering lie.
struct Extent {
    int x0, y0, x1, y1;
};

std::vector<VTPoint_<int>> RectCorners(int x0, int y0, int x1, int y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// The corners of the box turned by degrees about its centre (clockwise on the image).
std::vector<VTPoint_<int>> Turned(std::vector<VTPoint_<int>> corners, double degrees)
{
    const double cx = (corners[0].x + corners[2].x) / 2.0;
    const double cy = (corners[0].y + corners[2].y) / 2.0;
    const double a = degrees * M_PI / 180.0;
    for (VTPoint_<int>& p : corners) {
        const double dx = p.x - cx;
        const double dy = p.y - cy;
        p = VTPoint_<int>(static_cast<int>(std::lround(cx + dx * std::cos(a) - dy * std::sin(a))),
                          static_cast<int>(std::lround(cy + dx * std::sin(a) + dy * std::cos(a))));
    }
    return corners;
}

VTRef<DecodeBarcodeObject> Decoded(ALGBarcodeFormat format, const std::string& text,
                                   const std::vector<VTPoint_<int>>& corners, int moduleSize, int confidence)
{
    zxing::Result::Points points;
    for (const VTPoint_<int>& p : corners)
        points.push_back(MakeRef<zxing::ResultPoint>(static_cast<float>(p.x), static_cast<float>(p.y)));
    VTArrayRef<std::uint8_t> bytes(static_cast<int>(text.size()));
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(text[static_cast<size_t>(i)]);
    VTRef<DecodeBarcodeObject> barcode = DecodeBarcodeObject::Create(
        VTRef<VTMatrix>(), MakeRef<zxing::Result>(text, bytes, bytes, points, format, moduleSize), 0);
    barcode->SetConfidence(confidence);
    return barcode;
}

DecodeBarcodeObject* At(SectionOutputStruct& output, size_t i)
{
    return dynamic_cast<DecodeBarcodeObject*>(output.sectionRegions[ST_BARCODE_DECODING][i].get());
}

class ResultPostProcessing : public symboltools::ScratchDirTest {
protected:
    // A zint rendering, black 0 and white 255, on 100 pixels of paper.
    cv::Mat Render(const std::string& options)
    {
        const std::string file = m_dir + "/symbol.png";
        symboltools::runChecked("zint " + options + " --notext -o " + symboltools::shellQuote(file));
        cv::Mat image = cv::imread(file, cv::IMREAD_GRAYSCALE);
        EXPECT_FALSE(image.empty());
        cv::Mat binary;
        cv::threshold(image, binary, 128, 255, cv::THRESH_BINARY);
        cv::Mat padded;
        cv::copyMakeBorder(binary, padded, 100, 100, 100, 100, cv::BORDER_CONSTANT, cv::Scalar(255));
        return padded;
    }
    static Extent BlackIn(const cv::Mat& image, int fromColumn = 0, int toColumn = -1)
    {
        Extent e{image.cols, image.rows, -1, -1};
        const int last = toColumn < 0 ? image.cols - 1 : toColumn;
        for (int y = 0; y < image.rows; ++y)
            for (int x = fromColumn; x <= last; ++x)
                if (image.at<unsigned char>(y, x) == 0) {
                    e.x0 = std::min(e.x0, x);
                    e.y0 = std::min(e.y0, y);
                    e.x1 = std::max(e.x1, x);
                    e.y1 = std::max(e.y1, y);
                }
        return e;
    }
    // The host and add-on parts of an EAN with add-on: split at the widest
    // white gap between black columns.
    static void SplitAddOn(const cv::Mat& image, Extent& host, Extent& addOn)
    {
        const Extent all = BlackIn(image);
        int gapStart = -1;
        int gapLength = 0;
        int run = 0;
        for (int x = all.x0; x <= all.x1; ++x) {
            bool black = false;
            for (int y = 0; y < image.rows && !black; ++y)
                black = image.at<unsigned char>(y, x) == 0;
            run = black ? 0 : run + 1;
            if (run > gapLength) {
                gapLength = run;
                gapStart = x - run + 1;
            }
        }
        host = BlackIn(image, all.x0, gapStart - 1);
        addOn = BlackIn(image, gapStart + gapLength, all.x1);
    }

    // With grey set, it goes along with the binary page.
    void Deal(bool withImage = true)
    {
        VTRef<VTMatrix> binary = withImage ? MakeRef<VTMatrix>(page) : VTRef<VTMatrix>();
        VTRef<VTMatrix> transform = withImage ? VTTransform::GetIdentityMatrix() : VTRef<VTMatrix>();
        VTRef<VTMatrix> greyImage = withImage && !grey.empty() ? MakeRef<VTMatrix>(grey) : VTRef<VTMatrix>();
        BarcodeLocalizationSectionProcesser processor(nullptr, nullptr, nullptr, nullptr);
        processor.DealResult(binary, transform, &output, greyImage, greyImage ? transform : VTRef<VTMatrix>());
    }
    void Add(VTRef<DecodeBarcodeObject> barcode)
    {
        output.sectionRegions[ST_BARCODE_DECODING].push_back(VTRef<VTRegionObject>(barcode.get()));
    }
    size_t Count() { return output.sectionRegions[ST_BARCODE_DECODING].size(); }
    // Two pieces of a tall Code 128 at 4 pixels a module, above and below a gap.
    void AddPiecesAround(const Extent& bars, int gapTop, int gapBottom)
    {
        Add(Decoded(BF_CODE_128, "HELLO123", RectCorners(bars.x0, bars.y0, bars.x1, gapTop), 4, 70));
        Add(Decoded(BF_CODE_128, "HELLO123", RectCorners(bars.x0, gapBottom, bars.x1, gapBottom + 100), 4, 70));
    }

    cv::Mat page;
    cv::Mat grey;
    SectionOutputStruct output{"roi", nullptr, nullptr};
};

// Two pieces of a tall Code 128, one above the other, overlapping by 60 of
// their 150 pixels, at 4 pixels a module.
TEST_F(ResultPostProcessing, TiltedPiecesOfOneCodeMergeUnlessThirtyDegreesApart)
{
    page = Render("-b 20 -d HELLO123 --height=60 --scale=2");
    const Extent bars = BlackIn(page);
    const int mid = bars.y0 + 90;
    for (double tilt : {10.0, 15.0}) {
        output.sectionRegions.clear();
        const auto top = Turned(RectCorners(bars.x0, bars.y0, bars.x1, bars.y0 + 150), tilt);
        const auto bottom = Turned(RectCorners(bars.x0, mid, bars.x1, bars.y1), -tilt);
        Add(Decoded(BF_CODE_128, "HELLO123", top, 4, 60));
        Add(Decoded(BF_CODE_128, "HELLO123", bottom, 4, 85));
        EXPECT_EQ(At(output, 0)->GetAngle(), static_cast<int>(tilt));
        EXPECT_EQ(At(output, 1)->GetAngle(), 360 - static_cast<int>(tilt));
        Deal();
        if (tilt == 15.0) {
            EXPECT_EQ(Count(), 2u) << "30 degrees apart";
            continue;
        }
        ASSERT_EQ(Count(), 1u);
        DecodeBarcodeObject* kept = At(output, 0);
        EXPECT_EQ(kept->GetDupliCount(), 2);
        EXPECT_EQ(kept->GetConfidence(), 85);
        // The upper piece is kept; its outline now reaches the lower one's bottom.
        EXPECT_EQ(kept->GetVertex(0), top[0]);
        EXPECT_EQ(kept->GetVertex(1), top[1]);
        EXPECT_NEAR(kept->GetVertex(2).y, bottom[2].y, 30);
        EXPECT_NEAR(kept->GetVertex(3).y, bottom[3].y, 30);
        EXPECT_GT(kept->GetVertex(3).y, top[3].y + 60);
    }
}

TEST_F(ResultPostProcessing, InnerCopiesGoAndTwoDimensionalCodesNeverMerge)
{
    page = Render("-b 20 -d HELLO123 --height=60 --scale=2");
    const Extent bars = BlackIn(page);
    Add(Decoded(BF_CODE_128, "HELLO123", RectCorners(bars.x0, bars.y0, bars.x1, bars.y1), 4, 50));
    Add(Decoded(BF_CODE_128, "HELLO123", RectCorners(bars.x0 + 8, bars.y0 + 40, bars.x1 - 8, bars.y0 + 120), 4, 90));
    Add(Decoded(BF_QR_CODE, "QR", RectCorners(10, 10, 90, 90), 4, 70));
    Add(Decoded(BF_QR_CODE, "QR", RectCorners(12, 12, 88, 88), 4, 70));
    Deal();
    ASSERT_EQ(Count(), 3u);
    EXPECT_EQ(At(output, 0)->GetFormat(), BF_CODE_128);
    EXPECT_EQ(At(output, 0)->GetDupliCount(), 1);
    EXPECT_EQ(At(output, 0)->GetConfidence(), 50);
    EXPECT_EQ(At(output, 1)->GetFormat(), BF_QR_CODE);
    EXPECT_EQ(At(output, 2)->GetFormat(), BF_QR_CODE);
}

// Two pieces 20 modules apart along the bars: paper between them keeps
// them apart, bars through the gap make them one code.
TEST_F(ResultPostProcessing, TheGapBetweenDistantPiecesDecides)
{
    const cv::Mat tall = Render("-b 20 -d HELLO123 --height=75 --scale=2");
    const Extent bars = BlackIn(tall);
    const int gapTop = bars.y0 + 100;
    const int gapBottom = gapTop + 80;
    for (bool blank : {true, false}) {
        output.sectionRegions.clear();
        page = tall.clone();
        if (blank)
            page.rowRange(gapTop + 1, gapBottom).setTo(255);
        AddPiecesAround(bars, gapTop, gapBottom);
        Deal();
        EXPECT_EQ(Count(), blank ? 2u : 1u) << (blank ? "blank paper" : "bars through");
    }
    // Without the binary image nothing is merged.
    output.sectionRegions.clear();
    Add(Decoded(BF_CODE_128, "HELLO123", RectCorners(bars.x0, bars.y0, bars.x1, gapTop), 4, 70));
    Add(Decoded(BF_CODE_128, "HELLO123", RectCorners(bars.x0, bars.y0 + 20, bars.x1, gapTop - 20), 4, 70));
    Deal(false);
    EXPECT_EQ(Count(), 2u);
}

// A whole reading of a tall ITF in a strip along its top, and a piece read
// lower down where the rows left the bars through their ends on one side:
// of a format whose length no check proves, the piece that read only a run
// of the whole text goes, whichever comes first and over bars or paper.
TEST_F(ResultPostProcessing, APieceReadingPartOfTheTextGivesWayToTheWhole)
{
    const cv::Mat tall = Render("-b 3 -d 589552391424 --height=75 --scale=2");
    const Extent bars = BlackIn(tall);
    const int width = bars.x1 - bars.x0;
    const auto whole = RectCorners(bars.x0, bars.y0, bars.x1, bars.y0 + 25);
    const auto piece = RectCorners(bars.x0 + width / 3, bars.y1 - 40, bars.x1, bars.y1);
    const struct {
        const char* name;
        ALGBarcodeFormat format;
        const char* pieceText;
        bool pieceFirst;
        bool blankBetween;
        std::vector<std::string> kept;
    } cases[] = {
        {"ITF tail", BF_ITF, "52391424", false, false, {"589552391424"}},
        {"ITF tail read first", BF_ITF, "52391424", true, false, {"589552391424"}},
        {"ITF inner run", BF_ITF, "955239", false, false, {"589552391424"}},
        {"MSI head", BF_MSI_CODE, "58955239", true, false, {"589552391424"}},
        {"ITF, paper between", BF_ITF, "52391424", false, true, {"589552391424", "52391424"}},
        {"ITF, another text", BF_ITF, "52391425", false, false, {"589552391424", "52391425"}},
        {"Code 128 proves its length", BF_CODE_128, "52391424", false, false, {"589552391424", "52391424"}},
    };
    for (const auto& c : cases) {
        output.sectionRegions.clear();
        page = tall.clone();
        if (c.blankBetween)
            page.rowRange(bars.y0 + 26, bars.y1 - 40).setTo(255);
        const auto wholeRead = Decoded(c.format, "589552391424", whole, 4, 40);
        const auto pieceRead = Decoded(c.format, c.pieceText, piece, 4, 55);
        Add(c.pieceFirst ? pieceRead : wholeRead);
        Add(c.pieceFirst ? wholeRead : pieceRead);
        Deal();
        std::vector<std::string> kept;
        for (size_t i = 0; i < Count(); ++i)
            kept.push_back(At(output, i)->GetTextStr());
        std::sort(kept.begin(), kept.end(), [](const std::string& a, const std::string& b) {
            return a.size() > b.size();
        });
        EXPECT_EQ(c.kept, kept) << c.name;
    }
}

// The same gap, blank in the binary image; the grey image tells paper from
// a band of shadow or glare that hid the bars of one code.
TEST_F(ResultPostProcessing, ABandOverTheGapIsNoPaper)
{
    page = Render("-b 20 -d HELLO123 --height=75 --scale=2");
    const Extent bars = BlackIn(page);
    const int gapTop = bars.y0 + 100;
    const int gapBottom = gapTop + 80;
    const cv::Mat symbol = page.clone();
    page.rowRange(gapTop + 1, gapBottom).setTo(255);
    cv::Mat light(page.size(), CV_32F);
    for (int y = 0; y < light.rows; ++y)
        light.row(y).setTo(1.0 - 0.25 * y / light.rows);
    const struct {
        const char* name;
        int paper;  // the spaces' level
        int band;   // over the gap rows across the page; 0 for paper there
        bool unevenLight;
        size_t results;
    } cases[] = {
        {"paper", 255, 0, false, 2},
        {"paper under uneven light", 255, 0, true, 2},
        {"shadow band", 255, 215, false, 1},
        {"glare on off-white paper", 225, 255, false, 1},
    };
    for (const auto& c : cases) {
        output.sectionRegions.clear();
        cv::Mat paper = page.clone();
        paper.setTo(c.paper, page == 255);
        if (c.band)
            paper.rowRange(gapTop + 1, gapBottom).setTo(c.band);
        if (c.unevenLight) {
            cv::Mat lit;
            paper.convertTo(lit, CV_32F);
            cv::multiply(lit, light, lit);
            lit.convertTo(paper, CV_8U);
        }
        grey = paper;
        AddPiecesAround(bars, gapTop, gapBottom);
        Deal();
        EXPECT_EQ(Count(), c.results) << c.name;
    }
    // Bars through the gap merge whatever the grey image shows there.
    output.sectionRegions.clear();
    page = symbol;
    grey = page.clone();
    grey.rowRange(gapTop + 1, gapBottom).setTo(215);
    AddPiecesAround(bars, gapTop, gapBottom);
    Deal();
    EXPECT_EQ(Count(), 1u);
}

// A faint print whose binary image lost the bars between two pieces read
// far apart along them; the lower piece has the outline of its zone, which
// reaches well past the code's right end. Faint bars across the gap in the
// grey image make the pieces one code; paper there keeps them two, also
// when the pieces' bars blur a few rows into it.
TEST_F(ResultPostProcessing, FaintBarsAcrossTheGapJoinAPieceReadInAWiderZone)
{
    cv::Mat symbol;
    cv::copyMakeBorder(Render("-b 20 -d HELLO123 --height=75 --scale=2"), symbol, 0, 0, 0, 200,
                       cv::BORDER_CONSTANT, cv::Scalar(255));
    const Extent bars = BlackIn(symbol);
    const int gapTop = bars.y0 + 100;
    const int gapBottom = gapTop + 80;
    page = symbol.clone();
    page.rowRange(gapTop + 1, gapBottom).setTo(255);
    cv::Mat faint(symbol.size(), CV_8UC1, cv::Scalar(180));
    faint.setTo(150, symbol == 0);
    cv::Mat paper = faint.clone();
    paper.rowRange(gapTop + 1, gapBottom).setTo(180);
    cv::Mat blurredEnds = faint.clone();
    blurredEnds.rowRange(gapTop + 4, gapBottom - 3).setTo(180);
    // Its centre lies 20 modules right of the code's axis.
    const auto zone = RectCorners(bars.x0, gapBottom, bars.x1 + 160, gapBottom + 100);
    const struct {
        const char* name;
        const cv::Mat& grey;
        size_t results;
    } cases[] = {
        {"faint bars", faint, 1},
        {"paper", paper, 2},
        {"paper, the pieces' bars blurred into it", blurredEnds, 2},
    };
    for (const auto& c : cases) {
        output.sectionRegions.clear();
        grey = c.grey;
        Add(Decoded(BF_CODE_128, "HELLO123", RectCorners(bars.x0, bars.y0, bars.x1, gapTop), 4, 70));
        Add(Decoded(BF_CODE_128, "HELLO123", zone, 4, 60));
        Deal();
        EXPECT_EQ(Count(), c.results) << c.name;
    }
    ASSERT_EQ(Count(), 2u);

    // Two copies side by side, both read over the same rows, stay two.
    cv::hconcat(symbol, symbol, page);
    cv::hconcat(faint, faint, grey);
    output.sectionRegions.clear();
    const auto left = RectCorners(bars.x0, bars.y0, bars.x1, bars.y1);
    const auto right = RectCorners(bars.x0 + symbol.cols, bars.y0, bars.x1 + symbol.cols, bars.y1);
    Add(Decoded(BF_CODE_128, "HELLO123", left, 4, 70));
    Add(Decoded(BF_CODE_128, "HELLO123", right, 4, 70));
    Deal();
    EXPECT_EQ(Count(), 2u);
}

TEST_F(ResultPostProcessing, AFiveDigitAddOnJoinsItsHost)
{
    page = Render("-b 13 -d 590123412345+12345 --scale=1");
    Extent host{}, addOn{};
    SplitAddOn(page, host, addOn);
    ASSERT_GT(addOn.x0, host.x1);
    Add(Decoded(BF_EAN_13, "5901234123457", RectCorners(host.x0, host.y0, host.x1, host.y1), 2, 90));
    Add(Decoded(BF_FIVE_DIGIT_ADD_ON, "12345", RectCorners(addOn.x0, addOn.y0, addOn.x1, addOn.y1), 2, 80));
    const int extended = At(output, 0)->GetExtendedBarcodeResultsCount();
    // The add-on pass needs no image: a task with only the fast scan has none.
    Deal(false);
    ASSERT_EQ(Count(), 1u);
    DecodeBarcodeObject* joined = At(output, 0);
    EXPECT_EQ(joined->GetTextStr(), "5901234123457-12345");
    EXPECT_EQ(joined->GetTextStr().size(), 19u);
    ASSERT_EQ(joined->GetBytesLength(), 18);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(joined->GetBytes()), 18), "590123412345712345");
    EXPECT_EQ(joined->GetFormat(), BF_FIVE_DIGIT_ADD_ON);
    EXPECT_EQ(joined->GetExtendedBarcodeResultsCount(), extended + 2);
    EXPECT_EQ(joined->GetVertex(0), VTPoint_<int>(host.x0, host.y0));
    EXPECT_NEAR(joined->GetVertex(1).x, addOn.x1, 1);
    EXPECT_NEAR(joined->GetVertex(2).x, addOn.x1, 1);
}

TEST_F(ResultPostProcessing, AddOnsReplaceStayOrGo)
{
    page = Render("-b 13 -d 590123412345+12 --scale=1");
    Extent host{}, two{};
    SplitAddOn(page, host, two);
    Extent unused{}, five{};
    SplitAddOn(Render("-b 13 -d 590123412345+12345 --scale=1"), unused, five);
    const auto hostBox = RectCorners(host.x0, host.y0, host.x1, host.y1);
    const auto twoBox = RectCorners(two.x0, two.y0, two.x1, two.y1);
    Add(Decoded(BF_EAN_13, "5901234123457", hostBox, 2, 90));
    Add(Decoded(BF_TWO_DIGIT_ADD_ON, "12", twoBox, 2, 80));
    Add(Decoded(BF_TWO_DIGIT_ADD_ON, "12", twoBox, 2, 80));
    Deal(false);
    ASSERT_EQ(Count(), 1u);
    EXPECT_EQ(At(output, 0)->GetTextStr(), "5901234123457-12");
    EXPECT_EQ(At(output, 0)->GetFormat(), BF_TWO_DIGIT_ADD_ON);
    const int afterTwo = At(output, 0)->GetExtendedBarcodeResultsCount();

    // A host with a two-digit add-on takes five digits instead, then no more.
    Add(Decoded(BF_FIVE_DIGIT_ADD_ON, "12345", RectCorners(five.x0, five.y0, five.x1, five.y1), 2, 80));
    Deal(false);
    ASSERT_EQ(Count(), 1u);
    EXPECT_EQ(At(output, 0)->GetTextStr(), "5901234123457-12345");
    EXPECT_EQ(At(output, 0)->GetFormat(), BF_FIVE_DIGIT_ADD_ON);
    EXPECT_EQ(At(output, 0)->GetExtendedBarcodeResultsCount(), afterTwo + 2);
    Add(Decoded(BF_TWO_DIGIT_ADD_ON, "99", twoBox, 2, 80));
    Deal(false);
    ASSERT_EQ(Count(), 1u);
    EXPECT_EQ(At(output, 0)->GetTextStr(), "5901234123457-12345");

    // An add-on without a host is dropped.
    output.sectionRegions.clear();
    Add(Decoded(BF_QR_CODE, "QR", RectCorners(500, 500, 580, 580), 4, 70));
    Add(Decoded(BF_FIVE_DIGIT_ADD_ON, "12345", RectCorners(five.x0, five.y0, five.x1, five.y1), 2, 80));
    Deal(false);
    ASSERT_EQ(Count(), 1u);
    EXPECT_EQ(At(output, 0)->GetFormat(), BF_QR_CODE);
}

TEST(CombinedOutline, TheKeptPieceSpansBoth)
{
    const auto box = [](int y0, int y1) { return RectCorners(100, y0, 300, y1); };
    struct Case {
        int keepTop, keepBottom, otherTop, otherBottom;
        int top, bottom;
    } cases[] = {
        {0, 100, 80, 200, 0, 200},    // kept above
        {80, 200, 0, 100, 0, 200},    // kept below
        {0, 300, 100, 200, 0, 300},   // other inside
    };
    for (const Case& c : cases) {
        const auto keepBox = box(c.keepTop, c.keepBottom);
        const auto otherBox = box(c.otherTop, c.otherBottom);
        VTRef<DecodeBarcodeObject> keep = Decoded(BF_CODE_128, "X", keepBox, 2, 50);
        combianSameResultArea(keep.get(), nullptr, keepBox.data(), otherBox.data());
        EXPECT_EQ(keep->GetVertex(0), VTPoint_<int>(100, c.top)) << c.keepTop;
        EXPECT_EQ(keep->GetVertex(1), VTPoint_<int>(300, c.top)) << c.keepTop;
        EXPECT_EQ(keep->GetVertex(2), VTPoint_<int>(300, c.bottom)) << c.keepTop;
        EXPECT_EQ(keep->GetVertex(3), VTPoint_<int>(100, c.bottom)) << c.keepTop;
    }
}

}  // namespace
