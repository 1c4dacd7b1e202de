// MaxiCode symbols as zint draws them in PNG, read through the whole
// reader: round dots on rows of nine pixels a ten-pixel column at scale 1.
// Symbols whose zone comes out short of an edge are sampled again on a crop
// of the source image.
#include <initializer_list>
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
    "TargetROIDefOptions": [{"Name": "roi", "TaskSettingNameArray": ["maxicode"]}],
    "BarcodeReaderTaskSettingOptions": [{"Name": "maxicode", "BarcodeFormatIds": ["BF_MAXICODE"]}]
})";

struct Rendering {
    int mode;
    const char* primary;  // modes 2 and 3
    const char* scale;
    int turn;    // zint's --rotate
    int margin;  // --whitesp and --vwhitesp
    const char* text;
};

std::string Describe(const Rendering& c)
{
    return "mode " + std::to_string(c.mode) + " scale " + c.scale + " turned " + std::to_string(c.turn) +
           " margin " + std::to_string(c.margin) + ", " + c.text;
}

class MaxiCodeRasterReading : public symboltools::ScratchDirTest {
protected:
    void SetUp() override
    {
        ScratchDirTest::SetUp();
        m_templates = symboltools::writeFile(m_dir, "templates.json", kTemplates);
    }

    std::vector<std::string> Read(const Rendering& c)
    {
        const std::string page = m_dir + "/page.png";
        std::string args = "zint -b 57 --mode=" + std::to_string(c.mode) + " --scale=" + c.scale +
                           " --rotate=" + std::to_string(c.turn) + " --whitesp=" + std::to_string(c.margin) +
                           " --vwhitesp=" + std::to_string(c.margin);
        if (c.primary)
            args += std::string(" --primary=") + c.primary;
        EXPECT_TRUE(run(args + " -o " + shellQuote(page) + " -d " + shellQuote(c.text)).empty()) << Describe(c);
        return readertest::ReadFormatTexts(m_templates, page, "read", static_cast<ALGBarcodeFormat>(BF_MAXICODE));
    }

    void ExpectReads(std::initializer_list<Rendering> cases)
    {
        for (const Rendering& c : cases) {
            const std::vector<std::string> texts = Read(c);
            EXPECT_EQ(texts.size(), 1u) << Describe(c);
            if (texts.empty())
                continue;
            // Modes 2 and 3 put the primary message ahead of the text.
            if (c.primary) {
                EXPECT_NE(texts[0].find(c.text), std::string::npos) << Describe(c) << ": " << texts[0];
            } else {
                EXPECT_EQ(texts[0], c.text) << Describe(c);
            }
        }
    }

    std::string m_templates;
};

TEST_F(MaxiCodeRasterReading, ZoneShortOfAnEdgeReadsFromTheSource)
{
    ExpectReads({
        {4, nullptr, "1", 0, 5, "9"},
        {4, nullptr, "1", 180, 2, "D"},
        {4, nullptr, "1", 90, 5, "8430255613"},
        {5, nullptr, "1", 180, 1, "G*\"EZ)`YB"},
        {5, nullptr, "1.5", 180, 2, "/"},
        {2, "152382802840001", "1.5", 0, 2, "1"},
        {3, "B1050056826001", "2", 270, 5, "3"},
    });
}

// Short messages leave rows next to the edge empty; the zone and the
// sampler's crops stop on one, most of a row inside the symbol, while the
// clusters' distances to the crop's edges still look even. The segmentation
// finds a row or a column fewer than the symbol has, and some boundaries
// twice, so its list can still be full length.
TEST_F(MaxiCodeRasterReading, CropEndingOnAnEmptyRowSamplesTheWholeSymbol)
{
    ExpectReads({
        {5, nullptr, "2", 0, 5, "1"},
        {5, nullptr, "2", 270, 5, "6"},
        {3, "NMQYSD826222", "2", 270, 5, "U"},
        {2, "279797966840742", "2", 0, 2, "%"},
        {4, nullptr, "2", 0, 0, "7"},
        {3, "4OFTVI826476", "1.25", 180, 0, "*c-4hm 3%oG@W{y"},
        {4, nullptr, "1.25", 270, 2, "HU1S54WKWLD9NW3"},
    });
}

// At these scales a dark module above, below or beside the bull's eye
// touches its outer ring and lengthens that ring's run along the axis.
TEST_F(MaxiCodeRasterReading, ModuleTouchingTheOuterRingLeavesTheBullsEyeRound)
{
    ExpectReads({
        {4, nullptr, "2.5", 0, 0, "A"},
        {5, nullptr, "2.5", 90, 0, "A"},
        {4, nullptr, "1.75", 90, 0, "HELLO"},
        {4, nullptr, "1.75", 90, 0, "Z9"},
        {4, nullptr, "3", 0, 0, "Z9"},
        {4, nullptr, "2.5", 90, 0, "PARCEL 42"},
        {5, nullptr, "2.5", 0, 0, "ABCDEFGHIJ"},
    });
}

// The same, on the axis the zone's first size estimate is taken from;
// modules on both of its sides keep the walks mirror-equal.
TEST_F(MaxiCodeRasterReading, ModulesOnBothSidesOfTheOuterRingLeaveItsSize)
{
    ExpectReads({
        {4, nullptr, "3", 0, 0, "-=RdF"},
        {5, nullptr, "3", 0, 3, "@My!*p"},
        {4, nullptr, "3", 180, 5, "Bb%+mf**3&8"},
        {5, nullptr, "3", 180, 2, "7z3O/ImiD^GBB_Jt "},
        {3, "6G77TB826484", "3", 0, 2, "om3kSIQ9<3)fWWpB]%#f"},
        {4, nullptr, "1.5", 0, 0, "GcYoD^P7TKd+jH0ReH@U"},
        {4, nullptr, "1.5", 180, 4, ".-IY=%heBdG^(5A@"},
        {5, nullptr, "1.5", 180, 5, "~4J1[^Cj9 {fC+E"},
        {3, "95VWYV826816", "1.5", 180, 0, "PM4hs-s,DNZfWXtv]MO"},
    });
}

// Around a module of twenty-five pixels and more, dozens of pixels match
// an orientation cluster's pattern; a neighbouring module that matches it
// better by chance is found, and the cluster's own module must still be
// among the few combinations tried.
TEST_F(MaxiCodeRasterReading, LargeModulesFindTheClustersOwnModule)
{
    ExpectReads({
        {4, nullptr, "3", 0, 0, "NZ0MRI"},
        {4, nullptr, "3", 90, 0, "OZHCYU"},
        {4, nullptr, "3", 90, 0, "B3XE3HF6FN"},
        {4, nullptr, "3", 270, 0, "HKXW2BXUIQ"},
        {4, nullptr, "2.5", 180, 0, "IO5W359W6L"},
        {4, nullptr, "2.5", 270, 0, "CASUJFCE55"},
    });
}

// At scale 2.5 a spot most of a row further out matches the bottom-left
// cluster's pattern better than the cluster's own module; the position
// expected six rows from the bull's eye must lie near enough to its row to
// tell them apart.
TEST_F(MaxiCodeRasterReading, ClustersSixRowsOutAreExpectedOnTheirRows)
{
    ExpectReads({
        {2, "112379531840437", "2.5", 270, 4, "oq1osSt)na)"},
        {2, "264305794840733", "2.5", 90, 3, "bMLlPXrKgKs){q;o"},
        {2, "622439332840757", "2.5", 0, 1, "gbnJJL0/@5B;ll>wQ:z."},
        {3, "UGCQJQ826765", "2.5", 0, 2, "SSZjXY3%"},
        {3, "QLKBBL826212", "2.5", 270, 3, "*y(+?JJ"},
        {3, "3CPS8D826613", "2.5", 270, 1, "@T*"},
        {4, nullptr, "2.5", 0, 2, ",.+RR^!)n&T9E#- Y?Z"},
    });
}

// The turn half way round matched these symbols' cluster patterns as well
// as their own turn did, each cluster modules away from where that turn
// expects it.
TEST_F(MaxiCodeRasterReading, OppositeTurnLosesOnItsClustersPositions)
{
    ExpectReads({
        {5, nullptr, "2.5", 180, 0, "EWjGN;+ IQ_ydk(TLGo"},
        {5, nullptr, "2", 90, 1, "=txMn6g="},
    });
}

}  // namespace
