#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GridImages.h"
#include "SamplingImages.h"
#include "sampling/DMSampler.h"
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

// Dashed when the inner runs alternate evenly, at least four of each colour:
// stands in for the border classifier.
int EvenDashes(const VT_BinaryImageProbeLine& line, float& moduleSize, int&, int&, int)
{
    const auto& runs = line.GetSegmentInfoVector();
    if (runs.size() < 8 || moduleSize <= 0.0f)
        return 0;
    for (std::size_t i = 1; i + 1 < runs.size(); ++i)
        if (runs[i].length < 0.5f * moduleSize || runs[i].length > 1.6f * moduleSize)
            return 0;
    return DM_BORDER_DASHED;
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
