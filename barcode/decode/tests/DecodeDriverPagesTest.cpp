/*
 * Draws symbols of several two-dimensional code types, turns, warps, blurs or compresses them, and
 * checks what the decode driver reads from a known zone on the page. The table of symbols is
 * crossed with the list of conditions; each pair is rendered, pasted on a white page and saved,
 * then decoded. The same saved file goes to a peer reader, and a page that the peer reads and the
 * driver misses fails the test. Corner positions are checked by mapping the result's points back
 * to page pixels. A last test feeds random noise and expects no result.
 */
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "SamplingImages.h"
#include "decode/CodeAreaDecodeUnit.h"
#include "decode/KJQBarcodeDecoder.h"
#include "decode/ZoneDecodeChainDriver.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTTransform.h"
#include "testsupport/DriverModeRun.h"
#include "twod/common/ResultPoint.h"

namespace veltrosan {
namespace kjq {
namespace {

using samplingtest::Degradation;
using samplingtest::SymbolImage;

constexpr int kPageWidth = 1280;
constexpr int kPageHeight = 960;

// A symbol pasted into a white page, with the zone a locator would report.
struct Page {
    // Both references stay null when Paste refuses a symbol, so a caller has to test them before
    // ReadZone dereferences the zone.
    VTRef<VTMatrix> grey;
    VTRef<KJQ_CodeArea> zone;
    std::string file;  // for the peer
};

// The zone starts in the symbol image's coordinates and has to move by the same offset as the
// pixels. A 300x300 symbol lands at (490, 330), so its corner (0, 0) becomes (490, 330).
Page Paste(const SymbolImage& symbol, std::uint64_t format, double blurModules, bool jpeg)
{
    Page page;
    cv::Mat canvas(kPageHeight, kPageWidth, CV_8UC1, cv::Scalar(255));
    const cv::Mat& grey = symbol.grey->GetMat();
    if (grey.cols > kPageWidth || grey.rows > kPageHeight)
        return page;
    const int x0 = (kPageWidth - grey.cols) / 2, y0 = (kPageHeight - grey.rows) / 2;
    grey.copyTo(canvas(cv::Rect(x0, y0, grey.cols, grey.rows)));
    // The sigma is in pixels, so the same setting softens large and small modules alike: 0.5
    // module at 6 pixels a module is a sigma of 3. The zero size lets OpenCV derive the kernel
    // from it.
    if (blurModules > 0)
        cv::GaussianBlur(canvas, canvas, cv::Size(0, 0), blurModules * symbol.pixelsPerModule);
    page.file = symbol.file + (jpeg ? ".page.jpg" : ".page.png");
    // The extension picks the encoder, and the quality setting matters to the JPEG alone.
    cv::imwrite(page.file, canvas, {cv::IMWRITE_JPEG_QUALITY, 60});
    // Reading the file back puts the compression loss into the driver's pixels too, so both
    // readers judge the same page.
    page.grey = MakeRef<VTMatrix>(cv::imread(page.file, cv::IMREAD_GRAYSCALE));
    KJQ_CodeArea area = symbol.zone(format == BF_QR_CODE);
    VTPoint_<int> v[4];
    area.GetVertices(v, 4);
    for (VTPoint_<int>& p : v)
        p = VTPoint_<int>(p.x + x0, p.y + y0);
    area.SetVertices(v);
    // Finder centres are stored apart from the vertices and need the same shift; the loop takes
    // references so that the zone itself changes.
    for (QRLocationPattern& f : area.qrFinderPatterns) {
        f.centerX += static_cast<float>(x0);
        f.centerY += static_cast<float>(y0);
    }
    area.imageWidth = kPageWidth;
    area.imageHeight = kPageHeight;
    area.moduleSize = static_cast<float>(symbol.pixelsPerModule);
    area.angle = area.GetOrientationAngle();
    // Whatever is neither QR nor Micro QR is labelled DataMatrix, so a symbol of another format
    // needs its own branch here.
    area.formatContainer.locatedType = format == BF_QR_CODE ? LBF_QR_CODE
                                       : format == BF_MICRO_QR ? LBF_MICRO_QR
                                                               : LBF_DATAMATRIX;
    page.zone = area.Clone();
    return page;
}

using Read = drivertest::ZoneRead;

Read ReadZone(const Page& page, std::uint64_t formats)
{
    return drivertest::ReadZone(page.grey, *page.zone, formats);
}

// Largest distance of the result's corners, mapped back to the page,
// from the nearest zone corner.
double CornerError(const Read& read, const KJQ_CodeArea& zone)
{
    // The caller must have checked that there is a result. With fewer than four points the huge
    // return value fails whichever limit it is compared with.
    const zxing::Result::Points& points = read.result->getResultPoints();
    if (points.size() < 4)
        return 1e9;
    // The result's points lie in the space the read's transform leads to, so its inverse brings
    // them back to the page.
    VTRef<VTMatrix> back = MakeRef<VTMatrix>(read.toImage->GetMat().inv());
    double worst = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        VTPoint_<float> p(points[k]->getX(), points[k]->getY());
        VTTransform::CalOperatePt(p, p, back.get());
        double nearest = 1e9;
        // Each point is matched to its closest vertex, so the order of the corners plays no part
        // in the error.
        for (int c = 0; c < 4; ++c) {
            const VTPoint_<int> v = zone.GetVertex(c);
            nearest = std::min(nearest, std::hypot(static_cast<double>(p.x - v.x), static_cast<double>(p.y - v.y)));
        }
        worst = std::max(worst, nearest);
    }
    return worst;
}

struct Symbol {
    const char* name;
    std::uint64_t format;
    const char* peerFormat;  // empty: the peer reads no such symbol
    std::string text;
    // A plain function pointer, so the generators with their differing arguments are wrapped below
    // in functions of one signature.
    SymbolImage (*make)(const std::string& text, const Degradation& d);
};

SymbolImage QRv1(const std::string& t, const Degradation& d) { return samplingtest::MakeQrencode(t, 1, 'L', 6, false, d); }
SymbolImage QRv7(const std::string& t, const Degradation& d) { return samplingtest::MakeQrencode(t, 7, 'M', 5, false, d); }
SymbolImage QRv15(const std::string& t, const Degradation& d) { return samplingtest::MakeQrencode(t, 15, 'Q', 4, false, d); }
SymbolImage QRv25(const std::string& t, const Degradation& d) { return samplingtest::MakeQrencode(t, 25, 'H', 4, false, d); }
SymbolImage QRv40(const std::string& t, const Degradation& d) { return samplingtest::MakeQrencode(t, 40, 'L', 3, false, d); }
SymbolImage MicroM3(const std::string& t, const Degradation& d) { return samplingtest::MakeZint(t, "-b 97 --vers=3", 6, d); }
SymbolImage DMSquare(const std::string& t, const Degradation& d) { return samplingtest::MakeZint(t, "-b 71 --vers=5", 6, d); }
SymbolImage DMRect(const std::string& t, const Degradation& d) { return samplingtest::MakeZint(t, "-b 71 --vers=26", 6, 32, d); }
SymbolImage DM32(const std::string& t, const Degradation& d) { return samplingtest::MakeZint(t, "-b 71 --vers=11", 5, d); }
// For zint's type 71, --vers is an index into a list of sizes, not a side length: 16 gives 64x64
// and 24 gives 144x144.
SymbolImage DM64(const std::string& t, const Degradation& d) { return samplingtest::MakeZint(t, "-b 71 --vers=16", 4, d); }
SymbolImage DM144(const std::string& t, const Degradation& d) { return samplingtest::MakeZint(t, "-b 71 --vers=24", 3, d); }

const Symbol kSymbols[] = {
    {"QR v1-L", BF_QR_CODE, "QRCode", "V1 PAGE", &QRv1},
    {"QR v7-M", BF_QR_CODE, "QRCode", "THE DRIVER READS VERSION SEVEN", &QRv7},
    {"QR v15-Q", BF_QR_CODE, "QRCode", "VERSION FIFTEEN AT LEVEL Q", &QRv15},
    {"QR v25-H", BF_QR_CODE, "QRCode", "VERSION TWENTY-FIVE AT LEVEL H", &QRv25},
    {"QR v40-L", BF_QR_CODE, "QRCode", "VERSION FORTY", &QRv40},
    {"Micro QR M3", BF_MICRO_QR, "", "MICRO 3", &MicroM3},
    {"DataMatrix 20x20", BF_DATAMATRIX, "DataMatrix", "DM SQUARE", &DMSquare},
    {"DataMatrix 8x32", BF_DATAMATRIX, "DataMatrix", "DM RECT", &DMRect},
    {"DataMatrix 32x32", BF_DATAMATRIX, "DataMatrix", "DATAMATRIX THIRTY-TWO", &DM32},
    {"DataMatrix 64x64", BF_DATAMATRIX, "DataMatrix", "DATAMATRIX OF SIXTY-FOUR MODULES", &DM64},
    {"DataMatrix 144x144", BF_DATAMATRIX, "DataMatrix", "THE LARGEST DATAMATRIX", &DM144},
};

struct Condition {
    const char* name;
    Degradation degradation;
    double blurModules = 0;
    bool jpeg = false;
};

// Five turns and four single degradations make nine conditions, each applied alone; with eleven
// symbols that is 99 pages.
std::vector<Condition> Conditions()
{
    std::vector<Condition> conditions;
    for (double degrees : {0.0, 10.0, 45.0, 90.0, 180.0}) {
        Condition c{"turned", Degradation()};
        c.degradation.degrees = degrees;
        c.degradation.keepTurn = true;
        conditions.push_back(c);
    }
    Condition warped{"warped", Degradation()};
    warped.degradation.perspective = 0.08;
    conditions.push_back(warped);
    Condition blurred{"blurred", Degradation()};
    blurred.blurModules = 0.5;
    conditions.push_back(blurred);
    Condition noisy{"noisy", Degradation()};
    noisy.degradation.noise = true;
    conditions.push_back(noisy);
    Condition jpeg{"jpeg 60", Degradation()};
    jpeg.jpeg = true;
    conditions.push_back(jpeg);
    return conditions;
}

TEST(DecodeDriverPages, TemplateRoadReadsWhatThePeerReads)
{
    int ours = 0, theirs = 0, total = 0;
    std::vector<std::string> misses;
    for (const Symbol& s : kSymbols) {
        for (const Condition& c : Conditions()) {
            const std::string where = std::string(s.name) + ", " + c.name + " " + c.degradation.describe();
            const SymbolImage symbol = s.make(s.text, c.degradation);
            ASSERT_TRUE(symbol.ok()) << where;
            const Page page = Paste(symbol, s.format, c.blurModules, c.jpeg);
            ASSERT_TRUE(page.grey && page.zone) << where;
            // Every format is allowed, so the format check below tests the driver's own choice.
            const Read read = ReadZone(page, BF_ALL);
            const bool ok = read.result && read.result->getText() == s.text;
            // No result is not a failure in itself, but a result with the wrong text or format is
            // one, whatever the peer does.
            if (read.result) {
                EXPECT_EQ(read.result->getText(), s.text) << where;
                EXPECT_EQ(read.result->getBarcodeFormat(), s.format) << where;
                // Warped, blurred and obliquely turned pages move the drawn
                // corners by up to a module.
                const bool soft = c.degradation.perspective > 0 || c.blurModules > 0 ||
                                  std::fmod(c.degradation.degrees, 90.0) != 0.0;
                // Turns of 0, 90 and 180 degrees leave no remainder and keep the 2-pixel limit,
                // while 10 and 45 get a whole module.
                EXPECT_LE(CornerError(read, *page.zone), soft ? symbol.pixelsPerModule : 2.0) << where;
            }
            ++total;
            ours += ok ? 1 : 0;
            // Pages without a peer format still count in the total and in our reads, so the peer's
            // count can reach 90 of the 99 at most.
            if (!*s.peerFormat)
                continue;
            const bool peer = samplingtest::ZXingReads(page.file, s.peerFormat, s.text);
            theirs += peer ? 1 : 0;
            // Misses are collected instead of asserted at once, so one run names them all.
            if (peer && !ok)
                misses.push_back(where);
        }
    }
    std::printf("template road read %d of %d pages, the peer %d\n", ours, total, theirs);
    EXPECT_TRUE(misses.empty()) << "the peer reads, we do not: " << ::testing::PrintToString(misses);
    // Were the peer to read nothing, the list of misses would be empty even with a driver that
    // reads nothing; this check catches that.
    EXPECT_GT(ours, 0);
}

TEST(DecodeDriverPages, NoiseZoneYieldsNothing)
{
    cv::Mat noise(kPageHeight, kPageWidth, CV_8UC1);
    cv::randu(noise, 0, 255);
    Page page;
    page.grey = MakeRef<VTMatrix>(noise);
    KJQ_CodeArea area(kPageWidth, kPageHeight);
    // A 300-pixel square at 6 pixels a module, so the noise poses as a plausible QR zone 50
    // modules wide.
    VTPoint_<int> v[4] = {{500, 300}, {800, 300}, {800, 600}, {500, 600}};
    area.SetVertices(v);
    area.moduleSize = 6;
    area.formatContainer.locatedType = LBF_QR_CODE;
    page.zone = area.Clone();
    EXPECT_FALSE(ReadZone(page, BF_ALL).result);
}

}  // namespace
}  // namespace kjq
}  // namespace veltrosan
