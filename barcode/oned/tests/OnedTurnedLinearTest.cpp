// Turned, blurred, noisy and distorted linear symbols: the page is rectified
// through its known transform and binarised as the decode unit does, then
// read by KJQOnedDecoder::Decode and compared with zxing-cpp's and zbar's
// command-line readers on the same page.
#include <cmath>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "falvex/VT_ImageProcess.h"
#include "oned/tests/LinearResultFixtures.h"
#include "oned/tests/TurnedZoneFixture.h"
#include "testsupport/ScratchDirTest.h"
#include "testsupport/SymbolPage.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace onedtest;

namespace {

class OnedTurnedLinear : public symboltools::ScratchDirTest {};

VTRef<zxing::Result> ReadBinary(const LinearSymbol& binary, float moduleSize, const LinearCase& s,
                                const KJQ_BarcodeFormatSpecification* spec)
{
    // The code area a locator gives: the bar region of the rectified zone;
    // with an add-on, which stands lower, all of the ink.
    const std::vector<VTPoint_<int>> bars = BarBox(*binary.binary, s.addOn);
    ScanZone zone = ZoneOver(binary, DecoderFormat(s), moduleSize, bars.data());
    DecodeUnitSettings settings;
    settings.barcodeFormat = s.format;
    settings.formatSpecification = spec;
    zone.decoder->mDecodeUnitSettings = &settings;
    return DecodeZone(zone);
}

VTRef<zxing::Result> ReadZone(TurnedZone& turned, const LinearCase& s, const KJQ_BarcodeFormatSpecification* spec)
{
    VTRef<zxing::Result> result = ReadBinary(turned.zone, turned.moduleSize, s, spec);
    if (!result && turned.thresholded.binary)
        result = ReadBinary(turned.thresholded, turned.moduleSize, s, spec);
    return result;
}

// The text a peer prints in the kit's form; empty when it read nothing.
std::string ZxingText(const std::string& page, const char* format)
{
    if (format == nullptr)
        return std::string();
    const std::string out = symboltools::run("ZXingReader -1 -format " + std::string(format) + " " +
                                             symboltools::shellQuote(page) + " 2>/dev/null");
    const size_t first = out.find('"'), last = out.rfind('"');
    return first != std::string::npos && last > first ? out.substr(first + 1, last - first - 1) : std::string();
}

std::string ZbarText(const std::string& page, const char* symbology, bool addOn)
{
    if (symbology == nullptr)
        return std::string();
    const std::string out = symboltools::run("zbarimg -q --nodbus -Supca.enable -Supce.enable" +
                                             std::string(addOn ? " -Sean2.enable -Sean5.enable " : " ") +
                                             symboltools::shellQuote(page) + " 2>/dev/null");
    std::string main, extra;
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos)
            end = out.size();
        const std::string line = out.substr(at, end - at);
        at = end + 1;
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string name = line.substr(0, colon), text = line.substr(colon + 1);
        if (name == symbology && main.empty())
            main = text;
        else if ((name == "EAN-2" || name == "EAN-5") && extra.empty())
            extra = text;
    }
    if (main.empty() || (addOn && extra.empty()))
        return std::string();
    // zbar keeps Codabar's start and stop characters, which the kit reports apart.
    if (std::string(symbology) == "Codabar" && main.size() >= 2)
        main = main.substr(1, main.size() - 2);
    return addOn ? main + "-" + extra : main;
}

// The kit's text as peers print it: without the leading GS1 marker.
std::string PeerForm(const std::string& text)
{
    const std::string marker = "{GS}";
    return text.compare(0, marker.size(), marker) == 0 ? text.substr(marker.size()) : text;
}

}  // namespace

TEST_F(OnedTurnedLinear, CleanTurnedSymbolsAreReadWithTheirCorners)
{
    auto addOns = AddOnSpecification(true);
    for (const LinearCase& s : LinearCases())
        for (double rotate : {0.0, 7.0, 90.0, 183.0})
            for (int ppm = 2; ppm <= 4; ++ppm) {
                SCOPED_TRACE(std::string(s.data) + " turned " + std::to_string(rotate) + " at " + std::to_string(ppm));
                Degradation d;
                d.rotate = rotate;
                TurnedZone turned = MakeTurnedZone(m_dir, s.type, s.data, ppm, d);
                ASSERT_TRUE(turned.zone.binary);
                VTRef<zxing::Result> result = ReadZone(turned, s, addOns.get());
                ASSERT_TRUE(result);
                EXPECT_EQ(result->getText(), ExpectedText(m_dir, s));
                // The corners are the bar region's, give or take a module; a
                // merged add-on stands lower than its main symbol, so only its
                // far end is compared.
                ExpectCornersNear(*result, BarBox(*turned.zone.binary, s.addOn), static_cast<float>(ppm + 1), !s.addOn);
            }
}

TEST_F(OnedTurnedLinear, DegradedSymbolsReadAtLeastAsOftenAsThePeers)
{
    auto addOns = AddOnSpecification(true);
    const double rotations[4] = {0.0, 7.0, 90.0, 183.0};
    int ours = 0, zxing = 0, zbar = 0;
    int index = 0;
    for (const LinearCase& s : LinearCases())
        for (int kind = 0; kind < 3; ++kind, ++index) {
            Degradation d;
            d.rotate = rotations[index % 4];
            d.blur = kind == 0 ? 0.8 : 0.0;
            d.noise = kind == 1 ? 0.4 : 0.0;
            d.perspective = kind == 2;
            const int ppm = 2 + index % 3;
            SCOPED_TRACE(std::string(s.data) + " kind " + std::to_string(kind) + " turned " +
                         std::to_string(d.rotate) + " at " + std::to_string(ppm));
            TurnedZone turned = MakeTurnedZone(m_dir, s.type, s.data, ppm, d);
            ASSERT_TRUE(turned.zone.binary);
            VTRef<zxing::Result> result = ReadZone(turned, s, addOns.get());
            const std::string expected = ExpectedText(m_dir, s);
            std::string mine = result ? PeerForm(result->getText()) : std::string();
            std::string byZxing = ZxingText(turned.pagePath, s.zxing);
            std::string byZbar = ZbarText(turned.pagePath, s.zbar, s.addOn);
            // A main symbol or an add-on read without the other is reported
            // alone: a partial reading, compared with its own part only.
            const size_t dash = expected.find('-');
            if (s.addOn && result && result->getText().find('-') == std::string::npos) {
                const std::string& text = result->getText();
                EXPECT_TRUE(text == expected.substr(0, dash) || text == expected.substr(dash + 1)) << text;
                result = VTRef<zxing::Result>();
                mine.clear();
            }
            ours += result ? 1 : 0;
            zxing += byZxing.empty() ? 0 : 1;
            zbar += byZbar.empty() ? 0 : 1;
            if (result) {
                EXPECT_EQ(result->getText(), expected);
            }
            if (result && !byZxing.empty()) {
                EXPECT_EQ(mine, byZxing);
            }
            if (result && !byZbar.empty()) {
                EXPECT_EQ(mine, byZbar);
            }
        }
    EXPECT_GE(ours, std::max(zxing, zbar)) << "zxing " << zxing << ", zbar " << zbar;
    // The peers read this set too; a set neither reads would prove nothing.
    EXPECT_GT(std::max(zxing, zbar), 0);
}
