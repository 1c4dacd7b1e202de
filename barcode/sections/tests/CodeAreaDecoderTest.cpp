/*
 * Feeds zones to KJQ_CodeAreaDecoder::DecodeArea() and checks which kinds reach decoding, in what
 * order and with which flags. Reset() builds a fresh image, phase cache, fake decode section and
 * decoder; Element() makes a zone on that image, and Decode() runs it and returns the kinds tried.
 * Zones and decodes from earlier work are played by objects added to the cache's region manager
 * before Decode(). The fake section records each attempt as it arrives, so the tests read its
 * vectors rather than a real decode. The cache is registered globally under the fixture's address,
 * and the linear locator factory is global too, so TearDown() clears both.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "api/BarcodeModes.h"
#include "api/KJQParameterReaders.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/KJQPdf417ContourClassifier.h"
#include "falvex/PN_ColourImageAfterScalingDown.h"
#include "falvex/PN_TransformedGrayscaleImage.h"
#include "falvex/SectionDependencyGraph.h"
#include "falvex/VTTransform.h"
#include "localization/KJQ1DContourLocator.h"
#include "ostrune/VTDataManagerPool.h"
#include "sections/KJQ_CodeAreaDecoder.h"
#include "sections/LocBinDecodeFlag.h"
#include "strigon/DecodedBarcodeElement.h"
#include "testsupport/ScratchDirTest.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// A decoded barcode as the decode section leaves it in the phase cache.
class FakeDecoded : public VTRegionObject, public kjq::intermediate_results::CDecodedBarcodeElement {
public:
    FakeDecoded(const VT_Quad& quad, std::uint64_t format, int confidence)
        : VTRegionObject(ROET_DECODED_BARCODE, nullptr, quad), m_format(format), m_confidence(confidence)
    {
        // Counts across all tests, giving decoded1, decoded2 and so on, so that an id names one
        // object. The same-code case relies on that.
        static int count = 0;
        m_regionHashId = "decoded" + std::to_string(++count);
    }
    // Left empty: the place of the decode is the quad handed to VTRegionObject.
    basic_structures::CQuadrilateral GetLocation() const override { return basic_structures::CQuadrilateral(); }
    const veltrosan::intermediate_results::CRegionObjectElement* GetReferencedElement() const override
    {
        return nullptr;
    }
    RegionObjectElementType GetElementType() const override { return ROET_DECODED_BARCODE; }
    ALGBarcodeFormat GetFormat() const override { return m_format; }
    const char* GetFormatString() const override { return ""; }
    const char* GetText() const override { return ""; }
    const unsigned char* GetBytes() const override { return nullptr; }
    int GetBytesLength() const override { return 0; }
    const CBarcodeDetails* GetDetails() const override { return nullptr; }
    bool IsDPM() const override { return false; }
    bool IsMirrored() const override { return false; }
    int GetAngle() const override { return 0; }
    int GetModuleSize() const override { return 0; }
    int GetConfidence() const override { return m_confidence; }
    int GetExtendedBarcodeResultsCount() const override { return 0; }
    const kjq::intermediate_results::CExtendedBarcodeResult* GetExtendedBarcodeResult(int) const override
    {
        return nullptr;
    }

private:
    std::uint64_t m_format;
    int m_confidence;
};

// Corners run from the top left through the top right and bottom right to the bottom left, with
// the far ones at x + width and y + height. Box(20, 30, 100, 60), the default zone of the tests,
// ends at (120, 90) and has its centre at (70, 60).
VT_Quad Box(int x, int y, int width, int height)
{
    const VTPoint_<int> v[4] = {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}};
    return VT_Quad(v);
}

// Records what reaches decoding; decodes the attempts of one located type.
class FakeDecodeSection : public BarcodeDecodeSectionProcesser {
public:
    explicit FakeDecodeSection(VTParameterTree* tree = nullptr)
        : BarcodeDecodeSectionProcesser(nullptr, tree, nullptr, nullptr)
    {
    }

    struct Attempt {
        int type;
        int locBinFlag;
    };

    int ExecuteSection(VTRef<VTRegionObject> region, VTRef<SectionResultUnitBase>&, SectionOutputStruct*,
                       bool) override
    {
        auto* element = dynamic_cast<LocalizedBarcodeObject*>(region.get());
        if (!element)
            return -1;
        // Copied now rather than read from the element afterwards, since the decoder works on the
        // same element from one attempt to the next.
        attempts.push_back({element->formatContainer.locatedType, element->GetBasedOnLocBinAndDeepAnalysisFlag()});
        modules.push_back(element->moduleSize);
        // Imitates a section that confirms a linear code without decoding it.
        if (raisesOneDLevel)
            element->oneDInfo.level = 2;
        // The whole kind value has to match, not a single bit. The decode covers the element's own
        // quad with a confidence of 80, and its format is QR whatever kind was asked for.
        if (element->formatContainer.locatedType == decodes) {
            element->formatContainer.SetFormatScore(decodes, 99);
            element->SetDecodeResult<VTObjectBase>(MakeRef<FakeDecoded>(*element, BF_QR_CODE, 80));
        }
        return 0;
    }
    void CleanExeCacheData(VTRef<VTRegionObject>, std::vector<VTRef<VTRegionObject>>&) override { ++cleaned; }
    // Keeps answering no, so the task is not taken as finished and a shorter list of attempts has
    // another cause.
    bool CheckSuccessCodeSuitableBarocdeMatch(SectionOutputStruct*) override { return false; }
    bool IsCodeAreaPostionValidAccordingToSucessDecodeResult(VTRef<SourceImagePhaseCache>, VT_Quad*) override
    {
        return true;
    }

    std::vector<int> Types() const
    {
        std::vector<int> types;
        for (const Attempt& a : attempts)
            types.push_back(a.type);
        return types;
    }

    std::vector<Attempt> attempts;
    std::vector<float> modules;  // of each attempt
    // -1 equals none of the kinds used in the tests, so by default no attempt decodes and the full
    // order of attempts shows.
    int decodes = -1;
    bool raisesOneDLevel = false;
    int cleaned = 0;
};

// Global because the locator is created through a plain function pointer, leaving a test no object
// to set the answer on. Set it before Decode() and return it to true afterwards.
bool g_oneDVerdict = true;
class FakeOneDLocator : public KJQ1DContourLocator {
public:
    // The base locator is a virtual base, so the most derived class has to initialise it itself.
    explicit FakeOneDLocator(VTContourImg* contours) : KJQBarcodeZoneLocatorBase(contours), KJQ1DContourLocator(contours)
    {
    }
    bool RejudgeOneDCodeBlock(int) override { return g_oneDVerdict; }
};
VTRef<KJQ1DContourLocator> MakeOneDLocator(VTContourImg* contours, int)
{
    return MakeRef<FakeOneDLocator>(contours);
}

class CodeAreaDecoder : public symboltools::ScratchDirTest {
protected:
    void SetUp() override
    {
        ScratchDirTest::SetUp();
        Reset(MakeRef<VTMatrix>(400, 400, CV_8UC1, 255, true));
    }
    void TearDown() override
    {
        // The entry is keyed by this fixture's address, which a later fixture may get again; it
        // has to go before the fixture does.
        VTDataManagerPool::GetInstance()->GetCacheManager()->CleanAllCacheMap(this);
        KJQ1DContourLocator::SetFactory(nullptr);
        ScratchDirTest::TearDown();
    }

    // A fresh image, cache, decoder and decode section.
    void Reset(VTRef<VTMatrix> picture)
    {
        // Drops the previous cache first, because the new one is added under the same key and
        // number.
        VTDataManagerPool::GetInstance()->GetCacheManager()->CleanAllCacheMap(this);
        image = picture;
        source = MakeRef<VTSourceImageObject>(image.get(), 1, 0, 100);
        cache = MakeRef<SourceImagePhaseCache>(source);
        VTDataManagerPool::GetInstance()->GetCacheManager()->AddToCacheMap(this, 1, cache.get());
        section = std::make_unique<FakeDecodeSection>();
        decoder = MakeRef<KJQ_CodeAreaDecoder>();
        decoder->sourceImage = source;
        // The decoder gets a plain pointer to the section the fixture owns. Both are replaced in
        // each Reset(), so whatever a test sets on either of them has to be set after the call.
        decoder->decodeProcessor = section.get();
    }

    VTRef<LocalizedBarcodeObject> Element(int type, const VT_Quad& quad = Box(20, 30, 100, 60),
                                          VTRef<VTMatrix> localBin = VTRef<VTMatrix>())
    {
        VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(image->cols(), image->rows());
        // The corners go in before the element is made, since the element is built from the
        // finished zone. Without a localBin argument the element gets no localization binary
        // image.
        zone->SetVertices(quad.GetVertices());
        zone->formatContainer.locatedType = type;
        return MakeRef<LocalizedBarcodeObject>(source, zone.get(), localBin, VTTransform::GetIdentityMatrix(),
                                               VTRef<VTMatrix>(), VTRef<VTMatrix>());
    }

    std::vector<int> Decode(VTRef<LocalizedBarcodeObject> element)
    {
        VTRef<SectionResultUnitBase> result;
        // The result is dropped, so tests look at the element or the section. The section keeps
        // its attempts until the next Reset(): a second Decode() without one returns the kinds of
        // both runs.
        decoder->DecodeArea(element, result);
        return section->Types();
    }

    VTRef<VTMatrix> image;
    VTRef<VTSourceImageObject> source;
    VTRef<SourceImagePhaseCache> cache;
    std::unique_ptr<FakeDecodeSection> section;
    VTRef<KJQ_CodeAreaDecoder> decoder;
};

TEST_F(CodeAreaDecoder, LocatedKindsAreTriedInOrder)
{
    using Types = std::vector<int>;
    // 0x25 holds 0x20, 0x4 and 0x1; the first and last go together as 0x21, then 0x4 follows. For
    // 0x9 the level decides the order: 0x8 leads at level 1 and 0x1 at level 2. 0xBFF is the
    // eleven bits up to 0x800 without 0x400, and gives ten attempts because 0x20 and 0x1 are
    // joined. 0x400 alone gives none.
    struct Case {
        int type;
        int level;
        Types tried;
    } const cases[] = {
        {0x25, 2, {0x21, 0x4}},
        {0x9, 1, {0x8, 0x1}},
        {0x9, 2, {0x1, 0x8}},
        {0x20, 1, {0x20}},
        {0xBFF, 2, {0x200, 0x2, 0x21, 0x80, 0x4, 0x8, 0x10, 0x40, 0x100, 0x800}},
        {0x400, 2, {}},
    };
    for (const Case& c : cases) {
        Reset(image);
        VTRef<LocalizedBarcodeObject> element = Element(c.type);
        element->oneDInfo.level = c.level;
        EXPECT_EQ(c.tried, Decode(element)) << std::hex << c.type;
        // Nothing decoded: the element keeps what it had.
        EXPECT_EQ(c.type, element->formatContainer.locatedType);
        EXPECT_FALSE(element->GetDecodeResult<VTObjectBase>());
    }
}

TEST_F(CodeAreaDecoder, TheFirstDecodingAttemptIsKept)
{
    VTRef<SectionResultUnitBase> unit;
    struct Unit : SectionResultUnitBase {
        const veltrosan::intermediate_results::CIntermediateResultUnit* ConvertToCIntermediateResultUnit() const override
        {
            return nullptr;
        }
    };
    // The unit and the section output give the hand-off somewhere to land; both are counted at the
    // end of the test.
    decoder->localizationResult = MakeRef<Unit>();
    VTTaskOutput output{VTRef<VTRegionObject>(), VTRef<VTRegionObject>()};
    SectionOutputStruct state("roi", &output, nullptr);
    decoder->sectionOutput = &state;
    section->decodes = LBF_QR_CODE;
    VTRef<LocalizedBarcodeObject> element = Element(LBF_QR_CODE | LBF_MICRO_QR);
    // Two kinds are allowed, but the QR attempt decodes and the Micro QR one is not made. The
    // element is then narrowed from both kinds to the one that was read.
    EXPECT_EQ((std::vector<int>{LBF_QR_CODE}), Decode(element));
    EXPECT_EQ(LBF_QR_CODE, element->formatContainer.locatedType);
    EXPECT_EQ(99, element->formatContainer.GetFormatScore(LBF_QR_CODE));
    EXPECT_TRUE(element->GetDecodeResult<VTObjectBase>());
    // The attempt was handed off and its run's cache dropped.
    EXPECT_EQ(1u, decoder->localizationResult->GetElementsVec().size());
    EXPECT_EQ(1u, state.sectionRegions[ST_BARCODE_DECODING].size());
    EXPECT_EQ(1, section->cleaned);
}

// A small trapezoid over the zone centre (70, 60) whose area is area.
VT_Quad QuadOfArea(int area)
{
    // Searches small trapezoids and returns the first match. The four extents start at 1, so the
    // centre lies strictly inside each of them.
    for (int top = 1; top < 8; ++top) {
        for (int bottom = 1; bottom < 8; ++bottom) {
            for (int up = 1; up < 8; ++up) {
                for (int down = 1; down < 8; ++down) {
                    const VTPoint_<int> v[4] = {
                        {70 - top, 60 - up}, {70 + top, 60 - up}, {70 + bottom, 60 + down}, {70 - bottom, 60 + down}};
                    VT_Quad quad(v);
                    // Measured with GetArea() itself, so the match holds by that method's own
                    // rounding and not by a formula repeated here.
                    if (quad.GetArea() == area)
                        return quad;
                }
            }
        }
    }
    // A function that returns a value can't use ASSERT, so the failure is recorded and an empty
    // box returned.
    ADD_FAILURE() << "no quadrilateral of area " << area;
    return Box(0, 0, 0, 0);
}

TEST_F(CodeAreaDecoder, FastScanZonesKeepAConfirmedLevelWithoutADecode)
{
    for (int mode : {LM_ONED_FAST_SCAN, LM_LINES}) {
        Reset(image);
        // Set after Reset(), which has just replaced the section.
        section->raisesOneDLevel = true;
        VTRef<LocalizedBarcodeObject> element = Element(LBF_ONED);
        element->locationMode = mode;
        element->oneDInfo.level = 1;
        EXPECT_EQ(1u, Decode(element).size());
        // The section lifts the level from 1 to 2 in both runs without decoding. The fast scan
        // zone keeps the 2, while the lines zone goes back to the 1 it came with.
        EXPECT_EQ(mode == LM_ONED_FAST_SCAN ? 2 : 1, element->oneDInfo.level) << mode;
    }
}

TEST_F(CodeAreaDecoder, DecodedRegionsCoverZonesFromArea20)
{
    // duplicate means that the existing decode hides the zone and no attempt is made. The zone
    // spans (20, 30) to (120, 90). Box(90, 70, 20, 10) has its centre at (100, 75), inside the
    // zone, and hides it; the box at (300, 300) does not touch it. The confidence limit lies
    // between 29 and 30, the area limit between 19 and 20.
    struct Case {
        const char* name;
        VT_Quad quad;
        std::uint64_t format;
        bool sameCode;
        bool duplicate;
        // The default spares the rows that are not about confidence from naming one; 90 is well
        // above the floor.
        int confidence = 90;
    } const cases[] = {
        {"area 20 over the centre", QuadOfArea(20), BF_CODE_128, false, true},
        // Dropped by the task under the reporting floor: hides nothing.
        {"read at the floor", Box(0, 0, 300, 300), BF_CODE_128, false, true, 30},
        {"read under the floor", Box(0, 0, 300, 300), BF_CODE_128, false, false, 29},
        {"area 19 over the centre", QuadOfArea(19), BF_CODE_128, false, false},
        {"its centre inside the zone", Box(90, 70, 20, 10), BF_QR_CODE, false, true},
        {"apart", Box(300, 300, 50, 50), BF_QR_CODE, false, false},
        {"add-on", Box(0, 0, 300, 300), BF_TWO_DIGIT_ADD_ON, false, false},
        {"pharmacode", Box(0, 0, 300, 300), BF_PHARMACODE_ONE_TRACK, false, false},
        {"the same code", Box(0, 0, 300, 300), BF_QR_CODE, true, false},
    };
    for (const Case& c : cases) {
        Reset(image);
        VTRef<FakeDecoded> decoded = MakeRef<FakeDecoded>(c.quad, c.format, c.confidence);
        cache->GetRegionManager().AddRegionObject(decoded.get());
        VTRef<LocalizedBarcodeObject> element = Element(LBF_ONED);
        // Names the decode as belonging to the same code, which is why it does not hide the zone
        // although it covers it.
        if (c.sameCode)
            element->SetSameCodeRegionHashId(decoded->GetRegionHashId());
        EXPECT_EQ(c.duplicate ? 0u : 1u, Decode(element).size()) << c.name;
    }
}

TEST_F(CodeAreaDecoder, HandedOffZonesCoverOrShareTheirBinaryImage)
{
    VTRef<VTMatrix> localBin = MakeRef<VTMatrix>(400, 400, CV_8UC1, 255, true);
    // tried lists the expected attempts with their flags. A QR read with confidence 50 covers the
    // zone, so nothing is tried, unless the zone comes from the fast scan. With 15 or 29 it covers
    // nothing, but the 0x8 attempt gets a restricting flag while 0x1 keeps 0. When both zones
    // share one binary image, 0x8 is held to that image alone.
    struct Case {
        const char* name;
        int handedOffType;
        int confidence;  // of its decode; 0 for none
        int mode;
        bool sharedImage;
        std::vector<FakeDecodeSection::Attempt> tried;
    } const cases[] = {
        {"decoded QR", LBF_QR_CODE, 50, LM_LINES, false, {}},
        {"decoded QR, fast scan", LBF_QR_CODE, 50, LM_ONED_FAST_SCAN, false, {{0x1, 0}, {0x8, 0}}},
        {"same zone and kind", 0x9, 15, LM_LINES, false, {}},
        {"QR on another image", LBF_QR_CODE, 15, LM_LINES, false, {{0x1, 0}, {0x8, LBDF_LOC_BIN_WITH_DEEP_ANALYSIS}}},
        // A decode the task drops under its floor covers nothing either.
        {"QR read under the floor", LBF_QR_CODE, 29, LM_LINES, false,
         {{0x1, 0}, {0x8, LBDF_LOC_BIN_WITH_DEEP_ANALYSIS}}},
        {"QR on the same image", LBF_QR_CODE, 0, LM_LINES, true, {{0x1, 0}, {0x8, LBDF_LOC_BIN_ONLY}}},
    };
    for (const Case& c : cases) {
        Reset(image);
        // Two pixels right and one down from the zone under test, so it is nearly the same place
        // but not an identical quad.
        VTRef<LocalizedBarcodeObject> handedOff =
            Element(c.handedOffType, Box(22, 31, 100, 60), c.sharedImage ? localBin : VTRef<VTMatrix>());
        if (c.confidence > 0)
            handedOff->SetDecodeResult<VTObjectBase>(MakeRef<FakeDecoded>(*handedOff, BF_QR_CODE, c.confidence));
        // The replacement has exactly the quad of the zone under test and no decode, so the
        // confidence of 15 in this row plays no part. The std::string makes this a comparison of
        // text instead of pointers.
        if (c.name == std::string("same zone and kind"))
            handedOff = Element(c.handedOffType);
        cache->GetRegionManager().AddRegionObject(handedOff.get());
        // In the rows without a shared image the element gets a small one of its own, so it can't
        // match that of the handed-off zone, which has none.
        VTRef<LocalizedBarcodeObject> element =
            Element(0x9, Box(20, 30, 100, 60), c.sharedImage ? localBin : MakeRef<VTMatrix>(4, 4, CV_8UC1, 0, true));
        element->locationMode = c.mode;
        Decode(element);
        // ASSERT, because the loop below indexes attempts by the length of the expected list.
        ASSERT_EQ(c.tried.size(), section->attempts.size()) << c.name;
        for (std::size_t k = 0; k < c.tried.size(); ++k) {
            EXPECT_EQ(c.tried[k].type, section->attempts[k].type) << c.name << " " << k;
            EXPECT_EQ(c.tried[k].locBinFlag, section->attempts[k].locBinFlag) << c.name << " " << k;
        }
    }
}

// A bar code zone that another locator placed over a failed zone measured
// its own corners and module size, and is decoded in full; a zone of the
// same locator, or of another kind, keeps to the localization image.
TEST_F(CodeAreaDecoder, AFailedZoneOfAnotherLocatorLeavesBarCodesTheFullDecode)
{
    // One image for both zones in all rows: sharing it is what brings the restriction up, and the
    // rows then vary kind and locator.
    VTRef<VTMatrix> localBin = MakeRef<VTMatrix>(400, 400, CV_8UC1, 255, true);
    struct Case {
        const char* name;
        int failedType;
        int failedMode;
        int type;
        int mode;
        int locBinFlag;
    } const cases[] = {
        {"linear, another locator", LBF_ONED, LM_CONNECTED_BLOCKS, LBF_ONED, LM_SCAN_DIRECTLY, 0},
        {"linear or DataBar, another locator", LBF_ONED | LBF_GS1_DATABAR, LM_CONNECTED_BLOCKS,
         LBF_ONED | LBF_GS1_DATABAR, LM_SCAN_DIRECTLY, 0},
        {"MicroPDF417, another locator", LBF_MICRO_PDF417, LM_CONNECTED_BLOCKS, LBF_MICRO_PDF417, LM_LINES, 0},
        {"linear, the same locator", LBF_ONED, LM_SCAN_DIRECTLY, LBF_ONED, LM_SCAN_DIRECTLY, LBDF_LOC_BIN_ONLY},
        {"DataMatrix, another locator", LBF_DATAMATRIX, LM_CONNECTED_BLOCKS, LBF_DATAMATRIX, LM_LINES,
         LBDF_LOC_BIN_ONLY},
    };
    for (const Case& c : cases) {
        Reset(image);
        // Carries no decode result, which is what makes it a failed zone to the decoder.
        VTRef<LocalizedBarcodeObject> failed = Element(c.failedType, Box(22, 31, 100, 60), localBin);
        failed->locationMode = c.failedMode;
        cache->GetRegionManager().AddRegionObject(failed.get());
        VTRef<LocalizedBarcodeObject> element = Element(c.type, Box(20, 30, 100, 60), localBin);
        element->locationMode = c.mode;
        // Above the 75 from which linear zones pass without being judged again, so that check
        // can't take away the attempt the test looks for.
        element->oneDInfo.score = 85;
        Decode(element);
        ASSERT_EQ(1u, section->attempts.size()) << c.name;
        EXPECT_EQ(c.type, section->attempts[0].type) << c.name;
        EXPECT_EQ(c.locBinFlag, section->attempts[0].locBinFlag) << c.name;
    }
}

// Takes the corners as they come, for the slanted and the reversed band that Box() can't express.
VT_Quad Quad(VTPoint_<int> a, VTPoint_<int> b, VTPoint_<int> c, VTPoint_<int> d)
{
    const VTPoint_<int> v[4] = {a, b, c, d};
    return VT_Quad(v);
}

// A band across a failed bar code zone of the same locator, from about the
// same end to the same end, keeps to the localization binary image: the
// failed zone's decode read through it. A zone reaching past an end, one
// holding part of the length (a symbol beside another), or one of another
// locator is decoded in full.
TEST_F(CodeAreaDecoder, ABandOfAFailedZoneOfItsLocatorKeepsToTheLocalizationImage)
{
    VTRef<VTMatrix> localBin = MakeRef<VTMatrix>(400, 400, CV_8UC1, 255, true);
    // Spans x 40 to 340 and y 100 to 160; the rows below are to be read against these limits.
    const VT_Quad failedZone = Box(40, 100, 300, 60);
    // The PDF417 band runs from x 42 to 338, two pixels short at each end, and still counts as
    // having the same ends. The rows with flag 0 each break one condition: x reaches 400 instead
    // of 340, x stops at 190 and covers half the length, y reaches 180 instead of 160, or the
    // locator differs.
    struct Case {
        const char* name;
        int type;
        VT_Quad quad;
        int mode;
        int locBinFlag;
    } const cases[] = {
        {"upper band", LBF_ONED, Box(40, 100, 300, 20), LM_CONNECTED_BLOCKS, LBDF_LOC_BIN_ONLY},
        {"slanted band", LBF_ONED, Quad({41, 130}, {339, 112}, {340, 160}, {41, 160}), LM_CONNECTED_BLOCKS,
         LBDF_LOC_BIN_ONLY},
        {"band corners in reverse", LBF_ONED, Quad({340, 160}, {40, 160}, {40, 140}, {340, 140}),
         LM_CONNECTED_BLOCKS, LBDF_LOC_BIN_ONLY},
        {"PDF417 band", LBF_PDF417, Box(42, 120, 296, 30), LM_CONNECTED_BLOCKS, LBDF_LOC_BIN_ONLY},
        {"reaching past the end", LBF_ONED, Box(40, 110, 360, 40), LM_CONNECTED_BLOCKS, 0},
        {"left part of the length", LBF_ONED, Box(40, 100, 150, 60), LM_CONNECTED_BLOCKS, 0},
        {"sticking out across", LBF_ONED, Box(40, 120, 300, 60), LM_CONNECTED_BLOCKS, 0},
        {"band of another locator", LBF_ONED, Box(40, 100, 300, 20), LM_LINES, 0},
    };
    for (const Case& c : cases) {
        Reset(image);
        // Takes the kind of the row, so the kinds agree throughout and the outcome depends on
        // place and locator.
        VTRef<LocalizedBarcodeObject> failed = Element(c.type, failedZone, localBin);
        failed->locationMode = LM_CONNECTED_BLOCKS;
        failed->moduleSize = 2;
        cache->GetRegionManager().AddRegionObject(failed.get());
        VTRef<LocalizedBarcodeObject> element = Element(c.type, c.quad, localBin);
        element->locationMode = c.mode;
        // Both values are set in all rows, though the first concerns linear zones and the second
        // PDF417 ones, so the setup needs no branch by kind.
        element->oneDInfo.score = 85;
        element->pdf417Info.value2 = 1;
        Decode(element);
        ASSERT_EQ(1u, section->attempts.size()) << c.name;
        EXPECT_EQ(c.locBinFlag, section->attempts[0].locBinFlag) << c.name;
    }
}

TEST_F(CodeAreaDecoder, LinearZonesBelowScore75AreReJudged)
{
    KJQ1DContourLocator::SetFactory(&MakeOneDLocator);
    cv::Mat bars(400, 400, CV_8UC1, cv::Scalar(255));
    // Fourteen bars, 3 pixels wide and 40 high, start at x 30, 36 and so on up to 108. They lie
    // inside the default zone, and their width agrees with the module size of 3 set below.
    for (int x = 30; x < 110; x += 6)
        cv::rectangle(bars, cv::Rect(x, 40, 3, 40), cv::Scalar(0), cv::FILLED);
    // At 75 the zone is decoded although the locator would reject it. At 74 it needs flag1, and
    // then the locator's verdict decides. The DataBar rows are given a rejecting verdict, yet a
    // row height of 30 is decoded and 31 is not, against bars that are 40 pixels high.
    struct Case {
        const char* name;
        int type;
        int score;
        bool flag1;
        bool verdict;
        int dataBarExtent;
        bool decoded;
    } const cases[] = {
        {"score 75", LBF_ONED, 75, false, false, -1, true},
        {"score 74 without flag", LBF_ONED, 74, false, true, -1, false},
        {"score 74, confirmed", LBF_ONED, 74, true, true, -1, true},
        {"score 74, rejected", LBF_ONED, 74, true, false, -1, false},
        {"DataBar rows tall enough", LBF_GS1_DATABAR, 74, true, false, 30, true},
        {"DataBar rows too low", LBF_GS1_DATABAR, 74, true, false, 31, false},
    };
    for (const Case& c : cases) {
        Reset(image);
        decoder->binaryImage = MakeRef<VTMatrix>(bars);
        // Set before Decode(), because the locator that reads it is created and asked during that
        // call.
        g_oneDVerdict = c.verdict;
        VTRef<LocalizedBarcodeObject> element = Element(c.type);
        element->oneDInfo.score = static_cast<std::int8_t>(c.score);
        element->oneDInfo.flag1 = c.flag1;
        element->dataBarInfo.rowHeight = c.dataBarExtent;
        element->moduleSize = 3;
        EXPECT_EQ(c.decoded ? 1u : 0u, Decode(element).size()) << c.name;
    }
    // Restored for the tests that follow, as the variable outlives this one.
    g_oneDVerdict = true;
}

// A MicroPDF417 zone needs a contour of its crop classified as a PDF417
// block, unless its locator cleared it.
TEST_F(CodeAreaDecoder, MicroPdf417ZonesAreReJudgedUnlessCleared)
{
    const std::string file = m_dir + "/micro.png";
    // The echo runs when zint has succeeded, so empty output means that no symbol was written.
    ASSERT_FALSE(symboltools::runChecked("zint -b 84 --scale=2 -o " + symboltools::shellQuote(file) +
                                         " -d 'MICRO PDF 417' && echo ok")
                     .empty());
    cv::Mat grey = cv::imread(file, cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(grey.empty());
    // The background is 0 and the symbol's dark modules are 255, the reverse of the page images in
    // the bar tests below.
    cv::Mat symbol(400, 400, CV_8UC1, cv::Scalar(0));
    cv::Mat dark;
    cv::threshold(grey, dark, 128, 255, cv::THRESH_BINARY_INV);  // dark modules as 255
    // The copy starts at x 20 and has to end inside the 400 pixels, as OpenCV throws on a
    // rectangle that leaves the image.
    ASSERT_LT(dark.cols + 40, 400);
    dark.copyTo(symbol(cv::Rect(20, 30, dark.cols, dark.rows)));
    // Two pixels larger than the symbol on each side, so that the outer modules are not cut.
    const VT_Quad onSymbol = Box(18, 28, dark.cols + 4, dark.rows + 4);
    const cv::Mat blank(400, 400, CV_8UC1, cv::Scalar(0));
    // With value2 at -1 the zone is decoded even without an image to check. With 0 it needs
    // evidence: no image and an empty crop are both turned down, and the rendered symbol passes.
    struct Case {
        const char* name;
        int value2;
        const cv::Mat* image;
        bool decoded;
    } const cases[] = {
        {"cleared by its locator", -1, nullptr, true},
        {"no image", 0, nullptr, false},
        {"nothing on the crop", 0, &blank, false},
        {"a real MicroPDF417", 0, &symbol, true},
    };
    for (const Case& c : cases) {
        Reset(image);
        // Without an image the decoder's binaryImage is left as Reset() made it.
        if (c.image)
            decoder->binaryImage = MakeRef<VTMatrix>(*c.image);
        VTRef<LocalizedBarcodeObject> element = Element(LBF_MICRO_PDF417, onSymbol);
        element->pdf417Info.value2 = c.value2;
        element->moduleSize = 2;
        EXPECT_EQ(c.decoded ? 1u : 0u, Decode(element).size()) << c.name;
    }
}

TEST_F(CodeAreaDecoder, ZonesNearTheBorderAreSkipped)
{
    // Without a specification a zone may reach out by a tenth of the
    // image's longer side (40 pixels here).
    EXPECT_EQ(1u, Decode(Element(LBF_QR_CODE, Box(-40, 10, 100, 100))).size());
    // Needed for the count: the attempt from the first zone would otherwise still be in the list.
    Reset(image);
    // At -41 the zone reaches out one pixel more than a tenth of 400, and no attempt is made.
    EXPECT_EQ(0u, Decode(Element(LBF_QR_CODE, Box(-41, 10, 100, 100))).size());
}

TEST_F(CodeAreaDecoder, GrayImageBeforeScaleComesFromTheDecodeTree)
{
    VTRef<VTParameterTree> tree(new VTParameterTree("roi", "task", ST_BARCODE_DECODING));
    // Pushes the node and returns it with its own type, so that it can serve as the parent of the
    // next one while the tree holds the reference.
    auto add = [&tree](auto* node) {
        EXPECT_TRUE(tree->PushBackNode(VTRef<ParameterNodeBase>(node)));
        return node;
    };
    auto* colour = add(new PN_ColourImage(tree.get()));
    tree->SetRootNode(colour);
    auto* scaled = add(new PN_ColourImageAfterScalingDown(tree.get(), colour, 0));
    auto* gray = add(new PN_GrayscaleImage(tree.get(), scaled, VTLX_ColourConversionModeStruct()));
    add(new PN_TransformedGrayscaleImage(tree.get(), gray, VTLX_GrayscaleTransformationModeStruct(GTM_ORIGINAL)));

    // cv::Mat takes rows first, so this is 160 wide and 120 high, the size expected of the gray
    // image below.
    cv::Mat picture(120, 160, CV_8UC3, cv::Scalar(90, 90, 90));
    // Comes before the graph is set, because Reset() replaces the cache that the graph is attached
    // to.
    Reset(MakeRef<VTMatrix>(picture));
    VTRef<SectionDependencyGraph> graph(new SectionDependencyGraph());
    graph->addVertex(VTRef<SectionNode>(new SectionNode(tree->GetTreeName(), tree)));
    // Called once the tree has been added, and before the cache is given the graph.
    graph->FinishSharedDataNodes();
    cache->SetSectionGraph(graph);
    VTRef<VTRegionObject> region(new VTRegionObject(source, ROET_SOURCE_IMAGE));

    // Without a decode tree nothing is set.
    decoder->CalcGrayImgBeforeScale(region.get());
    EXPECT_FALSE(decoder->grayImageBeforeScale);

    FakeDecodeSection withTree(tree.get());
    decoder->decodeProcessor = &withTree;
    decoder->CalcGrayImgBeforeScale(region.get());
    ASSERT_TRUE(decoder->grayImageBeforeScale);
    EXPECT_EQ(160, decoder->grayImageBeforeScale->cols());
    EXPECT_EQ(120, decoder->grayImageBeforeScale->rows());
    // The source has three channels, so a single one shows that the result comes from the gray
    // stage.
    EXPECT_EQ(1, decoder->grayImageBeforeScale->GetMat().channels());
    ASSERT_TRUE(decoder->grayImageBeforeScaleTransMat);

    // Computed once.
    VTRef<VTMatrix> first = decoder->grayImageBeforeScale;
    decoder->CalcGrayImgBeforeScale(region.get());
    EXPECT_EQ(first.get(), decoder->grayImageBeforeScale.get());
    // withTree ends with this test while the decoder lives on in the fixture, so the pointer goes
    // back to the fixture's section.
    decoder->decodeProcessor = section.get();
}

// Code 128 "ABC" has 19 bars: start, three characters and the check
// character of three bars each, and the four bars of the stop pattern.
// A small module measured on noise would have a linear or PDF417 zone
// enlarged for every deblur mode; the bars on the localization image give
// it a floor that never passes a real symbol's module, and lifts it out of
// enlarging where the bars are wide.
TEST_F(CodeAreaDecoder, BarsOnTheLocalizationImageFloorASmallModule)
{
    struct Case {
        int type;
        const char* zint;  // symbology and data
    } const cases[] = {{LBF_ONED, "-b 13 -d 590123412345"},
                       {LBF_ONED, "-b 34 -d 03600029145"},
                       {LBF_ONED, "-b 20 -d PKG-20931-X"},
                       {LBF_ONED, "-b 3 -d 12345678"},
                       {LBF_ONED, "-b 8 -d A4711B"},
                       {LBF_ONED, "-b 18 -d A40156B"},
                       {LBF_PDF417, "-b 55 --cols=3 -d 'PDF417 small module 0001'"},
                       {LBF_MICRO_PDF417, "-b 84 --cols=2 -d 'Serial 0042-77-19'"}};
    for (const Case& c : cases) {
        // Eight symbols in three sizes, each with three measured modules, make 72 decodes.
        for (int pixels : {1, 2, 4}) {
            SCOPED_TRACE(std::string(c.zint) + " at " + std::to_string(pixels) + " px");
            const std::string file = m_dir + "/bars.png";
            // At scale 1 zint draws a module 2 pixels wide, so the scale is half the wanted width:
            // 0.5 for 1 pixel, 2 for 4.
            ASSERT_FALSE(symboltools::runChecked("zint " + std::string(c.zint) + " --notext --scale=" +
                                                 std::to_string(pixels / 2.0) + " -o " +
                                                 symboltools::shellQuote(file) + " && echo ok")
                             .empty());
            cv::Mat grey = cv::imread(file, cv::IMREAD_GRAYSCALE);
            ASSERT_FALSE(grey.empty());
            cv::Mat binary;
            cv::threshold(grey, binary, 128, 255, cv::THRESH_BINARY);
            // Leaves a white margin of 20 pixels around the symbol.
            cv::Mat page(binary.rows + 40, binary.cols + 40, CV_8UC1, cv::Scalar(255));
            binary.copyTo(page(cv::Rect(20, 20, binary.cols, binary.rows)));
            // From the first to the last bar on the middle row.
            const int row = page.rows / 2;
            int first = -1;
            int last = -1;
            // last moves on with each dark pixel and first is set once. On a row without dark
            // pixels both stay -1 and the assertion below fails.
            for (int x = 0; x < page.cols; ++x)
                if (page.at<unsigned char>(row, x) == 0) {
                    last = x;
                    if (first < 0)
                        first = x;
                }
            ASSERT_GT(last, first);
            for (float measured : {1.0f, 1.8f, 3.0f}) {
                // A new section for each value, since the checks read the first recorded module.
                Reset(MakeRef<VTMatrix>(page));
                VTRef<LocalizedBarcodeObject> element =
                    Element(c.type, Box(first, row - 10, last - first + 1, 20));
                // The bars are counted on this image; it is the whole page, so the zone's
                // coordinates fit it without conversion.
                element->locatedImage = image;
                element->oneDInfo.score = 85;
                element->pdf417Info.value2 = 1;
                element->moduleSize = measured;
                Decode(element);
                ASSERT_EQ(1u, section->attempts.size()) << measured;
                const float module = section->modules[0];
                // The floor may raise the measured module but not lower it.
                EXPECT_GE(module, measured);
                // Never above the symbol's own module, unless measured so.
                EXPECT_LE(module, std::max(measured, static_cast<float>(pixels)) + 1e-3f) << measured;
                // Bars of four pixels take the zone out of enlarging; a large
                // module stays as measured.
                if (pixels == 4) {
                    EXPECT_GE(module, 2.0f) << measured;
                }
                if (measured >= 2.0f) {
                    // Compared exactly, as the value has to pass through untouched: 3.0 stays 3.0
                    // even on a symbol with bars of 1 pixel.
                    EXPECT_EQ(measured, module);
                }
            }
        }
    }
}

TEST_F(CodeAreaDecoder, BarCountOfARealCode128)
{
    const std::string file = m_dir + "/abc.png";
    ASSERT_FALSE(symboltools::runChecked("zint -b 20 --scale=2 --notext -o " + symboltools::shellQuote(file) +
                                         " -d ABC && echo ok")
                     .empty());
    cv::Mat grey = cv::imread(file, cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(grey.empty());
    cv::Mat binary;
    cv::threshold(grey, binary, 128, 255, cv::THRESH_BINARY);
    // The first and last bar on the middle row.
    const int row = binary.rows / 2;
    int first = -1;
    int last = -1;
    for (int x = 0; x < binary.cols; ++x) {
        if (binary.at<unsigned char>(row, x) == 0) {
            last = x;
            if (first < 0)
                first = x;
        }
    }
    ASSERT_GT(last, first);

    // The symbol has 19 bars, so the first range just admits it and the second starts one bar too
    // high.
    for (const char* range : {R"({"MinValue": 19, "MaxValue": 19})", R"({"MinValue": 20, "MaxValue": 30})"}) {
        // The task setting names the specification "bars", and that is how the bar count range
        // gets from one to the other.
        const std::string json = std::string(R"({"BarcodeFormatSpecificationOptions": [{"Name": "bars",
            "BarcodeFormatIds": ["BF_CODE_128"], "BarcodeZoneBarCountRangeArray": [)") +
                                 range + R"(]}], "BarcodeReaderTaskSettingOptions": [{"Name": "t",
            "BarcodeFormatSpecificationNameArray": ["bars"]}]})";
        VTRef<VT_QVLParameter> document = MakeRef<VT_QVLParameter>();
        std::string text;
        ASSERT_EQ(0, document->InitParameterFromString(json.c_str(), text)) << text;
        // The specification is created before the task setting that refers to it by name.
        ASSERT_EQ(0, document->CreateParameters<KJQ_BarcodeFormatSpecification>(text)) << text;
        ASSERT_EQ(0, document->CreateParameters<KJQ_BarcodeReaderTaskSetting>(text)) << text;
        VTRef<KJQ_BarcodeReaderTaskSetting> setting = document->GetParameter<KJQ_BarcodeReaderTaskSetting>("t");
        ASSERT_TRUE(setting);

        Reset(MakeRef<VTMatrix>(binary));
        // A plain pointer is handed over; setting stays alive until the end of this round, past
        // the Decode() call.
        decoder->setting = setting.get();
        VTRef<LocalizedBarcodeObject> element =
            Element(LBF_ONED, Box(first + 1, row - 10, last - first - 2, 20));
        element->locatedImage = image;
        // Exactly the lowest score that passes without a second judgement, which leaves the bar
        // count to decide.
        element->oneDInfo.score = 75;
        // The text "19" occurs in the first range and not in the second, so the expectation
        // follows from the range itself.
        const bool fits = std::string(range).find("19") != std::string::npos;
        EXPECT_EQ(fits ? 1u : 0u, Decode(element).size()) << range;
    }
}

}  // namespace
