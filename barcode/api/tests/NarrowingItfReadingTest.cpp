// An ITF in a band of 13 rows whose module shrinks from about five pixels to
// under one and a half along it (a label seen at a steep slant), its bars
// thinned and blurred a little, read through the whole reader: the far end's
// narrow runs lie under the noise width the row's mean module gives, and were
// merged away as noise, so the last digits never read.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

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

class NarrowingItfReading : public symboltools::ScratchDirTest {};

TEST_F(NarrowingItfReading, TheFarEndsNarrowRunsAreNotTakenForNoise)
{
    // Drawn at ten pixels a module with a quiet zone of ten modules.
    const std::string raw = m_dir + "/itf.png";
    ASSERT_TRUE(run("zint -b 3 --notext --height=8 --whitesp=10 --scale=5 -o " + shellQuote(raw) + " -d " + kText)
                    .empty());
    const std::string width = run("identify -format %w " + shellQuote(raw));
    const double modules = std::atof(width.c_str()) / 10.0;
    ASSERT_GT(modules, 100.0);
    const std::string templates = symboltools::writeFile(m_dir, "templates.json", kTemplates);
    struct Case {
        double near;  // pixels a module at the start and at the end
        double far;
        double blur;
        int thinning;  // width of the white's dilation, in the drawing's pixels
    };
    const Case cases[] = {{5.0, 1.3, 0.5, 3}, {5.0, 1.4, 0.4, 5}, {5.0, 1.5, 0.5, 5}};
    for (const Case& c : cases) {
        const std::string where = std::to_string(c.near) + " to " + std::to_string(c.far) + ", blur " +
                                  std::to_string(c.blur) + ", thinning " + std::to_string(c.thinning);
        // Module u lies at near * u / (1 + k u), as in a perspective view:
        // the module shrinks by near / far from one end to the other. Mapped
        // at four samples a pixel, box-averaged down.
        const double k = (std::sqrt(c.near / c.far) - 1) / modules;
        const int samples = static_cast<int>(4 * c.near * modules / (1 + k * modules));
        char fx[160];
        std::snprintf(fx, sizeof fx, "v.p{(i+0.5)/4/(%.6f-%.9f*(i+0.5)/4)*10-0.5,j}", c.near, k);
        const std::string page = m_dir + "/narrowing.png";
        ASSERT_TRUE(run("convert -size " + std::to_string(samples) + "x52 xc:white \\( " + shellQuote(raw) +
                        " -colorspace Gray -morphology Dilate Rectangle:" + std::to_string(c.thinning) +
                        "x1 \\) -fx " + shellQuote(fx) + " -scale 25% -blur 0x" + std::to_string(c.blur) +
                        " -colorspace Gray -depth 8 " + shellQuote(page))
                        .empty())
            << where;
        BarcodeReaderInner reader;
        ASSERT_EQ(0, reader.LoadSettingsFromFile(templates.c_str(), 0, nullptr, 0)) << where;
        ASSERT_EQ(0, reader.DecodeFile(page.c_str(), "read")) << where;
        readertest::ReaderTextResults results(reader);
        ASSERT_EQ(0, results.code) << where;
        bool read = false;
        for (int i = 0; i < results.Count(); ++i) {
            // Packed fields are copied out: gtest binds its arguments by reference.
            const ALGBarcodeFormat format = results[i].format;
            const std::string text = results[i].text != nullptr ? results[i].text : "";
            if (format != static_cast<ALGBarcodeFormat>(BF_ITF))
                continue;
            EXPECT_EQ(text, kText) << where;
            read = read || text == kText;
        }
        EXPECT_TRUE(read) << where;
    }
}

}  // namespace
