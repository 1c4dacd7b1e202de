/*
 * Checks how a localized barcode element derives its facts from the zone it is built on: candidate
 * formats, rounded module size, coordinates and region id. The tests build a zone with one fixed
 * rectangle, wrap it in an element, and compare the getters with values worked out from that
 * rectangle. Elements are built in three ways: from a zone and an image, from a source image
 * object with transforms, or from another element with a narrowed format set and optional scores.
 */
#include <gtest/gtest.h>

#include "falvex/BarcodeFormats.h"
#include "falvex/VTTransform.h"
#include "api/BarcodeModes.h"
#include "sections/LocalizedBarcodeObject.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// The corners run from top left through top right, so vertex 0 is (20, 30) and vertex 2 is (120,
// 90). The tests' expected coordinates depend on this order.
VTRef<KJQ_CodeArea> Zone(int type, int mode = 0)
{
    VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(200, 200);
    const VTPoint_<int> v[4] = {{20, 30}, {120, 30}, {120, 90}, {20, 90}};
    zone->SetVertices(v);
    zone->formatContainer.locatedType = type;
    zone->locationMode = mode;
    return zone;
}

// Inverting turns the factor into its reciprocal: 0.5 gives a matrix that scales by 2.
VTRef<VTMatrix> invertedScale(double factor)
{
    VTRef<VTMatrix> m = VTTransform::GetIdentityMatrix();
    VTTransform::AddScaleTimeToOperateMat(m.get(), factor, factor);
    m->Invert();
    return m;
}

// The image must stay declared before the object, because members are initialised in declaration
// order and the object's initialiser uses the image.
struct Source {
    VTRef<VTMatrix> image = MakeRef<VTMatrix>(400, 400, CV_8UC1, 128, true);
    VTRef<VTSourceImageObject> object = MakeRef<VTSourceImageObject>(image.get(), 1, 0, 100);
};

TEST(LocalizedBarcodeObject, CandidateFormatsByLocatedType)
{
    // Located types are bit masks: 0x21 combines 0x20 and 0x1 and yields both formats. 0x3 yields
    // OneD alone although 0x2 by itself yields PDF417, and 0xC yields no format at all.
    struct Case {
        int type;
        std::uint64_t formats;
        const char* name;
    } const cases[] = {
        {0x21, BF_ONED | BF_GS1_DATABAR, "OneD,GS1 Databar"},
        {0x2, BF_PDF417, "PDF417"},
        {0x3, BF_ONED, "OneD"},
        {0x1, BF_ONED, "OneD"},
        {0x20, BF_GS1_DATABAR, "GS1 Databar"},
        {0x200, BF_POSTALCODE, "Postal Code"},
        {0x800, BF_DOTCODE, "DotCode"},
        {0x100, BF_MICRO_QR, "Micro QR"},
        {0xC, 0, "No Barcode Format"},
    };
    VTRef<VTMatrix> image = MakeRef<VTMatrix>(200, 200, CV_8UC1, 0, true);
    for (const Case& c : cases) {
        VTRef<KJQ_CodeArea> zone = Zone(c.type);
        LocalizedBarcodeObject element(zone.get(), image.get());
        EXPECT_EQ(c.formats, element.GetPossibleFormats()) << std::hex << c.type;
        EXPECT_STREQ(c.name, element.GetPossibleFormatsString()) << std::hex << c.type;
    }
    LocalizedBarcodeObject any(Zone(0x1).get(), image.get());
    // Here 0x3 is a set of formats, not a located type. A combination without a name of its own
    // reads "Unknown".
    LocalizedBarcodeObject twoFormats(any, 0x3, nullptr);
    EXPECT_STREQ("Unknown", twoFormats.GetPossibleFormatsString());
}

TEST(LocalizedBarcodeObject, ElementFacts)
{
    VTRef<VTMatrix> image = MakeRef<VTMatrix>(200, 200, CV_8UC1, 0, true);
    VTRef<KJQ_CodeArea> zone = Zone(LBF_QR_CODE);
    zone->angle = 33;
    LocalizedBarcodeObject element(zone.get(), image.get());
    // The zone was given no module size, which is reported as -1.
    EXPECT_EQ(-1, element.GetModuleSize());
    EXPECT_EQ(0, element.GetConfidence());
    EXPECT_EQ(33, element.GetAngle());
    EXPECT_EQ(ROET_LOCALIZED_BARCODE, element.GetElementType());
    EXPECT_EQ(120, element.GetLocation().points[2].x);
    // Both sides are compared as void pointers after the cast to the base class, since a base
    // subobject may lie at a different address than the whole element.
    EXPECT_EQ(static_cast<void*>(static_cast<veltrosan::intermediate_results::CRegionObjectElement*>(&element)),
              element.GetCRegionObjectElementPtr());
    element.moduleSize = 2.5f;
    // The getter returns a whole number, and 2.5 becomes 3 rather than being cut to 2.
    EXPECT_EQ(3, element.GetModuleSize());
    EXPECT_EQ(nullptr, element.GetReferencedElement());
}

TEST(LocalizedBarcodeObject, SourceCoordinatesAndLocalZone)
{
    Source source;
    // The zone was located on an image scaled by one half.
    VTRef<VTMatrix> toLocal = VTTransform::GetIdentityMatrix();
    VTTransform::AddScaleTimeToOperateMat(toLocal.get(), 0.5, 0.5);

    VTRef<KJQ_CodeArea> zone = Zone(LBF_DATAMATRIX);
    zone->moduleSize = 4;
    LocalizedBarcodeObject element(source.object, zone.get(), VTRef<VTMatrix>(), toLocal, VTRef<VTMatrix>(),
                                   VTRef<VTMatrix>());
    // The element applies the inverse of toLocal: x 20 / 0.5 = 40, 120 / 0.5 = 240, and module
    // size 4 / 0.5 = 8.
    EXPECT_EQ(40, element.GetVertex(0).x);
    EXPECT_EQ(240, element.GetVertex(2).x);
    EXPECT_FLOAT_EQ(8.0f, element.moduleSize);
    EXPECT_FALSE(element.IsLocalCoordinates());
    // The local area goes back through toLocal, so 40 becomes 20 and 8 becomes 4 again.
    VTRef<KJQ_CodeArea> local = element.GetLocalCodeArea();
    ASSERT_TRUE(local);
    EXPECT_EQ(20, local->GetVertex(0).x);
    EXPECT_FLOAT_EQ(4.0f, local->moduleSize);

    // The fast scan reports source coordinates already.
    VTRef<KJQ_CodeArea> scanned = Zone(LBF_ONED, LM_ONED_FAST_SCAN);
    LocalizedBarcodeObject fast(source.object, scanned.get(), VTRef<VTMatrix>(), toLocal, VTRef<VTMatrix>(),
                                VTRef<VTMatrix>());
    // The same toLocal is passed, yet x stays 20 instead of becoming 40.
    EXPECT_EQ(20, fast.GetVertex(0).x);
    EXPECT_NEAR(2.0f, GetScaleLevelFromTransformMat(invertedScale(0.5).get()), 1e-5f);
}

TEST(LocalizedBarcodeObject, RegionIdsDifferByLocatedType)
{
    Source source;
    VTRef<VTMatrix> identity = VTTransform::GetIdentityMatrix();
    LocalizedBarcodeObject element(source.object, Zone(0x21).get(), VTRef<VTMatrix>(), identity, VTRef<VTMatrix>(),
                                   VTRef<VTMatrix>());
    const char scores[11] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 11};
    LocalizedBarcodeObject asOneD(element, BF_ONED, scores);
    // The located type has to be set before the id is calculated, because the id depends on it.
    asOneD.formatContainer.locatedType = LBF_ONED;
    asOneD.CalcRegionHashId();
    LocalizedBarcodeObject asDataBar(element, BF_GS1_DATABAR, nullptr);
    asDataBar.formatContainer.locatedType = LBF_GS1_DATABAR;
    asDataBar.CalcRegionHashId();
    EXPECT_FALSE(asOneD.GetRegionHashId().empty());
    EXPECT_NE(asOneD.GetRegionHashId(), asDataBar.GetRegionHashId());
    EXPECT_EQ(BF_ONED, asOneD.GetPossibleFormats());
    // The last score, 11, breaks the descending run, so this shows that the copy reaches the final
    // entry.
    EXPECT_EQ(11, asOneD.formatContainer.formatScores[10]);
    EXPECT_EQ(source.object.get(), asOneD.GetSourceImageObject().get());
    // Same region, same type: the same id.
    LocalizedBarcodeObject again(element, BF_ONED, nullptr);
    again.formatContainer.locatedType = LBF_ONED;
    again.CalcRegionHashId();
    // The two elements were given different scores, one of them null, so scores must not affect
    // the id.
    EXPECT_EQ(asOneD.GetRegionHashId(), again.GetRegionHashId());
}

}  // namespace
