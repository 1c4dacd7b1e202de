#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "GridImages.h"
#include "SamplingImages.h"
#include "sampling/DMOrthoSampler.h"
#include "sampling/DMSampler.h"
#include "twod/common/BitMatrixConversion.h"
#include "twod/common/HybridBinarizer.h"
#include "twod/datamatrix/DMVersion.h"
#include "twod/datamatrix/Decoder.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using samplingtest::Degradation;
using samplingtest::SymbolImage;

namespace {

std::string Decode(const VTRef<zxing::BitMatrix>& bits)
{
    if (!bits)
        return std::string();
    VTRef<zxing::BitMatrix> copy = MakeRef<zxing::BitMatrix>(*bits);
    VTRef<zxing::DecoderResult> result = zxing::datamatrix::Decoder(zxing::MM_BOTH).decode(copy);
    return result ? result->getText() : std::string();
}

// zint's DataMatrix of the table entry index (0-based), text chosen to fit
// the smallest size.
SymbolImage MakeDM(int index, const std::string& text, int pixels, const Degradation& d)
{
    const std::string options = "-b 71 --vers=" + std::to_string(index + 1) + (index >= 30 ? " --dmre" : "");
    return samplingtest::MakeZint(text, options, pixels, DMSampler::SYMBOLCOLS()[index], d);
}

KJQ_CodeArea ZoneOf(const SymbolImage& symbol)
{
    KJQ_CodeArea area = symbol.zone(false);
    area.moduleSize = static_cast<float>(symbol.pixelsPerModule);
    return area;
}

struct Sampled {
    VTRef<KJQSamplerResult> result;
    std::string text;
};

Sampled Sample(const SymbolImage& symbol, DMSampler* samplerOut = nullptr)
{
    Sampled out;
    DMSampler local(symbol.binary, symbol.grey, nullptr, nullptr, false);
    DMSampler& sampler = samplerOut ? *samplerOut : local;
    const KJQ_CodeArea area = ZoneOf(symbol);
    out.result = sampler.SupplementLocationInfo(&area, nullptr, nullptr, 0, 0);
    if (!out.result)
        return out;
    VTRef<VTMatrix> grey;
    if (sampler.BarcodeModuleSampling(out.result, grey))
        out.text = Decode(out.result->getBits());
    return out;
}

// Dashed when the runs alternate evenly (the end ones no longer than a
// module), at least four of each colour:
// stands in for the border classifier.
int EvenDashes(const VT_BinaryImageProbeLine& line, float& moduleSize, int&, int&, int)
{
    const auto& runs = line.GetSegmentInfoVector();
    if (runs.size() < 8 || moduleSize <= 0.0f)
        return 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const bool end = i == 0 || i + 1 == runs.size();
        if ((!end && runs[i].length < 0.5f * moduleSize) || runs[i].length > 1.6f * moduleSize)
            return 0;
    }
    return DM_BORDER_DASHED;
}

// What darkRunsAlong gives for row y of a one-channel image over [from, to],
// worked out pixel by pixel from its statement.
int darkRunsByPixel(const cv::Mat& image, int y, int from, int to, int a, int b, std::vector<int>& runs)
{
    runs.clear();
    int dark = 0;
    int start = from;
    for (int v = from; v <= to; ++v) {
        const bool isDark = image.at<unsigned char>(y, v) == 255;
        dark += isDark ? 1 : 0;
        if (v > from && isDark != (image.at<unsigned char>(y, v - 1) == 255)) {
            if ((a < v && v <= b) || (v > b && start >= a && start <= b))
                runs.push_back(v - start);
            start = v;
        }
    }
    return dark;
}

}  // namespace

TEST(DMSizeTable, HoldsTheDecoderSizesInItsOrder)
{
    const auto versions = zxing::datamatrix::DMVersion::getVersions();
    ASSERT_EQ(versions.size(), static_cast<std::size_t>(DMSampler::SIZE_COUNT));
    for (int i = 0; i < DMSampler::SIZE_COUNT; ++i) {
        EXPECT_EQ(DMSampler::SYMBOLROWS()[i], versions[i]->getSymbolSizeRows()) << i;
        EXPECT_EQ(DMSampler::SYMBOLCOLS()[i], versions[i]->getSymbolSizeColumns()) << i;
        EXPECT_LE(DMSampler::SYMBOLROWS()[i], DMSampler::SYMBOLCOLS()[i]) << i;
    }
    EXPECT_EQ(DMSampler::findSize(12, 26), 26);
    EXPECT_EQ(DMSampler::findSize(20, 36), 39);
    EXPECT_EQ(DMSampler::findSize(26, 12), -1);
}

TEST(DMTimingPattern, RunListsJudged)
{
    struct Case {
        std::vector<int> runs;
        int firstColor;
        bool timing;
        float period;
    } cases[] = {
        {{4, 4, 4, 4, 4, 4, 4}, 255, true, 4.0f},            // four dark runs
        {{4, 4, 4, 4, 4}, 255, false, 0.0f},                 // three dark runs
        {{4, 4, 4, 4, 4, 4}, 0, false, 0.0f},                // three dark runs after a light one
        {{5, 4, 4, 4, 4, 4, 4, 4, 4}, 0, true, 4.0f},         // leading light run
        {{4, 4, 4, 4, 9, 4, 4}, 255, false, 0.0f},           // one dark run too long
        {{4, 4, 4, 9, 4, 4, 4}, 255, false, 0.0f},           // one light gap too long
        {{40, 4, 4, 4, 4, 4, 4, 4}, 0, false, 0.0f},         // first run beyond three means
    };
    for (const Case& c : cases) {
        std::vector<int> runs = c.runs;
        float period = 0.0f;
        EXPECT_EQ(DMSampler::JudgeIsTimingPatternByBlackModules(runs, 0, c.firstColor, 0, period), c.timing)
            << ::testing::PrintToString(c.runs);
        if (c.timing) {
            EXPECT_FLOAT_EQ(period, c.period);
        }
    }
}

TEST(DMTimingPattern, NoiseRunsFoldIntoModules)
{
    std::vector<int> runs = {1, 3, 4, 4, 1, 1, 4, 4, 1};
    int colour = 0;
    DMSampler::deNoiseInFinderPattern(runs, 1, 4.0f, 0, &colour);
    // The leading speck joins its neighbour (the colour flips), the inner
    // one merges its two neighbours, the trailing one joins its predecessor.
    EXPECT_EQ(runs, (std::vector<int>{4, 4, 6, 4, 5}));
    EXPECT_EQ(colour, 255);
    // A limit of 0 leaves the runs alone; so does a short list.
    std::vector<int> plain = {1, 4, 1};
    DMSampler::deNoiseInFinderPattern(plain, 0, 4.0f, 0, &colour);
    EXPECT_EQ(plain.size(), 3u);
    std::vector<int> two = {1, 4};
    deleteNoise(two, 0);
    EXPECT_EQ(two, (std::vector<int>{5}));
}

TEST(DMSampler, TransitionsAlongStripesAndClampedEnds)
{
    cv::Mat m(20, 40, CV_8U, cv::Scalar(0));
    for (int x = 0; x < 40; ++x)
        if ((x / 4) % 2 == 1)
            m.col(x).setTo(255);
    auto image = MakeRef<VTMatrix>(m);
    DMSampler sampler(image, VTRef<VTMatrix>(), nullptr, nullptr, false);
    std::vector<int> runs;
    int start = -1;
    const int t = sampler.transitionsBetween(image, MakeRef<zxing::ResultPoint>(0.0f, 5.0f),
                                             MakeRef<zxing::ResultPoint>(39.0f, 8.0f), &runs, &start);
    EXPECT_EQ(t, 9);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(runs, (std::vector<int>(8, 4)));  // neither end run
    // Points far outside are clamped onto the image.
    EXPECT_EQ(sampler.transitionsBetween(MakeRef<zxing::ResultPoint>(-50.0f, 5.0f, true),
                                         MakeRef<zxing::ResultPoint>(500.0f, 5.0f)),
              9);
    EXPECT_EQ(sampler.transitionsBetween(MakeRef<zxing::ResultPoint>(2.0f, 0.0f),
                                         MakeRef<zxing::ResultPoint>(2.0f, 19.0f)),
              0);
}

TEST(DMSampler, DarkRunsAlongRowsAndColumns)
{
    // Light 5, dark 10, light 1, dark 2, light 12: changes at 5, 15, 16, 18.
    cv::Mat row(1, 30, CV_8U, cv::Scalar(0));
    row.colRange(5, 15).setTo(255);
    row.colRange(16, 18).setTo(255);
    std::vector<int> runs;
    EXPECT_EQ(darkRunsAlong(row, 0, true, 0, 29, 0, 29, true, runs), 12);
    EXPECT_EQ(runs, (std::vector<int>{5, 10, 1, 2}));
    // Runs ending inside (6, 17], or starting in [6, 17] and ending later.
    EXPECT_EQ(darkRunsAlong(row, 0, true, 0, 29, 6, 17, true, runs), 12);
    EXPECT_EQ(runs, (std::vector<int>{10, 1, 2}));
    EXPECT_EQ(darkRunsAlong(row, 0, true, 6, 16, 6, 17, false, runs), 10);
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(darkRunsAlong(row, 0, true, 9, 8, 0, 29, true, runs), 0);

    // Random runs read eight at a time along one-channel rows, one by one
    // along three-channel rows and down the columns of the transpose; light
    // may be any value below 255.
    std::mt19937 random(88);
    const int width = 160, height = 24;
    cv::Mat one(height, width, CV_8U);
    const unsigned char lights[] = {0, 9, 127, 128, 254};
    for (int y = 0; y < height; ++y) {
        bool dark = random() % 2 == 0;
        for (int x = 0; x < width;) {
            const int length = 1 + static_cast<int>(random() % (y % 3 == 0 ? 3 : 20));
            for (int k = 0; k < length && x < width; ++k, ++x)
                one.at<unsigned char>(y, x) = dark ? 255 : lights[random() % 5];
            dark = !dark;
        }
    }
    cv::Mat three, columns;
    cv::merge(std::vector<cv::Mat>{one, one, one}, three);
    cv::transpose(one, columns);
    for (int n = 0; n < 3000; ++n) {
        const int y = static_cast<int>(random() % height);
        const int from = static_cast<int>(random() % width);
        const int to = std::min(width - 1, from + static_cast<int>(random() % (n % 2 ? 12 : width)));
        const int a = from + static_cast<int>(random() % 40) - 10, b = a + static_cast<int>(random() % 80);
        const bool wantRuns = n % 5 != 0;
        std::vector<int> fast, byPixel, down;
        const int dark = darkRunsAlong(one, y, true, from, to, a, b, wantRuns, fast);
        ASSERT_EQ(darkRunsAlong(three, y, true, from, to, a, b, wantRuns, byPixel), dark) << n;
        ASSERT_EQ(darkRunsAlong(columns, y, false, from, to, a, b, wantRuns, down), dark) << n;
        ASSERT_EQ(fast, byPixel) << n;
        ASSERT_EQ(fast, down) << n;
        std::vector<int> expected;
        ASSERT_EQ(darkRunsByPixel(one, y, from, to, a, b, expected), dark) << n;
        if (wantRuns) {
            ASSERT_EQ(fast, expected) << n;
        }
        // The count is the same whether or not the runs are listed.
        std::vector<int> other;
        ASSERT_EQ(darkRunsAlong(one, y, true, from, to, a, b, !wantRuns, other), dark) << n;
        ASSERT_EQ(darkRunsAlong(columns, y, false, from, to, a, b, !wantRuns, other), dark) << n;
    }

    // A row longer than 255 blocks of 16, dark at random, with a ragged end.
    cv::Mat longRow(1, 16 * 300 + 7, CV_8U);
    for (int x = 0; x < longRow.cols; ++x)
        longRow.at<unsigned char>(0, x) = random() % 3 == 0 ? 255 : lights[random() % 5];
    const int darkTotal = static_cast<int>(std::count(longRow.begin<unsigned char>(), longRow.end<unsigned char>(),
                                                      static_cast<unsigned char>(255)));
    std::vector<int> none, listed;
    EXPECT_EQ(darkRunsAlong(longRow, 0, true, 0, longRow.cols - 1, 0, 0, false, none), darkTotal);
    EXPECT_EQ(darkRunsAlong(longRow, 0, true, 0, longRow.cols - 1, 0, 0, true, listed), darkTotal);
    EXPECT_EQ(darkRunsAlong(longRow, 0, true, 3, longRow.cols - 2, 0, 0, false, none),
              darkRunsAlong(longRow, 0, true, 3, longRow.cols - 2, 0, 0, true, listed));
}

TEST(DMSampler, BoundsAlikeWhateverThePixelLayout)
{
    // Rows of a one-channel image are read eight pixels at a time, those of
    // a three-channel copy one by one; light may be any value below 255.
    // Upright, turned and noisy symbols, thin and wide margins.
    Degradation turned, noisy;
    turned.degrees = 12.0;
    noisy.noise = true;
    noisy.blur = true;
    for (const Degradation& d : {Degradation(), turned, noisy}) {
        const SymbolImage symbol = MakeDM(10, "PIXEL LAYOUT", 5, d);
        ASSERT_TRUE(symbol.ok()) << d.describe();
        const cv::Mat& one = symbol.binary->GetMat();
        cv::Mat three, grey = one.clone();
        cv::merge(std::vector<cv::Mat>{one, one, one}, three);
        // Light as 254, and as 9 in the top third.
        grey.setTo(cv::Scalar(254), one != 255);
        const cv::Rect top(0, 0, grey.cols, grey.rows / 3);
        grey(top).setTo(cv::Scalar(9), one(top) != 255);
        const KJQ_CodeArea area = ZoneOf(symbol);
        for (int margin : {0, 3, 9, 24}) {
            int expected[4] = {0, 0, 0, 0};
            DMSampler(symbol.binary, symbol.grey, nullptr, nullptr, false)
                .detectRectBound(expected[0], expected[1], expected[2], expected[3], margin, &area);
            for (const cv::Mat& copy : {three, grey}) {
                int got[4] = {0, 0, 0, 0};
                DMSampler(MakeRef<VTMatrix>(copy), symbol.grey, nullptr, nullptr, false)
                    .detectRectBound(got[0], got[1], got[2], got[3], margin, &area);
                for (int i = 0; i < 4; ++i)
                    EXPECT_EQ(got[i], expected[i]) << d.describe() << ", margin " << margin << ", channels "
                                                   << copy.channels() << ", side " << i;
            }
        }
    }
}

TEST(DMSampler, EverySizeCleanGivesZintsModules)
{
    // All 48 sizes upright at 4 px: dimensions and bits equal zint's grid.
    for (int i = 0; i < DMSampler::SIZE_COUNT; ++i) {
        const SymbolImage symbol = MakeDM(i, "A1", 3 + i % 4, Degradation());
        ASSERT_TRUE(symbol.ok()) << i;
        const Sampled s = Sample(symbol);
        ASSERT_TRUE(s.result) << "size " << DMSampler::SYMBOLROWS()[i] << "x" << DMSampler::SYMBOLCOLS()[i];
        EXPECT_EQ(s.result->getDimension(), DMSampler::SYMBOLCOLS()[i]) << i;
        EXPECT_EQ(s.result->getDimensionY(), DMSampler::SYMBOLROWS()[i]) << i;
        ASSERT_TRUE(s.result->getBits()) << i;
        EXPECT_EQ(samplingtest::DifferingModules(*s.result->getBits(), *symbol.modules), 0) << i;
        EXPECT_EQ(s.text, "A1") << i;
    }
}

namespace {

// A grid with the solid L (left, bottom), alternating top row and right
// column from a dark top-left and bottom-right, and random data inside.
VTRef<zxing::BitMatrix> BorderGrid(int cols, int rows, unsigned seed)
{
    auto grid = MakeRef<zxing::BitMatrix>(cols, rows);
    for (int y = 0; y < rows; ++y)
        grid->set(0, y);
    for (int x = 0; x < cols; ++x)
        grid->set(x, rows - 1);
    for (int x = 0; x < cols; x += 2)
        grid->set(x, 0);
    for (int y = rows - 1; y >= 0; y -= 2)
        grid->set(cols - 1, y);
    for (int y = 1; y < rows - 1; ++y)
        for (int x = 1; x < cols - 1; ++x) {
            seed = seed * 1103515245u + 12345u;
            if ((seed >> 16) & 1)
                grid->set(x, y);
        }
    return grid;
}

KJQ_CodeArea ZoneOfGrid(const samplingtest::GridImage& image, int cols, int rows)
{
    KJQ_CodeArea area(image.binary->cols(), image.binary->rows());
    const int q = image.quiet, p = image.pixelsPerModule;
    VTPoint_<int> v[4] = {{q, q}, {q + cols * p, q}, {q + cols * p, q + rows * p}, {q, q + rows * p}};
    area.SetVertices(v);
    area.moduleSize = static_cast<float>(p);
    return area;
}

// A result over a drawn grid with its corner-module centres and the given
// (possibly wrong) dimensions.
VTRef<KJQSamplerResult> ResultOver(DMSampler& sampler, const samplingtest::GridImage& image, int cols, int rows,
                                   int dimX, int dimY)
{
    const float q = static_cast<float>(image.quiet), p = static_cast<float>(image.pixelsPerModule);
    auto at = [&](float x, float y) { return MakeRef<zxing::ResultPoint>(q + x * p, q + y * p); };
    const auto tl = at(0.5f, 0.5f), tr = at(cols - 0.5f, 0.5f), br = at(cols - 0.5f, rows - 0.5f),
               bl = at(0.5f, rows - 0.5f);
    auto result = MakeRef<KJQSamplerResult>(ResultPointList{tl, tr, br, bl},
                                            sampler.createTransform(tl, tr, bl, br, dimX, dimY), p,
                                            static_cast<int>(cols * p), static_cast<int>(rows * p), false);
    result->setDimension(dimX, dimY);
    return result;
}

}  // namespace

TEST(DMSampler, DegradedSymbolsDecodeAtLeastAsOftenAsZXing)
{
    // Square, rectangular and DMRE sizes at 3 to 6 px a module, turned,
    // mirrored, warped, blurred and noised.
    const int sizes[] = {0, 4, 8, 9, 12, 15, 24, 26, 29, 30, 39, 42, 47};
    std::vector<Degradation> kinds(9);
    kinds[1].degrees = 30.0;
    kinds[2].degrees = 90.0;
    kinds[3].degrees = 180.0;
    kinds[4].degrees = 270.0;
    kinds[5].mirror = true;
    kinds[6].perspective = 0.06;
    kinds[7].blur = true;
    kinds[8].noise = true;
    int ours = 0, theirs = 0, total = 0;
    std::vector<std::string> misses;  // read by ZXing, not by us
    for (std::size_t s = 0; s < sizeof(sizes) / sizeof(sizes[0]); ++s) {
        const int index = sizes[s];
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            const int pixels = 3 + static_cast<int>((s + k) % 4);
            const std::string text = std::to_string(10 + index) + std::to_string(k);
            const SymbolImage symbol = MakeDM(index, text, pixels + (kinds[k].blur && pixels < 4 ? 1 : 0), kinds[k]);
            ASSERT_TRUE(symbol.ok()) << index << " " << kinds[k].describe();
            ++total;
            const Sampled got = Sample(symbol);
            const bool read = got.text == text;
            ours += read ? 1 : 0;
            const bool zx = samplingtest::ZXingReads(symbol.file, "DataMatrix", text);
            theirs += zx ? 1 : 0;
            if (!read && zx) {
                std::ostringstream miss;
                miss << DMSampler::SYMBOLROWS()[index] << "x" << DMSampler::SYMBOLCOLS()[index] << " at " << pixels
                     << " px, " << kinds[k].describe() << (kinds[k].mirror ? ", mirrored" : "");
                misses.push_back(miss.str());
            }
            if (read && kinds[k].clean() && kinds[k].perspective == 0.0 && std::fmod(kinds[k].degrees, 90.0) == 0.0) {
                // Quarter turns come back upright; a mirrored symbol reads as
                // a turned one, its sides exchanged.
                const bool swapped = kinds[k].mirror;
                EXPECT_EQ(got.result->getDimension(), DMSampler::SYMBOLCOLS()[index] * !swapped +
                                                          DMSampler::SYMBOLROWS()[index] * swapped);
                EXPECT_EQ(got.result->getDimensionY(), DMSampler::SYMBOLROWS()[index] * !swapped +
                                                           DMSampler::SYMBOLCOLS()[index] * swapped);
            }
        }
    }
    for (const std::string& miss : misses)
        std::printf("not read (ZXing reads it): %s\n", miss.c_str());
    EXPECT_GE(ours, theirs);
    EXPECT_GT(ours, total * 3 / 4);
}

TEST(DMSampler, CornerOffTheTimingRowsIsMeasuredAgain)
{
    // The detected top-right corner lies a module inside: mirrored, its
    // count line crosses into the data; blurred, the timing rows' inner
    // half merges with the data; turned back or warped, the corrected corner
    // misses the rows; blurred dark bleeds past the light corner's centre;
    // seen at a slant, the solid side is shorter than its modules at the
    // zone's module size. Each read from the corner whose timing edges
    // count a size of the table.
    struct Case {
        int index;
        int pixels;
        const char* text;
        Degradation d;
    };
    std::vector<Case> cases = {{26, 3, "365", {}}, {47, 4, "575", {}}, {24, 4, "347", {}}, {30, 4, "407", {}},
                               {8, 6, "181", {}},  {42, 4, "526", {}}, {39, 4, "497", {}}, {28, 4, "384", {}},
                               {24, 3, "343", {}}, {9, 4, "194", {}}};
    cases[0].d.mirror = cases[1].d.mirror = true;
    cases[2].d.blur = cases[3].d.blur = cases[6].d.blur = true;
    cases[4].d.degrees = 30.0;
    cases[5].d.perspective = 0.06;
    cases[7].d.keystone = cases[9].d.keystone = 0.34;
    cases[8].d.keystone = 0.3;
    for (const Case& c : cases) {
        const std::string text = c.text;
        const SymbolImage symbol = MakeDM(c.index, text, c.pixels, c.d);
        ASSERT_TRUE(symbol.ok()) << c.index;
        const Sampled s = Sample(symbol);
        const std::string where = std::to_string(DMSampler::SYMBOLROWS()[c.index]) + "x" +
                                  std::to_string(DMSampler::SYMBOLCOLS()[c.index]) + ", " + c.d.describe() +
                                  (c.d.mirror ? ", mirrored" : "");
        ASSERT_TRUE(s.result) << where;
        const int cols = c.d.mirror ? DMSampler::SYMBOLROWS()[c.index] : DMSampler::SYMBOLCOLS()[c.index];
        const int rows = c.d.mirror ? DMSampler::SYMBOLCOLS()[c.index] : DMSampler::SYMBOLROWS()[c.index];
        EXPECT_EQ(s.result->getDimension(), cols) << where;
        EXPECT_EQ(s.result->getDimensionY(), rows) << where;
        EXPECT_EQ(s.text, text) << where;
    }
}

TEST(DMSampler, ModulesJudgedFromGreyWhereTheBinaryLosesLightOnes)
{
    // Two pixels a module, blurred and scaled up as small zones are: a light
    // module between dark ones keeps only a mid grey, which a threshold set
    // near the zone's light level calls dark. Sampled at the right corners,
    // that binary grid misses modules; judged against the colours of its
    // own L and timing edges, the grey grid is the symbol's, printed dark on
    // light or light on dark.
    struct Case {
        int index;
        const char* text;
    };
    const Case cases[] = {{3, "GREY16"}, {8, "GREY JUDGED 26"}, {11, "Grey judged, forty by forty"}, {28, "RECT36"}};
    const float scale = 2.5f;
    for (const Case& c : cases) {
        const SymbolImage symbol = MakeDM(c.index, c.text, 2, Degradation());
        ASSERT_TRUE(symbol.ok()) << c.text;
        const int cols = DMSampler::SYMBOLCOLS()[c.index], rows = DMSampler::SYMBOLROWS()[c.index];
        ResultPointList corners;
        for (const cv::Point2f& p : {symbol.modulePoint(0.5f, 0.5f), symbol.modulePoint(cols - 0.5f, 0.5f),
                                     symbol.modulePoint(cols - 0.5f, rows - 0.5f),
                                     symbol.modulePoint(0.5f, rows - 0.5f)})
            corners.push_back(MakeRef<zxing::ResultPoint>(scale * p.x, scale * p.y));
        cv::Mat blurred, dark;
        cv::GaussianBlur(symbol.grey->GetMat(), blurred, cv::Size(0, 0), 0.7);
        cv::resize(blurred, blurred, cv::Size(), scale, scale, cv::INTER_LINEAR);
        cv::threshold(blurred, dark, 170, 255, cv::THRESH_BINARY_INV);
        auto binary = MakeRef<VTMatrix>(dark);
        binary->SetBinaryImage(true);
        for (const bool negated : {false, true}) {
            const std::string where = std::string(c.text) + (negated ? ", light on dark" : "");
            const cv::Mat grey = negated ? cv::Mat(255 - blurred) : blurred;
            DMSampler sampler(binary, MakeRef<VTMatrix>(grey), nullptr, nullptr, false);
            auto result = MakeRef<KJQSamplerResult>(
                corners, sampler.createTransform(corners[0], corners[1], corners[3], corners[2], cols, rows), 2.0f, 0,
                0, false);
            result->setDimension(cols, rows);
            VTRef<VTMatrix> greyModules;
            ASSERT_TRUE(sampler.BarcodeModuleSampling(result, greyModules)) << where;
            EXPECT_GT(samplingtest::DifferingModules(*result->getBits(), *symbol.modules), 0) << where;
            const VTRef<zxing::BitMatrix> judged = DMSampler::judgeModulesByGrey(*greyModules, cols, rows);
            ASSERT_TRUE(judged) << where;
            EXPECT_EQ(samplingtest::DifferingModules(*judged, *symbol.modules), 0) << where;
            EXPECT_EQ(Decode(judged), c.text) << where;
        }
    }
    // Grey values that do not tell the pattern's colours apart judge nothing.
    const VTMatrix flat(cv::Mat(16, 16, CV_8UC1, cv::Scalar(120)));
    EXPECT_FALSE(DMSampler::judgeModulesByGrey(flat, 16, 16));
}

TEST(DMSampler, CornersOffTheGridMoveOntoTheFixedPattern)
{
    // Corner-module centres a fraction of a module off, as the corner
    // search leaves them on small or keystoned symbols: the fit moves them
    // until the L, the timing edges and the quiet zone sample their own
    // colours, and the symbol reads. Most of a module off along an edge, a
    // corner samples the wrong timing modules everywhere near it.
    struct Case {
        int index;
        int pixels;
        double keystone;
        int corner;    // 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left
        float dx, dy;  // modules
    };
    const Case cases[] = {
        {13, 3, 0.0, 1, -0.8f, 0.0f}, {13, 3, 0.0, 0, 0.7f, 0.7f},  {16, 3, 0.25, 1, -0.8f, 0.5f},
        {16, 3, 0.25, 2, 0.0f, -0.8f}, {29, 3, 0.0, 3, 0.7f, -0.6f}, {29, 3, 0.3, 1, 0.7f, 0.7f},
    };
    for (const Case& c : cases) {
        Degradation d;
        d.keystone = c.keystone;
        const std::string text = "FIT" + std::to_string(c.index * 10 + c.corner);
        const SymbolImage symbol = MakeDM(c.index, text, c.pixels, d);
        ASSERT_TRUE(symbol.ok()) << c.index;
        const int cols = DMSampler::SYMBOLCOLS()[c.index], rows = DMSampler::SYMBOLROWS()[c.index];
        const std::string where = std::to_string(rows) + "x" + std::to_string(cols) + ", " + d.describe() +
                                  ", corner " + std::to_string(c.corner);
        // Clockwise from the top-left, as results keep their corners.
        const cv::Point2f truth[4] = {symbol.modulePoint(0.5f, 0.5f), symbol.modulePoint(cols - 0.5f, 0.5f),
                                      symbol.modulePoint(cols - 0.5f, rows - 0.5f),
                                      symbol.modulePoint(0.5f, rows - 0.5f)};
        ResultPointList off;
        for (int i = 0; i < 4; ++i) {
            const float mx = i == c.corner ? c.dx * c.pixels : 0.0f, my = i == c.corner ? c.dy * c.pixels : 0.0f;
            off.push_back(MakeRef<zxing::ResultPoint>(truth[i].x + mx, truth[i].y + my));
        }
        DMSampler sampler(symbol.binary, symbol.grey, nullptr, nullptr, false);
        KJQSamplerResult start(off, sampler.createTransform(off[0], off[1], off[3], off[2], cols, rows),
                               static_cast<float>(c.pixels), 0, 0, false);
        start.setDimension(cols, rows);
        const VTRef<KJQSamplerResult> fitted = sampler.fitToFixedPattern(start);
        ASSERT_TRUE(fitted) << where;
        for (int i = 0; i < 4; ++i) {
            const VTRef<zxing::ResultPoint> p = fitted->getPoints()[static_cast<std::size_t>(i)];
            EXPECT_LT(std::hypot(p->getX() - truth[i].x, p->getY() - truth[i].y), 0.5f * c.pixels)
                << where << ", fitted corner " << i;
        }
        VTRef<VTMatrix> grey;
        ASSERT_TRUE(sampler.BarcodeModuleSampling(fitted, grey)) << where;
        EXPECT_EQ(Decode(fitted->getBits()), text) << where;
        // Corners on the grid fit no better.
        const VTRef<KJQSamplerResult> on = sampler.fitToFixedPattern(*fitted);
        if (on) {
            for (int i = 0; i < 4; ++i) {
                const VTRef<zxing::ResultPoint> p = on->getPoints()[static_cast<std::size_t>(i)];
                EXPECT_LT(std::hypot(p->getX() - truth[i].x, p->getY() - truth[i].y), 0.5f * c.pixels)
                    << where << ", refitted corner " << i;
            }
        }
    }
}

TEST(DMSampler, FixedPatternScoreStopsOnlyWhereItCannotWin)
{
    // A count told the score to beat gives the whole count whenever that
    // beats it, and otherwise a count that does not: on the grid, a module
    // off it, and on a blurred, noisy symbol whose pattern reads only in part.
    struct Case {
        int index;
        int pixels;
        float shift;  // modules, of the top-right corner
        bool degraded;
    };
    const Case cases[] = {{13, 3, 0.0f, false}, {16, 4, 1.0f, false}, {18, 3, 0.6f, true}};
    for (const Case& c : cases) {
        Degradation d;
        d.blur = d.noise = c.degraded;
        const SymbolImage symbol = MakeDM(c.index, "SCORE" + std::to_string(c.index), c.pixels, d);
        ASSERT_TRUE(symbol.ok()) << c.index;
        const int cols = DMSampler::SYMBOLCOLS()[c.index], rows = DMSampler::SYMBOLROWS()[c.index];
        const cv::Point2f tr = symbol.modulePoint(cols - 0.5f + c.shift, 0.5f + c.shift);
        const ResultPointList corners = {MakeRef<zxing::ResultPoint>(symbol.modulePoint(0.5f, 0.5f).x,
                                                                     symbol.modulePoint(0.5f, 0.5f).y),
                                         MakeRef<zxing::ResultPoint>(tr.x, tr.y),
                                         MakeRef<zxing::ResultPoint>(symbol.modulePoint(0.5f, rows - 0.5f).x,
                                                                     symbol.modulePoint(0.5f, rows - 0.5f).y),
                                         MakeRef<zxing::ResultPoint>(symbol.modulePoint(cols - 0.5f, rows - 0.5f).x,
                                                                     symbol.modulePoint(cols - 0.5f, rows - 0.5f).y)};
        DMSampler sampler(symbol.binary, symbol.grey, nullptr, nullptr, false);
        const VTRef<VTMatrix> transform =
            sampler.createTransform(corners[0], corners[1], corners[2], corners[3], cols, rows);
        ASSERT_TRUE(transform) << c.index;
        const std::vector<DMSampler::PatternCell> cells = DMSampler::fixedPatternCells(cols, rows);
        const auto points = DMSampler::fixedPatternPoints(cells);
        std::vector<VTPoint_<float>> mapped;
        const int whole = sampler.fixedPatternScore(*transform, cells, points, mapped, -1);
        ASSERT_GT(whole, 0) << c.index;
        for (int toBeat : {0, whole / 2, whole - 1, whole, whole + 1, 5 * static_cast<int>(cells.size())}) {
            const int score = sampler.fixedPatternScore(*transform, cells, points, mapped, toBeat);
            if (whole > toBeat)
                EXPECT_EQ(whole, score) << c.index << ", to beat " << toBeat;
            else
                EXPECT_LE(score, toBeat) << c.index << ", to beat " << toBeat;
        }
    }
}

TEST(DMSampler, NarrowEndOfAKeystoneKeepsItsCornersOnTheL)
{
    // Keystoned, then turned: modules at the short side are well below the
    // zone's module size, so a corner centred by half of it lands beside
    // the solid L and the grid drifts off the rows there. The three L
    // corners stay on their module centres and the symbol reads.
    struct Case {
        int index;
        int pixels;
        double keystone;
        double degrees;
    };
    const Case cases[] = {{9, 4, 0.25, -35.0}, {9, 4, 0.25, 38.0}, {11, 3, 0.25, -35.0},
                          {11, 3, 0.25, -20.0}, {17, 3, 0.35, -20.0}};
    for (const Case& c : cases) {
        Degradation d;
        d.keystone = c.keystone;
        d.degrees = c.degrees;
        const std::string text = "KEYSTONE" + std::to_string(c.index * 100 + c.pixels);
        const SymbolImage symbol = MakeDM(c.index, text, c.pixels, d);
        ASSERT_TRUE(symbol.ok()) << c.index;
        const std::string where = std::to_string(DMSampler::SYMBOLCOLS()[c.index]) + " modules, " +
                                  std::to_string(c.pixels) + " px, " + d.describe();
        const Sampled s = Sample(symbol);
        ASSERT_TRUE(s.result) << where;
        const float n = static_cast<float>(DMSampler::SYMBOLCOLS()[c.index]);
        // Result corners run clockwise from the top-left; the L holds all
        // but the top-right one.
        const cv::Point2f lCorners[3] = {symbol.modulePoint(0.5f, 0.5f), symbol.modulePoint(n - 0.5f, n - 0.5f),
                                         symbol.modulePoint(0.5f, n - 0.5f)};
        const int slots[3] = {0, 2, 3};
        for (int i = 0; i < 3; ++i) {
            const VTRef<zxing::ResultPoint> p = s.result->getPoints()[static_cast<std::size_t>(slots[i])];
            EXPECT_LT(std::hypot(p->getX() - lCorners[i].x, p->getY() - lCorners[i].y), 0.8f * c.pixels)
                << where << ", corner " << slots[i];
        }
        EXPECT_EQ(s.text, text) << where;
    }
}

TEST(DMSampler, ThinSymbolSeenAtASlantKeepsItsLCorner)
{
    // Warped, the angle at the solid L's corner of an 8 x 48 symbol is no
    // longer the triangle's widest: the corner the two solid sides share
    // stays the bottom-left one.
    Degradation d;
    d.perspective = 0.06;
    const SymbolImage symbol = MakeDM(30, "406", 6, d);
    ASSERT_TRUE(symbol.ok());
    const Sampled s = Sample(symbol);
    ASSERT_TRUE(s.result);
    EXPECT_EQ(s.result->getDimension(), 48);
    EXPECT_EQ(s.result->getDimensionY(), 8);
    const cv::Point2f corner = symbol.modulePoint(0.5f, 7.5f);
    EXPECT_NEAR(s.result->getPoints()[3]->getX(), corner.x, 3.0f);
    EXPECT_NEAR(s.result->getPoints()[3]->getY(), corner.y, 3.0f);
    EXPECT_EQ(s.text, "406");
}

TEST(DMSampler, TurnedSymbolsAreBoundBeyondTheirCorners)
{
    // Image rows and columns cross a turned symbol's timing edges at a
    // slant; a run list inside that passes the timing test must not cut the
    // bound short of the corners. Both binarisations the readers see.
    for (double degrees : {10.0, 15.0, 20.0}) {
        Degradation d;
        d.degrees = degrees;
        const SymbolImage symbol = MakeDM(8, "TURNED 26", 5, d);
        ASSERT_TRUE(symbol.ok()) << degrees;
        zxing::HybridBinarizer hybrid(symbol.grey, 0);
        const VTRef<VTMatrix> hybridBinary = zxing::BitMatrixConvertToVTMatrix(*hybrid.getBlackMatrix());
        hybridBinary->SetBinaryImage(true);
        for (const VTRef<VTMatrix>& binary : {symbol.binary, hybridBinary}) {
            DMSampler sampler(binary, symbol.grey, nullptr, nullptr, false);
            const KJQ_CodeArea area = ZoneOf(symbol);
            VTRef<KJQSamplerResult> result = sampler.SupplementLocationInfo(&area, nullptr, nullptr, 0, 0);
            const std::string where = "rotate " + std::to_string(degrees) +
                                      (binary == hybridBinary ? ", hybrid binariser" : ", local threshold");
            ASSERT_TRUE(result) << where;
            EXPECT_EQ(result->getDimension(), 26) << where;
            const cv::Point2f corner = symbol.modulePoint(25.5f, 0.5f);
            EXPECT_NEAR(result->getPoints()[1]->getX(), corner.x, 2.5f) << where;
            EXPECT_NEAR(result->getPoints()[1]->getY(), corner.y, 2.5f) << where;
            VTRef<VTMatrix> grey;
            ASSERT_TRUE(sampler.BarcodeModuleSampling(result, grey)) << where;
            EXPECT_EQ(Decode(result->getBits()), "TURNED 26") << where;
        }
    }
}

TEST(DMSampler, Ecc000_140OddGridsGiveTheirBits)
{
    for (int n = 9; n <= 49; n += 8) {
        const auto grid = BorderGrid(n, n, static_cast<unsigned>(n));
        const samplingtest::GridImage image = samplingtest::RenderGrid(*grid, 4);
        DMSampler sampler(image.binary, image.grey, nullptr, nullptr, true);
        const KJQ_CodeArea area = ZoneOfGrid(image, n, n);
        VTRef<KJQSamplerResult> result = sampler.SupplementLocationInfo(&area, nullptr, nullptr, 0, 0);
        ASSERT_TRUE(result) << n;
        EXPECT_EQ(result->getDimension(), n);
        EXPECT_EQ(result->getDimensionY(), n);
        VTRef<VTMatrix> grey;
        ASSERT_TRUE(sampler.BarcodeModuleSampling(result, grey));
        EXPECT_EQ(samplingtest::DifferingModules(*result->getBits(), *grid), 0) << n;
    }
    // Counts that differ become the larger one, made odd.
    const auto grid = BorderGrid(13, 15, 3u);
    const samplingtest::GridImage image = samplingtest::RenderGrid(*grid, 4);
    DMSampler sampler(image.binary, image.grey, nullptr, nullptr, true);
    const KJQ_CodeArea area = ZoneOfGrid(image, 13, 15);
    VTRef<KJQSamplerResult> result = sampler.SupplementLocationInfo(&area, nullptr, nullptr, 0, 0);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getDimension(), 15);
    EXPECT_EQ(result->getDimensionY(), 15);
}

TEST(DMSampler, PresetTopRightIsUsedUnshifted)
{
    const SymbolImage symbol = MakeDM(8, "PRESET", 4, Degradation());
    ASSERT_TRUE(symbol.ok());
    DMSampler first(symbol.binary, symbol.grey, nullptr, nullptr, false);
    const Sampled plain = Sample(symbol, &first);
    ASSERT_EQ(plain.text, "PRESET");
    // The top-right corner of the first result, handed on as an inner corner.
    DMSampler again(symbol.binary, symbol.grey, nullptr, nullptr, false);
    const ResultPointList points = plain.result->getPoints();
    again.presetCorners = {points[0], points[1], points[3], points[2]};
    const KJQ_CodeArea area = ZoneOf(symbol);
    VTRef<KJQSamplerResult> result = again.SupplementLocationInfo(&area, nullptr, nullptr, 0, 0);
    ASSERT_TRUE(result);
    // The counts reach the corner-module centre itself: no 2 is added.
    EXPECT_EQ(result->getDimension(), 26);
    EXPECT_EQ(result->getDimensionY(), 26);
    VTRef<VTMatrix> grey;
    ASSERT_TRUE(again.BarcodeModuleSampling(result, grey));
    EXPECT_EQ(Decode(result->getBits()), "PRESET");
}

TEST(DMRefinement, MeasuredTimingEdgesNeedNoBorderJudgement)
{
    for (int index : {8, 26, 39}) {
        const SymbolImage symbol = MakeDM(index, "EDGES", 5, Degradation());
        ASSERT_TRUE(symbol.ok());
        DMSampler sampler(symbol.binary, symbol.grey, nullptr, nullptr, false);
        int judged = 0;
        sampler.borderJudge = [&judged](const VT_BinaryImageProbeLine&, float&, int&, int&, int) {
            ++judged;
            return 0;
        };
        const Sampled s = Sample(symbol, &sampler);
        ASSERT_TRUE(s.result) << index;
        const VTRef<VTMatrix> transform = s.result->getTransform();
        sampler.SupplementLocationInfoEx(s.result);
        EXPECT_EQ(judged, 0);
        EXPECT_EQ(s.result->getTransform().get(), transform.get());
        EXPECT_FALSE(s.result->dimensionReestimated);
        EXPECT_EQ(s.result->dotLinePointsX.size(), static_cast<std::size_t>(DMSampler::SYMBOLCOLS()[index]));
        EXPECT_EQ(s.result->dotLinePointsY.size(), static_cast<std::size_t>(DMSampler::SYMBOLROWS()[index]));
        ASSERT_TRUE(sampler.BarcodeModuleSamplingEx(s.result));
        EXPECT_EQ(samplingtest::DifferingModules(*s.result->getBits(), *symbol.modules), 0) << index;
    }
}

TEST(DMRefinement, BarrelWarpReadsWithFewerErrorsThanThePlainTransform)
{
    // 26 x 26 bent by a barrel over the whole image (quiet zone included,
    // so the symbol needs a stronger one than a tight crop would).
    const struct {
        double barrel;
        int pixels;
    } cases[] = {{-0.06, 3}, {-0.1, 5}};
    for (const auto& c : cases) {
        Degradation d;
        d.barrel = c.barrel;
        const SymbolImage symbol = MakeDM(8, "BARREL26", c.pixels, d);
        ASSERT_TRUE(symbol.ok());
        DMSampler sampler(symbol.binary, symbol.grey, nullptr, nullptr, false);
        const Sampled s = Sample(symbol, &sampler);
        ASSERT_TRUE(s.result && s.result->getBits()) << c.barrel;
        const int plainErrors = samplingtest::DifferingModules(*s.result->getBits(), *symbol.modules);
        sampler.SupplementLocationInfoEx(s.result);
        ASSERT_TRUE(sampler.BarcodeModuleSamplingEx(s.result)) << c.barrel;
        const int refinedErrors = samplingtest::DifferingModules(*s.result->getBits(), *symbol.modules);
        EXPECT_GE(refinedErrors, 0);
        EXPECT_LT(refinedErrors, plainErrors) << c.barrel;
        EXPECT_EQ(Decode(s.result->getBits()), "BARREL26") << c.barrel;
    }
}

TEST(DMRefinement, DashedBordersReestimateToTheNearestSize)
{
    // 25 x 27 modules drawn, the result claims 24 x 26: neither edge shows
    // its modules, both are dashed, the counts 25 and 27 snap to 26 x 26.
    const auto grid = BorderGrid(25, 27, 5u);
    const samplingtest::GridImage image = samplingtest::RenderGrid(*grid, 4);
    DMSampler sampler(image.binary, image.grey, nullptr, nullptr, false);
    sampler.borderJudge = EvenDashes;
    VTRef<KJQSamplerResult> result = ResultOver(sampler, image, 25, 27, 24, 26);
    sampler.SupplementLocationInfoEx(result);
    EXPECT_TRUE(result->dimensionReestimated);
    EXPECT_EQ(result->getDimension(), 26);
    EXPECT_EQ(result->getDimensionY(), 26);
    EXPECT_TRUE(result->dotLinePointsX.empty());

    // Counts that hit a size with rows and columns exchanged stay.
    const auto tall = BorderGrid(12, 26, 9u);
    const samplingtest::GridImage tallImage = samplingtest::RenderGrid(*tall, 4);
    DMSampler tallSampler(tallImage.binary, tallImage.grey, nullptr, nullptr, false);
    tallSampler.borderJudge = EvenDashes;
    VTRef<KJQSamplerResult> tallResult = ResultOver(tallSampler, tallImage, 12, 26, 10, 24);
    tallSampler.SupplementLocationInfoEx(tallResult);
    EXPECT_TRUE(tallResult->dimensionReestimated);
    EXPECT_EQ(tallResult->getDimension(), 12);
    EXPECT_EQ(tallResult->getDimensionY(), 26);
    EXPECT_EQ(tallResult->dotLinePointsX.size(), 12u);

    // A border that is not dashed changes nothing.
    DMSampler plain(image.binary, image.grey, nullptr, nullptr, false);
    plain.borderJudge = [](const VT_BinaryImageProbeLine&, float&, int&, int&, int) { return 5; };
    VTRef<KJQSamplerResult> untouched = ResultOver(plain, image, 25, 27, 24, 26);
    plain.SupplementLocationInfoEx(untouched);
    EXPECT_FALSE(untouched->dimensionReestimated);
    EXPECT_EQ(untouched->getDimension(), 24);

    // By default the classifier's border judge tells the dashed borders.
    DMSampler judged(image.binary, image.grey, nullptr, nullptr, false);
    VTRef<KJQSamplerResult> reestimated = ResultOver(judged, image, 25, 27, 24, 26);
    judged.SupplementLocationInfoEx(reestimated);
    EXPECT_TRUE(reestimated->dimensionReestimated);
    EXPECT_EQ(reestimated->getDimension(), 26);
    EXPECT_EQ(reestimated->getDimensionY(), 26);
}

TEST(DMRefinement, FailedTopWithTheSameCountIsRemeasured)
{
    // The top-left corner sits in the quiet zone, so the top edge runs
    // across light pixels first; the dashed line a quarter module lower
    // counts the claimed 26 modules, so the top is measured again on it.
    const auto grid = BorderGrid(26, 26, 11u);
    const samplingtest::GridImage image = samplingtest::RenderGrid(*grid, 8);
    DMSampler sampler(image.binary, image.grey, nullptr, nullptr, false);
    sampler.borderJudge = EvenDashes;
    VTRef<KJQSamplerResult> result = ResultOver(sampler, image, 26, 26, 26, 26);
    const float q = static_cast<float>(image.quiet);
    result->points[0]->setY(q - 1.0f);
    sampler.SupplementLocationInfoEx(result);
    EXPECT_FALSE(result->dimensionReestimated);
    EXPECT_EQ(result->dotLinePointsX.size(), 26u);
    EXPECT_GT(result->points[0]->getY(), q);
}

TEST(DMRefinement, DashedLineScores)
{
    cv::Mat m(3, 30, CV_8U, cv::Scalar(0));
    m(cv::Rect(5, 0, 10, 3)).setTo(255);
    auto image = MakeRef<VTMatrix>(m);
    VT_BinaryImageProbeLine::ParameterObject param(image.get(), VTPoint_<int>(0, 1), VTPoint_<int>(29, 1));
    const VT_BinaryImageProbeLine three(param, 0);
    ASSERT_EQ(three.GetSegmentInfoVector().size(), 3u);
    const auto score = getDashedBorderLinesScore(three);
    EXPECT_FLOAT_EQ(score.first, 0.0f);  // one inner run is its own mean
    EXPECT_EQ(score.second, 3);
}

TEST(DMOrthoSampler, UprightCropsWithAndWithoutEdgeHints)
{
    for (int index : {0, 8, 12, 24, 26, 29, 39}) {
        const SymbolImage symbol = MakeDM(index, "123", 4 + index % 3, Degradation());
        ASSERT_TRUE(symbol.ok()) << index;
        const int cols = DMSampler::SYMBOLCOLS()[index], rows = DMSampler::SYMBOLROWS()[index];
        for (bool hints : {false, true}) {
            KJQ_CodeArea area = ZoneOf(symbol);
            if (hints) {
                // The completion reports the light lines around the symbol.
                const VTPoint_<int>* q = area.GetVertices();
                VTPoint_<int> v[4] = {{q[0].x - 1, q[0].y - 1}, {q[1].x, q[1].y - 1}, {q[2].x, q[2].y},
                                      {q[3].x - 1, q[3].y}};
                area.SetVertices(v);
                area.dataMatrixModuleCounts[0] = cols;
                area.dataMatrixModuleCounts[1] = rows;
            }
            DMOrthoSampler sampler(symbol.binary, symbol.grey, nullptr, nullptr, false);
            VTRef<KJQSamplerResult> result = sampler.SupplementLocationInfo(&area, nullptr);
            ASSERT_TRUE(result) << rows << "x" << cols << (hints ? " with hints" : "");
            EXPECT_EQ(result->getDimension(), cols);
            EXPECT_EQ(result->getDimensionY(), rows);
            EXPECT_EQ(result->allowOutside, hints);
            VTRef<VTMatrix> grey;
            ASSERT_TRUE(sampler.BarcodeModuleSampling(result, grey));
            EXPECT_EQ(samplingtest::DifferingModules(*result->getBits(), *symbol.modules), 0)
                << rows << "x" << cols << (hints ? " with hints" : "");
            EXPECT_EQ(Decode(result->getBits()), "123");
            if (!hints) {
                // An exact size hands its inner corners on.
                EXPECT_EQ(result->areaPoints.size(), 4u);
            }
        }
    }
}

TEST(DMOrthoSampler, Ecc000_140OddGridsGiveTheirBits)
{
    for (int n = 9; n <= 49; n += 4) {
        const auto grid = BorderGrid(n, n, static_cast<unsigned>(3 * n));
        const samplingtest::GridImage image = samplingtest::RenderGrid(*grid, 5);
        DMOrthoSampler sampler(image.binary, image.grey, nullptr, nullptr, true);
        const KJQ_CodeArea area = ZoneOfGrid(image, n, n);
        VTRef<KJQSamplerResult> result = sampler.SupplementLocationInfo(&area, nullptr);
        EXPECT_TRUE(result) << n;
        if (!result)
            continue;
        EXPECT_EQ(result->getDimension(), n);
        EXPECT_EQ(result->getDimensionY(), n);
        VTRef<VTMatrix> grey;
        ASSERT_TRUE(sampler.BarcodeModuleSampling(result, grey));
        EXPECT_EQ(samplingtest::DifferingModules(*result->getBits(), *grid), 0) << n;
        EXPECT_TRUE(result->areaPoints.empty());
    }
}

TEST(DMOrthoSampler, TopRightGapOfZeroMovesAtMostHalfAModule)
{
    // The right timing column starts dark right at the top bound: the gap
    // comparison must not divide by it.
    cv::Mat m(60, 60, CV_8U, cv::Scalar(0));
    m(cv::Rect(10, 10, 40, 40)).setTo(255);
    m(cv::Rect(40, 11, 9, 1)).setTo(0);  // light end of the timing row
    auto image = MakeRef<VTMatrix>(m);
    DMSampler sampler(image, VTRef<VTMatrix>(), nullptr, nullptr, false);
    int left = 9, right = 50, top = 10, bottom = 50;
    sampler.judgeBorderByTRModule(left, right, top, bottom, 10, 10, 11, 49);
    EXPECT_EQ(right, 50);
    EXPECT_LT(top, 10);
    EXPECT_GE(top, 8);  // half of a 4 px module
}

TEST(DMOrthoSampler, SymbolsReachingTheImageBorder)
{
    // A timing row on the image's first row, or the solid edge on its first
    // column or last row, is the symbol's border: no light line lies beyond.
    struct Case {
        int index;
        int pixels;
        bool top, right, bottom, left;
    };
    const Case cases[] = {
        {4, 4, true, false, false, true},   // 16 x 16, top-left corner
        {26, 2, true, true, true, true},    // 12 x 26 filling the image, as a label print
        {8, 3, false, true, true, false},   // 24 x 24, bottom-right corner
    };
    for (const Case& c : cases) {
        const SymbolImage whole = MakeDM(c.index, "EDGE", c.pixels, Degradation());
        ASSERT_TRUE(whole.ok()) << c.index;
        const SymbolImage cut = samplingtest::CutQuietZone(whole, c.top, c.right, c.bottom, c.left);
        const KJQ_CodeArea area = samplingtest::ZoneInsideImage(cut);
        DMOrthoSampler sampler(cut.binary, cut.grey, nullptr, nullptr, false);
        VTRef<KJQSamplerResult> result = sampler.SupplementLocationInfo(&area, nullptr);
        const std::string where = std::to_string(c.index) + " at " + std::to_string(c.pixels) + " px";
        ASSERT_TRUE(result) << where;
        EXPECT_EQ(result->getDimension(), DMSampler::SYMBOLCOLS()[c.index]) << where;
        EXPECT_EQ(result->getDimensionY(), DMSampler::SYMBOLROWS()[c.index]) << where;
        VTRef<VTMatrix> grey;
        ASSERT_TRUE(sampler.BarcodeModuleSampling(result, grey)) << where;
        EXPECT_EQ(samplingtest::DifferingModules(*result->getBits(), *cut.modules), 0) << where;
        EXPECT_EQ(Decode(result->getBits()), "EDGE") << where;
    }
}

TEST(DMOrthoSampler, CoveredTopRightCornerKeepsTheTimingCount)
{
    // A patch over the corner where the two timing edges meet joins their
    // last modules into one run each; the edges must still count the size.
    struct Case {
        int index;
        int pixels;
        float side;  // of the square patch, in modules
        bool dark;
    };
    const Case cases[] = {
        {5, 5, 2.4f, true},    // 20 x 20
        {5, 5, 2.2f, false},
        {4, 4, 2.2f, true},    // 18 x 18
        {10, 2, 4.5f, true},   // 36 x 36
        {29, 3, 2.6f, false},  // 16 x 48
    };
    for (const Case& c : cases) {
        SymbolImage symbol = MakeDM(c.index, "CORNER", c.pixels, Degradation());
        ASSERT_TRUE(symbol.ok()) << c.index;
        const int cols = DMSampler::SYMBOLCOLS()[c.index], rows = DMSampler::SYMBOLROWS()[c.index];
        const cv::Point2f from = symbol.modulePoint(static_cast<float>(cols) - c.side, 0.0f);
        const cv::Point2f to = symbol.modulePoint(static_cast<float>(cols), c.side);
        const cv::Rect patch(cv::Point(cvRound(from.x), cvRound(from.y)), cv::Point(cvRound(to.x), cvRound(to.y)));
        symbol.grey->GetMat()(patch).setTo(c.dark ? 0 : 255);
        symbol.binary->GetMat()(patch).setTo(c.dark ? 255 : 0);
        const std::string where = std::to_string(rows) + "x" + std::to_string(cols) + " at " +
                                  std::to_string(c.pixels) + " px, " + (c.dark ? "dark" : "light") + " patch";
        DMOrthoSampler sampler(symbol.binary, symbol.grey, nullptr, nullptr, false);
        const KJQ_CodeArea area = ZoneOf(symbol);
        VTRef<KJQSamplerResult> result = sampler.SupplementLocationInfo(&area, nullptr);
        EXPECT_TRUE(result) << where;
        if (!result)
            continue;
        EXPECT_EQ(result->getDimension(), cols) << where;
        EXPECT_EQ(result->getDimensionY(), rows) << where;
        VTRef<VTMatrix> grey;
        EXPECT_TRUE(sampler.BarcodeModuleSampling(result, grey)) << where;
        EXPECT_EQ(Decode(result->getBits()), "CORNER") << where;
    }
}

TEST(DMOrthoSampler, JoinedRunsSplitOnlyOnATimingEdge)
{
    struct Case {
        std::vector<int> runs;
        std::vector<int> split;  // empty: left as it is
    };
    const Case cases[] = {
        {{5, 5, 5, 5, 5, 5, 5, 5, 3, 12}, {5, 5, 5, 5, 5, 5, 5, 5, 3, 6, 6}},
        {{5, 5, 5, 15, 5, 5, 5, 5}, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5}},
        {{7, 3, 7, 3, 7, 3, 7, 3, 7, 3}, {}},         // blur: dark grows, light shrinks
        {{148, 6, 10, 10, 9, 11}, {}},               // a solid side beside short runs
        {{5, 5, 5, 5, 5}, {}},                       // too few to trust the module
        {{5, 5, 5, 5, 5, 5, 5, 5, 10, 10, 10}, {}},  // a third joined: no timing edge
    };
    for (const Case& c : cases) {
        std::vector<int> runs = c.runs;
        DMOrthoSampler::splitMergedRuns(runs);
        EXPECT_EQ(runs, c.split.empty() ? c.runs : c.split) << ::testing::PrintToString(c.runs);
    }
}

TEST(DMRefinement, DashedBorderMovesOntoTheMostEvenParallel)
{
    // Five rows at the edge and 4 and 8 pixels either side of it; only the
    // row 4 below the edge is dashed evenly. Every row counts as dashed.
    constexpr int kEdge = 40, kStep = 4, kWidth = 160;
    cv::Mat dark(80, kWidth, CV_8UC1, cv::Scalar(0));
    for (const int y : {kEdge - 8, kEdge - 4, kEdge, kEdge + 4, kEdge + 8}) {
        int x = 10;
        for (int run = 0; x < kWidth - 10; ++run) {
            const int length = y == kEdge + 4 ? 6 : 3 + 5 * (run % 3 == 0);
            if (run % 2 == 0)
                dark(cv::Rect(x, y, std::min(length, kWidth - 10 - x), 1)) = 255;
            x += length;
        }
    }
    VTRef<VTMatrix> binary = MakeRef<VTMatrix>(dark);
    VTRef<VTMatrix> grey = MakeRef<VTMatrix>(cv::Mat(255 - dark));
    DMSampler sampler(binary, grey, nullptr, nullptr, false);
    sampler.borderJudge = [](const VT_BinaryImageProbeLine&, float&, int&, int&, int) { return DM_BORDER_DASHED; };
    ResultPointList corners = {MakeRef<zxing::ResultPoint>(12.0f, static_cast<float>(kEdge)),
                               MakeRef<zxing::ResultPoint>(147.0f, static_cast<float>(kEdge)),
                               MakeRef<zxing::ResultPoint>(147.0f, 70.0f), MakeRef<zxing::ResultPoint>(12.0f, 70.0f)};
    VTPoint_<int> cornersInt[4] = {{12, kEdge}, {147, kEdge}, {147, 70}, {12, 70}};
    VT_BinaryImageProbeLine::ParameterObject param(binary.get(), cornersInt[0], cornersInt[1]);
    std::vector<VT_BinaryImageProbeLine> lines;
    lines.emplace_back(param, 0);
    std::vector<std::pair<float, int>> scores;
    ASSERT_TRUE(sampler.JudegDashedBorder(corners, cornersInt, lines, param, scores, kStep, 6.0f, true));
    EXPECT_EQ(corners[0]->getY(), kEdge + 4);
    EXPECT_EQ(corners[1]->getY(), kEdge + 4);
}
