/*
 * Tests the module sampling of whole QR symbols from generated image to decoded text. Sample
 * locates the candidates of a symbol and samples them in place, and the tests then either compare
 * the grid of the right size with the generator's own modules or ask whether some candidate
 * decodes to the encoded text. Undistorted symbols must match bit for bit, degraded ones are
 * measured against the ZXingReader tool on the same file, and version 1 symbols in strong
 * perspective cover the case without an alignment pattern.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SamplingImages.h"
#include "sampling/KJQQRModuleSampler.h"
#include "twod/qr/Decoder.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using samplingtest::Degradation;
using samplingtest::SymbolImage;

namespace {

const char kLevels[4] = {'L', 'M', 'Q', 'H'};
const double kTurns[5] = {0, 17, 45, 90, 180};

std::string Payload(int version)
{
    return "SAMPLE V" + std::to_string(version) + " 0123456789";
}

// The candidates of the zone, each sampled (null where sampling failed).
SamplerResultList Sample(const SymbolImage& symbol, int partitionModes, bool withDetails = false)
{
    auto sampler = MakeRef<KJQQRModuleSampler>(symbol.binary, symbol.grey, nullptr, false);
    const KJQ_CodeArea area = symbol.zone(true);
    SamplerResultList candidates = sampler->SupplementLocationInfo(&area, withDetails, partitionModes);
    // Iterating by reference matters: the sampler may reset an entry, and that null has to land in
    // the returned list. Users of the list therefore test entries before use.
    for (VTRef<KJQSamplerResult>& c : candidates) {
        VTRef<VTMatrix> greyOut;
        sampler->BarcodeModuleSampling(c, greyOut, true);
    }
    return candidates;
}

// A missing grid and a failed decode both come back as an empty string. The decoder works on a
// copy, so the candidate's grid can still be compared afterwards.
std::string Decode(const VTRef<zxing::BitMatrix>& bits)
{
    if (!bits)
        return std::string();
    VTRef<zxing::BitMatrix> copy = MakeRef<zxing::BitMatrix>(*bits);
    zxing::qrcode::Decoder decoder(zxing::MM_NORMAL, false);
    VTRef<zxing::DecoderResult> result = decoder.decode(copy, false);
    return result ? result->getText() : std::string();
}

// The first candidate of the right size.
VTRef<KJQSamplerResult> OfDimension(const SamplerResultList& candidates, int dimension)
{
    for (const VTRef<KJQSamplerResult>& c : candidates)
        if (c && c->getDimension() == dimension && c->getBits())
            return c;
    return VTRef<KJQSamplerResult>();
}

bool AnyDecodes(const SamplerResultList& candidates, const std::string& text)
{
    for (const VTRef<KJQSamplerResult>& c : candidates)
        if (c && Decode(c->getBits()) == text)
            return true;
    return false;
}

}  // namespace

// Takes the first candidate of the right size, not any that happens to decode, so a bad first
// choice shows up. A fatal assertion leaves just this helper, and the caller's loop goes on with
// the next version.
void ExpectExactGrid(const SymbolImage& symbol, const std::string& text, const std::string& what)
{
    ASSERT_TRUE(symbol.ok()) << what << ": generator failed";
    const SamplerResultList candidates = Sample(symbol, kQRPartitionWholeBarcode | kQRPartitionAlignment);
    const VTRef<KJQSamplerResult> best = OfDimension(candidates, symbol.dimension);
    ASSERT_TRUE(best) << what;
    // A size mismatch gives -1 rather than a count and so fails here as well.
    EXPECT_EQ(0, samplingtest::DifferingModules(*best->getBits(), *symbol.modules)) << what;
    EXPECT_EQ(text, Decode(best->getBits())) << what;
}

TEST(QRModuleSampling, CleanSymbolsGiveTheGeneratorsModulesBitForBit)
{
    // Every version, the level and module size rotating, upright or turned
    // by quarter turns (which the driver turns back without interpolation).
    const double quarterTurns[3] = {0, 90, 180};
    for (int version = 1; version <= 40; ++version) {
        Degradation d;
        // The remainders vary turn, level and pixel size separately: version 1 is turned by 90
        // degrees at level M and 4 pixels, version 3 is upright at level H and 6 pixels.
        d.degrees = quarterTurns[version % 3];
        const int pixels = 3 + version % 4;
        const SymbolImage symbol = samplingtest::MakeQrencode(Payload(version), version, kLevels[version % 4],
                                                              pixels, false, d);
        ExpectExactGrid(symbol, Payload(version),
                        "qrencode version " + std::to_string(version) + " at " + std::to_string(pixels) + " px, " +
                            d.describe());
    }
    // A second generator guards against a fault that qrencode's images and module dumps might
    // share.
    for (int version : {1, 7, 15, 27}) {
        Degradation d;
        d.degrees = quarterTurns[version % 3];
        const int pixels = 4 + version % 3;
        const std::string text = "ZINT " + std::to_string(version);
        const SymbolImage symbol =
            samplingtest::MakeZint(text, "-b 58 --vers=" + std::to_string(version), pixels, d);
        ExpectExactGrid(symbol, text, "zint version " + std::to_string(version) + ", " + d.describe());
    }
}

TEST(QRModuleSampling, DegradedSymbolsDecodeAtLeastAsOftenAsZXing)
{
    // Turned, warped in perspective, blurred or noisy: the sampled grid
    // decodes with the kit's QR decoder at least as often as zxing-cpp reads
    // the same images.
    int ours = 0;
    int theirs = 0;
    int cases = 0;
    std::string missed;
    for (int version = 1; version <= 40; version += 1) {
        Degradation d;
        d.degrees = version <= 8 ? kTurns[version % 5] : (version % 2 ? 3.0 : -2.0);
        // Quarter turns are covered by the bit-for-bit test, so they are swapped for angles that
        // cost quality. Version 3 would get 90 and gets 45, which is turned back with
        // interpolation; version 4 would get 180 and gets -17, which stays tilted.
        if (d.degrees == 90 || d.degrees == 180)
            d.degrees = version % 2 ? 45 : -17;
        d.perspective = (version % 5) * 0.025;  // corners moved up to 10 %
        // The remainder of 3 picks blur, noise or neither, never both: version 4 is blurred, 5
        // noisy and 6 has neither.
        d.blur = version % 3 == 1;
        d.noise = version % 3 == 2;
        const int pixels = 3 + version % 4;
        const std::string text = Payload(version);
        const SymbolImage symbol =
            samplingtest::MakeQrencode(text, version, kLevels[(version + 1) % 4], pixels, false, d);
        ASSERT_TRUE(symbol.ok());
        ++cases;
        const bool decoded = AnyDecodes(Sample(symbol, kQRPartitionWholeBarcode | kQRPartitionAlignment), text);
        ours += decoded ? 1 : 0;
        theirs += samplingtest::ZXingReads(symbol.file, "QRCode", text) ? 1 : 0;
        if (!decoded)
            missed += " v" + std::to_string(version) + " (" + d.describe() + ")";
    }
    RecordProperty("decoded", ours);
    RecordProperty("zxing", theirs);
    EXPECT_GE(ours, theirs) << "missed:" << missed;
    // A floor of 70 percent in whole numbers, 28 of the 40 cases. It keeps the test meaningful
    // should zxing read few of the images itself.
    EXPECT_GE(ours * 10, cases * 7) << "missed:" << missed;
}

TEST(QRModuleSampling, NoAlignmentPatternInPerspectiveTakesTheZoneCorner)
{
    // Version 1 has no alignment pattern: the parallelogram of the three
    // finders misses the far corner of a symbol seen in perspective by more
    // than a module, while the located zone holds it.
    struct Case {
        int pixels;
        double perspective;
        double degrees;
        char level;
    };
    const Case cases[] = {
        {4, 0.20, 0.0, 'L'},
        {5, 0.18, 0.0, 'H'},
        {3, 0.20, 0.0, 'M'},
        {4, 0.20, 30.0, 'Q'},
        {6, 0.16, -60.0, 'L'},
    };
    for (const Case& c : cases) {
        Degradation d;
        d.perspective = c.perspective;
        d.degrees = c.degrees;
        const std::string text = "KEYSTONE";
        const SymbolImage symbol = samplingtest::MakeQrencode(text, 1, c.level, c.pixels, false, d);
        ASSERT_TRUE(symbol.ok());
        // Any candidate may decode here, since the point is that one of them used a good enough
        // fourth corner.
        EXPECT_TRUE(AnyDecodes(Sample(symbol, kQRPartitionWholeBarcode | kQRPartitionAlignment), text))
            << c.pixels << " px, level " << c.level << ", " << d.describe();
    }
}
