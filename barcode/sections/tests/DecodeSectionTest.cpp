/*
 * Checks how zones of a page become decoded barcodes, from the choice between candidate readings
 * up to a whole section run. The first tests call the rules directly on made-up readings and need
 * no page. The later ones build image, cache, tree and processor with start(), execute a zone,
 * then look at the returned unit, the cache's regions and the driver's logs. The last group leaves
 * out the processor and runs one deblur unit on a zone. The driver keeps its logs and scripts
 * across start(), so tests that run several zones clear or measure them in between.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>
#include <vector>

#include "DecodeSectionBed.h"
#include "ostrune/ErrorCode.h"
#include "sections/BarcodeDecodeSectionProcesser.h"
#include "sections/KJQBarcodeFilterCondition.h"
#include "sections/ZoneFormatChecks.h"
#include "testsupport/ScratchDirTest.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using Candidates = std::vector<VTRef<KJQDecodeResultAndTransformMat>>;


// One made-up reading. The tables fill it by position and leave out trailing fields, so a new
// field belongs at the end, with a default.
struct Candidate {
    std::string text;
    std::uint64_t format;
    int confidence;
    int priority = 0;
    bool oneDDeblur = false;
    VT_Quad where = box(10, 10, 100, 50);
};

// Keeps the list's order, which matters because ties go to the earlier candidate. All elements
// share one blank image and get identity transforms, so their corners stay where the list puts
// them.
Candidates candidates(const std::vector<Candidate>& list)
{
    Candidates out;
    VTRef<VTMatrix> image = MakeRef<VTMatrix>(300, 300, CV_8UC1, 255, true);
    for (const Candidate& c : list) {
        VTRef<zxing::Result> result = reading(c.text, c.format, c.where, c.confidence);
        result->setResultPriority(c.priority);
        // This index is all that sets a deblurred linear reading apart from a plain one in these
        // tests.
        if (c.oneDDeblur)
            result->getOneDDetails().lastBarIndex = 3;
        VTRef<DecodeBarcodeObject> element = DecodeBarcodeObject::Create(image, result, 0);
        // The confidence is already on the zxing result through reading(); it is set on the
        // element too, so that both hold the same number.
        element->SetConfidence(c.confidence);
        out.push_back(MakeRef<KJQDecodeResultAndTransformMat>(element, VTTransform::GetIdentityMatrix()));
    }
    return out;
}

std::string chosen(std::vector<Candidate> list, int located = LBF_ONED)
{
    Candidates all = candidates(list);
    BarcodeFormatContainer container(located);
    VTRef<KJQDecodeResultAndTransformMat> best = BarcodeDecodeSectionProcesser::ChooseBestResult(all, container);
    return best ? best->result->GetTextStr() : std::string("<none>");
}

// The numbers sit right at each rule's limit. Halving turns the Industrial 2 of 5 reading's 90
// into 45, just under Code 39's 50. Three TRIO readings at 80 have to gain at least 2 to pass SOLO
// at 81, since a tie would go to SOLO as the earlier one. The same gain on 28 would give 30 and
// beat 29, so SOLO winning there shows that nothing was added.
TEST(ChooseBestResult, RulesBetweenCandidates)
{
    // For PDF417 the order of the checks counts: two equal readings at 99 could reach 100 or more
    // through their repeat, yet the single one at 100 wins from last place. Without repeats the
    // priority outranks confidence, so priority 1 at confidence 20 beats priority 3 at 95.
    struct Case {
        const char* name;
        std::vector<Candidate> list;
        int located;
        std::string best;
    } const cases[] = {
        {"the most confident", {{"A", BF_CODE_128, 60}, {"B", BF_CODE_128, 80}}, LBF_ONED, "B"},
        {"Industrial 2 of 5 beside Code 39 is halved",
         {{"12345", BF_INDUSTRIAL_25, 90}, {"ABCDE", BF_CODE_39, 50}}, LBF_ONED, "ABCDE"},
        {"short Industrial 2 of 5 goes", {{"123", BF_INDUSTRIAL_25, 90}, {"X", BF_CODE_128, 40}}, LBF_ONED, "X"},
        {"equal texts gain one each",
         {{"SOLO", BF_CODE_128, 81}, {"TRIO", BF_CODE_128, 80}, {"TRIO", BF_CODE_39, 80}, {"TRIO", BF_CODE_39, 80}},
         LBF_ONED, "TRIO"},
        {"repeats under 30 gain nothing",
         {{"SOLO", BF_CODE_128, 29}, {"TRIO", BF_CODE_128, 28}, {"TRIO", BF_CODE_39, 28}, {"TRIO", BF_CODE_39, 28}},
         LBF_ONED, "SOLO"},
        {"a deblurred linear result needs 10 more",
         {{"PLAIN", BF_CODE_128, 60}, {"DEBLUR", BF_CODE_128, 69, 0, true}}, LBF_ONED, "PLAIN"},
        {"a deblurred linear result 10 over wins",
         {{"PLAIN", BF_CODE_128, 60}, {"DEBLUR", BF_CODE_128, 70, 0, true}}, LBF_ONED, "DEBLUR"},
        {"a certain PDF417 wins before repeats count",
         {{"R", BF_PDF417, 99}, {"R", BF_PDF417, 99}, {"C", BF_PDF417, 100}}, LBF_PDF417, "C"},
        {"PDF417 zone without repeats: smallest priority",
         {{"HIGH", BF_PDF417, 95, 3}, {"LOW", BF_PDF417, 20, 1}, {"MID", BF_PDF417, 50, 2}}, LBF_PDF417, "LOW"},
        {"equal sums keep their order", {{"FIRST", BF_CODE_128, 70}, {"SECOND", BF_CODE_39, 70}}, LBF_ONED, "FIRST"},
        {"nothing", {}, LBF_ONED, "<none>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.best, chosen(c.list, c.located)) << c.name;
}

// The add-on stands 10 pixels right of the main symbol at the same height. The joined reading
// takes its text from both with a '-' between, its bytes from both without the '-', and its format
// from the add-on.
TEST(ChooseBestResult, EanJoinsItsAddOn)
{
    for (const std::string addOn : {"12", "12345"}) {
        Candidate main{"5901234123457", BF_EAN_13, 90};
        main.where = box(10, 10, 100, 50);
        Candidate extra{addOn, addOn.size() == 2 ? BF_TWO_DIGIT_ADD_ON : BF_FIVE_DIGIT_ADD_ON, 80};
        extra.where = box(120, 10, 20, 50);
        Candidates all = candidates({main, extra});
        BarcodeFormatContainer container(LBF_ONED);
        VTRef<KJQDecodeResultAndTransformMat> best = BarcodeDecodeSectionProcesser::ChooseBestResult(all, container);
        ASSERT_TRUE(best);
        const DecodeBarcodeObject& joined = *best->result;
        EXPECT_EQ("5901234123457-" + addOn, joined.GetTextStr());
        EXPECT_EQ(std::string("5901234123457") + addOn,
                  std::string(reinterpret_cast<const char*>(joined.GetBytes()), joined.GetBytesLength()));
        EXPECT_EQ(addOn.size() == 2 ? BF_TWO_DIGIT_ADD_ON : BF_FIVE_DIGIT_ADD_ON, joined.GetFormat());
        // The right edge moved over the add-on.
        EXPECT_EQ(140, joined.GetVertex(1).x);
        // Corners run clockwise from the top left, so 1 and 2 are the right side. The add-on spans
        // 120 to 140, which moves that side from 110 to 140 while corner 0 stays at 10.
        EXPECT_EQ(140, joined.GetVertex(2).x);
        EXPECT_EQ(10, joined.GetVertex(0).x);
        // Joined once only: a text with '-' is taken as it is.
        Candidates again = candidates({{"5901234123457-12", BF_EAN_13, 90}, {"12", BF_TWO_DIGIT_ADD_ON, 95}});
        // The loose add-on is more confident, 95 against 90, and still neither wins nor gets
        // appended a second time.
        EXPECT_EQ("5901234123457-12", BarcodeDecodeSectionProcesser::ChooseBestResult(again, container)->result->GetTextStr());
    }
}

// The decoded region spans 110 by 100 from the origin. A zone at (40, 40) of size 20 has its
// centre at (50, 50), well inside; one at (100, 40) has it at (110, 50), exactly on the right
// edge, and stays visible. Lone add-ons and the two-track pharmacode hide nothing even when the
// centre is inside.
TEST(DecodedRegions, HideZonesCentredStrictlyInside)
{
    struct Case {
        const char* name;
        std::string text;
        std::uint64_t format;
        VT_Quad zone;
        bool hidden;
        int confidence = 90;
    } const cases[] = {
        {"centred inside", "QR", BF_QR_CODE, box(40, 40, 20, 20), true},
        {"centred on the edge", "QR", BF_QR_CODE, box(100, 40, 20, 20), false},
        {"outside", "QR", BF_QR_CODE, box(200, 200, 20, 20), false},
        {"two-digit add-on", "12", BF_TWO_DIGIT_ADD_ON, box(40, 40, 20, 20), false},
        {"five-digit add-on", "12345", BF_FIVE_DIGIT_ADD_ON, box(40, 40, 20, 20), false},
        {"EAN joined with its add-on", "5901234123457-12", BF_TWO_DIGIT_ADD_ON, box(40, 40, 20, 20), true},
        {"pharmacode", "1234", BF_PHARMACODE_TWO_TRACK, box(40, 40, 20, 20), false},
        // A read the task drops under its floor leaves the zone to other modes.
        {"at the reporting floor", "QR", BF_QR_CODE, box(40, 40, 20, 20), true, 30},
        {"under the reporting floor", "QR", BF_QR_CODE, box(40, 40, 20, 20), false, 29},
    };
    for (const Case& c : cases) {
        Candidates decoded = candidates({{c.text, c.format, c.confidence, 0, false, box(0, 0, 110, 100)}});
        EXPECT_EQ(c.hidden, BarcodeDecodeSectionProcesser::IsDuplicatedBarcodeRegion(decoded[0]->result.get(), &c.zone))
            << c.name;
    }
}

// A zone is hidden exactly when its centre lies inside the decoded region,
// as the region's own relation test tells, whatever the region's shape.
TEST(DecodedRegions, HideZonesWhoseCentreTheRegionHolds)
{
    struct Shape {
        const char* name;
        std::array<VTPoint_<int>, 4> corners;
        // Pushes edge 1 outwards after the corners are set, to tell a test on the edges' lines
        // from one on the stored corners.
        bool rightEdgeMoved;
    } const shapes[] = {
        {"box", {{{10, 10}, {110, 10}, {110, 60}, {10, 60}}}, false},
        {"slanted", {{{30, 5}, {115, 40}, {80, 120}, {0, 70}}}, false},
        {"crossed", {{{10, 10}, {110, 60}, {110, 10}, {10, 60}}}, false},
        // Its edges have no length: every point is inside.
        {"one point", {{{50, 50}, {50, 50}, {50, 50}, {50, 50}}}, false},
        // The edge's line lies 20 beyond the corners.
        {"right edge moved out", {{{10, 10}, {110, 10}, {110, 60}, {10, 60}}}, true},
    };
    for (const Shape& shape : shapes) {
        Candidates decoded = candidates({{"QR", BF_QR_CODE, 90}});
        VTRegionObject* region = decoded[0]->result.get();
        // A reference to the region's own quad, so that the changes below are seen by the hiding
        // test as well.
        VT_Quad& place = region->GetRegionQuad();
        place.SetVertices(shape.corners.data());
        if (shape.rightEdgeMoved)
            place.TranslateEdge(VQEI_EDGE_1, VQETD_OUTWARD, 20);
        // The grid runs past the shapes on the sides and hits many of their corners and edges
        // exactly, as with 10, 60 and 110, where strict and non-strict tests differ.
        for (int y = -10; y <= 140; y += 5) {
            for (int x = -10; x <= 140; x += 5) {
                // Two pixels wide around (x, y), so the zone's centre falls on the grid point
                // without rounding.
                const VT_Quad zone = box(x - 1, y - 1, 2, 2);
                // The expected value comes from the quad itself, so the test demands that both
                // agree and needs no table of points for odd shapes.
                const bool inside = place.CalcPointPositionRelation(VTPoint_<int>(x, y), 1) == VT_Quad::kPositionInside;
                EXPECT_EQ(inside, BarcodeDecodeSectionProcesser::IsDuplicatedBarcodeRegion(region, &zone))
                    << shape.name << " at " << x << ", " << y;
            }
        }
    }
    // Beyond the corners, inside the moved edge.
    Candidates decoded = candidates({{"QR", BF_QR_CODE, 90}});
    decoded[0]->result->GetRegionQuad().TranslateEdge(VQEI_EDGE_1, VQETD_OUTWARD, 20);
    // Its centre is (120, 35): beyond the corner at x = 110 but short of the moved edge at 130.
    // The next zone's centre, at x = 140, lies past both.
    const VT_Quad zone = box(119, 34, 2, 2);
    EXPECT_TRUE(BarcodeDecodeSectionProcesser::IsDuplicatedBarcodeRegion(decoded[0]->result.get(), &zone));
    const VT_Quad far = box(139, 34, 2, 2);
    EXPECT_FALSE(BarcodeDecodeSectionProcesser::IsDuplicatedBarcodeRegion(decoded[0]->result.get(), &far));
}

TEST(BarcodeFilterCondition, InvalidPatternsAndLongTextsNeverThrow)
{
    VTLX_BarcodeFilteringConditionStruct condition;
    condition.barcodeFormats.formats = BF_PDF417;
    KJQBarcodeFilterCondition pdf417Only(&condition);
    Candidates qr = candidates({{"123", BF_QR_CODE, 90}});
    EXPECT_FALSE(pdf417Only.IsMatchFilterCondition(qr[0]->result.get()));

    condition.barcodeFormats.formats = BF_QR_CODE;
    // The group is never closed, so this is not a valid expression. The filter has to answer no
    // match for it, without an exception.
    condition.barcodeTextRegExPattern = "([0-9]+";
    KJQBarcodeFilterCondition invalid(&condition);
    EXPECT_FALSE(invalid.IsMatchFilterCondition(qr[0]->result.get()));

    // A full QR code of digits on a thread with a small stack.
    const std::string digits(7089, '7');
    Candidates longText = candidates({{digits, BF_QR_CODE, 90}});
    // The second pattern repeats a group of alternatives, so a matcher that recursed for each
    // character would go thousands of calls deep on this text.
    for (const char* pattern : {"[0-9]+", "(0|1|2|3|4|5|6|7|8|9)*"}) {
        condition.barcodeTextRegExPattern = pattern;
        KJQBarcodeFilterCondition filter(&condition);
        bool matched = false;
        // An exception leaving the thread's function would end the whole test program through
        // std::terminate, not just fail this test.
        std::thread worker([&] { matched = filter.IsMatchFilterCondition(longText[0]->result.get()); });
        // The join has to come before matched is read: it orders the write before the read and
        // keeps the captured locals alive while the worker uses them.
        worker.join();
        EXPECT_TRUE(matched) << pattern;
    }
}

// The bed in a scratch directory.
class DecodeSection : public symboltools::ScratchDirTest, public DecodeSectionBed {
protected:
    // Hides the bed's version and supplies the scratch directory.
    VT_Quad placeQr(const std::string& text, int x, int y)
    {
        const VT_Quad where = DecodeSectionBed::placeQr(m_dir, text, x, y);
        // A version 1 symbol has 21 modules a side, and at 4 pixels each that makes 84. A failed
        // qrencode run gives an empty box, which is reported here, though the test goes on.
        EXPECT_EQ(84, where.GetVertex(2).x - where.GetVertex(0).x);
        return where;
    }
    // ASSERT_TRUE needs a function returning void, hence this wrapper around the bed's bool. A
    // failure returns from the wrapper alone; the calling test carries on.
    void start(int timeoutTicks = 100000) { ASSERT_TRUE(DecodeSectionBed::start(timeoutTicks)); }
};

// The symbol covers x from 100 to 184 and y from 80 to 164. The first zone decodes it and leaves a
// region behind, against which the later zones are then tested.
TEST_F(DecodeSection, AZoneDecodesAndHidesTheZonesCentredInsideIt)
{
    const VT_Quad symbol = placeQr("DEC37", 100, 80);
    start();
    VTRef<LocalizedBarcodeObject> first = zone(symbol);
    VTRef<SectionResultUnitBase> unit;
    ASSERT_EQ(EC_OK, execute(first, unit));
    ASSERT_TRUE(unit);
    auto* decoded = dynamic_cast<BarcodeDecodeResultUnit*>(unit.get());
    ASSERT_NE(nullptr, decoded);
    ASSERT_EQ(1, decoded->GetCount());
    EXPECT_STREQ("DEC37", decoded->GetDecodedBarcode(0)->GetText());
    EXPECT_EQ(IRUT_DECODED_BARCODES, decoded->GetType());
    EXPECT_EQ(1u, cache->GetRegionManager().GetCertainTypeRegions(ROET_DECODED_BARCODE).size());
    EXPECT_EQ(1u, output.sectionRegions[ST_BARCODE_DECODING].size());
    ASSERT_TRUE(first->GetDecodeResult());
    // The corner is back in page coordinates, although the driver reads a crop of the page.
    EXPECT_EQ(100, first->GetDecodeResult()->GetVertex(0).x);
    EXPECT_EQ(std::vector<int>{100}, driver.stopWords);

    struct Case {
        const char* name;
        VT_Quad quad;
        bool sameCode;
        bool tried;
    } const cases[] = {
        {"centred inside", box(120, 100, 20, 20), false, false},
        {"centred on its edge", box(174, 100, 20, 20), false, true},
        {"derived from the same code", box(120, 100, 20, 20), true, true},
    };
    for (const Case& c : cases) {
        // The driver logs one entry per batch, so a log that has grown means the zone was tried,
        // whether or not it gave a reading.
        const std::size_t before = driver.batchSizes.size();
        VTRef<LocalizedBarcodeObject> other = zone(c.quad);
        // Same quad as the first case, which is skipped. Sharing the decoded region's hash id is
        // what lets this one through.
        if (c.sameCode)
            other->SetSameCodeRegionHashId(first->GetDecodeResult()->GetRegionHashId());
        VTRef<SectionResultUnitBase> otherUnit;
        EXPECT_EQ(EC_OK, execute(other, otherUnit)) << c.name;
        ASSERT_TRUE(otherUnit) << c.name;
        EXPECT_EQ(c.tried, driver.batchSizes.size() > before) << c.name;
    }
    // Every zone reached the receivers, skipped ones with an empty unit.
    EXPECT_EQ((std::vector<int>{1, 0, 0, 0}), receiver.counts);
}

// A PDF417 zone read by the detector and scanning decoder: by one chain,
// and by a second one after the first read something weak, which as the
// earliest attempt would win in a PDF417 zone were the certain reading not
// taken first.
TEST_F(DecodeSection, APdf417ZoneReadsItsSymbolAndACertainReadingWins)
{
    const std::string text = "PDF417 zone 0123456789";
    struct Case {
        const char* name;
        bool weakFirst;
    } const cases[] = {{"one chain", false}, {"after a weak reading", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases use the same fixture, so the page and its binary image are wiped and painted
        // again before start() builds the image objects from them.
        page.setTo(255);
        binary.setTo(0);
        const VT_Quad symbol = placePdf417(m_dir, text, 120, 150);
        // A failed zint run or a symbol that does not fit gives an empty box, and then there is
        // nothing to decode.
        ASSERT_GT(symbol.GetVertex(2).x, symbol.GetVertex(0).x);
        start();
        if (c.weakFirst) {
            std::vector<DeblurModeStruct> second = {DeblurModeStruct(DM_SMOOTHING)};
            // Added after start(), because start() builds a new tree. With scaleUp as its parent
            // the new node is a second chain beside the first.
            ASSERT_NE(nullptr, PushNewNode(tree.get(), new PN_DeblurModes(tree.get(), scaleUp, 9, second, nullptr,
                                                                          ~0ULL, 1, 0)));
            // The driver hands out scripted results first and reads the image once they run out.
            // So the first attempt gets WEAK at 25 and the next one really decodes the symbol.
            driver.scripted = {reading("WEAK", BF_PDF417, symbol, 25)};
        }
        driver.attemptFormats = {BF_PDF417};
        VTRef<LocalizedBarcodeObject> z = zone(symbol);
        // zone() presets a QR class with 4 pixels a module; the PDF417 symbol is drawn with 2.
        z->formatContainer.locatedType = LBF_PDF417;
        z->moduleSize = 2.0f;
        VTRef<SectionResultUnitBase> unit;
        ASSERT_EQ(EC_OK, execute(z, unit));
        auto* decoded = dynamic_cast<BarcodeDecodeResultUnit*>(unit.get());
        ASSERT_NE(nullptr, decoded);
        ASSERT_EQ(1, decoded->GetCount());
        EXPECT_EQ(text, std::string(decoded->GetDecodedBarcode(0)->GetText()));
        // One region even after two readings: the weak one that lost is not stored.
        EXPECT_EQ(1u, cache->GetRegionManager().GetCertainTypeRegions(ROET_DECODED_BARCODE).size());
        // The reading lies on the symbol's bars.
        ASSERT_TRUE(z->GetDecodeResult());
        // The detector's corners need not match the pasted box to the pixel, so 4 pixels, two
        // modules, are allowed.
        EXPECT_NEAR(symbol.GetVertex(0).x, z->GetDecodeResult()->GetVertex(0).x, 4);
        EXPECT_NEAR(symbol.GetVertex(2).y, z->GetDecodeResult()->GetVertex(2).y, 4);
    }
}

// Three ways to end early: no parameter tree, a stop callback that says stop, and no phase cache
// for the image. The return codes differ, but the caller gets a unit each time.
TEST_F(DecodeSection, FailuresStillHandBackAUnit)
{
    placeQr("DEC37", 100, 80);
    start();
    VTRef<SectionResultUnitBase> unit;
    VTRef<VTSectionProcessorBase> noTree = CreateBarcodeDecodeSectionProcessor(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(EC_PARAMETER_VALUE_INVALID,
              noTree->ExecuteSection(VTRef<VTRegionObject>(zone(box(100, 80, 84, 84)).get()), unit, &output, true));
    EXPECT_TRUE(unit);

    // Once the task has what it expects, zones are no longer decoded.
    stop = [](SectionOutputStruct*, VT_TaskSettingBase*) { return true; };
    // The callback is handed over at creation, so a new processor is made to carry the new one.
    processor = CreateBarcodeDecodeSectionProcessor(nullptr, tree.get(), nullptr, stop);
    // Emptied so that the check below proves this run filled it, not the one before.
    unit.reset();
    EXPECT_EQ(EC_OK, execute(zone(box(100, 80, 84, 84)), unit));
    ASSERT_TRUE(unit);
    // The log has been empty since the test began, so neither run so far reached the driver.
    EXPECT_TRUE(driver.batchSizes.empty());

    // Comes last, since nothing after it could decode without the cache.
    dropCache();
    unit.reset();
    EXPECT_EQ(EC_UNKNOWN, execute(zone(box(100, 80, 84, 84)), unit));
    EXPECT_TRUE(unit);
}

// The same timeout shows differently at two levels: DecodeCodeArea returns it, while
// ExecuteSection returns EC_OK with an empty unit. A caller of the section finds the error on the
// source image.
TEST_F(DecodeSection, ATimedOutImageEndsTheZoneWithItsError)
{
    placeQr("DEC37", 100, 80);
    // A negative tick count makes the image count as timed out from the start.
    start(-1);
    VTRef<SectionResultUnitBase> unit;
    VTRef<LocalizedBarcodeObject> z = zone(box(100, 80, 84, 84));
    auto* decodeSection = dynamic_cast<BarcodeDecodeSectionProcesser*>(processor.get());
    VTRef<KJQDecodeResultAndTransformMat> best;
    EXPECT_EQ(EC_TIMEOUT, decodeSection->DecodeCodeArea(z, best, true));
    EXPECT_FALSE(best);
    EXPECT_EQ(EC_TIMEOUT, source->GetErrorCode());
    EXPECT_EQ(EC_OK, execute(z, unit));
    EXPECT_EQ(0, dynamic_cast<BarcodeDecodeResultUnit*>(unit.get())->GetCount());
    EXPECT_TRUE(driver.batchSizes.empty());
}

// At 70 the reading from the rows settles the zone at once. At 50 it does not, and it is not kept
// as a fallback either: the second chain runs, finds nothing, and no barcode is reported.
TEST_F(DecodeSection, FastScanZonesStopAtASureFirstReading)
{
    for (int confidence : {70, 50}) {
        start();
        // A second chain; the fast-scan rows are read by the first only.
        std::vector<DeblurModeStruct> second = {DeblurModeStruct(DM_SMOOTHING)};
        ASSERT_NE(nullptr, PushNewNode(tree.get(), new PN_DeblurModes(tree.get(), scaleUp, 9, second, nullptr, ~0ULL,
                                                                      1, 0)));
        driver.batchSizes.clear();
        driver.fastScanResult = reading("5901234123457", BF_EAN_13, box(0, 0, 1, 1), confidence);
        // Leaves the reading without corners; reading() had to be given some box.
        driver.fastScanResult->getResultPoints().clear();
        VTRef<LocalizedBarcodeObject> z = zone(box(300, 300, 120, 60));
        z->locationMode = LM_ONED_FAST_SCAN;
        z->formatContainer.locatedType = LBF_ONED;
        z->moduleSize = 3.0f;
        // The widths are arbitrary, because the driver ignores them and returns fastScanResult on
        // pass 0. The rows just have to be there for the fast-scan path to be taken.
        z->oneDInfo.decodedRows = {{1, 2, 3, 4, 5, 6}};
        VTRef<SectionResultUnitBase> unit;
        EXPECT_EQ(EC_OK, execute(z, unit));
        auto* decoded = dynamic_cast<BarcodeDecodeResultUnit*>(unit.get());
        ASSERT_NE(nullptr, decoded);
        if (confidence == 70) {
            ASSERT_EQ(1, decoded->GetCount());
            EXPECT_STREQ("5901234123457", decoded->GetDecodedBarcode(0)->GetText());
            EXPECT_TRUE(driver.batchSizes.empty()) << "the second chain never ran";
        } else {
            // The second chain reads without the rows, finds nothing, and
            // the zone ends empty.
            EXPECT_EQ(0, decoded->GetCount());
            EXPECT_FALSE(driver.batchSizes.empty());
            EXPECT_TRUE(z->oneDInfo.decodedRows.empty());
        }
    }
}

// The localization-binary attempt moves its area into its crop; a later
// attempt starts again from the zone's own local area.
TEST_F(DecodeSection, EachLocBinAttemptCropsTheZonesOwnArea)
{
    // Set before start(), which passes the list to the tree's deblur node.
    modes = {DeblurModeStruct(DM_BASED_ON_LOC_BIN), DeblurModeStruct(DM_BASED_ON_LOC_BIN)};
    const VT_Quad where = placeQr("AGAIN", 100, 80);
    start();
    driver.scripted = {VTRef<zxing::Result>()};  // the first attempt reads nothing
    VTRef<LocalizedBarcodeObject> z = zone(where);
    // zone() presets LBDF_LOC_BIN_ONLY, which replaces a configured list with a single
    // localization-binary pass. With LBDF_NONE both configured modes run.
    z->SetBasedOnLocBinAndDeepAnalysisFlag(LBDF_NONE);
    VTRef<SectionResultUnitBase> unit;
    EXPECT_EQ(EC_OK, execute(z, unit));
    ASSERT_EQ(2u, driver.areasTried.size());
    // Had the first attempt's shift stayed in the zone's area, the second crop would start from
    // moved corners and the two would differ.
    EXPECT_EQ(driver.areasTried[0].corners, driver.areasTried[1].corners);
    auto* decoded = dynamic_cast<BarcodeDecodeResultUnit*>(unit.get());
    ASSERT_NE(nullptr, decoded);
    ASSERT_EQ(1, decoded->GetCount());
    EXPECT_STREQ("AGAIN", decoded->GetDecodedBarcode(0)->GetText());
}

// The deblur-mode unit of one zone on its own, without a scaled-up stage.
class DeblurLoop : public DecodeSection {
protected:
    // Needs start() first, for the image and the zone's source. The unit gets the address of
    // modes, so a test can change the list between units without starting again.
    VTRef<DW_DeblurModes> unitFor(VTRef<LocalizedBarcodeObject> z, int maxThreads = 1, std::uint64_t formats = ~0ULL)
    {
        VTRef<DW_DeblurModes> unit = MakeRef<DW_DeblurModes>("loop", nullptr, image.get(), 9, &modes, nullptr,
                                                             formats, maxThreads, z, 0);
        unit->SetCodeAreaInLocBin(z->GetLocalBinImage(), z->GetLocalCodeArea(), z->GetTransMatFromSrcImage());
        // There is no scaled-up stage to announce its data, so the unit is told by hand that its
        // input is ready.
        unit->SetRequiredDataAvailableFlag(true);
        return unit;
    }
    // Generates the unit's data, then fetches it. The result is null both when no data was
    // produced and when nothing was decoded.
    VTRef<DecodeBarcodeObject> run(VTRef<DW_DeblurModes> unit)
    {
        unit->GenerateDataIfEmpty();
        DP_DeblurModes* process = unit->GetData(false);
        return process ? process->GetEntityData(false) : VTRef<DecodeBarcodeObject>();
    }
    // Keeps order and duplicates, since linear zones list mode 2 twice and that has to show in the
    // comparison.
    static std::vector<int> values(const std::vector<DeblurModeStruct>& list)
    {
        std::vector<int> out;
        for (const DeblurModeStruct& m : list)
            out.push_back(m.GetMode());
        return out;
    }
};

TEST_F(DeblurLoop, ModeListsByFlagClassAndLevel)
{
    start();
    VTRef<LocalizedBarcodeObject> z = zone(box(100, 80, 84, 84));
    std::vector<DeblurModeStruct> list;
    modes = {DeblurModeStruct(DM_SMOOTHING)};
    z->SetBasedOnLocBinAndDeepAnalysisFlag(LBDF_LOC_BIN_ONLY);
    // The same list is passed to one call after another, so ModeList has to replace its contents
    // and not append to them.
    unitFor(z)->ModeList(list);
    EXPECT_EQ(std::vector<int>{DM_BASED_ON_LOC_BIN}, values(list));
    z->SetBasedOnLocBinAndDeepAnalysisFlag(LBDF_LOC_BIN_WITH_DEEP_ANALYSIS);
    unitFor(z)->ModeList(list);
    EXPECT_EQ((std::vector<int>{DM_BASED_ON_LOC_BIN, DM_DEEP_ANALYSIS}), values(list));
    z->SetBasedOnLocBinAndDeepAnalysisFlag(LBDF_NONE);
    unitFor(z)->ModeList(list);
    EXPECT_EQ(std::vector<int>{DM_SMOOTHING}, values(list)) << "a configured list is kept";

    modes.clear();
    // Linear lists carry mode 2 twice, the others once. At level 9 the order depends on the class
    // as well: 32 follows 1 for linear zones but comes last for PDF417.
    struct Case {
        int located;
        int level;
        std::vector<int> list;
    } const cases[] = {
        {LBF_PDF417, 0, {128, 2}},
        {LBF_PDF417, 4, {128, 2, 1, 8}},
        {LBF_PDF417, 7, {128, 2, 1, 8, 4}},
        {LBF_PDF417, 9, {128, 2, 1, 8, 4, 16, 32}},
        {LBF_ONED, 0, {128, 2, 2}},
        {LBF_QR_CODE, 4, {128, 2, 1, 8}},
        {LBF_QR_CODE, 7, {128, 2, 1, 8, 4}},
        {LBF_ONED, 9, {128, 2, 2, 1, 32, 8, 4, 16}},
    };
    for (const Case& c : cases) {
        VTRef<DW_DeblurModes> unit =
            MakeRef<DW_DeblurModes>("l", nullptr, image.get(), c.level, &modes, nullptr, ~0ULL, 1, z, 0);
        unit->InitDecodePrecess(c.located, list);
        EXPECT_EQ(c.list, values(list)) << c.located << " at " << c.level;
    }
}

// Default lists change only where a level passes 0, 3, 6 or 8, and a zone
// counts as PDF417 only when that is its one class: levels between and
// beyond those, and mixed classes, get the lists their neighbours get, in
// the loop as well as from the builder.
TEST_F(DeblurLoop, DefaultModeListsBetweenAndBeyondTheLevels)
{
    start();
    VTRef<LocalizedBarcodeObject> z = zone(box(100, 80, 84, 84));
    z->SetBasedOnLocBinAndDeepAnalysisFlag(LBDF_NONE);
    modes.clear();
    // PDF417 at level 3 still lacks mode 8, which it has from level 4 on. Level -1 gets the list
    // of level 0, and PDF417 mixed with linear gets the linear list with its double 2.
    struct Case {
        int located;
        int level;
        std::vector<int> list;
    } const cases[] = {
        {LBF_PDF417, -1, {128, 2}},
        {LBF_PDF417, 3, {128, 2, 1}},
        {LBF_PDF417, 6, {128, 2, 1, 8}},
        {LBF_PDF417, 8, {128, 2, 1, 8, 4}},
        {LBF_PDF417, 12, {128, 2, 1, 8, 4, 16, 32}},
        {LBF_ONED, 1, {128, 2, 2, 1}},
        {LBF_ONED | LBF_GS1_DATABAR, 5, {128, 2, 2, 1, 8}},
        {LBF_PDF417 | LBF_ONED, 0, {128, 2, 2}},
        {LBF_QR_CODE, 8, {128, 2, 1, 8, 4}},
        {LBF_QR_CODE, 10, {128, 2, 1, 32, 8, 4, 16}},
    };
    std::vector<DeblurModeStruct> built, looped;
    for (const Case& c : cases) {
        // ModeList takes no class argument, so the class is put on the zone for it, while
        // InitDecodePrecess gets it as a parameter.
        z->formatContainer.locatedType = c.located;
        VTRef<DW_DeblurModes> unit =
            MakeRef<DW_DeblurModes>("l", nullptr, image.get(), c.level, &modes, nullptr, ~0ULL, 1, z, 0);
        unit->InitDecodePrecess(c.located, built);
        unit->ModeList(looped);
        EXPECT_EQ(c.list, values(built)) << c.located << " at " << c.level;
        EXPECT_EQ(c.list, values(looped)) << c.located << " at " << c.level;
    }
}

TEST_F(DeblurLoop, ModesThatApplyToAZone)
{
    for (DeblurMode mode : {DM_DIRECT_BINARIZATION, DM_THRESHOLD_BINARIZATION, DM_GRAY_EQUALIZATION, DM_SMOOTHING,
                            DM_MORPHING, DM_DEEP_ANALYSIS, DM_SHARPENING, DM_BASED_ON_LOC_BIN}) {
        // MaxiCode zones run these three modes out of the eight; postal zones run all but deep
        // analysis.
        const bool plain = mode == DM_DIRECT_BINARIZATION || mode == DM_THRESHOLD_BINARIZATION || mode == DM_SMOOTHING;
        EXPECT_EQ(plain, DW_DeblurModes::ModeRunsOn(mode, LBF_MAXICODE, true, ~0ULL)) << mode;
        EXPECT_EQ(mode != DM_DEEP_ANALYSIS, DW_DeblurModes::ModeRunsOn(mode, LBF_POSTALCODE, true, ~0ULL)) << mode;
    }
    // One-track pharmacode tasks run one threshold pass on linear zones.
    EXPECT_TRUE(DW_DeblurModes::ModeRunsOn(DM_THRESHOLD_BINARIZATION, LBF_ONED, true, BF_PHARMACODE_ONE_TRACK));
    // False as the third argument stops the pass here. The next two lines change the format or the
    // zone's class, one at a time, and the pass runs again.
    EXPECT_FALSE(DW_DeblurModes::ModeRunsOn(DM_THRESHOLD_BINARIZATION, LBF_ONED, false, BF_PHARMACODE_ONE_TRACK));
    EXPECT_TRUE(DW_DeblurModes::ModeRunsOn(DM_THRESHOLD_BINARIZATION, LBF_ONED, false, BF_CODE_128));
    EXPECT_TRUE(DW_DeblurModes::ModeRunsOn(DM_THRESHOLD_BINARIZATION, LBF_QR_CODE, false, BF_PHARMACODE_ONE_TRACK));
}

TEST_F(DeblurLoop, BatchesFollowTheMaxThreads)
{
    struct Case {
        int threads;
        std::size_t attempts;
        std::vector<int> batches;
    };
    // The last two fit one batch, which takes the whole list.
    const Case cases[] = {{1, 10, std::vector<int>(10, 1)}, {4, 10, {8, 2}}, {4, 3, {3}}, {1, 1, {1}}};
    start();
    for (const Case& c : cases) {
        driver.attemptFormats.assign(c.attempts, BF_QR_CODE);
        driver.batchSizes.clear();
        driver.modesTried.clear();
        // This part of the page is blank, so no attempt succeeds and no early success cuts the
        // batches short.
        run(unitFor(zone(box(300, 300, 84, 84)), c.threads));
        EXPECT_EQ(c.batches, driver.batchSizes) << c.threads << " " << c.attempts;
        EXPECT_EQ(c.attempts, driver.modesTried.size()) << c.threads << " " << c.attempts;
    }
}

// The attempt works on its crop's area; a record handed to the unit is
// shared with the processor, so it keeps the zone where it was, whether or
// not a later mode runs.
TEST_F(DeblurLoop, AHandedInRecordKeepsItsArea)
{
    const VT_Quad where = placeQr("KEPT", 300, 300);
    start();
    for (std::size_t count : {1u, 2u}) {
        modes.assign(count, DeblurModeStruct(DM_BASED_ON_LOC_BIN));
        driver.areasTried.clear();
        VTRef<LocalizedBarcodeObject> z = zone(where);
        z->SetBasedOnLocBinAndDeepAnalysisFlag(LBDF_NONE);
        VTRef<DW_DeblurModes> unit = unitFor(z);
        VTRef<DecodeBarcodeObject> barcode = run(unit);
        ASSERT_TRUE(barcode) << count;
        EXPECT_EQ("KEPT", barcode->GetTextStr());
        ASSERT_FALSE(driver.areasTried.empty());
        // Without this check the test could pass trivially, with no crop and so no moved area to
        // keep out of the record.
        EXPECT_NE(where.GetVertex(0), driver.areasTried.front().corners[0]) << "the attempt reads its crop";
        DP_DeblurModes* process = unit->GetData(false);
        ASSERT_TRUE(process && process->GetCodeAreaInLocBin() && process->GetCodeAreaInLocBin()->codeArea);
        EXPECT_EQ(where.GetVertex(0), process->GetCodeAreaInLocBin()->codeArea->GetVertex(0)) << count;
    }
}

TEST_F(DeblurLoop, ResultsGatheredSurviveAMissingScaledUpRecord)
{
    start();
    VTRef<LocalizedBarcodeObject> z = zone(box(300, 300, 84, 84));
    z->SetBasedOnLocBinAndDeepAnalysisFlag(LBDF_NONE);
    // At 25 the reading is too weak to end the loop, so it moves on to a mode that needs the
    // scaled-up record. unitFor() supplies none, and the loop has to stop there with WEAK still in
    // hand.
    driver.scripted = {reading("WEAK", BF_QR_CODE, box(0, 0, 84, 84), 25)};
    VTRef<DecodeBarcodeObject> barcode = run(unitFor(z));
    ASSERT_TRUE(barcode);
    EXPECT_EQ("WEAK", barcode->GetTextStr());
    EXPECT_EQ(std::vector<int>{DM_BASED_ON_LOC_BIN}, driver.modesTried);
}

TEST_F(DeblurLoop, AShortAddOnGivesWayToAJoinedResult)
{
    start();
    // Two attempts with up to four threads fit one batch, so both scripted results are in before
    // one is chosen. The joined text wins at 60 against the bare add-on's 90.
    driver.attemptFormats.assign(2, BF_EAN_13);
    driver.scripted = {reading("12", BF_TWO_DIGIT_ADD_ON, box(0, 0, 10, 10), 90),
                       reading("5901234123457-12", BF_TWO_DIGIT_ADD_ON, box(0, 0, 84, 84), 60)};
    // Both in one batch: a confident result ends the batches.
    VTRef<DecodeBarcodeObject> barcode = run(unitFor(zone(box(300, 300, 84, 84)), 4));
    ASSERT_TRUE(barcode);
    EXPECT_EQ("5901234123457-12", barcode->GetTextStr());
}

// A UPC-A number is an EAN-13 with a leading 0. Both formats are asked for, so the 0 is dropped
// from text and bytes, leaving 12 digits.
TEST_F(DeblurLoop, AFastScanEan13StartingWith0IsReadAsUpcA)
{
    start();
    VTRef<LocalizedBarcodeObject> z = zone(box(300, 300, 120, 60));
    z->locationMode = LM_ONED_FAST_SCAN;
    z->formatContainer.locatedType = LBF_ONED;
    z->oneDInfo.decodedRows = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}};
    driver.fastScanResult = MakeRef<zxing::Result>("0123456789012", zxing::textBytes("0123456789012"),
                                                   zxing::textBytes("0123456789012"), zxing::Result::Points(),
                                                   BF_EAN_13, 2);
    VTRef<DecodeBarcodeObject> barcode = run(unitFor(z, 1, BF_EAN_13 | BF_UPC_A));
    ASSERT_TRUE(barcode);
    EXPECT_EQ("123456789012", barcode->GetTextStr());
    EXPECT_EQ(BF_UPC_A, barcode->GetFormat());
    EXPECT_EQ(12, barcode->GetBytesLength());
    // The scripted result has no points of its own, so the barcode takes its place from the zone.
    EXPECT_EQ(z->GetVertex(2).x, barcode->GetVertex(2).x);
    EXPECT_TRUE(driver.batchSizes.empty()) << "the fast-scan rows bypass the modes";
}

}  // namespace
