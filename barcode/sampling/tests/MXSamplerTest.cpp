#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "SamplingImages.h"
#include "api/KJQ_BarcodeFormatSpecification.h"
#include "api/KJQModuleLoader.h"
#include "falvex/Avx2Usable.h"
#include "falvex/VTBlur.h"
#include "falvex/VTFitLine.h"
#include "falvex/VTTransform.h"
#include "sampling/MXImageColumns.h"
#include "sampling/MXNearPoints.h"
#include "sampling/MXPerspectiveMap.h"
#include "sampling/MXRowLattice.h"
#include "sampling/MXSampler.h"
#include "sampling/MXShareSteps.h"
#include "sampling/MXSpacedPicks.h"
#include "sampling/MXTurnedBands.h"
#include "sampling/MXTwoPointFit.h"
#include "sampling/MXWarpMemo.h"
#include "sampling/MXWindowExtremes.h"
#include "sampling/MaxiCodeReferencePoints.h"
#include "twod/maxicode/Decoder.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

// The bull's-eye centre in the generator's module units.
const float kCentreX = 14.5f;
const float kCentreY = 14.434f;

struct Symbol {
    samplingtest::SymbolImage image;
    KJQ_CodeArea area{1, 1};
};

// The zone a connected-block locator would report: the bull's-eye centre and
// its outer diameters, from the known transform.
Symbol MakeSymbol(const std::string& text, const std::string& options, int pixels,
                  const samplingtest::Degradation& d = samplingtest::Degradation())
{
    Symbol s;
    s.image = samplingtest::MakeZintMaxiCode(text, options, pixels, d);
    if (!s.image.ok())
        return s;
    s.area = KJQ_CodeArea(s.image.binary->cols(), s.image.binary->rows());
    const cv::Point2f c = s.image.modulePoint(kCentreX, kCentreY) - cv::Point2f(0.5f, 0.5f);
    const float a = static_cast<float>(cv::norm(s.image.modulePoint(kCentreX - 4.5f, kCentreY) -
                                                s.image.modulePoint(kCentreX + 4.5f, kCentreY)));
    const float b = static_cast<float>(cv::norm(s.image.modulePoint(kCentreX, kCentreY - 4.5f) -
                                                s.image.modulePoint(kCentreX, kCentreY + 4.5f)));
    MaxiCodeInfo& maxi = s.area.maxiCodeInfo;
    maxi.point1 = VTPoint_<int>(static_cast<int>(std::lround(c.x)), static_cast<int>(std::lround(c.y)));
    maxi.point2 = maxi.point1;
    maxi.size = (a + b) / 4.0f;
    maxi.value1 = static_cast<int>(std::lround(b));
    maxi.value2 = static_cast<int>(std::lround(a));
    s.area.maxiCodeSourceImage = s.image.grey.get();
    return s;
}

struct Sampled {
    int value = -2;
    VTRef<KJQSamplerResult> result;
    VTRef<VTMatrix> greyGrid;
    VTRef<MXSampler> sampler;
};

Sampled Sample(const Symbol& s, const DecodeUnitSettings* settings = nullptr, bool allowRecrop = true)
{
    Sampled out;
    out.sampler = MakeRef<MXSampler>(s.image.grey, s.image.binary, s.image.binary, s.image.grey, nullptr, settings);
    out.value = out.sampler->BarcodeModuleSampling(out.result, out.greyGrid, &s.area, settings, false, allowRecrop);
    return out;
}

std::string Decode(const VTRef<KJQSamplerResult>& result)
{
    if (!result || !result->getBits())
        return std::string();
    VTRef<zxing::DecoderResult> decoded;
    zxing::maxicode::MaxiCodeDecode(result->getBits(), decoded);
    return decoded ? decoded->getText() : std::string();
}

// The generator's grid as printed (before any mirroring of the image).
VTRef<zxing::BitMatrix> Printed(const samplingtest::SymbolImage& image, bool mirrored)
{
    if (!mirrored)
        return image.modules;
    auto back = MakeRef<zxing::BitMatrix>(30, 33);
    for (int y = 0; y < 33; ++y)
        for (int x = 0; x < 30; ++x)
            if (image.modules->get(x, y))
                back->set(29 - x, y);
    return back;
}

// Modules that differ outside the bull's eye, which the generator's grid
// leaves light.
int Differing(const zxing::BitMatrix& got, const zxing::BitMatrix& want)
{
    int n = 0;
    for (int r = 0; r < 33; ++r)
        for (int c = 0; c < 30; ++c) {
            const float x = c + 0.5f + 0.5f * (r & 1) - kCentreX;
            const float y = 0.577f + 0.866f * r - kCentreY;
            if (x * x + y * y < 25.0f)
                continue;
            n += got.get(c, r) != want.get(c, r) ? 1 : 0;
        }
    return n;
}

const char* const kText = "MAXICODE SAMPLING 0123456789";

}  // namespace

TEST(MXSampler, CleanSymbolsGiveTheGeneratorsGrid)
{
    struct Case {
        std::string options;
        int pixels;
    };
    const Case cases[] = {
        {"--mode=2 --primary=152382802000000", 8}, {"--mode=3 --primary=B1050056999", 8},
        {"--mode=4", 10}, {"--mode=5", 12}, {"--mode=6", 7}, {"--mode=4", 9},
    };
    for (const Case& c : cases) {
        const Symbol s = MakeSymbol(kText, c.options, c.pixels);
        ASSERT_TRUE(s.image.ok()) << c.options;
        const Sampled got = Sample(s);
        EXPECT_EQ(got.value, 1) << c.options << " at " << c.pixels;  // the segmented grid
        ASSERT_TRUE(got.result) << c.options << " at " << c.pixels;
        EXPECT_EQ(Differing(*got.result->getBits(), *s.image.modules), 0)
            << c.options << " at " << c.pixels;
        VTRef<zxing::DecoderResult> decoded;
        zxing::maxicode::MaxiCodeDecode(got.result->getBits(), decoded);
        // Mode 6 programs the reader and carries no text for the decoder.
        if (c.options != "--mode=6") {
            EXPECT_TRUE(decoded) << c.options << " at " << c.pixels;
        }
        // The segmented grid gives the column pitch as its module size.
        EXPECT_NEAR(got.result->getModuleSize(), static_cast<float>(c.pixels), 0.5f);
    }
}

TEST(MXSampler, DegradedSymbolsDecodeAtLeastAsOftenAsZXing)
{
    struct Case {
        double degrees;
        double perspective;
        bool blur;
        bool noise;
        int pixels;
    };
    const Case cases[] = {
        {37, 0, false, false, 8}, {90, 0, false, false, 8},   {180, 0, false, false, 6}, {270, 0, false, false, 10},
        {0, 0.03, false, false, 9}, {0, 0, true, false, 8},   {0, 0, false, true, 8},    {12, 0, true, true, 10},
    };
    int ours = 0;
    int theirs = 0;
    for (const Case& c : cases) {
        samplingtest::Degradation d;
        d.degrees = c.degrees;
        d.perspective = c.perspective;
        d.blur = c.blur;
        d.noise = c.noise;
        d.keepTurn = true;
        const Symbol s = MakeSymbol(kText, "--mode=4", c.pixels, d);
        ASSERT_TRUE(s.image.ok()) << d.describe();
        const Sampled got = Sample(s);
        const bool read = Decode(got.result) == kText;
        const bool zxing = samplingtest::ZXingReads(s.image.file, "MaxiCode", kText);
        ours += read ? 1 : 0;
        theirs += zxing ? 1 : 0;
        if (c.degrees == 90 || c.degrees == 180 || c.degrees == 270 || (c.noise && !c.blur)) {
            EXPECT_TRUE(read) << d.describe() << " value " << got.value;
        }
    }
    EXPECT_GE(ours, theirs);
}

TEST(MXSampler, MirroredSymbolsReadOnlyWhenTheModeAllows)
{
    samplingtest::Degradation d;
    d.mirror = true;
    const Symbol s = MakeSymbol(kText, "--mode=4", 8, d);
    ASSERT_TRUE(s.image.ok());
    struct Mode {
        MirrorMode mode;
        bool reads;
    };
    for (const Mode& m : {Mode{MM_BOTH, true}, Mode{MM_MIRROR, true}, Mode{MM_NORMAL, false}}) {
        KJQ_BarcodeFormatSpecification format;
        format.SetMirrorMode(m.mode);
        DecodeUnitSettings settings;
        settings.formatSpecification = &format;
        const Sampled got = Sample(s, &settings);
        EXPECT_EQ(Decode(got.result) == kText, m.reads) << m.mode;
        EXPECT_EQ(got.sampler->mirrored, m.reads) << m.mode;
        if (m.reads) {
            EXPECT_EQ(Differing(*got.result->getBits(), *Printed(s.image, true)), 0);
        }
    }
    // Printed as is, the symbol is not found when only mirror images are wanted.
    const Symbol upright = MakeSymbol(kText, "--mode=4", 8);
    KJQ_BarcodeFormatSpecification format;
    format.SetMirrorMode(MM_MIRROR);
    DecodeUnitSettings settings;
    settings.formatSpecification = &format;
    EXPECT_NE(Decode(Sample(upright, &settings).result), kText);
}

TEST(MXSampler, MirrorPassesSurviveWildClusterCombinations)
{
    // Under perspective the mirrored pass tries cluster combinations that
    // map the other clusters far outside the image.
    samplingtest::Degradation d;
    d.perspective = 0.03;
    const std::string text = "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 1234567890";
    const Symbol s = MakeSymbol(text, "--mode=2 --primary=152382802000000", 6, d);
    ASSERT_TRUE(s.image.ok());
    KJQ_BarcodeFormatSpecification format;
    format.SetMirrorMode(MM_NORMAL);
    DecodeUnitSettings normal;
    normal.formatSpecification = &format;
    const Sampled upright = Sample(s, &normal);
    KJQ_BarcodeFormatSpecification both;
    both.SetMirrorMode(MM_BOTH);
    DecodeUnitSettings either;
    either.formatSpecification = &both;
    const Sampled got = Sample(s, &either);
    EXPECT_EQ(got.value, 1);
    ASSERT_TRUE(got.result);
    ASSERT_TRUE(upright.result);
    EXPECT_FALSE(got.sampler->mirrored);
    EXPECT_EQ(Differing(*got.result->getBits(), *upright.result->getBits()), 0);
    EXPECT_NE(Decode(got.result).find("THE QUICK BROWN FOX"), std::string::npos);
}

TEST(MXSampler, SegmentationOfCleanModules)
{
    const Symbol s = MakeSymbol(kText, "--mode=4", 10);
    ASSERT_TRUE(s.image.ok());
    const Sampled got = Sample(s);
    ASSERT_GE(got.value, 0);
    // The upright page itself: 34 row boundaries, 31 even and 30 odd column
    // boundaries a pitch apart.
    MXSampler& m = *got.sampler;
    std::vector<int> rows;
    ASSERT_TRUE(m.SegRows(rows, *s.image.grey, *s.image.binary, 8, 10));
    std::vector<int> even, odd;
    m.segCols(*s.image.grey, rows, 10.0f, even, odd);
    ASSERT_EQ(even.size(), 31u);
    ASSERT_EQ(odd.size(), 30u);
    // From these boundaries the module decisions and their contrast.
    VTRef<KJQSamplerResult> bits;
    VTRef<VTMatrix> grid;
    m.calBits(*s.image.binary, s.image.grey.get(), grid, bits, rows, even, odd);
    ASSERT_TRUE(bits);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->rows(), 33);
    EXPECT_EQ(grid->cols(), 30);
    EXPECT_GT(bits->getConfScore(), 0);
}

TEST(MXSampler, ColumnBoundariesOfImageRowsEqualThoseOfTheirStrip)
{
    // Noise, so that steps tie rarely and every column's sum counts. The
    // images end in the symbol's last modules, one column shorter each
    // time: the last part of a row under sixteen columns takes every
    // length and holds steps.
    samplingtest::Degradation d;
    d.noise = true;
    const Symbol s = MakeSymbol(kText, "--mode=4", 10, d);
    ASSERT_TRUE(s.image.ok());
    MXSampler m(s.image.grey, s.image.binary, s.image.binary, s.image.grey, nullptr, nullptr);
    std::vector<int> rows;
    ASSERT_TRUE(m.SegRows(rows, *s.image.grey, *s.image.binary, 8, 10));
    const cv::Mat& whole = s.image.grey->GetMat();
    cv::Mat darkColumns;
    cv::reduce(whole < 128, darkColumns, 0, cv::REDUCE_MAX);
    std::vector<cv::Point> dark;
    cv::findNonZero(darkColumns, dark);
    ASSERT_FALSE(dark.empty());
    const int symbolEnd = dark.back().x + 1;
    for (int cut = 0; cut < 16; ++cut) {
        const VTMatrix grey(whole(cv::Rect(0, 0, symbolEnd - cut, whole.rows)));
        std::vector<int> even, odd;
        m.segCols(grey, rows, 10.0f, even, odd);
        // The strip of a row parity: the image rows of its module rows,
        // strip row x holding image column x.
        for (int parity = 0; parity < 2; ++parity) {
            cv::Mat gathered;
            for (int i = parity; i < 33; i += 2)
                for (int y = rows[static_cast<std::size_t>(i)]; y < rows[static_cast<std::size_t>(i + 1)]; ++y)
                    gathered.push_back(grey.GetMat().row(y));
            cv::Mat strip;
            cv::transpose(gathered, strip);
            std::vector<int> want;
            MXSampler::segImageCols(VTMatrix(strip), want, parity == 0, 10.0f);
            EXPECT_FALSE(want.empty()) << "width " << grey.cols() << " parity " << parity;
            EXPECT_EQ(parity == 0 ? even : odd, want) << "width " << grey.cols() << " parity " << parity;
        }
    }
}

TEST(MXSampler, SmallModulesUseRowCentres)
{
    const Symbol s = MakeSymbol(kText, "--mode=4", 4);
    ASSERT_TRUE(s.image.ok());
    MXSampler m(s.image.grey, s.image.binary, s.image.binary, s.image.grey, nullptr, nullptr);
    std::vector<int> rows;
    EXPECT_TRUE(m.SegRowSmall(rows, *s.image.grey, *s.image.binary, 3, 4, 33));
    EXPECT_EQ(rows.size(), 33u);
    const Sampled got = Sample(s);
    ASSERT_GE(got.value, 0);
    EXPECT_LE(got.sampler->rowPitch, 4.0f);
    EXPECT_EQ(Decode(got.result), kText);
}

TEST(MXSampler, FindMissingSegSplitsWideGaps)
{
    // Two rows missing between 40 and 70: the gap of three pitches is split in three.
    std::vector<int> rows = {0, 10, 20, 30, 40, 70, 80, 90};
    MXSampler::findmissingSeg(rows, 10.0f, 34);
    EXPECT_EQ(rows, (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90}));
    // Lists already complete, and gaps under one and a half pitches, stay.
    std::vector<int> even = {0, 10, 20, 31, 40};
    MXSampler::findmissingSeg(even, 10.0f, 34);
    EXPECT_EQ(even, (std::vector<int>{0, 10, 20, 31, 40}));
    // Gaps of 8 and of 12 are equally frequent: the larger sets the step
    // (11), and the gap of 50 is split in five, not in six steps of 8.
    std::vector<int> tied = {0, 8, 16, 28, 40, 90};
    MXSampler::findmissingSeg(tied, 10.0f, 34);
    EXPECT_EQ(tied, (std::vector<int>{0, 8, 16, 28, 40, 50, 60, 70, 80, 90}));
}

TEST(MXSampler, OddStripDropsABoundaryUnderHalfAPitch)
{
    // A strip of 30 columns of 10 pixels whose rows alternate dark and light
    // per column; the first odd boundary at 3 lies under half a pitch.
    const int pitch = 10;
    cv::Mat strip(305, 4, CV_8UC1, cv::Scalar(255));
    for (int r = 0; r < strip.rows; ++r)
        if (((r + 7) / pitch) % 2 == 0)
            strip.row(r).setTo(0);
    std::vector<int> cols;
    MXSampler::segImageCols(VTMatrix(strip), cols, false, static_cast<float>(pitch));
    ASSERT_FALSE(cols.empty());
    EXPECT_GE(cols.front(), pitch / 2);
}

TEST(MXSampler, FallbacksAndResampling)
{
    // Rows that do not segment: a heavy blur gives the fixed grid.
    {
        const Symbol s = MakeSymbol(kText, "--mode=4", 8);
        ASSERT_TRUE(s.image.ok());
        cv::Mat blurred;
        cv::GaussianBlur(s.image.grey->GetMat(), blurred, cv::Size(0, 0), 3.0);
        Symbol b = s;
        b.image.grey = MakeRef<VTMatrix>(blurred);
        const Sampled got = Sample(b);
        EXPECT_EQ(got.value, 0);
        EXPECT_TRUE(got.result);
        // The reader's second call samples the stored image again.
        VTRef<KJQSamplerResult> again;
        VTRef<VTMatrix> grid;
        EXPECT_EQ(got.sampler->BarcodeModuleSampling(again, grid, &b.area, nullptr, true, true), 0);
        EXPECT_TRUE(again);
    }
    // A sampler that never sampled has nothing to re-sample.
    {
        const Symbol s = MakeSymbol(kText, "--mode=4", 6);
        ASSERT_TRUE(s.image.ok());
        MXSampler sampler(s.image.grey, s.image.binary, s.image.binary, s.image.grey, nullptr, nullptr);
        VTRef<KJQSamplerResult> result;
        VTRef<VTMatrix> grid;
        EXPECT_EQ(sampler.BarcodeModuleSampling(result, grid, &s.area, nullptr, true, true), -1);
        EXPECT_FALSE(result);
    }
}

TEST(MXSampler, SamplingLeavesTheCallersImagesAsTheyWere)
{
    // Crops share the pixels of the images they cut: nothing downstream may
    // write into them, through the segmented grid, the fixed grid or the
    // second call.
    struct Case {
        double degrees;
        double perspective;
        bool blurred;
    };
    const Case cases[] = {{0, 0, false}, {0, 0, true}, {12, 0, false}, {37, 0.03, false}};
    for (const Case& c : cases) {
        samplingtest::Degradation d;
        d.degrees = c.degrees;
        d.perspective = c.perspective;
        d.keepTurn = true;
        Symbol s = MakeSymbol(kText, "--mode=4", 8, d);
        ASSERT_TRUE(s.image.ok()) << d.describe();
        if (c.blurred) {
            cv::Mat blurred;
            cv::GaussianBlur(s.image.grey->GetMat(), blurred, cv::Size(0, 0), 3.0);
            s.image.grey = MakeRef<VTMatrix>(blurred);
            s.area.maxiCodeSourceImage = s.image.grey.get();
        }
        const cv::Mat grey = s.image.grey->GetMat().clone();
        const cv::Mat binary = s.image.binary->GetMat().clone();
        const Sampled got = Sample(s);
        ASSERT_GE(got.value, 0) << d.describe();
        VTRef<KJQSamplerResult> again;
        VTRef<VTMatrix> grid;
        EXPECT_EQ(got.sampler->BarcodeModuleSampling(again, grid, &s.area, nullptr, true, true), 0);
        EXPECT_EQ(cv::norm(grey, s.image.grey->GetMat(), cv::NORM_INF), 0.0) << d.describe();
        EXPECT_EQ(cv::norm(binary, s.image.binary->GetMat(), cv::NORM_INF), 0.0) << d.describe();
    }
}

TEST(MXSampler, SymbolCutByTheImageEdgeIsReCroppedOnce)
{
    const Symbol s = MakeSymbol(kText, "--mode=4", 8);
    ASSERT_TRUE(s.image.ok());
    // The source is grey or, as the reader often hands it over, already
    // binarised with 0 for dark.
    VTMatrix binarySource(s.image.grey->GetMat() > 127);
    binarySource.SetBinaryImage(true);
    struct Case {
        const char* name;
        bool binarySource;
        bool cutRight;  // else the bottom
    };
    const Case cases[] = {
        {"grey source, right cut", false, true},
        {"grey source, bottom cut", false, false},
        {"binary source, right cut", true, true},
        {"binary source, bottom cut", true, false},
    };
    for (const Case& c : cases) {
        // The zone images miss a quarter of the symbol; the source has it all.
        const int cols = s.image.grey->cols();
        const int rows = s.image.grey->rows();
        const VTRect_<int> part(0, 0, c.cutRight ? cols * 3 / 4 : cols, c.cutRight ? rows : rows * 3 / 4);
        Symbol cut = s;
        cut.image.grey = MakeRef<VTMatrix>(*s.image.grey, part, true);
        cut.image.binary = MakeRef<VTMatrix>(*s.image.binary, part, true);
        cut.area.maxiCodeSourceImage = c.binarySource ? &binarySource : s.image.grey.get();
        const Sampled once = Sample(cut, nullptr, true);
        EXPECT_GE(once.value, 0) << c.name;
        EXPECT_NE(once.sampler->image.get(), cut.image.binary.get()) << c.name;  // re-cropped from the source
        EXPECT_EQ(Decode(once.result), kText) << c.name;
        // Without the permission the fixed grid stays as it is.
        const Sampled never = Sample(cut, nullptr, false);
        EXPECT_EQ(never.value, 0) << c.name;
        EXPECT_EQ(never.sampler->image->cols(), part.width) << c.name;
        EXPECT_EQ(never.sampler->image->rows(), part.height) << c.name;
    }
}

TEST(MXSampler, RotationFromTheLineAngles)
{
    EXPECT_EQ(MXSampler::combineLineAngles(10, 12, 11, 0), 11);
    EXPECT_EQ(MXSampler::combineLineAngles(91, 92, 91, 1), 90);
    EXPECT_EQ(MXSampler::combineLineAngles(10, 30, 11, 2), 180);  // disagreeing lines
    EXPECT_EQ(MXSampler::combineLineAngles(358, 359, 358, 0), 0);

    const Symbol s = MakeSymbol(kText, "--mode=4", 6);
    ASSERT_TRUE(s.image.ok());
    MXSampler sampler(s.image.grey, s.image.binary, s.image.binary, s.image.grey, nullptr, nullptr);
    VTPoint_<int> points[6];
    int order[6];
    const int w = s.image.binary->cols();
    const int h = s.image.binary->rows();
    EXPECT_EQ(sampler.checkLocations(VTPoint_<int>(w, h / 2), 50, 50, points, order), -1);
    EXPECT_EQ(sampler.checkLocations(VTPoint_<int>(w / 2, h / 2), w, 50, points, order), -1);
    const MaxiCodeInfo& maxi = s.area.maxiCodeInfo;
    EXPECT_EQ(sampler.checkLocations(maxi.point1, maxi.value2, maxi.value1, points, order), 0);
    for (const VTPoint_<int>& p : points)
        EXPECT_GE(p.x, 0);
}

TEST(MXSampler, PositionScores)
{
    EXPECT_EQ(MXSampler::calPositionScore({10, 10}, {10, 10}, 20, 20), 1000);
    EXPECT_EQ(MXSampler::calPositionScore({10, 10}, {30, 10}, 20, 0), 0);
    EXPECT_LT(MXSampler::calPositionScore({10, 10}, {60, 10}, 20, 20), 0);
    // Extents below four pixels give no tolerance: no match rather than a fault.
    EXPECT_EQ(MXSampler::calPositionScore({1, 1}, {1, 1}, 0, 0), 0);
    // The scores divide through a reciprocal: they must match whole division
    // for every offset and tolerance, on both sides of each quotient step.
    for (int s = 0; s <= 40; s += 3)
        for (int t = 1; t <= 40; t += 7)
            for (int dx = -300; dx <= 300; dx += 13)
                for (int dy = 0; dy <= 300; dy += 11) {
                    const long long squared = 1000LL * (dx * dx + dy * dy);
                    const int whole = static_cast<int>(1000 - squared / (s * s + t * t));
                    ASSERT_EQ(MXSampler::calPositionScore({5, 7}, {5 + dx, 7 + dy}, s, t), whole) << s << t << dx << dy;
                }
}

TEST(MXSampler, UprightSymbolsMeasureNoTilt)
{
    const Symbol s = MakeSymbol(kText, "--mode=4", 10);
    ASSERT_TRUE(s.image.ok());
    const Sampled got = Sample(s);
    ASSERT_GE(got.value, 0);
    MXSampler& m = *got.sampler;
    int tilt[4] = {9, 9, 9, 9};
    const MaxiCodeInfo& maxi = s.area.maxiCodeInfo;
    m.checkAngle(*s.image.grey, maxi.point1, m.colPitch, m.rowPitch, tilt[0], tilt[1], tilt[2], tilt[3], 5);
    EXPECT_EQ(tilt[0], 0);
    EXPECT_EQ(tilt[1], 0);
    EXPECT_EQ(tilt[2], 0);
    EXPECT_EQ(tilt[3], 0);
    // A blank band keeps tilt 0.
    MXSampler::EdgeSlots blank(11);
    EXPECT_EQ(MXSampler::chooseTilt(blank, 5), 0);
}

TEST(MXSampler, TiltGoesToTheAngleStrongerInMostSlots)
{
    // The upright angle is weighed first, then the others; one takes over
    // when more than five of its ten slots beat the best so far (a tie
    // does not count).
    struct Case {
        std::vector<int> stronger;  // the slots of the tilted angle above the upright one's
        bool takesOver;
    };
    const Case cases[] = {{{0, 1, 2, 3, 4, 5}, true},  {{4, 5, 6, 7, 8, 9}, true},
                          {{0, 3, 4, 5, 8, 9}, true},  {{1, 2, 3, 6, 7, 8, 9}, true},
                          {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, true}, {{0, 1, 2, 3, 4}, false},
                          {{5, 6, 7, 8, 9}, false},     {{}, false}};
    for (const Case& c : cases)
        for (int tilted : {0, 2}) {
            MXSampler::EdgeSlots strengths(3);
            for (auto& polarity : strengths[1])
                polarity = {40, 30, 20, 10, 5};
            strengths[static_cast<std::size_t>(tilted)] = strengths[1];
            for (int slot : c.stronger)
                ++strengths[static_cast<std::size_t>(tilted)][static_cast<std::size_t>(slot / 5)]
                           [static_cast<std::size_t>(slot % 5)];
            EXPECT_EQ(MXSampler::chooseTilt(strengths, 1), c.takesOver ? tilted - 1 : 0)
                << c.stronger.size() << " " << tilted;
        }
}

TEST(MXSampler, TiltSearchesOfSizesInTurnEqualFreshOnes)
{
    const Symbol s = MakeSymbol(kText, "--mode=4", 8);
    ASSERT_TRUE(s.image.ok());
    const Sampled got = Sample(s);
    ASSERT_GE(got.value, 0);
    const MXSampler& m = *got.sampler;
    const MaxiCodeInfo& maxi = s.area.maxiCodeInfo;
    const cv::Mat& grey = s.image.grey->GetMat();
    // The symbol upright and turned a few degrees about its centre, all of
    // one size; and cut to keep only its width or only its height.
    std::vector<cv::Mat> images;
    const cv::Point2f centre(static_cast<float>(maxi.point1.x), static_cast<float>(maxi.point1.y));
    for (double degrees : {0.0, 3.0, -4.0}) {
        cv::Mat turned;
        cv::warpAffine(grey, turned, cv::getRotationMatrix2D(centre, degrees, 1.0), grey.size(), cv::INTER_LINEAR,
                       cv::BORDER_CONSTANT, cv::Scalar::all(255));
        images.push_back(turned);
    }
    // Noise where every pixel of a band counts, of the symbol's size and of
    // its width or height alone.
    cv::RNG rng(11);
    for (const cv::Size& size : {grey.size(), cv::Size(grey.cols, grey.rows + 9), cv::Size(grey.cols - 7, grey.rows)}) {
        cv::Mat noise(size, CV_8UC1);
        rng.fill(noise, cv::RNG::UNIFORM, 0, 256);
        images.push_back(noise);
    }
    using Tilts = std::array<int, 4>;
    const auto tilts = [&](const cv::Mat& image) {
        Tilts t{};
        m.checkAngle(VTMatrix(image), maxi.point1, m.colPitch, m.rowPitch, t[0], t[1], t[2], t[3], 5);
        return t;
    };
    // Each on a thread of its own, which has kept nothing of other searches.
    std::vector<Tilts> fresh(images.size());
    for (std::size_t i = 0; i < images.size(); ++i)
        std::thread([&, i] { fresh[i] = tilts(images[i]); }).join();
    // The turns measure tilts: equal tilts are not all zeros.
    EXPECT_NE(fresh[1], fresh[0]);
    EXPECT_NE(fresh[2], fresh[0]);
    // On one thread in turn: each image after one of its size, of its width
    // or height alone, and of another size.
    for (std::size_t i : {0, 1, 2, 0, 3, 4, 3, 5, 0, 4, 1, 5, 4, 2, 3, 5, 5})
        EXPECT_EQ(tilts(images[i]), fresh[i]) << i;
}

TEST(MXSampler, BorderLinesStopJustOutsideTheDarkModules)
{
    for (int pixels : {6, 8, 11}) {
        SCOPED_TRACE(pixels);
        const Symbol s = MakeSymbol(kText, "--mode=4", pixels);
        ASSERT_TRUE(s.image.ok());
        MXSampler m(s.image.grey, s.image.binary, s.image.binary, s.image.grey, nullptr, nullptr);
        const MaxiCodeInfo& maxi = s.area.maxiCodeInfo;
        VTPoint_<int> points[6];
        int order[6];
        ASSERT_EQ(m.checkLocations(maxi.point1, maxi.value2, maxi.value1, points, order), 0);
        float colPitch = 0.0f;
        float rowPitch = 0.0f;
        m.calModuleSize(points, order, colPitch, rowPitch);
        const VTMatrix& binary = *s.image.binary;
        const int w = binary.cols();
        const int h = binary.rows();
        const cv::Rect dark = cv::boundingRect(binary.GetMat() == 255);
        const VTPoint_<int>& c = maxi.point1;
        // Level start lines inside the symbol, where the correction lays them.
        const int top = static_cast<int>(static_cast<float>(c.y) - 7.0f * rowPitch);
        const int bottom = static_cast<int>(static_cast<float>(c.y) + 7.0f * rowPitch);
        const int left = static_cast<int>(static_cast<float>(c.x) - 5.0f * colPitch);
        const int right = static_cast<int>(static_cast<float>(c.x) + 6.0f * colPitch);
        struct Case {
            int side;
            VTPoint_<int> line[2];
            VTPoint_<int> inward;  // one pixel back toward the centre
            int edge;              // the line's coordinate just outside the dark pixels
        };
        const Case cases[] = {{0, {{0, top}, {w - 1, top}}, {0, 1}, dark.y - 1},
                              {1, {{0, bottom}, {w - 1, bottom}}, {0, -1}, dark.y + dark.height},
                              {2, {{left, 0}, {left, h - 1}}, {1, 0}, dark.x - 1},
                              {3, {{right, 0}, {right, h - 1}}, {-1, 0}, dark.x + dark.width}};
        for (const Case& t : cases) {
            SCOPED_TRACE(t.side);
            const bool horizontal = t.side < 2;
            const float pitch = horizontal ? rowPitch : colPitch;
            const int step = static_cast<int>(pitch);
            VTPoint_<int> line[2] = {t.line[0], t.line[1]};
            ASSERT_TRUE(MXSampler::moveLineToBorder(binary, line, t.side, step, static_cast<int>(10.0f * pitch),
                                                    horizontal ? colPitch : rowPitch));
            // The line holds at most a quarter step of dark pixels, the one
            // inside it more.
            const int threshold = (255 * step) >> 2;
            EXPECT_LE(MXSampler::getLinePixVal(binary, line), threshold);
            VTPoint_<int> inside[2] = {line[0], line[1]};
            for (VTPoint_<int>& p : inside)
                p = VTPoint_<int>(p.x + t.inward.x, p.y + t.inward.y);
            EXPECT_GT(MXSampler::getLinePixVal(binary, inside), threshold);
            EXPECT_NEAR(horizontal ? line[0].y : line[0].x, t.edge, 1);
        }
    }
}

TEST(MXSampler, EdgeStrengthsAreThePlainSumsAlongEachSlantedLine)
{
    // Soft edges and noise, so that every step of every pixel counts.
    samplingtest::Degradation d;
    d.blur = true;
    d.noise = true;
    d.degrees = 4.0;
    const Symbol s = MakeSymbol(kText, "--mode=4", 7, d);
    ASSERT_TRUE(s.image.ok());
    const cv::Mat& g = s.image.grey->GetMat();
    const int w = g.cols;
    const int h = g.rows;
    const int m = 5;
    std::vector<MXSampler::SegNode> nodes;
    int half[6];
    int steps[6];
    MXSampler::calSegmentInfo(nodes, half, steps, w, m);
    ASSERT_FALSE(nodes.empty());
    const int cy = s.area.maxiCodeInfo.point1.y;
    // No row spans; spans that narrow down the image, as a turned image has
    // them; the same with every fifth row empty, so that rows summed
    // together have spans of every kind; and spans that widen down the
    // image, so that the lines at its sides start rows into the band.
    std::vector<int> spanSets[4][2];
    for (int set = 1; set < 4; ++set)
        for (auto& ends : spanSets[set])
            ends.resize(static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        for (int set = 1; set < 3; ++set) {
            spanSets[set][0][static_cast<std::size_t>(y)] = y / 3;
            spanSets[set][1][static_cast<std::size_t>(y)] = w - 1 - y / 4;
        }
        if (y % 5 == 0)
            spanSets[2][1][static_cast<std::size_t>(y)] = y / 3 - 2;
        spanSets[3][0][static_cast<std::size_t>(y)] = (h - y) / 2;
        spanSets[3][1][static_cast<std::size_t>(y)] = w - 1 - (h - y) / 3;
    }
    struct Case {
        int mode;
        float spacing;
        int spans;  // none, narrowing, narrowing with empty rows, widening
        int start = 0;  // the band's first pixel row
        int count = 0;
    };
    const float pitch = 7.0f * 0.866f;
    // A spacing of one pixel gives bands fewer rows high than the slanted
    // lines climb across the image; one of twelve blocks more than eight
    // rows round each pick.
    Case cases[] = {{3, pitch, 0}, {4, pitch, 0}, {3, pitch, 1}, {3, 1.0f, 0},  {4, 1.0f, 1},
                    {4, pitch, 2}, {3, pitch, 3}, {4, pitch, 3}, {3, 12.0f, 1}, {4, 12.0f, 0}};
    for (Case& c : cases) {
        if (c.mode == 3) {
            c.start = std::max(0, static_cast<int>(cy - 17.0f * c.spacing));
            c.count = static_cast<int>(cy - 9.0f * c.spacing) - c.start;
        } else {
            c.start = std::min(h - 1, static_cast<int>(cy + 9.0f * c.spacing));
            c.count = std::min(static_cast<int>(8.0f * c.spacing), h - 1 - c.start);
        }
    }
    for (const Case& c : cases) {
        const float spacing = c.spacing;
        ASSERT_GE(c.count, 5) << c.mode;
        MXSampler::EdgeSlots strengths;
        MXSampler::EdgeSlots rows;
        const std::vector<int>& left = spanSets[c.spans][0];
        const std::vector<int>& right = spanSets[c.spans][1];
        MXSampler::getDiffLine(*s.image.grey, cy, spacing, nodes, left, right, strengths, rows, m, c.mode);
        ASSERT_EQ(strengths.size(), static_cast<std::size_t>(2 * m + 1));
        const int bins = c.count - 1;
        for (int k = 0; k <= 2 * m; ++k) {
            // The falling and rising steps along the line of angle index k
            // through each row, pixel by pixel: column x takes the offset of
            // the first node at or right of it.
            std::vector<long long> sums[2] = {std::vector<long long>(static_cast<std::size_t>(bins), 0),
                                              std::vector<long long>(static_cast<std::size_t>(bins), 0)};
            std::size_t node = 0;
            for (int x = 0; x < w; ++x) {
                while (node + 1 < nodes.size() && nodes[node].x < x)
                    ++node;
                const int offset = k < m ? -nodes[node].offsets[m - k] : nodes[node].offsets[k - m];
                for (int t = 0; t < bins; ++t) {
                    const int z = t - offset;
                    if (z < 0 || z >= bins)
                        continue;
                    const int y = c.start + z;
                    if (c.spans && (x <= left[static_cast<std::size_t>(y)] || x >= right[static_cast<std::size_t>(y)]))
                        continue;
                    const int step = static_cast<int>(g.ptr<unsigned char>(y)[x]) - g.ptr<unsigned char>(y + 1)[x];
                    sums[0][static_cast<std::size_t>(t)] += std::max(step, 0);
                    sums[1][static_cast<std::size_t>(t)] += std::max(-step, 0);
                }
            }
            for (int p = 0; p < 2; ++p) {
                const auto& got = strengths[static_cast<std::size_t>(k)][static_cast<std::size_t>(p)];
                const auto& at = rows[static_cast<std::size_t>(k)][static_cast<std::size_t>(p)];
                const std::vector<long long>& want = sums[p];
                for (int slot = 0; slot < 5; ++slot) {
                    const int t = at[static_cast<std::size_t>(slot)] - c.start;
                    ASSERT_TRUE(t >= 0 && t < bins) << c.mode << " " << k << " " << p;
                    EXPECT_EQ(got[static_cast<std::size_t>(slot)], want[static_cast<std::size_t>(t)])
                        << "mode " << c.mode << " spacing " << c.spacing << " spans " << c.spans << " angle " << k
                        << " polarity " << p;
                }
                // The first slot is the first strongest row.
                const auto strongest = std::max_element(want.begin(), want.end());
                EXPECT_EQ(at[0] - c.start, static_cast<int>(strongest - want.begin()))
                    << "mode " << c.mode << " spacing " << c.spacing << " spans " << c.spans << " angle " << k
                    << " polarity " << p;
                // Each further slot is the first strongest row more than half
                // a spacing from those before it; the strongest repeats once
                // no row is left.
                const int apart = static_cast<int>(0.5f * spacing);
                std::vector<bool> taken(static_cast<std::size_t>(bins), false);
                std::array<int, 5> picks{};
                int picked = 0;
                for (; picked < 5; ++picked) {
                    int best = -1;
                    for (int t = 0; t < bins; ++t)
                        if (!taken[static_cast<std::size_t>(t)] &&
                            (best < 0 || want[static_cast<std::size_t>(t)] > want[static_cast<std::size_t>(best)]))
                            best = t;
                    if (best < 0)
                        break;
                    picks[static_cast<std::size_t>(picked)] = best;
                    for (int t = std::max(0, best - apart); t <= std::min(bins - 1, best + apart); ++t)
                        taken[static_cast<std::size_t>(t)] = true;
                }
                for (int slot = picked; slot < 5; ++slot)
                    picks[static_cast<std::size_t>(slot)] = picks[0];
                for (int slot = 0; slot < 5; ++slot)
                    EXPECT_EQ(at[static_cast<std::size_t>(slot)] - c.start, picks[static_cast<std::size_t>(slot)])
                        << "mode " << c.mode << " spacing " << c.spacing << " spans " << c.spans << " angle " << k
                        << " polarity " << p << " slot " << slot;
            }
        }
    }
}

TEST(MXSampler, UncalledHelpers)
{
    const VTPoint_<int> quad[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::array<int, 4> angles = MXSampler::calBorderAngle(quad);
    EXPECT_EQ(angles, (std::array<int, 4>{0, 90, 180, 270}));

    cv::Mat binary(20, 20, CV_8UC1, cv::Scalar(0));
    binary.col(10).setTo(255);
    const VTMatrix image(binary);
    EXPECT_TRUE(MXSampler::isLineInCodeArea(image, {0, 5}, {19, 5}));
    EXPECT_FALSE(MXSampler::isLineInCodeArea(image, {5, 0}, {5, 19}));
    EXPECT_FALSE(MXSampler::isLineInCodeArea(image, {0, 5}, {25, 5}));

    // The third fixed grid anchors on cluster 0 and reads a clean symbol.
    const Symbol s = MakeSymbol(kText, "--mode=4", 10);
    ASSERT_TRUE(s.image.ok());
    const Sampled got = Sample(s);
    ASSERT_GE(got.value, 0);
    MXSampler& m = *got.sampler;
    VTRef<KJQSamplerResult> fixed;
    m.SimpleSample(*m.storedImage, fixed, m.locPoints, m.colPitch, m.rowPitch);
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->getBits()->getWidth(), 30u);
    EXPECT_EQ(fixed->getBits()->getHeight(), 33u);
    EXPECT_EQ(fixed->getModuleSize(), m.rowPitch);
    EXPECT_EQ(fixed->getPoints().size(), 4u);
}

TEST(MXSampler, EntryPoints)
{
    const Symbol s = MakeSymbol(kText, "--mode=4", 8);
    ASSERT_TRUE(s.image.ok());
    KJQModuleLoader& table = KJQModuleLoader::m_Instance;
    table.Init();
    entry::ObjectRef sampler = table.KJQ_InitMxSample(s.image.grey.get(), s.image.binary.get(), s.image.binary.get(),
                                                      s.image.grey.get(), nullptr, nullptr);
    ASSERT_TRUE(dynamic_cast<MXSampler*>(sampler.get()));
    entry::ObjectRef result;
    entry::MatrixRef grid;
    KJQ_CodeArea area = s.area;
    EXPECT_GE(table.KJQ_MaxiCodeSampling(sampler, result, grid, &area, nullptr, false, true), 0);
    auto* sampled = dynamic_cast<KJQSamplerResult*>(result.get());
    ASSERT_TRUE(sampled);
    EXPECT_EQ(Decode(VTRef<KJQSamplerResult>(sampled)), kText);
    // Another object is no sampler.
    entry::ObjectRef other = MakeRef<zxing::BitMatrix>(1, 1);
    EXPECT_EQ(table.KJQ_MaxiCodeSampling(other, result, grid, &area, nullptr, false, true), -1);
    // The held sampler is released when a new one replaces it.
    VTRef<VTObjectBase> held = MakeRef<MXSampler>(s.image.grey, s.image.binary, s.image.binary, s.image.grey,
                                                  nullptr, nullptr);
    VTRef<VTObjectBase> first = held;
    InitMxSample(held, s.image.grey, s.image.binary, s.image.binary, s.image.grey, nullptr, nullptr);
    EXPECT_NE(held.get(), first.get());
    EXPECT_EQ(first->GetReferenceCount(), 1);
}


TEST(MXSampler, SmallModulesLocateEachClusterAtItsModule)
{
    // Neighbouring modules match a cluster's pattern too; at 4 to 6 pixels a
    // module the search must still pick the cluster's own module.
    for (int pixels : {4, 5, 6}) {
        for (int turn = 0; turn < 4; ++turn) {
            samplingtest::Degradation d;
            d.degrees = 90.0 * turn;
            d.keepTurn = true;
            const Symbol s = MakeSymbol(kText, "--mode=4", pixels, d);
            ASSERT_TRUE(s.image.ok());
            MXSampler sampler(s.image.grey, s.image.binary, s.image.binary, s.image.grey, nullptr, nullptr);
            VTPoint_<int> points[6];
            int order[6];
            const MaxiCodeInfo& maxi = s.area.maxiCodeInfo;
            EXPECT_EQ(sampler.checkLocations(maxi.point1, maxi.value2, maxi.value1, points, order), 90 * turn)
                << pixels << " px, " << 90 * turn << " degrees";
            for (int i = 0; i < 6; ++i) {
                const VTPoint_<int>& g = InnerLocPts[i];
                const cv::Point2f want =
                    s.image.modulePoint(g.x + 0.5f + 0.5f * static_cast<float>(g.y & 1), 0.577f + 0.866f * g.y) -
                    cv::Point2f(0.5f, 0.5f);
                const double off = std::hypot(points[i].x - want.x, points[i].y - want.y);
                // Cluster 1 is all light, with no edge to pin it within its light patch.
                EXPECT_LT(off, (i == 1 ? 0.9 : 0.5) * pixels) << "cluster " << i << " at " << pixels << " px, " << 90 * turn
                                              << " degrees";
            }
            if (pixels == 6) {
                EXPECT_EQ(Decode(Sample(s).result), kText) << 90 * turn << " degrees";
            }
        }
    }
}

TEST(MXSampler, SmallModulesSegmentOnTheRowLattice)
{
    // At 4 pixels a module rows taken one by one wander; the row centres
    // follow the lattice of the grey steps, turned, noisy or in perspective.
    // At 5 the clusters found decide whether the grid segments at all.
    struct Case {
        double degrees;
        bool noise;
        double perspective;
    };
    const Case cases[] = {{0, false, 0}, {90, false, 0}, {180, false, 0}, {270, false, 0}, {0, true, 0}, {0, false, 0.03}};
    for (int pixels : {4, 5}) {
        for (const Case& c : cases) {
            samplingtest::Degradation d;
            d.degrees = c.degrees;
            d.noise = c.noise;
            d.perspective = c.perspective;
            d.keepTurn = true;
            const Symbol s = MakeSymbol(kText, "--mode=4", pixels, d);
            ASSERT_TRUE(s.image.ok());
            const Sampled got = Sample(s);
            EXPECT_EQ(got.value, 1) << pixels << " px, " << d.describe();
            EXPECT_EQ(Decode(got.result), kText) << pixels << " px, " << d.describe();
        }
    }
}

TEST(MXSampler, RowLatticeFromStepsOfRandomRows)
{
    // Steps of random strength at every boundary of a 2.6-pixel lattice, one
    // pixel either side weaker; the whole-pixel pitch the sampler passes is 2.
    const double pitch = 2.6;
    const double offset = 1.3;
    std::vector<long long> steps(100, 0);
    unsigned state = 12345u;
    for (int k = 0; offset + pitch * k < 99.0; ++k) {
        state = state * 1103515245u + 12345u;
        const long long strength = 200 + static_cast<long long>((state >> 16) % 800);
        const int y = static_cast<int>(std::lround(offset + pitch * k)) - 1;
        if (y < 0)
            continue;
        steps[static_cast<std::size_t>(y)] += strength;
        if (y + 1 < 100)
            steps[static_cast<std::size_t>(y + 1)] += strength / 4;
        if (y > 0)
            steps[static_cast<std::size_t>(y - 1)] += strength / 4;
    }
    MXRowLattice lattice;
    ASSERT_TRUE(lattice.fit(steps, 0.95f * 2.0f, 1.05f * 3.0f));
    EXPECT_NEAR(lattice.pitch, pitch, 0.02);
    EXPECT_NEAR(std::remainder(lattice.offset - offset, pitch), 0.0, 0.3);
    // Centres take a mark close to the lattice and the lattice point elsewhere.
    const std::vector<int> centres = lattice.centres({3, 9}, 2.0, 4);
    ASSERT_EQ(centres.size(), 4u);
    EXPECT_EQ(centres[0], 3);                                            // the mark at 2.6
    EXPECT_EQ(centres[1], static_cast<int>(std::lround(lattice.offset + 1.5 * lattice.pitch)));
    EXPECT_EQ(centres[2], static_cast<int>(std::lround(lattice.offset + 2.5 * lattice.pitch)));  // 9 is too far
    // A flat profile has no period.
    EXPECT_FALSE(MXRowLattice().fit(std::vector<long long>(100, 0), 1.9f, 3.15f));
}


TEST(MXSampler, ShareStepsAddAsTheFloatSumsDo)
{
    // The dark and light shares of diamonds of several sizes, and shares
    // just under whole numbers, where the float sums round up once they
    // are large enough.
    std::vector<float> shares;
    for (int area : {1, 5, 13, 25, 41, 85, 145, 313})
        for (int dark = 0; dark <= area; ++dark) {
            const float share = static_cast<float>(dark) / static_cast<float>(area) * 1000.0f;
            shares.push_back(share);
            shares.push_back(1000.0f - share);
        }
    for (int whole : {0, 1, 7, 333, 999}) {
        float below = static_cast<float>(whole + 1);
        for (int k = 0; k < 4; ++k) {
            below = std::nextafter(below, 0.0f);
            shares.push_back(below);
        }
        shares.push_back(static_cast<float>(whole) + 0.5f);
    }
    MXShareSteps steps;
    steps.assign(shares);
    for (std::size_t i = 0; i < shares.size(); ++i) {
        // The first sum whose addition differs, kSums when none does.
        int differs = MXShareSteps::kSums;
        for (int sum = 0; sum < MXShareSteps::kSums && differs == MXShareSteps::kSums; ++sum)
            if (steps.add(sum, static_cast<int>(i)) != static_cast<int>(static_cast<float>(sum) + shares[i]))
                differs = sum;
        EXPECT_EQ(differs, MXShareSteps::kSums) << "share " << shares[i];
    }
}

TEST(MXSampler, SpacedPicksWalkTheValuesInDescendingOrder)
{
    // Each list is walked as the boundary searches walk it: an entry taken
    // closes itself and those nearer than reach, one of every third looked
    // at is passed over (closed alone). The walk of a stable descending sort that
    // skips closed entries is the reference.
    struct Case {
        const char* name;
        std::vector<long long> values;
        long long reach;
    };
    std::vector<Case> cases;
    std::vector<long long> ties(300);
    std::vector<long long> wide(70);
    std::vector<long long> large(41);
    unsigned state = 777u;
    for (std::size_t i = 0; i < ties.size(); ++i) {
        state = state * 1103515245u + 12345u;
        ties[i] = (state >> 16) % 9;  // many equal values
    }
    for (std::size_t i = 0; i < wide.size(); ++i) {
        state = state * 1103515245u + 12345u;
        wide[i] = static_cast<long long>((state >> 8) % 1000) << 30;  // past the packed keys
    }
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = (1LL << 24) + static_cast<long long>(i % 5) * 65535;  // just within them
    cases.push_back({"ties", ties, 7});
    cases.push_back({"ties, no reach", ties, 0});
    cases.push_back({"wide", wide, 3});
    cases.push_back({"large", large, 2});
    cases.push_back({"one", {5}, 4});
    cases.push_back({"all zero", std::vector<long long>(17, 0), 1});
    for (const Case& c : cases) {
        std::vector<int> order(c.values.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<int>(i);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return c.values[static_cast<std::size_t>(a)] > c.values[static_cast<std::size_t>(b)];
        });
        std::vector<bool> closed(c.values.size(), false);
        std::vector<int> expected;
        int looked = 0;
        for (int at : order) {
            if (closed[static_cast<std::size_t>(at)])
                continue;
            if (looked++ % 3 == 2)
                continue;
            expected.push_back(at);
            for (long long x = at - c.reach + 1; x < at + c.reach; ++x)
                if (x >= 0 && x < static_cast<long long>(closed.size()))
                    closed[static_cast<std::size_t>(x)] = true;
        }
        MXSpacedPicks picks(c.values);
        std::vector<int> taken;
        looked = 0;
        for (int at = picks.next(); at >= 0; at = picks.next()) {
            if (looked++ % 3 == 2) {
                picks.close(at);
                continue;
            }
            taken.push_back(at);
            picks.closeAround(at, c.reach);
        }
        EXPECT_EQ(taken, expected) << c.name;
    }
}

TEST(MXSampler, ThreePixelModulesReadInEveryQuarterTurn)
{
    // At 3 pixels a module the clusters match up to a module off and a
    // column boundary a pixel off costs a module: the clusters are fitted to
    // their grid and the column boundaries to the strips' lattice.
    for (int turn = 0; turn < 4; ++turn) {
        samplingtest::Degradation d;
        d.degrees = 90.0 * turn;
        d.keepTurn = true;
        const Symbol s = MakeSymbol(kText, "--mode=4", 3, d);
        ASSERT_TRUE(s.image.ok());
        const Sampled got = Sample(s);
        EXPECT_EQ(got.value, 1) << 90 * turn << " degrees";
        EXPECT_EQ(Decode(got.result), kText) << 90 * turn << " degrees";
        EXPECT_NEAR(got.sampler->colPitch, 3.0f, 0.3f) << 90 * turn << " degrees";
    }
}

TEST(MXSampler, ClustersFittedToTheirGrid)
{
    // Inner cluster modules on a known grid, each matched up to two pixels
    // off: the fitted grid puts every one back closer, within a pixel and a
    // half, and halves the total error.
    const auto truth = [](int i) {
        return cv::Point2d(20.0 + 3.1 * InnerLocPts[i].x + 0.4 * InnerLocPts[i].y,
                           12.0 - 0.3 * InnerLocPts[i].x + 2.7 * InnerLocPts[i].y);
    };
    const int errors[6][2] = {{2, -1}, {-1, 1}, {0, 2}, {1, -2}, {-2, 0}, {1, 1}};
    VTPoint_<int> points[6];
    for (int i = 0; i < 6; ++i)
        points[i] = VTPoint_<int>(static_cast<int>(std::lround(truth(i).x)) + errors[i][0],
                                  static_cast<int>(std::lround(truth(i).y)) + errors[i][1]);
    const auto error = [&](int i) { return std::hypot(points[i].x - truth(i).x, points[i].y - truth(i).y); };
    double before = 0.0;
    for (int i = 0; i < 6; ++i)
        before += error(i);
    MXSampler::fitClustersToGrid(points);
    double after = 0.0;
    for (int i = 0; i < 6; ++i) {
        EXPECT_LE(error(i), 1.5) << "cluster " << i;
        after += error(i);
    }
    EXPECT_LT(after, 0.5 * before);
    // Missing clusters stay missing; three found ones are left as they are.
    VTPoint_<int> few[6] = {{10, 10}, {-1, -1}, {30, 12}, {-1, -1}, {12, 40}, {-1, -1}};
    const VTPoint_<int> kept[6] = {few[0], few[1], few[2], few[3], few[4], few[5]};
    MXSampler::fitClustersToGrid(few);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(few[i].x, kept[i].x);
        EXPECT_EQ(few[i].y, kept[i].y);
    }
}

TEST(MXSampler, WindowExtremesEqualTheMorphology)
{
    // A turned, noisy symbol: the grey image has every value, the binary
    // one the runs the cluster search filters.
    samplingtest::Degradation d;
    d.degrees = 37.0;
    d.noise = true;
    d.blur = true;
    const Symbol s = MakeSymbol(kText, "--mode=4", 4, d);
    ASSERT_TRUE(s.image.ok());
    const int w = s.image.grey->cols();
    const int h = s.image.grey->rows();
    // Views inside the image, on each of its edges and corners, the whole
    // image, and a view of a view: windows read the pixels around a view.
    const std::vector<VTRect_<int>> rects{{w / 4, h / 5, w / 2, h / 3},  {0, h / 3, w / 3, h / 3},
                                          {w - w / 3, 0, w / 3, h / 4},  {w / 3, h - h / 4, w / 3, h / 4},
                                          {0, 0, 5, 3},                  {w - 2, h - 3, 2, 3},
                                          {0, 0, w, h}};
    const std::vector<std::pair<int, int>> kernels{{1, 1}, {1, 3}, {3, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 2}, {4, 7}};
    for (const VTRef<VTMatrix>& image : {s.image.grey, s.image.binary}) {
        std::vector<VTMatrix> views;
        for (const VTRect_<int>& r : rects)
            views.emplace_back(*image, r, false);
        const VTMatrix outer(*image, VTRect_<int>(w / 6, h / 6, 2 * w / 3, 2 * h / 3), false);
        views.emplace_back(outer, VTRect_<int>(w / 8, h / 8, w / 3, h / 3), false);
        for (const VTMatrix& view : views)
            for (const auto& k : kernels) {
                cv::Mat eroded, dilated;
                ASSERT_TRUE(WindowExtremes(view.GetMat(), k.first, k.second, eroded, dilated));
                const VTRef<VTMatrix> wantEroded =
                    VTBlur::Morphology(&view, VT_MORPH_ERODE, VT_MORPH_RECT, k.first, k.second);
                const VTRef<VTMatrix> wantDilated =
                    VTBlur::Morphology(&view, VT_MORPH_DILATE, VT_MORPH_RECT, k.first, k.second);
                ASSERT_TRUE(wantEroded && wantDilated);
                ASSERT_EQ(eroded.size(), wantEroded->GetMat().size());
                ASSERT_EQ(dilated.size(), wantDilated->GetMat().size());
                EXPECT_EQ(cv::countNonZero(eroded != wantEroded->GetMat()), 0)
                    << view.cols() << "x" << view.rows() << " kernel " << k.first << "x" << k.second;
                EXPECT_EQ(cv::countNonZero(dilated != wantDilated->GetMat()), 0)
                    << view.cols() << "x" << view.rows() << " kernel " << k.first << "x" << k.second;
            }
    }
    cv::Mat eroded, dilated;
    EXPECT_FALSE(WindowExtremes(cv::Mat(4, 4, CV_8UC3, cv::Scalar::all(0)), 3, 3, eroded, dilated));
    EXPECT_FALSE(WindowExtremes(s.image.grey->GetMat(), 0, 3, eroded, dilated));
}

TEST(MXSampler, TwoPointFitEqualsTheLibraryFit)
{
    // Every direction of a few hundred pixels and long ones, from points
    // all over the exact range and past zero: leftward and upward pairs,
    // flat, upright and diagonal ones, a point with itself.
    std::vector<std::pair<VTPoint_<int>, VTPoint_<int>>> pairs;
    const auto add = [&](const VTPoint_<int>& a, int dx, int dy) {
        const VTPoint_<int> b(a.x + dx, a.y + dy);
        if (std::abs(b.x) < 4096 && std::abs(b.y) < 4096)
            pairs.push_back({a, b});
    };
    const std::vector<VTPoint_<int>> starts{{0, 0}, {7, 121}, {640, 3}, {-35, 480}, {4095, 4095}, {-4095, 12}};
    for (const VTPoint_<int>& a : starts) {
        for (int dx = -60; dx <= 60; ++dx)
            for (int dy = -60; dy <= 60; ++dy)
                add(a, 5 * dx, 5 * dy);
        for (int d = -4000; d <= 4000; d += 250)
            for (const VTPoint_<int>& step : {VTPoint_<int>(d, 0), VTPoint_<int>(0, d), VTPoint_<int>(d, d),
                                               VTPoint_<int>(d, 3 - d), VTPoint_<int>(d, d / 7 + 1)})
                add(a, step.x, step.y);
    }
    for (const auto& pair : pairs) {
        double want[4] = {0, 0, 0, 0};
        ASSERT_TRUE(VTFitLine::FitLine({pair.first, pair.second}, want, cv::DIST_L2, 0, 0.01, 0.01));
        double got[4] = {0, 0, 0, 0};
        ASSERT_TRUE(TwoPointFit(pair.first, pair.second, got));
        // Bit for bit, signs of zeros included.
        EXPECT_EQ(std::memcmp(got, want, sizeof(got)), 0)
            << pair.first.x << "," << pair.first.y << " to " << pair.second.x << "," << pair.second.y << ": " << got[0]
            << " " << got[1] << " " << got[2] << " " << got[3] << " vs " << want[0] << " " << want[1] << " " << want[2]
            << " " << want[3];
    }
    // Past the exact range the fit is left to the library.
    double line[4] = {0, 0, 0, 0};
    EXPECT_FALSE(TwoPointFit(VTPoint_<int>(4096, 0), VTPoint_<int>(0, 0), line));
    EXPECT_FALSE(TwoPointFit(VTPoint_<int>(0, 0), VTPoint_<int>(0, -4096), line));
    EXPECT_TRUE(TwoPointFit(VTPoint_<int>(4095, -4095), VTPoint_<int>(-4095, 4095), line));
}

#if KIT_AVX2_TARGET
// The columns are those of the transposed image, from an image inside a
// wider one, at the smallest size, at sizes that are no multiple of the
// blocks, and at a bench zone's; the bytes past each column stay as they were.
TEST(MXSampler, ImageColumnsAreTheTransposedImage)
{
    if (!Avx2Usable())
        GTEST_SKIP() << "no AVX2";
    cv::RNG rng(11);
    for (const cv::Size size : {cv::Size(16, 32), cv::Size(37, 45), cv::Size(240, 239), cv::Size(50, 97)}) {
        cv::Mat wider(size.height, size.width + 9, CV_8UC1);
        rng.fill(wider, cv::RNG::UNIFORM, 0, 256);
        const cv::Mat image = wider(cv::Rect(3, 0, size.width, size.height));
        const std::ptrdiff_t columnStep = size.height + 5;
        std::vector<unsigned char> columns(static_cast<std::size_t>(size.width * columnStep), 0xA5);
        ImageColumnsAvx2(image.data, static_cast<std::ptrdiff_t>(image.step[0]), size.width, size.height,
                         columns.data(), columnStep);
        cv::Mat transposed;
        cv::transpose(image, transposed);
        const cv::Mat laid(size.width, static_cast<int>(columnStep), CV_8UC1, columns.data());
        EXPECT_EQ(cv::countNonZero(laid(cv::Rect(0, 0, size.height, size.width)) != transposed), 0) << size;
        EXPECT_EQ(cv::countNonZero(laid(cv::Rect(size.height, 0, 5, size.width)) != 0xA5), 0) << size;
    }
}
#endif

TEST(MXSampler, TurnedBandsEqualTheWholeTurn)
{
    // A grey symbol with soft edges, so that every weight shows.
    samplingtest::Degradation d;
    d.blur = true;
    const Symbol s = MakeSymbol(kText, "--mode=4", 5, d);
    ASSERT_TRUE(s.image.ok());
    // Every row, no spans: the very pixels of the whole turn.
    const auto wholeTurn = [](const VTMatrix& grey, double degrees, VTMatrix& whole) {
        VTMatrix wholeRotation;
        VTTransform::Rotate(&grey, &whole, degrees, 1, &wholeRotation, 0, 255, nullptr);
        ASSERT_FALSE(whole.empty());
        VTMatrix turned;
        VTMatrix rotation;
        ASSERT_TRUE(TurnedBands(grey, degrees, {{0, whole.rows()}}, {}, {}, turned, rotation)) << degrees;
        cv::Mat differ;
        cv::absdiff(turned.GetMat(), whole.GetMat(), differ);
        EXPECT_EQ(cv::countNonZero(differ), 0) << degrees;
        EXPECT_EQ(cv::countNonZero(rotation.GetMat() != wholeRotation.GetMat()), 0) << degrees;
    };
    // Noise of an odd and an even width, where a pixel read from the next
    // row or column shows; each turn again after the others, and of other
    // noise of its size, as a thread's kept turns serve them.
    cv::RNG rng(7);
    for (int round = 0; round < 2; ++round)
        for (int width : {201, 240, 201}) {
            cv::Mat noise(173, width, CV_8UC1);
            rng.fill(noise, cv::RNG::UNIFORM, 0, 256);
            for (double degrees : {60.0, -60.0, 60.0}) {
                VTMatrix whole;
                wholeTurn(VTMatrix(noise), round == 0 ? degrees : -degrees, whole);
            }
        }
    // Noise narrower or lower than the blocks its columns are laid out in.
    for (const cv::Size size : {cv::Size(12, 40), cv::Size(40, 24)}) {
        cv::Mat noise(size, CV_8UC1);
        rng.fill(noise, cv::RNG::UNIFORM, 0, 256);
        for (double degrees : {60.0, -60.0}) {
            VTMatrix whole;
            wholeTurn(VTMatrix(noise), degrees, whole);
        }
    }
    for (double degrees : {60.0, -60.0, 37.0, -8.0}) {
        VTMatrix whole;
        wholeTurn(*s.image.grey, degrees, whole);
        const int h = whole.rows();
        const int w = whole.cols();
        VTMatrix turned;
        VTMatrix rotation;
        // Two bands and spans: equal inside, white in the rest of their rows
        // (rows outside the bands are left unset).
        const int y0 = h / 4;
        const int y1 = h / 2;
        const int y2 = 2 * h / 3;
        const int y3 = 3 * h / 4;
        const std::vector<int> left(static_cast<std::size_t>(h), w / 5);
        const std::vector<int> right(static_cast<std::size_t>(h), w - w / 5);
        ASSERT_TRUE(TurnedBands(*s.image.grey, degrees, {{y0, y1}, {y2, y3}}, left, right, turned, rotation));
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if ((y < y0 || y >= y1) && (y < y2 || y >= y3))
                    continue;
                const bool inside = x > w / 5 && x < w - w / 5;
                const int want = inside ? whole.GetMat().ptr<unsigned char>(y)[x] : 255;
                wrong += turned.GetMat().ptr<unsigned char>(y)[x] != want ? 1 : 0;
            }
        EXPECT_EQ(wrong, 0) << degrees;
    }
    // Colour images are not turned here.
    VTMatrix colour(cv::Mat(8, 8, CV_8UC3, cv::Scalar::all(0)));
    VTMatrix turned;
    VTMatrix rotation;
    EXPECT_FALSE(TurnedBands(colour, 30.0, {{0, 8}}, {}, {}, turned, rotation));
}

TEST(MXSampler, SecondTurnOfTheSameImageEqualsAFreshOne)
{
    // The tilt search turns one image by +60 and then -60 degrees; the second
    // turn, told its source is the first's, reads what that one laid out.
    cv::RNG rng(11);
    cv::Mat noise(173, 201, CV_8UC1);
    rng.fill(noise, cv::RNG::UNIFORM, 0, 256);
    const VTMatrix grey(noise);
    for (double first : {60.0, -60.0, 8.0}) {
        VTMatrix fresh;
        VTMatrix rotation;
        ASSERT_TRUE(TurnedBands(grey, -60.0, {{0, 400}}, {}, {}, fresh, rotation));
        VTMatrix turned;
        ASSERT_TRUE(TurnedBands(grey, first, {{0, 400}}, {}, {}, turned, false));
        ASSERT_TRUE(TurnedBands(grey, -60.0, {{0, 400}}, {}, {}, turned, true));
        EXPECT_EQ(cv::countNonZero(turned.GetMat() != fresh.GetMat()), 0) << first;
    }
    // Other pixels in the same buffer, turned without the promise, are read
    // again.
    const VTMatrix otherGrey(noise);
    VTMatrix before;
    ASSERT_TRUE(TurnedBands(otherGrey, 60.0, {{0, 400}}, {}, {}, before, false));
    cv::Mat pixels = otherGrey.GetMat();  // the image's own buffer
    rng.fill(pixels, cv::RNG::UNIFORM, 0, 256);
    VTMatrix after;
    VTMatrix rotation;
    VTMatrix fresh;
    ASSERT_TRUE(TurnedBands(otherGrey, -60.0, {{0, 400}}, {}, {}, after, false));
    ASSERT_TRUE(TurnedBands(VTMatrix(pixels), -60.0, {{0, 400}}, {}, {}, fresh, rotation));
    EXPECT_EQ(cv::countNonZero(after.GetMat() != fresh.GetMat()), 0);
}

TEST(MXSampler, PerspectiveMapsEqualTheLibrarysToTheLastBit)
{
    // Cluster grid points onto pixels, as the location maps them both ways;
    // random quads; points in a line, a repeated point and a quad of one
    // point, which leave no map.
    std::vector<std::array<cv::Point2f, 8>> cases{
        {{{11, 10}, {19, 10}, {18, 22}, {10, 22}, {93, 82}, {157, 84}, {149, 181}, {85, 178}}},
        {{{3, 9}, {26, 9}, {26, 24}, {3, 24}, {30, 75}, {212, 71}, {215, 190}, {27, 195}}},
        {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {5, 5}, {9, 5}, {9, 9}, {5, 9}}},
        {{{0, 0}, {10, 0}, {10, 0}, {0, 10}, {1, 2}, {8, 3}, {9, 9}, {0, 8}}},
        {{{4, 4}, {4, 4}, {4, 4}, {4, 4}, {0, 0}, {1, 0}, {1, 1}, {0, 1}}}};
    cv::RNG rng(87);
    for (int n = 0; n < 300; ++n) {
        std::array<cv::Point2f, 8> c;
        for (cv::Point2f& p : c)
            p = cv::Point2f(rng.uniform(-400.0f, 900.0f), rng.uniform(-400.0f, 900.0f));
        cases.push_back(c);
    }
    for (std::array<cv::Point2f, 8>& c : cases) {
        // Both ways round, the grid and its tenfold scale as the location uses them.
        std::array<cv::Point2f, 4> tenfold;
        for (int k = 0; k < 4; ++k)
            tenfold[static_cast<std::size_t>(k)] = 10.0f * c[static_cast<std::size_t>(k)];
        const std::pair<const cv::Point2f*, const cv::Point2f*> maps[] = {
            {c.data(), c.data() + 4}, {c.data() + 4, c.data()}, {c.data() + 4, tenfold.data()}};
        for (const auto& fromTo : maps) {
            cv::Matx33d got;
            PerspectiveMap(fromTo.first, fromTo.second, got);
            const cv::Mat want = cv::getPerspectiveTransform(fromTo.first, fromTo.second);
            ASSERT_EQ(want.type(), CV_64F);
            EXPECT_EQ(std::memcmp(got.val, want.ptr<double>(), sizeof(got.val)), 0)
                << fromTo.first[0] << fromTo.first[1] << fromTo.first[2] << fromTo.first[3] << " -> "
                << fromTo.second[0] << fromTo.second[1] << fromTo.second[2] << fromTo.second[3];
        }
    }
    // One set of fixed points onto the points of every case in turn, as the
    // location maps its grid points onto each combination's.
    for (std::size_t f = 0; f < 12; ++f) {
        const PerspectiveMapFrom fixed(cases[f].data());
        for (const std::array<cv::Point2f, 8>& c : cases) {
            cv::Matx33d got;
            fixed.map(c.data() + 4, got);
            const cv::Mat want = cv::getPerspectiveTransform(cases[f].data(), c.data() + 4);
            EXPECT_EQ(std::memcmp(got.val, want.ptr<double>(), sizeof(got.val)), 0)
                << cases[f][0] << cases[f][1] << cases[f][2] << cases[f][3] << " -> " << c[4] << c[5] << c[6] << c[7];
        }
    }
}

TEST(MXSampler, NearPointsAreFoundInOrderAsAPlainScanFindsThem)
{
    // Lists of every length round a multiple of four, with repeated points
    // and points just inside and just outside the reach; searched from
    // every start.
    cv::RNG rng(23);
    for (int n = 0; n < 14; ++n) {
        for (int round = 0; round < 20; ++round) {
            std::vector<VTPoint_<int>> points;
            for (int v = 0; v < n; ++v)
                points.push_back(v > 0 && rng.uniform(0, 5) == 0
                                     ? points.back()
                                     : VTPoint_<int>(rng.uniform(-40, 120), rng.uniform(-40, 120)));
            const VTPoint_<int> p(rng.uniform(-60, 140), rng.uniform(-60, 140));
            // Refilled, as the location refills its searches: the points of
            // the fill before lay on p.
            NearPoints near;
            near.assign(13, [&](std::size_t) { return p; });
            near.assign(points.size(), [&](std::size_t v) -> const VTPoint_<int>& { return points[v]; });
            const int dx = rng.uniform(0, 30);
            const int dy = rng.uniform(0, 30);
            for (std::size_t from = 0; from <= points.size(); ++from) {
                std::size_t want = from;
                while (want < points.size() &&
                       (std::abs(points[want].x - p.x) > dx || std::abs(points[want].y - p.y) > dy))
                    ++want;
                const std::size_t got = near.next(from, p, dx, dy);
                EXPECT_EQ(got, want == points.size() ? near.end() : want) << n << " " << from;
            }
        }
    }
}

// The row sums and the steps between neighbouring rows, for spans of every
// length round the vector widths and spans that start and end inside the
// rows, equal the plain sums pixel by pixel.
TEST(MXSampler, RowSumsAndStepsEqualThePlainSums)
{
    cv::RNG rng(31);
    cv::Mat pixels(7, 140, CV_8UC1);
    rng.fill(pixels, cv::RNG::UNIFORM, 0, 256);
    // Bright and dark ends, where a lane summed twice or left out shows.
    pixels.colRange(0, 40).setTo(255);
    pixels.colRange(100, 140).setTo(250);
    VTMatrix img;
    img.SetMat(pixels);
    const int spans[][2] = {{0, 0},  {0, 30},  {0, 31},  {0, 32},  {0, 33},   {5, 37},  {1, 63},
                            {0, 63}, {3, 70},  {0, 95},  {9, 104}, {17, 139}, {0, 139}, {38, 101}};
    for (const auto& span : spans) {
        const int x0 = span[0];
        const int x1 = span[1];
        const std::vector<long long> sums = MXSampler::getGrayCount(img, x0, x1, 1, 5);
        const std::vector<long long> steps = MXSampler::findGradStep(img, x0, x1, 1, 6);
        ASSERT_EQ(sums.size(), 5u);
        ASSERT_EQ(steps.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            long long sum = 0;
            long long step = 0;
            for (int x = x0; x <= x1; ++x) {
                sum += pixels.at<unsigned char>(1 + i, x);
                step += std::abs(pixels.at<unsigned char>(1 + i, x) - pixels.at<unsigned char>(2 + i, x));
            }
            EXPECT_EQ(sums[static_cast<std::size_t>(i)], sum) << x0 << ".." << x1 << " row " << i;
            EXPECT_EQ(steps[static_cast<std::size_t>(i)], step) << x0 << ".." << x1 << " row " << i;
        }
    }
}

// White and black rows by the count of their light and of their zero
// pixels, for rows of every width round the vector width and counts just
// under, at and over the number asked for.
TEST(MXSampler, WhiteAndBlackRowsCountTheirPixels)
{
    cv::RNG rng(37);
    for (int width = 1; width <= 40; ++width) {
        cv::Mat pixels(3, width, CV_8UC1);
        rng.fill(pixels, cv::RNG::UNIFORM, 0, 256);
        // Values round both limits, and a row of light pixels at its end only.
        for (int x = 0; x < width; ++x) {
            const unsigned char near[] = {0, 0, 1, 49, 50, 51, 200, 255};
            pixels.at<unsigned char>(1, x) = near[rng.uniform(0, 8)];
            pixels.at<unsigned char>(2, x) = x + 3 >= width ? 0 : 255;
        }
        VTMatrix img;
        img.SetMat(pixels);
        for (int y = 0; y < 3; ++y) {
            int light = 0;
            int zero = 0;
            for (int x = 0; x < width; ++x) {
                light += pixels.at<unsigned char>(y, x) <= 50 ? 1 : 0;
                zero += pixels.at<unsigned char>(y, x) == 0 ? 1 : 0;
            }
            for (int n : {0, 1, light - 1, light, light + 1, zero, zero + 1}) {
                EXPECT_EQ(MXSampler::IsWhiteRow(img, y, n), light < n) << width << " " << y << " " << n;
                EXPECT_EQ(MXSampler::IsBlackRow(img, y, n), zero < n) << width << " " << y << " " << n;
            }
        }
    }
}

// Every call of the memo must give the whole warp of its own arguments,
// whatever was kept before it: repeats of either of the last two kept warps
// take the kept image, repeats of the last map take the map, and any
// change of pixels, matrix bits, size, border, interpolation or binary flag
// warps anew.
TEST(MXSampler, WarpMemoGivesTheWholeWarpOfEachCall)
{
    samplingtest::Degradation d;
    d.blur = true;
    const Symbol s = MakeSymbol(kText, "--mode=4", 5, d);
    ASSERT_TRUE(s.image.ok());
    const cv::Mat& grey = s.image.grey->GetMat();
    const int w = grey.cols;
    const int h = grey.rows;
    const std::vector<cv::Point2f> to = {{3, 3}, {w - 4.0f, 3}, {3, h - 4.0f}, {w - 4.0f, h - 4.0f}};
    const VTMatrix first(cv::getPerspectiveTransform(
        std::vector<cv::Point2f>{{4, 7}, {w - 9.5f, 2}, {6, h - 3.0f}, {w - 1.0f, h - 8.0f}}, to));
    const VTMatrix second(cv::getPerspectiveTransform(
        std::vector<cv::Point2f>{{2, 1}, {w - 3.0f, 6}, {1, h - 7.0f}, {w - 5.0f, h - 2.0f}}, to));
    // A map reaching past the source on every side, a pixel or a whole square out.
    const VTMatrix past(cv::getPerspectiveTransform(
        std::vector<cv::Point2f>{{-30, -20.5f}, {w + 25.0f, -10}, {-15.5f, h + 30.0f}, {w + 0.5f, h + 15.0f}}, to));
    VTMatrix nudged(first.GetMat().clone());
    nudged.GetMat().at<double>(2, 1) = std::nextafter(nudged.GetMat().at<double>(2, 1), 1.0);
    // The grey source is changed in place between calls, as a caller's
    // buffer may be; the binary ones are the symbol's and its inverse.
    VTMatrix source(grey.clone());
    VTMatrix binary(s.image.binary->GetMat().clone());
    binary.SetBinaryImage(true);
    VTMatrix inverse(255 - s.image.binary->GetMat());
    const VTMatrix view(source, VTRect_<int>(3, 5, w - 10, h - 12), false);
    VTMatrix flagged(source, VTRect_<int>(3, 5, w - 10, h - 12), false);
    flagged.SetBinaryImage(true);
    struct Call {
        const VTMatrix* src;
        const VTMatrix* m;
        int width, height, interpolation, border;
        bool keepImage;
        int sameAs;  // the call whose kept image this one takes, or -1
        const char* what;
    };
    const Call calls[] = {
        {&source, &first, w, h, 1, 255, true, -1, "a first grey warp"},
        {&source, &first, w, h, 1, 255, true, 0, "the same warp"},
        {&binary, &first, w, h, 0, 0, false, -1, "a binary image between"},
        {&source, &first, w, h, 1, 255, true, 0, "the grey warp kept across it"},
        {&source, &second, w, h, 1, 255, true, -1, "another correction"},
        {&source, &first, w, h, 1, 255, true, 0, "the first again, kept beside the other"},
        {&source, &second, w, h, 1, 255, true, 4, "the other again"},
        {nullptr, nullptr, 0, 0, 0, 0, false, -1, "one source pixel changed"},
        {&source, &first, w, h, 1, 255, true, -1, "the changed pixels"},
        {&source, &nudged, w, h, 1, 255, true, -1, "the last bit of one matrix entry"},
        {&source, &nudged, w - 1, h, 1, 255, true, -1, "width"},
        {&source, &nudged, w - 1, h + 2, 1, 255, true, -1, "height"},
        {&source, &nudged, w - 1, h + 2, 1, 0, true, -1, "border"},
        {&source, &nudged, w - 1, h + 2, 0, 0, true, -1, "interpolation"},
        {&view, &nudged, w - 1, h + 2, 0, 0, true, -1, "a view of the source, the same map"},
        {&view, &nudged, w - 1, h + 2, 0, 0, true, 14, "the view again"},
        {&flagged, &nudged, w - 1, h + 2, 0, 0, true, -1, "the source's binary flag"},
        {&binary, &first, w, h, 0, 0, false, -1, "a binary image"},
        {&inverse, &first, w, h, 0, 0, false, -1, "another binary image, the same map"},
        {&binary, &second, w, h, 0, 0, false, -1, "a binary image, another map"},
        {&inverse, &first, w, h, 0, 0, false, -1, "the first map again"},
        {&binary, &past, w + 3, h, 0, 0, false, -1, "a binary image past its edges"},
        {&source, &past, w + 3, h, 0, 255, true, -1, "a grey image through that map, another border"},
        {&source, &past, w + 3, h, 1, 255, true, -1, "a grey image past its edges, bilinear"},
        {&source, &first, 800, 700, 1, 255, true, -1, "an output too large to keep"},
        {&source, &first, 800, 700, 1, 255, true, -1, "and again"},
    };
    std::vector<VTRef<VTMatrix>> results;
    for (const Call& c : calls) {
        SCOPED_TRACE(c.what);
        if (!c.src) {
            source.GetMat().ptr<unsigned char>(h / 2)[w / 2] ^= 0x40;
            results.emplace_back();
            continue;
        }
        VTMatrix want;
        VTTransform::VTWarpPerspective(c.src, &want, c.m, c.width, c.height, c.interpolation, c.border);
        const VTRef<VTMatrix> got = MXWarpMemo::Warp(*c.src, *c.m, c.width, c.height, c.interpolation, c.border,
                                                     c.keepImage);
        ASSERT_TRUE(got);
        ASSERT_TRUE(got->GetMat().size() == want.GetMat().size());
        EXPECT_EQ(cv::countNonZero(got->GetMat() != want.GetMat()), 0);
        EXPECT_EQ(got->IsBinaryImage(), want.IsBinaryImage());
        if (c.sameAs >= 0) {
            EXPECT_TRUE(got.get() == results[static_cast<std::size_t>(c.sameAs)].get()) << "a kept image";
        } else if (!results.empty() && results.back()) {
            EXPECT_FALSE(got.get() == results.back().get()) << "a fresh image";
        }
        results.push_back(got);
    }
}

TEST(MXSampler, ModuleDecisionsAndTheirContrast)
{
    // Random binary images with boundaries at random steps, as isBlackRect
    // decides each cell; widths under, at and past sixteen columns, and rows
    // more than 255 pixels high over wholly dark columns. Boundaries may lie
    // outside the image. The confidence is the mean contrast of each module
    // with its neighbours of the other colour, read from random grey.
    struct Case {
        int width, height, rowStep, colStep;
        bool centres;  // 33 row centres instead of 34 boundaries
    };
    const Case cases[] = {{7, 140, 4, 1, false},   {16, 170, 5, 1, false}, {37, 200, 6, 2, false},
                          {250, 300, 9, 9, false}, {61, 120, 3, 3, true},  {120, 9300, 280, 6, false}};
    // Half the pixels are dark, so that cells lie about the threshold.
    const unsigned char values[] = {0, 128, 255, 255};
    cv::RNG rng(33);
    for (const Case& c : cases) {
        cv::Mat pixels(c.height, c.width, CV_8UC1);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                pixels.at<unsigned char>(y, x) = x % 5 == 0 ? 255 : values[rng.uniform(0, 4)];
        const VTMatrix binary(pixels);
        cv::Mat greyPixels(c.height, c.width, CV_8UC1);
        rng.fill(greyPixels, cv::RNG::UNIFORM, 0, 256);
        const VTMatrix grey(greyPixels);
        const auto boundaries = [&](int count, int step) {
            std::vector<int> list{rng.uniform(-2, 3)};
            while (static_cast<int>(list.size()) < count)
                list.push_back(list.back() + rng.uniform(0, step + 1) + (step > 1 ? 1 : 0));
            return list;
        };
        const std::vector<int> rows = boundaries(c.centres ? 33 : 34, c.rowStep);
        const std::vector<int> even = boundaries(31, c.colStep);
        const std::vector<int> odd = boundaries(30, c.colStep);
        MXSampler sampler(VTRef<VTMatrix>(), VTRef<VTMatrix>(), VTRef<VTMatrix>(), VTRef<VTMatrix>(), nullptr,
                          nullptr);
        VTRef<KJQSamplerResult> result;
        VTRef<VTMatrix> grid;
        sampler.calBits(binary, &grey, grid, result, rows, even, odd);
        ASSERT_TRUE(result);
        ASSERT_TRUE(grid);
        int wrong = 0;
        for (int i = 0; i < 33; ++i) {
            const std::vector<int>& list = i % 2 == 0 ? even : odd;
            const int y0 = rows[static_cast<std::size_t>(i)];
            const int y1 = c.centres ? y0 + 1 : rows[static_cast<std::size_t>(i + 1)];
            for (int j = 0; j + 1 < static_cast<int>(list.size()); ++j) {
                const bool want = MXSampler::isBlackRect(binary, list[static_cast<std::size_t>(j)], y0,
                                                         list[static_cast<std::size_t>(j + 1)], y1);
                wrong += result->getBits()->get(j, i) != want ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0) << c.width << "x" << c.height;
        const zxing::BitMatrix& bits = *result->getBits();
        const auto value = [&](int r, int col) { return static_cast<int>(grid->GetMat().at<unsigned char>(r, col)); };
        long long total = 0;
        for (int r = 0; r < 33; ++r)
            for (int col = 0; col < 30; ++col) {
                const bool dark = bits.get(col, r);
                int neighbours = 0;
                int sum = 0;
                for (int rr = std::max(0, r - 1); rr <= std::min(32, r + 1); ++rr)
                    for (int cc = std::max(0, col - 1); cc <= std::min(29, col + 1); ++cc)
                        if (bits.get(cc, rr) != dark) {
                            ++neighbours;
                            sum += value(rr, cc);
                        }
                if (neighbours == 0) {
                    total += 100;
                    continue;
                }
                const int o = dark ? sum / neighbours - value(r, col) : value(r, col) - sum / neighbours;
                total += o < 1 ? 0 : std::min(100, (o * o * 500) >> 16);
            }
        EXPECT_EQ(result->getConfScore(), std::min<long long>(100, total / (33 * 30))) << c.width << "x" << c.height;
    }
}
