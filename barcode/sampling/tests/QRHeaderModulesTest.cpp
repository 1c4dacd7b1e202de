/*
 * Checks that sampling just the format and version modules of a QR candidate leads to the same
 * verdict as sampling its whole grid. The test collects zones (generated symbols, grids with
 * altered format cells, noise) and hands them one at a time to CompareWithWholeSampling, which
 * runs both samplings on the sampler's candidates and asserts that modules and decisions agree.
 * The Tally it returns is then checked by kind of zone, so that agreement over candidates that
 * never decoded or were never rejected does not pass for success.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "GridImages.h"
#include "SamplingImages.h"
#include "sampling/KJQQRModuleSampler.h"
#include "twod/common/BitMatrixConversion.h"
#include "twod/common/HybridBinarizer.h"
#include "twod/qr/Decoder.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using samplingtest::Degradation;

namespace {

// Row 8 and column 8 near the three finders: at d = 21 the free coordinate is 0..8 or 13..20. The
// lambda gets the coordinate that runs along the line, y in column 8 and x in row 8. The timing
// cells (8, 6) and (6, 8) and the cell (8, d - 8) fall inside as well.
bool FormatCell(int x, int y, int d)
{
    const bool nearFinder = [d](int v) { return v <= 8 || v >= d - 8; }(x == 8 ? y : x);
    return (x == 8 || y == 8) && nearFinder;
}

// The format cells and, from version 7 on, the version blocks.
bool HeaderCell(int x, int y, int d)
{
    // Version 7 is the first with 45 modules. There the blocks are x 34..36 with y 0..5, and the
    // same with x and y swapped, 18 cells each.
    const bool versionBlock =
        d >= 45 && ((y <= 5 && x >= d - 11 && x <= d - 9) || (x <= 5 && y >= d - 11 && y <= d - 9));
    return FormatCell(x, y, d) || versionBlock;
}

struct Zone {
    std::string name;
    VTRef<VTMatrix> binary;
    VTRef<VTMatrix> grey;
    KJQ_CodeArea area{1, 1};
    bool model1 = false;   // the sampler and decoders expect model 1
    bool decodes = false;  // some candidate of the zone decodes
};

// The first two count candidates, while decoded counts mirror modes, so one candidate can add up
// to three to it. Candidates whose header cannot be sampled alone go into neither of the first
// two.
struct Tally {
    int readable = 0;  // candidates whose header modules some mirror mode reads
    int rejected = 0;  // candidates no mirror mode reads, on the header modules alone
    int decoded = 0;
};

// Every candidate of the zone, both partition settings: the format and
// version modules sampled alone equal the whole sampling's, the grey output
// is sized alike, and the check on them decides as the decoder does on the
// whole grid.
Tally CompareWithWholeSampling(const Zone& zone)
{
    Tally tally;
    for (int partitions : {kQRPartitionWholeBarcode, kQRPartitionWholeBarcode | kQRPartitionAlignment}) {
        auto sampler = MakeRef<KJQQRModuleSampler>(zone.binary, zone.grey, nullptr, zone.model1);
        SamplerResultList candidates = sampler->SupplementLocationInfo(&zone.area, false, partitions);
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            SCOPED_TRACE(zone.name + ", partitions " + std::to_string(partitions) + ", candidate " +
                         std::to_string(i));
            // BarcodeModuleSampling may leave this reference null, so the dimension and table
            // index are read through candidates[i] further down.
            VTRef<KJQSamplerResult> candidate = candidates[i];
            VTRef<VTMatrix> formatGrey, wholeGrey;
            VTRef<zxing::BitMatrix> modules;
            // Runs before the whole sampling, while the candidate is still as the location step
            // left it.
            const bool early = sampler->FormatVersionSampling(*candidate, formatGrey, modules);
            sampler->BarcodeModuleSampling(candidate, wholeGrey, false);
            const VTRef<zxing::BitMatrix> whole = candidate ? candidate->getBits() : VTRef<zxing::BitMatrix>();
            const int d = candidates[i]->getDimension();
            const zxing::MirrorMode modes[3] = {zxing::MM_NORMAL, zxing::MM_MIRROR, zxing::MM_BOTH};
            bool decodes[3] = {false, false, false};
            for (int m = 0; m < 3 && whole; ++m) {
                zxing::qrcode::Decoder full(modes[m], zone.model1);
                // The decoder gets its own copy, so that the next mode and the module comparison
                // below still see the grid as it was sampled.
                decodes[m] = static_cast<bool>(full.decode(MakeRef<zxing::BitMatrix>(*whole), false));
                tally.decoded += decodes[m] ? 1 : 0;
            }
            if (!early) {
                EXPECT_GE(candidates[i]->alignTableIndex, 0) << "only block-wise candidates go without";
                EXPECT_FALSE(modules);
                continue;
            }
            EXPECT_EQ(static_cast<bool>(formatGrey), static_cast<bool>(wholeGrey));
            if (formatGrey && wholeGrey) {
                EXPECT_EQ(formatGrey->rows(), wholeGrey->rows());
                EXPECT_EQ(formatGrey->cols(), wholeGrey->cols());
            }
            if (!modules) {
                // Rejecting early is allowed just where the whole sampling fails too; otherwise
                // the shortcut would lose a symbol.
                EXPECT_FALSE(whole) << "the header modules failed where the whole grid was sampled";
                ++tally.rejected;
                continue;
            }
            if (whole) {
                int differing = 0;
                // A cell outside the header must be clear in the partial matrix even where the
                // whole grid is dark there, hence the && on the right-hand side.
                for (int y = 0; y < d; ++y)
                    for (int x = 0; x < d; ++x)
                        differing += modules->get(x, y) != (HeaderCell(x, y, d) && whole->get(x, y));
                EXPECT_EQ(0, differing);
            }
            bool anyReadable = false;
            for (int m = 0; m < 3; ++m) {
                zxing::qrcode::Decoder decoder(modes[m], zone.model1);
                const bool readable = decoder.formatVersionReadable(modules);
                anyReadable = anyReadable || readable;
                if (!whole)
                    continue;
                // The check must depend on header cells alone: the full grid, with its data
                // modules filled in, has to give the same answer.
                EXPECT_EQ(readable, decoder.formatVersionReadable(whole)) << "mode " << modes[m];
                if (decodes[m]) {
                    EXPECT_TRUE(readable) << "a candidate that decodes was rejected, mode " << modes[m];
                }
            }
            (anyReadable ? tally.readable : tally.rejected) += 1;
        }
    }
    return tally;
}

Zone FromSymbol(const std::string& name, const samplingtest::SymbolImage& symbol)
{
    Zone zone;
    zone.name = name;
    zone.binary = symbol.binary;
    zone.grey = symbol.grey;
    zone.area = symbol.zone(true);
    zone.decodes = true;
    return zone;
}

// The decodes flag stays false, since callers pass grids whose format cells were altered; model1
// is left for the caller to set.
Zone FromGrid(const std::string& name, const zxing::BitMatrix& grid, int pixels)
{
    const samplingtest::GridImage image = samplingtest::RenderGrid(grid, pixels);
    Zone zone;
    zone.name = name;
    zone.binary = image.binary;
    zone.grey = image.grey;
    zone.area = image.zone(true);
    return zone;
}

// The format and version modules changed at random.
VTRef<zxing::BitMatrix> ScrambledFormat(const zxing::BitMatrix& grid, int seed)
{
    auto out = MakeRef<zxing::BitMatrix>(grid);
    const int d = static_cast<int>(grid.getWidth());
    // A fixed seed gives the same flips on every run. A number is drawn for header cells alone, as
    // the tests before it in the condition cut the rest off, so changing HeaderCell changes the
    // whole pattern.
    cv::RNG rng(static_cast<std::uint64_t>(seed));
    for (int y = 0; y < d; ++y)
        for (int x = 0; x < d; ++x)
            if (HeaderCell(x, y, d) && !(x == 8 && y == d - 8) && rng.uniform(0, 2) == 1)
                out->flip(x, y);
    return out;
}

// The format words of both copies re-masked as model 1 writes them.
VTRef<zxing::BitMatrix> Model1Format(const zxing::BitMatrix& grid)
{
    auto out = MakeRef<zxing::BitMatrix>(grid);
    const int d = static_cast<int>(grid.getWidth());
    // Exclusive-or with both masks takes the first off and puts the second on: (w ^ a) ^ (a ^ b) =
    // w ^ b. The difference is 0x7C37, so 10 of the 15 cells flip, the first five among them.
    const int difference = 0x5412 ^ 0x2825;
    // Each copy's cells from its top bit down.
    const std::vector<std::vector<std::pair<int, int>>> copies = {
        {{0, 8}, {1, 8}, {2, 8}, {3, 8}, {4, 8}, {5, 8}, {7, 8}, {8, 8}, {8, 7}, {8, 5}, {8, 4}, {8, 3}, {8, 2},
         {8, 1}, {8, 0}},
        {{8, d - 1}, {8, d - 2}, {8, d - 3}, {8, d - 4}, {8, d - 5}, {8, d - 6}, {8, d - 7}, {d - 8, 8},
         {d - 7, 8}, {d - 6, 8}, {d - 5, 8}, {d - 4, 8}, {d - 3, 8}, {d - 2, 8}, {d - 1, 8}}};
    // Bit 14 belongs to k = 0 and bit 0 to k = 14. The lists leave out the timing cells at index 6
    // and the cell (8, d - 8), which carry no format bit.
    for (const auto& cells : copies)
        for (std::size_t k = 0; k < cells.size(); ++k)
            if ((difference >> (14 - k)) & 1)
                out->flip(cells[k].first, cells[k].second);
    return out;
}

}  // namespace

TEST(QRHeaderModules, DecideAsTheWholeGridOnRealSymbolsMirrorsAndNoise)
{
    std::vector<Zone> zones;
    const char levels[4] = {'L', 'M', 'Q', 'H'};
    for (int version : {1, 2, 7, 10, 25, 40}) {
        const std::string text = "FORMAT CHECK " + std::to_string(version);
        const char level = levels[version % 4];
        for (int variant = 0; variant < 3; ++variant) {
            Degradation d;
            d.mirror = variant == 1;
            // Both angles stay below the 30 degrees from which the image generator turns a symbol
            // back, so the sampler really sees the tilt. Large versions get the smaller one.
            d.degrees = variant == 2 ? (version >= 25 ? 4 : 10) : 0;
            d.blur = variant == 2 && version < 10;
            // Module sizes on both sides of the majority vote's 5 pixels.
            const int pixels = version >= 25 ? 3 + variant : 4 + variant;
            const samplingtest::SymbolImage symbol =
                samplingtest::MakeQrencode(text, version, level, pixels, false, d);
            ASSERT_TRUE(symbol.ok()) << "qrencode version " << version;
            zones.push_back(FromSymbol("qrencode v" + std::to_string(version) + " " + d.describe() + " at " +
                                           std::to_string(pixels) + " px",
                                       symbol));
        }
        const VTRef<zxing::BitMatrix> grid = samplingtest::QrencodeGrid(text, version, level, false);
        ASSERT_TRUE(grid);
        for (int seed : {1, 2}) {
            Zone scrambled = FromGrid("scrambled format v" + std::to_string(version) + " seed " +
                                          std::to_string(seed),
                                      *ScrambledFormat(*grid, 17 * version + seed), 4);
            zones.push_back(scrambled);
        }
        for (bool model1 : {false, true}) {
            if (model1 && version > 14)  // model 1 ends at version 14
                continue;
            Zone m1 = FromGrid("model 1 format v" + std::to_string(version) + (model1 ? ", expected" : ""),
                               *Model1Format(*grid), 5);
            // The same grid goes in twice up to version 14, once with the sampler and decoders set
            // for model 1 and once without.
            m1.model1 = model1;
            zones.push_back(m1);
        }
    }
    // Noise over a zone of a symbol's size, binarized as the driver does.
    for (int seed : {3, 5, 7, 11}) {
        cv::Mat noise(260, 260, CV_8UC1);
        cv::RNG(static_cast<std::uint64_t>(seed)).fill(noise, cv::RNG::UNIFORM, 0, 256);
        Zone zone;
        zone.name = "noise seed " + std::to_string(seed);
        zone.grey = MakeRef<VTMatrix>(noise);
        zxing::HybridBinarizer binarizer(zone.grey, 0);
        zone.binary = zxing::BitMatrixConvertToVTMatrix(*binarizer.getBlackMatrix());
        zone.binary->SetBinaryImage(true);
        zone.area = KJQ_CodeArea(noise.cols, noise.rows);
        // The corners lie 16 pixels inside the noise, a square of 228 pixels. No finder records
        // are filled in for this zone.
        VTPoint_<int> v[4] = {{16, 16}, {244, 16}, {244, 244}, {16, 244}};
        zone.area.SetVertices(v);
        zones.push_back(zone);
    }

    int noiseRejected = 0;
    for (const Zone& zone : zones) {
        const Tally t = CompareWithWholeSampling(zone);
        // The name's first word selects the expectations below, so renaming a kind of zone means
        // changing these prefixes too, or its checks silently stop running.
        const bool model1Format = zone.name.rfind("model 1", 0) == 0;
        if (zone.decodes) {
            EXPECT_GT(t.decoded, 0) << zone.name;
        }
        // Just the format cells of the model 1 grids were rewritten and the data still lies as
        // qrencode placed it. With model 1 expected, the header therefore reads while the full
        // decode must still fail.
        if (zone.name.rfind("scrambled", 0) == 0 || model1Format) {
            EXPECT_EQ(0, t.decoded) << zone.name;
        }
        if (model1Format && zone.model1) {
            EXPECT_GT(t.readable, 0) << zone.name << ": the model 1 format went unread";
        }
        if (zone.name.rfind("noise", 0) == 0)
            noiseRejected += t.rejected;
    }
    EXPECT_GT(noiseRejected, 0) << "the noise gave no candidate to reject";
}
