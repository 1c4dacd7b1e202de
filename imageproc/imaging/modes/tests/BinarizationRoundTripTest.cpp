/*
 * Checks that printed symbols can still be read after binarisation. Command-line tools draw each
 * symbol, MakeSymbol loads it as gray and may damage it, BinarizeImgByMode makes the binary image,
 * and zbar reads the result back. Where a tool is missing the tests skip instead of failing.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ModesTestSupport.h"
#include "falvex/VTLX_BinarizationModeStruct.h"
#include "falvex/VT_ImageProcess.h"

using namespace veltrosan;
using namespace modes_test;

namespace {

// The command is a printf format with a single %s for the output path. The expected text is
// searched for as a substring of the decoder's output, symbol type first.
struct Symbol {
    const char* name;
    const char* command;  // writes %s
    const char* expected;
};

// The EAN-13 command gives twelve digits and the expected text has thirteen, the last being the
// check digit 7. The QR entry must stay third, because the local block test picks it by index.
const Symbol kSymbols[] = {
    {"code128", "zint -b 20 -d 'VT-1234' --scale 2 --whitesp=10 -o '%s'", "CODE-128:VT-1234"},
    {"ean13", "zint -b 13 -d 590123412345 --scale 2 -o '%s'", "EAN-13:5901234123457"},
    {"qr", "qrencode -s 6 -m 4 -o '%s' 'hello modes'", "QR-Code:hello modes"},
};

enum class Damage { kNone, kBlur, kGradient };

// Gray fixture of a symbol with a white border, damaged as asked.
cv::Mat MakeSymbol(const Symbol& symbol, Damage damage, const TempDir& dir)
{
    // The names depend on the symbol alone, so the next damage overwrites these files; the
    // returned image is already in memory by then.
    const std::string raw = dir.File(std::string(symbol.name) + "_raw.png");
    const std::string out = dir.File(std::string(symbol.name) + "_gray.png");
    char command[512];
    std::snprintf(command, sizeof command, symbol.command, raw.c_str());
    bool ok = false;
    RunCommand(command, &ok);
    // An empty image reports a failed tool, and the tests assert on it.
    if (!ok)
        return cv::Mat();
    // The blur is appended after the border, so the symbol's outer edges blur into white paper as
    // well.
    std::string convert = "convert '" + raw + "' -colorspace gray -bordercolor white -border 20 ";
    if (damage == Damage::kBlur)
        convert += "-blur 0x1.5 ";
    RunCommand(convert + "'" + out + "'", &ok);
    if (!ok)
        return cv::Mat();
    cv::Mat gray = cv::imread(out, cv::IMREAD_GRAYSCALE);
    if (damage == Damage::kGradient && !gray.empty()) {
        // Light falling off from the left edge to 40 % at the right edge.
        for (int y = 0; y < gray.rows; ++y)
            for (int x = 0; x < gray.cols; ++x) {
                // The factor is 1.0 in column 0 and 0.4 in the last one, where white paper drops
                // from 255 to 102.
                const double f = 1.0 - 0.6 * x / (gray.cols - 1);
                gray.at<unsigned char>(y, x) = cv::saturate_cast<unsigned char>(gray.at<unsigned char>(y, x) * f);
            }
    }
    return gray;
}

VTLX_BinarizationModeStruct ModeOf(BinarizationMode m)
{
    VTLX_BinarizationModeStruct mode;
    mode.mode = m;
    return mode;
}

}  // namespace

TEST(BinarizationRoundTrip, EverySymbolDecodesAfterEveryModeAndDamage)
{
    if (!HasTool("zbarimg") || !HasTool("zint") || !HasTool("qrencode") || !HasTool("convert"))
        GTEST_SKIP() << "zbar-tools, zint, qrencode or ImageMagick missing";
    TempDir dir;
    const BinarizationMode modes[] = {BM_AUTO, BM_LOCAL_BLOCK, BM_THRESHOLD};
    const Damage damages[] = {Damage::kNone, Damage::kBlur, Damage::kGradient};
    for (const Symbol& symbol : kSymbols) {
        for (Damage damage : damages) {
            const cv::Mat source = MakeSymbol(symbol, damage, dir);
            ASSERT_FALSE(source.empty()) << symbol.name;
            // The undamaged or damaged source must decode by itself first, so that a later miss
            // points at the binarisation.
            ASSERT_NE(DecodeWithZbar(source, dir, "source").find(symbol.expected), std::string::npos)
                << symbol.name << " fixture does not decode";
            for (BinarizationMode m : modes) {
                // Mode and gray image are made anew for each run, since the call may rewrite the
                // mode, as BM_AUTO does.
                VTLX_BinarizationModeStruct mode = ModeOf(m);
                VTRef<VTMatrix> gray = MakeRef<VTMatrix>(source);
                VTRef<VTMatrix> binary;
                ASSERT_TRUE(VT_ImageProcess::BinarizeImgByMode(&mode, gray, binary, 4, 0, nullptr, nullptr));
                ASSERT_TRUE(binary);
                EXPECT_TRUE(binary->IsBinaryImage());
                EXPECT_EQ(binary->rows(), source.rows);
                const std::string decoded = DecodeWithZbar(BinaryToPrint(*binary), dir, "binary");
                EXPECT_NE(decoded.find(symbol.expected), std::string::npos)
                    << symbol.name << " mode " << m << " damage " << static_cast<int>(damage) << ": " << decoded;
            }
        }
    }
}

TEST(BinarizationRoundTrip, LocalBlockKeepsDarkenedPaperAsBackground)
{
    if (!HasTool("zbarimg") || !HasTool("qrencode") || !HasTool("convert"))
        GTEST_SKIP() << "tools missing";
    TempDir dir;
    const cv::Mat source = MakeSymbol(kSymbols[2], Damage::kGradient, dir);
    ASSERT_FALSE(source.empty());
    VTLX_BinarizationModeStruct local = ModeOf(BM_LOCAL_BLOCK);
    VTRef<VTMatrix> gray = MakeRef<VTMatrix>(source);
    VTRef<VTMatrix> binary;
    ASSERT_TRUE(VT_ImageProcess::BinarizeImgByMode(&local, gray, binary, 1, 0, nullptr, nullptr));
    // The dark right-hand paper stays background under the local way.
    const cv::Mat right = binary->GetMat()(cv::Rect(source.cols - 15, 0, 10, source.rows));
    // The ten columns tested end five short of the right edge and lie within the 20-pixel border,
    // so they hold paper only, at about 40 % brightness.
    EXPECT_EQ(cv::countNonZero(right), 0);
}
