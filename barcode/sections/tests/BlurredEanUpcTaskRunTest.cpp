// Blurred EAN/UPC symbols read end to end by a template's barcode task. The
// page's local binarisation widens a narrow space beside a wide bar by up to
// two pixels: read from those runs, two digits turned into neighbours of the
// other parity whose changes balanced the parity pattern and the check. The
// direct scan's rows, and the rows a located zone's first attempt cuts from
// that binary image, are measured on the grey image instead.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MadePageTaskRun.h"

namespace {

using namespace veltrosan::kjq;

class BlurredEanUpcRun : public MadePageTaskRun {};

TEST_F(BlurredEanUpcRun, NarrowSpacesBesideWideBarsGiveTheRightDigits)
{
    const struct {
        int zintType;
        const char* data;
        const char* formatId;
        const char* zintOptions;
        const char* beforeBorder;
        const char* blur;
        const char* text;
    } cases[] = {
        // Three pixels a module; read 09172136 from the binary runs.
        {37, "0957283", "BF_UPC_E", "--scale=1.5 --notext", "", " -blur 0x0.8", "09572833"},
        // The same with its bars across the page rows, found by the scan of the turned page.
        {37, "0957283", "BF_UPC_E", "--scale=1.5 --notext", "", " -blur 0x0.8 -rotate 90", "09572833"},
        // Two and a half pixels a module; read 51441920.
        {13, "3744192", "BF_EAN_8", "--scale=5 --notext", " -resize 25%", " -blur 0x0.6", "37441920"},
        // 1.6 pixels a module; read 2390559772410.
        {13, "279055977221", "BF_EAN_13", "--scale=5 --notext", " -resize 16%", " -blur 0x0.6", "2790559772210"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(std::vector<std::string>{c.text},
                  ReadMadePage(c.zintType, c.data, c.formatId, c.zintOptions, c.blur, c.beforeBorder));
    }
}

// A zone another mode located is first read from the page's binary image,
// whose runs read 09172136 for 09572833 at a confidence that ended the zone.
TEST_F(BlurredEanUpcRun, LocatedZonesGiveTheRightDigits)
{
    const char* turns[] = {"", " -rotate 90"};
    const char* modes[] = {"LM_LINES", "LM_STATISTICS"};
    for (const char* turn : turns) {
        for (const char* mode : modes) {
            SCOPED_TRACE(std::string(mode) + turn);
            EXPECT_EQ(std::vector<std::string>{"09572833"},
                      ReadZintPage(37, "0957283", "--scale=1.5 --notext",
                                   std::string(" -bordercolor white -border 40x30 -blur 0x0.8") + turn,
                                   std::string(R"({"Name": "t", "LocalizationModes": [{"Mode": ")") + mode +
                                       R"("}], "BarcodeFormatIds": ["BF_UPC_E"]})"));
        }
    }
}

}  // namespace
