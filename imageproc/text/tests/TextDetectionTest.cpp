/*
 * Tests the text detection on rendered pages, on drawn rectangles and on an empty page. Rendered
 * pages go through Classified() and then Detect(), which runs the entry table calls in order
 * (init, pretreatment, insertion, direction statistics) before it reads the answers. The line
 * tests call the detection directly: they fill the outer rectangles, take the centre points from
 * it and grow a line from one start position. Rectangles, points and visited marks share the
 * candidates' positions, so one index fits them all. The rendered cases depend on outside tools
 * and stop at an assertion when the page comes back empty.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "TextPage.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTContourImg.h"
#include "falvex/VTTextDetection.h"
#include "falvex/VTTextDetectionModuleLoader.h"

using namespace veltrosan;
using contour_test::MakeTextPage;
using contour_test::TextPage;

namespace {

// Capitals and digits share the cap height while their widths vary (I, W, 1, M).
const char* const kText =
    "THE QUICK BROWN FOX JUMPS OVER 12 LAZY DOGS\\nFIVE WIZARDS BOX 7 QUICKLY IN A HAZY NIGHT\\n"
    "PACK MY BOX WITH 5 DOZEN LIQUOR JUGS NOW\\nHOW VEXINGLY QUICK DAFT ZEBRAS JUMP 1940\\n"
    "SPHINX OF BLACK QUARTZ JUDGE MY 36 VOWS\\nGRUMPY WIZARDS MAKE TOXIC BREW 8 TIMES\\n"
    "JACKDAWS LOVE MY BIG SPHINX OF QUARTZ 250\\nBRIGHT VIXENS JUMP DOZY FOWL QUACK 6";

// Callers that need no one-dimensional format pass BF_QR_CODE; the default suits the rendered
// pages. The option must be set before the classification that uses it.
VTRef<VTContourImg> Classified(const cv::Mat& binary, uint64_t formats = BF_CODE_128)
{
    VTRef<VTContourImg> img(new VTContourImg(VTRef<VTMatrix>(new VTMatrix(binary))));
    img->SetOptionBarcodeFormat(formats);
    img->ClassifyContours();
    return img;
}

// What text removal asks of the detection, through the entry table.
struct Detected {
    // -1 means not filled in, but it is also the detection's own answer for a missing peak length,
    // direction or angle, as the empty page test shows.
    int code = -1, peakWidth = -1, peakHeight = -1, isHor = -1, range = -1, angle = -1;
};

// The getters report state kept in ref, so they are read after pretreatment has set the code and
// peaks and the statistics have set the direction.
Detected Detect(VTContourImg* img)
{
    auto& loader = kjq::VTTextDetectionModuleLoader::GetInstance();
    VTRef<VTObjectBase> ref;
    loader.KJQ_InitTextDetection(ref, img);
    loader.KJQ_TextDetection_PretreatmentCharContour(ref);
    static_cast<VTTextDetection*>(ref.get())->InsertOuterRectsAndSpatialIndex();
    loader.KJQ_TextDetection_StatisticDirectionOfCharContours(ref, img->GetContourInfoSet());
    Detected d;
    d.code = loader.KJQ_TextDetection_GetCharBlockPretreatmentCode(ref);
    d.peakWidth = loader.KJQ_TextDetection_GetPeakCharWidth(ref);
    d.peakHeight = loader.KJQ_TextDetection_GetPeakCharHeight(ref);
    d.isHor = loader.KJQ_TextDetection_GetCharStringIsHor(ref);
    d.range = loader.KJQ_TextDetection_GetCharStringAngleRange(ref);
    d.angle = loader.KJQ_TextDetection_GetMostCharAngle(ref);
    // The peak length is derived and therefore checked here instead of being stored: peaks of 14
    // and 20 must give 20.
    EXPECT_EQ(loader.KJQ_TextDetection_GetPeakCharLenght(ref), std::max(d.peakWidth, d.peakHeight));
    return d;
}

// Accepts a value within one pixel of either a or b: for 15 and 20 these are 14 to 16 and 19 to
// 21. The tests pass the x-height and the cap height, as either may be the peak.
bool NearOne(int value, int a, int b)
{
    return std::abs(value - a) <= 1 || std::abs(value - b) <= 1;
}

// Directions repeat after 180 degrees, so the shorter way round counts: for 179 and 1, d is 178
// and the result is min(178, 2) = 2.
int AngleDistance(int a, int b)
{
    const int d = std::abs(a - b) % 180;
    return std::min(d, 180 - d);
}

struct RenderCase {
    const char* font;
    int points;
    int angle;
};

// GoogleTest finds this overload by the argument's type and prints a failing case in readable form
// instead of as raw bytes.
void PrintTo(const RenderCase& c, std::ostream* os) { *os << c.font << " " << c.points << " pt, " << c.angle << " deg"; }

class RenderedText : public ::testing::TestWithParam<RenderCase> {};

// Upright or slanted text shares a height; the string angle is measured.
TEST_P(RenderedText, CodePeakAndDirection)
{
    const RenderCase c = GetParam();
    const TextPage page = MakeTextPage(c.font, c.points, c.angle, kText);
    ASSERT_FALSE(page.binary.empty()) << "convert or zint failed";
    VTRef<VTContourImg> img = Classified(page.binary);
    ASSERT_FALSE(img->GetCharConnBlockIdxSet().empty());
    const Detected d = Detect(img.get());
    // ImageMagick turns clockwise, which in image rows (y down) is a positive angle.
    const int expectedAngle = c.angle % 180;
    // Capitals share their widths too (code 3 is both): the code must hold
    // the direction's bit, 2 for rows of text, 1 for columns.
    if (c.angle == 90) {
        // At 90 degrees the letters lie on their side and their heights become box widths, so the
        // width peak is the one compared with the font's heights.
        EXPECT_TRUE(d.code & 1) << d.code;
        EXPECT_TRUE(NearOne(d.peakWidth, page.xHeight, page.capHeight)) << d.peakWidth;
        EXPECT_EQ(d.isHor, 0);
        EXPECT_EQ(d.range, 3);
    } else {
        EXPECT_TRUE(d.code & 2) << d.code;
        // The upright box of a slanted letter is not as high as the letter itself, so the peak is
        // compared with the font's heights at 0 degrees alone.
        if (c.angle == 0) {
            EXPECT_TRUE(NearOne(d.peakHeight, page.xHeight, page.capHeight))
                << d.peakHeight << " x " << page.xHeight << " H " << page.capHeight;
        }
        EXPECT_EQ(d.isHor, 1);
        EXPECT_EQ(d.range, CharStringAngleRangeOf(expectedAngle));
    }
    // The distance wraps, so a measured 178 passes for an expected 0.
    EXPECT_LE(AngleDistance(d.angle, expectedAngle), 3) << d.angle;
}

// The angles 0 and 15 fall into range 1, 30 into range 2 and 90 into range 3; range 4 has no
// rendered case here and is covered by the AngleRanges test.
INSTANTIATE_TEST_SUITE_P(Fonts, RenderedText,
                         ::testing::Values(RenderCase{"DejaVu-Sans", 24, 0}, RenderCase{"DejaVu-Sans", 36, 0},
                                           RenderCase{"DejaVu-Serif", 28, 0}, RenderCase{"OCR-B-Regular", 26, 0},
                                           RenderCase{"OCR-B-Regular", 26, 30}, RenderCase{"DejaVu-Sans", 28, 15},
                                           RenderCase{"DejaVu-Serif", 28, 30}, RenderCase{"DejaVu-Sans", 28, 90}));

// The pairs sit on both sides of each border: 19 and 20, 70 and 71, 109 and 110, 160 and 161.
// Range 1 wraps around, as 161 to 179 is as close to level as 0 to 19.
TEST(TextDetection, AngleRanges)
{
    const std::pair<int, int> cases[] = {{0, 1},  {19, 1}, {20, 2}, {70, 2},  {71, 3},
                                         {109, 3}, {110, 4}, {160, 4}, {161, 1}, {179, 1}};
    // The calls below work from the angle passed in, so the detection needs no image.
    VTTextDetection detection(nullptr);
    for (const auto& c : cases) {
        // The overload with an argument stores the range, the one without reads it back.
        // GetCombinationDir() comes last because the direction follows from the stored range.
        detection.GetCharStringAngleRange(c.first);
        EXPECT_EQ(detection.GetCharStringAngleRange(), c.second) << c.first;
        detection.GetCombinationDir();
        // Range 1 gives direction 0 and range 3 gives 1; the slanted ranges 2 and 4 share
        // direction 2.
        EXPECT_EQ(detection.GetCombinationDirection(), c.second == 1 ? 0 : c.second == 3 ? 1 : 2);
    }
}

// Sets the four corners from the top left clockwise, as seen in the image. They are the outermost
// pixels and not the edges, so a width of 30 puts the right corners at x = 29.
ContourInfo Quad(int w, int h)
{
    ContourInfo r;
    const int xs[4] = {0, w - 1, w - 1, 0}, ys[4] = {0, 0, h - 1, h - 1};
    for (int k = 0; k < 4; ++k) {
        r.quadVertices[k].x = xs[k];
        r.quadVertices[k].y = ys[k];
    }
    return r;
}

// Sides of 4 to 1 make a quad sticky, with 2 for a wide one and 1 for a high one; 1 to 1 and 2 to
// 1 leave the state at 0.
TEST(TextDetection, VerifyStickyText)
{
    struct Case {
        int w, h, state;
    };
    for (const Case c : {Case{30, 30, 0}, Case{120, 30, 2}, Case{30, 120, 1}, Case{60, 30, 0}}) {
        ContourInfo r = Quad(c.w, c.h);
        VTTextDetect_VerifyStickyText(r);
        EXPECT_EQ(r.stickyTextDir, c.state) << c.w << "x" << c.h;
        EXPECT_EQ((r.typeFlags & CTF_STICKY_TEXT) != 0, c.state > 0);
        // 5 is none of the states expected above, so finding it afterwards shows that the second
        // call left the field alone.
        r.stickyTextDir = 5;  // an answer is never judged again
        VTTextDetect_VerifyStickyText(r);
        EXPECT_EQ(r.stickyTextDir, 5);
    }
}

// Equal heights, varied widths, and one contour three letters wide: code 2,
// the wide one sticky and still a character; a second run changes nothing.
TEST(TextDetection, StickyContourOfSharedHeight)
{
    cv::Mat img(480, 640, CV_8UC1, cv::Scalar(0));
    const int widths[] = {6, 14, 22, 9, 30, 12, 18, 26, 8, 16, 24, 11};
    int x = 20;
    // The loop's step puts x back to 20, so the rows at y = 40, 100 and 160 start at the same
    // place.
    for (int row = 0; row < 3; ++row, x = 20)
        for (int w : widths) {
            cv::rectangle(img, cv::Rect(x, 40 + row * 60, w, 20), cv::Scalar(255), cv::FILLED);
            x += w + 8;
        }
    const cv::Rect wide(40, 300, 62, 20);
    cv::rectangle(img, wide, cv::Scalar(255), cv::FILLED);
    VTRef<VTContourImg> contourImg = Classified(img, BF_QR_CODE);
    std::vector<ContourInfo>& records = contourImg->GetContourInfoSet();
    int wideIdx = -1;
    for (int idx : contourImg->GetOutContourIdxSet())
        if (records[idx].boundBox.x == wide.x && records[idx].boundBox.y == wide.y)
            wideIdx = idx;
    ASSERT_GE(wideIdx, 0);
    // As a classifier that took the wide one for a character would list it.
    records[wideIdx].typeFlags = CTF_CHARACTER;
    // This is a reference to the image's own list, so the push below reaches the pretreatment. The
    // search before it keeps the index from being listed twice.
    std::vector<int>& listed = contourImg->GetCharConnBlockIdxSet();
    if (std::find(listed.begin(), listed.end(), wideIdx) == listed.end())
        listed.push_back(wideIdx);
    VTTextDetection detection(contourImg.get());
    detection.PretreatmentCharContour();
    EXPECT_EQ(detection.GetCharBlockPretreatmentCode(), 2);
    EXPECT_EQ(detection.GetPeakCharHeight(), 20);
    // Equality and not a bit test: the character flag must be gone, although the contour stays in
    // the character list checked next.
    EXPECT_EQ(records[wideIdx].typeFlags, CTF_STICKY_TEXT);
    // A copy, not a reference: the second pretreatment works on the same set, and a reference
    // would compare the set with itself.
    const std::vector<int> chars = *detection.GetCharIdxSet();
    EXPECT_NE(std::find(chars.begin(), chars.end(), wideIdx), chars.end());
    const std::vector<int>& sticky = *detection.GetStickyIdxSet();
    EXPECT_NE(std::find(sticky.begin(), sticky.end(), wideIdx), sticky.end());
    detection.PretreatmentCharContour();
    EXPECT_EQ(*detection.GetCharIdxSet(), chars);
    detection.ResetCharInfo();
    // A reset gives -1, which differs from the 0 that pretreatment reports for a page without
    // characters.
    EXPECT_EQ(detection.GetCharBlockPretreatmentCode(), -1);
    EXPECT_TRUE(detection.GetCharIdxSet()->empty());
}

// The line grown from one character of a rectangle row, from an isolated
// one, and a strict pair of unequal heights.
TEST(TextDetection, CombineCharOnSameLine)
{
    cv::Mat img(480, 640, CV_8UC1, cv::Scalar(0));
    for (int i = 0; i < 10; ++i)
        cv::rectangle(img, cv::Rect(40 + i * 20, 60, 14, 20), cv::Scalar(255), cv::FILLED);
    cv::rectangle(img, cv::Rect(500, 400, 14, 20), cv::Scalar(255), cv::FILLED);  // alone
    // The two boxes share the bottom edge at y = 320 but are 20 and 30 high, with a gap of 10
    // pixels between them.
    cv::rectangle(img, cv::Rect(60, 300, 14, 20), cv::Scalar(255), cv::FILLED);   // the pair
    cv::rectangle(img, cv::Rect(84, 290, 14, 30), cv::Scalar(255), cv::FILLED);
    VTRef<VTContourImg> contourImg = Classified(img);
    VTTextDetection detection(contourImg.get());
    detection.PretreatmentCharContour();
    // This call fills the outer rectangles that are looked up below; without it the size check
    // would fail.
    detection.InsertOuterRectsAndSpatialIndex();
    detection.SetHorDirectionOfCharContours();
    const std::vector<int>& candidates = contourImg->GetOutContourIdxSet();
    const std::vector<VTRect_<int>>& rects = *detection.GetOuterRectSet();
    ASSERT_EQ(rects.size(), candidates.size());
    const size_t n = rects.size();
    CenterPointSetStruct points;
    // GetCenterPointSet receives bare pointers, so the three arrays must have n entries before the
    // call.
    points.centre.resize(n);
    points.start.resize(n);
    points.end.resize(n);
    detection.GetCenterPointSet(points.centre.data(), points.start.data(), points.end.data());
    auto at = [&](int x, int y) {
        for (size_t p = 0; p < n; ++p)
            if (rects[p].x == x && rects[p].y == y)
                return static_cast<int>(p);
        return -1;
    };
    // rows: the block direction already decided as along the rows
    auto grow = [&](int start, bool rows = false) {
        // The work arrays are new for each walk, so marks left by one start cannot shorten the
        // line grown from the next.
        std::vector<char> visited(n, 0), done(200, 0);
        // 0xFF stands for a block whose direction is still open, 0 for one decided as along the
        // rows.
        std::vector<unsigned char> dir(200, rows ? 0 : 0xFF);
        float ratio = 0;
        int w = 14, h = 20;
        return detection.CombineCharOnSameLine(start, points, visited.data(), done.data(), dir.data(), ratio, w, h,
                                               false);
    };
    ASSERT_GE(at(40, 60), 0);
    EXPECT_EQ(grow(at(40, 60)).size(), 10u);
    EXPECT_EQ(grow(at(500, 400)), std::vector<int>{at(500, 400)});
    EXPECT_EQ(grow(at(60, 300), true).size(), 2u);
    // The same start gave two members before; with strict pairs the heights 20 and 30 no longer
    // match and the result is empty, without even the start.
    detection.SetStrictPairs(true);
    EXPECT_TRUE(grow(at(60, 300), true).empty());
}

// Length of the line grown from the first rectangle, with no block
// direction decided beforehand.
size_t GrownLength(const std::vector<cv::Rect>& rects)
{
    cv::Mat img(480, 640, CV_8UC1, cv::Scalar(0));
    for (const cv::Rect& r : rects)
        cv::rectangle(img, r, cv::Scalar(255), cv::FILLED);
    VTRef<VTContourImg> contourImg = Classified(img, BF_QR_CODE);
    VTTextDetection detection(contourImg.get());
    detection.InsertOuterRectsAndSpatialIndex();
    detection.SetHorDirectionOfCharContours();
    const std::vector<VTRect_<int>>& outer = *detection.GetOuterRectSet();
    const size_t n = outer.size();
    EXPECT_EQ(n, rects.size());
    // The start is looked up by its corner, as the candidates need not come in the order of
    // drawing.
    int start = -1;
    for (size_t p = 0; p < n; ++p)
        if (outer[p].x == rects[0].x && outer[p].y == rects[0].y)
            start = static_cast<int>(p);
    // Length 0 matches no expected value, so a missing start fails the test without -1 being used
    // as an index.
    if (start < 0)
        return 0;
    CenterPointSetStruct points;
    points.centre.resize(n);
    points.start.resize(n);
    points.end.resize(n);
    detection.GetCenterPointSet(points.centre.data(), points.start.data(), points.end.data());
    std::vector<char> visited(n, 0), done(200, 0);
    std::vector<unsigned char> dir(200, 0xFF);
    float ratio = 0;
    // The character size is handed in as 14 by 20 for both layouts, although the diagonal boxes
    // are 12 by 12.
    int w = 14, h = 20;
    return detection.CombineCharOnSameLine(start, points, visited.data(), done.data(), dir.data(), ratio, w, h, false)
        .size();
}

// Steps as long across as along decide no direction: the walk ends with the
// seventh member. A row that turns by 45 degrees after its fifth member is
// cut there.
TEST(TextDetection, CombineWithoutDecidedDirection)
{
    std::vector<cv::Rect> diagonal, bent;
    for (int i = 0; i < 9; ++i)
        diagonal.emplace_back(40 + 20 * i, 40 + 20 * i, 12, 12);
    // Members 0 to 4 stay at y = 300. Member 5 lies at (140, 320), 20 across and 20 down from
    // member 4 at (120, 300), and the rest go on at that slope.
    for (int i = 0; i < 9; ++i)
        bent.emplace_back(40 + 20 * i, 300 + (i < 5 ? 0 : 20 * (i - 4)), 14, 20);
    EXPECT_EQ(GrownLength(diagonal), 7u);
    EXPECT_EQ(GrownLength(bent), 5u);
}

// A page without contours must pass through the calls without failing: the code becomes 0, while
// peak length, direction and angle are -1.
TEST(TextDetection, EmptyImageGivesNeutralResults)
{
    auto& loader = kjq::VTTextDetectionModuleLoader::GetInstance();
    VTRef<VTContourImg> contourImg = Classified(cv::Mat(200, 200, CV_8UC1, cv::Scalar(0)));
    VTRef<VTObjectBase> ref;
    loader.KJQ_InitTextDetection(ref, contourImg.get());
    loader.KJQ_TextDetection_PretreatmentCharContour(ref);
    EXPECT_EQ(loader.KJQ_TextDetection_GetCharBlockPretreatmentCode(ref), 0);
    EXPECT_EQ(loader.KJQ_TextDetection_GetPeakCharLenght(ref), -1);
    loader.KJQ_TextDetection_StatisticDirectionOfCharContours(ref, contourImg->GetContourInfoSet());
    EXPECT_EQ(loader.KJQ_TextDetection_GetCharStringIsHor(ref), -1);
    EXPECT_EQ(loader.KJQ_TextDetection_GetMostCharAngle(ref), -1);
}

}  // namespace
