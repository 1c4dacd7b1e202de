/*
 * Checks how strings of characters are grown from classified contours and which chains of bars are
 * protected. A test draws or renders a page with ink as 255, classifies its contours, runs the
 * detection in a fixed order of calls and compares masks with one entry per candidate. A mask is
 * indexed by the position in GetOutContourIdxSet(), so reaching a record takes two steps: position
 * to contour index, then index to ContourInfo. Flags set in the records before a call steer its
 * result, and the detection writes its own flags back into the same image.
 */
#include <gtest/gtest.h>

#include <vector>

#include <opencv2/imgproc.hpp>

#include "TextPage.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTContourImg.h"
#include "falvex/VTTextDetection.h"
#include "falvex/VTTextDetectionModuleLoader.h"

using namespace veltrosan;

namespace {

// The formats go in before ClassifyContours(), so that the classification runs with them; callers
// get an image whose candidates and records can be read at once.
VTRef<VTContourImg> Classified(const cv::Mat& binary, uint64_t formats)
{
    VTRef<VTContourImg> img(new VTContourImg(VTRef<VTMatrix>(new VTMatrix(binary))));
    img->SetOptionBarcodeFormat(formats);
    img->ClassifyContours();
    return img;
}

// Candidate position of the contour whose box starts at (x, y); -1 if none.
int PositionAt(VTContourImg& img, int x, int y)
{
    // The result is p, which indexes the masks, and not candidates[p], which indexes the records.
    const std::vector<int>& candidates = img.GetOutContourIdxSet();
    for (size_t p = 0; p < candidates.size(); ++p) {
        const VTRect_<int>& b = img.GetContourInfoSet()[candidates[p]].boundBox;
        if (b.x == x && b.y == y)
            return static_cast<int>(p);
    }
    return -1;
}

// The text zone extractor's order of calls on horizontal text.
std::vector<char> ExtendAsTextZone(VTContourImg* img, int minLength)
{
    // The detection ends with this call but works on the caller's image, so what it changes there
    // is still present in a later run.
    VTTextDetection detection(img);
    detection.InitClassifyInfo();
    detection.SetAspectFilter(true);
    detection.SetMinStringLength(minLength);
    detection.SetMinCombinedCount(2);
    detection.PretreatmentCharContour();
    detection.SetLoaderMode(false);
    detection.InsertOuterRectsAndSpatialIndex();
    detection.SetHorDirectionOfCharContours();
    // ExtendCharString gets a bare pointer without a length, so the mask must already have one
    // entry per candidate.
    std::vector<char> mask(img->GetOutContourIdxSet().size(), 0);
    detection.ExtendCharString(mask.data(), false);
    return mask;
}

TEST(StringExtension, ShortStringNeedsTheMinimumLength)
{
    cv::Mat img(480, 640, CV_8UC1, cv::Scalar(0));
    for (int i = 0; i < 3; ++i)
        cv::rectangle(img, cv::Rect(100 + i * 20, 200, 14, 20), cv::Scalar(255), cv::FILLED);
    VTRef<VTContourImg> contourImg = Classified(img, BF_QR_CODE);
    ASSERT_EQ(contourImg->GetOutContourIdxSet().size(), 3u);
    // Three boxes miss a minimum of 7, so the mask stays 0; they meet a minimum of 2, so all three
    // entries become 1.
    for (const auto& c : {std::make_pair(7, 0), std::make_pair(2, 1)}) {
        // Both runs share the image, which holds this flag, while each run builds a new detection.
        // Clearing it lets both start from contours that are not yet inserted.
        contourImg->SetAlreadyInsertContoursToSpatialIndex(false);
        const std::vector<char> mask = ExtendAsTextZone(contourImg.get(), c.first);
        EXPECT_EQ(mask, std::vector<char>(3, static_cast<char>(c.second))) << "minimum length " << c.first;
    }
}

// A contour three times as wide as high is a word: alone it is extended on
// its own and picks up the characters along its line; a lone contour twice
// as wide as high is no string.
TEST(StringExtension, WideContourIsExtendedAsAWord)
{
    // marked is the value expected in all entries of the mask, for the wide contour and its
    // neighbours alike.
    struct Case {
        int width;
        int neighbours;
        char marked;
    };
    // 62 / 20 is 3.1 and counts as a word, 40 / 20 is 2.0 and does not. The second case has no
    // neighbours, so its mark can come only from the wide contour itself.
    for (const Case c : {Case{62, 2, 1}, Case{62, 0, 1}, Case{40, 0, 0}}) {
        cv::Mat img(480, 640, CV_8UC1, cv::Scalar(0));
        cv::rectangle(img, cv::Rect(100, 200, c.width, 20), cv::Scalar(255), cv::FILLED);
        // With width 62 the wide box ends at 162; the neighbours start at 174 and 196, leaving
        // gaps of 12 and 8 pixels.
        for (int i = 0; i < c.neighbours; ++i)
            cv::rectangle(img, cv::Rect(100 + c.width + 12 + i * 22, 200, 14, 20), cv::Scalar(255), cv::FILLED);
        VTRef<VTContourImg> contourImg = Classified(img, BF_QR_CODE);
        ASSERT_EQ(contourImg->GetOutContourIdxSet().size(), static_cast<size_t>(1 + c.neighbours));
        const std::vector<char> mask = ExtendAsTextZone(contourImg.get(), 2);
        EXPECT_EQ(mask, std::vector<char>(mask.size(), c.marked)) << c.width << " wide, " << c.neighbours;
    }
}

// Twelve boxes set the character height, then two bars of equal length are judged against it: the
// one of full height becomes text, the one of 9 pixels does not.
TEST(StringExtension, UnderlineOfTwelveHeights)
{
    cv::Mat img(480, 640, CV_8UC1, cv::Scalar(0));
    // The widths differ while the height stays 20, so the height is the size these boxes share.
    const int widths[] = {6, 14, 22, 9, 30, 12, 18, 26, 8, 16, 24, 11};
    int x = 20;
    for (int w : widths) {
        cv::rectangle(img, cv::Rect(x, 60, w, 20), cv::Scalar(255), cv::FILLED);
        x += w + 8;
    }
    cv::rectangle(img, cv::Rect(40, 200, 252, 20), cv::Scalar(255), cv::FILLED);  // 12 x 21 by 21
    cv::rectangle(img, cv::Rect(40, 300, 252, 9), cv::Scalar(255), cv::FILLED);   // half a height
    VTRef<VTContourImg> contourImg = Classified(img, BF_QR_CODE);
    VTTextDetection detection(contourImg.get());
    detection.PretreatmentCharContour();
    ASSERT_EQ(detection.GetPeakCharHeight(), 20);
    const int full = PositionAt(*contourImg, 40, 200), half = PositionAt(*contourImg, 40, 300);
    // PositionAt gives -1 for a bar that is no candidate; stopping here keeps -1 from being used
    // as an index below.
    ASSERT_GE(full, 0);
    ASSERT_GE(half, 0);
    std::vector<ContourInfo>& records = contourImg->GetContourInfoSet();
    // Both bars start with the same flags, so a different outcome must come from their shapes.
    for (int p : {full, half})  // as classified: larger than a character
        records[contourImg->GetOutContourIdxSet()[p]].typeFlags = CTF_LARGER_THAN_CHAR;
    std::vector<char> mask(contourImg->GetOutContourIdxSet().size(), 0);
    detection.FilterUnderLineChar(mask.data(), false);
    EXPECT_EQ(mask[full], 1);
    EXPECT_EQ(mask[half], 0);
    const ContourInfo& line = contourImg->GetContourInfoSet()[contourImg->GetOutContourIdxSet()[full]];
    // The flags were overwritten before the call, so the character bit must have been set by
    // FilterUnderLineChar.
    EXPECT_TRUE(line.typeFlags & CTF_CHARACTER);
}

// Bars flagged as one-dimensional: four in a row are protected, a chain whose
// third bar turns by 30 degrees is not.
TEST(StringExtension, ProtectedOneDChains)
{
    struct Case {
        int thirdDy;
        bool protectedChain;
    };
    for (const Case c : {Case{0, true}, Case{16, false}}) {
        cv::Mat img(480, 640, CV_8UC1, cv::Scalar(0));
        // Without a shift the third bar lies at 128 + 4 = 132, which gives even steps of 16: 100,
        // 116, 132, 148. With a shift of 16 it lies at (125, 116), 9 across and 16 down from the
        // second.
        const int xs[] = {100, 116, 128, 148};
        for (int i = 0; i < 4; ++i)
            cv::rectangle(img, cv::Rect(i == 2 && c.thirdDy ? 125 : xs[i] + (i == 2 ? 4 : 0), 100 + (i == 2 ? c.thirdDy : 0), 6, 60),
                          cv::Scalar(255), cv::FILLED);
        VTRef<VTContourImg> contourImg = Classified(img, BF_QR_CODE);
        const std::vector<int>& candidates = contourImg->GetOutContourIdxSet();
        ASSERT_EQ(candidates.size(), 4u);
        std::vector<ContourInfo>& records = contourImg->GetContourInfoSet();
        for (int idx : candidates) {
            // Flags and angle are set by hand and equal for the four bars, so the result depends
            // on where the bars lie and not on the classifier.
            records[idx].typeFlags = CTF_ONED_BAR;
            records[idx].blockAngle = 0;
        }
        // The classification asked for BF_QR_CODE alone; this default entry makes sure the list of
        // one-dimensional blocks is not empty.
        contourImg->GetOnedPdf417ConnBlockSet().push_back(CodeConnBlock());
        VTTextDetection detection(contourImg.get());
        detection.InsertOuterRectsAndSpatialIndex();
        std::vector<char> mask(candidates.size(), 0);
        detection.ProtectedOneDContour(records, mask.data());
        EXPECT_EQ(mask, std::vector<char>(4, c.protectedChain ? 1 : 0)) << "third bar down by " << c.thirdDy;
    }
}

// Text removal's calls through the entry table on a rendered page: the text
// is marked (an I or a 1 that looks like a bar too), the symbol's bars are
// protected and stay out of the text.
TEST(StringExtension, RenderedPageThroughTheEntryTable)
{
    const contour_test::TextPage page = contour_test::MakeTextPage(
        "DejaVu-Sans", 28, 0,
        "THE QUICK BROWN FOX JUMPS OVER 12 LAZY DOGS\\nFIVE WIZARDS BOX 7 QUICKLY IN A HAZY NIGHT\\n"
        "PACK MY BOX WITH 5 DOZEN LIQUOR JUGS NOW\\nHOW VEXINGLY QUICK DAFT ZEBRAS JUMP 1940");
    ASSERT_FALSE(page.binary.empty());
    VTRef<VTContourImg> img = Classified(page.binary, BF_CODE_128);
    ASSERT_FALSE(img->GetOnedPdf417ConnBlockSet().empty());
    auto& loader = kjq::VTTextDetectionModuleLoader::GetInstance();
    VTRef<VTObjectBase> ref;
    loader.KJQ_InitTextDetection(ref, img.get());
    loader.KJQ_TextDetection_PretreatmentCharContour(ref);
    // The cast is not checked at run time: it relies on KJQ_InitTextDetection having put a
    // VTTextDetection into ref.
    static_cast<VTTextDetection*>(ref.get())->InsertOuterRectsAndSpatialIndex();
    loader.KJQ_TextDetection_StatisticDirectionOfCharContours(ref, img->GetContourInfoSet());
    ASSERT_EQ(loader.KJQ_TextDetection_GetCharStringIsHor(ref), 1);
    const size_t n = img->GetOutContourIdxSet().size();
    // Two separate masks, so that a bar marked as protected cannot be mistaken for one marked as
    // text.
    std::vector<char> protection(n, 0), text(n, 0);
    loader.KJQ_TextDetection_ProtectedOneDContour(ref, img->GetContourInfoSet(), protection.data());
    loader.KJQ_TextDetection_ExtendCharString(ref, text.data());
    int textInside = 0, textMarked = 0, barsProtected = 0, barsAsText = 0;
    const cv::Rect textArea(40, 40, 900, 240);
    for (size_t p = 0; p < n; ++p) {
        const ContourInfo& r = img->GetContourInfoSet()[img->GetOutContourIdxSet()[p]];
        const cv::Point c(r.boundBox.x + r.boundBox.width / 2, r.boundBox.y + r.boundBox.height / 2);
        if (!textArea.contains(c)) {  // the symbol's bars
            // Mask entries are 0 or 1, so adding them counts the marked contours.
            barsProtected += protection[p];
            barsAsText += text[p];
        } else if (r.boundBox.height > 10) {
            // Contours inside the text area that are 10 pixels high or less enter neither count.
            ++textInside;
            textMarked += text[p];
        }
    }
    EXPECT_GT(barsProtected, 10);
    EXPECT_EQ(barsAsText, 0);
    ASSERT_GT(textInside, 100);
    // Integer arithmetic: with 120 characters inside, 120 * 9 / 10 is 108, so at least 109 must be
    // marked.
    EXPECT_GT(textMarked, textInside * 9 / 10) << textMarked << " of " << textInside;
}

}  // namespace
