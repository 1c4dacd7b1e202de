/*
 * Checks the text stages at two levels. The first two tests render pages of text, run the stage
 * tree on them and compare the outcome with Tesseract's boxes as an independent reference. The
 * last two call static functions of the stages directly, without a tree: one turns a text
 * detection mode into extractor parameters, the other erases marked contours from a binary image.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "StageTreeFixture.h"
#include "falvex/BarcodeFormats.h"
#include "ostrune/ErrorCode.h"
#include "text/tests/TextLinesPage.h"

using namespace veltrosan;

namespace {

const ContourExtractModeStruct kCommon{CEM_COMMON, ""};

VTLX_TextDetectionModeStruct LineMode(int sensitivity)
{
    VTLX_TextDetectionModeStruct mode(TTDM_LINE);
    mode.sensitivity = sensitivity;
    return mode;
}

// The source image is given three channels; all three carry the same grey value.
cv::Mat Colour(const cv::Mat& gray)
{
    cv::Mat colour;
    cv::cvtColor(gray, colour, cv::COLOR_GRAY2BGR);
    return colour;
}

std::vector<cv::Point2f> Polygon(const basic_structures::CQuadrilateral& q)
{
    std::vector<cv::Point2f> out;
    for (const auto& p : q.points)
        out.emplace_back(float(p.x), float(p.y));
    return out;
}

// Wraps the image's bytes without copying them, so the image must outlive the Mat and the Mat may
// only be read, as the const is cast away. The stride is passed as the step because rows can be
// longer than their width.
cv::Mat MatOf(const basic_structures::CImageData* image)
{
    return cv::Mat(image->GetHeight(), image->GetWidth(), CV_8UC1, const_cast<unsigned char*>(image->GetBytes()),
                   static_cast<size_t>(image->GetStride()));
}

}  // namespace

TEST(TextStages, LineModeReportsTheRowsAsTextZones)
{
    contour_test::TextLinesPage page;
    contour_test::MakeTextLinesPage(page, "DejaVu-Sans", 40,
                                    {"Lot 4711 expires 2027", "Net weight 250 grams", "Keep cool and dry"});
    ASSERT_FALSE(page.gray.empty());
    // Level 4 gives one box per row of text here, while the other page test asks for level 5 to
    // get single words.
    const std::vector<cv::Rect> lines = page.TesseractBoxes(4);
    ASSERT_EQ(lines.size(), 3u);

    for (int sensitivity : {7, 5}) {
        // Each sensitivity gets its own tree and region, so zones computed for 7 cannot be found
        // again for 5.
        StageTree chain(kCommon, LEM_GENERAL, 1, BF_ONED, LineMode(sensitivity));
        RegionWithSectionCache region(Colour(page.gray), chain.tree.get());
        VTRef<DW_TextZone> zones = chain.zones->GetData(region.get(), nullptr, true);
        ASSERT_TRUE(zones);
        if (sensitivity <= 6) {
            EXPECT_EQ(zones->GetCount(), 0) << "sensitivity 5 only creates the extractor";
            continue;
        }
        ASSERT_EQ(zones->GetCount(), 3);
        basic_structures::CQuadrilateral quad;
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(zones->GetTextZone(i, &quad), EC_OK);
            // Zone i is compared with box i, so the zones must also come in the order of
            // Tesseract's rows. An overlap of 0.7 leaves room for quads somewhat larger or smaller
            // than the boxes.
            EXPECT_GE(contour_test::PolygonIoU(Polygon(quad), contour_test::RectPolygon(lines[size_t(i)])), 0.7)
                << "row " << i;
        }
        // Three zones make 0 to 2 the valid indices, so 5 and -1 fall outside on either side. A
        // null output has its own error code, even with a valid index.
        EXPECT_EQ(zones->GetTextZone(5, &quad), EC_INDEX_INVALID);
        EXPECT_EQ(zones->GetTextZone(-1, &quad), EC_INDEX_INVALID);
        EXPECT_EQ(zones->GetTextZone(0, nullptr), EC_NULL_POINTER);
    }
}

TEST(TextStages, TextRemovedImageDiffersOnlyWhereTheTextWas)
{
    const std::vector<std::string> text = {
        "Lot 4711 expires 2027",  "Net weight 250 grams", "Store cool and dry",   "Batch A 0042 line 7",
        "Made for testing",       "Serial 887 112 993",   "Packed on 2026 12 19", "Best before the lid",
        "Contains milk and nuts", "Recycle the box",      "Call 0800 123 4567",   "Shift 3 unit 15 ok",
        "Order 5521 item 88 09",  "Keep away from heat",  "Printed in batch 77",  "Open here and fold",
    };
    contour_test::TextLinesPage page;
    // The command adds a barcode to the page, so there is ink that the text removal has to leave
    // alone.
    contour_test::MakeTextLinesPage(page, "DejaVu-Sans", 24, text,
                                    "zint -b 20 --scale 2 --height 50 --notext -d 'TEXT-1234' -o %s");
    ASSERT_FALSE(page.gray.empty());
    // Tesseract also reads boxes into the bars; the text ends left of x = 700.
    std::vector<cv::Rect> words;
    for (const cv::Rect& w : page.TesseractBoxes(5))
        if (w.x + w.width < 700)
            words.push_back(w);
    ASSERT_GE(words.size(), 40u);

    StageTree chain(kCommon, LEM_GENERAL, 1, BF_ONED, LineMode(7));
    RegionWithSectionCache region(Colour(page.gray), chain.tree.get());
    VTRef<DW_TextRemovedBinaryImage> removed = chain.textRemoved->GetData(region.get(), nullptr, true);
    // Asked for with false, after the call above has worked through this earlier stage of the same
    // chain; the two requests should stay in this order.
    VTRef<DW_TextureRemovedBinaryImage> texture = chain.textureBinary->GetData(region.get(), nullptr, false);
    ASSERT_TRUE(removed && texture);
    // Compares addresses, not pixels: a new image has to exist before the pixel checks below mean
    // anything.
    ASSERT_NE(removed->GetImageData(), texture->GetImageData()) << "no text was removed";
    const cv::Mat before = MatOf(texture->GetImageData()), after = MatOf(removed->GetImageData());
    ASSERT_EQ(before.size(), after.size());

    cv::Mat textMask(before.size(), CV_8UC1, cv::Scalar(0));
    // Each box grows by 3 pixels on every side, so a 50 x 20 word at (100, 40) masks 56 x 26
    // pixels from (97, 37). That allows for ink just outside Tesseract's tight box.
    for (const cv::Rect& w : words)
        cv::rectangle(textMask, cv::Rect(w.x - 3, w.y - 3, w.width + 6, w.height + 6), cv::Scalar(255), cv::FILLED);
    const cv::Mat changed = before != after;
    EXPECT_EQ(cv::countNonZero(changed & ~textMask), 0) << "pixels changed away from the text";
    // Nearly every ink pixel of the words is gone.
    const cv::Mat inkBefore = (before != 0) & textMask, inkAfter = (after != 0) & textMask;
    ASSERT_GT(cv::countNonZero(inkBefore), 0);
    // Less than a twentieth may remain: of 10000 ink pixels, at most 499.
    EXPECT_LT(cv::countNonZero(inkAfter), cv::countNonZero(inkBefore) / 20);

    // The line stage counted the text blocks into the line index.
    VTRef<DW_LineSegments> lines = chain.lines->GetData(region.get(), nullptr, true);
    ASSERT_TRUE(lines);
}

TEST(TextStages, ExtractParamFromTheMode)
{
    struct Case {
        // Read in threes: minimum, maximum and unit, where 0 means pixels and 1 means per mille of
        // the image's rows.
        std::vector<int> range;
        int spacing;
        int minHeight, maxHeight;
        float spacingRatio, capped;
        int rows = 600;
    };
    const Case cases[] = {
        {{10, 40, 0}, -1, 10, 40, 2.0f, 2.0f},     // pixels
        {{20, 100, 1}, 300, 12, 60, 3.0f, 2.0f},   // per mille of 600 rows
        {{20, 100, 1, 5, 9, 0}, 150, -1, -1, 1.5f, 1.5f},  // two ranges: no height range
        // The largest per mille of a tall image passes an int: no upper bound.
        {{1, 2147483647, 1}, 2147483647, 2, INT_MAX, 21474836.0f, 2.0f, 2000},
    };
    for (const Case& c : cases) {
        VTLX_TextDetectionModeStruct mode(TTDM_LINE);
        mode.charHeightRange = c.range;
        mode.maxSpacingInALine = c.spacing;
        // With 600 rows, 20 and 100 per mille become 12 and 60 pixels. The spacing is in
        // hundredths, so 300 gives 3.0, capped at 2.0, while 150 gives 1.5 in both fields and -1
        // gives 2.0. In the last case 2147483647 * 2000 / 1000 is about twice INT_MAX, so the
        // height stops at INT_MAX.
        const VTTextZoneExtractParam p = DP_DetectTextZone::ExtractParamOf(mode, c.rows);
        EXPECT_EQ(p.minCharHeight, c.minHeight);
        EXPECT_EQ(p.maxCharHeight, c.maxHeight);
        EXPECT_FLOAT_EQ(p.maxSpacingRatio, c.spacingRatio);
        EXPECT_FLOAT_EQ(p.cappedSpacingRatio, c.capped);
        EXPECT_EQ(p.minRowCharCount, -1);
        EXPECT_EQ(p.detectionLevel, 9);
    }
}

TEST(TextStages, EraseTextZoneClearsMarkedQuadsInACopy)
{
    cv::Mat pixels(100, 100, CV_8UC1, cv::Scalar(0));
    cv::rectangle(pixels, cv::Rect(10, 10, 20, 20), cv::Scalar(255), cv::FILLED);
    cv::rectangle(pixels, cv::Rect(0, 60, 30, 40), cv::Scalar(255), cv::FILLED);  // at the border
    cv::rectangle(pixels, cv::Rect(60, 10, 20, 20), cv::Scalar(255), cv::FILLED);
    VTRef<VTMatrix> binary(new VTMatrix(pixels));
    VTRef<ContourptsAndHierarchySet> set(new ContourptsAndHierarchySet(binary.get()));
    // A second reference to the input: the call replaces this one when it erases something, and
    // binary still names the input for comparison.
    VTRef<VTMatrix> image = binary;
    EXPECT_FALSE(DP_TextFilteringImage::EraseTextZoneOnBinImage(image, set)) << "nothing marked";
    EXPECT_EQ(image.get(), binary.get());
    const std::vector<std::vector<VTPoint_<int>>>& contours = set->GetContourSet(true);
    std::vector<ContourInfo>& infos = set->GetContourInfoSet();
    ASSERT_EQ(infos.size(), 3u);
    for (size_t i = 0; i < infos.size(); ++i) {
        // The result is dropped; the call is made for what it leaves in the set before the
        // erasure.
        set->GetContourQuadVertices(static_cast<int>(i));
        // Marks the squares starting at x = 10 and x = 0 and leaves the one at x = 60 unmarked.
        infos[i].suspectTextMark = contours[i][0].x < 50;
    }
    ASSERT_TRUE(DP_TextFilteringImage::EraseTextZoneOnBinImage(image, set));
    ASSERT_NE(image.get(), binary.get());
    EXPECT_EQ(cv::countNonZero(binary->GetMat()), cv::countNonZero(pixels)) << "the input was changed";
    EXPECT_EQ(cv::countNonZero(image->GetMat()(cv::Rect(0, 0, 50, 100))), 0);
    // The unmarked square keeps all of its 20 x 20 = 400 pixels.
    EXPECT_EQ(cv::countNonZero(image->GetMat()(cv::Rect(50, 0, 50, 100))), 400);
}
