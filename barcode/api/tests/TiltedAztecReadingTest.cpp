// Compact Aztec symbols tilted away from the camera (top edge shrunk, height
// foreshortened), turned a little, on a grey gradient with a slight blur,
// read through the whole reader. The corners carried out from the bull's eye
// miss the symbol's by modules on its near side; the reader's second
// location fits them to the symbol's outer edges.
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
    "TargetROIDefOptions": [{"Name": "roi", "TaskSettingNameArray": ["aztec"]}],
    "BarcodeReaderTaskSettingOptions": [{"Name": "aztec", "BarcodeFormatIds": ["BF_AZTEC"]}]
})";

struct Tilt {
    const char* text;
    double shrink;  // each top corner moved in by this share of the width
    double squash;  // and down by this share of the height
    int degrees;
};

class TiltedAztecReading : public symboltools::ScratchDirTest {
protected:
    void SetUp() override
    {
        ScratchDirTest::SetUp();
        m_templates = symboltools::writeFile(m_dir, "templates.json", kTemplates);
    }

    // The Aztec texts read from zint's symbol at six pixels a module, tilted
    // as c says.
    std::vector<std::string> Read(const Tilt& c)
    {
        const std::string page = m_dir + "/page.png";
        const std::string s = std::to_string(c.shrink), q = std::to_string(c.squash);
        EXPECT_TRUE(run("zint -b 92 --scale=6 --direct --filetype=png -d " + shellQuote(c.text) +
                        " | convert png:- -colorspace gray -bordercolor white -border 30 -virtual-pixel white"
                        " -distort Perspective '0,0 %[fx:w*" + s + "],%[fx:h*" + q + "]  %[w],0 %[fx:w-w*" + s +
                        "],%[fx:h*" + q + "]  0,%[h] 0,%[h]  %[w],%[h] %[w],%[h]' -background white -rotate " +
                        std::to_string(c.degrees) +
                        " +repage \\( +clone -sparse-color Barycentric '0,0 gray(85%) %[w],%[h] gray(45%)' \\)"
                        " -compose Multiply -composite -blur 0x0.7 -depth 8 -type Grayscale " + shellQuote(page))
                        .empty());
        return readertest::ReadFormatTexts(m_templates, page, "read", static_cast<ALGBarcodeFormat>(BF_AZTEC));
    }

    std::string m_templates;
};

TEST_F(TiltedAztecReading, ReadsWithTheNearSideOutOfReach)
{
    const Tilt cases[] = {
        {"Aztec tilt 88", 0.3, 0.3, -6},
        {"0123456789ABCDEFGHIJ0123456789abcdefghij", 0.225, 0.45, -6},
        {"Aztec tilt 88", 0.1, 0.45, -6},
        {"https://example.com/a?id=4711", 0.15, 0.3, 4},
    };
    for (const Tilt& c : cases) {
        EXPECT_EQ(std::vector<std::string>{c.text}, Read(c))
            << c.text << ", shrink " << c.shrink << ", squash " << c.squash << ", turned " << c.degrees;
    }
}

// Tilted further, the zone bounded round the symbol is a parallelogram
// leaning the other way from its near side, and lines along the zone's sides
// leave the eye's rings; the eye is looked for again in the quad carried out
// from its own ring. Where the symbol still cannot be sampled, its mode
// message must not pass for a rune's.
TEST_F(TiltedAztecReading, FindsTheEyeWhereTheZoneLeansAway)
{
    const Tilt read[] = {
        {"Aztec tilt 88", 0.2, 0.3, -6},
        {"0123456789ABCDEFGHIJ0123456789abcdefghij", 0.2, 0.45, 4},
        {"0123456789ABCDEFGHIJ0123456789abcdefghij", 0.3, 0.3, 4},
        {"https://example.com/a?id=4711", 0.2, 0.45, -6},
        {"https://example.com/a?id=4711", 0.3, 0.3, -6},
    };
    for (const Tilt& c : read) {
        EXPECT_EQ(std::vector<std::string>{c.text}, Read(c))
            << c.text << ", shrink " << c.shrink << ", squash " << c.squash << ", turned " << c.degrees;
    }
    const Tilt beyondReach = {"0123456789ABCDEFGHIJ0123456789abcdefghij", 0.3, 0.45, 4};
    for (const std::string& text : Read(beyondReach))
        EXPECT_EQ(beyondReach.text, text);
}

}  // namespace
