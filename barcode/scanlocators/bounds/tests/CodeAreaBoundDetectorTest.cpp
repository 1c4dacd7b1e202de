/*
 * Runs CodeAreaBoundDetector on hand-placed zones over blank images and on symbols drawn by
 * external generators, then reads the outcome back from the zone it was given. On a blank image
 * the zone's shape, finder patterns and side counts are the inputs that tell the cases apart. The
 * generated pages also supply true corners, against which the adjusted vertices are measured. The
 * DataMatrix turn test replaces the classifier through a static factory hook, which has to be
 * cleared again before other tests run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "api/BarcodeModes.h"
#include "classification/SingleFormatClassifier.h"
#include "falvex/BarcodeFormats.h"
#include "scanlocators/CodeAreaBoundDetector.h"
#include "testsupport/SymbolPage.h"

#include "BoundTestSupport.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// A rectangle zone of located formats on an image, with its record and a
// real detector over them.
struct DetectedZone {
    // The vertices run clockwise from the top left, so side 0 is the top, 1 the right, 2 the
    // bottom and 3 the left. Formats and mode are set before the record and the detector are
    // built, so both start from a finished zone.
    DetectedZone(const VTMatrix& binary, int x0, int y0, int x1, int y1, int formats, std::uint64_t mask,
                 int mode = LM_LINES)
        : image(binary)
    {
        const VTPoint_<int> v[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        zone = boundtest::zoneOn(image.cols(), image.rows(), v);
        zone->formatContainer.locatedType = formats;
        zone->locationMode = mode;
        bounds.reset(new AreaBoundsInfo(zone.get()));
        detector = CodeAreaBoundDetector::Create(bounds.get(), &image, &image, nullptr, mask, nullptr);
    }

    // The detector is given raw pointers to the image and the record. Members are destroyed in
    // reverse order, so keeping it last releases it before the things it points to.
    VTMatrix image;
    VTRef<KJQ_CodeArea> zone;
    std::unique_ptr<AreaBoundsInfo> bounds;
    VTRef<CodeAreaBoundDetector> detector;
};

VTMatrix blank(int w = 400, int h = 400)
{
    return VTMatrix(cv::Mat(h, w, CV_8UC1, cv::Scalar(0)));
}

// A finder pattern is seven modules wide, which fixes the module size: 21 px gives 3 px per
// module, 42 px gives 6. The callers use index 0 for the top-left corner, 1 for the top right and
// 3 for the bottom left.
void setFinderPattern(KJQ_CodeArea& zone, int index, int x, int y, int size, int score)
{
    QRLocationPattern& p = zone.qrFinderPatterns[index];
    const VTPoint_<int> v[4] = {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
    std::copy(v, v + 4, p.vertices);
    p.moduleSize = size / 7.0f;
    p.centerX = x + size / 2.0f;
    p.centerY = y + size / 2.0f;
    p.score = score;
}

TEST(CodeAreaBoundDetector, FormatMaskTable)
{
    // The same mask can convert differently with the statistics flag: MaxiCode and MicroPDF417 map
    // to their own bit without it and to nothing with it. The last column is the return value,
    // which is true in the rows whose result holds LBF_ONED; DataBar alone does not count.
    const struct {
        std::uint64_t mask;
        bool statistics;
        int type;
        bool oneD;
    } rows[] = {
        {BF_GS1_COMPOSITE, false, LBF_ONED | LBF_GS1_DATABAR, true},
        {BF_GS1_COMPOSITE | BF_CODE_128, true, LBF_ONED | LBF_GS1_DATABAR, true},
        {BF_CODE_128, false, LBF_ONED, true},
        {BF_PHARMACODE_ONE_TRACK, false, LBF_ONED, true},
        {BF_PDF417, false, LBF_PDF417, false},
        {BF_QR_CODE, false, LBF_QR_CODE, false},
        {BF_DATAMATRIX, false, LBF_DATAMATRIX, false},
        {BF_AZTEC, false, LBF_AZTEC, false},
        {0x800ULL, false, LBF_GS1_DATABAR, false},
        {BF_MICRO_QR, false, LBF_MICRO_QR, false},
        {BF_MICRO_PDF417, false, LBF_MICRO_PDF417, false},
        {BF_MICRO_PDF417, true, 0, false},
        {BF_MAXICODE, false, LBF_MAXICODE, false},
        {BF_MAXICODE, true, 0, false},
    };
    for (const auto& row : rows) {
        // The container starts with a format that no row expects. A conversion that merely added
        // bits, or left the container alone when nothing matches, would fail the exact comparison
        // below.
        BarcodeFormatContainer out(LBF_DOTCODE);
        EXPECT_EQ(row.oneD, CodeAreaBoundDetector::ConvertExternalBarcodeFormat(row.mask, out, row.statistics))
            << std::hex << row.mask;
        EXPECT_EQ(row.type, out.locatedType) << std::hex << row.mask;
    }
}

TEST(CodeAreaBoundDetector, NoSharedFormatLeavesStatus)
{
    // The zone is located as QR Code while the mask asks for Code 128 only, so no format is left
    // to work on.
    DetectedZone z(blank(), 100, 100, 200, 200, LBF_QR_CODE, BF_CODE_128);
    ASSERT_TRUE(z.detector);
    BoundStatus status;
    // 7 is only a marker, there to show whether DetectBound writes the state before it gives up.
    status.state = 7;
    EXPECT_FALSE(z.detector->DetectBound(status));
    EXPECT_EQ(status.state, 7);
}

TEST(CodeAreaBoundDetector, ClassificationIsCachedWhileNothingMoves)
{
    DetectedZone z(blank(), 100, 100, 200, 200, LBF_QR_CODE, BF_QR_CODE);
    z.detector->ClassifyBarcodeFormat();
    const int first = z.zone->formatContainer.locatedType;
    // A second call must not reach the classifier, which would rewrite the
    // finder-pattern records.
    z.zone->formatContainer.locatedType = LBF_QR_CODE;
    // The score is a marker that a second classification would overwrite. The type was reset by
    // hand just above and has to come out as the first call left it, so the cached answer must
    // still be written back to the zone.
    z.zone->qrFinderPatterns[3].score = 4242;
    z.detector->ClassifyBarcodeFormat();
    EXPECT_EQ(z.zone->qrFinderPatterns[3].score, 4242);
    EXPECT_EQ(z.zone->formatContainer.locatedType, first);
}

TEST(CodeAreaBoundDetector, QRValidityBySizeAgainstFinderPatterns)
{
    // Three patterns as perspective shows them: the one nearest the camera
    // (bottom-left, `nearSize` wide) larger than the other two.
    const struct {
        const char* name;
        int width, height;
        int patterns;
        int nearSize;
        int remaining;
    } cases[] = {
        {"100 by 50", 100, 50, 0, 0, 0},
        {"56 px keeps QR", 56, 56, 1, 0, LBF_QR_CODE},
        {"40 px keeps Micro QR", 40, 40, 1, 0, LBF_MICRO_QR},
        {"22 px drops both", 22, 22, 1, 0, 0},
        {"three patterns keep QR under perspective", 70, 70, 3, 30, LBF_QR_CODE},
        {"three even patterns keep QR", 56, 56, 3, 21, LBF_QR_CODE},
    };
    // At 3 px per module, 56 px is about 18.7 modules, close to the 21 of the smallest QR Code; 40
    // px is 13.3, within Micro QR's 11 to 17; 22 px is 7.3, too small for both. In the perspective
    // case the near pattern alone has 30 / 7 = 4.3 px per module and would make 70 px only 16.3
    // modules, yet QR must stay. The 100 by 50 case has no pattern and fails on its 2 to 1 shape.
    for (const auto& c : cases) {
        DetectedZone z(blank(), 100, 100, 100 + c.width, 100 + c.height, LBF_QR_CODE | LBF_MICRO_QR,
                       BF_QR_CODE | BF_MICRO_QR);
        if (c.patterns >= 1)
            setFinderPattern(*z.zone, 0, 100, 100, 21, 80);
        if (c.patterns == 3) {
            // Each pattern is set flush with its corner of the zone; the bottom-left one starts
            // nearSize above the lower side, so that it ends on that side whatever its size.
            setFinderPattern(*z.zone, 1, 100 + c.width - 21, 100, 21, 80);
            setFinderPattern(*z.zone, 3, 100, 100 + c.height - c.nearSize, c.nearSize, 80);
        }
        // The return value and the format bits have to agree: the area is valid just when one of
        // the two formats survives.
        EXPECT_EQ(z.detector->IsValidCodeArea(), c.remaining != 0) << c.name;
        EXPECT_EQ(z.zone->formatContainer.locatedType & (LBF_QR_CODE | LBF_MICRO_QR), c.remaining) << c.name;
    }
}

TEST(CodeAreaBoundDetector, DataMatrixAndLinearValidity)
{
    {
        // Both zones measure 20 by 130 pixels and mark side 0 alike, so only the orientation
        // differs: upright is refused, lying is accepted.
        DetectedZone tall(blank(), 100, 100, 120, 230, LBF_DATAMATRIX, BF_DATAMATRIX, LM_SCAN_DIRECTLY);
        tall.zone->sideModules[0].count = 1;
        EXPECT_FALSE(tall.detector->IsValidCodeArea());
        DetectedZone wide(blank(), 100, 100, 230, 120, LBF_DATAMATRIX, BF_DATAMATRIX, LM_SCAN_DIRECTLY);
        wide.zone->sideModules[0].count = 1;
        EXPECT_TRUE(wide.detector->IsValidCodeArea());
    }
    // For Code 128 alone the limit falls between 14 and 15 bars. One-track Pharmacode in the mask
    // lets 14 pass, but a single bar is still too few.
    const struct {
        int bars;
        std::uint64_t mask;
        bool keeps;
    } linear[] = {
        {14, BF_CODE_128, false},
        {15, BF_CODE_128, true},
        {14, BF_CODE_128 | BF_PHARMACODE_ONE_TRACK, true},
        {1, BF_PHARMACODE_ONE_TRACK, false},
    };
    for (const auto& c : linear) {
        DetectedZone z(blank(), 100, 100, 300, 160, LBF_ONED, c.mask);
        z.zone->oneDRunCount = c.bars;
        EXPECT_EQ(z.detector->IsValidCodeArea(), c.keeps) << c.bars << " bars, mask " << std::hex << c.mask;
        EXPECT_EQ((z.zone->formatContainer.locatedType & LBF_ONED) != 0, c.keeps) << c.bars;
    }
}

// A DataMatrix zone of lines whose solid side 2 moved outward from where the
// locator put it: a wrong edge when it moved farther than a fifth of its
// first length, and than the three modules a rough zone may lie off.
TEST(CodeAreaBoundDetector, DataMatrixSolidSideMovedFromItsFirstLine)
{
    // The larger of the two limits decides. With sides of 40 px a fifth is 8 and three modules of
    // 4 px are 12, so 12 passes and 14 fails; with 200 px a fifth is 40, so 38 passes and 44
    // fails.
    const struct {
        int side;   // first length of the zone's sides
        int moved;  // of side 2, outward
        bool valid;
    } cases[] = {{40, 8, true}, {40, 12, true}, {40, 14, false}, {200, 38, true}, {200, 44, false}};
    for (const auto& c : cases) {
        DetectedZone z(blank(), 100, 100, 100 + c.side, 100 + c.side, LBF_DATAMATRIX, BF_DATAMATRIX);
        z.zone->moduleSize = 4.0f;
        for (int k = 0; k < 4; ++k) {
            // Sides 0 and 1 count as dashed and sides 2 and 3 as solid, which makes the side moved
            // below a solid one.
            z.zone->sideModules[k].count = k < 2 ? 1 : 0;
            z.zone->sideModules[k].width = 4.0f;
        }
        // The shift has to come after the record and the detector were built on the unmoved zone,
        // or there would be no first position to compare with. The corners are then recomputed to
        // match the moved edge.
        z.zone->TranslateEdge(VQEI_EDGE_2, VQETD_OUTWARD, c.moved);
        z.zone->CalcIntersectionsOfEdges();
        EXPECT_EQ(z.detector->IsValidCodeArea(), c.valid) << c.side << " moved " << c.moved;
    }
}

// A DataBar zone whose outermost finder point lies `modules` inside side 1.
struct DataBarZone : DetectedZone {
    // Side 1 lies at x = 300, so 10 modules of 2 px put the finder pattern's end point at x = 280,
    // and 16 modules put it at 268.
    DataBarZone(float m, float modules)
        : DetectedZone(blank(), 100, 100, 300, 140, LBF_GS1_DATABAR, BF_GS1_DATABAR_EXPANDED)
    {
        zone->moduleSize = m;
        // Only side 1 is flagged, which leaves it as the one side the test looks at.
        zone->sideFlags[0] = zone->sideFlags[2] = zone->sideFlags[3] = false;
        zone->sideFlags[1] = true;
        zone->dataBarInfo.rowCount = 1;
        DataBarRow& row = zone->dataBarInfo.rowPatterns[0];
        row.count = 1;
        const int x = 300 - static_cast<int>(std::lround(modules * m));
        row.patterns[0].startPosition = 1;
        row.patterns[0].startPoint = VTPoint_<int>(x - 30, 120);
        row.patterns[0].endPosition = 2;
        row.patterns[0].endPoint = VTPoint_<int>(x, 120);
    }
};

TEST(CodeAreaBoundDetector, DataBarSidesFromFinderPatterns)
{
    // The same 16 modules confirm the side at 1 px per module but not at 2 px. At 10 modules of 2
    // px the side is confirmed and also moves by 20 px, which equals the gap between it and the
    // finder pattern.
    const struct {
        float m, modules;
        bool confirmed;
        float movedOut;
    } cases[] = {
        {1.0f, 16.0f, true, 0.0f},
        {2.0f, 16.0f, false, 0.0f},
        {2.0f, 10.0f, true, 20.0f},
    };
    for (const auto& c : cases) {
        DataBarZone z(c.m, c.modules);
        const VTPoint_<int> before = z.zone->GetEdge(1).CalcMiddlePointCoord();
        // Called as the completeness test calls it: without previous edges.
        z.detector->AdjustBoundsByBarcodeFormatFeature(nullptr);
        EXPECT_EQ(z.zone->boundStates[1] == BCS_CONFIRMED, c.confirmed) << c.m << " " << c.modules;
        // The shift is measured as the distance from the side's old midpoint to its new line. That
        // distance can carry a sign, hence fabs, and 1.5 px leaves room for rounding.
        EXPECT_NEAR(std::fabs(z.zone->GetEdge(1).CalcDistanceToPoint(before)), c.movedOut, 1.5f)
            << c.m << " " << c.modules;
    }
}

TEST(CodeAreaBoundDetector, MaxiCodeTurnsOnlyWithinItsRange)
{
    // The first call is the one that turns. The second differs from it only in the first argument,
    // 85 for 45; the other two keep 45 and vary the remaining values to either side.
    EXPECT_TRUE(CodeAreaBoundDetector::ShouldTurnMaxicode(45, 1.4f, 0.9f, 0.9f));
    EXPECT_FALSE(CodeAreaBoundDetector::ShouldTurnMaxicode(85, 1.4f, 0.9f, 0.9f));
    EXPECT_FALSE(CodeAreaBoundDetector::ShouldTurnMaxicode(45, 1.15f, 0.8f, 0.8f));
    EXPECT_FALSE(CodeAreaBoundDetector::ShouldTurnMaxicode(45, 1.5f, 1.3f, 1.3f));
}

TEST(CodeAreaBoundDetector, QRWithTwoStrongPatternsKeepsItsCorners)
{
    DetectedZone z(blank(), 100, 100, 200, 200, LBF_QR_CODE, BF_QR_CODE);
    // Two patterns score 80 and the third only 40: two strong ones are enough to hold all four
    // corners in place.
    setFinderPattern(*z.zone, 0, 100, 100, 21, 80);
    setFinderPattern(*z.zone, 1, 179, 100, 21, 80);
    setFinderPattern(*z.zone, 3, 100, 179, 21, 40);
    VTPoint_<int> before[4];
    z.zone->GetVertices(before, 4);
    z.detector->AdjustBoundsForCompleteCode_QR();
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(z.zone->GetVertex(k), before[k]) << k;
}

TEST(CodeAreaBoundDetector, RepeatedLargeExtensionIsSkipped)
{
    DetectedZone z(blank(), 100, 100, 200, 200, LBF_PDF417, BF_PDF417);
    z.detector->AdjustBoundsBySmallStep();
    // The first extension may move the zone, so the vertices are recorded after it. Asking again
    // for the same pairs of sides must return false and change nothing.
    z.detector->AdjustBounds({1, 3}, {0, 2});
    VTPoint_<int> after[4];
    z.zone->GetVertices(after, 4);
    EXPECT_FALSE(z.detector->AdjustBounds({1, 3}, {0, 2}));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(z.zone->GetVertex(k), after[k]) << k;
}

// The page's true corners moved by off pixels, outward for positive off.
void RoughCorners(const symboltools::SymbolPage& page, int off, VTPoint_<int>* out)
{
    // Signs that point away from the symbol at each corner, clockwise from the top left. Both axes
    // move by off, so a corner ends up about 1.4 times off from its true place.
    const int grow[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int k = 0; k < 4; ++k)
        out[k] = VTPoint_<int>(static_cast<int>(std::lround(page.corners[k].x)) + grow[k][0] * off,
                               static_cast<int>(std::lround(page.corners[k].y)) + grow[k][1] * off);
}

// The page of one generated symbol, binarised, and its true corners.
struct GeneratedPage {
    GeneratedPage(const char* tool, const char* options, const char* data, int moduleSize)
    {
        symboltools::SymbolPageRequest request;
        request.tool = tool;
        request.options = options;
        request.data = data;
        request.moduleSize = moduleSize;
        page = symboltools::makeSymbolPage(request);
        // If the generator fails the page is empty and the image stays unset, so a test has to
        // assert on the page before it uses either.
        if (!page.page.empty())
            image = VTMatrix(symboltools::binarize(page.page));
    }

    void Rough(int off, VTPoint_<int>* out) const { RoughCorners(page, off, out); }

    float CornerError(const KJQ_CodeArea& zone, int k) const
    {
        // Vertices are whole pixels while the true corners may be fractions, so even the best
        // vertex can measure up to about 0.7 px.
        return static_cast<float>(
            std::hypot(zone.GetVertex(k).x - page.corners[k].x, zone.GetVertex(k).y - page.corners[k].y));
    }

    symboltools::SymbolPage page;
    VTMatrix image;
};

TEST(CodeAreaBoundDetector, SmallStepsAloneTightenAztecCorners)
{
    GeneratedPage aztec("zint", "-b 92", "small steps 49", 4);
    ASSERT_FALSE(aztec.page.page.empty()) << "zint or convert failed";
    // Starting 3 px off on both axes puts a corner about 4.2 px away, just over the limit of 4 px,
    // which is one module. Both directions are tried, as the steps must pull sides in as well as
    // push them out.
    for (int off : {3, -3}) {
        VTPoint_<int> rough[4];
        aztec.Rough(off, rough);
        KJQ_CodeArea zone(aztec.image.cols(), aztec.image.rows());
        zone.SetVertices(rough);
        zone.formatContainer.locatedType = LBF_AZTEC;
        AreaBoundsInfo bounds(&zone);
        // The direction is cleared before the detector is made, so the steps have to cope with a
        // side that has none.
        bounds.searchDirs[0] = SD_UNSET;
        CodeAreaBoundDetector detector(&bounds, &aztec.image, &aztec.image, nullptr, BF_AZTEC, nullptr);
        detector.AdjustBoundsBySmallStep();
        EXPECT_LE(detector.smallStepIter, 4);
        for (int k = 0; k < 4; ++k)
            EXPECT_LE(aztec.CornerError(zone, k), 4.0f) << off << " corner " << k << ": " << zone.toString();
    }
}

TEST(CodeAreaBoundDetector, SmallStepsEndOnceEverySideIsConfident)
{
    GeneratedPage qr("qrencode", "", "first iteration 49", 4);
    ASSERT_FALSE(qr.page.page.empty()) << "qrencode or convert failed";
    VTPoint_<int> exact[4];
    qr.Rough(0, exact);
    KJQ_CodeArea zone(qr.image.cols(), qr.image.rows());
    zone.SetVertices(exact);
    zone.formatContainer.locatedType = LBF_QR_CODE;
    zone.locationMode = LM_LINES;
    AreaBoundsInfo bounds(&zone);
    CodeAreaBoundDetector detector(&bounds, &qr.image, &qr.image, nullptr, BF_QR_CODE, nullptr);
    detector.AdjustBoundsBySmallStep();
    // Every side has to be confirmed before the count below means anything: one iteration could
    // also be the result of giving up early.
    for (int k = 0; k < 4; ++k)
        ASSERT_EQ(zone.boundStates[k], BCS_CONFIRMED) << k << ": " << zone.toString();
    EXPECT_EQ(detector.smallStepIter, 1);
}

TEST(CodeAreaBoundDetector, MicroQRWithItsFinderPattern)
{
    GeneratedPage micro("qrencode", "-M", "49", 6);
    ASSERT_FALSE(micro.page.page.empty()) << "qrencode or convert failed";
    VTPoint_<int> rough[4];
    // Two modules of 6 px too far out on both axes, about 17 px per corner; the result has to come
    // within one module.
    micro.Rough(12, rough);
    KJQ_CodeArea zone(micro.image.cols(), micro.image.rows());
    zone.SetVertices(rough);
    // Both formats go in as candidates, and the check after DetectBound demands that QR Code has
    // been ruled out.
    zone.formatContainer.locatedType = LBF_QR_CODE | LBF_MICRO_QR;
    zone.locationMode = LM_LINES;
    // The locator's finder pattern at the symbol's top-left corner.
    const VTPoint_<int> corner = VTPoint_<int>(static_cast<int>(std::lround(micro.page.corners[0].x)),
                                               static_cast<int>(std::lround(micro.page.corners[0].y)));
    // Seven modules of 6 px make the pattern 42 px wide.
    setFinderPattern(zone, 0, corner.x, corner.y, 42, 80);
    AreaBoundsInfo bounds(&zone);
    CodeAreaBoundDetector detector(&bounds, &micro.image, &micro.image, nullptr, BF_QR_CODE | BF_MICRO_QR, nullptr);
    BoundStatus status;
    EXPECT_TRUE(detector.DetectBound(status)) << zone.toString();
    EXPECT_EQ(zone.formatContainer.locatedType, LBF_MICRO_QR);
    for (int k = 0; k < 4; ++k)
        EXPECT_LE(micro.CornerError(zone, k), 6.0f) << "corner " << k << ": " << zone.toString();
}

// A DataMatrix classifier that finds the finder pattern and reports the
// side kinds of the running case (0 solid, 1 dashed).
int g_sideKinds[4] = {1, 1, 0, 0};

// Classify does nothing; ExportResult alone writes the outcome. The factory is a plain function
// with fixed parameters, so the side kinds reach this class through the file-level array.
class DataMatrixDouble : public SingleFormatClassifier {
public:
    DataMatrixDouble(VTMatrix* image, const KJQ_CodeArea& zone) : SingleFormatClassifier(image, zone) {}
    void Classify() override {}
    bool ExportResult(KJQ_CodeArea& zone) override
    {
        zone.isFormatConfirmed = true;
        for (int k = 0; k < 4; ++k)
            zone.sideModules[k].count = g_sideKinds[k];
        return true;
    }
    void VisualizeResult(VTMatrix*) override {}
};

VTRef<SingleFormatClassifier> MakeDataMatrixDouble(VTMatrix* image, KJQ_LocatedBarcodeFormat format,
                                                   KJQ_CodeArea& zone, unsigned long long, VT_TaskSettingBase*)
{
    // An empty reference for the other formats leaves DataMatrix as the one format that gets a
    // classifier here.
    if (format != LBF_DATAMATRIX)
        return VTRef<SingleFormatClassifier>();
    return MakeRef<DataMatrixDouble>(image, zone);
}

// The hook is static and would outlive the test. Clearing it in the destructor also covers a
// failed ASSERT, which returns from the test early.
struct ClassifierDoubles {
    ClassifierDoubles() { CodeAreaBoundDetector::SetClassifierFactory(&MakeDataMatrixDouble); }
    ~ClassifierDoubles() { CodeAreaBoundDetector::SetClassifierFactory(nullptr); }
};

TEST(CodeAreaBoundDetector, DataMatrixTurnedOntoItsSolidSides)
{
    ClassifierDoubles doubles;
    // The solid pair is listed in clockwise order, so {0, 1, 1, 0} gives 3 and then 0: old side 3
    // has to become side 2, and old side 0 side 3. In the first row the pair is already in place.
    const struct {
        int kinds[4];
        int solid[2];  // the sides that were solid; -1: no turn expected
    } cases[] = {
        {{1, 1, 0, 0}, {2, 3}}, {{0, 1, 1, 0}, {3, 0}}, {{0, 0, 1, 1}, {0, 1}}, {{1, 0, 0, 1}, {1, 2}},
        // Fewer than two solid sides name no corner: the zone stays.
        {{1, 1, 1, 0}, {-1, -1}}, {{0, 1, 1, 1}, {-1, -1}}, {{1, 1, 1, 1}, {-1, -1}},
    };
    for (const auto& c : cases) {
        // The classifier double reads the array while ClassifyBarcodeFormat runs, so the kinds
        // must be in place before that call.
        std::copy(c.kinds, c.kinds + 4, g_sideKinds);
        DetectedZone z(blank(), 100, 100, 200, 220, LBF_DATAMATRIX, BF_DATAMATRIX);
        VT_LineSegmentEnhanced before[4];
        VTPoint_<int> vertices[4];
        // The edges are copied beforehand because a turn renumbers the zone's sides.
        for (int k = 0; k < 4; ++k)
            before[k] = z.zone->GetEdge(k);
        z.zone->GetVertices(vertices, 4);
        z.detector->ClassifyBarcodeFormat();
        const std::string kinds = std::to_string(c.kinds[0]) + std::to_string(c.kinds[1]) +
                                  std::to_string(c.kinds[2]) + std::to_string(c.kinds[3]);
        ASSERT_EQ(z.zone->formatContainer.locatedType, LBF_DATAMATRIX) << kinds;
        if (c.solid[0] < 0) {
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(z.zone->GetVertex(k), vertices[k]) << kinds << " vertex " << k;
            continue;
        }
        // The solid sides are now sides 2 and 3, in that order.
        for (int j = 0; j < 2; ++j) {
            // A side's midpoint stays the same whichever end it starts from, so it identifies the
            // side without depending on its direction.
            EXPECT_EQ(z.zone->GetEdge(2 + j).CalcMiddlePointCoord(), before[c.solid[j]].CalcMiddlePointCoord())
                << kinds << " side " << 2 + j;
        }
    }
}

}  // namespace
