// Linear symbols read end to end through the decode driver: zint pages
// turned, warped, blurred and noisy, zones from the known corners, and
// zbarimg and ZXingReader on the same pages.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "LinearPage.h"
#include "api/KJQ_CodeArea.h"
#include "decode/DecodeDriverHooks.h"
#include "decode/OnedFormatFunctions.h"
#include "falvex/BarcodeFormats.h"
#include "testsupport/DriverModeRun.h"
#include "testsupport/ScratchDirTest.h"
#include "testsupport/ShellTools.h"

namespace veltrosan {
namespace kjq {
namespace {

using lineartest::kConditions;
using symboltools::run;
using symboltools::shellQuote;

struct LinearCase {
    const char* name;
    int zintType;
    const char* data;
    std::uint64_t format;
    const char* text;     // what we read
    const char* peerKey;  // what a peer's output holds when it read the symbol
    const char* zintExtra = "";
};

const LinearCase kCases[] = {
    {"Code 39", 8, "PAGE39", BF_CODE_39 | BF_CODE_39_EXTENDED, "PAGE39", "PAGE39"},
    {"Code 93", 25, "PAGE93", BF_CODE_93, "PAGE93", "PAGE93"},
    {"Code 128", 20, "Page 128", BF_CODE_128, "Page 128", "Page 128"},
    {"Codabar", 18, "A40156B", BF_CODABAR, "40156", "40156"},
    {"UPC-E", 37, "0123456", BF_UPC_E, "01234565", "123456"},
    {"EAN-13", 13, "590123412345", BF_EAN_13, "5901234123457", "5901234123457"},
    {"EAN-8", 13, "9638507", BF_EAN_8, "96385074", "96385074"},
    // The driver reads a UPC-A as the EAN-13 it is; the section's result
    // choice makes it a UPC-A when one was asked for.
    {"UPC-A", 34, "01234567890", BF_EAN_13, "0012345678905", "12345678905"},
    {"Code 11", 1, "123-45", BF_CODE_11, "123-4552", "123-45"},
    {"ITF", 3, "12345678", BF_ITF, "12345678", "12345678"},
    {"Industrial 2 of 5", 7, "1234567", BF_INDUSTRIAL_25, "1234567", "1234567"},
    {"Matrix 2 of 5", 2, "1234567", BF_MATRIX_25, "1234567", "1234567"},
    {"MSI", 47, "1234567", BF_MSI_CODE, "12345674", "1234567", "--vers=1"},
    // Without its check digit the symbol fails the modulo-10 check we
    // default to: any text read from it is a misread.
    {"MSI without check digit", 47, "1234567", BF_MSI_CODE, "1234567", "1234567"},
    {"DataBar", 29, "0123456789012", BF_GS1_DATABAR_OMNIDIRECTIONAL, "01234567890128", "0123456789012"},
    {"DataBar Limited", 30, "0123456789012", BF_GS1_DATABAR_LIMITED, "01234567890128", "0123456789012"},
    {"DataBar Expanded", 31, "[01]98898765432106", BF_GS1_DATABAR_EXPANDED, "0198898765432106", "98898765432106"},
    {"GS1-128", 16, "[10]AB1[01]98898765432106", BF_CODE_128, "{GS}10AB1{GS}0198898765432106", "98898765432106"},
    {"Code 32", 129, "12345678", BF_CODE_32, "A123456788", "12345678"},
    {"Pharmacode", 51, "117480", BF_PHARMACODE_ONE_TRACK, "117480", "117480"},
};

bool PeersRead(const std::string& file, const char* key)
{
    const std::string zbar = run("zbarimg -q --raw " + shellQuote(file) + " 2>/dev/null");
    const std::string zxing = run("ZXingReader -1 " + shellQuote(file));
    return zbar.find(key) != std::string::npos || zxing.find(key) != std::string::npos;
}

class LinearDriverPages : public symboltools::ScratchDirTest {};

TEST_F(LinearDriverPages, EveryPageAPeerReadsWeRead)
{
    int ours = 0, total = 0;
    std::vector<std::string> misses;
    for (const LinearCase& lc : kCases) {
        // Symbologies whose character decoder is not part of this build
        // are left to the peers.
        const bool decodable = lc.format == BF_PHARMACODE_ONE_TRACK ? GetDecodeDriverHooks().decodePharmacode != nullptr
                                                                    : SetFragmentDecoder(lc.format) != nullptr;
        for (const lineartest::Condition& cond : kConditions) {
            const std::string where = std::string(lc.name) + ", " + cond.name;
            const lineartest::Page page =
                lineartest::MakePage(m_dir, lineartest::Symbol{lc.zintType, lc.data, lc.format, lc.zintExtra}, cond);
            ASSERT_TRUE(page.grey && page.zone) << where;
            const VTRef<zxing::Result> read = drivertest::ReadZone(page.grey, *page.zone, BF_ALL).result;
            ++total;
            const bool ok = read && lineartest::ReadsAs(*read, lc.text);
            if (read) {
                EXPECT_TRUE(lineartest::ReadsAs(*read, lc.text)) << where << ": " << read->getText();
                EXPECT_NE(read->getBarcodeFormat() & lc.format, 0u) << where << std::hex << read->getBarcodeFormat();
            }
            ours += ok ? 1 : 0;
            if (decodable && !ok && PeersRead(page.file, lc.peerKey))
                misses.push_back(where);
        }
    }
    std::printf("the driver read %d of %d linear pages\n", ours, total);
    EXPECT_TRUE(misses.empty()) << "a peer reads, we do not: " << ::testing::PrintToString(misses);
}

// An ITF seen at so steep a slant that its far end is too fine to resolve,
// in a band of 13 rows, doubled as the decode's scale-up doubles it; the
// zone one row inside the band's top and bottom, as the locator gives it.
// The rows along those edges see a stop-like pattern inside the symbol with
// bars after it: no shorter code ends there.
TEST_F(LinearDriverPages, ASteeplySlantedItfIsNotReadAsItsFirstDigits)
{
    const std::string raw = m_dir + "/itf.png";
    ASSERT_TRUE(run("zint -b 3 --notext --height=40 --scale=1.5 -o " + shellQuote(raw) + " -d 30712345000010").empty());
    const cv::Mat symbol = cv::imread(raw, cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(symbol.empty());
    const int w = symbol.cols, h = symbol.rows, band = 13, border = 12;
    for (const double shrink : {3.4, 3.5, 3.6}) {
        // The far end at 0.55 of the width, 1/shrink of the height.
        const long far = std::lround(0.55 * w), top = std::lround(h * (1 - 1 / shrink) / 2);
        const std::string corners = "0,0 0,0 " + std::to_string(w) + ",0 " + std::to_string(far) + "," +
                                    std::to_string(top) + " " + std::to_string(w) + "," + std::to_string(h) + " " +
                                    std::to_string(far) + "," + std::to_string(h - top) + " 0," + std::to_string(h) +
                                    " 0," + std::to_string(h);
        const std::string page = m_dir + "/slanted.png";
        ASSERT_TRUE(run("convert " + shellQuote(raw) +
                        " -colorspace Gray -virtual-pixel white -background white -distort Perspective " +
                        shellQuote(corners) + " -crop " + std::to_string(far + 10) + "x" + std::to_string(band) +
                        "+0+" + std::to_string((h - band) / 2) + " +repage -bordercolor white -border " +
                        std::to_string(border) + "x0 " + shellQuote(page))
                        .empty());
        const cv::Mat rendered = cv::imread(page, cv::IMREAD_GRAYSCALE);
        ASSERT_FALSE(rendered.empty());
        constexpr int f = 2;
        cv::Mat grey;
        cv::resize(rendered, grey, cv::Size(), f, f, cv::INTER_LINEAR);
        KJQ_CodeArea area(grey.cols, grey.rows);
        const int x1 = f * (border + static_cast<int>(far));
        const VTPoint_<int> v[4] = {{f * border, f}, {x1, f}, {x1, f * (band - 2)}, {f * border, f * (band - 2)}};
        area.SetVertices(v);
        area.imageWidth = grey.cols;
        area.imageHeight = grey.rows;
        area.moduleSize = static_cast<float>(f);
        area.angle = area.GetOrientationAngle();
        area.formatContainer.locatedType = LBF_ONED;
        const VTRef<zxing::Result> read = drivertest::ReadZone(MakeRef<VTMatrix>(grey), area, BF_ITF).result;
        if (read) {
            EXPECT_EQ(read->getText(), "30712345000010") << shrink;
        }
    }
}

// A grainy ITF on a grey margin, its zone drawn a little wider each time.
// The grain leaves the rows' narrow width at a pixel or so; the stop-like
// wide-narrow-narrow run before the last digit pair then passed the quiet
// test against the wide bar that follows it, and the symbol lost its pair.
TEST_F(LinearDriverPages, AGrainyItfKeepsItsLastDigitPair)
{
    const std::string raw = m_dir + "/itf.png";
    ASSERT_TRUE(run("zint -b 3 --notext --height=40 --scale=1.5 -o " + shellQuote(raw) + " -d 0053611912").empty());
    const cv::Mat symbol = cv::imread(raw, cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(symbol.empty());
    constexpr int border = 30;
    bool readOnce = false;
    for (const int seed : {1, 10, 11}) {
        const std::string page = m_dir + "/grainy.png";
        ASSERT_TRUE(run("convert " + shellQuote(raw) + " -colorspace Gray -bordercolor gray60 -border " +
                        std::to_string(border) + " -blur 0x0.8 -seed " + std::to_string(seed) +
                        " -attenuate 1.5 +noise Gaussian -level 10%,90% " + shellQuote(page))
                        .empty());
        const cv::Mat grey = cv::imread(page, cv::IMREAD_GRAYSCALE);
        ASSERT_FALSE(grey.empty());
        for (const int widen : {0, 2, 4, 8}) {
            KJQ_CodeArea area(grey.cols, grey.rows);
            const int x0 = border - widen, x1 = border + symbol.cols + widen;
            const VTPoint_<int> v[4] = {{x0, border}, {x1, border}, {x1, border + symbol.rows}, {x0, border + symbol.rows}};
            area.SetVertices(v);
            area.imageWidth = grey.cols;
            area.imageHeight = grey.rows;
            area.moduleSize = 3.0f;
            area.angle = area.GetOrientationAngle();
            area.formatContainer.locatedType = LBF_ONED;
            const VTRef<zxing::Result> read = drivertest::ReadZone(MakeRef<VTMatrix>(grey), area, BF_ITF).result;
            if (read) {
                EXPECT_EQ(read->getText(), "0053611912") << "seed " << seed << ", widened by " << widen;
                readOnce = readOnce || read->getText() == "0053611912";
            }
        }
    }
    EXPECT_TRUE(readOnce);
}

}  // namespace
}  // namespace kjq
}  // namespace veltrosan
