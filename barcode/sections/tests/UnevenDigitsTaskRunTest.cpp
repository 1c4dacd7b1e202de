// Matrix 2 of 5 symbols read with the light-on-dark pass: the spaces taken
// for bars cut into seven-module digits only when some digits span six
// modules and their neighbours nine, and one such cut of "7312" passes the
// UPC-E parity and check digit. Every EAN/UPC digit is seven modules wide, so
// neighbours that far apart are no reading of one symbol.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

class UnevenDigitsRun : public MadePageTaskRun {};

TEST_F(UnevenDigitsRun, Matrix25GivesNoUpcEReading)
{
    const char* const scales[] = {"1", "2", "3", "5"};
    const char* const polarities[] = {"", " -negate"};
    for (const char* scale : scales) {
        for (const char* polarity : polarities) {
            SCOPED_TRACE(std::string("scale ") + scale + polarity);
            const cv::Mat gray = loctest::MadePicture(
                m_dir, "page",
                std::string("zint -b 2 --notext --scale=") + scale +
                    " -d 7312 --direct --filetype=png | convert png:- -colorspace gray -bordercolor white"
                    " -border 40x30" + polarity + " -depth 8 -type Grayscale");
            ASSERT_FALSE(gray.empty()) << "a symbol generator failed";
            // The default formats leave Matrix 2 of 5 out: nothing reads.
            EXPECT_EQ(std::vector<std::string>{}, ReadGreyPage(gray, R"({"Name": "t"})"));
            // With it, the symbol reads as itself; light on dark, as itself
            // or not at all.
            ExpectTextAloneOrNothing(
                ReadGreyPage(gray, R"({"Name": "t", "BarcodeFormatIds": ["BF_DEFAULT", "BF_MATRIX_25"]})"), "7312",
                *polarity == '\0');
        }
    }
}

}  // namespace
