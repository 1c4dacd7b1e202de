/*
 * Drives the deformation-resisting, complementing and scale-up stages over one synthetic zone and
 * checks which image, zone, result and scale each hands to the next. A driver double does the
 * image work, so the tests see the stages' own decisions: when to call the driver and when to pass
 * the parent's data on. Most tests run the bare stages through the fixture; the later ones link
 * the wrappers around them and check what these publish to a receiver. Parents are created and
 * linked before their children, as each stage reads its parent's record.
 */
#include <gtest/gtest.h>

#include <vector>

#include "falvex/VTTransform.h"
#include "ostrune/IntermediateResultReceiver.h"
#include "sections/DP_ScaleUpBarcodeImage.h"
#include "sections/DW_DeblurModes.h"
#include "sections/DW_ScaleUpBarcodeImage.h"
#include "DecodeChainDriverDouble.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// One localized zone carrying its own grayscale image (half the source's
// size) and the three stages over it.
class DecodeChainStages : public testing::Test {
protected:
    VTRef<LocalizedBarcodeObject> zone(int locatedType, int locationMode = 0)
    {
        VTRef<KJQ_CodeArea> area = MakeRef<KJQ_CodeArea>(200, 200);
        // A square of 80 pixels in source coordinates, starting at the top left corner; vertex 2
        // is the bottom right one.
        const VTPoint_<int> v[4] = {{40, 40}, {120, 40}, {120, 120}, {40, 120}};
        area->SetVertices(v);
        area->formatContainer.locatedType = locatedType;
        area->locationMode = locationMode;
        area->moduleSize = 5.0f;
        // Maps source to grayscale coordinates: (40, 40) becomes (20, 20) and (120, 120) becomes
        // (60, 60). The binary image is as large as the source, so it goes with an identity
        // matrix.
        VTRef<VTMatrix> half = VTTransform::GetIdentityMatrix();
        VTTransform::AddScaleTimeToOperateMat(half.get(), 0.5, 0.5);
        return MakeRef<LocalizedBarcodeObject>(m_sourceObject, area.get(), m_localBin, VTTransform::GetIdentityMatrix(),
                                               m_gray, half);
    }
    VTRef<KJQCodeAreaInfo> run(VTRef<LocalizedBarcodeObject> z, BarcodeComplementMode complement = BCM_GENERAL)
    {
        // The stages get the address of this member, not of the parameter, which would be gone
        // when a test looks at them after the run.
        m_complementMode = BarcodeComplementModeStruct(complement);
        // Each run replaces the three stages, so the members describe the latest run only.
        m_resisted = MakeRef<DP_DeformationResistedBarcodeImage>(nullptr, &m_deformationMode, z, nullptr);
        m_complemented = MakeRef<DP_ComplementedBarcodeImage>(m_resisted.get(), &m_complementMode);
        m_scaled = MakeRef<DP_ScaleUpBarcodeImage>(m_complemented.get(), &m_scaleUpMode);
        // The parent links go once computed; the stages keep their records.
        m_resisted->GetEntityData(true);
        m_complemented->GetEntityData(true);
        // The last stage's record is the outcome of the chain; it is empty when the crop failed.
        return m_scaled->GetEntityData(true);
    }

    // Declared first, so the double is installed before the other members are built and removed
    // after they are destroyed. Each test gets a new fixture and thus starts with the double's
    // default answers.
    DriverDouble m_driver;
    VTRef<VTMatrix> m_source = MakeRef<VTMatrix>(200, 200, CV_8UC1, 128, true);
    // Built from m_source, which must therefore be declared above it.
    VTRef<VTSourceImageObject> m_sourceObject = MakeRef<VTSourceImageObject>(m_source.get(), 1, 0, 100000);
    VTRef<VTMatrix> m_gray = MakeRef<VTMatrix>(100, 100, CV_8UC1, 128, true);
    VTRef<VTMatrix> m_localBin = MakeRef<VTMatrix>(200, 200, CV_8UC1, 255, true);
    DeformationResistingModeStruct m_deformationMode;
    BarcodeComplementModeStruct m_complementMode;
    VTLX_ScaleUpModeStruct m_scaleUpMode;
    VTRef<DP_DeformationResistedBarcodeImage> m_resisted;
    VTRef<DP_ComplementedBarcodeImage> m_complemented;
    VTRef<DP_ScaleUpBarcodeImage> m_scaled;
};

TEST_F(DecodeChainStages, ZonesTheDirectScanReadOrDpmZonesPassThrough)
{
    VTRef<LocalizedBarcodeObject> scanned = zone(LBF_ONED);
    // One decoded row is enough to mark the zone as read by the direct scan.
    scanned->oneDInfo.decodedRows = {{3, 4}};
    VTRef<KJQCodeAreaInfo> record = run(scanned);
    ASSERT_TRUE(record);
    // The chain hands on the binary image here, while the grayscale one travels along in the
    // record.
    EXPECT_EQ(m_localBin.get(), m_resisted->OutputImageData());
    EXPECT_EQ(m_localBin.get(), record->image.get());
    EXPECT_EQ(m_gray.get(), record->grayImage.get());
    // The very same zone object, not a copy as for zones that go through the driver.
    EXPECT_EQ(scanned.get(), m_resisted->GetEntityData(false)->codeArea.get());
    EXPECT_EQ(0, m_driver.scaleCalls);

    VTRef<LocalizedBarcodeObject> dpm = zone(LBF_DATAMATRIX);
    dpm->SetDPMImages(MakeRef<VTMatrix>(10, 10, CV_8UC1, 0, true), MakeRef<VTMatrix>(10, 10, CV_8UC1, 0, true));
    record = run(dpm);
    ASSERT_TRUE(record);
    // The zone was made as a DataMatrix one, a type that otherwise gets a complement call. Here
    // its type ends as 0 and the driver's list stays empty.
    EXPECT_EQ(0, dpm->formatContainer.locatedType);
    EXPECT_EQ(m_localBin.get(), record->image.get());
    EXPECT_TRUE(m_driver.complemented.empty());
    EXPECT_EQ(0, m_driver.scaleCalls);
}

TEST_F(DecodeChainStages, FastScanZonesAreClonedOthersWarped)
{
    run(zone(LBF_ONED, LM_ONED_FAST_SCAN));
    // A fast scan zone reaches the driver with its coordinates unchanged, so x is still 40.
    EXPECT_EQ(40, m_driver.resistedArea.x);
    run(zone(LBF_ONED));
    // Here the zone was mapped into the half-size image: 40 * 0.5 = 20.
    EXPECT_EQ(20, m_driver.resistedArea.x);
}

TEST_F(DecodeChainStages, ComplementingOnlyGeneralModeAndExactlyQrOrDataMatrix)
{
    struct Case {
        BarcodeComplementMode mode;
        int locatedType;
        std::vector<int> calls;
    } const cases[] = {
        {BCM_GENERAL, LBF_QR_CODE, {8}},
        {BCM_GENERAL, LBF_DATAMATRIX, {4}},
        {BCM_GENERAL, LBF_QR_CODE | LBF_DATAMATRIX, {}},
        {BCM_GENERAL, LBF_ONED, {}},
        {BCM_SKIP, LBF_QR_CODE, {}},
    };
    for (const Case& c : cases) {
        // The list adds up over runs, so without clearing it a case would also see the calls of
        // those before it.
        m_driver.complemented.clear();
        VTRef<LocalizedBarcodeObject> z = zone(c.locatedType);
        VTRef<KJQCodeAreaInfo> record = run(z, c.mode);
        ASSERT_TRUE(record);
        EXPECT_EQ(c.calls, m_driver.complemented) << c.locatedType;
        // Each stage holds its own zone.
        EXPECT_NE(m_resisted->GetEntityData(false)->codeArea.get(), m_complemented->GetEntityData(false)->codeArea.get());
        // Though the stages work on their own zones, the record still leads back to the one passed
        // in.
        EXPECT_EQ(z.get(), record->originalCodeArea.get());
    }
    // Only the pure DataMatrix case sets this value, to 5.0 * 0.5. Both factors are exact in
    // binary, so an exact comparison holds.
    EXPECT_EQ(2.5f, m_driver.dmModuleSize);  // the zone's module size in the half-size image
}

TEST_F(DecodeChainStages, ARecordWithAResultIsNeitherComplementedNorScaled)
{
    m_driver.decodedWhileResisting = MakeRef<zxing::Result>("X", VTArrayRef<std::uint8_t>(), VTArrayRef<std::uint8_t>(),
                                                           zxing::Result::Points(), 0, 1);
    // Straightening and enlarging are both on, so a wrongly made scale call would show as an 80
    // pixel image instead of the straightened one.
    m_driver.straighten = true;
    m_driver.enlarge = true;
    VTRef<KJQCodeAreaInfo> record = run(zone(LBF_QR_CODE));
    ASSERT_TRUE(record);
    EXPECT_EQ(m_driver.decodedWhileResisting.get(), record->result.get());
    EXPECT_TRUE(m_driver.complemented.empty());
    EXPECT_EQ(0, m_driver.scaleCalls);
    EXPECT_EQ(0, m_resisted->GetEntityData(false)->codeArea->angle);  // straightened
    // Both later stages pass the first one's image on untouched.
    EXPECT_EQ(m_resisted->OutputImageData(), record->image.get());
}

TEST_F(DecodeChainStages, ScaledUpImageOrTheParentsAndNoRecordWithoutACrop)
{
    VTRef<KJQCodeAreaInfo> record = run(zone(LBF_QR_CODE));
    ASSERT_TRUE(record);
    // The driver is asked but changes nothing, so the stage falls back on its parent's image and a
    // scale of 1.
    EXPECT_EQ(1, m_driver.scaleCalls);
    EXPECT_EQ(m_complemented->OutputImageData(), m_scaled->OutputImageData());
    EXPECT_EQ(1.0f, record->scale);

    m_driver.enlarge = true;
    record = run(zone(LBF_QR_CODE));
    ASSERT_TRUE(record);
    EXPECT_EQ(80, record->image->cols());
    EXPECT_EQ(2.0f, record->scale);

    // The switches stay set between runs: enlarge is still on here, yet without a crop there is
    // nothing to scale.
    m_driver.cropFails = true;
    EXPECT_FALSE(run(zone(LBF_QR_CODE)));
    EXPECT_EQ(nullptr, m_resisted->OutputImageData());
    // The location can still be asked for without a record and is then all zeros; with a crop this
    // x would be 60.
    EXPECT_EQ(0, m_complemented->OutputLocation().points[2].x);
}

// Counts the units the chain's wrappers hand over.
class StageReceiver : public CIntermediateResultReceiver {
public:
    void OnDeformationResistedBarcodeImageUnitReceived(kjq::intermediate_results::CDeformationResistedBarcodeImageUnit* unit,
                                                       const IntermediateResultExtraInfo*) override
    {
        units.push_back(unit);
    }
    void OnComplementedBarcodeImageUnitReceived(kjq::intermediate_results::CComplementedBarcodeImageUnit* unit,
                                                const IntermediateResultExtraInfo*) override
    {
        units.push_back(unit);
    }
    void OnScaledUpBarcodeImageUnitReceived(kjq::intermediate_results::CScaledUpBarcodeImageUnit* unit,
                                            const IntermediateResultExtraInfo*) override
    {
        units.push_back(unit);
    }
    void OnDecodedBarcodesReceived(kjq::intermediate_results::CDecodedBarcodesUnit* unit,
                                   const IntermediateResultExtraInfo*) override
    {
        units.push_back(unit);
    }
    // Holds pointers to the common base, so units of different stages share one list in order of
    // arrival. They are not owned and are valid only while the wrappers live.
    std::vector<veltrosan::intermediate_results::CIntermediateResultUnit*> units;
};

TEST_F(DecodeChainStages, WrappersPublishTheirStagesImagesAndZone)
{
    m_driver.enlarge = true;
    VTRef<LocalizedBarcodeObject> z = zone(LBF_QR_CODE);
    VTRef<DW_DeformationResistedBarcodeImage> resisted =
        MakeRef<DW_DeformationResistedBarcodeImage>("d", m_source.get(), &m_deformationMode, z, nullptr);
    VTRef<DW_ComplementedBarcodeImage> complemented =
        MakeRef<DW_ComplementedBarcodeImage>("c", m_source.get(), &m_complementMode);
    VTRef<DW_ScaleUpBarcodeImage> scaled = MakeRef<DW_ScaleUpBarcodeImage>("s", m_source.get(), &m_scaleUpMode);
    // The zone brings its own grayscale image: ready without a parent.
    resisted->SetRequiredDataAvailableFlag(true);
    // The parent is linked before the child is flagged as ready, since the child takes its input
    // from there.
    complemented->SetParentData(resisted.get());
    complemented->SetRequiredDataAvailableFlag(true);
    scaled->SetParentData(complemented.get());
    scaled->SetRequiredDataAvailableFlag(true);
    // Only the last wrapper is told to generate; the checks below expect images from its parents
    // as well.
    scaled->GenerateDataIfEmpty();

    EXPECT_EQ(IRUT_DEFORMATION_RESISTED_BARCODE_IMAGE, resisted->GetType());
    EXPECT_EQ(IRUT_COMPLEMENTED_BARCODE_IMAGE, complemented->GetType());
    EXPECT_EQ(IRUT_SCALED_UP_BARCODE_IMAGE, scaled->GetType());
    ASSERT_NE(nullptr, resisted->GetImageData());
    EXPECT_EQ(m_gray->GetWidth(), resisted->GetImageData()->GetWidth());
    ASSERT_NE(nullptr, scaled->GetImageData());
    EXPECT_EQ(80, scaled->GetImageData()->GetWidth());
    // The zone in the half-size grayscale image.
    EXPECT_EQ(60, complemented->GetLocation().points[2].x);

    StageReceiver receiver;
    resisted->StageReceiverCallback(&receiver, nullptr);
    complemented->StageReceiverCallback(&receiver, nullptr);
    scaled->StageReceiverCallback(&receiver, nullptr);
    ASSERT_EQ(3u, receiver.units.size());
    // The cast gives the same base pointer type the receiver stored, so the addresses can be
    // compared.
    EXPECT_EQ(static_cast<veltrosan::intermediate_results::CIntermediateResultUnit*>(scaled.get()), receiver.units[2]);

    // Without a linked parent the later stages make nothing.
    VTRef<DW_ComplementedBarcodeImage> alone = MakeRef<DW_ComplementedBarcodeImage>("a", m_source.get(), &m_complementMode);
    // Being flagged as ready is not enough: with no parent record there is no image, and the
    // location stays zero.
    alone->SetRequiredDataAvailableFlag(true);
    alone->GenerateDataIfEmpty();
    EXPECT_EQ(nullptr, alone->GetImageData());
    EXPECT_EQ(0, alone->GetLocation().points[1].x);
}

TEST_F(DecodeChainStages, DecodedBarcodesUnitPublishesTheZonesBarcodeOnceSet)
{
    VTRef<LocalizedBarcodeObject> z = zone(LBF_QR_CODE);
    // The process keeps the address of this vector, as checked below, so it must outlive the
    // unit's use.
    std::vector<DeblurModeStruct> modes = {DeblurModeStruct(DM_BASED_ON_LOC_BIN)};
    VTRef<DW_DeblurModes> unit =
        MakeRef<DW_DeblurModes>("b", nullptr, m_source.get(), 9, &modes, nullptr, BF_QR_CODE, 4, z, 0);
    // The binary image, the zone in it and its matrix are handed over before generation, and the
    // process then holds them.
    unit->SetCodeAreaInLocBin(m_localBin, z->GetLocalCodeArea(), z->GetTransMatFromSrcImage());
    unit->SetRequiredDataAvailableFlag(true);
    EXPECT_EQ(IRUT_DECODED_BARCODES, unit->GetType());
    EXPECT_EQ(0, unit->GetCount());
    unit->GenerateDataIfEmpty();
    DP_DeblurModes* process = unit->GetData(false);
    ASSERT_NE(nullptr, process);
    ASSERT_TRUE(process->GetCodeAreaInLocBin());
    EXPECT_EQ(m_localBin.get(), process->GetCodeAreaInLocBin()->image.get());
    EXPECT_EQ(&modes, process->GetModes());
    // Generating alone yields no barcode: the count stays 0 and index 0 gives null.
    EXPECT_EQ(0, unit->GetCount());
    EXPECT_EQ(nullptr, unit->GetDecodedBarcode(0));

    zxing::Result::Points points = {MakeRef<zxing::ResultPoint>(0.0f, 0.0f), MakeRef<zxing::ResultPoint>(9.0f, 0.0f),
                                    MakeRef<zxing::ResultPoint>(9.0f, 9.0f), MakeRef<zxing::ResultPoint>(0.0f, 9.0f)};
    VTRef<DecodeBarcodeObject> barcode = DecodeBarcodeObject::Create(
        m_localBin, MakeRef<zxing::Result>("Q", VTArrayRef<std::uint8_t>(), VTArrayRef<std::uint8_t>(), points,
                                           BF_QR_CODE, 1),
        0);
    // Set on the process, not on the unit: the unit looks the barcode up there, so its count
    // changes from 0 to 1 without generating again.
    process->SetDecodedBarcode(barcode);
    EXPECT_EQ(1, unit->GetCount());
    EXPECT_EQ(static_cast<const kjq::intermediate_results::CDecodedBarcodeElement*>(barcode.get()),
              unit->GetDecodedBarcode(0));
    // An index at or past the count gives null, so callers can probe without checking the count
    // first.
    EXPECT_EQ(nullptr, unit->GetDecodedBarcode(1));
    StageReceiver receiver;
    unit->StageReceiverCallback(&receiver, nullptr);
    ASSERT_EQ(1u, receiver.units.size());
    // Publishing does not use the barcode up; the unit still reports it afterwards.
    EXPECT_EQ(1, unit->GetCount());
}

}  // namespace
