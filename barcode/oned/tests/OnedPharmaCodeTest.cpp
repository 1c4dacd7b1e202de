/*
 * Checks pharmacode reading from the width and score helpers up to whole zones, with zint's
 * drawings as the reference. PharmaZone renders a value, lays a code area over the full image and
 * hands out a new decoder for each read, so no state passes from one read to the next. Readings
 * are mostly compared as bar widths, because the same bars taken from the other end spell the
 * reversed widths and often a different number. Further tests damage rows, change the module size
 * or feed in single rows to find where the decoder refuses.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

#include "api/KJQ_CodeArea.h"
#include "falvex/BarcodeFormats.h"
#include "oned/KJQPharmaCodeDecoder.h"
#include "oned/tests/FragmentRowFixtures.h"
#include "testsupport/ScratchDirTest.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace onedtest;

namespace {

// Bar widths of zint's modules, rightmost first (zint draws narrow 1, wide 3).
std::vector<int> BarsFromTheRight(const std::vector<int>& runs)
{
    std::vector<int> bars;
    // The runs alternate and begin with a bar, so the even positions are the bars. Runs of 1, 2, 3
    // give the bars 1 and 3, returned as 3, 1.
    for (size_t i = 0; i < runs.size(); i += 2)
        bars.push_back(runs[i]);
    std::reverse(bars.begin(), bars.end());
    return bars;
}

int SeededValue()
{
    // The generator is created anew with a fixed seed, so every call in a run returns the same
    // value. The range fills the gap between the fixed values 12 and 131070. The number itself may
    // differ between standard libraries, which are free in how they map the range.
    std::mt19937 generator(80);
    return std::uniform_int_distribution<int>(13, 131069)(generator);
}

TEST(OnedPharmaCodeWidths, StandardWidthsAreZintsBarsFromTheRight)
{
    // zint draws values from 3 on.
    const int values[] = {3, 4, 12, 131070, SeededValue()};
    for (int value : values) {
        std::vector<int> widths;
        CalcuStandWidth(value, widths);
        EXPECT_EQ(widths, BarsFromTheRight(ZintModuleRuns(51, std::to_string(value)))) << value;
    }
    // An odd value gives a narrow bar and goes on with (n - 1) / 2, an even one a wide bar and (n
    // - 2) / 2, until 0 is left. So 12 gives 3, then 5 gives 1, then 2 gives 3.
    const struct {
        int value;
        std::vector<int> widths;
    } small[] = {{0, {}}, {1, {1}}, {2, {3}}, {3, {1, 1}}, {12, {3, 1, 3}}};
    for (const auto& c : small) {
        // The 7 must be gone afterwards, even for value 0, so the function clears the vector
        // before filling it.
        std::vector<int> widths = {7};
        CalcuStandWidth(c.value, widths);
        EXPECT_EQ(widths, c.widths) << c.value;
    }
}

TEST(OnedPharmaCodeScores, BarAndLineScores)
{
    // The scores fit the square of one minus the relative error: 5 for 10 is half off, and 0.5
    // squared gives 25. At 30 for 10 the error is 2, and (1 - 2) squared would be a full score
    // again, so errors that large have to give 0. An expected width of 0 also gives 0, as there is
    // nothing to divide by.
    const struct {
        float width, expected;
        int score;
    } bars[] = {
        {10, 10, 100}, {5, 10, 25}, {15, 10, 25}, {0, 10, 0},
        {30, 10, 0},  // twice off: no score rather than a squared-back 100
        {10, 0, 0},
    };
    for (const auto& b : bars)
        EXPECT_EQ(CalcBarScore(b.width, b.expected), b.score) << b.width << " " << b.expected;
    EXPECT_EQ(CalcLineScore({}), 0);
    // The lowest bar weighs 0.7 and the mean 0.3, so one bad bar pulls the line down. The sum is
    // 35 + 22.5 = 57.5, and the fraction is dropped.
    EXPECT_EQ(CalcLineScore({100, 50}), 57);  // 0.7 x 50 + 0.3 x 75
    EXPECT_EQ(CalcLineScore({80}), 80);
}

// A Pharmacode zone over a binarised zint rendering, the code area the whole image.
struct PharmaZone {
    PharmaZone(const std::string& dir, int value, double pixelsPerModule, const std::string& magick = "")
        : symbol(RenderLinear(dir, 51, std::to_string(value), pixelsPerModule, magick))
    {
        // A constructor cannot use the fatal assertions, so a failed rendering leaves area null.
        // Tests have to check symbol.binary before they call Decoder, which dereferences it.
        if (!symbol.binary)
            return;
        const int w = symbol.binary->cols(), h = symbol.binary->rows();
        area.reset(new KJQ_CodeArea(w, h));
        const VTPoint_<int> whole[4] = {{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}};
        area->SetVertices(whole);
        area->moduleSize = static_cast<float>(pixelsPerModule);
        area->angle = 0;
    }
    VTRef<KJQPharmaCodeDecoder> Decoder() const
    {
        // The decoder receives a plain pointer to the area, which the zone owns, so the zone has
        // to outlive the decoders it hands out.
        VTRef<KJQPharmaCodeDecoder> decoder(new KJQPharmaCodeDecoder(nullptr, area.get(), nullptr));
        decoder->mBinImage = symbol.binary;
        decoder->mNormalizeLength = symbol.binary->cols();
        return decoder;
    }
    // The ten central probe rows the decoder reads.
    std::vector<int> CentralRows() const
    {
        VTRef<KJQPharmaCodeDecoder> probe = Decoder();
        probe->CalcAllProbeLineRowNo();
        std::vector<int> rows = probe->mProbeLineRowNos;
        std::sort(rows.begin(), rows.end());
        // The surplus is cut from both ends of the sorted rows. With 15 rows, (15 - 10) / 2 = 2,
        // so indices 2 to 11 remain.
        if (rows.size() > 10)
            rows = std::vector<int>(rows.begin() + static_cast<long>((rows.size() - 10) / 2),
                                    rows.begin() + static_cast<long>((rows.size() - 10) / 2 + 10));
        return rows;
    }
    LinearSymbol symbol;
    std::unique_ptr<KJQ_CodeArea> area;
};

class OnedPharmaCodeImages : public symboltools::ScratchDirTest {
protected:
    std::string Dir(const std::string& name)
    {
        // A folder for each rendering keeps the files of several zones in one test apart.
        const std::string dir = m_dir + "/" + name;
        symboltools::run("mkdir -p " + symboltools::shellQuote(dir));
        return dir;
    }
};

TEST_F(OnedPharmaCodeImages, ValuesReadWithTheOtherReadingAsCandidate)
{
    const struct {
        int value;
        double ppm;
        const char* magick;
    } images[] = {
        {3, 2.0, ""}, {4, 3.0, ""}, {12, 3.0, "-blur 0x0.8"}, {131070, 2.0, ""}, {SeededValue(), 3.0, "-blur 0x0.8"},
        {SeededValue(), 4.0, "-seed 5 -attenuate 0.4 +noise Gaussian"},
    };
    for (const auto& im : images) {
        const std::string where = std::to_string(im.value) + " " + im.magick;
        // The pointer difference is the index of the case, which gives each image its own folder
        // even where two share a value.
        PharmaZone zone(Dir(std::to_string(&im - images)), im.value, im.ppm, im.magick);
        ASSERT_TRUE(zone.symbol.binary) << where;
        for (bool reversed : {false, true}) {
            VTRef<zxing::Result> result = zone.Decoder()->DecodeInner(reversed, false);
            ASSERT_TRUE(result) << where << " reversed " << reversed;
            std::vector<int> widths;
            CalcuStandWidth(im.value, widths);
            // Value 4 has the widths 3, 1; from the other end they are 1, 3, which is the value 5.
            // Value 12 has 3, 1, 3 and reads the same from both ends.
            const std::vector<int> backward(widths.rbegin(), widths.rend());
            // Read against the bars' order the value is the other reading.
            const std::vector<int>& expected = reversed ? backward : widths;
            std::vector<int> readWidths;
            CalcuStandWidth(std::stoi(result->getText()), readWidths);
            EXPECT_EQ(readWidths, expected) << where << " reversed " << reversed;
            EXPECT_EQ(result->getBarcodeFormat(), BF_PHARMACODE_ONE_TRACK);
            EXPECT_EQ(result->getOneDElementWidths(), expected) << where;
            EXPECT_GT(result->getConfScore(), 0) << where;
            // The bars do not tell which end is the right one, so the opposite reading comes along
            // as the single candidate, with the same score.
            ASSERT_EQ(result->getCandidateResults().size(), 1u);
            const VTRef<zxing::Result>& other = result->getCandidateResults().front();
            std::vector<int> otherWidths;
            CalcuStandWidth(std::stoi(other->getText()), otherWidths);
            EXPECT_EQ(otherWidths, reversed ? widths : backward) << where;
            EXPECT_EQ(other->getConfScore(), result->getConfScore());
        }
    }
}

TEST_F(OnedPharmaCodeImages, FiveReadableCentralRowsAreNeeded)
{
    for (int kept : {4, 5}) {
        PharmaZone zone(Dir("rows" + std::to_string(kept)), 12, 3.0);
        ASSERT_TRUE(zone.symbol.binary);
        const std::vector<int> rows = zone.CentralRows();
        ASSERT_EQ(rows.size(), 10u);
        cv::Mat& image = zone.symbol.binary->GetMat();
        // A row set to one value has no bars left. Blanking starts at index kept, so four or five
        // of the ten rows stay readable, just below and just at the number needed.
        for (size_t r = static_cast<size_t>(kept); r < rows.size(); ++r)
            image.row(rows[r]).setTo(0);
        EXPECT_EQ(static_cast<bool>(zone.Decoder()->DecodeInner(false, false)), kept >= 5) << kept;
    }
}

TEST_F(OnedPharmaCodeImages, ZonesOverEightyModulesHighAreRefused)
{
    PharmaZone zone(Dir("tall"), 131070, 2.0);
    ASSERT_TRUE(zone.symbol.binary);
    const float rows = static_cast<float>(zone.symbol.binary->rows());
    for (float modules : {79.0f, 81.0f}) {
        // The image stays as it is, and only the module size changes, so that its height counts as
        // 79 or 81 modules. The limit of exactly 80 is not tried.
        zone.area->moduleSize = rows / modules;
        VTRef<zxing::Result> result = zone.Decoder()->DecodeInner(false, false);
        EXPECT_EQ(static_cast<bool>(result), modules < 80.0f) << modules;
        if (result) {
            EXPECT_EQ(result->getText(), "131070");
        }
    }
}

TEST_F(OnedPharmaCodeImages, RowsOfFewBarsTakeNoPart)
{
    PharmaZone zone(Dir("few"), 3, 3.0);
    ASSERT_TRUE(zone.symbol.binary);
    VTRef<KJQPharmaCodeDecoder> decoder = zone.Decoder();
    const VTPoint_<int> ends[2] = {{0, 0}, {30, 0}};
    for (const std::vector<int>& widths : {std::vector<int>{10, 3, 10}, std::vector<int>{10, 3, 6, 9, 10}}) {
        std::vector<KJQOnedRowDecoder::SegmentInfo> segments;
        int position = 0;
        KJQOnedDecoderBase::RowToSegments(widths, segments, position);
        // RowToSegments starts with a bar, and swapping the two colours makes the first width a
        // space. The rows then hold one bar, 3, or two bars, 3 and 9, with the space of 6 between
        // them.
        for (auto& s : segments)
            s.color = 255 - s.color;  // a space first
        KJQOnedRowDecoder row(decoder.get(), ends, segments);
        int value = -1, score = -1;
        // One bar: no inner space to measure the bars by.
        EXPECT_EQ(decoder->ReadRowValue(row, value, score), widths.size() > 3) << widths.size();
    }
}

TEST_F(OnedPharmaCodeImages, ColourBarsMeasuresEachBar)
{
    PharmaZone zone(Dir("bars"), 12, 3.0);
    ASSERT_TRUE(zone.symbol.binary);
    const std::vector<std::pair<int, int>> extents = KJQPharmaCodeDecoder::CheckColorBar(*zone.symbol.binary);
    ASSERT_EQ(extents.size(), 3u);
    std::vector<int> widths;
    for (const auto& e : extents) {
        // Each pair is the width and then the height of a bar, and the heights may differ from the
        // first by up to 2 pixels.
        widths.push_back(e.first);
        EXPECT_NEAR(e.second, extents.front().second, 2);
    }
    // Sorting makes the check independent of the order in which the bars are found. At 3 pixels a
    // module a narrow bar is 3 pixels wide and a wide one 9.
    std::sort(widths.begin(), widths.end());
    EXPECT_NEAR(widths[0], 3, 1);  // one narrow bar, two wide
    EXPECT_NEAR(widths[1], 9, 1);
    EXPECT_NEAR(widths[2], 9, 1);
}

TEST(OnedPharmaCodeHelpers, CompareXOrdersByX)
{
    std::vector<VTPoint_<int>> points = {{5, 1}, {2, 9}, {7, 0}, {2, 3}};
    // Two points share x = 2, and the stable sort must leave them as they were, 9 before 3. A
    // comparison that also looked at y would swap them.
    std::stable_sort(points.begin(), points.end(), KJQPharmaCodeDecoder::compareX);
    EXPECT_EQ(points[0].y, 9);
    EXPECT_EQ(points[1].y, 3);
    EXPECT_EQ(points[2].x, 5);
    EXPECT_EQ(points[3].x, 7);
}

}  // namespace
