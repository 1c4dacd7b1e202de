/*
 * Checks how a located zone's set of possible barcode types is narrowed, and how its bounds are
 * refined on an image scaled down from its source. The first tests place finder patterns in
 * hand-made zones and look at the type and first vertex that the rejudging leaves. One test takes
 * the scale back out of a source transform. The last ones run the process with a scripted
 * detector, installed through the factory, which answers from a global script; tests change that
 * script before they call detect, and read its call count afterwards.
 */
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "falvex/VTTransform.h"
#include "sections/DP_TypedBarcodeZones.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// An upright zone with its vertices clockwise from the top left at (50, 50); a width of 100 puts
// the right side at x = 150. The type is a set of format bits, so several kinds can be given at
// once.
VTRef<KJQ_CodeArea> Box(int type, int width, int height, int imageSize = 400)
{
    VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(imageSize, imageSize);
    const VTPoint_<int> v[4] = {{50, 50}, {50 + width, 50}, {50 + width, 50 + height}, {50, 50 + height}};
    zone->SetVertices(v);
    zone->formatContainer.locatedType = type;
    return zone;
}

// A square finder pattern of side size at (x, y).
void Pattern(KJQ_CodeArea& zone, int k, int x, int y, int size, int confidence)
{
    // The slot k is chosen by the caller and is not tied to the position: one test puts a pattern
    // near vertex 2 into slot 0.
    QRLocationPattern& p = zone.qrFinderPatterns[k];
    p.vertices[0] = {x, y};
    p.vertices[1] = {x + size, y};
    p.vertices[2] = {x + size, y + size};
    p.vertices[3] = {x, y + size};
    p.centerX = x + size / 2.0f;
    p.centerY = y + size / 2.0f;
    p.score = confidence;
}

TEST(QRFinderPatternRejudge, ZoneSizeAgainstPatternSizeKeepsOneQRKind)
{
    // The zone starts as both QR kinds, and the expected type is the one kept, or 0 for neither.
    // On a side of 100, a pattern of 30 is a share of 0.3 and leaves QR Code, while 40 is 0.4 and
    // leaves Micro QR. A confidence of 50 against a least score of 50 does not count: it must be
    // higher.
    struct Case {
        const char* name;
        int height;   // of a zone 100 wide
        int pattern;  // side of the three patterns
        int confidence;
        int minScore;
        int expected;
    } cases[] = {
        {"uneven sides", 160, 30, 80, 50, 0},
        {"patterns small for the zone", 100, 30, 80, 50, LBF_QR_CODE},
        {"patterns large for the zone", 100, 40, 80, 50, LBF_MICRO_QR},
        {"no pattern above the score", 100, 30, 50, 50, 0},
        {"stricter score", 100, 30, 55, 60, 0},
    };
    for (const Case& c : cases) {
        VTRef<KJQ_CodeArea> zone = Box(LBF_QR_CODE | LBF_MICRO_QR, 100, c.height);
        // The patterns lie two pixels inside the zone's corners: a side of 30 starts at 148 - 30 =
        // 118 and ends at 148, with the zone's edge at 150. Slots 0, 1 and 3 go with the vertices
        // of the same number.
        Pattern(*zone, 0, 52, 52, c.pattern, c.confidence);
        Pattern(*zone, 1, 148 - c.pattern, 52, c.pattern, c.confidence);
        Pattern(*zone, 3, 52, 148 - c.pattern, c.pattern, c.confidence);
        DP_TypedBarcodeZones::RejudgeCodeAreaWithQRFinderPattern(*zone, c.minScore);
        EXPECT_EQ(c.expected, zone->formatContainer.locatedType) << c.name;
    }
}

TEST(QRFinderPatternRejudge, MicroQRTurnsItsPatternCornerFirstAndOtherKindsStay)
{
    VTRef<KJQ_CodeArea> zone = Box(LBF_MICRO_QR | LBF_DATAMATRIX, 100, 100);
    // Covers 108 to 148 both ways, so the nearest vertex is (150, 150), which must become vertex
    // 0. The DataMatrix bit has to survive.
    Pattern(*zone, 0, 108, 108, 40, 70);  // near vertex 2
    DP_TypedBarcodeZones::RejudgeCodeAreaWithQRFinderPattern(*zone, 50);
    EXPECT_EQ(LBF_MICRO_QR | LBF_DATAMATRIX, zone->formatContainer.locatedType);
    EXPECT_EQ(VTPoint_<int>(150, 150), zone->GetVertex(0));

    // Sides of 1 to 3 would cost a QR zone its type, but a zone with no QR kind is left as it is.
    VTRef<KJQ_CodeArea> oneD = Box(LBF_ONED, 100, 300);
    DP_TypedBarcodeZones::RejudgeCodeAreaWithQRFinderPattern(*oneD, 50);
    EXPECT_EQ(LBF_ONED, oneD->formatContainer.locatedType);
}

// A zone foreshortened towards its left side, with square finder patterns of
// share modules of a side at the given corners of the symbol's own frame.
VTRef<KJQ_CodeArea> ZoneInPerspective(int type, float share, std::initializer_list<VTPoint_<float>> patternCorners)
{
    // The symbol's own frame is the unit square, so lengths in it are shares of the symbol's side.
    // In the image the left side is 155 - 45 = 110 pixels long and the right side 175 - 35 = 140.
    const std::vector<VTPoint_<float>> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const std::vector<VTPoint_<float>> image = {{50, 45}, {200, 35}, {200, 175}, {50, 155}};
    VTRef<VTMatrix> toImage = VTTransform::GetPerspectiveTransform(square, image);
    VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(400, 400);
    const VTPoint_<int> v[4] = {{50, 45}, {200, 35}, {200, 175}, {50, 155}};
    zone->SetVertices(v);
    zone->formatContainer.locatedType = type;
    int k = 0;
    for (const VTPoint_<float>& at : patternCorners) {
        const std::vector<VTPoint_<float>> corners = {
            at, {at.x + share, at.y}, {at.x + share, at.y + share}, {at.x, at.y + share}};
        std::vector<VTPoint_<float>> mapped;
        VTTransform::VTPerspectiveTransform(corners, mapped, toImage.get());
        // Slots are filled in the order of the list, whatever corner each pattern lies at.
        QRLocationPattern& p = zone->qrFinderPatterns[k++];
        // The cast cuts off the fraction, so vertices can be up to a pixel off the mapped corners,
        // while the centre keeps its fraction.
        for (int c = 0; c < 4; ++c)
            p.vertices[c] = VTPoint_<int>(static_cast<int>(mapped[c].x), static_cast<int>(mapped[c].y));
        p.centerX = (mapped[0].x + mapped[2].x) / 2;
        p.centerY = (mapped[0].y + mapped[2].y) / 2;
        p.score = 80;
    }
    return zone;
}

TEST(QRFinderPatternRejudge, MicroQRInPerspectiveIsSmallInItsOwnFrame)
{
    // Micro QR M4 (finder 7 of 17 modules): the far side is long enough for
    // the side lengths to call it a QR Code.
    VTRef<KJQ_CodeArea> micro = ZoneInPerspective(LBF_QR_CODE, 7.0f / 17, {{0, 0}});
    DP_TypedBarcodeZones::RejudgeCodeAreaWithQRFinderPattern(*micro, 50);
    EXPECT_EQ(LBF_QR_CODE, micro->formatContainer.locatedType);
    // Now the pattern sits at the bottom left, by vertex 3. With the last argument true the type
    // changes to Micro QR, though that bit was not set before.
    micro = ZoneInPerspective(LBF_QR_CODE, 7.0f / 17, {{0, 1 - 7.0f / 17}});
    DP_TypedBarcodeZones::RejudgeCodeAreaWithQRFinderPattern(*micro, 50, true);
    EXPECT_EQ(LBF_MICRO_QR, micro->formatContainer.locatedType);
    EXPECT_EQ(VTPoint_<int>(50, 155), micro->GetVertex(0));  // the pattern's corner first

    // A QR Code version 1 (7 of 21) in the same perspective stays one.
    const float qr = 7.0f / 21;
    // Here the share is 7 / 21, about 0.33, and only the Micro QR bit goes.
    VTRef<KJQ_CodeArea> code = ZoneInPerspective(LBF_QR_CODE | LBF_MICRO_QR, qr, {{0, 0}, {1 - qr, 0}, {0, 1 - qr}});
    DP_TypedBarcodeZones::RejudgeCodeAreaWithQRFinderPattern(*code, 50, true);
    EXPECT_EQ(LBF_QR_CODE, code->formatContainer.locatedType);
}

TEST(SourceTransformScale, RoundedScaleOfAnyTransformIsAtLeastOne)
{
    // Builds a transform from source to image, first the scale and then the turn. The scale read
    // back is the inverse of the factor: 0.5 gives 2 and 0.25 gives 4.
    auto scaled = [](double factor, double degrees) {
        VTRef<VTMatrix> m = VTTransform::GetIdentityMatrix();
        VTTransform::AddScaleTimeToOperateMat(m.get(), factor, factor);
        if (degrees != 0) {
            VTRef<VTMatrix> r = VTTransform::GetRotationMatrix(VTPoint_<float>(0, 0), degrees, 1.0);
            VTTransform::AddRotateMatToOperateMat(m.get(), r.get());
        }
        return m;
    };
    EXPECT_EQ(1, ScaleFromSourceTransform(nullptr));
    EXPECT_EQ(1, ScaleFromSourceTransform(scaled(1.0, 0).get()));
    EXPECT_EQ(2, ScaleFromSourceTransform(scaled(0.5, 0).get()));
    // A region turned by a quarter has m00 = 0: its scale still holds.
    EXPECT_EQ(2, ScaleFromSourceTransform(scaled(0.5, 90).get()));
    EXPECT_EQ(4, ScaleFromSourceTransform(scaled(0.25, 180).get()));
    // An enlarged image would give 0.5, and an all-zero matrix has no inverse scale; both must
    // come out as 1, as a null pointer does.
    EXPECT_EQ(1, ScaleFromSourceTransform(scaled(2.0, 0).get()));
    VTMatrix zero(3, 3, CV_64FC1, 0, true);
    EXPECT_EQ(1, ScaleFromSourceTransform(&zero));
}

// What the bound detector double reports, and what it saw.
struct DetectorScript {
    int state = 2;
    bool found = true;
    int classifiedType = LBF_DATAMATRIX;
    bool valid = true;
    int classifyCalls = 0;
};
DetectorScript g_script;

// Stands in for the real detector: it looks at no pixels and writes only the status, the call
// count and the zone's type and module size. It keeps a plain pointer to the zone, which must
// outlive it.
class ScriptedDetector : public CodeAreaBoundDetector {
public:
    explicit ScriptedDetector(AreaBoundsInfo* bounds) : m_zone(bounds ? bounds->codeArea : nullptr) {}
    bool DetectBound(BoundStatus& status) override
    {
        status.state = g_script.state;
        return g_script.found;
    }
    void ClassifyBarcodeFormat() override
    {
        ++g_script.classifyCalls;
        if (m_zone) {
            m_zone->formatContainer.locatedType = g_script.classifiedType;
            // In pixels of the image before scale-down; on the half-sized image the test expects
            // 4.
            m_zone->moduleSize = 8.0f;
        }
    }
    bool IsValidCodeArea() override { return g_script.valid; }

private:
    KJQ_CodeArea* m_zone;
};

// Has the signature the factory asks for, but passes on only the bounds, which lead to the zone.
VTRef<CodeAreaBoundDetector> MakeScripted(AreaBoundsInfo* bounds, VTMatrix*, VTMatrix*, const VTMatrix*,
                                          std::uint64_t, VT_TaskSettingBase*)
{
    return MakeRef<ScriptedDetector>(bounds);
}

// A typed-zones process on an image scaled to half its source, with the
// grayscale image before scale-down held by its decoder.
class TypedBounds : public testing::Test {
protected:
    void SetUp() override
    {
        // Tests change the global script, so each one must start from its defaults.
        g_script = DetectorScript();
        CodeAreaBoundDetector::SetFactory(&MakeScripted);
        m_process = MakeRef<DP_TypedBarcodeZones>(nullptr, &m_colourMode, 0xFE3BFFFFULL, nullptr);
        VTRef<VTMatrix> half = VTTransform::GetIdentityMatrix();
        VTTransform::AddScaleTimeToOperateMat(half.get(), 0.5, 0.5);
        m_process->GetTransformMatFromSourceImage() = half;
        VTRef<KJQ_CodeAreaDecoder> decoder = MakeRef<KJQ_CodeAreaDecoder>();
        // 800 pixels a side against the 400 of the zones' image, in keeping with the transform of
        // 0.5.
        decoder->grayImageBeforeScale = MakeRef<VTMatrix>(800, 800, CV_8UC1, 200, true);
        m_process->SetDecoder(decoder);
    }
    // The factory is static and would otherwise hand the scripted detector to tests that run
    // later.
    void TearDown() override { CodeAreaBoundDetector::SetFactory(nullptr); }

    // The zone covers 50 to 170 both ways on a 400 by 400 image, the size Box assumes by default.
    VTRef<KJQCodeAreaUnit> statisticsZone(int type, int mode = LM_STATISTICS)
    {
        VTRef<KJQ_CodeArea> zone = Box(type, 120, 120);
        zone->locationMode = mode;
        zone->locatedImage = MakeRef<VTMatrix>(400, 400, CV_8UC1, 0, true);
        return MakeRef<KJQCodeAreaUnit>(zone, 0);
    }
    bool detect(VTRef<KJQCodeAreaUnit> unit)
    {
        BoundStatus status;
        return m_process->DetectCodeAreaBds(unit, status, unit->codeArea->locatedImage);
    }

    // The process is given this member's address; declared first, it is destroyed after the
    // process.
    BarcodeColourModeStruct m_colourMode;
    VTRef<DP_TypedBarcodeZones> m_process;
};

TEST_F(TypedBounds, OneDZoneOnAHalfScaledImageIsKeptFromScore50AndReclassifiedBelow)
{
    VTRef<KJQCodeAreaUnit> sure = statisticsZone(LBF_ONED);
    // 50 is the lowest score that keeps the type without a call to classify; 49 below takes the
    // other path.
    sure->codeArea->formatContainer.SetFormatScore(LBF_ONED, 50);
    EXPECT_TRUE(detect(sure));
    EXPECT_EQ(0, g_script.classifyCalls);
    EXPECT_EQ(LBF_ONED, sure->codeArea->formatContainer.locatedType);

    VTRef<KJQCodeAreaUnit> weak = statisticsZone(LBF_ONED);
    weak->codeArea->formatContainer.SetFormatScore(LBF_ONED, 49);
    EXPECT_TRUE(detect(weak));
    EXPECT_EQ(1, g_script.classifyCalls);
    EXPECT_EQ(LBF_DATAMATRIX, weak->codeArea->formatContainer.locatedType);
    // The module size is that of the image the zone lies on.
    EXPECT_FLOAT_EQ(4.0f, weak->codeArea->moduleSize);
    // The vertices stay in the coordinates of the scaled image, not doubled to those of the larger
    // one.
    EXPECT_EQ(VTPoint_<int>(50, 50), weak->codeArea->GetVertex(0));
}

TEST_F(TypedBounds, WeakOneDEvidenceIsDroppedAndFailedZonesLoseTheirType)
{
    VTRef<KJQCodeAreaUnit> dataBar = statisticsZone(LBF_ONED | LBF_GS1_DATABAR);
    KJQ_CodeArea& z = *dataBar->codeArea;
    // With these values and sides 0 and 2 not found, the 1D bit is dropped and the DataBar bit
    // stays, with no call to classify.
    z.oneDInfo.level = 1;
    z.oneDInfo.value1 = 2;
    z.sideBoundFound[0] = z.sideBoundFound[2] = false;
    EXPECT_TRUE(detect(dataBar));
    EXPECT_EQ(LBF_GS1_DATABAR, z.formatContainer.locatedType);

    // Bounds not found on a zone that nearly fills its image: no code.
    g_script.state = 0;
    g_script.found = false;
    VTRef<KJQCodeAreaUnit> failed = statisticsZone(LBF_DATAMATRIX);
    // Spans 395 of the image's 400 pixels each way.
    const VTPoint_<int> full[4] = {{2, 2}, {397, 2}, {397, 397}, {2, 397}};
    failed->codeArea->SetVertices(full);
    EXPECT_FALSE(detect(failed));
    EXPECT_EQ(0, failed->codeArea->formatContainer.locatedType);
    EXPECT_EQ(0, g_script.classifyCalls);

    // Other locators' zones keep the base outcome untouched.
    VTRef<KJQCodeAreaUnit> blocks = statisticsZone(LBF_QR_CODE, LM_CONNECTED_BLOCKS);
    // The script still reports failure, so detect returns false here too, but the type is not
    // cleared.
    EXPECT_FALSE(detect(blocks));
    EXPECT_EQ(LBF_QR_CODE, blocks->codeArea->formatContainer.locatedType);
}

}  // namespace
