// PDF417 symbols of about two pixels a module, blurred and slightly turned,
// read through the whole reader. The automatic enlargement starts just below
// two pixels, so these cases straddle it: those above are sampled on the
// zone's own pixels, where a one-pixel slip of an edge is half a module.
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

constexpr char kText[] = "Two pixels a module, PDF417 row by row 0123456789";

// "read" looks for PDF417 alone, "either" for MicroPDF417 as well.
constexpr char kTemplates[] = R"({
    "LumivexTemplates": [{"Name": "read", "ImageROIProcessingNameArray": ["roi"]},
                         {"Name": "either", "ImageROIProcessingNameArray": ["eitherRoi"]}],
    "TargetROIDefOptions": [{"Name": "roi", "TaskSettingNameArray": ["pdf417"]},
                            {"Name": "eitherRoi", "TaskSettingNameArray": ["either"]}],
    "BarcodeReaderTaskSettingOptions": [{"Name": "pdf417", "BarcodeFormatIds": ["BF_PDF417"]},
                                        {"Name": "either", "BarcodeFormatIds": ["BF_PDF417", "BF_MICRO_PDF417"]}]
})";

struct Rendering {
    int percent;  // pixels a module, times 100
    double turn;  // degrees
    double blur;  // Gaussian sigma in pixels
    const char* columns;
    bool grey;  // dark grey on light grey instead of black on white
    int security = 3;
    const char* text = kText;
};

std::string Describe(const Rendering& c)
{
    return std::to_string(c.percent) + "% turned " + std::to_string(c.turn) + " blur " + std::to_string(c.blur) +
           ", " + c.columns + " columns" + (c.grey ? ", grey" : "") + ", security " + std::to_string(c.security) +
           ", " + c.text;
}

class Pdf417TwoPixelReading : public symboltools::ScratchDirTest {
protected:
    void SetUp() override
    {
        ScratchDirTest::SetUp();
        m_templates = symboltools::writeFile(m_dir, "templates.json", kTemplates);
    }

    // The PDF417 texts read from the symbol drawn as c says.
    std::vector<std::string> Read(const Rendering& c, const char* templateName)
    {
        // zint's smallest scale draws a module as one pixel; the enlargement
        // and the blur make the soft edges a camera gives.
        const std::string raw = m_dir + "/raw" + c.columns + ".png";
        const std::string page = m_dir + "/page.png";
        EXPECT_TRUE(run("zint -b 55 --secure=" + std::to_string(c.security) +
                        " --scale=0.5 --whitesp=4 --vwhitesp=4 --cols=" + c.columns + " -o " + shellQuote(raw) +
                        " -d " + shellQuote(c.text))
                        .empty());
        EXPECT_TRUE(run("convert " + shellQuote(raw) + " -colorspace Gray -resize " + std::to_string(c.percent) +
                        "% -background white -rotate " + std::to_string(c.turn) + " -blur 0x" +
                        std::to_string(c.blur) + (c.grey ? " -level -12%,165%" : "") + " -depth 8 " +
                        shellQuote(page))
                        .empty());
        return readertest::ReadFormatTexts(m_templates, page, templateName, static_cast<ALGBarcodeFormat>(BF_PDF417));
    }

    // At least one reading, and every reading the symbol's text.
    void ExpectRead(const Rendering& c, const char* templateName = "read")
    {
        const std::vector<std::string> texts = Read(c, templateName);
        EXPECT_FALSE(texts.empty()) << Describe(c) << ", template " << templateName;
        for (const std::string& text : texts)
            EXPECT_EQ(c.text, text) << Describe(c);
    }

    std::string m_templates;
};

TEST_F(Pdf417TwoPixelReading, ReadsEitherSideOfTheEnlargementBound)
{
    const Rendering cases[] = {
        {190, 0, 0.6, "4", false},    {196, 0, 0.6, "6", false},   {200, 0, 0.6, "4", false},
        {204, 0, 0.6, "6", false},    {210, 0, 0.6, "4", false},   {220, 0, 0.6, "6", false},
        {190, 1, 0.5, "6", false},    {200, 1, 0.5, "4", false},   {200, -1, 0.5, "6", false},
        {210, 1, 0.5, "4", false},    {196, 0.5, 0.75, "4", true}, {200, -0.5, 0.75, "5", true},
        {204, 0.5, 0.75, "3", true},
    };
    for (const Rendering& c : cases)
        ExpectRead(c);
}

// With few check codewords, a cell none of whose image rows reads as a
// character of its row's cluster must still be read: the bars of a
// blurred module of two pixels come out a pixel wider or narrower.
TEST_F(Pdf417TwoPixelReading, ReadsCellsNoRowReadsWholeWithFewCheckCodewords)
{
    constexpr char kDigits[] = "1234567890123456789012345678901234567890";
    constexpr char kFox[] = "The quick brown fox jumps over the lazy dog 42 times!";
    constexpr char kMixed[] = "Mixed CASE text; with punctuation: #$%&()*+,-./ and more words here";
    const Rendering cases[] = {
        {206, 0, 0.7, "5", false, 2},           {206, 0, 0.9, "3", false, 2, kFox},
        {188, 0.7, 0.9, "5", false, 2, kDigits}, {206, 0, 0.9, "3", false, 2, kMixed},
        {206, 0.7, 0.9, "3", false, 2, kMixed},  {180, 0.7, 0.7, "7", false, 2, kMixed},
    };
    for (const Rendering& c : cases)
        ExpectRead(c);
}

// Blur that fills the narrow bars of the start and stop patterns leaves the
// symbol found by its rows alone, a zone that may be a PDF417 or a
// MicroPDF417 when both are looked for; neither format's patterns are seen,
// so both are read.
TEST_F(Pdf417TwoPixelReading, ReadsSymbolWhosePatternsBlurredAwayAmongMicroPdf417)
{
    const Rendering cases[] = {
        {200, 0, 1.1, "3", false, 3}, {200, 0, 1.1, "3", false, 4},  {200, 0, 1.15, "3", false, 4},
        {200, 0, 1.1, "4", false, 4}, {200, 0, 1.15, "4", false, 4}, {200, 0, 1.25, "4", false, 4},
    };
    for (const Rendering& c : cases)
        ExpectRead(c, "either");
}

}  // namespace
