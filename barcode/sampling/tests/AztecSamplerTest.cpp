#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SamplingImages.h"
#include "api/KJQ_BarcodeFormatSpecification.h"
#include "api/KJQModuleLoader.h"
#include "sampling/AztecSampler.h"
#include "twod/aztec/Decoder.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

struct Read {
    VTRef<AztecSamplerResult> first;   // SupplementLocationInfo's
    VTRef<AztecSamplerResult> result;  // the one sampled last
    bool second = false;               // read through the timing lines
    VTRef<AztecSampler> sampler;
    std::string text;
};

std::string DecodeText(const VTRef<AztecSamplerResult>& result)
{
    if (!result || !result->getBits())
        return std::string();
    zxing::aztec::Decoder decoder;
    VTRef<zxing::DecoderResult> decoded = decoder.decode(result);
    return decoded ? decoded->getText() : std::string();
}

// Supplements the symbol's zone, samples it and decodes the grid, as the
// reader does.
Read ReadSymbol(const samplingtest::SymbolImage& symbol, const DecodeUnitSettings* settings = nullptr)
{
    Read read;
    read.sampler = MakeRef<AztecSampler>(symbol.binary, symbol.grey, settings);
    KJQ_CodeArea area = symbol.zone(false);
    area.moduleSize = static_cast<float>(symbol.pixelsPerModule);
    read.first = read.sampler->SupplementLocationInfo(&area, nullptr);
    if (!read.first || read.first->getNBLayers() == 0)
        return read;
    VTRef<VTMatrix> greyOut;
    read.result = read.first;
    if (read.sampler->BarcodeModuleSampling(read.result, greyOut))
        read.text = DecodeText(read.result);
    if (read.text.empty()) {
        // The reader's second try.
        read.result = read.sampler->SupplementLocationInfoEx(read.first, nullptr);
        if (read.sampler->BarcodeModuleSampling(read.result, greyOut))
            read.text = DecodeText(read.result);
        read.second = true;
    }
    return read;
}

// Modules in which the sampled grid differs from the generator's, in the
// best of the four turns (and mirrored when asked); -1 without a grid.
int BitErrors(const VTRef<AztecSamplerResult>& result, const samplingtest::SymbolImage& symbol)
{
    if (!result || !result->getBits())
        return -1;
    int best = -1;
    for (int q = 0; q < 4; ++q) {
        const int diff = samplingtest::DifferingModules(*result->getBits(), *samplingtest::Turned(*symbol.modules, q));
        if (diff >= 0 && (best < 0 || diff < best))
            best = diff;
    }
    return best;
}

// zint's --vers: 1-4 compact, 5-36 full range with 1-32 layers.
std::string ZintVersion(bool compact, int layers)
{
    return "-b 92 --vers=" + std::to_string(compact ? layers : layers + 4);
}

}  // namespace

TEST(AztecSampler, ZintSymbolsReadThroughTheDecoder)
{
    // Compact 1 to 4 layers and full range 1, 4, 5, 12, 27 and 32 layers, 3 to 6
    // pixels a module, turned, blurred and noisy. Full-range symbols whose
    // first transform fails read through the timing lines.
    struct Case {
        bool compact;
        int layers;
        int dimension;
        int pixels;
        double degrees;
        bool blur;
        bool noise;
        bool mirror;
    };
    const Case cases[] = {
        {true, 1, 15, 4, 0, false, false, false},  {true, 2, 19, 5, 0, false, false, false},
        {true, 3, 23, 4, 180, false, false, false}, {true, 4, 27, 6, 90, false, false, false},
        {true, 2, 19, 4, 10, false, false, false},  {true, 3, 23, 5, 270, true, false, false},
        {true, 4, 27, 5, 0, false, true, false},    {true, 1, 15, 5, 0, false, false, true},
        {false, 1, 19, 4, 0, false, false, false},  {false, 4, 31, 4, 180, false, false, false},
        {false, 5, 37, 3, 0, false, false, false},  {false, 12, 67, 3, 270, false, false, false},
        {false, 32, 151, 3, 0, false, false, false}, {false, 5, 37, 4, 10, false, false, false},
        {false, 27, 131, 3, 0, false, false, false}, {false, 27, 131, 3, 90, false, false, false},
        {false, 5, 37, 5, 0, true, false, false},
        {false, 12, 67, 4, 90, false, true, false}, {false, 4, 31, 5, 0, false, false, true},
    };
    for (const Case& c : cases) {
        samplingtest::Degradation d;
        d.keepTurn = true;
        d.degrees = c.degrees;
        d.blur = c.blur;
        d.noise = c.noise;
        d.mirror = c.mirror;
        const std::string text = "AZTEC" + std::to_string(c.layers) + (c.compact ? "C" : "F");
        const samplingtest::SymbolImage symbol =
            samplingtest::MakeZint(text, ZintVersion(c.compact, c.layers), c.pixels, d);
        ASSERT_TRUE(symbol.ok()) << text;
        const std::string where = text + " at " + std::to_string(c.pixels) + " px, " + std::to_string(c.degrees);
        const Read read = ReadSymbol(symbol);
        ASSERT_TRUE(read.first) << where;
        EXPECT_EQ(read.first->isCompact(), c.compact) << where;
        EXPECT_EQ(read.first->getNBLayers(), c.layers) << where;
        EXPECT_EQ(read.first->getDimension(), c.dimension) << where;
        EXPECT_EQ(read.first->mirrored, c.mirror) << where;
        EXPECT_EQ(read.first->points.size(), c.compact ? 4u : 8u) << where;
        EXPECT_EQ(read.text, text) << where;
        if (d.clean() && !c.mirror && c.degrees == 0.0) {
            EXPECT_EQ(BitErrors(read.result, symbol), 0) << where;
        }
    }
}

TEST(AztecSampler, FirstTransformMapsOuterGridCornersOntoTheSymbolCorners)
{
    // Grid (0, 0) lies on the symbol's top-left corner whatever the turn;
    // the result's points run up-left, up-right, down-right, down-left.
    for (int quarter = 0; quarter < 4; ++quarter) {
        samplingtest::Degradation d;
        d.keepTurn = true;
        d.degrees = 90.0 * quarter;
        const samplingtest::SymbolImage symbol = samplingtest::MakeZint("TURN", ZintVersion(true, 2), 5, d);
        ASSERT_TRUE(symbol.ok());
        const Read read = ReadSymbol(symbol);
        ASSERT_TRUE(read.first) << quarter;
        const int expectShift[4] = {3, 0, 1, 2};  // clockwise turns move the top-left corner on
        EXPECT_EQ(read.sampler->shift, expectShift[quarter]) << quarter;
        const ResultPointList& p = read.first->points;
        const ResultPointList c = {p[1], p[2], p[3], p[0]};
        const VTRef<zxing::ResultPoint>& topLeft = c[static_cast<std::size_t>(read.sampler->shift)];
        const cv::Mat& m = read.first->getTransform()->GetMat();
        ASSERT_EQ(m.rows, 3);
        const double w = m.at<double>(2, 2);
        EXPECT_NEAR(m.at<double>(0, 2) / w, topLeft->getX(), 1e-3) << quarter;
        EXPECT_NEAR(m.at<double>(1, 2) / w, topLeft->getY(), 1e-3) << quarter;
        // ... and that point on the symbol's outer corner, not half a module
        // in on the centre of its corner module.
        const cv::Point2f outer = symbol.modulePoint(0.0f, 0.0f);
        EXPECT_NEAR(topLeft->getX(), outer.x, 1.0) << quarter;
        EXPECT_NEAR(topLeft->getY(), outer.y, 1.0) << quarter;
        EXPECT_FLOAT_EQ(read.first->getModuleSize(), read.sampler->lineModuleSize);
        EXPECT_FLOAT_EQ(read.first->moduleSize, read.sampler->lineModuleSize + 0.5f);
    }
}

TEST(AztecSampler, RunesGiveTheirValueWithoutTransform)
{
    for (int rune : {0, 25, 127, 255}) {
        const samplingtest::SymbolImage symbol =
            samplingtest::MakeZint(std::to_string(rune), "-b 128", 5, samplingtest::Degradation());
        ASSERT_TRUE(symbol.ok()) << rune;
        const Read read = ReadSymbol(symbol);
        ASSERT_TRUE(read.first) << rune;
        EXPECT_TRUE(read.first->isCompact());
        EXPECT_EQ(read.first->getNBLayers(), 0) << rune;
        EXPECT_EQ(read.first->getNBDatablocks(), rune);
        EXPECT_FALSE(read.first->getTransform()) << rune;
        VTRef<VTMatrix> greyOut;
        EXPECT_FALSE(read.sampler->BarcodeModuleSampling(read.first, greyOut)) << rune;
    }
}

TEST(AztecSampler, ReaderInitialisationSymbolsCountTheirCodewordsWithoutTheFlag)
{
    // The flag is the top bit of the mode message's codeword count; read as
    // part of the count it leaves no check codewords and the symbol fails.
    struct Case {
        bool compact;
        int layers;
    };
    const Case cases[] = {{true, 1}, {false, 1}, {false, 8}, {false, 22}};
    for (const Case& c : cases) {
        const std::string text = "INIT" + std::to_string(c.layers);
        const samplingtest::SymbolImage symbol =
            samplingtest::MakeZint(text, ZintVersion(c.compact, c.layers) + " --init", 3, samplingtest::Degradation());
        ASSERT_TRUE(symbol.ok()) << text;
        const Read read = ReadSymbol(symbol);
        ASSERT_TRUE(read.first) << text;
        EXPECT_EQ(read.first->isCompact(), c.compact) << text;
        EXPECT_EQ(read.first->getNBLayers(), c.layers) << text;
        EXPECT_LT(read.first->getNBDatablocks(), c.compact ? 32 : 1024) << text;
        EXPECT_EQ(read.text, text) << text;
    }
}

TEST(AztecSampler, MirrorModes)
{
    samplingtest::Degradation d;
    d.mirror = true;
    const samplingtest::SymbolImage symbol = samplingtest::MakeZint("MIRROR", ZintVersion(true, 2), 5, d);
    ASSERT_TRUE(symbol.ok());
    struct Mode {
        MirrorMode mode;
        bool reads;
    };
    for (const Mode& m : {Mode{MM_BOTH, true}, Mode{MM_MIRROR, true}, Mode{MM_NORMAL, false}}) {
        KJQ_BarcodeFormatSpecification format;
        format.SetMirrorMode(m.mode);
        DecodeUnitSettings settings;
        settings.formatSpecification = &format;
        const Read read = ReadSymbol(symbol, &settings);
        EXPECT_EQ(static_cast<bool>(read.first), m.reads) << m.mode;
        if (read.first) {
            EXPECT_TRUE(read.first->mirrored) << m.mode;
            EXPECT_EQ(read.text, "MIRROR") << m.mode;
        }
    }
    // One sampler on the mirrored, then the upright symbol: the second read
    // is not mirrored.
    const samplingtest::SymbolImage upright =
        samplingtest::MakeZint("MIRROR", ZintVersion(true, 2), 5, samplingtest::Degradation());
    ASSERT_TRUE(upright.ok());
    ASSERT_EQ(upright.binary->cols(), symbol.binary->cols());
    {
        AztecSampler sampler(symbol.binary, symbol.grey, nullptr);
        KJQ_CodeArea area = symbol.zone(false);
        ASSERT_TRUE(sampler.SupplementLocationInfo(&area, nullptr));
        EXPECT_TRUE(sampler.mirrored);
        sampler.image = upright.binary;
        VTRef<AztecSamplerResult> again = sampler.SupplementLocationInfo(&area, nullptr);
        ASSERT_TRUE(again);
        EXPECT_FALSE(again->mirrored);
    }
    // The upright symbol under MM_MIRROR fails.
    KJQ_BarcodeFormatSpecification format;
    format.SetMirrorMode(MM_MIRROR);
    DecodeUnitSettings settings;
    settings.formatSpecification = &format;
    EXPECT_FALSE(ReadSymbol(upright, &settings).first);
}

TEST(AztecSampler, BullEyeCornersAModuleOffReadAfterAdjustment)
{
    const samplingtest::SymbolImage symbol =
        samplingtest::MakeZint("ADJUST", ZintVersion(true, 3), 6, samplingtest::Degradation());
    ASSERT_TRUE(symbol.ok());
    AztecSampler sampler(symbol.binary, symbol.grey, nullptr);
    KJQ_CodeArea area = symbol.zone(false);
    VTRef<zxing::ResultPoint> centre = sampler.getMatrixCenter(&area, nullptr);
    ASSERT_TRUE(centre);
    ResultPointList bull = sampler.getBullEyeCornerPoints(centre);
    ASSERT_EQ(bull.size(), 4u);
    ASSERT_TRUE(sampler.extractParameters(bull));
    // Every corner most of a module inwards, onto the bull's eye's dark
    // outer ring: the sides then read no mode message.
    const float m = sampler.lineModuleSize;
    const float out[4][2] = {{-0.7f, 0.7f}, {-0.7f, -0.7f}, {0.7f, -0.7f}, {0.7f, 0.7f}};
    ResultPointList shifted;
    for (int i = 0; i < 4; ++i)
        shifted.push_back(MakeRef<zxing::ResultPoint>(bull[static_cast<std::size_t>(i)]->getX() + out[i][0] * m,
                                                      bull[static_cast<std::size_t>(i)]->getY() + out[i][1] * m));
    ASSERT_FALSE(sampler.extractParameters(shifted));
    ResultPointList adjusted = shifted;
    ASSERT_TRUE(sampler.extractParametersEX(adjusted));
    EXPECT_EQ(sampler.nbLayers, 3);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(adjusted[static_cast<std::size_t>(i)]->getX(), bull[static_cast<std::size_t>(i)]->getX(), 0.5f * m);
        EXPECT_NEAR(adjusted[static_cast<std::size_t>(i)]->getY(), bull[static_cast<std::size_t>(i)]->getY(), 0.5f * m);
    }
}

TEST(AztecSampler, SecondSupplement)
{
    // Outer layers stretched by a barrel: the timing lines fit better than
    // the corners extrapolated from the bull's eye.
    samplingtest::Degradation barrel;
    barrel.barrel = -0.03;
    const samplingtest::SymbolImage symbol = samplingtest::MakeZint("BARREL12", ZintVersion(false, 12), 4, barrel);
    ASSERT_TRUE(symbol.ok());
    Read read = ReadSymbol(symbol);
    ASSERT_TRUE(read.first);
    VTRef<AztecSamplerResult> first = read.first;
    VTRef<VTMatrix> greyOut;
    ASSERT_TRUE(read.sampler->BarcodeModuleSampling(first, greyOut));
    VTRef<AztecSamplerResult> second = read.sampler->SupplementLocationInfoEx(read.first, nullptr);
    ASSERT_TRUE(second);
    ASSERT_TRUE(read.sampler->BarcodeModuleSampling(second, greyOut));
    EXPECT_LT(BitErrors(second, symbol), BitErrors(first, symbol));
    EXPECT_EQ(DecodeText(second), "BARREL12");
    EXPECT_EQ(second->points.size(), 4u);
    EXPECT_FALSE(second->mirrored);
    EXPECT_EQ(second->getDimension(), 67);
    EXPECT_TRUE(second->allowOutside);

    // A compact symbol's second supplement is fitted to its outer edges: on
    // a clean symbol that keeps the corners on the grid's outer corners.
    const samplingtest::SymbolImage small =
        samplingtest::MakeZint("SMALL", ZintVersion(true, 2), 5, samplingtest::Degradation());
    ASSERT_TRUE(small.ok());
    Read compact = ReadSymbol(small);
    ASSERT_TRUE(compact.first);
    VTRef<AztecSamplerResult> refit = compact.sampler->SupplementLocationInfoEx(compact.first, nullptr);
    ASSERT_TRUE(refit);
    ASSERT_EQ(refit->points.size(), 4u);
    const float d = static_cast<float>(refit->getDimension());
    const cv::Point2f outer[4] = {small.modulePoint(0.0f, 0.0f), small.modulePoint(d, 0.0f), small.modulePoint(d, d),
                                  small.modulePoint(0.0f, d)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(refit->points[i]->getX(), outer[i].x, 0.5f * small.pixelsPerModule) << i;
        EXPECT_NEAR(refit->points[i]->getY(), outer[i].y, 0.5f * small.pixelsPerModule) << i;
    }
    ASSERT_TRUE(compact.sampler->BarcodeModuleSampling(refit, greyOut));
    EXPECT_EQ(DecodeText(refit), "SMALL");
}

TEST(AztecSampler, SecondTransformFollowsTheOrientation)
{
    // Upright (shift 3) grid (0, 0) stays near the image's top-left corner;
    // turned half a turn (shift 1) it lands near the bottom-right one.
    for (int quarter : {0, 2}) {
        samplingtest::Degradation d;
        d.keepTurn = true;
        d.degrees = 90.0 * quarter;
        const samplingtest::SymbolImage symbol = samplingtest::MakeZint("ORIENT", ZintVersion(false, 4), 5, d);
        ASSERT_TRUE(symbol.ok());
        Read read = ReadSymbol(symbol);
        ASSERT_TRUE(read.first);
        EXPECT_EQ(read.sampler->shift, quarter == 0 ? 3 : 1);
        VTRef<AztecSamplerResult> second = read.sampler->SupplementLocationInfoEx(read.first, nullptr);
        ASSERT_TRUE(second);
        const cv::Mat& m = second->getTransform()->GetMat();
        const double w = m.at<double>(2, 2);
        const cv::Point2f expected = symbol.modulePoint(0.0f, 0.0f);
        EXPECT_NEAR(m.at<double>(0, 2) / w, expected.x, 2.5) << quarter;
        EXPECT_NEAR(m.at<double>(1, 2) / w, expected.y, 2.5) << quarter;
        VTRef<VTMatrix> greyOut;
        ASSERT_TRUE(read.sampler->BarcodeModuleSampling(second, greyOut));
        EXPECT_EQ(DecodeText(second), "ORIENT");
    }
}

namespace {

std::vector<VT_BinaryImageProbeLine::SegmentInfo> RunsOf(const std::vector<int>& lengths)
{
    std::vector<VT_BinaryImageProbeLine::SegmentInfo> runs(lengths.size());
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        runs[i].index = static_cast<int>(i);
        runs[i].length = lengths[i];
        runs[i].color = i % 2 ? 0 : 255;
    }
    return runs;
}

}  // namespace

TEST(AztecTimingLines, NoiseMergingAndRegularity)
{
    std::vector<int> widths;
    DeNoise(RunsOf({5, 3, 1, 4, 5}), widths, 1);
    EXPECT_EQ(widths, (std::vector<int>{5, 8, 5}));
    DeNoise(RunsOf({5, 1}), widths, 1);
    EXPECT_EQ(widths, (std::vector<int>{6}));

    struct Case {
        std::vector<int> runs;
        bool timing;
        float deviation;  // after the call, from 7 (untouched)
        float module;     // from 0
    };
    const Case cases[] = {
        {{4, 4, 4, 4, 4, 4, 4, 4, 4}, false, 7.0f, 0.0f},           // nine runs: not judged
        {{4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, true, 0.0f, 4.0f},         // perfectly regular
        {{4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4}, true, 0.0f, 4.5f},      // two classes
        {{4, 4, 5, 4, 3, 4, 4, 4, 4, 4}, true, 0.25f, 4.0f},        // off by one twice
        {{4, 4, 4, 20, 4, 4, 4, 4, 4, 4}, false, -1.0f, 0.0f},      // one run far off
        {{9, 1, 9, 1, 9, 1, 9, 1, 9, 1}, false, -1.0f, 0.0f},       // merges into one width
    };
    for (const Case& c : cases) {
        int count = 0;
        float module = 0.0f, deviation = 7.0f;
        EXPECT_EQ(isTimingPatternVec(RunsOf(c.runs), count, module, &deviation, 0), c.timing) << c.runs.size();
        EXPECT_FLOAT_EQ(deviation, c.deviation) << c.runs[3];
        EXPECT_FLOAT_EQ(module, c.module) << c.runs[3];
    }
}

TEST(AztecSamplerEntries, ThroughTheEntryPointTable)
{
    const samplingtest::SymbolImage symbol =
        samplingtest::MakeZint("ENTRY", ZintVersion(false, 5), 4, samplingtest::Degradation());
    ASSERT_TRUE(symbol.ok());
    KJQModuleLoader& table = KJQModuleLoader::m_Instance;
    table.Init();
    entry::ObjectRef sampler = table.KJQ_InitAztecSample(symbol.grey.get(), symbol.binary.get(), nullptr);
    ASSERT_TRUE(dynamic_cast<AztecSampler*>(sampler.get()));
    KJQ_CodeArea area = symbol.zone(false);
    area.moduleSize = 4.0f;
    entry::AztecResultRef first = table.KJQ_AztecSupplementLocationInfo(sampler, &area, nullptr);
    ASSERT_TRUE(first);
    bool compact = true;
    int blocks = -1, layers = -1;
    float module = -1.0f;
    table.KJQ_GetAztecSampleData(first, compact, blocks, layers, module);
    EXPECT_FALSE(compact);
    EXPECT_EQ(layers, 5);
    EXPECT_EQ(blocks, first->getNBDatablocks());
    EXPECT_FLOAT_EQ(module, first->moduleSize - 0.5f);
    // A null result leaves the outputs as they were.
    table.KJQ_GetAztecSampleData(entry::AztecResultRef(), compact, blocks, layers, module);
    EXPECT_EQ(layers, 5);

    entry::AztecResultRef second = table.KJQ_AztecSupplementLocationInfoEx(sampler, first, nullptr);
    ASSERT_TRUE(second);
    entry::MatrixRef greyOut;
    ASSERT_TRUE(table.KJQ_AztecSampling(sampler, second, greyOut));
    EXPECT_EQ(DecodeText(second), "ENTRY");
    EXPECT_FALSE(table.KJQ_AztecSampling(sampler, entry::AztecResultRef(), greyOut));
}

TEST(AztecSampler, ReadsAtLeastWhatZXingReads)
{
    // Harder images: half-quarter turns and perspective. Not every one has
    // to read, but none that zxing-cpp's reader reads may be missed.
    struct Case {
        bool compact;
        int layers;
        int pixels;
        double degrees;
        double perspective;
    };
    const Case cases[] = {{true, 2, 5, 45, 0},    {true, 4, 4, 45, 0},   {false, 5, 5, 45, 0},
                          {true, 3, 5, 0, 0.06},  {false, 4, 5, 0, 0.05}, {false, 12, 4, 0, 0.04},
                          {true, 2, 6, 10, 0.05}, {false, 5, 6, 180, 0.05}};
    int ours = 0, theirs = 0;
    for (const Case& c : cases) {
        samplingtest::Degradation d;
        d.keepTurn = true;
        d.degrees = c.degrees;
        d.perspective = c.perspective;
        const std::string text = "HARD" + std::to_string(c.layers) + (c.compact ? "C" : "F");
        const samplingtest::SymbolImage symbol =
            samplingtest::MakeZint(text, ZintVersion(c.compact, c.layers), c.pixels, d);
        ASSERT_TRUE(symbol.ok()) << text;
        const bool read = ReadSymbol(symbol).text == text;
        const bool zxing = samplingtest::ZXingReads(symbol.file, "Aztec", text);
        EXPECT_TRUE(read || !zxing) << text << " at " << c.degrees << " degrees, perspective " << c.perspective;
        ours += read ? 1 : 0;
        theirs += zxing ? 1 : 0;
    }
    EXPECT_GE(ours, theirs);
    EXPECT_GT(ours, 0);
}

TEST(AztecTimingLines, SearchOverStripes)
{
    // Columns alternating every 4 pixels: every probe line is regular and
    // gives the stripe width; a blank image has no timing line.
    cv::Mat stripes(60, 120, CV_8U, cv::Scalar(0));
    for (int x = 8; x < 112; ++x)
        if ((x / 4) % 2 == 0)
            stripes.col(x).setTo(255);
    for (float ms : {0.5f, 4.0f, 12.0f}) {
        float module = 0.0f;
        const VT_BinaryImageProbeLine line = findTimingPattern(MakeRef<VTMatrix>(stripes), VTPoint_<int>(0, 30),
                                                               VTPoint_<int>(119, 30), module, ms, true);
        EXPECT_NEAR(module, 4.0f, 0.01f) << ms;
        EXPECT_GE(line.GetSegmentInfoVector().size(), 20u) << ms;
    }
    float module = 0.0f;
    const VT_BinaryImageProbeLine none =
        findTimingPattern(MakeRef<VTMatrix>(cv::Mat(60, 120, CV_8U, cv::Scalar(0))), VTPoint_<int>(0, 30),
                          VTPoint_<int>(119, 30), module, 4.0f, true);
    EXPECT_EQ(module, -1.0f);
    EXPECT_TRUE(none.GetSegmentInfoVector().empty());
}

namespace {

// Concentric square rings of 4-pixel modules around a dark centre module:
// clean rings 0 .. rings - 1, then one ring of alternating modules.
VTRef<VTMatrix> RingImage(int rings)
{
    const int m = 4, c = 60;
    cv::Mat image(2 * c + m, 2 * c + m, CV_8U, cv::Scalar(0));
    for (int y = 0; y < image.rows; ++y) {
        for (int x = 0; x < image.cols; ++x) {
            // Module (0, 0) covers pixels c .. c + m - 1.
            const int mx = static_cast<int>(std::floor(static_cast<double>(x - c) / m));
            const int my = static_cast<int>(std::floor(static_cast<double>(y - c) / m));
            const int r = std::max(std::abs(mx), std::abs(my));
            const bool isDark = r < rings ? r % 2 == 0 : (r == rings && (mx + my) % 2 != 0);
            image.at<unsigned char>(y, x) = isDark ? 255 : 0;
        }
    }
    return MakeRef<VTMatrix>(image);
}

}  // namespace

TEST(AztecSampler, RingCountsAndValidity)
{
    // 5 rings make a compact bull's eye, 7 a full-range one; no other count.
    for (int rings = 4; rings <= 9; ++rings) {
        AztecSampler sampler(RingImage(rings), VTRef<VTMatrix>(), nullptr);
        const ResultPointList corners = sampler.getBullEyeCornerPoints(MakeRef<zxing::ResultPoint>(62.0f, 62.0f));
        EXPECT_EQ(sampler.nbCenterLayers, rings);
        const bool found = rings == 5 || rings == 7;
        ASSERT_EQ(corners.size(), found ? 4u : 0u) << rings;
        if (!found)
            continue;
        EXPECT_EQ(sampler.compact, rings == 5);
        // The corners are the centres of the corner modules of the ring
        // just outside, rings modules from the centre module's centre.
        const float reach = 4.0f * static_cast<float>(rings);
        EXPECT_NEAR(corners[0]->getX(), 62.0f + reach, 2.0f) << rings;
        EXPECT_NEAR(corners[0]->getY(), 62.0f - reach, 2.0f) << rings;
        EXPECT_NEAR(corners[2]->getX(), 62.0f - reach, 2.0f) << rings;
        EXPECT_NEAR(corners[2]->getY(), 62.0f + reach, 2.0f) << rings;
    }
    AztecSampler sampler(RingImage(5), VTRef<VTMatrix>(), nullptr);
    EXPECT_FALSE(sampler.isValid(0, 0));
    EXPECT_FALSE(sampler.isValid(10, 0));
    EXPECT_TRUE(sampler.isValid(0, 1));
    EXPECT_TRUE(sampler.isValid(sampler.imageWidth - 1, sampler.imageHeight - 1));
    EXPECT_FALSE(sampler.isValid(sampler.imageWidth, 5));
    EXPECT_FALSE(sampler.isValid(-1, 5));
}

TEST(AztecSampler, SymbolsReachingTheImageBorderReadFromTheLocatedBullEye)
{
    // Without a quiet zone on some sides the white-rectangle search runs
    // into the image border; the zone's bull's-eye centre must be used, and
    // corner modules on the border must not refuse the symbol, nor be pulled
    // off the border by the bound search.
    struct Case {
        bool compact;
        int layers;
        int pixels;
        bool cutTopLeft;
        bool cutBottomRight;
    };
    const Case cases[] = {
        {true, 4, 4, true, false},
        {true, 3, 5, false, true},
        {false, 5, 4, true, true},
        {false, 4, 3, true, false},
        // Two pixels a module, all four sides on the border.
        {false, 20, 2, true, true},
        {false, 27, 2, true, true},
    };
    for (const Case& c : cases) {
        const std::string text = "EDGE" + std::to_string(c.layers) + (c.compact ? "C" : "F");
        const samplingtest::SymbolImage whole =
            samplingtest::MakeZint(text, ZintVersion(c.compact, c.layers), c.pixels, samplingtest::Degradation());
        ASSERT_TRUE(whole.ok()) << text;
        const samplingtest::SymbolImage cut = samplingtest::CutQuietZone(
            whole, c.cutTopLeft, c.cutBottomRight, c.cutBottomRight, c.cutTopLeft);
        KJQ_CodeArea zone = samplingtest::ZoneInsideImage(cut);
        const float half = static_cast<float>(cut.dimension) * 0.5f;
        const cv::Point2f centre = cut.modulePoint(half, half);
        zone.aztecState = 1;
        zone.aztecCentre[0] = centre.x;
        zone.aztecCentre[1] = centre.y;

        AztecSampler sampler(cut.binary, cut.grey, nullptr);
        VTRef<AztecSamplerResult> first = sampler.SupplementLocationInfo(&zone, nullptr);
        ASSERT_TRUE(first) << text;
        EXPECT_EQ(first->getNBLayers(), c.layers) << text;
        VTRef<VTMatrix> greyOut;
        ASSERT_TRUE(sampler.BarcodeModuleSampling(first, greyOut)) << text;
        // At two pixels a module the outermost modules straddle pixels; the
        // check codewords carry those reads.
        if (c.pixels > 2) {
            EXPECT_EQ(BitErrors(first, cut), 0) << text;
        }
        EXPECT_EQ(DecodeText(first), text) << text;
    }
}

TEST(AztecSampler, StrongPerspectiveKeepsTheBullEyeCornersOnTheirModules)
{
    // Seen at a slant, the image diagonals cross the rings away from their
    // corners; extrapolated out to the symbol corners that error grows to a
    // module and the bottom rows are read from the wrong place.
    const struct {
        double perspective;
        const char* text;
    } cases[] = {{0.2, "PERSPECTIVE AZTEC 0123"}, {0.25, "This is a real world Aztec barcode test."}};
    for (const auto& c : cases) {
        samplingtest::Degradation d;
        d.perspective = c.perspective;
        const samplingtest::SymbolImage symbol = samplingtest::MakeZint(c.text, ZintVersion(false, 2), 6, d);
        ASSERT_TRUE(symbol.ok());
        const Read read = ReadSymbol(symbol);
        ASSERT_TRUE(read.first) << c.perspective;
        EXPECT_EQ(read.text, c.text) << c.perspective;
        EXPECT_EQ(BitErrors(read.first, symbol), 0) << c.perspective;
        // The bull's-eye corners are the mode message's corner modules, 7
        // modules from the centre module (11) of the 23-module grid.
        const float lo = 11.5f - 7.0f, hi = 11.5f + 7.0f;
        const cv::Point2f truth[4] = {symbol.modulePoint(lo, lo), symbol.modulePoint(hi, lo),
                                      symbol.modulePoint(hi, hi), symbol.modulePoint(lo, hi)};
        ASSERT_EQ(read.first->points.size(), 8u);
        for (std::size_t k = 4; k < 8; ++k) {
            const cv::Point2f p(read.first->points[k]->getX(), read.first->points[k]->getY());
            float nearest = 1e9f;
            for (const cv::Point2f& t : truth)
                nearest = std::min(nearest, std::hypot(p.x - t.x, p.y - t.y));
            EXPECT_LT(nearest, 0.3f * static_cast<float>(symbol.pixelsPerModule)) << c.perspective << " corner " << k;
        }
    }
}
