/*
 * Checks the QR classifier's steps: taking patterns over from the zone, choosing a structural mode
 * and exporting the result. Four pattern slots, one per zone corner, and the timing slots of the
 * sides between them are the state these steps share. They are filled from the zone at
 * construction or directly by the test class, then the mode is identified, and the export turns it
 * into format bits, score and module size. Symbols made with qrencode run the whole dispatch, and
 * a JSON settings document tests the Model 1 switch.
 */
#include <gtest/gtest.h>

#include <string>

#include "api/KJQParameterReaders.h"
#include "api/KJQ_BarcodeReaderTaskSetting.h"
#include "classification/BarcodeFormatClassifier.h"
#include "classification/QRCodeClassifier.h"
#include "falvex/VT_QVLParameter.h"
#include "TurnedSymbolCrops.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace classificationtest;

// Opens the slots for tests that set up the patterns and timing lines.
class SlotsQR : public QRCodeClassifier {
public:
    using QRCodeClassifier::QRCodeClassifier;
    using QRCodeClassifier::cornerCounts;
    using QRCodeClassifier::foundPatternCount;
    using QRCodeClassifier::patternSlots;
    using QRCodeClassifier::structuralMode;
    using QRCodeClassifier::timingSlots;

    // A square pattern of side 7 m at a corner of a 200-pixel zone.
    void SetPattern(int corner, int score, float m = 4.0f, float stretch = 1.0f)
    {
        // With m = 4 the side is 28, so corners 1 and 2 start at x = 171 and corners 2 and 3 at y
        // = 171. The box then ends at 199, flush with the corner of BoxZone.
        const int side = static_cast<int>(7 * m);
        const int x = corner == 1 || corner == 2 ? 199 - side : 0;
        const int y = corner >= 2 ? 199 - side : 0;
        PatternSlot& slot = patternSlots[corner];
        slot.patternStatus = 1;
        slot.pattern.moduleSize = m;
        slot.pattern.centerX = x + side / 2.0f;
        slot.pattern.centerY = y + side / 2.0f;
        // The stretch widens the box to the right only, and the centre stays that of the
        // unstretched square. A factor of 3 makes it 84 wide and 28 high.
        const int w = static_cast<int>(side * stretch);
        const VTPoint_<int> box[4] = {{x, y}, {x + w, y}, {x + w, y + side}, {x, y + side}};
        // The vertices are turned by the corner number, so vertex 0 lies on the zone's corner. For
        // corner 1 it is box[1], the top right, and vertex 2 is box[3], the one facing the zone's
        // centre; hence the inner index is 2 for all four corners.
        for (int k = 0; k < 4; ++k)
            slot.pattern.vertices[k] = box[(k + corner) % 4];
        slot.pattern.innerVertexIndex = 2;
        slot.pattern.score = score;
        // The count is kept by hand, so a second call for the same corner would count that pattern
        // twice.
        ++foundPatternCount;
    }
    // Side k leads from corner k to the next one, so side 1 is the right edge of the zone.
    void SetTiming(int side, int score, int status)
    {
        timingSlots[side].nextSideStatus = status;
        timingSlots[side].nextSideTiming.score = score;
    }
};

// The zone fills its 200x200 image area, and SetPattern relies on these very corners.
VTRef<KJQ_CodeArea> BoxZone(int formats)
{
    auto zone = MakeRef<KJQ_CodeArea>(200, 200);
    const VTPoint_<int> corners[4] = {{0, 0}, {199, 0}, {199, 199}, {0, 199}};
    zone->SetVertices(corners);
    zone->formatContainer.locatedType = formats;
    return zone;
}

TEST(QRClassifierConstruction, ZonePatternsEnterTheSlotOfTheirCorner)
{
    // The records sit one place off on purpose. The centre (185, 14) is closest to corner (199,
    // 0), so record 0 has to land in slot 1, and record 1 in slot 2.
    auto zone = BoxZone(LBF_QR_CODE);
    // Numbered one corner off: the pattern near vertex 1 sits in record 0.
    QRLocationPattern& near1 = zone->qrFinderPatterns[0];
    near1.centerX = 185;
    near1.centerY = 14;
    near1.moduleSize = 4;
    near1.score = 0;
    QRLocationPattern& near2 = zone->qrFinderPatterns[1];
    near2.centerX = 185;
    near2.centerY = 185;
    near2.moduleSize = 4;
    near2.score = 70;
    // The zone stores two timing records per corner, and the even one belongs to the side that
    // leads on to the next corner.
    zone->qrTimingPatterns[2 * 1].score = 90;  // next side of corner 1
    VTMatrix image(200, 200, 0, 0, true);

    // No classification is run: the constructor alone fills the slots. Status 0 marks a pattern
    // taken from the zone and 2 an empty slot.
    const QRCodeClassifier classifier(&image, *zone, nullptr);
    EXPECT_EQ(classifier.GetFoundPatternCount(), 2);
    EXPECT_EQ(classifier.GetPatternSlot(0).patternStatus, 2);
    EXPECT_EQ(classifier.GetPatternSlot(1).patternStatus, 0);
    EXPECT_EQ(classifier.GetPatternSlot(1).pattern.score, 100);  // score 0 enters as 100
    EXPECT_EQ(classifier.GetPatternSlot(2).pattern.score, 70);
    EXPECT_EQ(classifier.GetTimingSlot(1).nextSideStatus, 1);
    EXPECT_EQ(classifier.GetTimingSideCount(), 1);

    // Without the QR bit nothing is taken over.
    zone->formatContainer.locatedType = LBF_DATAMATRIX;
    // The zone still holds both patterns and the timing record, so the empty slots are due to the
    // missing format bit alone.
    const QRCodeClassifier other(&image, *zone, nullptr);
    EXPECT_EQ(other.GetFoundPatternCount(), 0);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(other.GetPatternSlot(c).patternStatus, 2);
}

TEST(QRClassifierStructure, ModesFollowPatternsAndTimingLines)
{
    struct Pattern {
        int corner, score;
        float stretch;
    };
    struct Timing {
        int side, score, status;
    };
    // The expected orientation is the corner opposite the symbol's middle pattern: patterns at 0,
    // 1 and 3 leave corner 2. With patterns at 0 and 1, a timed side 1 leading to corner 2 moves
    // it to 3. Some scores are plain sums, 3 * 80 = 240 and 90 + 90 + 85 = 265. The last row keeps
    // its 240 yet gets mode 6, so a high score alone does not mean a usable structure.
    struct Case {
        const char* name;
        std::vector<Pattern> patterns;
        std::vector<Timing> timings;
        int mode, orientation, score;
    } cases[] = {
        {"three usable patterns", {{0, 80, 1}, {1, 80, 1}, {3, 80, 1}}, {{1, 99, 0}}, 0, 2, 240},
        {"three patterns, one weak", {{3, 40, 1}, {0, 90, 1}, {1, 90, 1}}, {}, 5, 2, 440},
        {"two adjacent, a found weak timing line", {{0, 90, 1}, {1, 90, 1}}, {{0, 60, 0}}, 5, 2, 300},
        {"two adjacent, too little", {{0, 90, 1}, {1, 90, 1}}, {{0, 30, 0}}, 6, -1, 0},
        {"two adjacent, a timed far side", {{0, 90, 1}, {1, 90, 1}}, {{1, 85, 1}}, 1, 3, 265},
        {"aspect ratios apart", {{0, 80, 1}, {1, 80, 3.0f}, {3, 80, 1}}, {}, 6, 2, 240},
    };
    VTMatrix image(200, 200, 0, 0, true);
    auto zone = BoxZone(LBF_QR_CODE);
    for (const Case& c : cases) {
        // A new classifier for each row, since the slots and the pattern count would otherwise
        // carry over. Patterns and timing lines must be in place before the mode is identified.
        SlotsQR classifier(&image, *zone, nullptr);
        for (const Pattern& p : c.patterns)
            classifier.SetPattern(p.corner, p.score, 4.0f, p.stretch);
        for (const Timing& t : c.timings)
            classifier.SetTiming(t.side, t.score, t.status);
        classifier.IdentifyQRStructralMode();
        EXPECT_EQ(classifier.GetStructuralMode(), c.mode) << c.name;
        EXPECT_EQ(classifier.GetOrientationCorner(), c.orientation) << c.name;
        EXPECT_EQ(classifier.GetStructuralModeScore(), c.score) << c.name;
    }
}

TEST(QRClassifierExport, BitsScoresAndTheDataMatrixCandidate)
{
    VTMatrix image(200, 200, 0, 0, true);
    // The two rows stand on either side of the limit: scores of 20 leave the DataMatrix candidate
    // in the zone, 21 removes it.
    struct Case {
        const char* name;
        int score;
        bool keepsDataMatrix;
    } cases[] = {{"weak patterns", 20, true}, {"patterns in the corners", 21, false}};
    for (const Case& c : cases) {
        auto zone = BoxZone(LBF_QR_CODE | LBF_MICRO_QR | LBF_DATAMATRIX);
        SlotsQR classifier(&image, *zone, nullptr);
        // Corner 2 stays free, which is the usual layout of a QR code with its three finder
        // patterns.
        for (int corner : {0, 1, 3})
            classifier.SetPattern(corner, c.score);
        classifier.IdentifyQRStructralMode();
        EXPECT_TRUE(classifier.ExportResult(*zone));
        EXPECT_EQ((zone->formatContainer.locatedType & LBF_DATAMATRIX) != 0, c.keepsDataMatrix) << c.name;
        // The export gives the mean and not the total: three patterns of 21 add up to 63 and are
        // reported as 21.
        EXPECT_EQ(zone->formatContainer.GetFormatScore(LBF_QR_CODE), c.score) << c.name;
        EXPECT_FLOAT_EQ(zone->moduleSize, 4.0f);
    }

    // Nothing found: the QR kinds go.
    auto empty = BoxZone(LBF_QR_CODE | LBF_MICRO_QR | LBF_ONED);
    QRCodeClassifier none(&image, *empty, nullptr);
    EXPECT_FALSE(none.ExportResult(*empty));
    // Both QR bits are removed, while the linear candidate, which this classifier has no say in,
    // stays.
    EXPECT_EQ(empty->formatContainer.locatedType, LBF_ONED);
}

TEST(QRClassifierExport, QRCodeModel1FollowsTheFormatSpecification)
{
    for (int enabled : {0, 1}) {
        // The task setting "t" refers to the format specification by its name "qr", so the switch
        // reaches the classifier only through that link.
        const std::string json = R"({"BarcodeFormatSpecificationOptions": [{"Name": "qr",
            "BarcodeFormatIds": ["BF_QR_CODE"], "EnableQRCodeModel1": )" +
                                 std::to_string(enabled) + R"(}], "BarcodeReaderTaskSettingOptions": [{"Name": "t",
            "BarcodeFormatSpecificationNameArray": ["qr"]}]})";
        VTRef<VT_QVLParameter> document = MakeRef<VT_QVLParameter>();
        std::string text;
        // The order matters: the text is parsed first, then the specifications and the task
        // settings are created from it, and only then can "t" be looked up. A return value of 0
        // means success; text is printed with a failure.
        ASSERT_EQ(0, document->InitParameterFromString(json.c_str(), text)) << text;
        ASSERT_EQ(0, document->CreateParameters<KJQ_BarcodeFormatSpecification>(text)) << text;
        ASSERT_EQ(0, document->CreateParameters<KJQ_BarcodeReaderTaskSetting>(text)) << text;
        VTRef<KJQ_BarcodeReaderTaskSetting> setting = document->GetParameter<KJQ_BarcodeReaderTaskSetting>("t");
        ASSERT_TRUE(setting);

        VTMatrix image(200, 200, 0, 0, true);
        auto zone = BoxZone(LBF_QR_CODE);
        QRCodeClassifier classifier(&image, *zone, setting.get());
        // No pattern is present and the return value is not used: the switch has to reach the zone
        // even when no QR code was found.
        classifier.ExportResult(*zone);
        EXPECT_EQ(zone->qrModel1Enabled, enabled == 1);
    }
}

// qrencode crops with no pattern known: the dispatch's QR classifier finds
// the three finder patterns and the symbol's bounds.
TEST(QRClassifierOnSymbols, QRCodesAreConfirmedWithTheirBounds)
{
    for (int version : {1, 3, 6, 10}) {
        for (int moduleSize : {3, 5}) {
            for (double degrees : {0.0, 15.0, 30.0}) {
                if (moduleSize == 3 && degrees == 30.0)
                    continue;  // see the scanner's test
                const TurnedCrop crop = renderTurned("qrencode", "-l M -v " + std::to_string(version),
                                                     "QR classifier", moduleSize, degrees);
                ASSERT_TRUE(crop.ok()) << "qrencode or ImageMagick missing";
                const std::string where = "version " + std::to_string(version) + ", " + std::to_string(moduleSize) +
                                          " px, " + std::to_string(static_cast<int>(degrees)) + " degrees";
                VTMatrix image(crop.binary);
                auto zone = crop.zone(LBF_QR_CODE | LBF_MICRO_QR);
                BarcodeFormatClassifier dispatch(&image, zone.get(), ~0ULL, nullptr);
                dispatch.Classify(BarcodeFormatContainer(LBF_QR_CODE | LBF_MICRO_QR));
                // Slot 4 belongs to the QR family. The dynamic cast gives null for an empty slot
                // as well as for a classifier of another type, so the next check covers both.
                const auto* qr = dynamic_cast<const QRCodeClassifier*>(dispatch.GetClassifier(4));
                ASSERT_NE(qr, nullptr) << where;
                // Mode 0 is the case of three usable patterns; corner 2 is the one without a
                // finder pattern, whatever the angle.
                EXPECT_EQ(qr->GetStructuralMode(), 0) << where;
                EXPECT_EQ(qr->GetOrientationCorner(), 2) << where;
                // Equality also demands that the Micro QR bit is gone, as that kind has a single
                // finder pattern.
                EXPECT_EQ(zone->formatContainer.locatedType, LBF_QR_CODE) << where;
                EXPECT_TRUE(zone->isFormatConfirmed) << where;
                EXPECT_NEAR(zone->moduleSize, moduleSize, 0.1 * moduleSize) << where;
                // A negative score marks the record of the corner that has no finder pattern.
                EXPECT_LT(zone->qrFinderPatterns[2].score, 0) << where;
                EXPECT_GT(zone->formatContainer.GetFormatScore(LBF_QR_CODE), 50) << where;
            }
        }
    }
}

// The scan reads the first 40 % of a line, less than a Micro QR finder
// pattern spans: the pattern comes from the locator, as it does in use.
TEST(QRClassifierOnSymbols, MicroQRCodesKeepTheirBit)
{
    for (int version = 1; version <= 4; ++version) {
        for (int moduleSize : {4, 6}) {
            // The text is digits only because M1, the smallest Micro QR version, can hold nothing
            // else.
            const TurnedCrop crop =
                renderTurned("qrencode", "-M -l L -v " + std::to_string(version), "123", moduleSize, 0.0);
            ASSERT_TRUE(crop.ok()) << "qrencode or ImageMagick missing";
            const std::string where = "M" + std::to_string(version) + ", " + std::to_string(moduleSize) + " px";
            VTMatrix image(crop.binary);
            auto zone = crop.zone(LBF_QR_CODE | LBF_MICRO_QR);
            // Plays the locator's part: centre, outline, module size and score are written to
            // record 0. The pattern covers modules 0 to 7 both ways, so its centre is at 3.5, and
            // at 4 pixels per module the outline is 28 pixels wide.
            QRLocationPattern& located = zone->qrFinderPatterns[0];
            const cv::Point2f centre = crop.modulePoint(3.5, 3.5);
            located.centerX = centre.x;
            located.centerY = centre.y;
            const double box[4][2] = {{0, 0}, {7, 0}, {7, 7}, {0, 7}};
            for (int k = 0; k < 4; ++k)
                located.vertices[k] = crop.modulePixel(box[k][0], box[k][1]);
            located.moduleSize = static_cast<float>(moduleSize);
            located.score = 80;
            BarcodeFormatClassifier dispatch(&image, zone.get(), ~0ULL, nullptr);
            dispatch.Classify(BarcodeFormatContainer(LBF_QR_CODE | LBF_MICRO_QR));
            const auto* qr = dynamic_cast<const QRCodeClassifier*>(dispatch.GetClassifier(4));
            ASSERT_NE(qr, nullptr) << where;
            // The other three corners hold no finder pattern.
            EXPECT_EQ(qr->GetFoundPatternCount(), 1) << where;
            // Status 0 shows that the pattern came from the zone and was not found by a scan.
            EXPECT_EQ(qr->GetPatternSlot(0).patternStatus, 0) << where;
            // One pattern cannot give the mode for three, so the format stays unconfirmed although
            // the Micro QR bit is kept.
            EXPECT_NE(qr->GetStructuralMode(), 0) << where;
            EXPECT_FALSE(zone->isFormatConfirmed) << where;
            EXPECT_TRUE(zone->formatContainer.locatedType & LBF_MICRO_QR) << where;
            EXPECT_NEAR(zone->moduleSize, moduleSize, 0.1 * moduleSize) << where;
        }
    }
}

}  // namespace
