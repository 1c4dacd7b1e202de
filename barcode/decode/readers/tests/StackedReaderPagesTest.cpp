/*
 * Draws PDF417, MicroPDF417 and Aztec symbols with zint, degrades them with ImageMagick and checks
 * what the readers make of the pages. MakePage renders a symbol and carries its known corners
 * through the same warp and turn as its pixels, so a Page holds grey and binary images together
 * with a zone computed rather than detected. Read passes that Page to MultiFormatReader, and the
 * tests compare text, details, corners and sizes with what zint was told to draw. Some
 * expectations depend on whether a peer reader manages the same image file. The last test checks
 * geometry on hand-made points.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "SamplingImages.h"
#include "api/KJQ_CodeArea.h"
#include "decode/DecodeUnitSettings.h"
#include "decode/readers/MultiFormatReader.h"
#include "decode/readers/PDF417Reader.h"
#include "decode/readers/PDF417ResultGeometry.h"
#include "testsupport/ShellTools.h"
#include "twod/common/BitMatrixConversion.h"
#include "twod/common/HybridBinarizer.h"
#include "twod/pdf417/PDF417DecodeInfo.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// One scratch directory for the program, removed when it ends.
const std::string& ScratchDir()
{
    // Built by the first call, so pages of different tests share the directory and need distinct
    // file names.
    static const symboltools::ScratchDir dir(testing::TempDir(), "stackedreaders");
    return dir.path;
}

// A zint symbol on a white border, turned, warped and blurred by
// ImageMagick, binarised by the hybrid binariser, with the zone from the
// symbol's known corners.
struct Page {
    VTRef<VTMatrix> grey;
    // Set last by MakePage and null after any failure, so a test that finds it set knows the rest
    // of the page is there too.
    VTRef<VTMatrix> binary;
    KJQ_CodeArea area{0, 0};
    std::string file;
};

// MakePage applies these in a fixed order: drawing, warp, turn, blur. The warp therefore acts in
// the upright symbol's frame and the blur on the turned pixels. A zero leaves its step out.
struct Look {
    double degrees = 0.0;
    double warp = 0.0;  // top corners moved in by this share of the width
    double blur = 0.0;  // Gaussian sigma in modules
    std::string draw;   // further ImageMagick drawing, before the turn
};

std::string Describe(const Look& l)
{
    return "turned " + std::to_string(l.degrees) + " warp " + std::to_string(l.warp) + " blur " +
           std::to_string(l.blur) + (l.draw.empty() ? "" : " " + l.draw);
}

// pixels is the width of a module. When a tool or an image load fails, the page comes back without
// its binary image instead of failing the test here.
Page MakePage(const std::string& zint, const std::string& text, int pixels, const Look& look)
{
    // Earlier pages stay on disk, and a failure message may name one, so a call must not reuse
    // their names.
    static int counter = 0;
    const std::string dir = ScratchDir();
    Page page;
    if (dir.empty())
        return page;
    const std::string base = dir + "/stacked" + std::to_string(counter++);
    bool ok = false;
    std::ostringstream scale;
    // zint draws a module 2 pixels wide at scale 1, so 3 pixels a module need a scale of 1.5.
    scale << pixels / 2.0;
    symboltools::run("zint " + zint + " --scale=" + scale.str() + " -o " + base + ".png -d " +
                         symboltools::shellQuote(text),
                     &ok);
    cv::Mat plain = cv::imread(base + ".png", cv::IMREAD_GRAYSCALE);
    if (!ok || plain.empty())
        return page;
    // The border is the quiet zone and grows with the module: 24 pixels at 3 pixels a module. The
    // corners below start at this offset.
    const int border = 8 * pixels;
    const double w = plain.cols + 2.0 * border;
    const double h = plain.rows + 2.0 * border;
    // Clockwise from the symbol's own top-left. Warp and turn keep this cyclic order, which the
    // choice of the zone's first vertex relies on.
    std::vector<cv::Point2f> corners = {{float(border), float(border)},
                                        {float(border + plain.cols), float(border)},
                                        {float(border + plain.cols), float(border + plain.rows)},
                                        {float(border), float(border + plain.rows)}};
    std::ostringstream cmd;
    cmd << "convert " << base << ".png -bordercolor white -border " << border << " " << look.draw;
    // For a page 400 pixels wide and a warp of 0.03, d is 12: the top edge shrinks to 12..388
    // while the bottom edge keeps its full width.
    if (look.warp > 0.0) {
        const double d = look.warp * w;
        std::vector<cv::Point2f> from = {{0, 0}, {float(w), 0}, {float(w), float(h)}, {0, float(h)}};
        std::vector<cv::Point2f> to = {{float(d), 0}, {float(w - d), 0}, {float(w), float(h)}, {0, float(h)}};
        // The point pairs must be those of from and to, or the corners mapped below would drift
        // away from the drawn symbol.
        cmd << " -virtual-pixel white -distort Perspective '0,0 " << d << ",0 " << w << ",0 " << w - d << ",0 " << w
            << "," << h << " " << w << "," << h << " 0," << h << " 0," << h << "'";
        cv::perspectiveTransform(corners, corners, cv::getPerspectiveTransform(from, to));
    }
    if (look.degrees != 0.0)
        cmd << " -background white -rotate " << look.degrees;
    // Sigma is given in modules and converted to pixels: 0.4 at 3 pixels a module is 1.2.
    if (look.blur > 0.0)
        cmd << " -blur 0x" << look.blur * pixels;
    cmd << " -colorspace Gray " << base << "p.png";
    symboltools::run(cmd.str(), &ok);
    cv::Mat grey = cv::imread(base + "p.png", cv::IMREAD_GRAYSCALE);
    if (!ok || grey.empty())
        return page;
    // ImageMagick turns clockwise about the centre onto a canvas that holds
    // the whole turned image.
    const double a = look.degrees * CV_PI / 180.0;
    // With y pointing down this matrix turns clockwise. At 90 degrees a top-left corner at (-100,
    // -50) from the centre goes to (50, -100), the top right of the turned canvas. The new centre
    // is taken from the turned image because its canvas has another size.
    for (cv::Point2f& p : corners) {
        const double x = p.x - w / 2.0;
        const double y = p.y - h / 2.0;
        p = cv::Point2f(float(grey.cols / 2.0 + x * std::cos(a) - y * std::sin(a)),
                        float(grey.rows / 2.0 + x * std::sin(a) + y * std::cos(a)));
    }
    // Zone vertices clockwise from the one nearest the image's top-left.
    std::size_t first = 0;
    // The smallest x + y marks the corner nearest the top-left. At 180 degrees that is corners[2],
    // so vertex 0 is the symbol's bottom-right and vertex 2 its own top-left; the tests below
    // count on this.
    for (std::size_t i = 1; i < 4; ++i)
        if (corners[i].x + corners[i].y < corners[first].x + corners[first].y)
            first = i;
    VTPoint_<int> v[4];
    for (std::size_t k = 0; k < 4; ++k) {
        const cv::Point2f& p = corners[(first + k) % 4];
        v[k] = VTPoint_<int>(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
    }
    page.area = KJQ_CodeArea(grey.cols, grey.rows);
    page.area.SetVertices(v);
    page.area.moduleSize = static_cast<float>(pixels);
    // The angle is 0 on turned pages as well, so on a page turned by 180 degrees the reader has to
    // find out from the pixels that the symbol is upside down.
    page.area.angle = 0;
    page.file = base + "p.png";
    page.grey = MakeRef<VTMatrix>(grey);
    zxing::HybridBinarizer hybrid(page.grey, 0);
    if (VTRef<zxing::BitMatrix> bits = hybrid.getBlackMatrix()) {
        page.binary = zxing::BitMatrixConvertToVTMatrix(*bits);
        page.binary->SetBinaryImage(true);
    }
    return page;
}

// Sets just the format and leaves the other settings at their defaults. Going through
// MultiFormatReader also covers the choice of a reader for the format. The sampling image is
// dropped; callers must have checked page.binary first.
VTRef<zxing::Result> Read(const Page& page, ALGBarcodeFormat format)
{
    DecodeUnitSettings settings;
    settings.barcodeFormat = format;
    MultiFormatReader reader(nullptr, &page.area, nullptr, &settings);
    VTRef<VTMatrix> sampling;
    return reader.decodeVTMatrix(page.binary, page.grey, sampling);
}

struct Symbol {
    const char* name;
    ALGBarcodeFormat format;
    const char* zxingFormat;  // empty: the peer has no reader for it
    std::string zint;
    std::string text;
    int pixels;
    bool turnsAnyWay;  // reads at quarter turns without the driver turning the zone upright
};

// For Aztec, zint's versions 1 to 4 are the compact sizes and the full-range ones follow, so the
// layer count is the version less 4: 9 gives 5 layers, 16 gives 12. The 30-column PDF417 is 17 *
// 30 + 69 = 579 modules wide, or 1158 pixels at its 2 pixels a module.
const Symbol kSymbols[] = {
    {"PDF417 1 column", BF_PDF417, "PDF417", "-b 55 --cols=1 --secure=2", "ONE", 3, false},
    {"PDF417 6 columns level 5", BF_PDF417, "PDF417", "-b 55 --cols=6 --secure=5", "PDF417 SIX COLUMNS LEVEL 5", 3,
     false},
    {"PDF417 numeric", BF_PDF417, "PDF417", "-b 55 --cols=4", "12345678901234567890123456789012345", 3, false},
    {"PDF417 bytes", BF_PDF417, "PDF417", "-b 55 --cols=5 --secure=0", "bytes \x01\x7f and text", 3, false},
    {"PDF417 30 columns", BF_PDF417, "PDF417", "-b 55 --cols=30 --secure=8", std::string(300, 'W'), 2, false},
    {"PDF417 Macro", BF_PDF417, "PDF417", "-b 55 --cols=4 --structapp=2,3,0001", "MACRO SEGMENT", 3, false},
    {"compact PDF417", BF_PDF417, "PDF417", "-b 56 --cols=3", "COMPACT PDF", 3, false},
    {"MicroPDF417 1 column", BF_MICRO_PDF417, "", "-b 84 --cols=1", "MICRO1", 3, false},
    {"MicroPDF417 4 columns", BF_MICRO_PDF417, "", "-b 84 --cols=4", "MICRO PDF417 FOUR COLUMNS", 3, false},
    {"Aztec compact 1 layer", BF_AZTEC, "Aztec", "-b 92 --vers=1", "AZ1", 5, true},
    {"Aztec compact 2 layers", BF_AZTEC, "Aztec", "-b 92 --vers=2", "AZTEC TWO", 4, true},
    {"Aztec compact 3 layers", BF_AZTEC, "Aztec", "-b 92 --vers=3", "AZTEC COMPACT 3", 4, true},
    {"Aztec compact 4 layers", BF_AZTEC, "Aztec", "-b 92 --vers=4", "AZTEC COMPACT FOUR LAYERS", 3, true},
    {"Aztec full 5 layers", BF_AZTEC, "Aztec", "-b 92 --vers=9", "AZTEC FULL RANGE FIVE LAYERS", 4, true},
    {"Aztec full 12 layers", BF_AZTEC, "Aztec", "-b 92 --vers=16", std::string(200, 'Z'), 3, true},
    {"Aztec rune 0", BF_AZTEC, "", "-b 128", "0", 6, true},
    {"Aztec rune 255", BF_AZTEC, "", "-b 128", "255", 6, true},
};

TEST(StackedReaderPagesTest, SymbolsOnDegradedPagesReadLikeThePeer)
{
    // Six pages for each symbol, with one kind of degradation at a time, so a failure points at
    // its cause.
    std::vector<Look> looks;
    // Zones turned by other angles reach the readers straightened.
    for (double degrees : {0.0, 180.0, 90.0, 270.0}) {
        Look l;
        l.degrees = degrees;
        looks.push_back(l);
    }
    Look warped;
    warped.warp = 0.03;
    looks.push_back(warped);
    Look blurred;
    blurred.blur = 0.4;
    looks.push_back(blurred);

    for (const Symbol& s : kSymbols) {
        for (const Look& look : looks) {
            const bool quarter = look.degrees == 90.0 || look.degrees == 270.0;
            if (quarter && !s.turnsAnyWay)
                continue;  // the driver turns such zones upright first
            SCOPED_TRACE(std::string(s.name) + ", " + Describe(look));
            const Page page = MakePage(s.zint, s.text, s.pixels, look);
            // A page that could not be made ends the whole test here, so it can't pass for a
            // misread symbol.
            ASSERT_TRUE(page.binary);
            VTRef<zxing::Result> r = Read(page, s.format);
            // A result alone is no proof of reading: a symbol that was located but not decoded
            // also gives one, marked as information only.
            const bool read = r && !r->GetIsOnlyDecodeInfo() && r->getText() == s.text;
            const bool peer = *s.zxingFormat && samplingtest::ZXingReads(page.file, s.zxingFormat, s.text);
            // Where the peer reads the page, this reader must too. Formats without a peer must be
            // read on every page but the blurred one. If the peer fails, a miss here is accepted.
            if (peer || (look.blur == 0.0 && !*s.zxingFormat)) {
                EXPECT_TRUE(read) << (r ? r->getText() : std::string("nothing")) << " (" << page.file << ")";
            }
            if (read) {
                EXPECT_EQ(r->getBarcodeFormat(), s.format);
            }
        }
    }
}

TEST(StackedReaderPagesTest, PDF417DetailsAsGenerated)
{
    struct Case {
        int columns;
        int level;
        std::string text;
    };
    // Columns and level are forced through zint's options, which makes them exact expectations.
    // The number of rows is left to zint, so it is held only to the format's minimum of three.
    for (const Case& c : {Case{2, 0, "A"}, Case{5, 3, "DETAILS OF A PDF417"}, Case{10, 6, std::string(90, 'x')}}) {
        for (double degrees : {0.0, 180.0}) {
            SCOPED_TRACE(std::to_string(c.columns) + " columns, turned " + std::to_string(degrees));
            Look look;
            look.degrees = degrees;
            const std::string zint =
                "-b 55 --cols=" + std::to_string(c.columns) + " --secure=" + std::to_string(c.level);
            const Page page = MakePage(zint, c.text, 3, look);
            ASSERT_TRUE(page.binary);
            VTRef<zxing::Result> r = Read(page, BF_PDF417);
            ASSERT_TRUE(r && !r->GetIsOnlyDecodeInfo());
            const CPDF417Details& d = r->getPDF417Details();
            EXPECT_EQ(d.columns, c.columns);
            EXPECT_EQ(d.errorCorrectionLevel, c.level);
            EXPECT_EQ(r->getEcLevel(), c.level);
            // Full PDF417 has row indicators on both sides; the compact form lacks the right one
            // and is not drawn here.
            EXPECT_EQ(d.hasLeftRowIndicator, 1);
            EXPECT_EQ(d.hasRightRowIndicator, 1);
            EXPECT_GT(d.rows, 2);
            EXPECT_EQ(r->getModuleSize(), 3);
            EXPECT_TRUE(r->getSamplingResult());
            // The corners lie on the symbol, the first at its own top-left.
            const auto& p = r->getResultPoints();
            ASSERT_EQ(p.size(), 4u);
            const VTPoint_<int> tl = page.area.GetVertex(degrees == 0.0 ? 0 : 2);
            // Across the symbol the corner may be off by one codeword, 17 modules of 3 pixels,
            // plus 3 more: 54 pixels in all. Down the symbol it is held to 4 pixels.
            EXPECT_NEAR(p[0]->getX(), tl.x, 3 * 17 + 3);
            EXPECT_NEAR(p[0]->getY(), tl.y, 4);
        }
    }
}

TEST(StackedReaderPagesTest, MicroPDF417CornersLieOnTheSymbol)
{
    // Results without four corners are dropped on the way to the caller.
    for (int columns = 1; columns <= 4; ++columns) {
        for (double degrees : {0.0, 180.0}) {
            SCOPED_TRACE(std::to_string(columns) + " columns, turned " + std::to_string(degrees));
            Look look;
            look.degrees = degrees;
            const std::string text = "MICRO CORNERS " + std::to_string(columns);
            const Page page = MakePage("-b 84 --cols=" + std::to_string(columns), text, 3, look);
            ASSERT_TRUE(page.binary);
            VTRef<zxing::Result> r = Read(page, BF_MICRO_PDF417);
            ASSERT_TRUE(r && !r->GetIsOnlyDecodeInfo());
            EXPECT_EQ(r->getText(), text);
            const auto& p = r->getResultPoints();
            ASSERT_GE(p.size(), 4u);
            // Corner k of the result is the zone's corner k, counted from
            // the symbol's own top-left.
            const int first = degrees == 0.0 ? 0 : 2;
            // At 180 degrees k = 0, 1, 2, 3 pairs with vertices 2, 3, 0, 1. The tolerance of 6
            // pixels is two modules.
            for (int k = 0; k < 4; ++k) {
                ASSERT_TRUE(p[static_cast<std::size_t>(k)]);
                const VTPoint_<int> v = page.area.GetVertex((first + k) % 4);
                EXPECT_NEAR(p[static_cast<std::size_t>(k)]->getX(), v.x, 6) << "corner " << k;
                EXPECT_NEAR(p[static_cast<std::size_t>(k)]->getY(), v.y, 6) << "corner " << k;
            }
            const VTPoint_<int> a = page.area.GetVertex(0), b = page.area.GetVertex(1), d = page.area.GetVertex(3);
            // A half turn swaps opposite edges of equal length, so vertices 0 and 1 span the width
            // and 0 and 3 the height in both cases.
            EXPECT_NEAR(r->getWidth(), std::hypot(a.x - b.x, a.y - b.y), 8);
            EXPECT_NEAR(r->getHeight(), std::hypot(a.x - d.x, a.y - d.y), 8);
        }
    }
}

TEST(StackedReaderPagesTest, ReadingLeavesTheAttemptImageAlone)
{
    struct Case {
        const char* zint;
        ALGBarcodeFormat format;
    };
    // The first case asks for two formats at once, so more than one reader may work on the same
    // image before the result is there.
    for (const Case& c : {Case{"-b 55 --cols=3", BF_PDF417 | BF_MICRO_PDF417}, Case{"-b 84 --cols=2", BF_MICRO_PDF417}}) {
        SCOPED_TRACE(c.zint);
        Look turned;
        turned.degrees = 180.0;
        const Page page = MakePage(c.zint, "TURNED IN PLACE", 3, turned);
        ASSERT_TRUE(page.binary);
        // The clone is needed because a plain cv::Mat copy shares its pixels: it would change
        // along with the image, and the comparison below could not fail.
        const cv::Mat before = page.binary->GetMat().clone();
        VTRef<zxing::Result> r = Read(page, c.format);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->getText(), "TURNED IN PLACE");
        EXPECT_EQ(cv::countNonZero(before != page.binary->GetMat()), 0);
    }
}

// A symbol blotted beyond what its error correction mends.
TEST(StackedReaderPagesTest, UnreadSymbolGivesItsInformation)
{
    const std::string dir = ScratchDir();
    bool ok = false;
    symboltools::run("zint -b 55 --cols=3 --secure=1 --scale=1.5 -o " + dir + "/plain.png -d 'BLOTTED SYMBOL TEXT'",
                     &ok);
    ASSERT_TRUE(ok);
    cv::Mat plain = cv::imread(dir + "/plain.png", cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(plain.empty());
    const int border = 24;
    // Blackens the middle third of the width over the upper half. Three columns make 120 modules,
    // so the blot covers modules 40 to 80, inside the data columns at 34 to 85. Start, stop and
    // row indicators stay intact, while level 1 has just 4 correction codewords to set against the
    // loss.
    symboltools::run("convert " + dir + "/plain.png -fill black -draw 'rectangle " + std::to_string(plain.cols / 3) +
                         ",0 " + std::to_string(plain.cols * 2 / 3) + "," + std::to_string(plain.rows / 2) +
                         "' -bordercolor white -border " + std::to_string(border) + " " + dir + "/blotted.png",
                     &ok);
    ASSERT_TRUE(ok);
    cv::Mat page = cv::imread(dir + "/blotted.png", cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(page.empty());
    auto grey = MakeRef<VTMatrix>(page);
    zxing::HybridBinarizer hybrid(grey, 0);
    VTRef<VTMatrix> binary = zxing::BitMatrixConvertToVTMatrix(*hybrid.getBlackMatrix());
    binary->SetBinaryImage(true);
    KJQ_CodeArea area(page.cols, page.rows);
    VTPoint_<int> v[4] = {{border, border},
                          {border + plain.cols, border},
                          {border + plain.cols, border + plain.rows},
                          {border, border + plain.rows}};
    area.SetVertices(v);
    area.angle = 0;

    DecodeUnitSettings settings;
    settings.barcodeFormat = BF_PDF417;
    VTRef<VTMatrix> sampling;
    VTRef<zxing::Result> r = PDF417Reader(nullptr, &settings, &area, nullptr).decodeVTMatrix(binary, grey, sampling);
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->GetIsOnlyDecodeInfo());
    EXPECT_EQ(r->getConfScore(), 0);
    VTRef<zxing::PDF417DecodeInfo> info = r->GetPDF417DecodeInfo();
    ASSERT_TRUE(info);
    // PDF417 stores columns, level and rows in its row indicators, which the blot does not touch,
    // so they can be known although the text is lost.
    EXPECT_EQ(info->columnCount, 3);
    EXPECT_EQ(info->ecLevel, 1);
    EXPECT_EQ(r->getEcLevel(), 1);
    EXPECT_GT(info->rowCount, 2);
    EXPECT_GE(info->score, 0.0f) << "the detection score, not the unset -1";
    EXPECT_NEAR(info->height, plain.rows, 4);
    EXPECT_EQ(info->indicatorSides, 3);
    // The outer corners lie on the symbol's corners.
    const int xs[4] = {border, border, border + plain.cols, border + plain.cols};
    const int ys[4] = {border, border + plain.rows, border, border + plain.rows};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(info->corners[i].x, xs[i], 4) << i;
        EXPECT_NEAR(info->corners[i].y, ys[i], 4) << i;
    }
}

// Of several symbols in one zone the first that decoded is the result,
// though an unread one came before it.
TEST(StackedReaderPagesTest, ReadSymbolWinsOverAnEarlierUnreadOne)
{
    Look plain;
    const Page page = MakePage("-b 55 --cols=3", "SECOND SYMBOL", 3, plain);
    ASSERT_TRUE(page.binary);
    DecodeUnitSettings settings;
    settings.barcodeFormat = BF_PDF417;
    std::vector<VTRef<zxing::Result>> results =
        PDF417Reader::decode(page.binary, nullptr, &settings, nullptr, &page.area, false);
    ASSERT_EQ(results.size(), 1u);
    // A result made from decode information alone plays the unread symbol and is placed ahead of
    // the real one.
    auto unread = MakeRef<zxing::Result>(VTRef<VTObjectBase>(MakeRef<zxing::PDF417DecodeInfo>()), 2);
    EXPECT_EQ(PDF417Reader::FirstDecoded({unread, results[0]}), results[0]);
    // With nothing decoded the unread result is still handed back, so its information is not lost;
    // an empty list gives null.
    EXPECT_EQ(PDF417Reader::FirstDecoded({unread}), unread);
    EXPECT_FALSE(PDF417Reader::FirstDecoded({}));
}

TEST(PDF417ResultGeometryTest, CornersFromTheLocatedSides)
{
    using Points = std::vector<VTRef<zxing::ResultPoint>>;
    // Points are listed top before bottom, left side before right: first the four outer ones, then
    // four lying 17 pixels further in. A side that was not located has null in its places. The
    // measured corners go clockwise instead.
    auto at = [](float x, float y) { return MakeRef<zxing::ResultPoint>(x, y); };
    const PixelBox box{100, 300, 50, 150};

    // Both sides located, codeword widths 34 and 36: one codeword (35 px)
    // out on each side, clamped to the zone.
    Points both = {at(100, 50), at(100, 150), at(300, 50), at(300, 150), at(117, 50), at(117, 150),
                   at(283, 50), at(283, 150)};
    PDF417ResultGeometry g = MeasurePDF417Symbol(both, box, 34, 36, 5, 0, 1000);
    EXPECT_EQ(g.moduleSize, 2);
    EXPECT_EQ(g.corners[0].x, 65);
    EXPECT_EQ(g.corners[1].x, 335);
    EXPECT_EQ(g.corners[0].y, 50);
    EXPECT_EQ(g.corners[2].y, 150);
    // Width is the distance between the located sides, 300 - 100, and not that of the widened
    // corners, 335 - 65 = 270.
    EXPECT_EQ(g.width, 200);
    EXPECT_EQ(g.height, 100);
    // The last two arguments bound x: 65 is raised to 80 and 335 lowered to 320.
    g = MeasurePDF417Symbol(both, box, 34, 36, 5, 80, 320);
    EXPECT_EQ(g.corners[0].x, 80);
    EXPECT_EQ(g.corners[3].x, 80);
    EXPECT_EQ(g.corners[1].x, 320);

    // Stop side not found, 5 columns at 2 px a module: the symbol is
    // (5 + 3) * 17 modules wide from its start side.
    Points startOnly = {at(100, 50), at(100, 150), nullptr, nullptr, at(117, 50), at(117, 150), nullptr, nullptr};
    g = MeasurePDF417Symbol(startOnly, box, 34, 34, 5, 0, 1000);
    EXPECT_TRUE(g.leftLocated);
    EXPECT_FALSE(g.rightLocated);
    EXPECT_EQ(g.width, 272);
    // The side that was not found gets no extra codeword: it lies at the start side plus the
    // computed width, 372, unless the bound of 350 below cuts it off.
    EXPECT_EQ(g.corners[1].x, 100 + 272);
    EXPECT_EQ(MeasurePDF417Symbol(startOnly, box, 34, 34, 5, 0, 350).corners[1].x, 350);

    Points stopOnly = {nullptr, nullptr, at(300, 50), at(300, 150), nullptr, nullptr, at(283, 50), at(283, 150)};
    g = MeasurePDF417Symbol(stopOnly, box, 34, 34, 5, 0, 1000);
    EXPECT_FALSE(g.leftLocated);
    EXPECT_TRUE(g.rightLocated);
    EXPECT_EQ(g.corners[0].x, 300 - 272);

    // A point of a turned image maps into the unturned one: x = 10 of 400.
    EXPECT_EQ(UnturnedPoint(10, 0, 400, 300).x, 389);
    // Pixel indices end at size - 1, so a half turn takes y = 0 to 300 - 1 - 0 = 299, just as x =
    // 10 went to 400 - 1 - 10 = 389.
    EXPECT_EQ(UnturnedPoint(10, 0, 400, 300).y, 299);
}

}  // namespace
