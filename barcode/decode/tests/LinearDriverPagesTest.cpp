// Linear symbols read end to end through the decode driver: zint pages
// turned, warped, blurred and noisy, zones from the known corners, and
// zbarimg and ZXingReader on the same pages.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "decode/DecodeDriverHooks.h"
#include "decode/OnedFormatFunctions.h"
#include "falvex/BarcodeFormats.h"
#include "testsupport/DriverModeRun.h"
#include "testsupport/ScratchDirTest.h"
#include "testsupport/ShellTools.h"

namespace veltrosan {
namespace kjq {
namespace {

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
    {"DataBar", 29, "0123456789012", BF_GS1_DATABAR_OMNIDIRECTIONAL, "0100123456789012", "0123456789012"},
    {"DataBar Limited", 30, "0123456789012", BF_GS1_DATABAR_LIMITED, "0100123456789012", "0123456789012"},
    {"DataBar Expanded", 31, "[01]98898765432106", BF_GS1_DATABAR_EXPANDED, "0198898765432106", "98898765432106"},
    {"GS1-128", 16, "[10]AB1[01]98898765432106", BF_CODE_128, "{GS}10AB1{GS}0198898765432106", "98898765432106"},
    {"Code 32", 129, "12345678", BF_CODE_32, "A123456788", "12345678"},
    {"Pharmacode", 51, "117480", BF_PHARMACODE_ONE_TRACK, "117480", "117480"},
};

struct Condition {
    const char* name;
    double degrees = 0;
    bool warped = false;
    bool blurred = false;
    bool noisy = false;
};

const Condition kConditions[] = {
    {"upright"}, {"turned 5", 5}, {"turned 30", 30}, {"turned 90", 90}, {"turned 180", 180},
    {"warped", 0, true}, {"blurred", 0, false, true}, {"noisy", 0, false, false, true},
};

constexpr int kBorder = 60;
constexpr double kPixelsPerModule = 3.0;

struct Page {
    std::string file;
    VTRef<VTMatrix> grey;
    VTRef<KJQ_CodeArea> zone;
};

// The symbol's corners as ImageMagick's -rotate moves them: about the
// centre, onto the enlarged canvas.
std::vector<cv::Point2d> Turned(const std::vector<cv::Point2d>& corners, cv::Size before, cv::Size after,
                                double degrees)
{
    const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    std::vector<cv::Point2d> out;
    for (const cv::Point2d& p : corners) {
        const double dx = p.x - before.width / 2.0, dy = p.y - before.height / 2.0;
        out.emplace_back(c * dx - s * dy + after.width / 2.0, s * dx + c * dy + after.height / 2.0);
    }
    return out;
}

Page MakePage(const std::string& dir, const LinearCase& lc, const Condition& cond)
{
    Page page;
    const std::string raw = dir + "/raw.png";
    char scale[16];
    std::snprintf(scale, sizeof scale, "%g", kPixelsPerModule / 2.0);
    if (!run("zint -b " + std::to_string(lc.zintType) + " --notext --height=40 --scale=" + scale + " " +
             lc.zintExtra + " -o " + shellQuote(raw) + " -d " + shellQuote(lc.data))
             .empty())
        return page;
    const cv::Mat symbol = cv::imread(raw, cv::IMREAD_GRAYSCALE);
    if (symbol.empty())
        return page;
    const cv::Size framed(symbol.cols + 2 * kBorder, symbol.rows + 2 * kBorder);
    std::vector<cv::Point2d> corners = {{double(kBorder), double(kBorder)},
                                        {double(kBorder + symbol.cols), double(kBorder)},
                                        {double(kBorder + symbol.cols), double(kBorder + symbol.rows)},
                                        {double(kBorder), double(kBorder + symbol.rows)}};
    std::string steps = "-bordercolor white -border " + std::to_string(kBorder);
    if (cond.warped) {
        // The right side shrinks by a tenth of the height towards the middle.
        const double d = 0.1 * symbol.rows;
        std::vector<cv::Point2d> moved = corners;
        moved[1].y += d;
        moved[2].y -= d;
        std::string points;
        for (int i = 0; i < 4; ++i)
            points += std::to_string(corners[i].x) + "," + std::to_string(corners[i].y) + " " +
                      std::to_string(moved[i].x) + "," + std::to_string(moved[i].y) + " ";
        steps += " -virtual-pixel white -distort Perspective " + shellQuote(points);
        corners = moved;
    }
    if (cond.blurred)
        steps += " -blur 0x" + std::to_string(0.6 * kPixelsPerModule);
    if (cond.noisy)
        steps += " -attenuate 0.4 +noise Gaussian";
    if (cond.degrees != 0)
        steps += " -background white -rotate " + std::to_string(cond.degrees);
    page.file = dir + "/page.png";
    if (!run("convert " + shellQuote(raw) + " -colorspace Gray " + steps + " " + shellQuote(page.file)).empty())
        return page;
    const cv::Mat grey = cv::imread(page.file, cv::IMREAD_GRAYSCALE);
    if (grey.empty())
        return page;
    if (cond.degrees != 0)
        corners = Turned(corners, framed, grey.size(), cond.degrees);
    page.grey = MakeRef<VTMatrix>(grey);
    KJQ_CodeArea area(grey.cols, grey.rows);
    VTPoint_<int> v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = VTPoint_<int>(static_cast<int>(std::lround(corners[i].x)), static_cast<int>(std::lround(corners[i].y)));
    area.SetVertices(v);
    area.imageWidth = grey.cols;
    area.imageHeight = grey.rows;
    area.moduleSize = static_cast<float>(kPixelsPerModule);
    area.angle = area.GetOrientationAngle();
    area.formatContainer.locatedType = (lc.format & BF_GS1_DATABAR) ? LBF_GS1_DATABAR : LBF_ONED;
    page.zone = area.Clone();
    return page;
}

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
        for (const Condition& cond : kConditions) {
            const std::string where = std::string(lc.name) + ", " + cond.name;
            const Page page = MakePage(m_dir, lc, cond);
            ASSERT_TRUE(page.grey && page.zone) << where;
            const VTRef<zxing::Result> read = drivertest::ReadZone(page.grey, *page.zone, BF_ALL).result;
            ++total;
            const bool ok = read && read->getText() == lc.text;
            if (read) {
                EXPECT_EQ(read->getText(), lc.text) << where;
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

}  // namespace
}  // namespace kjq
}  // namespace veltrosan
