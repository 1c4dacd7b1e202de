// A linear symbol and a 2D matrix symbol side by side on one label, read by
// the default task. The connected-block mode runs first and reads the matrix
// symbol; with no expected count the walk ends after that mode, so the
// linear symbol is read only when that same mode locates bar codes too.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan::kjq;
using symboltools::shellQuote;

struct LabelCase {
    const char* name;
    std::string linear;  // zint command for the linear symbol, without output
    std::string linearText;
    std::string matrix;  // command writing the matrix symbol to the path that follows
    std::string matrixText;
};

void PrintTo(const LabelCase& label, std::ostream* os)
{
    *os << label.name;
}

class LinearBesideMatrixCode : public MadePageTaskRun, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(LinearBesideMatrixCode, DefaultTaskReadsBoth)
{
    const LabelCase& label = GetParam();
    const std::string bars = m_dir + "/bars.png";
    const std::string matrix = m_dir + "/matrix.png";
    bool ok = false;
    symboltools::run(label.linear + " -o " + shellQuote(bars), &ok);
    ASSERT_TRUE(ok) << "zint failed";
    symboltools::run(label.matrix + " " + shellQuote(matrix), &ok);
    ASSERT_TRUE(ok) << "the matrix generator failed";
    // Three quiet zones of the linear symbol between them, text under both.
    const cv::Mat gray = loctest::MadePicture(
        m_dir, "page",
        "convert " + shellQuote(bars) + " " + shellQuote(matrix) +
            " -colorspace gray -bordercolor white -border 30x0 -gravity center -background white +append"
            " -gravity south -splice 0x40 -font DejaVu-Sans -pointsize 16 -annotate +0+8 'Lot 2231-C  Net 12 pcs'"
            " -bordercolor white -border 40 -depth 8 -type Grayscale");
    ASSERT_FALSE(gray.empty()) << "ImageMagick failed";

    std::vector<std::string> reads = ReadGreyPage(gray, R"({"Name": "t"})");
    std::sort(reads.begin(), reads.end());
    std::vector<std::string> expected{label.linearText, label.matrixText};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, reads);
}

INSTANTIATE_TEST_SUITE_P(
    Labels, LinearBesideMatrixCode,
    ::testing::Values(
        LabelCase{"Code128AndQR", "zint -b 20 --scale=1 -d 'PKG-20931-X'", "PKG-20931-X",
                  "qrencode -s 3 -m 1 'https://example.org/t/20931' -o", "https://example.org/t/20931"},
        LabelCase{"Ean13AndAztec", "zint -b 13 --scale=1.5 -d 590123412345", "5901234123457",
                  "zint -b 92 --scale=1.5 -d 'LOT 2231-C EXP 2027-03' -o", "LOT 2231-C EXP 2027-03"},
        LabelCase{"Code39AndDataMatrix", "zint -b 8 --scale=1 -d 'A4711B'", "A4711B",
                  "printf %s 'SN 0042-77-19' | dmtxwrite -d 3 -m 3 -o", "SN 0042-77-19"}),
    [](const ::testing::TestParamInfo<LabelCase>& info) { return std::string(info.param.name); });

}  // namespace
