// Every DataBar form, and the linear part of the DataBar composites, placed
// on a page turned, mirrored, blurred, noisy or distorted, cut out and
// binarised as the decode unit does, beside ZXingReader and zbarimg on the
// same page.
#include <gtest/gtest.h>

#include <algorithm>

#include "oned/tests/DataBarRowFixtures.h"
#include "oned/tests/DataBarZoneFixture.h"
#include "testsupport/ScratchDirTest.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace onedtest;

namespace {

struct PageSymbol {
    const char* name;
    int type;
    const char* data;     // zint's data: the linear data, or the component's
    const char* primary;  // the linear data of a composite, null otherwise
    const char* options;  // further zint options
    std::uint64_t format;  // what the decode driver decodes it as
};

const char* LinearData(const PageSymbol& s)
{
    return s.primary != nullptr ? s.primary : s.data;
}

// The text the kit gives: the 14 digits of the GTIN, or the element string.
std::string ExpectedText(const PageSymbol& s)
{
    const std::string data = LinearData(s);
    if (IsExpandedFormat(s.format))
        return symboltools::gs1ElementString(data);
    return data + CheckDigitOf(data);
}

std::string ZintOptions(const PageSymbol& s)
{
    std::string options = s.options;
    if (s.primary != nullptr)
        options += std::string(options.empty() ? "" : " ") + "--mode=1 --primary=" +
                   symboltools::shellQuote(s.primary);
    return options;
}

std::string WithoutSeparators(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '\x1D'), text.end());
    return text;
}

// Whether a peer's output holds the kit's text: zbar writes the GTIN behind
// its "01" and no separators; ZXingReader quotes its text.
bool PeerRead(const std::string& out, const PageSymbol& s)
{
    const std::string text = WithoutSeparators(ExpectedText(s));
    const std::string line = WithoutSeparators(out);
    if (IsExpandedFormat(s.format))
        return line.find(text + "\n") != std::string::npos || line.find(text + "\"") != std::string::npos;
    return line.find(":01" + text + "\n") != std::string::npos || line.find("\"" + text + "\"") != std::string::npos;
}

bool ZxingReads(const std::string& page, const PageSymbol& s)
{
    return PeerRead(symboltools::run("ZXingReader -1 -format DataBar,DataBarExpanded " + symboltools::shellQuote(page) +
                                     " 2>/dev/null"),
                    s);
}

bool ZbarReads(const std::string& page, const PageSymbol& s)
{
    return PeerRead(symboltools::run("zbarimg -q --nodbus " + symboltools::shellQuote(page) + " 2>/dev/null"), s);
}

const std::vector<PageSymbol>& Symbols()
{
    static const std::vector<PageSymbol> symbols = {
        {"Omnidirectional", 29, "0950110153000", nullptr, "", BF_GS1_DATABAR_OMNIDIRECTIONAL},
        {"Truncated", 29, "2012345678901", nullptr, "--height=13", BF_GS1_DATABAR_OMNIDIRECTIONAL},
        {"Limited", 30, "1501234567890", nullptr, "", BF_GS1_DATABAR_LIMITED},
        {"Stacked", 79, "0950110153000", nullptr, "", BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL},
        {"Stacked Omnidirectional", 80, "2012345678901", nullptr, "", BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL},
        {"Expanded", 31, "[01]90012345678908[3103]001750", nullptr, "", BF_GS1_DATABAR_EXPANDED},
        {"Expanded Stacked 1", 81, "[01]90012345678908[3103]001750", nullptr, "--cols=1", BF_GS1_DATABAR_EXPANDED_STACKED},
        {"Expanded Stacked 2", 81, "[01]42345678901232[10]ABC123", nullptr, "--cols=2", BF_GS1_DATABAR_EXPANDED_STACKED},
        // Rows of two pairs: the finder span alone takes these for the
        // shorter symbols that end with the same finder.
        {"Expanded Stacked 2, ten finders", 81, "[01]12345678901231[21]12345678901234567890[10]12345678901234567890[91]12", nullptr, "--cols=2", BF_GS1_DATABAR_EXPANDED_STACKED},
        {"Expanded Stacked 2, eleven finders", 81, "[01]12345678901231[21]12345678901234567890[10]12345678901234567890[91]1234567890", nullptr, "--cols=2", BF_GS1_DATABAR_EXPANDED_STACKED},
        // The last row's first character starts with finder-like elements.
        {"Expanded Stacked 2, finder-like character", 81, "[10]1;:/ABCDEFGHIJKLM", nullptr, "--cols=2", BF_GS1_DATABAR_EXPANDED_STACKED},
        {"Expanded Stacked 3", 81, "[01]42345678901232[10]ABC123[21]XYZ", nullptr, "--cols=3", BF_GS1_DATABAR_EXPANDED_STACKED},
        {"Expanded Stacked 4", 81, "[10]12345[21]XY/z[240]ABCDEFGHIJKL", nullptr, "--cols=4", BF_GS1_DATABAR_EXPANDED_STACKED},
        {"Expanded Stacked 5", 81, "[10]12345[21]XY/z[240]ABCDEFGHIJKL[91]12", nullptr, "--cols=5", BF_GS1_DATABAR_EXPANDED_STACKED},
        {"Expanded Stacked 6", 81, "[10]12345678[21]XY/z[240]ABCDEFGHIJKL[91]1234", nullptr, "--cols=6", BF_GS1_DATABAR_EXPANDED_STACKED},
        {"Expanded Stacked 7", 81, "[10]12345678[21]XY/z[240]ABCDEFGHIJKL[91]123456789", nullptr, "--cols=7", BF_GS1_DATABAR_EXPANDED_STACKED},
        {"Expanded Stacked 8", 81, "[01]12345678901231[21]12345678901234567890[10]12345678901234567890[91]1234567890", nullptr, "--cols=8", BF_GS1_DATABAR_EXPANDED_STACKED},
        {"Expanded Stacked 9", 81, "[01]12345678901231[21]12345678901234567890[10]12345678901234567890[91]1234567890", nullptr, "--cols=9", BF_GS1_DATABAR_EXPANDED_STACKED},
        {"Expanded Stacked 10", 81, "[01]12345678901231[21]12345678901234567890[10]12345678901234567890[91]1234567890", nullptr, "--cols=10", BF_GS1_DATABAR_EXPANDED_STACKED},
        {"Expanded Stacked 11", 81, "[01]12345678901231[21]12345678901234567890[10]12345678901234567890[91]1234567890", nullptr, "--cols=11", BF_GS1_DATABAR_EXPANDED},
        {"Omnidirectional composite", 132, "[21]A12345678", "0123456789012", "", BF_GS1_DATABAR_OMNIDIRECTIONAL},
        {"Limited composite", 133, "[21]A12345678", "0123456789012", "", BF_GS1_DATABAR_LIMITED},
        {"Expanded composite", 134, "[21]A12345678", "[01]12345678901231", "", BF_GS1_DATABAR_EXPANDED},
        {"Stacked composite", 137, "[21]A12345678", "0123456789012", "", BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL},
        {"Stacked Omnidirectional composite", 138, "[21]A12345678", "0123456789012", "", BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL},
        {"Expanded Stacked composite", 139, "[21]A12345678", "[01]12345678901231[10]ABC", "--cols=2", BF_GS1_DATABAR_EXPANDED_STACKED},
    };
    return symbols;
}

// Placements every symbol reads in, and degradations it reads in where a
// peer reads it.
std::vector<Degradation> Placements()
{
    std::vector<Degradation> placements;
    for (double angle : {0.0, 3.0, 90.0, 180.0, 357.0}) {
        placements.emplace_back();
        placements.back().rotate = angle;
    }
    for (double angle : {0.0, 90.0}) {
        placements.emplace_back();
        placements.back().rotate = angle;
        placements.back().mirror = true;
    }
    return placements;
}

std::vector<Degradation> Degradations()
{
    std::vector<Degradation> degradations(3);
    degradations[0].blur = 0.8;
    degradations[1].noise = 0.4;
    degradations[2].perspective = true;
    return degradations;
}

std::string Describe(const PageSymbol& s, const Degradation& d, int ppm)
{
    return std::string(s.name) + " turned " + std::to_string(static_cast<int>(d.rotate)) +
           (d.mirror ? " mirrored" : "") + (d.blur > 0 ? " blurred" : "") + (d.noise > 0 ? " noisy" : "") +
           (d.perspective ? " distorted" : "") + " at " + std::to_string(ppm);
}

// The kit's text and composite flag when it reads.
void ExpectRightRead(const VTRef<zxing::Result>& result, const PageSymbol& s)
{
    if (!result)
        return;
    EXPECT_EQ(ExpectedText(s), result->getText());
    EXPECT_EQ(s.primary != nullptr, result->getIsCompositeCode());
}

class OnedDataBarPages : public symboltools::ScratchDirTest {};

}  // namespace

TEST_F(OnedDataBarPages, EveryFormatReadsTurnedAndMirrored)
{
    int index = 0;
    for (const PageSymbol& s : Symbols())
        for (const Degradation& d : Placements()) {
            // Mirrored at the small scales, where a stacked symbol row spans
            // only a few probe rows.
            const int ppm = d.mirror ? (d.rotate == 0.0 ? 2 : 3) : 2 + index++ % 3;
            SCOPED_TRACE(Describe(s, d, ppm));
            TurnedZone turned = MakeTurnedZone(m_dir, s.type, s.data, ppm, d, ZintOptions(s));
            ASSERT_TRUE(turned.zone.binary);
            const VTRef<zxing::Result> result = ReadDataBarZone(turned, s.format);
            EXPECT_TRUE(result);
            ExpectRightRead(result, s);
        }
}

TEST_F(OnedDataBarPages, DegradedSymbolsReadWherePeersRead)
{
    int index = 0;
    for (const PageSymbol& s : Symbols())
        for (const Degradation& d : Degradations()) {
            const int ppm = 2 + index++ % 3;
            SCOPED_TRACE(Describe(s, d, ppm));
            TurnedZone turned = MakeTurnedZone(m_dir, s.type, s.data, ppm, d, ZintOptions(s));
            ASSERT_TRUE(turned.zone.binary);
            const VTRef<zxing::Result> result = ReadDataBarZone(turned, s.format);
            ExpectRightRead(result, s);
            if (ZbarReads(turned.pagePath, s) || ZxingReads(turned.pagePath, s)) {
                EXPECT_TRUE(result) << "a peer reads it";
            }
        }
}


// Expanded Stacked symbols of many rows, and symbols whose last row holds a
// single finder, read from a quarter of the probe lines, as a later
// candidate's second pass reads, and from half of them, as the first
// candidate's second pass reads: a symbol row may then be crossed by one
// line only.
TEST_F(OnedDataBarPages, ExpandedStackedReadsFromPartOfTheProbeLines)
{
    struct Case {
        const char* data;
        const char* options;
    };
    const Case cases[] = {
        {"[10]ABCDEFGH", "--cols=1"},                // four rows of one finder
        {"[10]ABCDEFGHJKLMNPQ", "--cols=1"},         // six rows
        {"[10]ABCDEFGHJKLMNPQRSTUV", "--cols=1"},    // seven rows
        {"[01]90012345678908[3103]001750", "--cols=1"},
        {"[10]ABCDEFGHJKLMNPQRSTUV", "--cols=2"},    // 2 + 2 + 2 + 1 finders
        {"[10]ABCDEFGHJKLMNPQRSTUV", "--cols=3"},    // 3 + 3 + 1
        {"[10]ABCDEFGHJKLM", "--cols=4"},            // 4 + 1, the last row shifted by a space
        {"[10]ABCDEFGHJKLMNPQRS", "--cols=5"},       // 5 + 1
        {"[10]ABCDEFGHJKLMNPQRSTUV", "--cols=6"},    // 6 + 1, the last row shifted by a space
        // Rows of 20 modules: half of the lines miss one row, and the
        // reading from all of them keeps nothing the first one joined.
        {"[400]UKQ6HEM7Y[21]H5W6ARU0R94", "--cols=1 --height=20 --heightperrow"},
    };
    for (const Case& c : cases) {
        const PageSymbol s{"part of the probe lines", 81, c.data, nullptr, c.options,
                           BF_GS1_DATABAR_EXPANDED_STACKED};
        SCOPED_TRACE(std::string(c.data) + " " + c.options);
        TurnedZone turned = MakeTurnedZone(m_dir, s.type, s.data, 2, Degradation(), ZintOptions(s));
        ASSERT_TRUE(turned.zone.binary);
        for (const float ratio : {0.25f, 0.5f}) {
            SCOPED_TRACE(ratio);
            ScanZone zone = DataBarZoneFor(turned.zone, turned.moduleSize, s.format);
            DecodeUnitSettings settings;
            settings.barcodeFormat = s.format;
            zone.decoder->mDecodeUnitSettings = &settings;
            int modes[2] = {0, 1};
            const VTRef<zxing::Result> result = zone.decoder->Decode(nullptr, modes, ratio);
            zone.decoder->mDecodeUnitSettings = nullptr;
            EXPECT_TRUE(result);
            if (result) {
                EXPECT_EQ(ExpectedText(s), result->getText());
            }
        }
    }
}
