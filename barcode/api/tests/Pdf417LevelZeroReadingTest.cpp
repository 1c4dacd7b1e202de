// PDF417 symbols of error-correction level 0, whose two check codewords
// correct one error at most, read through the whole reader under the default
// least confidence. Their confidence rests on how well the codewords' widths
// fit their patterns: a module of a fractional number of pixels moves an
// edge by a pixel, which must not count as a misread codeword, and a clean
// reading must not weigh less than one that spent both checks.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ReaderTextResults.h"
#include "api/BarcodeReaderInner.h"
#include "falvex/BarcodeFormats.h"
#include "testsupport/ScratchDirTest.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using symboltools::run;
using symboltools::shellQuote;

constexpr char kTemplates[] = R"({
    "LumivexTemplates": [{"Name": "read", "ImageROIProcessingNameArray": ["roi"]}],
    "TargetROIDefOptions": [{"Name": "roi", "TaskSettingNameArray": ["pdf417"]}],
    "BarcodeReaderTaskSettingOptions": [{"Name": "pdf417", "BarcodeFormatIds": ["BF_PDF417"]}]
})";

constexpr char kFox[] = "The quick brown fox jumps over the lazy dog";

struct Rendering {
    const char* text;
    int columns;
    int percent;                // pixels a module, times 100
    const char* zint = "--whitesp=4 --vwhitesp=4";
    const char* convert = "";  // ImageMagick steps in place of the plain enlargement
};

std::string Describe(const Rendering& c)
{
    return std::string(c.text) + ", " + std::to_string(c.columns) + " columns at " + std::to_string(c.percent) +
           "%, zint " + c.zint + ", convert " + c.convert;
}

class Pdf417LevelZeroReading : public symboltools::ScratchDirTest {
protected:
    void SetUp() override
    {
        ScratchDirTest::SetUp();
        m_templates = symboltools::writeFile(m_dir, "templates.json", kTemplates);
    }

    // The symbol's PDF417 readings; zint's smallest scale draws a module as
    // one pixel, enlarged with soft edges.
    std::vector<std::string> Read(const Rendering& c)
    {
        const std::string raw = m_dir + "/raw.png";
        const std::string page = m_dir + "/page.png";
        const std::string steps = *c.convert ? std::string(c.convert)
                                             : "-filter Triangle -resize " + std::to_string(c.percent) + "%";
        EXPECT_TRUE(run("zint -b 55 --secure=0 --scale=0.5 --cols=" + std::to_string(c.columns) + " " + c.zint +
                        " -o " + shellQuote(raw) + " -d " + shellQuote(c.text) + " 2>/dev/null")
                        .empty());
        EXPECT_TRUE(run("convert " + shellQuote(raw) + " -colorspace Gray " + steps + " -depth 8 " + shellQuote(page))
                        .empty());
        return readertest::ReadFormatTexts(m_templates, page, "read", static_cast<ALGBarcodeFormat>(BF_PDF417));
    }

    std::string m_templates;
};

TEST_F(Pdf417LevelZeroReading, ReadsCleanSymbolsAtFractionalModuleSizes)
{
    // Rows of one module stretched to three, as a printer at its own
    // resolution draws them; these read clean score between the weak and
    // the strong fits.
    constexpr char kRows[] = "--rows=19 --height=1 --heightperrow";
    constexpr char kTallRows[] = "--rows=27 --height=1 --heightperrow";
    const Rendering cases[] = {
        {kFox, 4, 258},
        {kFox, 4, 312},
        {kFox, 6, 262},
        {"12345678901234567890123456789012", 2, 258},
        {"Mixed CASE; with punctuation: #$%&()*+,-./ and words", 4, 258},
        {"25671321590516737816429026", 9, 344, kRows, "-filter Triangle -resize 763x196! -bordercolor white -border 17"},
        {"5hB2^.~qGW J<}PxC*Tz[}'kyc)$X]?K5-jP[/Y0Bfv", 9, 312, kTallRows,
         "-filter Triangle -resize 692x252! -bordercolor white -border 28"},
    };
    for (const Rendering& c : cases) {
        const std::vector<std::string> texts = Read(c);
        EXPECT_FALSE(texts.empty()) << Describe(c);
        for (const std::string& text : texts)
            EXPECT_EQ(c.text, text) << Describe(c);
    }
}

// One binarization misreads two codewords of this symbol, which the two
// checks "correct" into a wrong one with a codeword fit just at the least
// confidence; another reads it clean. Nothing confirms the first reading.
TEST_F(Pdf417LevelZeroReading, ReadingThatSpentBothChecksGivesWayToCleanOne)
{
    constexpr char kDigits[] = "7624627833773756237979841331847648338663644781544678110255397524";
    const Rendering framed = {kDigits, 11, 354, "--rows=29 --height=1 --heightperrow",
                              "-filter Triangle -resize 907x308! -bordercolor white -border 14 -bordercolor black "
                              "-border 1 -bordercolor white -border 5"};
    const std::vector<std::string> texts = Read(framed);
    EXPECT_FALSE(texts.empty()) << Describe(framed);
    for (const std::string& text : texts)
        EXPECT_EQ(kDigits, text) << Describe(framed);
}

}  // namespace
