/*
 * Tests how a receiver's callbacks steer what is offered to it, and how a result unit stores its
 * matrices, ids and image tag. A receiver exposes one set of observation parameters: a bit mask of
 * unit types and a list of task names. The base version of a unit callback clears its own type's
 * bit, so a type whose callback isn't overridden stops being offered after the first call.
 * WouldDeliver reads both filters before a call, and kDefaults pairs callbacks with their bits so
 * that tests can loop over them. The unit tests use minimal concrete subclasses and go through
 * setters and getters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "ObservationParametersImp.h"
#include "ostrune/ImageTag.h"
#include "ostrune/IntermediateResultReceiver.h"
#include "ostrune/IntermediateResultUnit.h"

using namespace veltrosan;
using namespace veltrosan::intermediate_results;

namespace {

// Overrides nothing, so a callback made on it runs the base default and clears that type's bit.
class PlainReceiver : public CIntermediateResultReceiver {};

// Overrides a single callback. The base default for binary images is thereby replaced, and with it
// the clearing of that bit, while the other callbacks still switch themselves off.
class BinaryReceiver : public CIntermediateResultReceiver {
public:
    void OnBinaryImageUnitReceived(CBinaryImageUnit*, const IntermediateResultExtraInfo*) override { ++binaries; }
    int binaries = 0;
};

// Concrete tag for the ownership test. Clone returns a new heap object with the copied image id,
// and whoever receives it has to delete it.
class TestTag : public basic_structures::CImageTag {
public:
    ImageTagType GetType() const override { return ITT_VIDEO_FRAME; }
    CImageTag* Clone() const override { return new TestTag(*this); }
};

// Concrete unit whose Retain and Release do nothing, so its lifetime follows the scope or the
// unique_ptr that holds it and not a reference count.
class TestUnit : public CIntermediateResultUnit {
public:
    IntermediateResultUnitType GetType() const override { return IRUT_BINARY_IMAGE; }
    CIntermediateResultUnit* Clone() const override { return new TestUnit(*this); }
    void Retain() override {}
    void Release() override {}
};

// The processing layer's delivery test.
bool WouldDeliver(CIntermediateResultReceiver& receiver, IntermediateResultUnitType type, const char* task)
{
    CObservationParameters* parameters = receiver.GetObservationParameters();
    // IRUT_NULL has no bit in the mask, so asking for it there gives false; the first half lets it
    // through before the mask is read. The task filter still applies to it: with "task1" as the
    // sole observed task, IRUT_NULL for "task2" is refused.
    return (type == IRUT_NULL || parameters->IsResultUnitTypeObserved(type)) && parameters->IsTaskObserved(task);
}

// One row per unit callback: the bit its default should clear, a call that reaches it through the
// base class, and a name for failure messages.
struct DefaultCase {
    IntermediateResultUnitType type;
    std::function<void(CIntermediateResultReceiver&)> call;
    const char* name;
};

// The calls pass null for both arguments, so the base defaults must not dereference them. A new
// unit type needs a row here as well as a new count and mask in the tests below, which expect 27
// rows and 27 bits.
const DefaultCase kDefaults[] = {
    {IRUT_PREDETECTED_REGIONS, [](CIntermediateResultReceiver& r) { r.OnPredetectedRegionsReceived(nullptr, nullptr); }, "OnPredetectedRegionsReceived"},
    {IRUT_LOCALIZED_BARCODES, [](CIntermediateResultReceiver& r) { r.OnLocalizedBarcodesReceived(nullptr, nullptr); }, "OnLocalizedBarcodesReceived"},
    {IRUT_DECODED_BARCODES, [](CIntermediateResultReceiver& r) { r.OnDecodedBarcodesReceived(nullptr, nullptr); }, "OnDecodedBarcodesReceived"},
    {IRUT_LOCALIZED_TEXT_LINES, [](CIntermediateResultReceiver& r) { r.OnLocalizedTextLinesReceived(nullptr, nullptr); }, "OnLocalizedTextLinesReceived"},
    {IRUT_RECOGNIZED_TEXT_LINES, [](CIntermediateResultReceiver& r) { r.OnRecognizedTextLinesReceived(nullptr, nullptr); }, "OnRecognizedTextLinesReceived"},
    {IRUT_DETECTED_QUADS, [](CIntermediateResultReceiver& r) { r.OnDetectedQuadsReceived(nullptr, nullptr); }, "OnDetectedQuadsReceived"},
    {IRUT_NORMALIZED_IMAGES, [](CIntermediateResultReceiver& r) { r.OnNormalizedImagesReceived(nullptr, nullptr); }, "OnNormalizedImagesReceived"},
    {IRUT_COLOUR_IMAGE, [](CIntermediateResultReceiver& r) { r.OnColourImageUnitReceived(nullptr, nullptr); }, "OnColourImageUnitReceived"},
    {IRUT_SCALED_DOWN_COLOUR_IMAGE, [](CIntermediateResultReceiver& r) { r.OnScaledDownColourImageUnitReceived(nullptr, nullptr); }, "OnScaledDownColourImageUnitReceived"},
    {IRUT_GRAYSCALE_IMAGE, [](CIntermediateResultReceiver& r) { r.OnGrayscaleImageUnitReceived(nullptr, nullptr); }, "OnGrayscaleImageUnitReceived"},
    {IRUT_TRANSFORMED_GRAYSCALE_IMAGE, [](CIntermediateResultReceiver& r) { r.OnTransformedGrayscaleImageUnitReceived(nullptr, nullptr); }, "OnTransformedGrayscaleImageUnitReceived"},
    {IRUT_ENHANCED_GRAYSCALE_IMAGE, [](CIntermediateResultReceiver& r) { r.OnEnhancedGrayscaleImageUnitReceived(nullptr, nullptr); }, "OnEnhancedGrayscaleImageUnitReceived"},
    {IRUT_BINARY_IMAGE, [](CIntermediateResultReceiver& r) { r.OnBinaryImageUnitReceived(nullptr, nullptr); }, "OnBinaryImageUnitReceived"},
    {IRUT_TEXTURE_DETECTION_RESULT, [](CIntermediateResultReceiver& r) { r.OnTextureDetectionResultUnitReceived(nullptr, nullptr); }, "OnTextureDetectionResultUnitReceived"},
    {IRUT_TEXTURE_REMOVED_GRAYSCALE_IMAGE, [](CIntermediateResultReceiver& r) { r.OnTextureRemovedGrayscaleImageUnitReceived(nullptr, nullptr); }, "OnTextureRemovedGrayscaleImageUnitReceived"},
    {IRUT_TEXTURE_REMOVED_BINARY_IMAGE, [](CIntermediateResultReceiver& r) { r.OnTextureRemovedBinaryImageUnitReceived(nullptr, nullptr); }, "OnTextureRemovedBinaryImageUnitReceived"},
    {IRUT_CONTOURS, [](CIntermediateResultReceiver& r) { r.OnContoursUnitReceived(nullptr, nullptr); }, "OnContoursUnitReceived"},
    {IRUT_LINE_SEGMENTS, [](CIntermediateResultReceiver& r) { r.OnLineSegmentsUnitReceived(nullptr, nullptr); }, "OnLineSegmentsUnitReceived"},
    {IRUT_TEXT_ZONES, [](CIntermediateResultReceiver& r) { r.OnTextZonesUnitReceived(nullptr, nullptr); }, "OnTextZonesUnitReceived"},
    {IRUT_TEXT_REMOVED_BINARY_IMAGE, [](CIntermediateResultReceiver& r) { r.OnTextRemovedBinaryImageUnitReceived(nullptr, nullptr); }, "OnTextRemovedBinaryImageUnitReceived"},
    {IRUT_LONG_LINES, [](CIntermediateResultReceiver& r) { r.OnLongLinesUnitReceived(nullptr, nullptr); }, "OnLongLinesUnitReceived"},
    {IRUT_CORNERS, [](CIntermediateResultReceiver& r) { r.OnCornersUnitReceived(nullptr, nullptr); }, "OnCornersUnitReceived"},
    {IRUT_CANDIDATE_QUAD_EDGES, [](CIntermediateResultReceiver& r) { r.OnCandidateQuadEdgesUnitReceived(nullptr, nullptr); }, "OnCandidateQuadEdgesUnitReceived"},
    {IRUT_CANDIDATE_BARCODE_ZONES, [](CIntermediateResultReceiver& r) { r.OnCandidateBarcodeZonesUnitReceived(nullptr, nullptr); }, "OnCandidateBarcodeZonesUnitReceived"},
    {IRUT_SCALED_UP_BARCODE_IMAGE, [](CIntermediateResultReceiver& r) { r.OnScaledUpBarcodeImageUnitReceived(nullptr, nullptr); }, "OnScaledUpBarcodeImageUnitReceived"},
    {IRUT_DEFORMATION_RESISTED_BARCODE_IMAGE, [](CIntermediateResultReceiver& r) { r.OnDeformationResistedBarcodeImageUnitReceived(nullptr, nullptr); }, "OnDeformationResistedBarcodeImageUnitReceived"},
    {IRUT_COMPLEMENTED_BARCODE_IMAGE, [](CIntermediateResultReceiver& r) { r.OnComplementedBarcodeImageUnitReceived(nullptr, nullptr); }, "OnComplementedBarcodeImageUnitReceived"},
};

TEST(IntermediateResultReceiver, ObservesEverythingAtFirst)
{
    PlainReceiver receiver;
    CObservationParameters* parameters = receiver.GetObservationParameters();
    // 134217727 is 2^27 - 1, the low 27 bits set, one for each row of kDefaults.
    EXPECT_EQ(parameters->GetObservedResultUnitTypes(), 134217727ull);
    // With no task added the list filters nothing, so an unknown name and even null count as
    // observed.
    EXPECT_TRUE(parameters->IsTaskObserved("any"));
    EXPECT_TRUE(parameters->IsTaskObserved(nullptr));
    EXPECT_TRUE(WouldDeliver(receiver, IRUT_NULL, "task"));
    // Task results have no bit of their own, so this default must leave the mask as it was.
    receiver.OnTaskResultsReceived(nullptr, nullptr);
    EXPECT_EQ(parameters->GetObservedResultUnitTypes(), 134217727ull);
}

TEST(IntermediateResultReceiver, EachDefaultStopsOnlyItsType)
{
    // The row count and the OR of the types at the end work together: a row lost from the table
    // fails here, and a bit that no row covers fails there.
    ASSERT_EQ(sizeof kDefaults / sizeof kDefaults[0], 27u);
    unsigned long long seen = 0;
    for (const DefaultCase& c : kDefaults) {
        // A new receiver for each row keeps the bits cleared by earlier rows from hiding a default
        // that clears too much or too little.
        PlainReceiver receiver;
        c.call(receiver);
        EXPECT_FALSE(receiver.GetObservationParameters()->IsResultUnitTypeObserved(c.type)) << c.name;
        // Comparing the whole mask, not just the one bit, shows that the other 26 types are still
        // observed.
        EXPECT_EQ(receiver.GetObservationParameters()->GetObservedResultUnitTypes(), 134217727ull & ~c.type)
            << c.name;
        EXPECT_TRUE(WouldDeliver(receiver, IRUT_NULL, "task")) << c.name;
        seen |= c.type;
    }
    EXPECT_EQ(seen, 134217727ull);
}

TEST(IntermediateResultReceiver, OverriddenCallbackKeepsReceiving)
{
    BinaryReceiver receiver;
    // The grayscale default runs in the first round and clears its bit, so rounds two and three
    // skip that call. The binary bit survives, and its counter reaches 3.
    for (int i = 0; i < 3; ++i) {
        if (WouldDeliver(receiver, IRUT_BINARY_IMAGE, "t"))
            receiver.OnBinaryImageUnitReceived(nullptr, nullptr);
        if (WouldDeliver(receiver, IRUT_GRAYSCALE_IMAGE, "t"))
            receiver.OnGrayscaleImageUnitReceived(nullptr, nullptr);
    }
    EXPECT_EQ(receiver.binaries, 3);
    EXPECT_FALSE(receiver.GetObservationParameters()->IsResultUnitTypeObserved(IRUT_GRAYSCALE_IMAGE));
    EXPECT_TRUE(receiver.GetObservationParameters()->IsResultUnitTypeObserved(IRUT_BINARY_IMAGE));
}

// The defaults clear different bits of one shared mask at the same time. If a clear were a plain
// read, change and write, two threads could read the same old mask and the later write would bring
// back the bit the other had cleared.
TEST(IntermediateResultReceiver, ConcurrentDefaultsLoseNoClear)
{
    PlainReceiver receiver;
    std::vector<std::thread> threads;
    // Capturing c by reference holds beyond the loop round because it names an element of the
    // static table, not a loop-local copy. The joins must come before the mask is read, or some
    // clears might still be pending.
    for (const DefaultCase& c : kDefaults)
        threads.emplace_back([&receiver, &c] { c.call(receiver); });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(receiver.GetObservationParameters()->GetObservedResultUnitTypes(), 0ull);
}

TEST(ObservationParameters, TasksFilterDelivery)
{
    PlainReceiver receiver;
    CObservationParameters* parameters = receiver.GetObservationParameters();
    parameters->AddObservedTask("task1");
    parameters->AddObservedTask("task1");
    // Adding null leaves nothing behind: null is still not observed below, and removing "task1" is
    // enough to empty the list.
    parameters->AddObservedTask(nullptr);
    EXPECT_TRUE(parameters->IsTaskObserved("task1"));
    EXPECT_FALSE(parameters->IsTaskObserved("task2"));
    EXPECT_FALSE(parameters->IsTaskObserved(nullptr));
    EXPECT_FALSE(WouldDeliver(receiver, IRUT_NULL, "task2"));
    parameters->RemoveObservedTask(nullptr);
    parameters->RemoveObservedTask("task1");  // added twice, held once
    // Removing the last name brings back the initial state in which every task is observed, rather
    // than one in which none is.
    EXPECT_TRUE(parameters->IsTaskObserved("task2"));
    EXPECT_TRUE(parameters->IsTaskObserved(nullptr));
}

TEST(ObservationParameters, TypesFilterDelivery)
{
    PlainReceiver receiver;
    CObservationParameters* parameters = receiver.GetObservationParameters();
    // The setter replaces the mask as a whole, so types that were observed at first, such as
    // binary images, are now refused.
    parameters->SetObservedResultUnitTypes(IRUT_CONTOURS | IRUT_CORNERS);
    EXPECT_TRUE(WouldDeliver(receiver, IRUT_CONTOURS, "t"));
    EXPECT_TRUE(WouldDeliver(receiver, IRUT_CORNERS, "t"));
    EXPECT_FALSE(WouldDeliver(receiver, IRUT_BINARY_IMAGE, "t"));
    EXPECT_TRUE(WouldDeliver(receiver, IRUT_NULL, "t"));  // type 0 is always offered
    EXPECT_FALSE(parameters->IsResultUnitTypeObserved(IRUT_NULL));
}

// Copies nine doubles into a vector so that == compares contents rather than addresses and a
// failure prints the numbers. The pointer must have nine readable elements.
std::vector<double> Values(const double* m)
{
    return std::vector<double>(m, m + 9);
}

TEST(IntermediateResultUnit, MatricesStartAsIdentityAndInvert)
{
    TestUnit unit;
    const std::vector<double> identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
    double out[9];
    // The cast walks the matrix types by their values 0 to 3. Since out starts uninitialised, the
    // comparison also requires the getter to write all nine elements.
    for (int type = 0; type < 4; ++type) {
        unit.GetTransformMatrix(static_cast<TransformMatrixType>(type), out);
        EXPECT_EQ(Values(out), identity) << type;
    }

    // The determinant is 2*3 - 1*4 + 5*(-12) = -58, so the matrix can be inverted. It is set as
    // the inverse and compared with a tolerance, because inverting in floating point can round.
    const double m[9] = {2, 1, 5, 0, 3, -1, 4, 0, 1};
    unit.SetTransformMatrix(TMT_FIRST_MATRIX_INVERSE, m);
    unit.GetTransformMatrix(TMT_FIRST_MATRIX_INVERSE, out);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(out[i], m[i], 1e-12) << i;
    // Setting the inverse has to change the forward matrix too, as the two describe one transform.
    unit.GetTransformMatrix(TMT_FIRST_MATRIX, out);
    // first * m is the identity
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += out[r * 3 + k] * m[k * 3 + c];
            EXPECT_NEAR(sum, r == c ? 1.0 : 0.0, 1e-12);
        }
    }
    // The first and second transforms are separate: what was set through the first pair leaves the
    // second at identity.
    unit.GetTransformMatrix(TMT_SECOND_MATRIX, out);
    EXPECT_EQ(Values(out), identity);

    // Set and read under the same forward type, the values come back bit for bit, so this
    // comparison is exact.
    unit.SetTransformMatrix(TMT_SECOND_MATRIX, m);
    unit.GetTransformMatrix(TMT_SECOND_MATRIX, out);
    EXPECT_EQ(Values(out), Values(m));
}

TEST(IntermediateResultUnit, SingularAndUnknownTypesChangeNothing)
{
    TestUnit unit;
    const double scale[9] = {2, 0, 0, 0, 2, 0, 0, 0, 1};
    unit.SetTransformMatrix(TMT_FIRST_MATRIX, scale);
    // The second row is twice the first, which makes the determinant exactly 0. Given as an
    // inverse it has no forward matrix, so the call is ignored and the earlier scale remains.
    const double singular[9] = {1, 2, 3, 2, 4, 6, 0, 0, 1};
    unit.SetTransformMatrix(TMT_FIRST_MATRIX_INVERSE, singular);
    unit.SetTransformMatrix(TMT_SECOND_MATRIX_INVERSE, singular);
    double out[9];
    unit.GetTransformMatrix(TMT_FIRST_MATRIX, out);
    EXPECT_EQ(Values(out), Values(scale));

    // A singular forward matrix is accepted. Had it been refused, the second matrix would still be
    // the identity and the getter would overwrite the sevens; instead there is no inverse to give
    // and the output stays untouched.
    unit.SetTransformMatrix(TMT_SECOND_MATRIX, singular);
    double untouched[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
    unit.GetTransformMatrix(TMT_SECOND_MATRIX_INVERSE, untouched);
    EXPECT_EQ(Values(untouched), std::vector<double>(9, 7.0));
    // The value 7 lies outside the four known types. The getter then leaves the output alone, and
    // the setter leaves the first matrix as it was.
    unit.GetTransformMatrix(static_cast<TransformMatrixType>(7), untouched);
    EXPECT_EQ(Values(untouched), std::vector<double>(9, 7.0));
    unit.SetTransformMatrix(static_cast<TransformMatrixType>(7), singular);
    unit.GetTransformMatrix(TMT_FIRST_MATRIX, out);
    EXPECT_EQ(Values(out), Values(scale));
}

TEST(IntermediateResultUnit, TextsAndTagAreOwnedCopies)
{
    TestUnit unit;
    EXPECT_EQ(unit.GetHashId(), nullptr);
    EXPECT_EQ(unit.GetOriginalImageHashId(), nullptr);
    EXPECT_EQ(unit.GetOriginalImageTag(), nullptr);

    // The string passed in is changed after the call, so the expected text is found only if the
    // unit took its own copy. Passing null afterwards keeps the old id instead of clearing it.
    std::string id = "BKDR_1";
    unit.SetHashId(id.c_str());
    unit.SetOriginalImageHashId("BKDR_0");
    id = "changed";
    unit.SetHashId(nullptr);
    EXPECT_STREQ(unit.GetHashId(), "BKDR_1");
    EXPECT_STREQ(unit.GetOriginalImageHashId(), "BKDR_0");

    TestTag tag;
    tag.SetImageId(3);
    // The unit stores a clone, hence the different address with the same image id 3. A null tag is
    // ignored, like a null id.
    unit.SetOriginalImageTag(&tag);
    unit.SetOriginalImageTag(nullptr);
    ASSERT_NE(unit.GetOriginalImageTag(), nullptr);
    EXPECT_NE(unit.GetOriginalImageTag(), &tag);
    EXPECT_EQ(unit.GetOriginalImageTag()->GetImageId(), 3);

    std::unique_ptr<CIntermediateResultUnit> clone(unit.Clone());
    EXPECT_STREQ(clone->GetHashId(), "BKDR_1");
    ASSERT_NE(clone->GetOriginalImageTag(), nullptr);
    // The clone needs a tag of its own; with one shared tag, two units would own the same object.
    EXPECT_NE(clone->GetOriginalImageTag(), unit.GetOriginalImageTag());
    EXPECT_EQ(clone->GetOriginalImageTag()->GetImageId(), 3);
}

}  // namespace
