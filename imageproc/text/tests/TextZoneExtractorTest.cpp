/*
 * Runs the text row extractor on rendered pages and on drawn squares, and checks the rows it
 * reports. A binary image is wrapped as a contour image and handed to an extractor;
 * ExtractAllRowRects must run before Rows is read. The run also leaves its candidate lists and
 * text marks in the contour image, so a test that wants them keeps its own reference to that
 * image. The last two tests call the static row helpers directly on hand-made rectangles, with no
 * extraction before them.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "TextLinesPage.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTTextZoneExtractor.h"

using namespace veltrosan;
using contour_test::TextLinesPage;

namespace {

VTRef<VTContourImg> ContourImageOf(const cv::Mat& binary)
{
    return VTRef<VTContourImg>(new VTContourImg(VTRef<VTMatrix>(new VTMatrix(binary))));
}

// PolygonIoU needs a convex polygon with its corners in order round the outline, so the vertices
// are taken as 0 to 3 without sorting. They become float points because OpenCV's intersection and
// area functions do not take doubles.
std::vector<cv::Point2f> QuadPolygon(const VT_Quad& q)
{
    std::vector<cv::Point2f> out;
    for (int k = 0; k < 4; ++k)
        out.emplace_back(float(q.GetVertex(k).x), float(q.GetVertex(k).y));
    return out;
}

// The text ends up inside a single-quoted shell argument, so a line here cannot hold an
// apostrophe.
const std::vector<std::string> kThreeLines = {"Lot 4711 expires 2027", "Net weight 250 grams", "Keep cool and dry"};

}  // namespace

TEST(TextZoneExtractor, ThreeRenderedLinesGiveThreeRowsTopToBottom)
{
    for (const char* font : {"DejaVu-Sans", "DejaVu-Serif"}) {
        TextLinesPage page;
        contour_test::MakeTextLinesPage(page, font, 40, kThreeLines);
        // The page stays empty when ImageMagick or the font fails, so a missing tool fails the
        // test here instead of skipping it.
        ASSERT_FALSE(page.binary.empty()) << font;
        const std::vector<cv::Rect> lines = page.TesseractBoxes(4);
        // TesseractBoxes returns nothing when tesseract fails, so this also stops the loop below
        // from indexing missing lines.
        ASSERT_EQ(lines.size(), 3u) << font;

        VTRef<VTContourImg> img = ContourImageOf(page.binary);
        VTRef<VTTextZoneExtractor> extractor(new VTTextZoneExtractor(img, 1, BF_ONED));
        // The true asks for the quadrilaterals compared below; the text marks counted at the end
        // come only with them.
        extractor->ExtractAllRowRects(true, nullptr);
        const std::vector<VTTextRowRectsInfo>& rows = extractor->Rows();
        ASSERT_EQ(rows.size(), 3u) << font;
        for (size_t i = 0; i < rows.size(); ++i) {
            // Row i is held against line i, which checks the top-to-bottom order as well. For two
            // 400 x 40 boxes, a vertical shift of 4 gives 14400 / 17600 = 0.82 and passes; a shift
            // of 8 gives 12800 / 19200 = 0.67 and fails.
            const double iou = contour_test::PolygonIoU(QuadPolygon(rows[i].quad), contour_test::RectPolygon(lines[i]));
            EXPECT_GE(iou, 0.7) << font << " row " << i;
            for (size_t k = 1; k < rows[i].rects.size(); ++k)
                EXPECT_LE(rows[i].rects[k - 1].x, rows[i].rects[k].x);
        }
        // Every contour of the rows' characters is marked as text, the page
        // border is not.
        int marked = 0;
        for (const ContourInfo& info : img->GetContourInfoSet())
            marked += info.suspectTextMark ? 1 : 0;
        // The three lines hold 18 + 17 + 14 = 49 visible characters, so 50 needs more than one
        // contour for some of them; the dot of an i is a separate one.
        EXPECT_GE(marked, 50) << font;
    }
}

TEST(TextZoneExtractor, BarcodeBesideTextIsNoRow)
{
    TextLinesPage page;
    // By file: ImageMagick's name for the face differs between font caches.
    const char* ocrB = "/usr/share/fonts/opentype/ocr-b/OCRB.otf";
    // The %s stays unquoted because MakeTextLinesPage replaces it with a path already in quotes. A
    // command without %s would make std::string::replace throw.
    contour_test::MakeTextLinesPage(page, ocrB, 36, {"ABC 123456 XYZ", "SERIAL 0042 7781"},
                                    "zint -b 20 --scale 3 --height 60 --notext -d 'TEXT-1234' -o %s");
    ASSERT_FALSE(page.binary.empty());
    const std::vector<cv::Rect> lines = page.TesseractBoxes(4);
    VTRef<VTTextZoneExtractor> extractor(new VTTextZoneExtractor(ContourImageOf(page.binary), 1, BF_ONED));
    extractor->ExtractAllRowRects(true, nullptr);
    const std::vector<VTTextRowRectsInfo>& rows = extractor->Rows();
    ASSERT_EQ(rows.size(), 2u);
    // The symbol's lower edge is placed 60 pixels above the bottom of the 960-pixel page, so a bar
    // would end near 900, far beyond the limit of 480.
    for (const VTTextRowRectsInfo& row : rows)
        for (const VTRect_<int>& r : row.rects)
            EXPECT_LT(r.y + r.height, page.binary.rows / 2) << "a bar of the symbol joined a row";
}

namespace {

// A 400 x 300 page: rows of 20 x 20 squares (4 and 5 of them) and a row of
// two 40 x 80 blocks.
cv::Mat RowPage()
{
    // cv::Mat takes rows before columns: 300 high, 400 wide.
    cv::Mat img(300, 400, CV_8UC1, cv::Scalar(0));
    // A step of 28 leaves 8 empty pixels between squares, so each one is a contour of its own.
    for (int i = 0; i < 4; ++i)
        cv::rectangle(img, cv::Rect(30 + i * 28, 30, 20, 20), cv::Scalar(255), cv::FILLED);
    for (int i = 0; i < 5; ++i)
        cv::rectangle(img, cv::Rect(30 + i * 28, 90, 20, 20), cv::Scalar(255), cv::FILLED);
    for (int i = 0; i < 2; ++i)
        cv::rectangle(img, cv::Rect(40 + i * 60, 170, 40, 80), cv::Scalar(255), cv::FILLED);
    return img;
}

// The sizes keep the order of Rows, so one comparison checks the number of rows, their order and
// their lengths.
std::vector<size_t> RowSizes(VTTextZoneExtractor& e)
{
    std::vector<size_t> out;
    for (const VTTextRowRectsInfo& row : e.Rows())
        out.push_back(row.rects.size());
    return out;
}

}  // namespace

TEST(TextZoneExtractor, RowsDroppedBySizeOrCount)
{
    // The minimums -1 and -2 are both no bound but act differently: {-1, -1} leaves the size rule
    // on and gives {5, 2}, while {-2, -1} keeps all three rows.
    struct Case {
        int minCount, maxCount;
        std::vector<size_t> rows;  // top to bottom
    };
    // The size rule drops the 4-square row (limit 75) and keeps the 80-pixel
    // blocks; a count range keeps what it holds; a negative bound is no bound.
    const Case cases[] = {{-1, -1, {5, 2}}, {3, -1, {4, 5}}, {-2, -1, {4, 5, 2}}, {-2, 4, {4, 2}}, {5, 5, {5}}};
    for (const Case& c : cases) {
        // Each case gets a new contour image, since a run leaves its results there.
        VTRef<VTTextZoneExtractor> e(new VTTextZoneExtractor(ContourImageOf(RowPage())));
        VTTextZoneExtractParam param;
        param.minRowCharCount = c.minCount;
        param.maxRowCharCount = c.maxCount;
        e->ExtractAllRowRects(false, &param);
        EXPECT_EQ(RowSizes(*e), c.rows) << "count range " << c.minCount << ".." << c.maxCount;
    }
    // A null record is the defaults.
    VTRef<VTTextZoneExtractor> e(new VTTextZoneExtractor(ContourImageOf(RowPage())));
    e->ExtractAllRowRects(false, nullptr);
    // Without the inner parentheses the preprocessor would split the braced list at its comma.
    EXPECT_EQ(RowSizes(*e), (std::vector<size_t>{5, 2}));
}

TEST(TextZoneExtractor, SecondRunKeepsTheCandidateListsAndRows)
{
    VTRef<VTContourImg> img = ContourImageOf(RowPage());
    VTRef<VTTextZoneExtractor> e(new VTTextZoneExtractor(img));
    e->ExtractAllRowRects(false, nullptr);
    const size_t candidates = img->GetOutContourIdxSet().size(), chars = img->GetCharConnBlockIdxSet().size();
    // 4 + 5 + 2 shapes, one candidate each.
    EXPECT_EQ(candidates, 11u);
    EXPECT_EQ(chars, candidates);
    const std::vector<size_t> first = RowSizes(*e);
    for (const ContourInfo& info : img->GetContourInfoSet())
        EXPECT_FALSE(info.suspectTextMark) << "marks only come with quadrilaterals";
    e->ExtractAllRowRects(true, nullptr);
    // The lists live in the image both runs share; a second run that only appended would give 22.
    EXPECT_EQ(img->GetOutContourIdxSet().size(), candidates);
    EXPECT_EQ(img->GetCharConnBlockIdxSet().size(), chars);
    EXPECT_EQ(e->CharFlags().size(), static_cast<int>(candidates));
    EXPECT_EQ(RowSizes(*e), first);
}

TEST(TextZoneExtractor, RowQuadAndThresholds)
{
    VTRef<VTMatrix> image(new VTMatrix(cv::Mat(300, 400, CV_8UC1, cv::Scalar(0))));
    // A level row: the quadrilateral runs along its top and bottom.
    std::vector<VTRect_<int>> row;
    for (int i = 0; i < 6; ++i)
        row.emplace_back(50 + i * 30, 100, 20, 30);
    VT_Quad quad;
    ASSERT_TRUE(VTTextZoneExtractor::GetRowQuadOfRects(image, row, quad));
    EXPECT_NEAR(quad.GetVertex(0).x, 50, 1);
    EXPECT_NEAR(quad.GetVertex(0).y, 100, 1);
    // Corners are pixels inside the row: the last rectangle starts at 50 + 5 * 30 = 200 and ends
    // at 200 + 20 - 1 = 219, and the bottom is 100 + 30 - 1 = 129.
    EXPECT_NEAR(quad.GetVertex(2).x, 219, 1);
    EXPECT_NEAR(quad.GetVertex(2).y, 129, 1);
    // Near the border the quadrilateral is clamped into the image.
    const std::vector<VTRect_<int>> edge = {VTRect_<int>(380, 280, 20, 20)};
    ASSERT_TRUE(VTTextZoneExtractor::GetRowQuadOfRects(image, edge, quad));
    // The rectangle already reaches the last pixel (399, 299), so an overshoot of one would show.
    for (int k = 0; k < 4; ++k) {
        EXPECT_LE(quad.GetVertex(k).x, 399);
        EXPECT_LE(quad.GetVertex(k).y, 299);
    }
    EXPECT_FALSE(VTTextZoneExtractor::GetRowQuadOfRects(image, {}, quad));

    float offset = -1, range[2] = {-1, -1}, width = -1, height = -1;
    const std::vector<VTRect_<int>> heights = {VTRect_<int>(0, 0, 10, 10), VTRect_<int>(20, 0, 10, 10),
                                               VTRect_<int>(40, 0, 10, 10), VTRect_<int>(60, 0, 10, 30)};
    VTTextZoneExtractor::StatisticRowThresholds(heights, offset, range, width, height);
    // The mean of 10, 10, 10 and 30 is 15; the range runs from half of it to twice it.
    EXPECT_FLOAT_EQ(height, 15.0f);
    EXPECT_FLOAT_EQ(range[0], 7.5f);
    EXPECT_FLOAT_EQ(range[1], 30.0f);
    std::vector<int> values = {10, 10, 10, 30};
    const auto peaks = VTTextZoneExtractor::StatisticHelper(values, 30, 3);
    // The offset is 0.6 of the first peak, or of the mean height without a peak: a peak at 10
    // gives 6, the mean gives 9.
    EXPECT_FLOAT_EQ(offset, 0.6f * (peaks.empty() ? 15.0f : float(peaks.front().first)));
    // One negative value empties the whole result, although the 3 is in range.
    std::vector<int> negative = {3, -1};
    EXPECT_TRUE(VTTextZoneExtractor::StatisticHelper(negative, 5, 3).empty());
    std::vector<int> none;
    EXPECT_DOUBLE_EQ(CalcVariance(none), 0.0);
    std::vector<int> spread = {1, 2, 3, 4};
    // The squared distances from 2.5 add up to 5 and are divided by the count 4, not by 3.
    EXPECT_DOUBLE_EQ(CalcVariance(spread), 1.25);
}

TEST(TextZoneExtractor, RowGrowingFarBeyondTheImageStopsAtItsBorder)
{
    // A template's largest line spacing makes the extension overflow an int.
    VTRef<VTMatrix> image(new VTMatrix(cv::Mat(300, 400, CV_8UC1, cv::Scalar(0))));
    std::vector<VTRect_<int>> row;
    for (int i = 0; i < 6; ++i)
        row.emplace_back(150 + i * 30, 100, 20, 30);
    for (bool atStart : {true, false}) {
        // The row covers 150 to 319, so 400 pixels already pass either border and both calls must
        // end at the same place.
        const VT_LineSegmentEnhanced far = VTTextZoneExtractor::FitRowExtandLine(image, row, atStart, 8, INT_MAX);
        const VT_LineSegmentEnhanced wide = VTTextZoneExtractor::FitRowExtandLine(image, row, atStart, 8, 400);
        EXPECT_EQ(wide.startPoint.x, far.startPoint.x) << atStart;
        EXPECT_EQ(wide.endPoint.x, far.endPoint.x) << atStart;
        EXPECT_EQ(wide.endPoint.y, far.endPoint.y) << atStart;
    }

    // A seed string on the row's line at the far left joins it either way.
    const std::vector<std::vector<VTRect_<int>>> seeds = {
        {VTRect_<int>(10, 100, 20, 30), VTRect_<int>(40, 100, 20, 30)}};
    for (float ratio : {2147483647 / 100.0f, 20.0f}) {
        std::vector<VTRect_<int>> grown = row;
        std::vector<bool> used(seeds.size(), false);
        VTTextZoneExtractor::ExtandCurrentRow(image, ratio, grown, seeds, used, nullptr, nullptr, nullptr);
        // The seed string joins as a whole, both rectangles, across the 90 empty pixels between 59
        // and 150.
        EXPECT_EQ(row.size() + 2, grown.size()) << ratio;
        EXPECT_TRUE(used[0]) << ratio;
    }
}
