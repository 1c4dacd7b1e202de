/*
 * Checks the functions that decide whether a rectangle of a binarized image looks like a barcode
 * and that shrink it around the symbol. The fixture tests take a picture, put it on a white page,
 * binarize that page and compare the answer with where the picture was placed, so page, placed
 * rectangle and result share one coordinate system. The tests without the fixture draw bars or
 * pass scores directly, which pins the row sampling limits and the score threshold to exact
 * numbers.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LocalizationImages.h"
#include "falvex/VTMatrix.h"
#include "sections/CodeRangeJudgement.h"
#include "testsupport/ScratchDirTest.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// Right and bottom edges are compared as x + width and y + height, one past the last pixel, so a
// shared edge counts as inside: an outer span from 10 to 50 holds an inner one from 20 to 50.
bool Holds(const VTRect_<int>& outer, const cv::Rect& inner)
{
    return outer.x <= inner.x && outer.y <= inner.y && outer.x + outer.width >= inner.x + inner.width &&
           outer.y + outer.height >= inner.y + inner.height;
}

// Equal rectangles pass, so a judgement that hands its input rectangle back unchanged still
// satisfies this.
bool Within(const VTRect_<int>& inner, const VTRect_<int>& outer)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

class CodeRange : public symboltools::ScratchDirTest {
protected:
    // The picture pasted on a white page with a wide margin, judged in a
    // rectangle padded by kPad pixels around it.
    bool Judge(const cv::Mat& picture, cv::Rect& placed, VTRect_<int>& out)
    {
        // The page leaves twice kPad on each side of the picture and the judged rectangle takes
        // one of them, so it never touches the page border. A picture 100 wide gives a page 420
        // wide, the picture at 160 to 260 and the rectangle at 80 to 340, with 80 white columns
        // left beyond it.
        cv::Mat page(picture.rows + 4 * kPad, picture.cols + 4 * kPad, CV_8UC1, cv::Scalar(255));
        placed = loctest::Paste(page, picture, cv::Point(2 * kPad, 2 * kPad));
        VTMatrix binary(loctest::Binarized(page));
        const VTRect_<int> rect(placed.x - kPad, placed.y - kPad, placed.width + 2 * kPad, placed.height + 2 * kPad);
        int scale = 0;
        const bool code = ScaleDownRangeToCode(&binary, rect, out, scale, false);
        // These checks also run when the answer is no code, so the rectangle and the scale have to
        // be valid then too. They are EXPECT forms because gtest's ASSERT forms return without a
        // value and do not compile in a function returning bool.
        EXPECT_TRUE(Within(out, rect));
        EXPECT_GE(scale, 1);
        return code;
    }
    static constexpr int kPad = 80;
};

TEST_F(CodeRange, SymbolsOfEachKindAreCodesInATightenedRectangle)
{
    struct Case {
        const char* name;
        cv::Mat picture;
    } cases[] = {
        {"datamatrix", loctest::DataMatrix(m_dir, "dm", "Strigon range judgement 0123456789")},
        {"code128", loctest::Zint(m_dir, "c128", 20, "KIT-0042-RANGE", "--scale 2 --height 60")},
        {"pdf417", loctest::Zint(m_dir, "pdf", 55, "Strigon PDF417 range judgement")},
        {"qr", loctest::Zint(m_dir, "qr", 58, "https://example.org/range", "--scale 4")},
    };
    for (const Case& c : cases) {
        // An empty picture means the symbol was not made; stopping here keeps that apart from a
        // wrong judgement.
        ASSERT_FALSE(c.picture.empty()) << c.name;
        cv::Rect placed;
        VTRect_<int> out;
        EXPECT_TRUE(Judge(c.picture, placed, out)) << c.name;
        // Tightened from the padded rectangle, the symbol still inside.
        EXPECT_TRUE(Holds(out, placed)) << c.name << " " << out.x << "," << out.y << " " << out.width << "x"
                                        << out.height;
        // Strictly smaller is required, since returning the input unchanged would pass the
        // containment check. For a 100 by 100 symbol the padded rectangle has 260 x 260 = 67600
        // pixels, and the result must have fewer.
        EXPECT_LT(out.width * out.height, (placed.width + 2 * kPad) * (placed.height + 2 * kPad)) << c.name;
    }
}

TEST_F(CodeRange, TextBlankAndSolidAreasAreNoCodes)
{
    const cv::Mat text = loctest::TextParagraph(m_dir, "text");
    ASSERT_FALSE(text.empty());
    struct Case {
        const char* name;
        cv::Mat picture;
    } cases[] = {
        {"text", text},
        {"blank", cv::Mat(200, 300, CV_8UC1, cv::Scalar(255))},
        {"solid", cv::Mat(200, 300, CV_8UC1, cv::Scalar(0))},
    };
    for (const Case& c : cases) {
        cv::Rect placed;
        VTRect_<int> out;
        // The solid picture is black only inside the placed area, so its rectangle still holds a
        // white margin and two long edges per row. That must not be taken for bars.
        EXPECT_FALSE(Judge(c.picture, placed, out)) << c.name;
    }
}

// The rows read across upright bars only; a linear symbol turned a quarter
// (or a narrow strip of one) is found on the columns, where it lies.
TEST_F(CodeRange, LinearSymbolsTurnedAQuarterAreJudgedOnTheColumns)
{
    struct Case {
        const char* name;
        int barcode;
        const char* data;
        // Passed on to zint as they stand; the heights differ so that both a tall symbol and a
        // strip 12 high are judged.
        const char* options;
    } cases[] = {
        {"itf", 3, "0000091897", "--scale 1.5 --height 30 --notext"},
        {"code128", 20, "KIT-0042-RANGE", "--scale 2 --height 40 --notext"},
        {"code39", 8, "RANGE39", "--scale 1 --height 12 --notext"},
    };
    for (const Case& c : cases) {
        const cv::Mat upright = loctest::Zint(m_dir, c.name, c.barcode, c.data, c.options);
        ASSERT_FALSE(upright.empty()) << c.name;
        cv::Mat turned;
        cv::rotate(upright, turned, cv::ROTATE_90_CLOCKWISE);
        // The upright picture and its turned copy go through the same steps by pointer, and the
        // address tells later which of the two is being judged.
        const cv::Mat* pictures[] = {&upright, &turned};
        for (const cv::Mat* picture : pictures) {
            cv::Mat page(picture->rows + 4 * kPad, picture->cols + 4 * kPad, CV_8UC1, cv::Scalar(255));
            const cv::Rect placed = loctest::Paste(page, *picture, cv::Point(2 * kPad, 2 * kPad));
            VTMatrix binary(loctest::Binarized(page));
            const VTRect_<int> rect(placed.x - kPad, placed.y - kPad, placed.width + 2 * kPad,
                                    placed.height + 2 * kPad);
            const bool isTurned = picture == &turned;
            VTRect_<int> rowsOnly;
            int scale = 0;
            // Rows alone must accept the upright symbol and refuse the turned one, whose rows run
            // along the bars instead of across them. This shows that the success below on a turned
            // symbol comes from the columns.
            EXPECT_EQ(!isTurned, ScaleDownRangeToCode(&binary, rect, rowsOnly, scale, false)) << c.name;
            VTRect_<int> out;
            // Asserted rather than expected, because the checks that follow read the rectangle and
            // scale this call fills in. The rectangle must be in page coordinates for both
            // directions, or the comparison with the placed picture would fail for the turned one.
            ASSERT_TRUE(ScaleDownRangeToCodeEitherAxis(&binary, rect, out, scale)) << c.name << " " << isTurned;
            EXPECT_GE(scale, 1);
            EXPECT_TRUE(Within(out, rect)) << c.name << " " << isTurned;
            EXPECT_TRUE(Holds(out, placed)) << c.name << " " << isTurned << " " << out.x << "," << out.y << " "
                                            << out.width << "x" << out.height;
        }
    }
    // Text and blank pages stay no codes either way; a rectangle off the
    // image has no columns to judge.
    const cv::Mat text = loctest::TextParagraph(m_dir, "text");
    ASSERT_FALSE(text.empty());
    cv::Mat turnedText;
    cv::rotate(text, turnedText, cv::ROTATE_90_CLOCKWISE);
    // The whole page is the rectangle here, without padding, and the turned text is included
    // because its lines run down the columns, where the second direction looks.
    for (const cv::Mat& picture : {text, turnedText, cv::Mat(200, 300, CV_8UC1, cv::Scalar(255))}) {
        VTMatrix binary(loctest::Binarized(picture));
        VTRect_<int> out;
        int scale = 0;
        EXPECT_FALSE(
            ScaleDownRangeToCodeEitherAxis(&binary, VTRect_<int>(0, 0, picture.cols, picture.rows), out, scale));
    }
    VTMatrix bars(loctest::Binarized(turnedText));
    VTRect_<int> out;
    int scale = 0;
    // The rectangle starts five columns past the right border, so it shares no pixel with the
    // image and must be refused, not read.
    EXPECT_FALSE(ScaleDownRangeToCodeEitherAxis(&bars, VTRect_<int>(bars.cols() + 5, 0, 40, 40), out, scale));
}

// The picture turned by degrees about the middle of a white page with room
// for any turn, binarized; corners: where its top left, top right, bottom
// right and bottom left went.
VTMatrix Turned(const cv::Mat& picture, double degrees, int pad, VTPoint_<int> corners[4])
{
    // The diagonal is the longest extent a turned picture can reach, so no angle cuts it off. A
    // picture 300 wide and 400 high has a diagonal of 500; with a pad of 80 the side is 660 and
    // the picture starts at (180, 130).
    const int side = static_cast<int>(std::hypot(picture.cols, picture.rows)) + 2 * pad;
    cv::Mat page(side, side, CV_8UC1, cv::Scalar(255));
    const cv::Rect placed = loctest::Paste(page, picture, {(side - picture.cols) / 2, (side - picture.rows) / 2});
    // Positive degrees turn counterclockwise in OpenCV. The scale of 1 keeps module sizes as they
    // were drawn.
    const cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(side / 2.0f, side / 2.0f), degrees, 1.0);
    cv::Mat turned;
    cv::warpAffine(page, turned, turn, page.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(255));
    // The order, clockwise from the top left of the upright picture, is the order of the corners
    // handed to the caller. It follows the picture through the turn: after 148 degrees the first
    // corner is no longer the upper left one on the page.
    const std::vector<cv::Point2f> from = {
        cv::Point2f(static_cast<float>(placed.x), static_cast<float>(placed.y)),
        cv::Point2f(static_cast<float>(placed.br().x), static_cast<float>(placed.y)),
        cv::Point2f(static_cast<float>(placed.br().x), static_cast<float>(placed.br().y)),
        cv::Point2f(static_cast<float>(placed.x), static_cast<float>(placed.br().y))};
    std::vector<cv::Point2f> to;
    // warpAffine moved the pixels by this same forward matrix, so the transformed points land
    // where the picture's corners went. A second matrix or another centre would separate the block
    // from its ink.
    cv::transform(from, to, turn);
    for (int k = 0; k < 4; ++k)
        corners[k] = VTPoint_<int>(static_cast<int>(std::lround(to[k].x)), static_cast<int>(std::lround(to[k].y)));
    return VTMatrix(loctest::Binarized(turned));
}

// A thin symbol turned fills a small share of its bounding rectangle, whose
// rows then look sparse; its block is judged laid upright instead. Text
// and blank paper stay no codes in any frame.
TEST_F(CodeRange, TurnedThinBlocksAreJudgedInTheirOwnFrame)
{
    // With 3 pixels a module, 8x32 is a block of 24 by 96 pixels, or 2304 in area. Turned by 30
    // degrees its bounding rectangle is about 95 by 69, so the symbol fills only some 35 percent
    // of it.
    struct Case {
        const char* size;
        int module;
        double degrees;
    } cases[] = {{"8x32", 3, 30.0}, {"8x32", 2, 148.0}, {"16x48", 3, 322.0}};
    for (const Case& c : cases) {
        const std::string m = std::to_string(c.module);
        // dmtxwrite adds a margin, and the trim in convert cuts it away again, so the picture's
        // corners are the symbol's own corners. Without the trim the block passed on would include
        // white paper.
        const cv::Mat symbol =
            loctest::MadePicture(m_dir, std::string("dm") + c.size,
                                 std::string("printf %s TURNED | dmtxwrite -s ") + c.size + " -d " + m + " -m " + m +
                                     " | convert png:- -trim +repage -colorspace Gray -depth 8 -type Grayscale");
        ASSERT_FALSE(symbol.empty()) << c.size;
        VTPoint_<int> corners[4];
        const VTMatrix binary = Turned(symbol, c.degrees, kPad, corners);
        EXPECT_TRUE(IsCodeInBlock(&binary, corners, 5)) << c.size << " turned " << c.degrees;
    }
    const cv::Mat text = loctest::TextParagraph(m_dir, "text");
    ASSERT_FALSE(text.empty());
    const cv::Mat blank(60, 240, CV_8UC1, cv::Scalar(255));
    // The same three angles as for the symbols are used, so a refusal here cannot be put down to a
    // different turn.
    for (const cv::Mat* picture : {&text, &blank})
        for (double degrees : {30.0, 148.0, 322.0}) {
            VTPoint_<int> corners[4];
            const VTMatrix binary = Turned(*picture, degrees, kPad, corners);
            EXPECT_FALSE(IsCodeInBlock(&binary, corners, 5)) << (picture == &text ? "text" : "blank") << " turned "
                                                             << degrees;
        }
}

// Vertical bars 3 pixels wide every 6 pixels over height rows: rows of
// code-like runs however many there are.
VTMatrix Bars(int width, int height)
{
    // Ink is 255 on 0, as in a binarized page. A width of 120 gives 20 bars, the last on columns
    // 114 to 116, and the row ends in background because a bar must end before the last column.
    cv::Mat m(height, width, CV_8UC1, cv::Scalar(0));
    for (int x = 0; x + 3 < width; x += 6)
        m.colRange(x, x + 3).setTo(255);
    return VTMatrix(m);
}

TEST(CodeRangeRows, ShortRangesFailAndTallOnesAreSampledSparsely)
{
    // 4 dense sampled rows make the core: 3 rows give none, whatever the step.
    struct Case {
        // A height of 4 still fails because its last row is not scanned, which leaves 3 sampled
        // rows; a height of 5 leaves the 4 that are needed. 49 and 50 lie on either side of the
        // change from sampling every row to every second one.
        int height;
        bool code;
    } cases[] = {{3, false}, {4, false}, {5, true}, {49, true}, {50, true}, {100, true}};
    for (const Case& c : cases) {
        VTMatrix bars = Bars(120, c.height);
        VTRect_<int> out;
        int scale = 0;
        EXPECT_EQ(c.code, ScaleDownRangeToCode(&bars, VTRect_<int>(0, 0, 120, c.height), out, scale, true))
            << c.height;
    }
    // Rows 0..7 dense under a sparse rest: 49 rows sampled every row find
    // 7 of them (the last row is never scanned), 50 every second row 4,
    // 100 every fourth row 2, which is no core.
    struct Step {
        int height;
        bool code;
    } steps[] = {{49, true}, {50, true}, {100, false}};
    for (const Step& s : steps) {
        cv::Mat m(s.height, 120, CV_8UC1, cv::Scalar(0));
        // copyTo writes through the row range into m because size and type agree. With a different
        // size it would allocate a new matrix for the temporary header and m would stay empty of
        // bars.
        Bars(120, 8).GetMat().copyTo(m.rowRange(0, 8));
        VTMatrix image(m);
        VTRect_<int> out;
        int scale = 0;
        EXPECT_EQ(s.code, ScaleDownRangeToCode(&image, VTRect_<int>(0, 0, 120, s.height), out, scale, true))
            << s.height;
    }
}

TEST(CodeRangeRows, EmptyInputsAndClippedRectanglesAnswerFalse)
{
    VTMatrix bars = Bars(120, 60);
    VTMatrix empty;
    const VTRect_<int> rect(0, 0, 120, 60);
    struct Case {
        const char* name;
        const VTMatrix* image;
        VTRect_<int> rect;
    } cases[] = {
        {"empty image", &empty, rect},
        {"no width", &bars, VTRect_<int>(0, 0, 0, 60)},
        {"no height", &bars, VTRect_<int>(0, 0, 120, 0)},
        {"right of the image", &bars, VTRect_<int>(120, 0, 40, 60)},
        {"far right", &bars, VTRect_<int>(500, 0, 40, 60)},
    };
    for (const Case& c : cases) {
        // The outputs start with values no case expects, so the checks below prove that they are
        // written on refusal as well: the rectangle becomes the input one and the scale 1, not
        // whatever the caller held before.
        VTRect_<int> out(1, 2, 3, 4);
        int scale = 7;
        EXPECT_FALSE(ScaleDownRangeToCode(c.image, c.rect, out, scale, false)) << c.name;
        EXPECT_EQ(c.rect.x, out.x) << c.name;
        EXPECT_EQ(c.rect.width, out.width) << c.name;
        EXPECT_EQ(1, scale) << c.name;
    }
}

TEST(CodeRangeScores, BestScoreMustExceed120AndBeACodeScore)
{
    // The winner's place matters as well as its height. Winners at index 0 and 2 are accepted
    // above 120, while a winner at index 3 (130 against 129) or index 4 (200) is refused although
    // it passes the threshold.
    struct Case {
        int s[5];
        bool code;
    } cases[] = {
        {{120, 100, 90, 80, 70}, false},  // exactly 120
        {{121, 100, 90, 80, 70}, true},
        {{100, 100, 130, 130, 0}, true},  // s2/s3 tie: s2 first
        {{100, 100, 129, 130, 0}, false},
        {{100, 100, 100, 90, 200}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.code, IsCodeByRangeScores(c.s)) << c.s[0] << " " << c.s[2] << " " << c.s[3];
}

TEST(CodeRangeScores, PeaksSortLargestCountFirst)
{
    // The second value is the count, so 9, 5, 3 puts the indices in the order 2, 3, 1.
    std::vector<StatisticPeakInfo> peaks = {{1, 3}, {2, 9}, {3, 5}};
    std::stable_sort(peaks.begin(), peaks.end(), ComparePeakInfo);
    EXPECT_EQ(2, peaks[0].index);
    EXPECT_EQ(3, peaks[1].index);
    // Equal counts must compare false both ways round: std::stable_sort requires a strict
    // ordering, and it then keeps tied peaks in their input order.
    EXPECT_FALSE(ComparePeakInfo({0, 4}, {1, 4}));
}

}  // namespace
