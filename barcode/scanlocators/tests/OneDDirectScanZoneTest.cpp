#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "falvex/VTContourImg.h"
#include "scanlocators/KJQ1DDirectScanLocator.h"
#include "testsupport/ShellTools.h"
#include "testsupport/SymbolPage.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

// Module runs of zint's dump from the first to the last bar, bar first.
std::vector<int> DumpRuns(const std::string& options, const std::string& data)
{
    bool ok = false;
    const std::string dump = symboltools::run("zint " + options + " --dump -d " + symboltools::shellQuote(data), &ok);
    std::string bits;
    for (char c : dump.substr(0, dump.find('\n'))) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            continue;
        const int v = std::stoi(std::string(1, c), nullptr, 16);
        for (int b = 3; b >= 0; --b)
            bits += (v >> b) & 1 ? '1' : '0';
    }
    std::vector<int> runs;
    const size_t first = bits.find('1'), last = bits.rfind('1');
    if (!ok || first == std::string::npos)
        return runs;
    for (size_t i = first; i <= last;) {
        size_t j = i;
        while (j <= last && bits[j] == bits[i])
            ++j;
        runs.push_back(static_cast<int>(j - i));
        i = j;
    }
    return runs;
}

struct Case {
    const char* options;
    const char* data;
};

// Code 128, EAN-13 (its guard bars level with the others, so that the long
// sides are straight), ITF and Code 39.
const Case kLinearCases[] = {{"-b 20 --notext", "DIRECT 128"},
                             {"-b 13 --notext --guarddescent=0", "501234567890"},
                             {"-b 3 --notext", "12345678"},
                             {"-b 8 --notext", "SCAN39"}};


struct Core {
    int range[2] = {0, 0};
    int widths[6] = {};
};

// Six runs from the first bar at or after column x.
Core CoreAt(const cv::Mat& bin, int row, int x)
{
    const unsigned char* p = bin.ptr<unsigned char>(row);
    while (p[x] == 255)
        ++x;
    while (p[x] != 255)
        ++x;
    Core c;
    c.range[0] = x;
    for (int& w : c.widths) {
        const int start = x;
        while (p[x] == p[start])
            ++x;
        w = x - start;
    }
    c.range[1] = x - 1;
    return c;
}

int Threshold(const int* widths)
{
    const int narrow = *std::min_element(widths, widths + 6), wide = *std::max_element(widths, widths + 6);
    return 2 * (narrow + wide);
}

}  // namespace

namespace {

float DistanceToLine(const VTPoint_<int>& p, const cv::Point2f& a, const cv::Point2f& b)
{
    const cv::Point2f d = b - a;
    return std::fabs(d.x * (static_cast<float>(p.y) - a.y) - d.y * (static_cast<float>(p.x) - a.x)) /
           std::hypot(d.x, d.y);
}

// The row scanner's ring over eight runs from the first bar at or after x.
struct Window {
    int first = 0;
    int ring[8] = {};
    int sum = 0;
};

Window WindowFrom(const cv::Mat& bin, int row, int x)
{
    const unsigned char* p = bin.ptr<unsigned char>(row);
    Window w;
    while (x < bin.cols && p[x] != 255)
        ++x;
    w.first = x;
    for (int& r : w.ring) {
        const int start = x;
        while (x < bin.cols && p[x] == p[start])
            ++x;
        r = x - start;
        w.sum += r;
    }
    return w;
}

int SixRunWidth(const int* ring)
{
    int width = 0;
    for (int i = 0; i < 6; ++i)
        width += ring[i];
    return width;
}

// How far the verification looks above and below for the window's runs.
int ConfirmingStep(int window)
{
    return std::max(6, static_cast<int>(std::lround(0.2 * window)));
}

// A linear symbol turned about its centre, blurred and noisy, with the row
// scanner's ring over the first eight runs of its middle row.
struct LinearPage {
    symboltools::SymbolPage page;
    cv::Mat bin;
    float height = 0.0f;
    int row = 0;
    int J = 0;  // the first bar's column
    int ring[8] = {};
    int sum = 0;
};

LinearPage MakeLinearPage(const char* options, const char* data, int ppm, double degrees)
{
    LinearPage out;
    symboltools::SymbolPageRequest request;
    request.tool = "zint";
    request.options = options;
    request.data = data;
    request.moduleSize = ppm;
    request.pageWidth = 2000;
    request.pageHeight = 600;
    request.left = 80;
    request.top = 50;
    request.blurSigma = 0.7;
    request.noise = 0.1;
    const symboltools::SymbolPage plain = symboltools::makeSymbolPage(request);
    if (plain.page.empty())
        return out;
    // A quiet margin of 80 pixels on either side, 50 above and below.
    request.pageWidth = plain.inkSize.width + 160;
    request.pageHeight = plain.inkSize.height + 100;
    const float w = static_cast<float>(plain.inkSize.width), h = static_cast<float>(plain.inkSize.height);
    const cv::Point2f centre(80 + w / 2, 50 + h / 2);
    const double a = degrees * M_PI / 180.0;
    const cv::Point2f box[4] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
    for (int i = 0; i < 4; ++i)
        request.targets[i] = centre + cv::Point2f(static_cast<float>(box[i].x * std::cos(a) - box[i].y * std::sin(a)),
                                                  static_cast<float>(box[i].x * std::sin(a) + box[i].y * std::cos(a)));
    request.distort = degrees != 0.0;
    out.page = symboltools::makeSymbolPage(request);
    if (out.page.page.empty())
        return out;
    out.bin = symboltools::binarize(out.page.page);
    out.height = h;
    out.row = static_cast<int>(centre.y);
    const Window first = WindowFrom(out.bin, out.row, 0);
    out.J = first.first;
    std::copy(first.ring, first.ring + 8, out.ring);
    out.sum = first.sum;
    return out;
}

}  // namespace

TEST(OneDDirectScanExtension, RowsReachTheFirstAndLastBar)
{
    for (const Case& c : kLinearCases) {
        const std::vector<int> modules = DumpRuns(c.options, c.data);
        ASSERT_FALSE(modules.empty()) << "zint failed";
        for (const int ppm : {2, 3}) {
            SCOPED_TRACE(std::string(c.options) + " at " + std::to_string(ppm));
            const LinearPage lp = MakeLinearPage(c.options, c.data, ppm, 0.0);
            ASSERT_FALSE(lp.bin.empty());
            VTContourImg image(MakeRef<VTMatrix>(lp.bin));
            KJQ1DDirectScanLocator locator(&image, false, false);
            const int top = static_cast<int>(lp.page.corners[0].y);
            const int rows[2] = {top + static_cast<int>(lp.height / 3), top + static_cast<int>(2 * lp.height / 3)};
            const int middle = static_cast<int>((lp.page.corners[0].x + lp.page.corners[1].x) / 2);
            Core core[2] = {CoreAt(lp.bin, rows[0], middle), CoreAt(lp.bin, rows[1], middle)};
            int ranges[2][2], widths[2][6];
            for (int k = 0; k < 2; ++k) {
                std::copy(core[k].range, core[k].range + 2, ranges[k]);
                std::copy(core[k].widths, core[k].widths + 6, widths[k]);
            }
            std::vector<std::vector<int>> rowRuns;
            bool fail = true;
            ASSERT_TRUE(locator.HorizontalExtendOneDShortBoundary(ranges, rows, rowRuns, widths,
                                                                  Threshold(core[0].widths), fail, true));
            EXPECT_FALSE(fail);
            const float left = lp.page.corners[0].x, right = lp.page.corners[1].x;
            ASSERT_EQ(rowRuns.size(), 2u);
            ASSERT_EQ(locator.directDecodeRowEnds.size(), 2u);
            for (int k = 0; k < 2; ++k) {
                SCOPED_TRACE(k);
                EXPECT_LE(std::fabs(ranges[k][0] - left), ppm);
                EXPECT_LE(std::fabs(ranges[k][1] - right), ppm);
                EXPECT_EQ(locator.directDecodeRowEnds[static_cast<size_t>(k)].first, VTPoint_<int>(ranges[k][0], rows[k]));
                EXPECT_EQ(locator.directDecodeRowEnds[static_cast<size_t>(k)].second, VTPoint_<int>(ranges[k][1], rows[k]));
                const std::vector<int>& runs = rowRuns[static_cast<size_t>(k)];
                ASSERT_EQ(runs.size(), modules.size());
                for (size_t i = 0; i < runs.size(); ++i)
                    EXPECT_LE(std::abs(runs[i] - modules[i] * ppm), 1) << "run " << i;
            }
        }
    }
}

namespace {

const std::vector<int> kCore = {2, 2, 4, 2, 2, 4};  // bar first; threshold 12

// One row: quiet zone, left runs (outermost first), the core, right runs,
// then light to the image end unless the last right run reaches it.
struct SyntheticRow {
    std::vector<int> left, right;
    bool toBorder = false;
};

struct Synthetic {
    explicit Synthetic(const SyntheticRow (&r)[2], int width = 400) : bin(9, width, CV_8U, cv::Scalar(0))
    {
        for (int k = 0; k < 2; ++k) {
            int x = 20;
            bool bar = r[k].left.size() % 2 == 0;  // the run beside the core is a space
            for (int w : r[k].left) {
                if (bar)
                    bin(cv::Rect(x, rows[k], w, 1)).setTo(255);
                x += w;
                bar = !bar;
            }
            ranges[k][0] = x;
            for (int i = 0; i < 6; ++i) {
                if (i % 2 == 0)
                    bin(cv::Rect(x, rows[k], kCore[static_cast<size_t>(i)], 1)).setTo(255);
                x += kCore[static_cast<size_t>(i)];
                widths[k][i] = kCore[static_cast<size_t>(i)];
            }
            ranges[k][1] = x - 1;
            bar = true;
            for (size_t i = 0; i < r[k].right.size(); ++i) {
                const bool last = i + 1 == r[k].right.size();
                const int w = last && r[k].toBorder ? width - x : r[k].right[i];
                if (bar)
                    bin(cv::Rect(x, rows[k], w, 1)).setTo(255);
                x += w;
                bar = !bar;
            }
        }
    }
    cv::Mat bin;
    int rows[2] = {2, 6};
    int ranges[2][2] = {};
    int widths[2][6] = {};
};

std::vector<int> Repeat(const std::vector<int>& unit, int times)
{
    std::vector<int> out;
    for (int i = 0; i < times; ++i)
        out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

}  // namespace

TEST(OneDDirectScanExtension, EndsOfTheSides)
{
    const std::vector<int> left = Repeat({2, 4}, 3);  // bar, space ... beside the core
    struct Case {
        const char* name;
        std::vector<int> right;
        bool toBorder;
        int rightRuns;  // runs kept on the right
    };
    const Case cases[] = {{"quiet zone", {2, 2, 4, 2, 2, 2, 4}, false, 7},
                          {"cut by the image border", {2, 2, 4, 2, 2, 2, 4, 3, 50}, true, 7},
                          {"a black area", {2, 2, 4, 2, 2, 2, 4, 3, 30}, false, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SyntheticRow rows[2] = {{left, c.right, c.toBorder}, {left, c.right, c.toBorder}};
        Synthetic s(rows, c.toBorder ? 20 + 18 + 2 + 16 + 2 + 2 + 4 + 2 + 2 + 2 + 4 + 3 + 10 : 400);
        VTContourImg image(MakeRef<VTMatrix>(s.bin));
        KJQ1DDirectScanLocator locator(&image, false, false);
        std::vector<std::vector<int>> rowRuns;
        bool fail = false;
        const int coreEnd = s.ranges[0][1];
        ASSERT_TRUE(locator.HorizontalExtendOneDShortBoundary(s.ranges, s.rows, rowRuns, s.widths, 12, fail, true));
        int kept = 0;
        for (int i = 0; i < c.rightRuns; ++i)
            kept += c.right[static_cast<size_t>(i)];
        EXPECT_EQ(s.ranges[0][1], coreEnd + kept);
        EXPECT_EQ(s.ranges[0][0], 20);
        ASSERT_EQ(rowRuns.size(), 2u);
        EXPECT_EQ(rowRuns[0].size(), left.size() + 6 + static_cast<size_t>(c.rightRuns));
    }
}

TEST(OneDDirectScanExtension, RatioViolationsOnTheFirstRow)
{
    // Left pairs nearest the core first (space, bar): (12, 1) violates.
    for (const int violations : {2, 3}) {
        SCOPED_TRACE(violations);
        std::vector<int> nearFirst;
        for (int i = 0; i < 4; ++i) {
            nearFirst.push_back(i < violations ? 12 : 2);
            nearFirst.push_back(i < violations ? 1 : 2);
        }
        const std::vector<int> left(nearFirst.rbegin(), nearFirst.rend());
        const std::vector<int> right = {2, 2, 4, 2, 2, 2, 4};
        const SyntheticRow rows[2] = {{left, right}, {left, right}};
        for (const bool check : {true, false}) {
            Synthetic s(rows);
            VTContourImg image(MakeRef<VTMatrix>(s.bin));
            KJQ1DDirectScanLocator locator(&image, false, false);
            std::vector<std::vector<int>> rowRuns;
            bool fail = check;
            const bool ok = locator.HorizontalExtendOneDShortBoundary(s.ranges, s.rows, rowRuns, s.widths, 12, fail, true);
            EXPECT_EQ(fail, check && violations == 3);
            EXPECT_EQ(ok, !fail);
        }
    }
}

TEST(OneDDirectScanExtension, UniformTextureIsLetThroughOnce)
{
    // 44 equal bars and spaces on each side of an equal core.
    const std::vector<int> texture = Repeat({2, 2}, 22);
    const SyntheticRow rows[2] = {{texture, texture}, {texture, texture}};
    Synthetic s(rows);
    for (int k = 0; k < 2; ++k)
        std::fill(s.widths[k], s.widths[k] + 6, 2);
    // The drawn core is 2, 2, 4, ...: redraw it as equal runs.
    for (int k = 0; k < 2; ++k) {
        s.bin(cv::Rect(s.ranges[k][0], s.rows[k], 16, 1)).setTo(0);
        for (int i = 0; i < 6; i += 2)
            s.bin(cv::Rect(s.ranges[k][0] + 2 * i, s.rows[k], 2, 1)).setTo(255);
        s.ranges[k][1] = s.ranges[k][0] + 11;
        s.bin(cv::Rect(s.ranges[k][1] + 1, s.rows[k], 4, 1)).setTo(0);
    }
    VTContourImg image(MakeRef<VTMatrix>(s.bin));
    KJQ1DDirectScanLocator locator(&image, false, false);
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        int ranges[2][2] = {{s.ranges[0][0], s.ranges[0][1]}, {s.ranges[1][0], s.ranges[1][1]}};
        std::vector<std::vector<int>> rowRuns;
        bool fail = false;
        locator.HorizontalExtendOneDShortBoundary(ranges, s.rows, rowRuns, s.widths, 8, fail, true);
        EXPECT_EQ(fail, attempt == 1);
        EXPECT_EQ(locator.uniformPatternCount, attempt + 1);
    }
}

TEST(OneDDirectScanExtension, WidthCountsAnswerAsTheSortedList)
{
    // Widths from none to hundreds over spans narrower and wider than the
    // room, every place and ranges reaching past both ends of the room.
    std::mt19937 random(7);
    for (const int n : {1, 2, 5, 40, 333})
        for (const int most : {0, 1, 9, 60, 400}) {
            SCOPED_TRACE(::testing::Message() << n << " widths up to " << most);
            std::uniform_int_distribution<int> width(0, most);
            WidthHistogram counts;
            counts.Reset(most);
            std::vector<int> sorted;
            for (int i = 0; i < n; ++i) {
                sorted.push_back(width(random));
                counts.Add(sorted.back());
            }
            std::sort(sorted.begin(), sorted.end());
            ASSERT_EQ(static_cast<size_t>(counts.total), sorted.size());
            for (size_t k = 0; k < sorted.size(); ++k)
                ASSERT_EQ(counts.At(k), sorted[k]) << k;
            for (int from = -2; from <= most + 2; from += std::max(1, most / 7))
                for (int to = from - 1; to <= most + 3; to += std::max(1, most / 5)) {
                    const auto within = std::upper_bound(sorted.begin(), sorted.end(), to) -
                                        std::lower_bound(sorted.begin(), sorted.end(), from);
                    ASSERT_EQ(counts.CountWithin(from, to), std::max<std::ptrdiff_t>(0, within)) << from << ".." << to;
                }
        }
}

TEST(OneDDirectScanExtension, RegularListsCountWidthsWithinATenthOfTheMedian)
{
    // 40 widths with a median of 10 (a tenth of it is one): the widths 9 and
    // 11 are near it, 8 and 12 are not, and the nearest and the equal shares
    // settle the judgement.
    const auto widths = [](std::initializer_list<std::pair<int, int>> counts) {
        WidthHistogram list;
        list.Reset(40);
        for (const auto& [width, times] : counts)
            for (int i = 0; i < times; ++i)
                list.Add(width);
        return list;
    };
    struct Case {
        const char* name;
        WidthHistogram list;
        bool regular;
    };
    const Case cases[] = {
        {"all equal", widths({{10, 40}}), true},
        {"nines and elevens beside", widths({{9, 12}, {10, 16}, {11, 12}}), true},
        {"eights and twelves beside", widths({{8, 12}, {10, 16}, {12, 12}}), false},
        {"eights below, elevens above", widths({{8, 12}, {10, 16}, {11, 12}}), false},
        {"spread", widths({{3, 8}, {6, 8}, {10, 8}, {15, 8}, {21, 8}}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WidthHistogram lists[2] = {c.list, c.list};
        EXPECT_EQ(KJQ1DDirectScanLocator::CheckIsUnNormSegmentsLength(lists), c.regular);
    }
}

TEST(OneDDirectScanExtension, DisagreeingLeftSidesEndAtTheCore)
{
    const std::vector<int> left = Repeat({2, 4}, 3), right = {2, 2, 4, 2, 2, 2, 4, 2, 2, 2, 4};
    const SyntheticRow rows[2] = {{left, right}, {{}, right}};
    Synthetic s(rows);
    // The second row's core starts where the first one's does.
    VTContourImg image(MakeRef<VTMatrix>(s.bin));
    KJQ1DDirectScanLocator locator(&image, false, false);
    const int starts[2] = {s.ranges[0][0], s.ranges[1][0]};
    std::vector<std::vector<int>> rowRuns;
    bool fail = false;
    locator.HorizontalExtendOneDShortBoundary(s.ranges, s.rows, rowRuns, s.widths, 12, fail, true);
    EXPECT_EQ(s.ranges[0][0], starts[0]);
    EXPECT_EQ(s.ranges[1][0], starts[1]);
}

TEST(OneDDirectScanExtension, SidesOfDifferentLengthAgreeAfterTheFewestCuts)
{
    // Right sides whose totals differ by more than a quarter of the
    // threshold (3): the outermost pairs are cut, the shorter row's first,
    // fewest first, until the totals left lie within it; or the side is not
    // taken at all.
    const std::vector<int> left = Repeat({2, 4}, 3);
    struct Case {
        const char* name;
        std::vector<int> right[2];
        int grown[2];  // pixels taken on the right of each row
    };
    // Bar first, ending on a bar before the quiet zone.
    const Case cases[] = {{"alike", {{2, 2, 4, 2, 2}, {2, 2, 4, 2, 2}}, {12, 12}},
                          {"a pair more on the first row", {{2, 2, 4, 2, 2, 3, 3}, {2, 2, 4, 2, 2}}, {12, 12}},
                          {"a pair more on the second row", {{2, 2, 4, 2, 2}, {2, 2, 4, 2, 2, 3, 3}}, {12, 12}},
                          {"two pairs more", {{2, 2, 4, 2, 2, 3, 3, 2, 2}, {2, 2, 4, 2, 2}}, {12, 12}},
                          {"the shorter row cut too", {{2, 2, 4, 2, 2, 6, 6}, {2, 2, 4, 2, 2, 2, 2}}, {12, 12}},
                          {"no cut agrees", {{12, 2, 12}, {2, 1, 2}}, {0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SyntheticRow rows[2] = {{left, c.right[0]}, {left, c.right[1]}};
        Synthetic s(rows);
        VTContourImg image(MakeRef<VTMatrix>(s.bin));
        KJQ1DDirectScanLocator locator(&image, false, false);
        const int coreEnds[2] = {s.ranges[0][1], s.ranges[1][1]};
        std::vector<std::vector<int>> rowRuns;
        bool fail = false;
        locator.HorizontalExtendOneDShortBoundary(s.ranges, s.rows, rowRuns, s.widths, 12, fail, true);
        EXPECT_FALSE(fail);
        EXPECT_EQ(s.ranges[0][1] - coreEnds[0], c.grown[0]);
        EXPECT_EQ(s.ranges[1][1] - coreEnds[1], c.grown[1]);
        // The left sides agree as found.
        EXPECT_EQ(s.ranges[0][0], 20);
        EXPECT_EQ(s.ranges[1][0], 20);
    }
}

TEST(OneDDirectScanVerification, ScannedRowGivesAZoneOverTheCode)
{
    for (const Case& c : kLinearCases) {
        const std::vector<int> modules = DumpRuns(c.options, c.data);
        ASSERT_FALSE(modules.empty()) << "zint failed";
        for (const int ppm : {2, 3}) {
            // 0 and 1 degree take the row path, 6 degrees the probe-line path (at 5
            // the drift between the rows still rounds into the row test's limit).
            for (const double degrees : {0.0, 1.0, 6.0}) {
                const LinearPage lp = MakeLinearPage(c.options, c.data, ppm, degrees);
                ASSERT_FALSE(lp.bin.empty());
                const cv::Point2f* corners = lp.page.corners;
                const int middle = static_cast<int>((corners[0].x + corners[1].x) / 2);
                // The scanner's window at the first bar and in the middle of the code.
                for (const int from : {0, middle}) {
                    SCOPED_TRACE(std::string(c.options) + " at " + std::to_string(ppm) + ", " +
                                 std::to_string(degrees) + " from " + std::to_string(from));
                    VTContourImg image(MakeRef<VTMatrix>(lp.bin));
                    KJQ1DDirectScanLocator locator(&image, false, false);
                    // As the row scanner does, the window moves on by a bar and a
                    // space until one verifies.
                    Window w = WindowFrom(lp.bin, lp.row, from);
                    CodeCharactersEnum found = CC_None;
                    for (int attempt = 0; attempt < 6 && found == CC_None; ++attempt) {
                        if (attempt > 0)
                            w = WindowFrom(lp.bin, lp.row, w.first + w.ring[0] + w.ring[1]);
                        found = locator.VerifyIsOneD(w.ring, w.first, 0, 0, w.sum, lp.row, true, false);
                    }
                    ASSERT_EQ(found, CC_OneDCode);
                    const KJQ_CodeArea& zone = *locator.initCodeArea;
                    EXPECT_TRUE(zone.formatContainer.locatedType & LBF_ONED);
                    EXPECT_EQ(zone.locationMode, 16);
                    // Short sides on the first and last bar; the long sides at most
                    // six modules beyond the symbol's (the bound detection moves
                    // them onto it later).
                    for (int v = 0; v < 4; ++v) {
                        const VTPoint_<int>& at = zone.GetVertex(v);
                        const bool start = v == 0 || v == 3;
                        EXPECT_LE(DistanceToLine(at, corners[start ? 0 : 1], corners[start ? 3 : 2]), ppm + 0.5f)
                            << "vertex " << v;
                        const float across = DistanceToLine(at, corners[0], corners[1]) +
                                             DistanceToLine(at, corners[3], corners[2]);
                        EXPECT_LE(across, lp.height + 12.0f * ppm) << "vertex " << v;
                    }
                    EXPECT_GT(DistanceToLine(zone.GetVertex(3), corners[0], corners[1]) -
                                  DistanceToLine(zone.GetVertex(0), corners[0], corners[1]),
                              lp.height / 2);
                    ASSERT_EQ(zone.oneDInfo.decodedRows.size(), 2u);
                    ASSERT_EQ(locator.directDecodeRowEnds.size(), 2u);
                    for (int k = 0; k < 2; ++k) {
                        SCOPED_TRACE(k);
                        const std::vector<int>& runs = zone.oneDInfo.decodedRows[static_cast<size_t>(k)];
                        ASSERT_EQ(runs.size(), modules.size());
                        for (size_t i = 0; i < runs.size(); ++i)
                            EXPECT_LE(std::abs(runs[i] - modules[i] * ppm), 1) << "run " << i;
                        const auto& ends = locator.directDecodeRowEnds[static_cast<size_t>(k)];
                        const bool slanted = degrees > 2.0;
                        EXPECT_EQ(ends.first.y != ends.second.y, slanted) << "the path along the code";
                        // A probe line's unextended side keeps the pixel beside its window.
                        const float besideFirst = slanted && from == 0 ? 1.0f : 0.0f;
                        EXPECT_LE(DistanceToLine(ends.first, corners[0], corners[3]), 1.0f + besideFirst);
                        EXPECT_LE(DistanceToLine(ends.second, corners[1], corners[2]), 1.0f);
                    }
                    // The same code again is a reported zone.
                    EXPECT_EQ(locator.VerifyIsOneD(w.ring, w.first, 0, 0, w.sum, lp.row, true, false), CC_None);
                }
            }
        }
    }
}

TEST(OneDDirectScanVerification, RestrictedAreasCountOnlyWithPdf417)
{
    const LinearPage lp = MakeLinearPage("-b 20 --notext", "DIRECT 128", 3, 0.0);
    ASSERT_FALSE(lp.bin.empty());
    const int window = SixRunWidth(lp.ring);
    const int end = lp.J + window - 1;
    // Zones found before: top row, bottom row, left column, right column.
    struct Case {
        const char* name;
        std::vector<int> area;
        bool blocks;
    };
    const Case cases[] = {{"over the window's start", {lp.row - 4, lp.row + 4, lp.J - 20, lp.J}, true},
                          {"over the window's end", {lp.row, lp.row, end, end + 30}, true},
                          {"beside the window", {lp.row - 4, lp.row + 4, end + 1, end + 30}, false},
                          {"above the scanned row", {lp.row - 20, lp.row - 1, lp.J - 20, end + 30}, false}};
    for (const Case& c : cases)
        for (const bool pdf417 : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (pdf417 ? " with PDF417" : ""));
            VTContourImg image(MakeRef<VTMatrix>(lp.bin));
            KJQ1DDirectScanLocator locator(&image, pdf417, false);
            locator.restrictedAreas.push_back(c.area);
            int ring[8];
            std::copy(lp.ring, lp.ring + 8, ring);
            EXPECT_EQ(locator.VerifyIsOneD(ring, lp.J, 0, 0, lp.sum, lp.row, true, false),
                      pdf417 && c.blocks ? CC_None : CC_OneDCode);
        }
}

namespace {

// Module runs drawn clean, bar first, 150 rows high with 80 light pixels
// around.
cv::Mat DrawRuns(const std::vector<int>& runs)
{
    int width = 160;
    for (int w : runs)
        width += w;
    cv::Mat bin(250, width, CV_8U, cv::Scalar(0));
    int x = 80;
    for (size_t i = 0; i < runs.size(); ++i) {
        if (i % 2 == 0)
            bin(cv::Rect(x, 50, runs[i], 150)).setTo(255);
        x += runs[i];
    }
    return bin;
}

}  // namespace

TEST(OneDDirectScanVerification, WideModulesAskForNoiseTolerantProbing)
{
    // Code 128 at 4 pixels per module begins 2 1 1 2 1 4: the scanned window
    // has the quiet-zone threshold 2 (4 + 16) = 40; with its widest run one
    // pixel narrower, 38.
    const std::vector<int> modules = DumpRuns("-b 20 --notext", "DIRECT 128");
    ASSERT_GE(modules.size(), 8u) << "zint failed";
    for (const int narrower : {0, 1}) {
        std::vector<int> runs;
        for (int m : modules)
            runs.push_back(4 * m);
        const int widest = static_cast<int>(std::max_element(runs.begin(), runs.begin() + 6) - runs.begin());
        runs[static_cast<size_t>(widest)] -= narrower;
        const int threshold = Threshold(runs.data());
        SCOPED_TRACE(threshold);
        ASSERT_EQ(threshold, narrower ? 38 : 40);
        const cv::Mat bin = DrawRuns(runs);
        VTContourImg image(MakeRef<VTMatrix>(bin));
        KJQ1DDirectScanLocator locator(&image, false, false);
        int ring[8], sum = 0;
        for (int i = 0; i < 8; ++i)
            sum += ring[i] = runs[static_cast<size_t>(i)];
        ASSERT_EQ(locator.VerifyIsOneD(ring, 80, 0, 0, sum, 125, true, false), CC_OneDCode);
        EXPECT_EQ(locator.initCodeArea->useProbeMode1, threshold >= 40);
        EXPECT_FALSE(locator.initCodeArea->oneDInfo.decodedRows.empty());
    }
}

TEST(OneDDirectScanVerification, InnerRowsFallBackOnlyAfterTwoGrowths)
{
    const LinearPage lp = MakeLinearPage("-b 20 --notext", "DIRECT 128", 3, 0.0);
    ASSERT_FALSE(lp.bin.empty());
    const int r = lp.row;
    const int window = SixRunWidth(lp.ring);
    const int s = ConfirmingStep(window);
    // Confirmed s rows above and below, the growth steps s rows further;
    // the code is kept from s or 2 s above the scanned row to 2 s below.
    struct Case {
        int growths;
        bool blankInner, blankOuter;
        CodeCharactersEnum found;
    };
    const Case cases[] = {{1, false, false, CC_OneDCode},
                          {1, true, false, CC_None},
                          {2, true, false, CC_OneDCode},
                          {2, true, true, CC_None}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.growths) + (c.blankInner ? " inner" : "") + (c.blankOuter ? " outer" : ""));
        const int T = r - (c.growths == 1 ? s : 2 * s), B = r + 2 * s;
        cv::Mat bin = lp.bin.clone();
        bin(cv::Rect(0, 0, bin.cols, T - 1)).setTo(0);
        bin(cv::Rect(0, B + 2, bin.cols, bin.rows - B - 2)).setTo(0);
        const int inner[2] = {(5 * T + 3 * B) >> 3, (3 * T + 5 * B) >> 3};
        const int outer[2] = {(7 * T + B) >> 3, (T + 7 * B) >> 3};
        for (int k = 0; k < 2; ++k) {
            for (const int kept : {r - 2 * s, r - s, r + s, r + 2 * s}) {
                ASSERT_NE(inner[k], kept);
                ASSERT_NE(outer[k], kept);
            }
            if (c.blankInner)
                bin.row(inner[k]).setTo(0);
            if (c.blankOuter)
                bin.row(outer[k]).setTo(0);
        }
        VTContourImg image(MakeRef<VTMatrix>(bin));
        KJQ1DDirectScanLocator locator(&image, false, false);
        int ring[8];
        std::copy(lp.ring, lp.ring + 8, ring);
        ASSERT_EQ(locator.VerifyIsOneD(ring, lp.J, 0, 0, lp.sum, r, true, false), c.found);
        if (c.found != CC_OneDCode)
            continue;
        EXPECT_EQ(locator.initCodeArea->GetVertex(0).y, T);
        EXPECT_EQ(locator.initCodeArea->GetVertex(3).y, B);
        // The decoder's rows are the inner rows tried last.
        const int* used = c.blankInner ? outer : inner;
        ASSERT_EQ(locator.directDecodeRowEnds.size(), 2u);
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(locator.directDecodeRowEnds[static_cast<size_t>(k)].first.y, used[k]);
    }
}

TEST(OneDDirectScanVerification, ConfirmedAboveOnlyEndsAtTheScannedRow)
{
    const LinearPage lp = MakeLinearPage("-b 20 --notext", "DIRECT 128", 3, 0.0);
    ASSERT_FALSE(lp.bin.empty());
    const int window = SixRunWidth(lp.ring);
    const int step = ConfirmingStep(window);
    // The code is cut away from two rows below the scanned row on, and in
    // the second case also above the confirming row one step up, so that
    // the row one and a half steps up fails.
    struct Case {
        int keptFrom;
        bool found;
    };
    for (const Case& c : {Case{0, true}, Case{lp.row - step - 1, false}}) {
        SCOPED_TRACE(c.keptFrom);
        cv::Mat bin = lp.bin.clone();
        bin(cv::Rect(0, lp.row + 2, bin.cols, bin.rows - lp.row - 2)).setTo(0);
        bin(cv::Rect(0, 0, bin.cols, c.keptFrom)).setTo(0);
        VTContourImg image(MakeRef<VTMatrix>(bin));
        KJQ1DDirectScanLocator locator(&image, false, false);
        int ring[8];
        std::copy(lp.ring, lp.ring + 8, ring);
        const CodeCharactersEnum found = locator.VerifyIsOneD(ring, lp.J, 0, 0, lp.sum, lp.row, true, false);
        EXPECT_EQ(found == CC_OneDCode, c.found);
        if (found == CC_OneDCode) {
            EXPECT_EQ(locator.initCodeArea->GetVertex(2).y, lp.row);
            EXPECT_EQ(locator.initCodeArea->GetVertex(3).y, lp.row);
            EXPECT_LE(locator.initCodeArea->GetVertex(0).y, lp.row - 10);
        }
    }
}

TEST(OneDDirectScanVerification, SquaringPutsTheLongSidesOnTheSymbols)
{
    for (const double degrees : {3.0, 6.0, -6.0}) {
        SCOPED_TRACE(degrees);
        const int ppm = 3;
        const LinearPage lp = MakeLinearPage("-b 20 --notext", "DIRECT 128", ppm, degrees);
        ASSERT_FALSE(lp.bin.empty());
        const cv::Point2f* corners = lp.page.corners;
        // The confirming rows' quadrilateral: two rows a quarter of the
        // height from the scanned one, each over the six runs of the window
        // in the middle of the code, which the bars carry along the slant.
        const int middle = static_cast<int>((corners[0].x + corners[1].x) / 2);
        const Window w = WindowFrom(lp.bin, lp.row, middle);
        const int window = SixRunWidth(w.ring);
        const float slant = static_cast<float>(std::tan(degrees * M_PI / 180));
        const int rows[2] = {lp.row - static_cast<int>(lp.height / 4), lp.row + static_cast<int>(lp.height / 4)};
        VTPoint_<int> quad[4];
        for (int k = 0; k < 2; ++k) {
            const int shift = static_cast<int>(std::lround(-slant * static_cast<float>(rows[k] - lp.row)));
            quad[k == 0 ? 0 : 3] = VTPoint_<int>(w.first + shift, rows[k]);
            quad[k == 0 ? 1 : 2] = VTPoint_<int>(w.first + window - 1 + shift, rows[k]);
        }
        VTContourImg image(MakeRef<VTMatrix>(lp.bin));
        KJQ1DDirectScanLocator locator(&image, false, false);
        KJQ_CodeArea zone(lp.bin.cols, lp.bin.rows);
        zone.SetVertices(quad);
        int ring[8];
        std::copy(w.ring, w.ring + 8, ring);
        OneDBaseLineSegmentsInfo info;
        info.runWidths = ring;
        info.windowWidth = window;
        info.startX = w.first;
        info.row = lp.row;
        const int step = std::max(1, (rows[1] - rows[0]) / 4);
        locator.AdjustOneDOrPDF417InitCodeArea(zone, &info, step, CC_None);
        const VT_LineSegmentEnhanced sides[2] = {VT_LineSegmentEnhanced(VTPoint_<int>(corners[0].x, corners[0].y),
                                                                        VTPoint_<int>(corners[1].x, corners[1].y)),
                                                 VT_LineSegmentEnhanced(VTPoint_<int>(corners[3].x, corners[3].y),
                                                                        VTPoint_<int>(corners[2].x, corners[2].y))};
        for (int k = 0; k < 2; ++k) {
            SCOPED_TRACE(k);
            const VT_LineSegmentEnhanced& edge = zone.GetEdge(2 * k);
            EXPECT_LE(edge.CalcAngleBetweenLines(sides[k], VAD_90), 2);
            // On the symbol's long side (a line counts as off the code with a
            // few ink pixels of the blurred border) or beyond it by at most a
            // step and a module.
            const VTPoint_<int>& m = edge.CalcMiddlePointCoord();
            const float beyond = DistanceToLine(m, corners[k == 0 ? 3 : 0], corners[k == 0 ? 2 : 1]) - lp.height;
            EXPECT_GE(beyond, -2.0f);
            EXPECT_LE(beyond, static_cast<float>(step + ppm));
            // The short sides square on it.
            EXPECT_GE(edge.CalcAngleBetweenLines(zone.GetEdge(2 * k + 1), VAD_90), 88);
        }
    }
}

namespace {

// A linear symbol bent into an arc by ImageMagick (its ends droop below its
// middle), binarised, with a quiet margin of twelve modules all round.
cv::Mat MakeArcPage(const char* options, const char* data, int ppm, int degrees)
{
    const std::string dir = symboltools::makeTempDir(std::string(), "arc");
    if (dir.empty())
        return cv::Mat();
    const std::string symbol = dir + "/symbol.png", page = dir + "/page.png";
    bool ok = false;
    symboltools::run("zint --scale=" + std::to_string(ppm / 2.0) + " " + options + " -o " + symbol + " -d " +
                         symboltools::shellQuote(data) + " && convert " + symbol +
                         " -colorspace gray -bordercolor white -border " + std::to_string(12 * ppm) +
                         " -virtual-pixel white -distort Arc " + std::to_string(degrees) + " +repage " + page,
                     &ok);
    const cv::Mat grey = ok ? cv::imread(page, cv::IMREAD_GRAYSCALE) : cv::Mat();
    symboltools::removeTempDir(dir);
    return grey.empty() ? grey : symboltools::binarize(grey);
}

}  // namespace

TEST(OneDDirectScanVerification, ArcedCodeSeenInItsMiddleIsFollowedToBothEnds)
{
    // Bent so far that the straight rows through the middle of the bars
    // leave the code's drooping ends, while rows lower down still cross it.
    const char* options = "-b 20 --notext";
    const char* data = "ARC-WARPED-CODE-128";
    const std::vector<int> modules = DumpRuns(options, data);
    ASSERT_FALSE(modules.empty()) << "zint failed";
    struct Bend {
        int ppm;
        int degrees;
    };
    for (const Bend& bend : {Bend{2, 45}, Bend{3, 45}, Bend{3, 55}, Bend{4, 45}, Bend{4, 65}}) {
        const int ppm = bend.ppm;
        SCOPED_TRACE(std::to_string(ppm) + " px, arc " + std::to_string(bend.degrees));
        const cv::Mat bin = MakeArcPage(options, data, ppm, bend.degrees);
        ASSERT_FALSE(bin.empty());
        // The scanned row halfway down the bars in the middle of the code.
        const int middle = bin.cols / 2;
        int top = bin.rows, bottom = -1;
        for (int y = 0; y < bin.rows; ++y)
            for (int x = middle - 8 * ppm; x <= middle + 8 * ppm; ++x)
                if (bin.at<unsigned char>(y, x) == 255) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_LT(top, bottom);
        const int row = (top + bottom) / 2;
        VTContourImg image(MakeRef<VTMatrix>(bin));
        KJQ1DDirectScanLocator locator(&image, false, false);
        Window w = WindowFrom(bin, row, middle);
        CodeCharactersEnum found = CC_None;
        for (int attempt = 0; attempt < 6 && found == CC_None; ++attempt) {
            if (attempt > 0)
                w = WindowFrom(bin, row, w.first + w.ring[0] + w.ring[1]);
            found = locator.VerifyIsOneD(w.ring, w.first, 0, 0, w.sum, row, true, false);
        }
        ASSERT_EQ(found, CC_OneDCode);
        // Both rows handed to the decoder hold every bar and space of the
        // symbol, with no ink beyond their ends.
        const KJQ_CodeArea& zone = *locator.initCodeArea;
        ASSERT_EQ(zone.oneDInfo.decodedRows.size(), 2u);
        ASSERT_EQ(locator.directDecodeRowEnds.size(), 2u);
        for (int k = 0; k < 2; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(zone.oneDInfo.decodedRows[static_cast<size_t>(k)].size(), modules.size());
            const auto& ends = locator.directDecodeRowEnds[static_cast<size_t>(k)];
            ASSERT_EQ(ends.first.y, ends.second.y);
            const unsigned char* p = bin.ptr<unsigned char>(ends.first.y);
            EXPECT_EQ(std::find(p, p + ends.first.x, 255), p + ends.first.x) << "ink before the start";
            EXPECT_EQ(std::find(p + ends.second.x + 1, p + bin.cols, 255), p + bin.cols) << "ink after the end";
            // The zone reaches both ends.
            EXPECT_LE(std::min(zone.GetVertex(0).x, zone.GetVertex(3).x), ends.first.x);
            EXPECT_GE(std::max(zone.GetVertex(1).x, zone.GetVertex(2).x), ends.second.x);
        }
    }
}

TEST(OneDDirectScanVerification, LimitedCompositeGrowsNoFartherThanItsLinearRows)
{
    // The separator row above a DataBar Limited composite's linear part
    // touches it and repeats its pattern a module off; the component sits
    // above that.
    struct Case {
        int mode, ppm;
        const char* data;
    } const cases[] = {{1, 6, "[21]ABC123"}, {1, 6, "[90]XYZ[91]12345678"}, {2, 6, "[21]ABC123"},
                       {1, 4, "[21]ABC123"}, {2, 4, "[10]LOT42[17]261231"}, {1, 8, "[21]ABC123"}};
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " at " + std::to_string(c.ppm) + " " + c.data);
        const symboltools::SymbolPage page = symboltools::makeSymbolPage(
            {"zint", c.data, "-b 133 --notext --mode=" + std::to_string(c.mode) + " --primary=0331234567890", c.ppm,
             700, 300, 80, 50, false, {}, 0, 0.0, 0.0});
        ASSERT_FALSE(page.page.empty()) << "zint failed";
        const cv::Mat bin = symboltools::binarize(page.page);
        // The linear part: its ten modules of rows end the ink.
        int last = -1;
        for (int y = 0; y < bin.rows; ++y)
            if (cv::countNonZero(bin.row(y)) > 0)
                last = y;
        ASSERT_GT(last, 0);
        const int linearTop = last - 10 * c.ppm + 1;
        const int row = last - 5 * c.ppm;
        const unsigned char* p = bin.ptr<unsigned char>(row);
        const int firstBar = static_cast<int>(std::find(p, p + bin.cols, 255) - p);
        int lastBar = bin.cols - 1;
        while (lastBar > firstBar && p[lastBar] != 255)
            --lastBar;
        // The row scanner's window at every bar of the row: each one that
        // verifies gives an upright zone on the linear rows alone.
        int zones = 0;
        for (Window w = WindowFrom(bin, row, firstBar); w.first + w.sum <= lastBar;
             w = WindowFrom(bin, row, w.first + w.ring[0] + w.ring[1])) {
            VTContourImg image(MakeRef<VTMatrix>(bin));
            KJQ1DDirectScanLocator locator(&image, false, false);
            if (locator.VerifyIsOneD(w.ring, w.first, 0, 0, w.sum, row, true, false) != CC_OneDCode)
                continue;
            ++zones;
            SCOPED_TRACE("window at " + std::to_string(w.first));
            const KJQ_CodeArea& zone = *locator.initCodeArea;
            EXPECT_EQ(zone.GetVertex(0).y, zone.GetVertex(1).y);
            EXPECT_EQ(zone.GetVertex(3).y, zone.GetVertex(2).y);
            EXPECT_GE(zone.GetVertex(0).y, linearTop);
            EXPECT_LE(zone.GetVertex(3).y, last);
        }
        EXPECT_GT(zones, 0);
    }
}
