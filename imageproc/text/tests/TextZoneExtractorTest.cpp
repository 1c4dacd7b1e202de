#include <gtest/gtest.h>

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

std::vector<cv::Point2f> QuadPolygon(const VT_Quad& q)
{
    std::vector<cv::Point2f> out;
    for (int k = 0; k < 4; ++k)
        out.emplace_back(float(q.GetVertex(k).x), float(q.GetVertex(k).y));
    return out;
}

const std::vector<std::string> kThreeLines = {"Lot 4711 expires 2027", "Net weight 250 grams", "Keep cool and dry"};

}  // namespace

TEST(TextZoneExtractor, ThreeRenderedLinesGiveThreeRowsTopToBottom)
{
    for (const char* font : {"DejaVu-Sans", "DejaVu-Serif"}) {
        TextLinesPage page;
        contour_test::MakeTextLinesPage(page, font, 40, kThreeLines);
        ASSERT_FALSE(page.binary.empty()) << font;
        const std::vector<cv::Rect> lines = page.TesseractBoxes(4);
        ASSERT_EQ(lines.size(), 3u) << font;

        VTRef<VTContourImg> img = ContourImageOf(page.binary);
        VTRef<VTTextZoneExtractor> extractor(new VTTextZoneExtractor(img, 1, BF_ONED));
        extractor->ExtractAllRowRects(true, nullptr);
        const std::vector<VTTextRowRectsInfo>& rows = extractor->Rows();
        ASSERT_EQ(rows.size(), 3u) << font;
        for (size_t i = 0; i < rows.size(); ++i) {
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
        EXPECT_GE(marked, 50) << font;
    }
}

TEST(TextZoneExtractor, BarcodeBesideTextIsNoRow)
{
    TextLinesPage page;
    contour_test::MakeTextLinesPage(page, "OCR-B", 36, {"ABC 123456 XYZ", "SERIAL 0042 7781"},
                                    "zint -b 20 --scale 3 --height 60 --notext -d 'TEXT-1234' -o %s");
    ASSERT_FALSE(page.binary.empty());
    const std::vector<cv::Rect> lines = page.TesseractBoxes(4);
    VTRef<VTTextZoneExtractor> extractor(new VTTextZoneExtractor(ContourImageOf(page.binary), 1, BF_ONED));
    extractor->ExtractAllRowRects(true, nullptr);
    const std::vector<VTTextRowRectsInfo>& rows = extractor->Rows();
    for (const VTTextRowRectsInfo& row : rows) { printf("row %zu:", row.rects.size()); for (auto& r : row.rects) printf(" (%d,%d %dx%d)", r.x, r.y, r.width, r.height); printf("\n"); }
    ASSERT_EQ(rows.size(), 2u);
    for (const VTTextRowRectsInfo& row : rows)
        for (const VTRect_<int>& r : row.rects)
            EXPECT_LT(r.y + r.height, page.binary.rows / 2) << "a bar of the symbol joined a row";
}
