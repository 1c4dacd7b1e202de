// Deblur decoding of upright linear bands made by zint and blurred by
// ImageMagick, against the ordinary row decode and zbarimg on the same
// bands; and the rescoring of deblurred reads by their centre lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <future>
#include <iterator>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "BandZone.h"
#include "DeblurRowFixtures.h"
#include "api/CImageParameters.h"
#include "api/KJQ_BarcodeFormatSpecification.h"
#include "api/KJQ_CodeArea.h"
#include "decode/KJQBarcodeDecoder.h"
#include "decode/OnedDeblurRows.h"
#include "decode/OnedDeblurScore.h"
#include "decode/OnedRowSegments.h"
#include "falvex/BarcodeFormats.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using SegmentInfo = VT_BinaryImageProbeLine::SegmentInfo;

// A zint symbol of the blurred pages: the text our reads give and the one
// the peers print (a UPC-A is the EAN-13 it is to our decoders).
struct Symbol {
    int zintType;
    std::string data;
    std::string text;
    std::string peerText;
    std::uint64_t format;
};

const Symbol kSymbols[] = {
    {20, "ABC-1234", "ABC-1234", "ABC-1234", BF_CODE_128},
    {20, "Kx9 blur", "Kx9 blur", "Kx9 blur", BF_CODE_128},
    {13, "501234567890", "5012345678900", "5012345678900", BF_EAN_13},
    {13, "400638133393", "4006381333931", "4006381333931", BF_EAN_13},
    {34, "85481800011", "0854818000116", "854818000116", BF_EAN_13 | BF_UPC_A},
    {8, "KIT-39", "KIT-39", "KIT-39", BF_CODE_39 | BF_CODE_39_EXTENDED},
    {25, "KIT93Q", "KIT93Q", "KIT93Q", BF_CODE_93},
    {3, "1234567890", "1234567890", "1234567890", BF_ITF},
};

CImageParameters ParamsFor(std::uint64_t formats)
{
    CImageParameters params;
    params.setBarcodeFormat(static_cast<int>(formats));
    return params;
}

// Without run-time parameters the decode settings alone name the formats.
VTRef<zxing::Result> DeblurRead(const VTRef<VTMatrix>& band, std::uint64_t formats, bool withParams = true)
{
    CImageParameters params = ParamsFor(formats);
    DecodeUnitSettings settings;
    settings.formats = formats;
    KJQ_CodeArea area(band->cols(), band->rows());
    int moduleSize = 0;
    return KJQBarcodeDecoder::DeblurDecode1DBarcode(band, area, withParams ? &params : nullptr, moduleSize, settings,
                                                    false);
}

const std::uint64_t kFormats = BF_CODE_128 | BF_EAN_13 | BF_UPC_A | BF_CODE_39 | BF_CODE_93 | BF_ITF;

class DeblurDecode1D : public onedtest::DeblurRowTest {
protected:
    // A band of the symbol blurred by 0.8 module, ten modules of quiet zone.
    onedtest::GreyRow BlurredBand(int type, const std::string& data, double pixelsPerModule)
    {
        onedtest::GreyRowOptions o;
        o.pixelsPerModule = pixelsPerModule;
        o.blurModules = 0.8;
        o.quietModules = 10;
        return onedtest::RenderGreyRow(NewDir(), type, data, o);
    }
    std::string NewDir()
    {
        const std::string dir = m_dir + "/" + std::to_string(m_next++);
        symboltools::run("mkdir -p " + symboltools::shellQuote(dir));
        return dir;
    }
    static std::vector<int> ModuleRuns(int type, const std::string& data)
    {
        return onedtest::ModuleRunsFromDump(
            symboltools::runChecked("zint -b " + std::to_string(type) + " --dump -d " + symboltools::shellQuote(data)));
    }

    // The row decode of exact module runs, forwards.
    static VTRef<zxing::Result> ReadOfRuns(const std::vector<int>& runs, std::uint64_t formats)
    {
        std::vector<SegmentInfo> segments;
        int total = 0;
        RowToSegments(runs, segments, total);
        CImageParameters params = ParamsFor(formats);
        DecodeUnitSettings settings;
        settings.formats = formats;
        std::vector<OnedFormatInfo> candidates(2);
        return DecodeDeblurOnedRow(&params, segments, total, false, nullptr, {}, candidates, 1, settings, 10);
    }

    // The text each peer prints for each file, read in one run per peer.
    static std::map<std::string, std::string> ZXingReaderTexts(const std::vector<std::string>& files)
    {
        std::map<std::string, std::string> texts;
        std::istringstream lines(symboltools::run("ZXingReader -1 -norotate " + QuotedList(files)));
        for (std::string line; std::getline(lines, line);) {
            const size_t open = line.find('"');
            const size_t close = line.rfind('"');
            if (open == std::string::npos || close <= open)
                continue;
            for (const std::string& f : files)
                if (line.compare(0, f.size() + 1, f + " ") == 0)
                    texts.emplace(f, line.substr(open + 1, close - open - 1));
        }
        return texts;
    }
    static std::map<std::string, std::string> ZbarimgTexts(const std::vector<std::string>& files)
    {
        std::map<std::string, std::string> texts;
        const std::string xml = symboltools::run("zbarimg -q --nodbus --xml -Supca.enable " + QuotedList(files) +
                                                 " 2>/dev/null");
        for (const std::string& f : files) {
            const size_t source = xml.find("<source href='" + f + "'>");
            if (source == std::string::npos)
                continue;
            const size_t next = xml.find("</source>", source);
            const size_t data = xml.find("<![CDATA[", source);
            if (data == std::string::npos || data > next)
                continue;
            const size_t first = data + 9;
            texts.emplace(f, xml.substr(first, xml.find("]]>", first) - first));
        }
        return texts;
    }
    static std::string QuotedList(const std::vector<std::string>& files)
    {
        std::string list;
        for (const std::string& f : files)
            list += " " + symboltools::shellQuote(f);
        return list;
    }
};

// The driver acts on a read above this confidence (it fixes the zone's
// format); weaker reads are guesses the rescoring already marked.
constexpr int kWeakConfidence = 15;

// Blurred, noisy and faint bands of six linear formats at 1.5 to 3 pixels a
// module: no read the driver would act on gives a text other than the
// symbol's, and per blur the deblur road reads at least as many bands as the
// driver's ordinary attempts on the same zones (at 0.6 module they still
// read most) and as each peer on the same files, strictly more up to 1.0
// module. Beyond, a one-module alternation keeps under a tenth of a percent
// of its contrast and nothing reads.
TEST_F(DeblurDecode1D, BlurredBandsReadTheirOwnText)
{
    struct Blur {
        const char* name;
        double sigma;        // Gaussian, in modules
        const char* magick;  // or another blur
        bool deblurReadsMore;
    };
    const Blur kBlurs[] = {
        {"sigma 0.6", 0.6, "", true},
        {"sigma 0.8", 0.8, "", true},
        {"sigma 1.0", 1.0, "", true},
        {"sigma 1.2", 1.2, "", false},
        {"sigma 1.4", 1.4, "", false},
        {"motion 0x6+0", 0.0, "-motion-blur 0x6+0", false},
    };
    const double kPixels[] = {1.5, 2.0, 2.5, 3.0};
    struct Look {
        const char* magick;
        double noise;
    };
    const Look kLooks[] = {{"", 0.0}, {"", 0.3}, {"-level -60%,160%", 0.0}};
    for (const Blur& blur : kBlurs) {
        struct Band {
            const Symbol* symbol;
            onedtest::GreyRowOptions options;
            std::string dir;
            std::string what;
            onedtest::GreyRow row;
        };
        std::vector<Band> bands;
        // Each symbol at two module widths, the looks taken in turn.
        for (size_t i = 0; i < std::size(kSymbols); ++i) {
            for (size_t j = 0; j < 2; ++j) {
                const Look& look = kLooks[(i + j) % std::size(kLooks)];
                onedtest::GreyRowOptions options;
                options.pixelsPerModule = kPixels[(i + 2 * j) % std::size(kPixels)];
                options.blurModules = blur.sigma;
                options.noise = look.noise;
                options.magick = std::string(look.magick) + " " + blur.magick;
                options.quietModules = 10;
                std::string what = kSymbols[i].data + " " + blur.name + " ppm " +
                                   std::to_string(options.pixelsPerModule) + " noise " + std::to_string(look.noise) +
                                   " " + look.magick;
                bands.push_back(Band{&kSymbols[i], std::move(options), NewDir(), std::move(what), {}});
            }
        }
        // The tools render a few bands at a time.
        constexpr size_t kAtOnce = 4;
        for (size_t k = 0; k < bands.size(); k += kAtOnce) {
            std::vector<std::future<onedtest::GreyRow>> rendering;
            for (size_t b = k; b < std::min(bands.size(), k + kAtOnce); ++b)
                rendering.push_back(std::async(std::launch::async, [&band = bands[b]] {
                    return onedtest::RenderGreyRow(band.dir, band.symbol->zintType, band.symbol->data, band.options);
                }));
            for (size_t b = k; b < std::min(bands.size(), k + kAtOnce); ++b)
                bands[b].row = rendering[b - k].get();
        }
        struct Tally {
            int reads = 0;
            int reported = 0;  // at the default least confidence a result is reported with
            int weak = 0;
        };
        struct Count {
            VTRef<zxing::Result> read;
            Tally& tally;
        };
        Tally deblur;
        Tally ordinary;
        for (const Band& band : bands) {
            const Symbol& s = *band.symbol;
            const onedtest::GreyRow& row = band.row;
            const std::string& what = band.what;
            ASSERT_TRUE(row.grey) << what;
            const VTRef<KJQ_CodeArea> zone = decodetest::BandZone(row.grey->GetMat(), row.firstBarColumn,
                                                                  row.lastBarColumn, band.options.pixelsPerModule);
            const Count roads[] = {
                {DeblurRead(row.grey, kFormats), deblur},
                {decodetest::OrdinaryAttempts(row.grey, *zone, kFormats), ordinary},
            };
            for (const Count& road : roads) {
                const VTRef<zxing::Result>& read = road.read;
                if (!read)
                    continue;
                if (read->getConfScore() <= kWeakConfidence) {
                    ++road.tally.weak;
                    continue;
                }
                EXPECT_EQ(read->getText(), s.text) << what;
                EXPECT_NE(static_cast<std::uint64_t>(read->getBarcodeFormat()) & s.format, 0u) << what;
                ASSERT_GE(read->getResultPoints().size(), 4u) << what;
                road.tally.reads += read->getText() == s.text ? 1 : 0;
                road.tally.reported +=
                    read->getConfScore() >= KJQ_BarcodeFormatSpecification::kDefaultMinResultConfidence ? 1 : 0;
            }
        }
        std::vector<std::string> files;
        for (const Band& b : bands)
            files.push_back(b.dir + "/grey.png");
        const std::map<std::string, std::string> zxing = ZXingReaderTexts(files);
        const std::map<std::string, std::string> zbar = ZbarimgTexts(files);
        int zxingReads = 0;
        int zbarReads = 0;
        for (const Band& b : bands) {
            const std::string file = b.dir + "/grey.png";
            const auto z = zxing.find(file);
            zxingReads += z != zxing.end() && z->second == b.symbol->peerText ? 1 : 0;
            const auto zb = zbar.find(file);
            zbarReads += zb != zbar.end() && zb->second == b.symbol->peerText ? 1 : 0;
        }
        std::printf("%s: %zu bands, deblur %d (%d reported, %d weak), ordinary attempts %d (%d reported, %d weak), "
                    "ZXingReader %d, zbarimg %d\n",
                    blur.name, bands.size(), deblur.reads, deblur.reported, deblur.weak, ordinary.reads,
                    ordinary.reported, ordinary.weak, zxingReads, zbarReads);
        for (int other : {ordinary.reads, zxingReads, zbarReads}) {
            EXPECT_GE(deblur.reads, other) << blur.name;
            if (blur.deblurReadsMore) {
                EXPECT_GT(deblur.reads, other) << blur.name;
            }
        }
    }
}

// A Code 32 symbol is a Code 39 one: asked for, the deblur road reads it as
// Code 32, from the decode settings alone too, scored as its Code 39 reading.
TEST_F(DeblurDecode1D, Code32BandsReadAsCode32)
{
    const onedtest::GreyRow row = BlurredBand(129, "19479686", 2.5);
    ASSERT_TRUE(row.grey);
    const VTRef<zxing::Result> plain = DeblurRead(row.grey, BF_CODE_39);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->getText(), "5TSR9Y");
    for (std::uint64_t formats : {BF_CODE_39 | BF_CODE_32, BF_CODE_39 | BF_CODE_39_EXTENDED | BF_CODE_32}) {
        for (bool withParams : {true, false}) {
            const VTRef<zxing::Result> code32 = DeblurRead(row.grey, formats, withParams);
            ASSERT_TRUE(code32) << std::hex << formats << " " << withParams;
            EXPECT_EQ(code32->getText(), "A194796862") << std::hex << formats << " " << withParams;
            EXPECT_EQ(static_cast<std::uint64_t>(code32->getBarcodeFormat()), BF_CODE_32) << withParams;
            EXPECT_EQ(code32->getConfScore(), plain->getConfScore()) << std::hex << formats << " " << withParams;
        }
    }
}

// A band read backwards gives the same text, flagged reversed, with its
// corners starting at the bottom right; both spans cover the bars.
TEST_F(DeblurDecode1D, ReversedBandsStartAtTheBottomRight)
{
    constexpr double kPixelsPerModule = 3.0;
    const onedtest::GreyRow row = BlurredBand(20, "ABC-1234", kPixelsPerModule);
    ASSERT_TRUE(row.grey);
    cv::Mat flipped;
    cv::flip(row.grey->GetMat(), flipped, 1);
    const int w = row.grey->cols();
    const int h = row.grey->rows();
    const double tolerance = 2.0 * kPixelsPerModule;
    for (bool mirrored : {false, true}) {
        VTRef<VTMatrix> band = mirrored ? MakeRef<VTMatrix>(flipped) : row.grey;
        VTRef<zxing::Result> read = DeblurRead(band, kFormats);
        ASSERT_TRUE(read) << mirrored;
        EXPECT_EQ(read->getText(), "ABC-1234");
        EXPECT_EQ(read->getOndDReverse(), mirrored);
        const auto& p = read->getResultPoints();
        ASSERT_GE(p.size(), 4u);
        const double left = mirrored ? w - row.lastBarColumn : row.firstBarColumn;
        const double right = mirrored ? w - row.firstBarColumn : row.lastBarColumn;
        const int start = mirrored ? 1 : 0;  // index of the leftmost corner on the first edge
        EXPECT_NEAR(p[static_cast<size_t>(start)]->getX(), left, tolerance) << mirrored;
        EXPECT_NEAR(p[static_cast<size_t>(1 - start)]->getX(), right, tolerance) << mirrored;
        EXPECT_EQ(p[0]->getY(), mirrored ? h : 0) << mirrored;
        EXPECT_EQ(p[2]->getY(), mirrored ? 0 : h) << mirrored;
    }
}

// Module counts of zint's symbols, read as a row in each direction asked.
TEST_F(DeblurDecode1D, RowsReadInTheDirectionsAsked)
{
    const std::vector<int> runs = ModuleRuns(20, "ABC-1234");
    ASSERT_FALSE(runs.empty());
    struct Case {
        bool reversedRow;
        int direction;
        bool reads;
    };
    const Case cases[] = {
        {false, 1, true}, {false, 0, true}, {false, -1, false},
        {true, 1, false}, {true, 0, true},  {true, -1, true},
    };
    CImageParameters params = ParamsFor(kFormats);
    for (const Case& c : cases) {
        std::vector<int> row = runs;
        if (c.reversedRow)
            std::reverse(row.begin(), row.end());
        std::vector<SegmentInfo> segments;
        int total = 0;
        RowToSegments(row, segments, total);
        DecodeUnitSettings settings;
        settings.formats = kFormats;
        std::vector<OnedFormatInfo> formats(2);
        VTRef<zxing::Result> read =
            DecodeDeblurOnedRow(&params, segments, total, false, nullptr, {}, formats, c.direction, settings, 10);
        const std::string what = std::string(c.reversedRow ? "reversed" : "forward") + " row, direction " +
                                 std::to_string(c.direction);
        ASSERT_EQ(static_cast<bool>(read), c.reads) << what;
        if (!read)
            continue;
        EXPECT_EQ(read->getText(), "ABC-1234") << what;
        EXPECT_EQ(read->getOndDReverse(), c.reversedRow) << what;
        // The read appends its span to the format evidence.
        EXPECT_EQ(formats.size(), 3u) << what;
    }
}

// Deblurred units whose ambiguous run is wrong in its first alternative
// still read once the walk reaches the right one; a target format the
// counts do not belong to reads nothing.
TEST_F(DeblurDecode1D, AmbiguousRunsAreWalkedBestFirst)
{
    const std::vector<int> runs = ModuleRuns(20, "ABC-1234");
    ASSERT_GT(runs.size(), 20u);
    const size_t first = 13;  // inside the second data character
    const size_t length = 3;
    std::vector<DeblurResultUnit> units;
    std::vector<DeblurResultCandidateUnit> candidates(1);
    DeblurResultCandidateUnit& c = candidates[0];
    std::vector<int> wrong(runs.begin() + first, runs.begin() + first + length);
    wrong[0] += 1;
    wrong[1] = wrong[1] > 1 ? wrong[1] - 1 : wrong[1] + 1;
    c.groups[0].barSizes = wrong;
    c.groups[0].score = 3;
    c.groups[1].barSizes.assign(runs.begin() + first, runs.begin() + first + length);
    c.groups[1].score = 7;
    c.groupCount = 2;
    for (size_t i = 0; i < runs.size(); ++i) {
        if (i == first)
            units.push_back({0, 0});
        if (i >= first && i < first + length)
            continue;
        units.push_back({runs[i], -1});
    }
    struct Case {
        std::uint64_t target;
        bool reads;
    };
    for (const Case& t : {Case{0, true}, Case{2, true}, Case{0x10, false}, Case{160, false}}) {
        CImageParameters params = ParamsFor(kFormats);
        DecodeUnitSettings settings;
        settings.formats = kFormats;
        std::vector<OnedFormatInfo> formats(2);
        std::vector<DeblurResultBar> bars;
        VTRef<zxing::Result> read = DecodeOnedDeblurResult(units, candidates, bars, 0, &params, nullptr, formats, 0,
                                                           t.target, settings);
        ASSERT_EQ(static_cast<bool>(read), t.reads) << std::hex << t.target;
        if (read) {
            EXPECT_EQ(read->getText(), "ABC-1234");
        }
    }
    // The first alternative alone does not read.
    std::vector<DeblurResultCandidateUnit> firstOnly = candidates;
    firstOnly[0].groupCount = 1;
    CImageParameters params = ParamsFor(kFormats);
    DecodeUnitSettings settings;
    settings.formats = kFormats;
    std::vector<OnedFormatInfo> formats(2);
    std::vector<DeblurResultBar> bars;
    EXPECT_FALSE(DecodeOnedDeblurResult(units, firstOnly, bars, 0, &params, nullptr, formats, 0, 0, settings));
}

// Centre lines that space out the read's own pattern score well, shifted
// ones lower; a format without a character layout (DataBar) keeps the
// read's confidence instead of dividing by its zero character size.
TEST_F(DeblurDecode1D, CentreLinesScoreTheRead)
{
    struct Sample {
        int zintType;
        std::string data;
    };
    for (const Sample& sample : {Sample{20, "ABC-1234"}, Sample{13, "501234567890"}}) {
        const std::vector<int> runs = ModuleRuns(sample.zintType, sample.data);
        VTRef<zxing::Result> read = ReadOfRuns(runs, kFormats);
        ASSERT_TRUE(read) << sample.data;
        auto bars = [&](double jitter) {
            std::vector<Bar> out;
            double x = 30.0;
            for (size_t i = 0; i < runs.size(); ++i) {
                Bar b;
                const double w = runs[i] * 3.0;
                // Every third element's centre moves by jitter modules.
                b.centerPos = x + w / 2.0 + (i % 3 == 1 ? jitter * 3.0 : 0.0);
                b.peakLevel = i % 2 == 0 ? 100.0f + static_cast<float>(runs[i]) : 0.0f;
                x += w;
                out.push_back(b);
            }
            out.push_back(Bar());  // the closing sentinel
            return out;
        };
        const int exact = CalDeblurResultScoreByCenterLines(bars(0.0), read);
        const int shifted = CalDeblurResultScoreByCenterLines(bars(0.45), read);
        EXPECT_GE(exact, 60) << sample.data;
        EXPECT_LT(shifted, exact) << sample.data;
    }

    const std::uint64_t kNoLayout[] = {BF_GS1_DATABAR_OMNIDIRECTIONAL, BF_GS1_DATABAR_EXPANDED,
                                       BF_GS1_DATABAR_LIMITED};
    for (std::uint64_t format : kNoLayout) {
        VTRef<zxing::Result> r(new zxing::Result("0100012345678905", {}, {}, {}, format, 3));
        r->setConfScore(77);
        r->getOneDElementWidths() = std::vector<int>(46, 1);
        r->getOneDDetails().firstBarIndex = 0;
        r->getOneDDetails().lastBarIndex = 45;
        std::vector<Bar> segments(47);
        for (size_t i = 0; i < segments.size(); ++i)
            segments[i].centerPos = 3.0 * static_cast<double>(i);
        EXPECT_EQ(CalDeblurResultScoreByCenterLines(segments, r), 77) << std::hex << format;
    }
}

// Centre lines of a symbol wrapped round a cylinder: seen square on, its
// modules span three pixels at the middle and shrink toward both edges.
// Where every character spans the same modules (Code 39, Code 93) each is
// scored at its own scale and the read keeps a sound score; Codabar, whose
// characters take two widths, keeps one scale for the symbol, so a
// character whose lines are spread wider than its pattern stays marked.
TEST_F(DeblurDecode1D, CentreLinesFollowTheScaleOfACurvedSymbol)
{
    struct Case {
        int zintType;
        std::string data;
        std::uint64_t format;
        double halfAngle;  // of the cylinder the symbol spans, in radians
        size_t spreadFrom;  // elements from here to spreadTo lie 40% wider (0: none)
        size_t spreadTo;
        bool sound;
    };
    const Case cases[] = {
        {8, "J2LXO2P8+VRT", BF_CODE_39, 1.1, 0, 0, true},
        {8, "KIT-39", BF_CODE_39, 1.2, 0, 0, true},
        {25, "KIT93QRST", BF_CODE_93, 1.1, 0, 0, true},
        {18, "A40156B", BF_CODABAR, 0.0, 0, 0, true},
        // The third character, elements 16 to 23.
        {18, "A40156B", BF_CODABAR, 0.0, 16, 23, false},
    };
    for (const Case& c : cases) {
        VTRef<zxing::Result> read = ReadOfRuns(ModuleRuns(c.zintType, c.data), c.format);
        ASSERT_TRUE(read) << c.data;
        ASSERT_EQ(static_cast<std::uint64_t>(read->getBarcodeFormat()), c.format) << c.data;
        // The lines of the read's own pattern (its wide elements span three).
        std::vector<double> widths;
        for (size_t i = 0; i < read->getOneDElementWidths().size(); ++i) {
            const bool spread = c.spreadFrom > 0 && i >= c.spreadFrom && i <= c.spreadTo;
            widths.push_back(read->getOneDElementWidths()[i] * (spread ? 1.4 : 1.0));
        }
        const double modules = std::accumulate(widths.begin(), widths.end(), 0.0);
        // Pixel of module u: the middle maps at 3 pixels a module.
        auto pixelOf = [&](double u) {
            if (c.halfAngle <= 0.0)
                return 3.0 * u;
            const double radius = 3.0 * modules / (2.0 * c.halfAngle);
            return radius * std::sin((u / modules - 0.5) * 2.0 * c.halfAngle) + radius;
        };
        std::vector<Bar> lines;
        double u = 0.0;
        for (size_t i = 0; i < widths.size(); ++i) {
            Bar b;
            b.centerPos = 30.0 + pixelOf(u + widths[i] / 2.0);
            b.peakLevel = static_cast<float>(i % 2 == 0 ? 100.0 + widths[i] : 0.0);
            u += widths[i];
            lines.push_back(b);
        }
        lines.push_back(Bar());  // the closing sentinel
        const int score = CalDeblurResultScoreByCenterLines(lines, read);
        if (c.sound)
            EXPECT_GE(score, 60) << c.data << " " << c.halfAngle;
        else
            EXPECT_LT(score, 40) << c.data;
    }
}

// Centre lines of a UPC-A against its own read, with the lines moved a
// module late from an element inside one character on, and again from one
// inside another: two characters whose spacing no longer fits them. The
// read scores far lower whether the second lies left or right of the middle
// guard (the right half's characters begin five elements after the left
// half's last).
TEST_F(DeblurDecode1D, CentreLinesMarkMisplacedBarsOnBothSidesOfTheMiddleGuard)
{
    const std::string data = "85481800011";  // 854818000116
    const std::vector<int> runs = ModuleRuns(34, data);
    VTRef<zxing::Result> read = ReadOfRuns(runs, BF_UPC_A);
    ASSERT_TRUE(read);
    // Three pixels a module; the lines from each of the elements on a
    // module later.
    auto scoreWith = [&](std::vector<size_t> moved) {
        std::vector<Bar> lines;
        double x = 30.0;
        for (size_t i = 0; i < runs.size(); ++i) {
            Bar b;
            const double late = 3.0 * static_cast<double>(std::count_if(moved.begin(), moved.end(),
                                                                          [i](size_t from) { return i >= from; }));
            b.centerPos = x + runs[i] * 1.5 + late;
            b.peakLevel = static_cast<float>(i % 2 == 0 ? 100 + runs[i] : 0);
            x += runs[i] * 3.0;
            lines.push_back(b);
        }
        lines.push_back(Bar());  // the closing sentinel
        return CalDeblurResultScoreByCenterLines(lines, read);
    };
    const int exact = scoreWith({});
    EXPECT_GE(exact, 60);
    // Element 6 ends the first character; 14 ends the third; 43 ends the
    // third after the middle guard.
    const std::vector<size_t> cases[] = {{6, 14}, {6, 43}};
    for (const std::vector<size_t>& moved : cases) {
        EXPECT_LT(scoreWith(moved), exact - 30) << moved.back();
    }
}

// A deblurred EAN-13 whose first character's centre lines fit it badly:
// forgiven while the deblurring gave that character's counts (or a second
// candidate held the read's count), but not when the row decoder put a
// digit of its own there, whose error the check digit may balance. A
// UPC-A, one code set a half, keeps the forgiveness.
TEST_F(DeblurDecode1D, CentreLinesRefuseAGuessedDigitTheyDoNotBearOut)
{
    struct Case {
        int zintType;
        std::string data;
        std::uint64_t formats;
        bool otherCount;   // the deblurring's count of element 5 differs from the read's
        bool secondHolds;  // its second candidate is the read's count
        bool linesFit;     // the character's centre lines fit the read
        bool refused;
    };
    const Case cases[] = {
        {13, "978044101498", BF_EAN_13, false, false, false, false},
        {13, "978044101498", BF_EAN_13, true, false, false, true},
        {13, "978044101498", BF_EAN_13, true, true, false, false},
        {13, "978044101498", BF_EAN_13, true, false, true, false},
        {34, "85481800011", BF_EAN_13 | BF_UPC_A, true, false, false, false},
    };
    for (const Case& c : cases) {
        const std::vector<int> runs = ModuleRuns(c.zintType, c.data);
        VTRef<zxing::Result> read = ReadOfRuns(runs, c.formats);
        ASSERT_TRUE(read) << c.data;
        std::vector<Bar> lines;
        double x = 30.0;
        for (size_t i = 0; i < runs.size(); ++i) {
            Bar b;
            // From element 6 on the lines lie a module late: the gap from
            // element 5 to 6 inside the first character no longer fits.
            b.centerPos = x + runs[i] * 1.5 + (!c.linesFit && i >= 6 ? 3.0 : 0.0);
            b.peakLevel = static_cast<float>(i % 2 == 0 ? 100 + runs[i] : 0);
            b.barSize = runs[i];
            if (i == 5 && c.otherCount) {
                b.barSize = runs[i] + 1;
                b.altBarSize = c.secondHolds ? runs[i] : 0;
            }
            x += runs[i] * 3.0;
            lines.push_back(b);
        }
        lines.push_back(Bar());  // the closing sentinel
        const int score = CalDeblurResultScoreByCenterLines(lines, read);
        if (c.refused)
            EXPECT_LE(score, 0) << read->getText();
        else
            EXPECT_GT(score, 30) << read->getText() << " " << c.otherCount << c.secondHolds << c.linesFit;
    }
}

// The gap after a digit is no part of any digit's own spacings, so moving
// every later centre line out leaves the read's score alone, unless the
// digit is one of the patterns (1132, 1231 here) whose fit a wider gap
// after it shows to be strained: two such digits bring the score down.
TEST_F(DeblurDecode1D, AWideGapAfterAStrainProneDigitCostsItsScore)
{
    // Right half 4 5 5 0 0 and the check digit: R4 is 1132, R5 1231, R0 3211.
    const std::vector<int> runs = ModuleRuns(13, "123456445500");
    VTRef<zxing::Result> read = ReadOfRuns(runs, BF_EAN_13);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->getText().substr(7, 5), "45500");
    constexpr double kModule = 3.0;
    auto scoreWithGapsAfter = [&](std::initializer_list<int> digits) {
        std::vector<Bar> lines;
        double x = 30.0;
        for (size_t i = 0; i < runs.size(); ++i) {
            Bar b;
            b.centerPos = x + runs[i] * kModule / 2.0;
            for (int c : digits) {
                // Last element of digit c (0..11), past the start guard and,
                // on the right, the middle guard.
                const size_t last = static_cast<size_t>(3 + 4 * c + 3 + (c >= 6 ? 5 : 0));
                if (i > last)
                    b.centerPos += 0.6 * kModule;
            }
            b.peakLevel = static_cast<float>(i % 2 == 0 ? 100 + runs[i] : 0);
            b.barSize = runs[i];
            x += runs[i] * kModule;
            lines.push_back(b);
        }
        lines.push_back(Bar());  // the closing sentinel
        VTRef<zxing::Result> copy = read;
        return CalDeblurResultScoreByCenterLines(lines, copy);
    };
    const int exact = scoreWithGapsAfter({});
    const int afterZeros = scoreWithGapsAfter({9, 10});  // R0 R0
    const int afterProne = scoreWithGapsAfter({6, 7});   // R4 R5
    EXPECT_GE(exact, 60);
    // The wider gaps stretch the scale a little for both.
    EXPECT_GE(afterZeros + 10, exact);
    EXPECT_LT(afterProne + 10, afterZeros);
}

}  // namespace
