// An ITF in a band of 13 rows whose module shrinks from about five pixels to
// under one and a half along it (a label seen at a steep slant), its bars
// thinned and blurred a little, read through the whole reader: the far end's
// narrow runs lie under the noise width the row's mean module gives, and were
// merged away as noise, so the last digits never read.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

constexpr char kText[] = "30712345000010";

constexpr char kTemplates[] = R"({
    "LumivexTemplates": [{"Name": "read", "ImageROIProcessingNameArray": ["roi"]}],
    "TargetROIDefOptions": [{"Name": "roi", "TaskSettingNameArray": ["itf"]}],
    "BarcodeReaderTaskSettingOptions": [{"Name": "itf", "BarcodeFormatIds": ["BF_ITF"]}]
})";

struct Narrowing {
    double near;  // pixels a module at the start and at the end
    double far;
    double blur;
    int thinning;  // width of the white's dilation, in the drawing's pixels
};

std::string Describe(const Narrowing& c)
{
    return std::to_string(c.near) + " to " + std::to_string(c.far) + ", blur " + std::to_string(c.blur) +
           ", thinning " + std::to_string(c.thinning);
}

class NarrowingItfReading : public symboltools::ScratchDirTest {
protected:
    void SetUp() override
    {
        ScratchDirTest::SetUp();
        // Drawn at ten pixels a module with a quiet zone of ten modules.
        m_raw = m_dir + "/itf.png";
        ASSERT_TRUE(
            run("zint -b 3 --notext --height=8 --whitesp=10 --scale=5 -o " + shellQuote(m_raw) + " -d " + kText)
                .empty());
        const std::string width = run("identify -format %w " + shellQuote(m_raw));
        m_modules = std::atof(width.c_str()) / 10.0;
        ASSERT_GT(m_modules, 100.0);
        m_templates = symboltools::writeFile(m_dir, "templates.json", kTemplates);
    }

    // The ITF texts read from the drawing seen narrowing as c says.
    void ReadNarrowed(const Narrowing& c, std::vector<std::string>& texts)
    {
        // Module u lies at near * u / (1 + k u), as in a perspective view:
        // the module shrinks by near / far from one end to the other. Mapped
        // at four samples a pixel, box-averaged down.
        const double k = (std::sqrt(c.near / c.far) - 1) / m_modules;
        const int samples = static_cast<int>(4 * c.near * m_modules / (1 + k * m_modules));
        char fx[160];
        std::snprintf(fx, sizeof fx, "v.p{(i+0.5)/4/(%.6f-%.9f*(i+0.5)/4)*10-0.5,j}", c.near, k);
        const std::string page = m_dir + "/narrowing.png";
        ASSERT_TRUE(run("convert -size " + std::to_string(samples) + "x52 xc:white \\( " + shellQuote(m_raw) +
                        " -colorspace Gray -morphology Dilate Rectangle:" + std::to_string(c.thinning) +
                        "x1 \\) -fx " + shellQuote(fx) + " -scale 25% -blur 0x" + std::to_string(c.blur) +
                        " -colorspace Gray -depth 8 " + shellQuote(page))
                        .empty());
        texts = readertest::ReadFormatTexts(m_templates, page, "read", static_cast<ALGBarcodeFormat>(BF_ITF));
    }

    // Only the whole text is read, and it is.
    void ExpectTheWholeText(const Narrowing& c)
    {
        std::vector<std::string> texts;
        ReadNarrowed(c, texts);
        for (const std::string& text : texts)
            EXPECT_EQ(text, kText) << Describe(c);
        EXPECT_NE(std::find(texts.begin(), texts.end(), kText), texts.end()) << Describe(c);
    }

    std::string m_raw;
    std::string m_templates;
    double m_modules = 0;
};

TEST_F(NarrowingItfReading, TheFarEndsNarrowRunsAreNotTakenForNoise)
{
    const Narrowing cases[] = {{5.0, 1.3, 0.5, 3}, {5.0, 1.4, 0.4, 5}, {5.0, 1.5, 0.5, 5}};
    for (const Narrowing& c : cases)
        ExpectTheWholeText(c);
}

// Thin bars at the far end wash out into one light run of a few modules with
// the last bars after it: taken for the quiet zone, it ended the reading a
// digit pair early. The full text or nothing may come out, never a part.
TEST_F(NarrowingItfReading, AWashedOutGapInsideTheCodeEndsNoReading)
{
    const Narrowing cases[] = {{4.0, 1.3, 0.5, 3}, {4.0, 1.3, 0.6, 3}, {4.0, 1.3, 0.8, 3}, {4.5, 1.2, 0.8, 5}};
    for (const Narrowing& c : cases) {
        std::vector<std::string> texts;
        ReadNarrowed(c, texts);
        for (const std::string& text : texts)
            EXPECT_EQ(text, kText) << Describe(c);
    }
}

// The connected-block mode reads these under the reporting floor; the direct
// scan that reads them well must not skip that read's place.
TEST_F(NarrowingItfReading, AReadUnderTheFloorLeavesItsPlaceToTheDirectScan)
{
    const Narrowing cases[] = {{4.5, 1.3, 0.5, 3}, {4.5, 1.5, 0.4, 3}, {4.5, 1.6, 0.5, 3}, {5.0, 1.4, 0.5, 3}};
    for (const Narrowing& c : cases)
        ExpectTheWholeText(c);
}

}  // namespace
