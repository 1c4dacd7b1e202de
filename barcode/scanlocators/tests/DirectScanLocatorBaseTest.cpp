#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "api/KJQ_CodeArea.h"
#include "falvex/VTContourImg.h"
#include "localization/KJQQRLocatorBase.h"
#include "scanlocators/KJQDirectScanLocatorBase.h"
#include "scanlocators/OneDBaseLineSegmentsInfo.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

float Close(float w, float e)
{
    return std::min(w / e, e / w);
}

// A binary image (ink 255) whose row 0 holds runs of the given widths,
// starting with ink at column x0 after background.
cv::Mat RowOfRuns(const std::vector<int>& widths, int x0, int tail, bool firstInk)
{
    const int width = x0 + std::accumulate(widths.begin(), widths.end(), 0) + tail;
    cv::Mat m(3, width, CV_8U, cv::Scalar(firstInk ? 0 : 255));
    int x = x0;
    bool ink = firstInk;
    for (int w : widths) {
        m(cv::Rect(x, 0, w, 3)).setTo(ink ? 255 : 0);
        x += w;
        ink = !ink;
    }
    m(cv::Rect(x, 0, width - x, 3)).setTo(ink ? 255 : 0);
    return m;
}

struct Locator {
    explicit Locator(const cv::Mat& bin, bool aztec = false) : image(MakeRef<VTMatrix>(bin)), locator(&image)
    {
        locator.isAztecMode = aztec;
    }
    VTContourImg image;
    KJQDirectScanLocatorBase locator;
};

// A 7 x 7 module QR finder pattern with its top-left module at (x, y).
void DrawFinder(cv::Mat& m, int x, int y, int module)
{
    m(cv::Rect(x, y, 7 * module, 7 * module)).setTo(255);
    m(cv::Rect(x + module, y + module, 5 * module, 5 * module)).setTo(0);
    m(cv::Rect(x + 2 * module, y + 2 * module, 3 * module, 3 * module)).setTo(255);
}

}  // namespace

TEST(DirectScanLocatorBase, ClosenessIsTheSmallerOverTheLarger)
{
    struct Case {
        float width, expected, closeness;
    };
    for (const Case& c : {Case{2.0f, 4.0f, 0.5f}, Case{4.0f, 2.0f, 0.5f}, Case{3.0f, 3.0f, 1.0f},
                          Case{1.0f, 3.0f, 1.0f / 3.0f}, Case{7.5f, 2.5f, 1.0f / 3.0f}, Case{0.0f, 5.0f, 0.0f},
                          Case{5.0f, 0.0f, 0.0f}, Case{-1.0f, 2.0f, 0.0f}, Case{2.0f, -1.0f, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << c.width << " against " << c.expected);
        EXPECT_FLOAT_EQ(KJQDirectScanLocatorBase::CalcCloseness(c.width, c.expected), c.closeness);
    }
    // Symmetric and at most one for every pair of run widths.
    for (int a = 1; a <= 40; ++a)
        for (int b = 1; b <= 40; ++b) {
            const float ab = KJQDirectScanLocatorBase::CalcCloseness(static_cast<float>(a), static_cast<float>(b));
            EXPECT_EQ(ab, KJQDirectScanLocatorBase::CalcCloseness(static_cast<float>(b), static_cast<float>(a)));
            EXPECT_LE(ab, 1.0f);
            EXPECT_EQ(ab == 1.0f, a == b);
        }
}

TEST(DirectScanLocatorBase, FinderRatioCloseness)
{
    struct Case {
        std::vector<int> five;
        int start;  // where the five runs begin in the ring of eight
    };
    for (const Case& c : {Case{{2, 2, 6, 2, 2}, 0}, Case{{3, 3, 3, 3, 3}, 0}, Case{{2, 2, 4, 2, 2}, 0},
                          Case{{2, 2, 4, 2, 2}, 6}}) {
        int ring[8] = {9, 9, 9, 9, 9, 9, 9, 9};
        for (int i = 0; i < 5; ++i)
            ring[(c.start + i) % 8] = c.five[static_cast<size_t>(i)];
        const int total = std::accumulate(c.five.begin(), c.five.end(), 0);
        const float unit = total / 7.0f;
        float expected = 0.0f;
        if (Close(static_cast<float>(c.five[2]), 3 * unit) >= 0.74f) {
            for (int i = 0; i < 5; ++i)
                expected += Close(static_cast<float>(c.five[static_cast<size_t>(i)]), i == 2 ? 3 * unit : unit);
            expected /= 5.0f;
        }
        SCOPED_TRACE(testing::PrintToString(c.five) + " from " + std::to_string(c.start));
        EXPECT_NEAR(KJQDirectScanLocatorBase::CalcQROrAztecPatternCloseRatio(ring, total, c.start), expected, 1e-5f);
    }
    const int ideal[8] = {2, 2, 6, 2, 2, 0, 0, 0}, flat[8] = {3, 3, 3, 3, 3, 0, 0, 0};
    EXPECT_FLOAT_EQ(KJQDirectScanLocatorBase::CalcQROrAztecPatternCloseRatio(ideal, 14, 0), 1.0f);
    EXPECT_EQ(KJQDirectScanLocatorBase::CalcQROrAztecPatternCloseRatio(flat, 15, 0), 0.0f);
    const int middling[8] = {2, 2, 4, 2, 2, 0, 0, 0};
    EXPECT_GT(KJQDirectScanLocatorBase::CalcQROrAztecPatternCloseRatio(middling, 12, 0), 0.8f);
}

// The screen's test without the mean agrees with the mean over every ring
// of five runs up to 9 pixels, through and around 0.8.
TEST(DirectScanLocatorBase, FinderCloseTestAgreesWithTheMean)
{
    int ring[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    for (int code = 0; code < 9 * 9 * 9 * 9 * 9; ++code) {
        int total = 0;
        for (int i = 0, rest = code; i < 5; ++i, rest /= 9) {
            ring[(3 + i) % 8] = rest % 9 + 1;
            total += rest % 9 + 1;
        }
        const bool close = KJQDirectScanLocatorBase::CalcQROrAztecPatternCloseRatio(ring, total, 3) >= 0.8f;
        ASSERT_EQ(KJQDirectScanLocatorBase::IsQROrAztecPatternClose(ring, total, 3), close) << code;
    }
    const int ideal[8] = {2, 2, 6, 2, 2, 0, 0, 0}, flat[8] = {3, 3, 3, 3, 3, 0, 0, 0};
    EXPECT_TRUE(KJQDirectScanLocatorBase::IsQROrAztecPatternClose(ideal, 14, 0));
    EXPECT_FALSE(KJQDirectScanLocatorBase::IsQROrAztecPatternClose(flat, 15, 0));
}

// Four closenesses a division are the quotients taken one at a time, bit
// for bit, and the finder sum made of them adds them in the same order.
TEST(DirectScanLocatorBase, ClosenessesFourAtATimeAreTheOneAtATimeQuotients)
{
#if defined(__SSE2__)
    const float expectations[] = {0.0f, -1.0f, 0.5f, 1.0f, 2.0f, 3.0f * (23.0f / 7.0f), 40.0f / 11.0f * 7.0f,
                                  1e-3f, 39.5f, 7.25f};
    for (int w = -1; w <= 40; ++w)
        for (const float e : expectations) {
            alignas(16) float lanes[4];
            _mm_store_ps(lanes, directscan::Closeness4(_mm_set_ps(w + 3.0f, w + 2.0f, w + 1.0f, static_cast<float>(w)),
                                                       _mm_set_ps(e, 2.0f * e, e, e)));
            const float widths[4] = {static_cast<float>(w), w + 1.0f, w + 2.0f, w + 3.0f};
            const float expected[4] = {e, e, 2.0f * e, e};
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(lanes[k], KJQDirectScanLocatorBase::CalcCloseness(widths[k], expected[k]))
                    << widths[k] << " against " << expected[k];
        }
    int ring[8] = {5, 5, 5, 5, 5, 5, 5, 5};
    for (int code = 0; code < 9 * 9 * 9 * 9 * 9; ++code) {
        int total = 0;
        for (int i = 0, rest = code; i < 5; ++i, rest /= 9) {
            ring[(6 + i) % 8] = rest % 9 + 1;
            total += rest % 9 + 1;
        }
        const float unit = static_cast<float>(total) / 7.0f;
        const auto at = [&ring](int i) { return static_cast<float>(ring[(6 + i) % 8]); };
        float sum = KJQDirectScanLocatorBase::CalcCloseness(at(2), 3.0f * unit);
        if (sum < 0.74f) {
            sum = 0.0f;
        } else {
            for (const int i : {0, 1, 3, 4})
                sum += KJQDirectScanLocatorBase::CalcCloseness(at(i), unit);
        }
        ASSERT_EQ(directscan::QROrAztecPatternCloseSum(ring, total, 6), sum) << code;
    }
#else
    GTEST_SKIP() << "four at a time only with SSE2";
#endif
}

TEST(DirectScanLocatorBase, EqualRunsAlongTheRow)
{
    struct Case {
        std::vector<int> after;  // runs after endX; the last one reaches the row end
        int accepted;
    };
    // endX is the last pixel of a 4-pixel run that starts at column 5.
    for (const Case& c : {Case{{4, 5, 3, 4, 4}, 4}, Case{{7, 4, 4, 4}, 0}, Case{{4, 4, 9, 4, 4}, 2},
                          Case{{4}, 0}}) {
        SCOPED_TRACE(testing::PrintToString(c.after));
        std::vector<int> runs{4};
        runs.insert(runs.end(), c.after.begin(), c.after.end() - 1);
        const cv::Mat m = RowOfRuns(runs, 5, c.after.back(), true);
        const VTMatrix bin(m);
        std::vector<int> extra{99};
        int endX = 8;
        float deviation = -1.0f;
        const int n = KJQDirectScanLocatorBase::ExtendToFindEqualRatio(&bin, extra, 0, endX, 4, 1, deviation);
        EXPECT_EQ(n, c.accepted);
        const std::vector<int> taken(c.after.begin(), c.after.begin() + n);
        EXPECT_EQ(endX, 8 + std::accumulate(taken.begin(), taken.end(), 0));
        EXPECT_EQ(extra, n > 1 ? std::vector<int>(taken.begin() + 1, taken.end()) : std::vector<int>());
        if (n > 0) {
            int summed = 0;
            for (int w : taken)
                summed += std::abs(w - 4);
            EXPECT_FLOAT_EQ(deviation, static_cast<float>(summed) / static_cast<float>(n));
        }
    }
}

TEST(DirectScanLocatorBase, ReportsEachZoneOnce)
{
    Locator l(cv::Mat(100, 100, CV_8U, cv::Scalar(0)));
    const VTPoint_<int> quad[4] = {{10, 10}, {50, 12}, {48, 60}, {12, 58}};
    VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(100, 100);
    zone->SetVertices(quad);
    zone->formatContainer.locatedType = LBF_QR_CODE;
    l.locator.SetInitCodeArea(zone);
    EXPECT_TRUE(l.locator.DealWithDetectedSuccessCodeArea());
    EXPECT_FALSE(l.locator.DealWithDetectedSuccessCodeArea());
    ASSERT_EQ(l.locator.detectedSuccessCodeAreas.size(), 1u);
    // A copy was kept: changing the zone afterwards makes it a new one.
    const VTPoint_<int> moved[4] = {{11, 10}, {50, 12}, {48, 60}, {12, 58}};
    zone->SetVertices(moved);
    EXPECT_EQ(l.locator.detectedSuccessCodeAreas[0].GetVertex(0).x, 10);
    EXPECT_TRUE(l.locator.DealWithDetectedSuccessCodeArea());
    l.locator.SetInitCodeArea(VTRef<KJQ_CodeArea>());
    EXPECT_FALSE(l.locator.DealWithDetectedSuccessCodeArea());
}

TEST(DirectScanLocatorBase, EqualRatioWindowsNeedElevenRuns)
{
    // Equal 5-pixel runs: 10 segments on the line give nothing in QR mode,
    // one more gives windows; Aztec mode takes 9 to 11 segments.
    struct Case {
        int segments;
        bool aztec;
        bool found;
    };
    for (const Case& c : {Case{10, false, false}, Case{11, false, true}, Case{13, false, true},
                          Case{8, true, false}, Case{9, true, true}, Case{12, true, false}}) {
        const std::vector<int> runs(static_cast<size_t>(c.segments - 1), 5);
        const cv::Mat row = RowOfRuns(runs, 0, 5, true);
        // Along the row and, turned, down a column (rings are probed so).
        for (const bool column : {false, true}) {
            SCOPED_TRACE(std::to_string(c.segments) + (c.aztec ? " aztec" : " qr") + (column ? " column" : " row"));
            cv::Mat m = row;
            if (column)
                cv::transpose(row, m);
            const int length = column ? m.rows : m.cols;
            auto at = [&](int t) { return column ? VTPoint_<int>(1, t) : VTPoint_<int>(t, 1); };
            Locator l(m, c.aztec);
            std::vector<InterPtsScore> out{{{}, 1.0f}};
            l.locator.FindProbeLineSatisifyEqualRatioIntervalPts(VT_LineSegmentEnhanced(at(0), at(length - 1)), out,
                                                                 false);
            EXPECT_EQ(!out.empty(), c.found);
            for (const InterPtsScore& w : out) {
                ASSERT_EQ(w.first.size(), 2u);
                // Windows begin on a light run and span d runs of 5 pixels.
                const int from = column ? w.first[0].y : w.first[0].x, to = column ? w.first[1].y : w.first[1].x;
                EXPECT_EQ((to - from + 1) % 5, 0);
                EXPECT_EQ(m.at<unsigned char>(at(from).y, at(from).x), 0);
            }
            EXPECT_TRUE(std::is_sorted(out.begin(), out.end(), [](const InterPtsScore& a, const InterPtsScore& b) {
                return a.second > b.second;
            }));
        }
    }
}

TEST(DirectScanLocatorBase, BullsEyeCentreMayBeLeftOut)
{
    // Ten rings of 4 pixels around a light centre of 12: only the test that
    // leaves the centre out sees equal rings.
    std::vector<int> runs(5, 4);
    runs.push_back(12);
    runs.insert(runs.end(), 5, 4);
    const cv::Mat m = RowOfRuns(runs, 3, 4, true);
    Locator l(m);
    const VT_LineSegmentEnhanced line(VTPoint_<int>(0, 1), VTPoint_<int>(m.cols - 1, 1));
    VTPoint_<int> pts[2];
    EXPECT_FALSE(l.locator.IsProbeLineSatisifyEqualRatioIntervalPtsNearByCenter(line, pts, false));
    ASSERT_TRUE(l.locator.IsProbeLineSatisifyEqualRatioIntervalPtsNearByCenter(line, pts, true));
    // Four rings on each side of the centre.
    EXPECT_EQ(pts[0].x, 3 + 4);
    EXPECT_EQ(pts[1].x, 3 + 5 * 4 + 12 + 4 * 4 - 1);
    // The window around the centre scores its eight equal rings alone.
    std::vector<InterPtsScore> windows;
    l.locator.FindProbeLineSatisifyEqualRatioIntervalPts(line, windows, true);
    ASSERT_FALSE(windows.empty());
    EXPECT_FLOAT_EQ(windows.front().second, 8.0f);
    EXPECT_EQ(windows.front().first[0].x, pts[0].x);
}

TEST(DirectScanLocatorBase, EdgeModeFirstRunAgainstReference)
{
    // A pattern line that meets one long dark run first: at 1.2 times the
    // reference the call fails whatever follows, at 0.96 it is the border.
    for (const float ratio : {1.2f, 0.96f, 0.5f}) {
        SCOPED_TRACE(ratio);
        const int ref = 50;
        const int first = static_cast<int>(ratio * ref + 0.5f);
        const cv::Mat m = RowOfRuns({first, 10, 7, 7, 21, 7, 7}, 10, 20, true);
        Locator l(m);
        VTPoint_<int> pts[2];
        int type = -1;
        const bool found = l.locator.FindProbeLineSatisifyQROrAztecPatternRatioIntervalPts(
            VT_LineSegmentEnhanced(VTPoint_<int>(0, 1), VTPoint_<int>(m.cols - 1, 1)), pts, true, ref, &type, true,
            nullptr);
        if (ratio >= 1.2f) {
            EXPECT_FALSE(found);
        } else if (ratio > 0.95f) {
            ASSERT_TRUE(found);
            EXPECT_EQ(type, 1);
            EXPECT_EQ(pts[0].x, 10);
            EXPECT_EQ(pts[1].x, 10 + first - 1);
        } else {
            // The 7:7:21:7:7 group further on is the pattern.
            ASSERT_TRUE(found);
            EXPECT_EQ(type, 5);
            EXPECT_EQ(pts[0].x, 10 + first + 10);
        }
    }
}

TEST(DirectScanLocatorBase, RingCheckOfTheOuterRing)
{
    // Finder of 8-pixel modules; white bars across the outer ring break it.
    struct Case {
        int brokenSides;
        bool accepted;
    };
    for (const Case& c : {Case{0, true}, Case{1, true}, Case{2, false}}) {
        SCOPED_TRACE(c.brokenSides);
        cv::Mat m(120, 120, CV_8U, cv::Scalar(0));
        DrawFinder(m, 30, 30, 8);
        if (c.brokenSides >= 1)
            m(cv::Rect(40, 30, 36, 8)).setTo(0);  // top
        if (c.brokenSides >= 2)
            m(cv::Rect(78, 40, 8, 36)).setTo(0);  // right
        Locator l(m);
        const VTPoint_<int> corners[4] = {{30, 30}, {85, 30}, {85, 85}, {30, 85}};
        EXPECT_EQ(l.locator.StrengthVerifyQROrAztecPattern(corners), c.accepted);
    }
    // A ring that leaves the image is rejected.
    cv::Mat m(60, 60, CV_8U, cv::Scalar(0));
    DrawFinder(m, 2, 2, 8);
    Locator l(m);
    const VTPoint_<int> outside[4] = {{-40, -40}, {57, -40}, {57, 57}, {-40, 57}};
    EXPECT_FALSE(l.locator.StrengthVerifyQROrAztecPattern(outside));
}

TEST(DirectScanLocatorBase, SinglePatternFromTwoCrossings)
{
    // A finder drawn upright: the crossings through its centre give four
    // corners on its outline and a record for the assembler.
    for (const int module : {3, 6}) {
        SCOPED_TRACE(module);
        cv::Mat m(200, 200, CV_8U, cv::Scalar(0));
        const int x = 60, y = 50;
        DrawFinder(m, x, y, module);
        Locator l(m);
        const int c = static_cast<int>(3.5 * module);
        VTPoint_<int> hor[2] = {{x, y + c}, {x + 7 * module - 1, y + c}};
        VTPoint_<int> ver[2] = {{x + c, y}, {x + c, y + 7 * module - 1}};
        l.locator.AdjustQROrAztecPatternHorVerInitScanLine(hor, ver);
        std::vector<AssemblingQRPatternInfo> out;
        ASSERT_FALSE(l.locator.GenerateSingleQROrAztecPattern(hor, ver, nullptr, &out)) << "no assembler";
        KJQQRLocatorBase assembler(&l.image);
        ASSERT_TRUE(l.locator.GenerateSingleQROrAztecPattern(hor, ver, &assembler, &out));
        ASSERT_EQ(out.size(), 1u);
        const cv::Point2f truth[4] = {{static_cast<float>(x), static_cast<float>(y)},
                                      {static_cast<float>(x + 7 * module - 1), static_cast<float>(y)},
                                      {static_cast<float>(x + 7 * module - 1), static_cast<float>(y + 7 * module - 1)},
                                      {static_cast<float>(x), static_cast<float>(y + 7 * module - 1)}};
        for (const cv::Point2f& t : truth) {
            float nearest = 1e9f;
            for (const VTPoint_<int>& v : out[0].vertices)
                nearest = std::min(nearest, static_cast<float>(cv::norm(cv::Point2f(v.x, v.y) - t)));
            EXPECT_LE(nearest, 1.5f * module) << t;
        }
        EXPECT_EQ(out[0].confidence, 100);
    }
}

TEST(DirectScanLocatorBase, LineAgainstAOneDimensionalWindow)
{
    // The reference window is six runs of the scanner's ring; the line holds
    // them at twice the width between other runs.
    int ring[8] = {9, 9, 1, 2, 3, 1, 2, 4};
    OneDBaseLineSegmentsInfo info;
    info.runWidths = ring;
    info.firstRunIndex = 2;
    info.windowWidth = 13;
    struct Case {
        std::vector<int> runs;  // after 5 light pixels, dark first
        bool agrees;
    };
    const Case cases[] = {{{2, 4, 6, 2, 4, 8, 5}, true},
                          {{5, 2, 4, 6, 2, 4, 8, 5}, true},
                          {{6, 4, 2, 8, 4, 2, 5}, false},
                          {{2, 4, 6, 2, 4, 8, 5, 3, 3, 3, 3, 3, 3}, false}};  // too many runs
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.runs));
        const cv::Mat m = RowOfRuns(c.runs, 5, 5, true);
        Locator l(m);
        const VT_LineSegmentEnhanced line(VTPoint_<int>(0, 1), VTPoint_<int>(m.cols - 1, 1));
        VTPoint_<int> pts[2];
        int widths[6] = {}, width = 0, sum = 0;
        EXPECT_EQ(l.locator.IsOneLineAgreeCodeCharacter(line, &info, pts, widths, &width, nullptr, false, &sum),
                  c.agrees);
        if (!c.agrees)
            continue;
        const int first = c.runs.size() == 7 ? 0 : 1;
        int x = 5;
        for (int i = 0; i < first; ++i)
            x += c.runs[static_cast<size_t>(i)];
        EXPECT_EQ(pts[0].x, x - 1);
        EXPECT_EQ(pts[1].x, x + 26);
        EXPECT_EQ(std::vector<int>(widths, widths + 6), std::vector<int>({2, 4, 6, 2, 4, 8}));
        EXPECT_EQ(width, 2 * (8 + 2));
        EXPECT_EQ(sum, 26);
        // Asked for the score only, it answers false with the best score.
        float score = 0.0f;
        EXPECT_FALSE(l.locator.IsOneLineAgreeCodeCharacter(line, &info, nullptr, nullptr, nullptr, &score, false,
                                                           nullptr));
        EXPECT_FLOAT_EQ(score, 1.0f);
    }
}

// The locator's column check, reached from a test.
struct ColumnCheck : KJQDirectScanLocatorBase {
    using KJQDirectScanLocatorBase::ColumnHasFewerRuns;
    using KJQDirectScanLocatorBase::KJQDirectScanLocatorBase;
};

TEST(DirectScanLocatorBase, ColumnCheckNeverRefusesWhatAProbeWouldFind)
{
    // Rings and a stroke drawn by OpenCV; columns through and beside them,
    // reversed, cut by the image's borders, and lines that are not vertical.
    cv::Mat m(120, 120, CV_8U, cv::Scalar(0));
    for (int r = 50; r > 0; r -= 8)
        cv::circle(m, cv::Point(60, 60), r, cv::Scalar(255), 4);
    cv::line(m, cv::Point(0, 100), cv::Point(119, 90), cv::Scalar(255), 3);
    VTContourImg image(MakeRef<VTMatrix>(m));
    ColumnCheck check(&image);
    const VTMatrix* bin = image.GetBinImg();
    int refused = 0;
    for (int x : {-3, 0, 13, 30, 45, 60, 61, 75, 100, 119, 125})
        for (const auto& ends : {std::pair<int, int>{5, 115}, {115, 5}, {-20, 60}, {60, 140}, {40, 80}, {58, 62}}) {
            for (const int dx : {0, 1}) {
                SCOPED_TRACE(testing::Message() << "x " << x << " dx " << dx << " y " << ends.first << ".."
                                                << ends.second);
                const VT_LineSegmentEnhanced line(VTPoint_<int>(x, ends.first), VTPoint_<int>(x + dx, ends.second));
                const int n = static_cast<int>(
                    VT_BinaryImageProbeLine(VT_BinaryImageProbeLine::ParameterObject(bin, line), 0)
                        .GetSegmentInfoVector()
                        .size());
                for (int runs = 1; runs <= 16; ++runs)
                    if (check.ColumnHasFewerRuns(line, runs)) {
                        ++refused;
                        EXPECT_LT(n, runs);
                        EXPECT_EQ(dx, 0) << "only vertical lines are judged";
                    }
                // Inside the image the column's runs are the probe's runs.
                if (dx == 0 && x >= 0 && x < 120 && ends.first >= 0 && ends.second < 120 && ends.second >= 0 &&
                    ends.first < 120) {
                    EXPECT_TRUE(check.ColumnHasFewerRuns(line, n + 1));
                    EXPECT_FALSE(check.ColumnHasFewerRuns(line, n));
                }
            }
        }
    EXPECT_GT(refused, 0);
}
