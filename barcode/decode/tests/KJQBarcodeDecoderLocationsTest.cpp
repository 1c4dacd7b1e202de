// The legacy road end to end: pages drawn by qrencode and zint, zones from
// the known corners, the whole chain of loops of TryDecodeLocations; and
// the deblur modes the loop runs per zone type and level.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "LinearPage.h"
#include "QRComplementPage.h"
#include "SamplingImages.h"
#include "ZoneFixtures.h"
#include "api/CImageParameters.h"
#include "decode/CodeAreaDecodeUnit.h"
#include "decode/DecodeDriverHooks.h"
#include "decode/KJQBarcodeDecoder.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTContourImg.h"
#include "localization/KJQ1DContourLocator.h"
#include "testsupport/ScratchDirTest.h"
#include "testsupport/ShellTools.h"

namespace veltrosan {
namespace kjq {
namespace {

using Modes = std::vector<DeblurMode>;

// One row of the table: the zone type and level that go in, and the exact mode sequence that must
// come out, order and repeats included.
struct PrecessCase {
    const char* name;
    int located;
    int level;
    Modes listed;            // the parameters' deblur modes
    // Null means that no explicit list is passed, which is a different case from a list that
    // shares nothing with the parameters' modes.
    const Modes* explicitModes;
    Modes expected;
};

// Its order differs from that of the lists it is combined with, which shows whose order survives:
// listed {sharpening, direct} comes out as {direct, sharpening}, the order here.
const Modes kExplicit = {DM_MORPHING, DM_DIRECT_BINARIZATION, DM_DEEP_ANALYSIS, DM_SHARPENING};

// An empty parameter list lets zone type and level choose the modes; a filled one replaces that
// choice, even at level 9. An explicit list is cut down to the modes found in the list it meets.
// At level 4 a QR zone has location binary, threshold, direct and smoothing, so direct
// binarization alone is left of the four explicit modes.
TEST(LegacyDeblurModes, ByZoneTypeLevelAndLists)
{
    const Modes pdf0 = {DM_BASED_ON_LOC_BIN, DM_THRESHOLD_BINARIZATION};
    const PrecessCase cases[] = {
        {"PDF417 level 0", LBF_PDF417, 0, {}, nullptr, pdf0},
        {"PDF417 level 4", LBF_PDF417, 4, {}, nullptr,
         {DM_BASED_ON_LOC_BIN, DM_THRESHOLD_BINARIZATION, DM_DIRECT_BINARIZATION, DM_SMOOTHING}},
        {"PDF417 level 7", LBF_PDF417, 7, {}, nullptr,
         {DM_BASED_ON_LOC_BIN, DM_THRESHOLD_BINARIZATION, DM_DIRECT_BINARIZATION, DM_SMOOTHING, DM_GRAY_EQUALIZATION}},
        {"PDF417 level 9", LBF_PDF417, 9, {}, nullptr,
         {DM_BASED_ON_LOC_BIN, DM_THRESHOLD_BINARIZATION, DM_DIRECT_BINARIZATION, DM_SMOOTHING, DM_GRAY_EQUALIZATION,
          DM_MORPHING, DM_DEEP_ANALYSIS}},
        {"QR level 0", LBF_QR_CODE, 0, {}, nullptr, pdf0},
        {"QR level 4", LBF_QR_CODE, 4, {}, nullptr,
         {DM_BASED_ON_LOC_BIN, DM_THRESHOLD_BINARIZATION, DM_DIRECT_BINARIZATION, DM_SMOOTHING}},
        {"linear level 7", LBF_ONED, 7, {}, nullptr,
         {DM_BASED_ON_LOC_BIN, DM_THRESHOLD_BINARIZATION, DM_THRESHOLD_BINARIZATION, DM_DIRECT_BINARIZATION,
          DM_SMOOTHING, DM_GRAY_EQUALIZATION}},
        {"QR level 9", LBF_QR_CODE, 9, {}, nullptr,
         {DM_BASED_ON_LOC_BIN, DM_THRESHOLD_BINARIZATION, DM_DIRECT_BINARIZATION, DM_DEEP_ANALYSIS, DM_SMOOTHING,
          DM_GRAY_EQUALIZATION, DM_MORPHING}},
        {"the parameters' list", LBF_QR_CODE, 9, {DM_SMOOTHING, DM_DIRECT_BINARIZATION}, nullptr,
         {DM_SMOOTHING, DM_DIRECT_BINARIZATION}},
        {"explicit, kept where listed", LBF_QR_CODE, 9, {DM_SHARPENING, DM_DIRECT_BINARIZATION}, &kExplicit,
         {DM_DIRECT_BINARIZATION, DM_SHARPENING}},
        {"explicit, by level without a list", LBF_QR_CODE, 4, {}, &kExplicit, {DM_DIRECT_BINARIZATION}},
    };
    for (const PrecessCase& c : cases) {
        CImageParameters params;
        std::vector<DeblurModeStruct> listed;
        for (DeblurMode m : c.listed)
            listed.emplace_back(m);
        params.setDeblurModes(listed);
        // Choosing the modes needs no pixels, so the decoder is built without a contour image.
        KJQBarcodeDecoder decoder(nullptr, false, &params, "", "");
        decoder.SetDeblurLevel(c.level);
        // The zone type reaches the decoder through its decode unit, so a unit holding a zone of
        // the case's type has to be in place before the modes are asked for.
        std::uint64_t formats = BF_ALL;
        *decoder.GetCodeAreaDecodeUnit() =
            MakeRef<CodeAreaDecodeUnit>(nullptr, &params, BoxZone(c.located, 10, 10, 100, 100), 1, 30, formats, "");
        // Starts with a mode that none of the expected lists contains, so the comparison fails if
        // the call appends to the vector instead of replacing its content.
        Modes modes = {DM_SKIP};
        decoder.InitDecodePrecess(modes, c.explicitModes);
        EXPECT_EQ(modes, c.expected) << c.name;
    }
}

// A page and its zone for the legacy reader: the contour image holds the
// page as its region image and a thresholded copy as its binary image.
struct LegacyPage {
    VTRef<VTMatrix> grey;
    // Its corners are in pixels of the grey page. The zone is shared with the decoder, so what a
    // read writes into it can be checked here afterwards.
    VTRef<KJQ_CodeArea> zone;
};

// What one zone's read left behind. The zone unit is kept next to the two lists so that a test can
// compare the result stored in the unit with the listed one.
struct LegacyRead {
    std::vector<VTRef<zxing::Result>> results;
    std::vector<VTRef<zxing::Result>> unrecognized;
    VTRef<KJQCodeAreaUnit> zoneUnit;
};

// The zones of one page read in turn by one decoder.
std::vector<LegacyRead> ReadLegacy(VTRef<VTMatrix> grey, const std::vector<VTRef<KJQ_CodeArea>>& zones,
                                   const std::vector<BarcodeComplementModeStruct>& complements = {},
                                   const std::vector<DeblurModeStruct>& deblurModes = {})
{
    cv::Mat binary;
    // Inverted, so dark modules become the foreground: a grey value of 128 or less gives 255, and
    // 129 or more gives 0.
    cv::threshold(grey->GetMat(), binary, 128, 255, cv::THRESH_BINARY_INV);
    VTRef<VTContourImg> contour(new VTContourImg(MakeRef<VTMatrix>(binary)));
    // The same page serves as source, preprocessed and uncropped image. No scale or offset lies
    // between them, so result points can be compared directly with the zone's corners.
    contour->SetSrcImg(grey);
    contour->SetGrayImgAfterPrePro(grey);
    contour->SetOriginalGrayImgBeforeROI(grey);
    CImageParameters params;
    // -1 has all bits set, so neither of the two format masks rules out a symbology.
    params.setBarcodeFormat(-1);
    params.setExtendedBarcodeFormat(-1);
    params.setBarcodeComplementModes(complements);
    params.setDeblurModes(deblurModes);
    // The last name comes back as the localization method of the results, which the
    // two-dimensional test checks. The decoder is made once, outside the loop, so whatever state
    // it keeps passes from one zone to the next.
    KJQBarcodeDecoder decoder(contour.get(), false, &params, "Legacy", "LegacyResult");
    std::vector<LegacyRead> reads;
    for (VTRef<KJQ_CodeArea> zone : zones) {
        // Fresh lists for each zone, so the results of one zone cannot be counted for another.
        LegacyRead read;
        read.zoneUnit = MakeRef<KJQCodeAreaUnit>(zone, 0);
        decoder.TryDecodeLocations(read.results, read.unrecognized, read.zoneUnit, 0, 0,
                                   MakeRef<CRunTimeParameter>());
        reads.push_back(read);
    }
    return reads;
}

// Shorthand for a page with one zone. One zone gives one read, so front() has an element to
// return. The deblur list stays empty, which leaves the modes to the zone type and level.
LegacyRead ReadLegacy(const LegacyPage& page, const std::vector<BarcodeComplementModeStruct>& complements = {})
{
    return ReadLegacy(page.grey, {page.zone}, complements).front();
}

// Turns a drawn symbol into a page and the zone a locator would have handed over. The area is
// filled in as a local value and cloned at the end, because the page needs a reference that
// outlives this function.
LegacyPage FromSymbol(const samplingtest::SymbolImage& symbol, int located)
{
    LegacyPage page;
    page.grey = symbol.grey;
    KJQ_CodeArea area = symbol.zone(located == LBF_QR_CODE);
    area.imageWidth = symbol.grey->cols();
    area.imageHeight = symbol.grey->rows();
    area.moduleSize = static_cast<float>(symbol.pixelsPerModule);
    // Taken from the area's own geometry, so a turned symbol needs no angle from the caller.
    area.angle = area.GetOrientationAngle();
    area.formatContainer.locatedType = located;
    page.zone = area.Clone();
    return page;
}

// Largest distance of a result point from the nearest zone corner.
double CornerError(const zxing::Result& result, const KJQ_CodeArea& zone)
{
    const zxing::Result::Points& points = result.getResultPoints();
    // With fewer than four points there is no quadrilateral to compare; the huge value fails
    // whatever bound the caller sets.
    if (points.size() < 4)
        return 1e9;
    // Each point is matched to its nearest corner and the worst match is returned, so the points
    // may start at any corner and run in either direction. A point at (103, 104) whose nearest
    // corner is (100, 100) counts as 5 pixels.
    double worst = 0;
    for (const VTRef<zxing::ResultPoint>& p : points) {
        double nearest = 1e9;
        for (int c = 0; c < 4; ++c) {
            const VTPoint_<int> v = zone.GetVertex(c);
            const double dx = p->getX() - v.x, dy = p->getY() - v.y;
            nearest = std::min(nearest, std::hypot(dx, dy));
        }
        worst = std::max(worst, nearest);
    }
    return worst;
}

struct TwoDCase {
    const char* name;
    int located;
    std::uint64_t format;
    std::string text;
    // A plain function pointer, so the lambdas in the table must not capture anything. Each fixes
    // its symbol's version and module size, and takes the text and the degradation as arguments.
    samplingtest::SymbolImage (*make)(const std::string&, const samplingtest::Degradation&);
    samplingtest::Degradation degradation;
};

// Turned(0) asks for neither a turn nor a warp, but still sets keepTurn.
samplingtest::Degradation Turned(double degrees, double perspective = 0)
{
    samplingtest::Degradation d;
    d.degrees = degrees;
    d.perspective = perspective;
    d.keepTurn = true;
    return d;
}

// Each symbol is drawn, wrapped as a page with its known zone and read once. Besides text and
// format the test checks the way back to page coordinates: the result points must lie within 2
// pixels of the zone's corners, also when the symbol is turned and warped.
TEST(LegacyRoad, TwoDimensionalPagesReadWithTheirCorners)
{
    const TwoDCase cases[] = {
        {"QR upright", LBF_QR_CODE, BF_QR_CODE, "LEGACY QR",
         [](const std::string& t, const samplingtest::Degradation& d) {
             return samplingtest::MakeQrencode(t, 2, 'M', 6, false, d);
         },
         Turned(0)},
        {"QR turned 20 and warped", LBF_QR_CODE, BF_QR_CODE, "TURNED AND WARPED",
         [](const std::string& t, const samplingtest::Degradation& d) {
             return samplingtest::MakeQrencode(t, 3, 'M', 6, false, d);
         },
         Turned(20, 0.06)},
        {"DataMatrix", LBF_DATAMATRIX, BF_DATAMATRIX, "LEGACY DM",
         [](const std::string& t, const samplingtest::Degradation& d) {
             return samplingtest::MakeZint(t, "-b 71 --vers=6", 6, d);
         },
         Turned(0)},
    };
    for (const TwoDCase& c : cases) {
        const samplingtest::SymbolImage symbol = c.make(c.text, c.degradation);
        // A fatal check, because the next step dereferences the symbol's image.
        ASSERT_TRUE(symbol.ok()) << c.name;
        const LegacyPage page = FromSymbol(symbol, c.located);
        const LegacyRead read = ReadLegacy(page);
        ASSERT_EQ(read.results.size(), 1u) << c.name;
        EXPECT_TRUE(read.unrecognized.empty()) << c.name;
        const zxing::Result& r = *read.results[0];
        EXPECT_EQ(r.getText(), c.text) << c.name;
        EXPECT_EQ(r.getBarcodeFormat(), c.format) << c.name;
        EXPECT_EQ(r.getLocalizationMethod(), "LegacyResult") << c.name;
        EXPECT_LE(CornerError(r, *page.zone), 2.0) << c.name;
        // The result must be reachable in both ways, through the list and through the zone's unit.
        EXPECT_EQ(read.zoneUnit->decodeResult, read.results[0]) << c.name;
    }
}

// Guards against state carried over between zones: a QR and a DataMatrix stand side by side on one
// page, and the same decoder reads them in turn, each with its own formats and geometry.
TEST(LegacyRoad, OneDecoderReadsEachZoneOfAPage)
{
    const samplingtest::SymbolImage qr = samplingtest::MakeQrencode("FIRST ZONE", 2, 'M', 6, false, Turned(0));
    const samplingtest::SymbolImage dm = samplingtest::MakeZint("SECOND ZONE", "-b 71 --vers=6", 6, Turned(0));
    ASSERT_TRUE(qr.ok() && dm.ok());
    const cv::Mat& a = qr.grey->GetMat();
    const cv::Mat& b = dm.grey->GetMat();
    // As wide as both symbols together and as high as the taller one. The white background fills
    // what is left under the shorter one.
    cv::Mat page(std::max(a.rows, b.rows), a.cols + b.cols, CV_8UC1, cv::Scalar(255));
    a.copyTo(page(cv::Rect(0, 0, a.cols, a.rows)));
    b.copyTo(page(cv::Rect(a.cols, 0, b.cols, b.rows)));
    VTRef<KJQ_CodeArea> first = FromSymbol(qr, LBF_QR_CODE).zone;
    VTRef<KJQ_CodeArea> second = FromSymbol(dm, LBF_DATAMATRIX).zone;
    // The second zone was made for its own page, so its corners move right by the width of the
    // first. With a first page 200 wide, a corner at x = 30 would go to 230.
    VTPoint_<int> v[4];
    second->GetVertices(v, 4);
    for (VTPoint_<int>& p : v)
        p.x += a.cols;
    second->SetVertices(v);
    // Both zones still carry the size of their single pages; on the joined page they need its full
    // width and height.
    for (VTRef<KJQ_CodeArea> zone : {first, second}) {
        zone->imageWidth = page.cols;
        zone->imageHeight = page.rows;
    }
    const std::vector<LegacyRead> reads = ReadLegacy(MakeRef<VTMatrix>(page), {first, second});
    ASSERT_EQ(reads.size(), 2u);
    const char* texts[] = {"FIRST ZONE", "SECOND ZONE"};
    for (std::size_t k = 0; k < 2; ++k) {
        ASSERT_EQ(reads[k].results.size(), 1u) << k;
        EXPECT_EQ(reads[k].results[0]->getText(), texts[k]);
    }
}

// Each attempt kind maps its points back through its own matrix: the
// crop's with the scale-up's, the equalized image's enlargement.
TEST(LegacyRoad, EachDeblurModeGivesThePageCorners)
{
    samplingtest::Degradation d = Turned(20, 0.06);
    const samplingtest::SymbolImage qr = samplingtest::MakeQrencode("EVERY MODE", 3, 'M', 6, false, d);
    ASSERT_TRUE(qr.ok());
    const LegacyPage page = FromSymbol(qr, LBF_QR_CODE);
    for (DeblurMode mode :
         {DM_DIRECT_BINARIZATION, DM_THRESHOLD_BINARIZATION, DM_SMOOTHING, DM_GRAY_EQUALIZATION, DM_SHARPENING}) {
        // Each run gets a copy, since reading can write into the zone. The corners are then
        // compared with the untouched original.
        VTRef<KJQ_CodeArea> zone = page.zone->Clone();
        const LegacyRead read = ReadLegacy(page.grey, {zone}, {}, {DeblurModeStruct(mode)}).front();
        ASSERT_EQ(read.results.size(), 1u) << mode;
        EXPECT_EQ(read.results[0]->getText(), "EVERY MODE") << mode;
        // Truncated to whole pixels on the way back: half a pixel over 2.
        EXPECT_LE(CornerError(*read.results[0], *page.zone), 2.5) << mode;
    }
}

// Provides the scratch directory in which the pages are drawn.
class LegacyZintPages : public symboltools::ScratchDirTest {};

TEST_F(LegacyZintPages, LinearAndStackedPagesReadTheirText)
{
    struct Case {
        const char* name;
        lineartest::Symbol symbol;
        // A reference into the shared table of conditions, which outlives the cases.
        const lineartest::Condition& condition;
        int located;
        // The text expected back, which can differ from the data drawn. EAN-13 is drawn from 12
        // digits and read with its check digit: for 590123412345 the weighted sum is 17 + 3 * 22 =
        // 83, so 7 is appended to reach 90.
        const char* text;
    };
    const lineartest::Condition& upright = lineartest::kConditions[0];
    const lineartest::Condition& turned = lineartest::kConditions[2];
    const lineartest::Condition& upsideDown = lineartest::kConditions[4];
    const lineartest::Condition& warped = lineartest::kConditions[5];
    const lineartest::Condition& noisy = lineartest::kConditions[7];
    const Case cases[] = {
        {"Code 128", {20, "Legacy 128", BF_CODE_128}, upright, LBF_ONED, "Legacy 128"},
        {"Code 128 turned 30", {20, "Legacy 128", BF_CODE_128}, turned, LBF_ONED, "Legacy 128"},
        {"Code 128 warped", {20, "Legacy 128", BF_CODE_128}, warped, LBF_ONED, "Legacy 128"},
        {"EAN-13", {13, "590123412345", BF_EAN_13}, upright, LBF_ONED, "5901234123457"},
        {"EAN-13 upside down", {13, "590123412345", BF_EAN_13}, upsideDown, LBF_ONED, "5901234123457"},
        {"EAN-13 noisy", {13, "590123412345", BF_EAN_13}, noisy, LBF_ONED, "5901234123457"},
        {"PDF417 turned 180", {55, "LEGACY PDF417 UPSIDE DOWN", BF_PDF417, "--cols=4"}, upsideDown, LBF_PDF417,
         "LEGACY PDF417 UPSIDE DOWN"},
    };
    for (const Case& c : cases) {
        lineartest::Page page = lineartest::MakePage(m_dir, c.symbol, c.condition);
        ASSERT_TRUE(page.grey && page.zone) << c.name;
        page.zone->formatContainer.locatedType = c.located;
        // Left below the trusted score: the zone is re-judged on its crop.
        page.zone->oneDInfo.score = 0;
        // The braces build a LegacyPage, which selects the one-zone overload.
        const LegacyRead read = ReadLegacy({page.grey, page.zone});
        ASSERT_EQ(read.results.size(), 1u) << c.name;
        const zxing::Result& r = *read.results[0];
        EXPECT_EQ(r.getText(), c.text) << c.name;
        // Formats are bit masks, so sharing a bit with the drawn symbology is enough here;
        // equality is not asked for.
        EXPECT_NE(r.getBarcodeFormat() & c.symbol.format, 0u) << c.name;
        // The points come back truncated to whole pixels: half a pixel
        // more than on the untruncated pages.
        if (c.located == LBF_PDF417) {
            EXPECT_LE(CornerError(r, *page.zone), 2.5) << c.name;
        }
    }
}

// The skip mode is the control: the same covered symbol must stay unread without complementing,
// which shows that the read in the general mode is owed to the completed finder and not to error
// correction alone.
TEST(LegacyRoad, QRWithACoveredFinderReadsUnderComplementing)
{
    qrcomplementtest::QRPage qr = qrcomplementtest::MakeQR(2);
    ASSERT_FALSE(qr.page.empty());
    qrcomplementtest::Cover(qr, 1);
    struct Case {
        BarcodeComplementMode mode;
        bool reads;
    };
    for (const Case& c : {Case{BCM_SKIP, false}, Case{BCM_GENERAL, true}}) {
        LegacyPage page;
        // Each mode works on its own copy of the covered page, so the first run cannot change the
        // pixels of the second.
        page.grey = MakeRef<VTMatrix>(qr.page.clone());
        page.zone = qrcomplementtest::ZoneOn(qr, {0, 3});
        page.zone->angle = 0;
        const LegacyRead read = ReadLegacy(page, {BarcodeComplementModeStruct(c.mode)});
        EXPECT_EQ(read.results.size(), c.reads ? 1u : 0u) << c.mode;
        // The count above is a non-fatal check, so the list is tested again before its first
        // element is used.
        if (c.reads && !read.results.empty()) {
            EXPECT_EQ(read.results[0]->getText(), qr.text);
            // The completed finder is written back into the zone.
            EXPECT_EQ(page.zone->qrFinderPatterns[1].score, 100);
        }
    }
}

// Stands in for the four-state decoder: the states as digits.
VTRef<zxing::Result> StatesAsText(VTContourImg*, KJQ_CodeArea*, CImageParameters*, const std::vector<int>& states)
{
    std::string text;
    for (int s : states)
        text += static_cast<char>('0' + s);
    return MakeRef<zxing::Result>(text, zxing::Result::Bytes(), zxing::Result::Bytes(), zxing::Result::Points(),
                                  BF_RM4SCC, 2);
}

// The page is noise, so the expected text can come from the zone's bar states and from nowhere
// else. Without a bound hook the zone ends silently: no result, and no unrecognized one either.
TEST(LegacyRoad, PostalZoneWithKnownBarStatesIsDecodedFromThem)
{
    // The hooks are global to the process. This is a copy by value, written back at the end so
    // that later tests see the earlier setting.
    const DecodeDriverHooks saved = GetDecodeDriverHooks();
    for (bool bound : {false, true}) {
        GetDecodeDriverHooks().decodePostalBarStates = bound ? &StatesAsText : nullptr;
        LegacyPage page;
        page.grey = NoiseImage(300, 100);
        page.zone = BoxZone(LBF_POSTALCODE, 20, 20, 260, 40);
        page.zone->postalCodeCharacter = 2;
        page.zone->postalBarStates = {0, 1, 2, 3, 3, 2};
        const LegacyRead read = ReadLegacy(page);
        EXPECT_TRUE(read.unrecognized.empty()) << bound;
        if (!bound) {
            EXPECT_TRUE(read.results.empty());
            continue;
        }
        ASSERT_EQ(read.results.size(), 1u);
        EXPECT_EQ(read.results[0]->getText(), "012332");
        EXPECT_EQ(read.zoneUnit->decodeResult, read.results[0]);
    }
    GetDecodeDriverHooks() = saved;
}

// A zone that goes through the whole chain without a read must be reported once, not once per
// attempt or mode. Its unit must stay without a decode result, so that callers do not take the
// report for a read.
TEST(LegacyRoad, UnreadableZoneGivesExactlyOneUnrecognizedResult)
{
    LegacyPage page;
    page.grey = NoiseImage(400, 400);
    page.zone = BoxZone(LBF_QR_CODE, 100, 100, 180, 180);
    page.zone->imageWidth = page.zone->imageHeight = 400;
    page.zone->moduleSize = 6;
    page.zone->angle = 0;
    // Set to a distinctive value because the score has to come back as the confidence of the
    // unrecognized result.
    page.zone->formatContainer.SetFormatScore(LBF_QR_CODE, 33);
    const LegacyRead read = ReadLegacy(page);
    EXPECT_TRUE(read.results.empty());
    ASSERT_EQ(read.unrecognized.size(), 1u);
    EXPECT_TRUE(read.unrecognized[0]->getIsUnrecognized());
    EXPECT_EQ(read.unrecognized[0]->getConfScore(), 33);
    EXPECT_FALSE(read.zoneUnit->decodeResult);
}

// The verdict of the fake locator for the current case. It is a global because the locator is
// created through a plain function pointer, which leaves no way to hand it a value per case.
bool g_blockVerdict = true;
// Replaces the look at the pixels by a fixed answer, so the test covers what the decoder does with
// the verdict and not how the verdict is found.
class FakeOneDLocator : public KJQ1DContourLocator {
public:
    // The common base is a virtual one, so the most derived class has to initialise it itself,
    // besides its direct base.
    explicit FakeOneDLocator(VTContourImg* contours)
        : KJQBarcodeZoneLocatorBase(contours), KJQ1DContourLocator(contours)
    {
    }
    bool RejudgeOneDCodeBlock(int) override { return g_blockVerdict; }
};
VTRef<KJQ1DContourLocator> MakeFakeOneDLocator(VTContourImg* contours, int)
{
    return MakeRef<FakeOneDLocator>(contours);
}

// Linear zones below the trusted score go on only when their crop still
// looks like bars, or when a kind they may also be is left.
TEST(LegacyRoad, DoubtfulLinearZonesAreReJudged)
{
    struct Case {
        const char* name;
        int type;
        int score;
        bool confirmed;
        bool looksLikeBars;
        int dataBarRowHeight;
        // Observed from outside: a zone that goes on ends as one unrecognized result, one that is
        // stopped leaves both lists empty.
        bool goesOn;
        // The located type as the read leaves it in the zone; 0 means that no kind remains.
        int typeAfter;
    };
    const Case cases[] = {
        {"trusted score", LBF_ONED, 75, false, false, -1, true, LBF_ONED},
        {"unconfirmed", LBF_ONED, 74, false, true, -1, false, LBF_ONED},
        {"confirmed, bars", LBF_ONED, 74, true, true, -1, true, LBF_ONED},
        {"confirmed, no bars", LBF_ONED, 74, true, false, -1, false, 0},
        {"no bars, DataBar left", LBF_ONED | LBF_GS1_DATABAR, 74, true, false, -1, true, LBF_GS1_DATABAR},
        {"DataBar rows reach the limit", LBF_GS1_DATABAR, 74, true, false, 50, false, LBF_GS1_DATABAR},
        {"DataBar rows below the limit", LBF_GS1_DATABAR, 74, true, false, 51, false, 0},
    };
    // The factory is shared by the whole process and must be in place before a decoder asks for a
    // locator. It is reset after the loop so that later tests do not get the fake.
    KJQ1DContourLocator::SetFactory(&MakeFakeOneDLocator);
    cv::Mat bars(200, 400, CV_8UC1, cv::Scalar(255));
    // Bars 3 wide with gaps of 3, matching the module size of 3 set below. The strict regularity
    // gives the page the look of a barcode with nothing in it to decode.
    for (int x = 60; x < 340; x += 6)
        cv::rectangle(bars, cv::Rect(x, 60, 3, 80), cv::Scalar(0), cv::FILLED);
    for (const Case& c : cases) {
        // Has to be set before the read, since the fake returns it while the zone is being judged.
        g_blockVerdict = c.looksLikeBars;
        LegacyPage page;
        page.grey = MakeRef<VTMatrix>(bars);
        // 100 high: a quarter of the two sides across the bars is 50.
        page.zone = BoxZone(c.type, 50, 50, 300, 100);
        page.zone->imageWidth = 400;
        page.zone->imageHeight = 200;
        page.zone->moduleSize = 3;
        page.zone->angle = 0;
        // The score field is 8 bits wide and signed; 74 and 75 fit without loss.
        page.zone->oneDInfo.score = static_cast<std::int8_t>(c.score);
        page.zone->oneDInfo.flag1 = c.confirmed;
        page.zone->dataBarInfo.rowHeight = c.dataBarRowHeight;
        const LegacyRead read = ReadLegacy(page);
        // Bars without a symbology: a zone that went on is unrecognized.
        EXPECT_TRUE(read.results.empty()) << c.name;
        EXPECT_EQ(read.unrecognized.size(), c.goesOn ? 1u : 0u) << c.name;
        EXPECT_EQ(page.zone->formatContainer.locatedType, c.typeAfter) << c.name;
    }
    KJQ1DContourLocator::SetFactory(nullptr);
}


// Draws the pages for the re-judging test. The scratch directory holds a single image file, which
// each call overwrites.
class MicroPdf417Rejudge : public symboltools::ScratchDirTest {
protected:
    // A zint symbol at pixels a module with a quiet border; its box on the
    // page, null when zint or the image fails.
    VTRef<VTMatrix> Page(const std::string& options, const std::string& data, int pixels, cv::Rect& box)
    {
        const std::string file = m_dir + "/symbol.png";
        // Text returned by the run counts as a failure. Zint draws a module 2 pixels wide at scale
        // 1, so the scale is half the wanted size: 3 pixels need 1.5. Its own white space is set
        // to 0, so the image edge is the symbol edge.
        if (!symboltools::run("zint " + options + " --notext --whitesp=0 --vwhitesp=0 --scale=" +
                              std::to_string(pixels / 2.0) + " -o " + symboltools::shellQuote(file) + " -d " +
                              symboltools::shellQuote(data))
                 .empty())
            return VTRef<VTMatrix>();
        cv::Mat symbol = cv::imread(file, cv::IMREAD_GRAYSCALE);
        if (symbol.empty())
            return VTRef<VTMatrix>();
        // Twelve modules on each side: 36 pixels for modules of 3, 72 for modules of 6. The box
        // starts at this offset because the border shifts the symbol by as much.
        const int border = 12 * pixels;
        cv::Mat page;
        cv::copyMakeBorder(symbol, page, border, border, border, border, cv::BORDER_CONSTANT, cv::Scalar(255));
        box = cv::Rect(border, border, symbol.cols, symbol.rows);
        return MakeRef<VTMatrix>(page);
    }
};

// A zone taken for MicroPDF417 goes on only when its crop shows PDF417
// blocks: on the located binary image, or on the source image binarised
// afresh when the located image is halved and the module small.
TEST_F(MicroPdf417Rejudge, BlocksOfTheCropDecide)
{
    struct Case {
        const char* name;
        std::string options;
        std::string data;
        int pixels;  // a module on the source image
        // With 2, a module of 6 source pixels is 3 on the located image, the same size as in the
        // cases without reduction.
        int reduction;  // the located image's
        bool kept;
    };
    const Case cases[] = {
        {"MicroPDF417", "-b 84", "MICRO417", 3, 1, true},
        {"MicroPDF417 on a halved image", "-b 84", "MICRO417", 6, 2, true},
        {"Code 128", "-b 20 --height=12", "ABC-1234", 3, 1, false},
        {"Code 128 on a halved image", "-b 20 --height=12", "ABC-1234", 6, 2, false},
    };
    for (const Case& c : cases) {
        cv::Rect box;
        VTRef<VTMatrix> grey = Page(c.options, c.data, c.pixels, box);
        ASSERT_TRUE(grey) << c.name;
        // Shares its pixels with the source page at first. Resizing gives it a buffer of its own,
        // so the source keeps its full size.
        cv::Mat located = grey->GetMat();
        if (c.reduction > 1)
            cv::resize(located, located, cv::Size(), 1.0 / c.reduction, 1.0 / c.reduction, cv::INTER_AREA);
        cv::Mat binary;
        cv::threshold(located, binary, 128, 255, cv::THRESH_BINARY_INV);
        VTRef<VTContourImg> contour(new VTContourImg(MakeRef<VTMatrix>(binary)));
        // The source image stays at full resolution while the binary image may be halved; the
        // scaled grey image set next, with its reduction, links the two.
        contour->SetSrcImg(grey);
        if (c.reduction > 1)
            contour->SetScaledGrayImg(MakeRef<VTMatrix>(located), c.reduction);
        CImageParameters params;
        KJQBarcodeDecoder decoder(contour.get(), false, &params, "", "");
        // The box was measured on the source page and the zone lives on the located image, so it
        // is divided by the reduction: a left edge of 72 becomes 36 on the halved page.
        VTRef<KJQ_CodeArea> zone = BoxZone(LBF_MICRO_PDF417, box.x / c.reduction, box.y / c.reduction,
                                           box.width / c.reduction, box.height / c.reduction);
        // The size of the located image, not of the source, to match the zone's coordinates.
        zone->imageWidth = binary.cols;
        zone->imageHeight = binary.rows;
        // The cast comes before the division, so a module size that is not a whole number would
        // keep its fraction; here both reductions give 3.
        zone->moduleSize = static_cast<float>(c.pixels) / c.reduction;
        zone->angle = 0;
        VTRef<KJQCodeAreaUnit> unit = MakeRef<KJQCodeAreaUnit>(zone, 0);
        EXPECT_EQ(decoder.ReJudgeMicroPdf417Area(unit), c.kept) << c.name;
    }
}

}  // namespace
}  // namespace kjq
}  // namespace veltrosan
