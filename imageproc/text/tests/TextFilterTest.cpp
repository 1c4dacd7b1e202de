/*
 * Runs the text filter on rendered and drawn pages and checks both what it erases and what it must
 * leave alone. Pages are binary with ink as 255; Gray() turns them back to dark on white for the
 * outside readers, whose answers before and after filtering are the measure. ExecuteTextFilter
 * returns the contour image to go on with and sets the rotation when it turned the page, while the
 * erased picture is fetched separately and stays unset when nothing was filtered. The last test
 * looks at the line index instead, whose counters belong to the contour image and outlive a reset
 * of the filter.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "TextLinesPage.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/KJQTextFilter.h"
#include "falvex/VTTextDetectionModuleLoader.h"

using namespace veltrosan;
using contour_test::TextLinesPage;

namespace {

// The image is handed over unclassified; callers that need candidates or records before the filter
// runs call ClassifyContours() themselves.
VTRef<VTContourImg> ContourImageOf(const cv::Mat& binary, uint64_t formats = BF_ONED | BF_QR_CODE)
{
    VTRef<VTContourImg> img(new VTContourImg(VTRef<VTMatrix>(new VTMatrix(binary))));
    img->SetOptionBarcodeFormat(formats);
    return img;
}

// Lines end before x = 360: longer strings of this page lose their last
// word to the string extension (left to the text detection).
const std::vector<std::string> kLabelText = {
    "Lot 4711 expires 2027",  "Net weight 250 grams", "Store cool and dry",    "Batch A 0042 line 7",
    "Made for testing",       "Serial 887 112 993",   "Packed on 2026 12 19",  "Best before the lid",
    "Contains milk and nuts", "Recycle the box",      "Call 0800 123 4567",    "Shift 3 unit 15 ok",
    "Order 5521 item 88 09",  "Keep away from heat",  "Printed in batch 77",   "Open here and fold",
};

// Inverts at the threshold: ink of 255 becomes 0 and background of 0 becomes 255.
cv::Mat Gray(const cv::Mat& binary)
{
    cv::Mat gray;
    cv::threshold(binary, gray, 128, 255, cv::THRESH_BINARY_INV);
    return gray;
}

// Any nonzero exit status gives an empty string, so a tool that cannot run and a code that is not
// found look the same to the caller.
std::string Decode(const cv::Mat& gray, const testsupport::TempDir& dir)
{
    // The names are fixed, so a second call with the same directory overwrites the files of the
    // first.
    const std::string file = dir.File("decode.png"), out = dir.File("decode.txt");
    cv::imwrite(file, gray);
    if (std::system(("ZXingReader -noscale -format Code128 '" + file + "' > '" + out + "' 2>/dev/null").c_str()) != 0)
        return "";
    std::ifstream in(out);
    std::string line, all;
    while (std::getline(in, line))
        all += line + "\n";
    return all;
}

}  // namespace

TEST(TextFilter, ErasesTextBesideACode128AndKeepsTheCode)
{
    TextLinesPage page;
    contour_test::MakeTextLinesPage(page, "DejaVu-Sans", 24, kLabelText,
                                    "zint -b 20 --scale 2 --height 50 --notext -d 'TEXT-1234' -o %s");
    ASSERT_FALSE(page.binary.empty());
    std::vector<std::string> words;
    const std::vector<cv::Rect> before = page.TesseractBoxes(5, &words);
    // Shows that Tesseract can read this page; otherwise finding no words after the filter would
    // prove nothing.
    ASSERT_GE(before.size(), 20u);
    // The code must be readable before filtering, so that a failure to read it afterwards can be
    // put down to the filter.
    ASSERT_NE(Decode(page.gray, page.dir).find("TEXT-1234"), std::string::npos);

    VTRef<VTContourImg> img = ContourImageOf(page.binary);
    VTRef<kjq::KJQTextFilter> filter(new kjq::KJQTextFilter(img));
    VTRef<VTMatrix> rotation;
    VTRef<VTContourImg> result = filter->ExecuteTextFilter(1, rotation);
    // Level text needs no turn, so the very same object comes back and the rotation stays unset.
    EXPECT_EQ(result.get(), img.get());
    EXPECT_FALSE(rotation);
    ASSERT_TRUE(filter->GetTextRemovedImage()) << img->GetCharConnBlockIdxSet().size() << " characters, "
                                                << img->GetOutContourIdxSet().size() << " candidates";
    const cv::Mat removed = filter->GetTextRemovedImage()->GetMat();
    EXPECT_TRUE(filter->GetTextRemovedImage()->IsBinaryImage() == img->GetBinImg()->IsBinaryImage());
    // The comparison yields a mask that is nonzero where pixels differ, so a count of 0 means
    // equal images.
    EXPECT_EQ(cv::countNonZero(img->GetBinImg()->GetMat() != page.binary), 0) << "the source image changed";

    EXPECT_NE(Decode(Gray(removed), page.dir).find("TEXT-1234"), std::string::npos) << "the code was erased";
    // The filtered picture is saved under this page's file name, so that the same word search with
    // the same setting can run on it.
    TextLinesPage after;
    after.file = after.dir.File("after.png");
    cv::imwrite(after.file, Gray(removed));
    std::vector<std::string> left;
    const std::vector<cv::Rect> wordsAfter = after.TesseractBoxes(5, &left);
    const cv::Rect textArea(40, 40, 520, 640);
    for (size_t i = 0; i < wordsAfter.size(); ++i) {
        // Specks and bars can be read as words too, so a find counts as text left over only if it
        // holds a letter or digit and its box overlaps the text area.
        const bool alnum = left[i].find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789") !=
                           std::string::npos;
        EXPECT_FALSE(alnum && (wordsAfter[i] & textArea).area() > 0) << "word left: " << left[i];
    }
}

// 300 characters of 10 x 10 pixels cover 3 % of 1000 x 1000 pixels and are
// filtered; on 2000 x 1700 pixels they cover less than 1 % and stay.
TEST(TextFilter, TextMustCoverOnePercentOfTheImage)
{
    // The same boxes are drawn at the same places on both pages, so the page size alone decides:
    // 30000 of 1000000 pixels are 3 %, 30000 of 3400000 about 0.9 %.
    for (const auto& size : {cv::Size(1000, 1000), cv::Size(2000, 1700)}) {
        cv::Mat binary(size, CV_8UC1, cv::Scalar(0));
        for (int i = 0; i < 300; ++i)
            cv::rectangle(binary, cv::Rect(20 + (i % 30) * 16, 40 + (i / 30) * 30, 10, 10), cv::Scalar(255), cv::FILLED);
        VTRef<VTContourImg> img = ContourImageOf(binary);
        VTRef<kjq::KJQTextFilter> filter(new kjq::KJQTextFilter(img));
        VTRef<VTMatrix> rotation;
        filter->ExecuteTextFilter(1, rotation);
        const bool covered = size.width == 1000;
        EXPECT_EQ(static_cast<bool>(filter->GetTextRemovedImage()), covered) << size;
    }
}

namespace {

// Most character angle and string angle range of a fresh detection.
std::pair<int, int> DirectionOf(VTRef<VTContourImg> img)
{
    kjq::VTTextDetectionModuleLoader& loader = kjq::VTTextDetectionModuleLoader::GetInstance();
    VTRef<VTObjectBase> detection;
    // Classification comes first, as the candidate list read below is its result.
    img->ClassifyContours();
    loader.KJQ_InitTextDetection(detection, img.get());
    // The call hands out a pointer to the detection's own list, so the loop below fills that list
    // directly, one box per candidate and in the candidates' order.
    std::vector<VTRect_<int>>* boxes = nullptr;
    loader.KJQ_TextDetection_GetOuterRectSet(detection, &boxes);
    for (int idx : img->GetOutContourIdxSet())
        boxes->push_back(img->GetContourInfoSet()[idx].boundBox);
    loader.KJQ_TextDetection_PretreatmentCharContour(detection);
    // The flag belongs to the image and keeps a second index from being built when one exists
    // already.
    if (!img->GetAlreadyInsertContoursToSpatialIndex())
        img->CreateContourSpatialIndex();
    loader.KJQ_TextDetection_StatisticDirectionOfCharContours(detection, img->GetContourInfoSet());
    return {loader.KJQ_TextDetection_GetMostCharAngle(detection),
            loader.KJQ_TextDetection_GetCharStringAngleRange(detection)};
}

}  // namespace

// Text at a slant is turned level before it is erased; the turn leaves the
// strings horizontal whichever way they lean.
TEST(TextFilter, SlantedTextIsTurnedLevel)
{
    // The two slants lean to opposite sides. As directions repeat after 180 degrees, -30 is the
    // same as 150.
    for (int slant : {30, -30}) {
        testsupport::TempDir dir("slant");
        const std::string file = dir.File("page.png");
        std::string text;
        // Line i joins text i with the one as far from the end, so the first line is "Lot 4711
        // expires 2027" and "Open here and fold". The literal holds a backslash and an n, which
        // ImageMagick's label turns into a line break.
        for (size_t i = 0; i < kLabelText.size(); ++i)
            text += (i ? "\\n" : "") + kLabelText[i] + "  " + kLabelText[kLabelText.size() - 1 - i];
        // The parentheses are escaped for the shell and reach ImageMagick as a group, so the turn
        // applies to the label and not to the white page.
        const std::string cmd = "convert -size 1400x1400 xc:white \\( -background white -font DejaVu-Sans "
                                "-pointsize 22 -interline-spacing 10 label:'" + text + "' -rotate " +
                                std::to_string(slant) + " \\) -gravity center -composite -colorspace Gray '" + file +
                                "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        cv::Mat binary;
        cv::threshold(cv::imread(file, cv::IMREAD_GRAYSCALE), binary, 128, 255, cv::THRESH_BINARY_INV);
        VTRef<VTContourImg> img = ContourImageOf(binary);
        // Measured on a contour image of its own, so that the classification and index made by
        // DirectionOf() do not reach the one given to the filter.
        const std::pair<int, int> before = DirectionOf(ContourImageOf(binary));
        VTRef<kjq::KJQTextFilter> filter(new kjq::KJQTextFilter(img));
        VTRef<VTMatrix> rotation;
        VTRef<VTContourImg> turned = filter->ExecuteTextFilter(1, rotation);
        ASSERT_TRUE(rotation) << "slant " << slant << " angle " << before.first << " range " << before.second << " chars " << img->GetCharConnBlockIdxSet().size() << " candidates " << img->GetOutContourIdxSet().size();
        ASSERT_NE(turned.get(), img.get());
        // The turned pixels go into a new contour image, so the direction is measured afresh and
        // not taken from state the filter left behind.
        const std::pair<int, int> after = DirectionOf(VTRef<VTContourImg>(
            new VTContourImg(VTRef<VTMatrix>(new VTMatrix(turned->GetBinImg()->GetMat())))));
        // Range 1 covers 0 to 19 and 161 to 179 degrees, so this asks for nearly level text and
        // not for an angle of exactly 0.
        EXPECT_EQ(after.second, 1) << "slant " << slant << " angle before " << before.first << " after "
                                   << after.first;
        EXPECT_TRUE(filter->GetTextRemovedImage());
    }
}

// Characters two levels below a QR-like ring are left in place while the
// text around it is erased; the widened boxes stay inside the image.
TEST(TextFilter, TextInsideAQrRingStays)
{
    TextLinesPage page;
    contour_test::MakeTextLinesPage(page, "DejaVu-Sans", 24, kLabelText);
    ASSERT_FALSE(page.binary.empty());
    // A plain copy of a cv::Mat shares its pixels; the clone keeps the drawing below out of
    // page.binary.
    cv::Mat binary = page.binary.clone();
    const cv::Rect ring(700, 100, 420, 120);
    cv::rectangle(binary, ring, cv::Scalar(255), 8);
    // The letters lie in the hole of the ring, which puts them two levels down: outer contour,
    // hole, letter.
    cv::putText(binary, "INSIDE 12345", cv::Point(730, 180), cv::FONT_HERSHEY_SIMPLEX, 1.2, cv::Scalar(255), 3);
    VTRef<VTContourImg> img = ContourImageOf(binary);
    img->ClassifyContours();
    int frame = -1;
    const std::vector<ContourInfo>& infos = img->GetContourInfoSet();
    // The 8 pixel line is centred on the rectangle, so its outer box begins about 4 pixels
    // earlier, hence the tolerance. Entry 3 of the hierarchy is the parent; a value below 0 picks
    // the outer contour and not the hole.
    for (size_t i = 0; i < infos.size(); ++i)
        if (std::abs(infos[i].boundBox.x - ring.x) <= 4 && std::abs(infos[i].boundBox.y - ring.y) <= 4 &&
            infos[i].boundBox.width > 400 && img->GetContourHierarchySet()[i][3] < 0)
            frame = static_cast<int>(i);
    ASSERT_GE(frame, 0);
    // The bit is added after ClassifyContours() has filled the records, and |= keeps the flags
    // found there.
    img->GetContourInfoSet()[static_cast<size_t>(frame)].typeFlags |= 0x8;

    VTRef<kjq::KJQTextFilter> filter(new kjq::KJQTextFilter(img));
    VTRef<VTMatrix> rotation;
    filter->ExecuteTextFilter(1, rotation);
    ASSERT_TRUE(filter->GetTextRemovedImage());
    const cv::Mat removed = filter->GetTextRemovedImage()->GetMat();
    EXPECT_EQ(cv::countNonZero(removed(ring) != binary(ring)), 0) << "text inside the ring was erased";
    const cv::Rect text(40, 40, 520, 640);
    // A filter that erased nothing would pass the ring check, so the text outside must shrink as
    // well: of 50000 ink pixels fewer than 5000 may remain.
    EXPECT_LT(cv::countNonZero(removed(text)), cv::countNonZero(binary(text)) / 10);
}

// Text blocks are counted into the line index once, and again after a reset.
TEST(TextFilter, TextBlocksCountedOncePerReset)
{
    TextLinesPage page;
    contour_test::MakeTextLinesPage(page, "DejaVu-Sans", 24, kLabelText);
    ASSERT_FALSE(page.binary.empty());
    VTRef<VTContourImg> img = ContourImageOf(page.binary);
    VTRef<kjq::KJQTextFilter> filter(new kjq::KJQTextFilter(img));
    // Adds up the counters of all cells at level 0, so a block inserted twice shows in the sum.
    auto total = [&img]() {
        VTRef<VTSpatialIndexOfLines>& index = img->GetSpatialIndexOfLines(static_cast<Spatial_Index_BlockSize>(4));
        long sum = 0;
        for (int r = 0; r < index->GetLevelRowsByLevel(0); ++r)
            for (int c = 0; c < index->GetLevelColsByLevel(0); ++c)
                sum += index->GetGrid()[0][r][c].counter;
        return sum;
    };
    filter->InsertTextBlockToLineSpatialIndex();
    const long once = total();
    // A sum of 0 would satisfy both comparisons below, so the first insertion must be seen to
    // count something.
    EXPECT_GT(once, 100);
    filter->InsertTextBlockToLineSpatialIndex();
    EXPECT_EQ(total(), once);
    filter->ResetCharInfo();
    filter->InsertTextBlockToLineSpatialIndex();
    // The reset makes the filter count its blocks again but does not clear the index, so the
    // second round adds to the first.
    EXPECT_EQ(total(), 2 * once);
}
