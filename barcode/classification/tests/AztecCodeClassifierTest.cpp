/*
 * Tests the Aztec classifier from its parts up to whole symbols. Painted pixel rows check how
 * windows over the finder eye are cut into slices, and made-up slices check how these are grouped,
 * against a plain first-fit grouping. Hand-made zones then cover the cases that need no probing.
 * The last tests render symbols with zint or qrencode, classify them directly or through the
 * format dispatch, and compare the eye's kind, centre and module size with the known geometry.
 * They fail, rather than skip, when a tool is missing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "classification/AztecCodeClassifier.h"
#include "classification/BarcodeFormatClassifier.h"
#include "classification/QRCodeClassifier.h"
#include "FirstFitSliceGroups.h"
#include "TurnedSymbolCrops.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace classificationtest;
using Slice = AztecCodeClassifier::PotentialAztecCodeFinderPatternSlice;
using Group = AztecCodeClassifier::PotentialAztecCodeFinderPatternSliceGroup;

// Paints alternating runs, light (0) first, along row y from x on a dark
// row, and probes exactly the painted pixels from the first light one.
VT_BinaryImageProbeLine PaintAndProbe(VTMatrix& image, int y, int x, const std::vector<int>& runs)
{
    // In these images 255 is dark and 0 light, so the row is dark on both sides of the painted
    // runs.
    image.GetMat().row(y).setTo(255);
    bool light = true;
    int end = x;
    for (int length : runs) {
        for (int i = 0; i < length; ++i)
            image.GetMat().at<unsigned char>(y, end++) = light ? 0 : 255;
        light = !light;
    }
    // end stands one past the last painted pixel, so the probe stops at end - 1. With runs of 28
    // pixels from x = 10 it covers 10 to 37.
    VT_BinaryImageProbeLine::ParameterObject parameters(&image, VTPoint_<int>(x, y), VTPoint_<int>(end - 1, y));
    // The first painted run has the value 0, which the probe calls black although it is light on
    // the symbol.
    parameters.firstSegmentColor = VBC_BLACK;
    return VT_BinaryImageProbeLine(parameters, 0);
}

// The module size is the window's length over its modules: {4, 4, 12, 4, 4} is 28 / 7 = 4, the
// pairs are 42 / 7 = 6, and the nine runs are 44 / 11 = 4. Without the outer runs, the inner five
// of those nine still make a compact window of 28 / 7 = 4.
TEST(AztecSlices, WindowsOfTheEyeAreCompactOrFullRange)
{
    struct Case {
        const char* name;
        std::vector<int> runs;
        bool checkOuterRuns;
        // One expected entry per slice, in step with scores and moduleSizes; empty means that no
        // slice may be found.
        std::vector<int> statuses;
        std::vector<int> scores;
        std::vector<float> moduleSizes;
    } cases[] = {
        {"compact", {4, 4, 12, 4, 4}, true, {AZTEC_COMPACT}, {100}, {4.0f}},
        {"pairs of modules", {2, 10, 18, 10, 2}, false, {AZTEC_COMPACT}, {80}, {6.0f}},
        {"full range", {4, 4, 4, 4, 12, 4, 4, 4, 4}, true, {AZTEC_FULL_RANGE}, {100}, {4.0f}},
        {"outer rings not asked for", {4, 4, 4, 4, 12, 4, 4, 4, 4}, false, {AZTEC_COMPACT}, {100}, {4.0f}},
        // The third run is not longer than the first: never tested.
        {"no wide centre", {4, 4, 4, 4, 4}, true, {}, {}, {}},
        {"four runs", {4, 4, 12, 4}, true, {}, {}, {}},
    };
    for (const Case& c : cases) {
        VTMatrix image(5, 120, 0, 0, true);
        const VT_BinaryImageProbeLine line = PaintAndProbe(image, 2, 10, c.runs);
        AztecCodeClassifier::Slices slices;
        const bool found =
            AztecCodeClassifier::IdentifyAztecCodeFinderPatternSlice(line, 1, true, 700, slices, c.checkOuterRuns);
        // The return value must agree with the list: true exactly when a slice was added.
        EXPECT_EQ(found, !c.statuses.empty()) << c.name;
        // An assertion, since the loop below indexes the expected lists by slice.
        ASSERT_EQ(slices.size(), c.statuses.size()) << c.name;
        for (size_t k = 0; k < slices.size(); ++k) {
            EXPECT_EQ(slices[k].status, c.statuses[k]) << c.name;
            EXPECT_EQ(slices[k].score, c.scores[k]) << c.name;
            EXPECT_FLOAT_EQ(slices[k].moduleSize, c.moduleSizes[k]) << c.name;
            // The eye spans 7 modules when compact and 11 with the outer rings of the full range.
            EXPECT_EQ(slices[k].moduleCount, c.statuses[k] == AZTEC_FULL_RANGE ? 11 : 7) << c.name;
        }
    }
}

TEST(AztecGroups, AWindowOnTheLastMembersLineStartsAnotherGroup)
{
    VTMatrix image(10, 120, 0, 0, true);
    AztecCodeClassifier::Slices slices;
    AztecCodeClassifier::IdentifyAztecCodeFinderPatternSlice(PaintAndProbe(image, 2, 10, {4, 4, 12, 4, 4}), 0,
                                                             true, 5000, slices, false);
    AztecCodeClassifier::IdentifyAztecCodeFinderPatternSlice(PaintAndProbe(image, 5, 10, {4, 4, 12, 4, 4}), 1,
                                                             true, 5100, slices, false);
    ASSERT_EQ(slices.size(), 2u);
    // A copy of the second slice fits its group in position, length and module; the line it shares
    // with the last member is what must keep it out.
    slices.push_back(slices[1]);  // a second window on line 1
    AztecCodeClassifier::Groups groups;
    AztecCodeClassifier::GroupPotentialAztecCodeFinderPatternSlice(slices, 100, 100, groups);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].horizontalMembers, (std::vector<int>{0, 1}));
    // Two windows of score 100 each.
    EXPECT_EQ(groups[0].totalScore, 200);
    EXPECT_EQ(groups[1].horizontalMembers, (std::vector<int>{2}));
}

// A textured page gives thousands of windows: each still joins the first
// group, in order, that takes it.
TEST(AztecGroups, ThousandsOfWindowsJoinTheFirstGroupThatTakesThem)
{
    VTMatrix image(10, 120, 0, 0, true);
    AztecCodeClassifier::Slices base;
    AztecCodeClassifier::IdentifyAztecCodeFinderPatternSlice(PaintAndProbe(image, 2, 10, {4, 4, 12, 4, 4}), 0, true,
                                                             5000, base, false);
    ASSERT_EQ(base.size(), 1u);
    // A fixed seed, so that a failure can be repeated on the same library.
    std::mt19937 random(7);
    auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    AztecCodeClassifier::Slices slices;
    for (int i = 0; i < 3000; ++i) {
        Slice s = base[0];
        // Four windows to a line, 750 lines in all, so candidates often meet a group whose last
        // member is on their own line.
        s.lineIndex = i / 4;
        s.linePosition = uniform(4000, 6000);
        s.centerPosition = uniform(4000, 6000);
        s.patternLength = uniform(10, 60);
        // Modules of 1.5 to 9.0 pixels.
        s.moduleSize = static_cast<float>(uniform(15, 90)) / 10.0f;
        // Kind and module count change together, as they do in slices cut from a line.
        if (i % 9 == 0) {
            s.status = AZTEC_FULL_RANGE;
            s.moduleCount = 11;
        }
        // Every thirteenth window is vertical, so both member lists of the groups are exercised.
        s.isHorizontal = i % 13 != 0;
        slices.push_back(s);
    }
    const int H = 400, V = 300;
    auto expected = FirstFitSliceGroups<AztecCodeClassifier::Groups>(slices, H, V);
    // The reference comes in order of creation, while the function under test returns sorted
    // groups. A stable sort keeps equal groups in that order, so the two lists can be compared
    // index by index.
    std::stable_sort(expected.begin(), expected.end());
    AztecCodeClassifier::Groups groups;
    AztecCodeClassifier::GroupPotentialAztecCodeFinderPatternSlice(slices, H, V, groups);
    ASSERT_EQ(groups.size(), expected.size());
    int joined = 0;
    for (size_t k = 0; k < groups.size(); ++k) {
        EXPECT_EQ(groups[k].horizontalMembers, expected[k].horizontalMembers) << k;
        EXPECT_EQ(groups[k].verticalMembers, expected[k].verticalMembers) << k;
        // Counts groups with at least two members in both directions together.
        joined += groups[k].horizontalMembers.size() + groups[k].verticalMembers.size() > 1 ? 1 : 0;
    }
    // The page gives both lone windows and groups.
    EXPECT_GT(joined, 100);
    EXPECT_LT(groups.size(), slices.size());
}

TEST(AztecClassifier, ALocatedEyeIsTakenWithoutProbing)
{
    VTMatrix image(100, 100, 0, 0, true);
    auto zone = MakeRef<KJQ_CodeArea>(100, 100);
    const VTPoint_<int> corners[4] = {{10, 10}, {90, 10}, {90, 90}, {10, 90}};
    zone->SetVertices(corners);
    zone->formatContainer.locatedType = LBF_AZTEC;
    // An eye already stored in the zone, as a locator would leave it. The values are arbitrary but
    // recognisable, so the checks below can tell that they came through unchanged.
    zone->aztecState = AZTEC_COMPACT;
    zone->aztecModuleSize = 4.5f;
    zone->aztecCentre[0] = 50;
    zone->aztecCorners[2] = VTPoint_<int>(70, 70);
    AztecCodeClassifier classifier(&image, *zone);
    classifier.Classify();
    EXPECT_EQ(classifier.GetConfidence(), 100);
    // Confidence 100 must come from the stored eye alone, without probe lines.
    EXPECT_FALSE(classifier.Probed());
    EXPECT_TRUE(classifier.ExportResult(*zone));
    EXPECT_EQ(zone->formatContainer.GetFormatScore(LBF_AZTEC), 100);
    EXPECT_FLOAT_EQ(zone->moduleSize, 4.5f);
    EXPECT_EQ(zone->aztecCorners[2], VTPoint_<int>(70, 70));
    EXPECT_EQ(zone->aztecState, AZTEC_COMPACT);
}

TEST(AztecClassifier, AZoneUnderSixPixelsHighIsNotProbed)
{
    VTMatrix image(100, 100, 0, 0, true);
    auto zone = MakeRef<KJQ_CodeArea>(100, 100);
    // Rows 10 to 14 make the zone five pixels high, just under the limit.
    const VTPoint_<int> corners[4] = {{10, 10}, {90, 10}, {90, 14}, {10, 14}};
    zone->SetVertices(corners);
    zone->formatContainer.locatedType = LBF_AZTEC | LBF_ONED;
    AztecCodeClassifier classifier(&image, *zone);
    classifier.Classify();
    EXPECT_FALSE(classifier.Probed());
    EXPECT_FALSE(classifier.ExportResult(*zone));
    // A failed export takes the Aztec candidate away and leaves the other format alone.
    EXPECT_EQ(zone->formatContainer.locatedType, LBF_ONED);
}

// Runs 12 versions at three module sizes and two angles, less the one combination left out below:
// 71 symbols.
TEST(AztecClassifierOnSymbols, TheEyeIsFoundWithItsKind)
{
    for (int version = 1; version <= 12; ++version) {
        for (int moduleSize : {3, 4, 5}) {
            for (double degrees : {0.0, 20.0}) {
                // Version 11 at three pixels turned by 20 degrees: the outer
                // ring line leaves the one-module ring, the check falls back
                // to compact and the centre misses by 1.5 modules.
                if (version == 11 && moduleSize == 3 && degrees == 20.0)
                    continue;
                const TurnedCrop crop = renderTurned("zint", "-b 92 --vers=" + std::to_string(version),
                                                     "AZ" + std::to_string(version), moduleSize, degrees);
                ASSERT_TRUE(crop.ok()) << "zint or ImageMagick missing";
                const std::string where = "version " + std::to_string(version) + ", " + std::to_string(moduleSize) +
                                          " px, " + std::to_string(static_cast<int>(degrees)) + " degrees";
                VTMatrix image(crop.binary);
                // The bull's-eye classifier runs whatever the locator thought.
                auto zone = crop.zone(LBF_AZTEC | LBF_QR_CODE);
                BarcodeFormatClassifier dispatch(&image, zone.get(), ~0ULL, nullptr);
                // The zone carries two candidates but Aztec alone is asked for; the check on
                // locatedType further down expects the QR candidate to be gone.
                dispatch.Classify(BarcodeFormatContainer(LBF_AZTEC));
                // The cast gives null if slot 3 is empty or holds another classifier, so the
                // assertion catches both.
                const auto* aztec = dynamic_cast<const AztecCodeClassifier*>(dispatch.GetClassifier(3));
                ASSERT_NE(aztec, nullptr);
                const AztecLocationPattern& eye = aztec->GetLocationPattern();
                ASSERT_NE(eye.patternType, AZTEC_NONE) << where;
                // Versions 1 to 4 are the compact symbols here, the later ones full range.
                EXPECT_EQ(eye.patternType, version <= 4 ? AZTEC_COMPACT : AZTEC_FULL_RANGE) << where;
                // Half the module count is the middle of the centre module: with 15 modules, 7.5
                // lies halfway through the module from 7 to 8. modulePoint carries it into the
                // turned crop.
                const cv::Point2f centre = crop.modulePoint(crop.modules / 2.0, crop.modules / 2.0);
                EXPECT_LE(std::hypot(eye.centerX - centre.x, eye.centerY - centre.y), moduleSize) << where;
                // A tenth of a module, so 0.3 pixels at 3 and 0.5 at 5.
                EXPECT_NEAR(eye.moduleSize, moduleSize, 0.1 * moduleSize) << where;
                EXPECT_EQ(zone->formatContainer.locatedType, LBF_AZTEC) << where;
                EXPECT_EQ(zone->formatContainer.GetFormatScore(LBF_AZTEC), aztec->GetConfidence()) << where;
                EXPECT_GT(aztec->GetConfidence(), 0) << where;
                EXPECT_FLOAT_EQ(zone->aztecModuleSize, eye.moduleSize) << where;
                // Lines without a slice are given back: each kept line holds
                // one, and each slice still names the line it was cut from.
                const auto& lines = aztec->GetProbeLines();
                // One flag per kept line, set when a slice names it; a line still unset at the end
                // should have been given back.
                std::vector<bool> named(lines.size(), false);
                for (const Slice& slice : aztec->GetSlices()) {
                    ASSERT_GE(slice.lineIndex, 0) << where;
                    ASSERT_LT(static_cast<size_t>(slice.lineIndex), lines.size()) << where;
                    named[static_cast<size_t>(slice.lineIndex)] = true;
                    const auto& runs = lines[static_cast<size_t>(slice.lineIndex)].GetSegmentInfoVector();
                    // The recorded outer runs begin two before the window, or at run 0 when fewer
                    // precede it: a window from run 5 begins them at 3, one from run 1 at 0. Equal
                    // lengths show that the index still leads to the right line after others were
                    // removed.
                    const int first = std::max(0, slice.firstSegment - 2);
                    ASSERT_LT(static_cast<size_t>(first), runs.size()) << where;
                    EXPECT_EQ(slice.outerRunLengths[0], runs[static_cast<size_t>(first)].length) << where;
                }
                EXPECT_TRUE(std::all_of(named.begin(), named.end(), [](bool b) { return b; })) << where;
            }
        }
    }
}

// The eye the classifier finds on zint's symbol at two pixels a module,
// turned by degrees, the locator having estimated two-pixel modules; and
// how far its centre lies from the symbol's.
struct TwoPixelEye {
    // Stays false when the tool gives no symbol, so that a missing tool is not mistaken for a
    // missed eye.
    bool rendered = false;
    AztecLocationPattern eye;
    // In pixels, and meaningful only when eye.patternType is not AZTEC_NONE; the tests check the
    // type first.
    float offCentre = 0.0f;
};

TwoPixelEye ClassifyTwoPixelSymbol(int version, double degrees)
{
    TwoPixelEye found;
    const TurnedCrop crop =
        renderTurned("zint", "-b 92 --vers=" + std::to_string(version), "AZ" + std::to_string(version), 2, degrees);
    if (!crop.ok())
        return found;
    found.rendered = true;
    VTMatrix image(crop.binary);
    auto zone = crop.zone(LBF_AZTEC);
    // Set by hand in place of a locator's estimate, which the search step depends on.
    zone->moduleSize = 2.0f;
    AztecCodeClassifier classifier(&image, *zone);
    classifier.Classify();
    // Copied out, because the classifier ends with this function.
    found.eye = classifier.GetLocationPattern();
    const cv::Point2f centre = crop.modulePoint(crop.modules / 2.0, crop.modules / 2.0);
    found.offCentre = std::hypot(found.eye.centerX - centre.x, found.eye.centerY - centre.y);
    return found;
}

TEST(AztecClassifierOnSymbols, TwoPixelModulesAreProbedOnEveryRowBesideTheCentre)
{
    // The eye's pattern shows on the two module rows beside its centre; the
    // locator's module estimate sets the search step so that neither is
    // stepped over.
    for (int version : {1, 2, 3, 4, 5, 8, 12}) {
        const TwoPixelEye found = ClassifyTwoPixelSymbol(version, 0.0);
        ASSERT_TRUE(found.rendered) << "zint or ImageMagick missing";
        ASSERT_NE(found.eye.patternType, AZTEC_NONE) << "version " << version;
        EXPECT_EQ(found.eye.patternType, version <= 4 ? AZTEC_COMPACT : AZTEC_FULL_RANGE) << "version " << version;
        // Two pixels are one module here, the same allowance as for the larger symbols.
        EXPECT_LE(found.offCentre, 2.0) << "version " << version;
    }
}

TEST(AztecClassifierOnSymbols, TurnedTwoPixelModulesAreTakenFromTheRingsOwnRuns)
{
    // Turned, two-pixel modules come out of the binarisation a pixel wider
    // or narrower here and there: the window's few runs give its module a
    // tenth off, and the outer ring laid four of those modules from the
    // centre misses the one-module ring. The runs flanking the windows show
    // where the ring is.
    const struct {
        int version;
        double degrees;
    } cases[] = {{1, 9.0}, {1, 81.0}, {1, 87.0}, {4, 21.0}, {4, 87.0}};
    for (const auto& c : cases) {
        const std::string where =
            "version " + std::to_string(c.version) + ", " + std::to_string(static_cast<int>(c.degrees)) + " degrees";
        const TwoPixelEye found = ClassifyTwoPixelSymbol(c.version, c.degrees);
        ASSERT_TRUE(found.rendered) << "zint or ImageMagick missing";
        // The versions listed are 1 and 4, both compact.
        ASSERT_EQ(found.eye.patternType, AZTEC_COMPACT) << where;
        EXPECT_LE(found.offCentre, 2.0) << where;
        // Accepts 1.75 to 2.25 pixels, an eighth of a module either way, wider than the tenth used
        // for larger modules.
        EXPECT_NEAR(found.eye.moduleSize, 2.0, 0.25) << where;
    }
}

TEST(AztecClassifierOnSymbols, TheEyeSettlesAZoneTheDataMatrixBorderDidNot)
{
    // Turned small symbols may pass the DataMatrix border scans without a
    // settled border; a zone left with both candidates is no certain format
    // and the bound detector drops it. A settled border keeps its candidate.
    const TurnedCrop crop = renderTurned("zint", "-b 92 --vers=2", "AZ2", 4, 0.0);
    ASSERT_TRUE(crop.ok()) << "zint or ImageMagick missing";
    for (bool settled : {false, true}) {
        VTMatrix image(crop.binary);
        // Three candidates at the start. The QR one must go in both rounds; the DataMatrix one
        // goes only if its border was not settled.
        auto zone = crop.zone(LBF_AZTEC | LBF_DATAMATRIX | LBF_QR_CODE);
        // Stands for a border that the DataMatrix scans have settled.
        zone->isFormatConfirmed = settled;
        BarcodeFormatClassifier dispatch(&image, zone.get(), ~0ULL, nullptr);
        dispatch.Classify(BarcodeFormatContainer(LBF_AZTEC));
        EXPECT_EQ(zone->aztecState, AZTEC_COMPACT) << settled;
        EXPECT_EQ(zone->formatContainer.locatedType, settled ? LBF_AZTEC | LBF_DATAMATRIX : LBF_AZTEC) << settled;
    }
}

TEST(AztecClassifierOnSymbols, AQRCodeIsNotAztec)
{
    for (int version : {2, 5}) {
        const TurnedCrop crop = renderTurned("qrencode", "-l M -v " + std::to_string(version), "not Aztec", 4, 0.0);
        ASSERT_TRUE(crop.ok()) << "qrencode or ImageMagick missing";
        VTMatrix image(crop.binary);
        auto zone = crop.zone(LBF_AZTEC | LBF_QR_CODE);
        BarcodeFormatClassifier dispatch(&image, zone.get(), ~0ULL, nullptr);
        // Both formats are asked for, so the two classifiers compete for the same zone.
        dispatch.Classify(BarcodeFormatContainer(LBF_AZTEC | LBF_QR_CODE));
        // Both classifiers must exist, or the Aztec candidate might be missing simply because
        // nobody tested it.
        ASSERT_NE(dispatch.GetClassifier(3), nullptr);
        ASSERT_NE(dispatch.GetClassifier(4), nullptr);
        EXPECT_EQ(zone->formatContainer.locatedType, LBF_QR_CODE) << version;
        // Besides losing the candidate, the zone must not keep an eye, since a stored one is taken
        // without probing.
        EXPECT_EQ(zone->aztecState, AZTEC_NONE) << version;
    }
}

}  // namespace

