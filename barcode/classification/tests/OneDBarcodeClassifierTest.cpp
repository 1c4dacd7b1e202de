/*
 * Renders linear barcodes with Zint, lays a zone over the printed area, runs the linear part of
 * the format dispatch and reads the outcome back from the zone. That zone carries both input and
 * output: format bits, bar axis, module size, run count and confirmation level are updated in
 * place, so a classified zone must be reset or rebuilt before it can serve as fresh input. A
 * stripe texture, a blank image and zones changed between two runs cover rejection and the reuse
 * of kept findings. The verdict on score totals is tested without an image.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "classification/BarcodeFormatClassifier.h"
#include "classification/OneDBarcodeClassifier.h"
#include "testsupport/ScratchDirTest.h"
#include "ZintCrops.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace classificationtest;
using Scanner = OneDBarcodeClassifier::OneDBarcodeScanner;

class OneDClassifierTest : public symboltools::ScratchDirTest {
protected:
    // Runs the dispatch for the linear family only, as the bound detection does.
    static OneDBarcodeClassifier* Classify(BarcodeFormatClassifier& dispatch)
    {
        dispatch.Classify(BarcodeFormatContainer(LBF_ONED));
        // Slot 0 holds the linear classifier. The cast is unchecked, and a null slot stays null
        // through it, which is why several tests assert on the pointer before they use it.
        return static_cast<OneDBarcodeClassifier*>(dispatch.GetClassifier(0));
    }
};

// One symbol to render; symbology is the number handed to Zint's -b option.
struct LinearCase {
    const char* name;
    int symbology;
    const char* data;
};

// The data must suit the symbology: EAN-13 gets 12 digits and Zint appends the check digit, ITF
// needs an even number of digits, and Codabar carries its start and stop letters, here A and B, in
// the text.
const LinearCase kLinear[] = {
    {"Code 128", 20, "CLS39-128"},
    {"EAN-13", 13, "590123412345"},
    {"ITF", 3, "12345678"},
    {"Code 39", 8, "CODE39"},
    {"Codabar", 18, "A123456B"},
};

TEST_F(OneDClassifierTest, LinearSymbolsAreConfirmedWithTheirModuleSize)
{
    for (const LinearCase& c : kLinear) {
        // x is the module width in pixels. Zint draws two pixels per module at scale 1, so x = 3
        // asks for scale 1.5.
        for (int x : {2, 3, 4}) {
            const std::string scale = std::to_string(x / 2.0);
            BinaryCrop crop = renderZint(m_dir, "-b " + std::to_string(c.symbology) + " --notext --scale=" + scale,
                                         c.data);
            ASSERT_TRUE(crop.ok) << c.name;
            VTMatrix image(crop.image);
            // The zone starts with the unconfirmed bit set, so the check below proves that a real
            // symbol gets it cleared and not merely that nobody set it.
            auto zone = zoneOver(crop, LBF_ONED | LBF_PDF417 | LBF_QR_CODE | LBF_ONED_UNCONFIRMED);
            BarcodeFormatClassifier dispatch(&image, zone.get(), ~0ULL, nullptr);
            Classify(dispatch);
            const std::string what = std::string(c.name) + " X=" + std::to_string(x);
            EXPECT_TRUE(zone->formatContainer.locatedType & LBF_ONED) << what;
            EXPECT_FALSE(zone->formatContainer.locatedType & LBF_ONED_UNCONFIRMED) << what;
            // Levels 0 and 1 are the strict and the looser confirmation, 2 means not confirmed;
            // either of the first two will do here.
            EXPECT_LE(zone->oneDConfirmation, 1) << what;
            // The tolerance grows with the module: 1.7 to 2.3 pixels for x = 2, 3.4 to 4.6 for x =
            // 4.
            EXPECT_NEAR(zone->moduleSize, x, 0.15 * x) << what;
            EXPECT_EQ(zone->angle, 0) << what;
            EXPECT_EQ(zone->barAxis, 1) << what;
            EXPECT_GT(zone->oneDRunCount, 10) << what;
            EXPECT_GT(zone->formatContainer.GetFormatScore(LBF_ONED), 45) << what;
        }
    }
}

TEST_F(OneDClassifierTest, TurnedSymbolsAreReadInTheSecondDirection)
{
    for (const LinearCase& c : {kLinear[0], kLinear[3]}) {
        BinaryCrop crop = renderZint(m_dir, "-b " + std::to_string(c.symbology) + " --notext --scale=1.5", c.data,
                                     "-rotate 90");
        ASSERT_TRUE(crop.ok) << c.name;
        VTMatrix image(crop.image);
        auto zone = zoneOver(crop, LBF_ONED);
        BarcodeFormatClassifier dispatch(&image, zone.get(), ~0ULL, nullptr);
        OneDBarcodeClassifier* classifier = Classify(dispatch);
        ASSERT_NE(classifier, nullptr);
        // Two scanners show that the first direction was tried and gave no symbol before the
        // second one was scanned.
        EXPECT_EQ(classifier->GetScanners().size(), 2u) << c.name;
        EXPECT_TRUE(zone->formatContainer.locatedType & LBF_ONED) << c.name;
        EXPECT_EQ(zone->barAxis, 2) << c.name;
        EXPECT_EQ(zone->angle, 90) << c.name;
        EXPECT_NEAR(zone->moduleSize, 3.0, 0.45) << c.name;

        // A known axis scans only the renumbered quadrilateral.
        auto known = zoneOver(crop, LBF_ONED);
        // The axis has to be set before the dispatch runs, and on a new zone, since the first one
        // already carries its own findings.
        known->barAxis = 2;
        BarcodeFormatClassifier again(&image, known.get(), ~0ULL, nullptr);
        OneDBarcodeClassifier* direct = Classify(again);
        EXPECT_EQ(direct->GetScanners().size(), 1u) << c.name;
        EXPECT_EQ(known->barAxis, 2) << c.name;
        EXPECT_TRUE(known->formatContainer.locatedType & LBF_ONED) << c.name;
    }
}

TEST_F(OneDClassifierTest, StripeTextureIsMarkedOrRejected)
{
    const std::string path = m_dir + "/stripes.png";
    bool ok = false;
    // The pattern is doubled to 240x120 and gets a 12 pixel margin. The final negation turns ink
    // into 255 and background into 0, the polarity that the other images here have.
    symboltools::run("convert -size 120x60 pattern:VERTICAL3 -scale 200% -bordercolor white -border 12 "
                     "-colorspace Gray -threshold 50% -negate " + symboltools::shellQuote(path), &ok);
    ASSERT_TRUE(ok);
    BinaryCrop crop;
    crop.image = cv::imread(path, cv::IMREAD_GRAYSCALE);
    // This picture does not come from renderZint, so the bounds that zoneOver works from have to
    // be found here.
    boundDarkPixels(crop);
    ASSERT_TRUE(crop.ok);
    VTMatrix image(crop.image);
    auto zone = zoneOver(crop, LBF_ONED | LBF_GS1_DATABAR);
    BarcodeFormatClassifier dispatch(&image, zone.get(), ~0ULL, nullptr);
    Classify(dispatch);
    const int flags = zone->formatContainer.locatedType;
    // Either outcome is right for a texture: the linear bit stays but is marked unconfirmed, or it
    // is gone altogether.
    EXPECT_TRUE((flags & LBF_ONED_UNCONFIRMED) != 0 || (flags & LBF_ONED) == 0) << flags;
    EXPECT_EQ(zone->oneDConfirmation, 2);
    EXPECT_EQ(zone->barAxis, 1);
}

TEST_F(OneDClassifierTest, ABlankZoneGetsNoDoubleCheck)
{
    // The size is given as rows, then columns: 80 high and 120 wide. The corners below run
    // clockwise from the top left and leave ten pixels free on each side.
    VTMatrix image(80, 120, 0, 0, true);
    BinaryCrop crop;
    crop.image = image.GetMat();
    crop.corners[0] = VTPoint_<int>(10, 10);
    crop.corners[1] = VTPoint_<int>(109, 10);
    crop.corners[2] = VTPoint_<int>(109, 69);
    crop.corners[3] = VTPoint_<int>(10, 69);
    auto zone = zoneOver(crop, LBF_ONED | LBF_GS1_DATABAR);
    BarcodeFormatClassifier dispatch(&image, zone.get(), ~0ULL, nullptr);
    OneDBarcodeClassifier* classifier = Classify(dispatch);
    ASSERT_NE(classifier, nullptr);
    EXPECT_EQ(classifier->GetScanners().size(), 2u);
    EXPECT_EQ(zone->formatContainer.locatedType, LBF_GS1_DATABAR);
    // The axis is 2 although nothing was found, because the second direction was scanned last. A
    // non-zero axis alone is thus no sign of success.
    EXPECT_EQ(zone->barAxis, 2);
    // With no bars to count, the value is INT_MIN and not 0, so a test such as "at most 10 runs"
    // also holds for a blank zone and needs the confirmation level beside it.
    EXPECT_EQ(zone->oneDRunCount, INT_MIN);
    EXPECT_EQ(zone->oneDConfirmation, 2);
}

TEST_F(OneDClassifierTest, StatisticsZonesNeverGetTheSecondPass)
{
    BinaryCrop crop = renderZint(m_dir, "-b 20 --notext --scale=1", "STATISTICS");
    ASSERT_TRUE(crop.ok);
    VTMatrix image(crop.image);
    auto zone = zoneOver(crop, LBF_ONED | LBF_DATAMATRIX | LBF_QR_CODE | LBF_MICRO_PDF417);
    // Must be set before the dispatch, which reads it to tell a statistics zone from others.
    zone->locationMode = 4;
    BarcodeFormatClassifier dispatch(&image, zone.get(), ~0ULL, nullptr);
    OneDBarcodeClassifier* classifier = Classify(dispatch);
    ASSERT_NE(classifier, nullptr);
    // With this flag false, strong scores can reach level 0; with it true, the same scores of 80
    // give only level 1, as the verdict table at the end shows.
    EXPECT_FALSE(classifier->GetScanners().back().locatedAsOneD);
    EXPECT_EQ(zone->oneDConfirmation, 0);
    // Strict confirmation rules the two-dimensional candidates out.
    EXPECT_EQ(zone->formatContainer.locatedType, LBF_ONED);
}

// What a linear classification writes into its zone.
std::vector<int> LinearFindings(const KJQ_CodeArea& zone)
{
    // The module size enters in rounded thousandths, so 3.0004 and 3.0 both become 3000 and two
    // zones can be compared as plain vectors of integers.
    return {zone.formatContainer.locatedType, zone.formatContainer.GetFormatScore(LBF_ONED), zone.barAxis,
            zone.oneDConfirmation, zone.oneDRunCount, zone.textureVerdict, zone.angle,
            static_cast<int>(std::lround(1000 * zone.moduleSize))};
}

TEST_F(OneDClassifierTest, AKeptClassificationServesOnlyAZoneReadAlike)
{
    BinaryCrop crop = renderZint(m_dir, "-b 20 --notext --scale=1.5", "KEPT FINDINGS");
    ASSERT_TRUE(crop.ok);
    VTMatrix image(crop.image);
    // A settled axis of 1 is the common starting point, so that the rows which change the axis to
    // 2 or 0 really differ from it.
    const auto start = zoneOver(crop, LBF_ONED | LBF_PDF417 | LBF_GS1_DATABAR);
    start->barAxis = 1;
    const int third = (start->GetVertex(1).x - start->GetVertex(0).x) / 3;
    struct Case {
        const char* name;
        // A plain function pointer accepts only lambdas without captures, hence the third of the
        // width is passed as an argument.
        void (*change)(KJQ_CodeArea& zone, int third);
        bool alike;
    } cases[] = {
        {"unchanged", [](KJQ_CodeArea&, int) {}, true},
        {"sides neither settled", [](KJQ_CodeArea& z, int) { z.boundStates[0] = 2; }, true},
        {"side scores", [](KJQ_CodeArea& z, int) { z.boundStates[5] = 300; }, true},
        {"module size", [](KJQ_CodeArea& z, int) { z.moduleSize = 7.0f; }, true},
        {"a side settled", [](KJQ_CodeArea& z, int) { z.boundStates[1] = 1; }, false},
        {"a third cut off",
         [](KJQ_CodeArea& z, int t) {
             // Moving vertices 1 and 2 to the left shortens the zone from its right end: a width
             // of 300 becomes 200.
             VTPoint_<int> v[4];
             z.GetVertices(v, 4);
             v[1].x -= t;
             v[2].x -= t;
             z.SetVertices(v);
         },
         false},
        {"the other axis", [](KJQ_CodeArea& z, int) { z.barAxis = 2; }, false},
        {"no axis", [](KJQ_CodeArea& z, int) { z.barAxis = 0; }, false},
        {"statistics zone", [](KJQ_CodeArea& z, int) { z.locationMode = 4; }, false},
    };
    for (const Case& c : cases) {
        auto zone = start->Clone();
        BarcodeFormatClassifier kept(&image, zone.get(), ~0ULL, nullptr);
        kept.KeepFindings();
        // Held, so that a classifier made anew lies elsewhere.
        const VTRef<SingleFormatClassifier> first(Classify(kept));
        *zone = *start;
        // The zone object stays the same one the dispatch refers to; its content was just restored
        // from start, so the change is the sole difference from the first run.
        c.change(*zone, third);
        // The same address means the kept classifier served again; another one means the zone was
        // classified anew.
        EXPECT_EQ(Classify(kept) == first.get(), c.alike) << c.name;

        // The control run keeps nothing. Equal findings prove that reuse, where it happens, writes
        // to the zone just what a new classification would have written.
        auto fresh = start->Clone();
        c.change(*fresh, third);
        BarcodeFormatClassifier plain(&image, fresh.get(), ~0ULL, nullptr);
        Classify(plain);
        EXPECT_EQ(LinearFindings(*zone), LinearFindings(*fresh)) << c.name;
    }
    // Any axis but 1 and 2 is unknown alike.
    auto zone = start->Clone();
    zone->barAxis = 0;
    BarcodeFormatClassifier kept(&image, zone.get(), ~0ULL, nullptr);
    kept.KeepFindings();
    const VTRef<SingleFormatClassifier> first(Classify(kept));
    *zone = *start;
    // 0 and 3 differ as numbers, yet both mean an unknown axis, so the findings kept for 0 must
    // serve for 3.
    zone->barAxis = 3;
    EXPECT_EQ(Classify(kept), first.get());
}

// The rows sit at the limits. Four times 80 makes 320 and confirms strictly unless the zone was
// located as linear; three scores of 100 do so with a total of 300. A total of 210 still confirms
// loosely, 209 does not.
TEST(OneDVerdict, ScoreTotalsConfirmStrictlyOrLoosely)
{
    struct Case {
        int scores[4];
        bool locatedAsOneD;
        bool applies;
        int confirmation;
    } cases[] = {
        {{80, 80, 80, 80}, false, true, 0},
        {{80, 80, 80, 80}, true, true, 1},
        {{100, 100, 100, 0}, false, true, 0},
        {{100, 100, 60, 59}, false, true, 1},  // 319 with two above 79: the looser rule
        {{70, 70, 70, 0}, false, true, 1},
        {{70, 70, 69, 0}, false, false, 2},
    };
    for (const Case& c : cases) {
        // Both outputs start at "not confirmed", so the last row expects to find them unchanged in
        // value.
        bool isOned = false;
        int confirmation = 2;
        EXPECT_EQ(Scanner::JudgeByScoreTotal(c.scores, c.locatedAsOneD, isOned, confirmation), c.applies)
            << c.scores[0] << " " << c.scores[2];
        EXPECT_EQ(isOned, c.applies);
        EXPECT_EQ(confirmation, c.confirmation) << c.scores[0] << " " << c.scores[2];
    }
}

}  // namespace
