/*
 * Tests how processing stages compute on demand, keep their result and pass it down a chain, using
 * two small stages: one that copies the source image and doubles its coordinates, and one that
 * hands on its parent's image. GetEntityData(true) triggers CalcEntityData, which reports its
 * result through the entity, the output hash id and the transform. Further tests cover the
 * matrices that lead back to the source image, time-outs, the rules by which image hash ids
 * change, and the release of cached images.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "falvex/DP_NoneData.h"
#include "falvex/DataProcessHashIds.h"
#include "falvex/DataProcessHelpers.h"
#include "falvex/ImageCacheManager.h"
#include "falvex/ModeHashValue.h"
#include "falvex/VTTransform.h"

using namespace veltrosan;

namespace {

// Makes an image of 4 rows and 6 columns. With one channel only the 7 of the scalar is used. The
// limit of 100 ticks is never reached by itself, as ticks advance only when a test adds them.
VTRef<VTSourceImageObject> MakeSource(int channels, int timeoutTicks = 100)
{
    VTRef<VTMatrix> image(new VTMatrix(cv::Mat(4, 6, channels == 1 ? CV_8UC1 : CV_8UC3, cv::Scalar(7, 8, 9))));
    return VTRef<VTSourceImageObject>(new VTSourceImageObject(image.get(), 1, 0, timeoutTicks));
}

// First stage: copies the source image and scales coordinates by two.
class SourceStage : public DP_Template<VTMatrix, DP_NoneData> {
public:
    explicit SourceStage(VTSourceImageObject* source) : DP_Template<VTMatrix, DP_NoneData>(source) {}
    void CalcEntityData() override
    {
        // Counted before the exit check, so a run that stops at once is counted too.
        ++runs;
        // Returning here leaves the entity empty, which is how the caller sees that nothing was
        // produced.
        if (IsNeedExiting())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let a second caller arrive
        VTMatrix* image = dynamic_cast<VTMatrix*>(GetSourceImageObject()->GetImage());
        m_entity = VTRef<VTMatrix>(new VTMatrix(image->Clone()));
        // The pixels are an unchanged copy, so the output keeps the id of the input.
        m_outputHashId = m_hashId;
        cv::Mat scale = cv::Mat::eye(3, 3, CV_64F) * 2.0;
        // The product above is 2 on the whole diagonal, which in homogeneous coordinates cancels
        // out to no scaling. With the last element back at 1, (3, 5) maps to (6, 10).
        scale.at<double>(2, 2) = 1.0;
        UpdateTransMatFromSrcImg(VTRef<VTMatrix>(new VTMatrix(scale)));
    }
    // Atomic because, if the sharing between threads failed, two of them would increment it at the
    // same time.
    std::atomic<int> runs{0};
};

// Second stage: produces nothing when told its mode gives an empty id.
class ChildStage : public DP_Template<VTMatrix, SourceStage> {
public:
    ChildStage(SourceStage* parent, bool produce) : DP_Template<VTMatrix, SourceStage>(parent), m_produce(produce) {}
    void CalcEntityData() override
    {
        ++runs;
        // Held in a local reference for the whole method, since the stage gives up its own
        // reference to the parent once it has computed.
        VTRef<SourceStage> parent = GetParentData();
        if (!parent || !m_produce)
            return;
        // The image is passed on unchanged, so it lies in the parent's frame and takes the
        // parent's transform. The parent has to have its scale by now; the chain test checks that
        // it arrives here.
        InheritTransformMatFromSourceImage(parent.get());
        m_entity = parent->GetEntityData(true);  // unchanged image, shared
        m_outputHashId = parent->GetOutputHashId();
    }
    int runs = 0;

private:
    // When false, the run ends with neither entity nor output id, and the stage counts as finished
    // without data.
    bool m_produce;
};

TEST(DataProcess, FreshProcessComputesNothingWithoutCalculate)
{
    VTRef<VTSourceImageObject> source = MakeSource(3);
    VTRef<SourceStage> stage(new SourceStage(source.get()));
    DataUnitResultStatus status = DURS_NOT_STARTED;
    // The stage keeps this address and writes its status there later, so the variable has to live
    // as long as the stage can still compute.
    stage->InitResultStatus(&status);
    EXPECT_FALSE(stage->GetEntityData(false));
    EXPECT_EQ(stage->runs, 0);
    EXPECT_EQ(status, DURS_NOT_STARTED);
    EXPECT_EQ(stage->GetHashId(), source->GetHashID());
    EXPECT_EQ(stage->GetChannels(), 3);
    VTRef<SourceStage> gray(new SourceStage(MakeSource(1).get()));
    EXPECT_EQ(gray->GetChannels(), 1);
}

// The 20 ms sleep in SourceStage gives the second thread time to arrive during the first one's
// computation. It then has to receive the same entity instead of starting another run.
TEST(DataProcess, TwoThreadsShareOneComputation)
{
    VTRef<VTSourceImageObject> source = MakeSource(3);
    VTRef<SourceStage> stage(new SourceStage(source.get()));
    VTRef<VTMatrix> seen[2];
    // Each thread writes its own slot and both are joined before the slots are read, so the array
    // needs no lock.
    std::thread a([&] { seen[0] = stage->GetEntityData(true); });
    std::thread b([&] { seen[1] = stage->GetEntityData(true); });
    a.join();
    b.join();
    EXPECT_EQ(stage->runs.load(), 1);
    ASSERT_TRUE(seen[0]);
    EXPECT_EQ(seen[0].get(), seen[1].get());
}

TEST(DataProcess, ChainComputesFromTheFirstMissingStageAndDropsParents)
{
    VTRef<VTSourceImageObject> source = MakeSource(3);
    VTRef<SourceStage> first(new SourceStage(source.get()));
    VTRef<ChildStage> child(new ChildStage(first.get(), true));
    EXPECT_FALSE(child->GetTransformMatFromSourceImage());  // none until the stage has run
    double buffer[9] = {0};
    // Registers the buffer for later updates. The child has no transform yet, so the zeros stay.
    child->SetTransformMatrix(buffer);
    EXPECT_EQ(buffer[0], 0.0);

    DataUnitResultStatus status = DURS_NOT_STARTED;
    child->InitResultStatus(&status);
    VTRef<VTMatrix> entity = child->GetEntityData(true);
    ASSERT_TRUE(entity);
    // The child shares the very object its parent made. Asking with false shows that the parent's
    // entity was already there.
    EXPECT_EQ(entity.get(), first->GetEntityData(false).get());
    EXPECT_EQ(child->GetOutputHashId(), source->GetHashID());
    EXPECT_EQ(status, DURS_FINISHED_WITH_DATA);
    // The child lets go of its parent once it has its own result; only the test's reference keeps
    // the first stage usable below.
    EXPECT_FALSE(child->GetParentData());
    EXPECT_EQ(first->runs.load(), 1);
    // The inverse of the inherited scale by two lands in the buffer.
    EXPECT_DOUBLE_EQ(buffer[0], 0.5);
    // The buffer is row by row, so 0, 4 and 8 are the diagonal: the inverse of (2, 2, 1) is (0.5,
    // 0.5, 1).
    EXPECT_DOUBLE_EQ(buffer[4], 0.5);
    EXPECT_DOUBLE_EQ(buffer[8], 1.0);
    ASSERT_TRUE(first->GetTransformMatToSourceImage());
    EXPECT_DOUBLE_EQ(first->GetTransformMatToSourceImage()->GetMat().at<double>(0, 0), 0.5);
}

// A stage in the source image's own frame maps back by the identity; a
// moved one by the inverse of its move.
TEST(DataProcess, TransformToSourceUndoesTheStagesMove)
{
    VTRef<VTSourceImageObject> source = MakeSource(1);
    VTRef<SourceStage> stage(new SourceStage(source.get()));
    double buffer[9] = {0};
    // Unlike a child stage, one built on the source image has a transform from the start, so the
    // buffer is filled at once.
    stage->SetTransformMatrix(buffer);
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(buffer[k], identity[k]) << k;

    VTRef<VTMatrix> moved = VTTransform::GetIdentityMatrix();
    VTTransform::AddScaleTimeToOperateMat(moved.get(), 4, 4);
    // The shift is subtracted after the scaling: x = 3 * 4 - 8 = 4 and y = 5 * 4 + 12 = 32.
    VTTransform::AddShiftToOperateMat(moved.get(), 8, -12);
    stage->UpdateTransMatFromSrcImg(moved);
    // Source (3, 5) lies at (4, 32) in the stage's image.
    EXPECT_DOUBLE_EQ(buffer[0], 0.25);
    // Elements 2 and 5 hold the x and y offsets of the way back: 8 / 4 = 2 and -12 / 4 = -3. So 4
    // * 0.25 + 2 = 3 and 32 * 0.25 - 3 = 5.
    EXPECT_DOUBLE_EQ(buffer[2], 2.0);
    EXPECT_DOUBLE_EQ(buffer[5], -3.0);
    VTPoint_<float> back;
    VTTransform::CalOperatePt(VTPoint_<float>(4, 32), back, stage->GetTransformMatToSourceImage());
    EXPECT_FLOAT_EQ(back.x, 3.0f);
    EXPECT_FLOAT_EQ(back.y, 5.0f);
}

// A stage moved by a shift alone (a crop) maps back by the opposite shift,
// exactly as the general inversion gives it.
TEST(DataProcess, ShiftedStageMapsBackByTheOppositeShift)
{
    VTRef<VTSourceImageObject> source = MakeSource(1);
    VTRef<SourceStage> stage(new SourceStage(source.get()));
    double buffer[9] = {0};
    stage->SetTransformMatrix(buffer);
    // The shifts cover whole and fractional values, both signs, no shift and a shift along one
    // axis. One stage serves them all, so each update also has to replace the inverse left by the
    // round before.
    for (const auto& shift : {std::pair<double, double>{-37, 12}, {0.25, -5.5}, {0, 0}, {640, 0}}) {
        const cv::Mat m = (cv::Mat_<double>(3, 3) << 1, 0, shift.first, 0, 1, shift.second, 0, 0, 1);
        VTRef<VTMatrix> moved(new VTMatrix(m));
        cv::Mat expected;
        // The general inversion is the reference, and the comparison below is exact, so a quicker
        // way for plain shifts must give the same values to the last digit.
        cv::invert(moved->GetMat(), expected, cv::DECOMP_LU);
        stage->UpdateTransMatFromSrcImg(moved);
        const VTMatrix* back = stage->GetTransformMatToSourceImage();
        ASSERT_TRUE(back);
        ASSERT_EQ(back->type(), CV_64FC1);
        // The inverse needs a matrix of its own; writing it into the one handed in would change
        // the stage's forward transform.
        EXPECT_NE(back, moved.get());
        for (int k = 0; k < 9; ++k) {
            // k / 3 is the row and k % 3 the column, so k = 5 is element (1, 2), the shift in y.
            EXPECT_EQ(buffer[k], expected.at<double>(k / 3, k % 3)) << shift.first << " " << k;
            EXPECT_EQ(back->GetMat().at<double>(k / 3, k % 3), buffer[k]) << k;
        }
        // The stage's own transform stays as it was given.
        EXPECT_EQ(moved->GetMat().at<double>(0, 2), shift.first);
    }
}

// The identity a shift replaces may carry the shift's inverse: only when
// nothing else holds it, and then with the values a new identity gives.
TEST(DataProcess, ReplacedIdentityCarriesTheInverseOnlyWhenNobodyHoldsIt)
{
    struct Case {
        const char* name;
        // When true, the test holds a reference to the stage's identity matrix, so that matrix
        // must not be overwritten.
        bool heldElsewhere;
        // When true, the stage starts from an identity whose zeros are all negative.
        bool negativeZeros;
    };
    const Case cases[] = {{"sole", false, false}, {"held", true, false}, {"negative zeros", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VTRef<VTSourceImageObject> source = MakeSource(1);
        VTRef<SourceStage> stage(new SourceStage(source.get()));
        double buffer[9] = {0};
        stage->SetTransformMatrix(buffer);
        // -0.0 equals 0.0 in a comparison, so this still passes as an identity, but its signs
        // would show if the matrix were reused without writing its zeros again.
        const cv::Mat start = (cv::Mat_<double>(3, 3) << 1, -0.0, -0.0, -0.0, 1, -0.0, -0.0, -0.0, 1);
        if (c.negativeZeros)
            stage->UpdateTransMatFromSrcImg(VTRef<VTMatrix>(new VTMatrix(start)));
        // Taken before the update, while the stage still has its identity; later it would refer to
        // the shift.
        VTRef<VTMatrix> held = c.heldElsewhere ? stage->GetTransformMatFromSourceImage() : VTRef<VTMatrix>();
        const cv::Mat m = (cv::Mat_<double>(3, 3) << 1, 0, -21, 0, 1, 9.5, 0, 0, 1);
        stage->UpdateTransMatFromSrcImg(VTRef<VTMatrix>(new VTMatrix(m)));
        const VTMatrix* back = stage->GetTransformMatToSourceImage();
        ASSERT_TRUE(back);
        // Undoes the shift of (-21, 9.5), with every zero positive.
        const double expected[9] = {1, 0, 21, 0, 1, -9.5, 0, 0, 1};
        for (int k = 0; k < 9; ++k) {
            const double value = back->GetMat().at<double>(k / 3, k % 3);
            EXPECT_EQ(value, expected[k]) << k;
            // EXPECT_EQ treats 0.0 and -0.0 as equal, so the sign is compared separately, in the
            // matrix and in the buffer.
            EXPECT_EQ(std::signbit(value), std::signbit(expected[k])) << k;
            EXPECT_EQ(std::signbit(buffer[k]), std::signbit(expected[k])) << k;
        }
        if (c.heldElsewhere) {
            EXPECT_NE(back, held.get());
            // The held matrix must keep its values as well as being a different object.
            EXPECT_TRUE(VTTransform::IsIdentityMatrix(held.get()));
        }
    }
}

// An empty entity alone does not tell a stage that has not run from one that found nothing. The
// status does, so the second request returns empty without another run.
TEST(DataProcess, StageWithoutOutputIsNotRetried)
{
    VTRef<VTSourceImageObject> source = MakeSource(3);
    VTRef<SourceStage> first(new SourceStage(source.get()));
    VTRef<ChildStage> child(new ChildStage(first.get(), false));
    DataUnitResultStatus status = DURS_NOT_STARTED;
    child->InitResultStatus(&status);
    EXPECT_FALSE(child->GetEntityData(true));
    EXPECT_FALSE(child->GetEntityData(true));
    EXPECT_EQ(child->runs, 1);
    EXPECT_EQ(status, DURS_FINISHED_WITHOUT_DATA);
    EXPECT_TRUE(child->GetOutputHashId().empty());
}

TEST(DataProcess, TimedOutImageLeavesNoEntity)
{
    // A limit of 0 still means a limit: time is out once the elapsed ticks exceed it, and the one
    // tick added below makes 1 > 0.
    VTRef<VTSourceImageObject> source = MakeSource(3, 0);
    source->AddElapsedTick();
    VTRef<SourceStage> stage(new SourceStage(source.get()));
    EXPECT_FALSE(stage->GetEntityData(true));
    // The stage keeps the error code, so the caller can tell a time-out from a stage that had
    // nothing to produce.
    EXPECT_EQ(stage->GetErrorCode(), -10026);
}

TEST(DataProcess, ParentConstructorInheritsButHasNoTransform)
{
    VTRef<VTSourceImageObject> source = MakeSource(1);
    VTRef<SourceStage> first(new SourceStage(source.get()));
    // Set before the child is made, because the child takes the thread count over from its parent
    // in its constructor.
    first->SetMaxThreads(4);
    VTRef<ChildStage> child(new ChildStage(first.get(), true));
    EXPECT_EQ(child->GetMaxThreads(), 4);
    EXPECT_EQ(child->GetChannels(), 1);
    EXPECT_EQ(child->GetHashId(), source->GetHashID());
    EXPECT_EQ(child->GetSourceImageObject(), source.get());
    // The constructor does not take over the transform; that happens only when the child's
    // CalcEntityData runs.
    EXPECT_EQ(child->GetTransformMatToSourceImage(), nullptr);

    DP_NoneData none;
    EXPECT_EQ(none.GetProcessName(), "DP_NoneData");
    EXPECT_FALSE(none.GetTransformMatFromSourceImage());  // a null parent gives no transform either
    EXPECT_FALSE(none.GetEntityData(true));
}

// The id names the content of an image: a step that leaves the pixels alone keeps the id, and a
// step that changes them hashes the old id together with a text for the step. Equal ids can then
// share one cached image.
TEST(DataProcessHashIds, StageRules)
{
    const std::string in = "BKDR_123";
    VTLX_GrayscaleTransformationModeStruct inverted(GTM_INVERTED);
    VTLX_GrayscaleTransformationModeStruct original(GTM_ORIGINAL);
    const std::string invertedHash = CalcHashValueOfMode(inverted);
    EXPECT_EQ(invertedHash, GenerateHashId(inverted.ToString()));
    // The mode enters through its own hash, appended to the incoming id, and the joined text is
    // hashed again.
    EXPECT_EQ(UpdateImageHashByGrayscaleTransformationMode(in, inverted), GenerateHashId(in + invertedHash));
    EXPECT_EQ(UpdateImageHashByGrayscaleTransformationMode(in, original), in);

    // Level 1 means no scaling and keeps the id; another level is appended as plain text, such as
    // ScaleLevel:4.
    EXPECT_EQ(UpdateImageHashByScaleLevel(in, 1), in);
    EXPECT_EQ(UpdateImageHashByScaleLevel(in, 4), GenerateHashId(in + "ScaleLevel:4"));

    VTLX_ColourConversionModeStruct skip;
    skip.mode = CICM_SKIP;
    VTLX_ColourConversionModeStruct general;
    // The last argument is the channel count: skipping the conversion keeps the id only for an
    // image that is already grey.
    EXPECT_EQ(UpdateImageHashByColourConversionMode(in, skip, 1), in);
    EXPECT_EQ(UpdateImageHashByColourConversionMode(in, skip, 3), "");
    EXPECT_EQ(UpdateImageHashByColourConversionMode(in, general, 3),
              GenerateHashId(in + CalcHashValueOfMode(general)));

    VTLX_BinarizationModeStruct binSkip;
    binSkip.mode = BM_SKIP;
    EXPECT_EQ(UpdateImageHashByBinarizationMode(in, binSkip), "");
    binSkip.GetLibFileName() = "libx.so";  // a library binarises whatever the mode
    EXPECT_NE(UpdateImageHashByBinarizationMode(in, binSkip), "");

    // Pairs each enhancement mode with whether it gives the image a new id; the first three do
    // not.
    struct EnhancementCase {
        GrayscaleEnhancementMode mode;
        bool changes;
    } cases[] = {{GEM_SKIP, false}, {GEM_AUTO, false}, {GEM_GENERAL, false},
                 {GEM_GRAY_EQUALIZE, true}, {GEM_GRAY_SMOOTH, true}, {GEM_SHARPEN_SMOOTH, true}};
    DPTextureDetectResult stripes;
    stripes.stripesFound = true;
    stripes.stripeSpacing = 6;
    DPTextureDetectResult none;
    for (const EnhancementCase& c : cases) {
        VTLX_GrayscaleEnhancementModeStruct mode;
        mode.mode = c.mode;
        const std::string expected = c.changes ? GenerateHashId(in + CalcHashValueOfMode(mode)) : in;
        EXPECT_EQ(UpdateImageHashByGrayscaleEnhancementMode(in, mode), expected) << c.mode;
        const std::string stripeText = in + "_stripeSpace[6]";
        // Stripe removal changes the image by itself, so the id changes even for a mode that does
        // nothing. Spacing 6 gives the text BKDR_123_stripeSpace[6], followed by an underscore and
        // the mode's hash when the mode changes the image too.
        EXPECT_EQ(UpdateImageHashByTextureResultWithGrayscaleEnhancementMode(in, stripes, mode),
                  GenerateHashId(c.changes ? stripeText + "_" + CalcHashValueOfMode(mode) : stripeText));
        // Without stripes this step keeps the id for every mode in the table, even those that
        // enhance.
        EXPECT_EQ(UpdateImageHashByTextureResultWithGrayscaleEnhancementMode(in, none, mode), in);
    }
    EXPECT_EQ(UpdateImageHashByTextureResult(in, none), in);
    EXPECT_EQ(UpdateImageHashByTextureResult(in, stripes), GenerateHashId(in + "_stripeSpace[6]"));

    std::vector<VTLX_GrayscaleTransformationModeStruct> modes{inverted, original};
    // The hashes are joined in the order of the modes before being hashed again, so the order
    // counts.
    EXPECT_EQ(CalcHashValueOfModesVec(modes), GenerateHashId(invertedHash + CalcHashValueOfMode(original)));
    // rfind from position 0 can match only at the very start, which makes this a test for the
    // prefix.
    EXPECT_EQ(GenerateHashId(std::string("ab")).rfind("BKDR_", 0), 0u);
}

TEST(ImageCache, GroupsAndRelease)
{
    ImageCacheManager cache;
    VTRef<ImageCacheData> out;
    EXPECT_FALSE(cache.GetFromTotalImageMap("g", "id", out));
    // The lookup has to fail in the same way for a group that exists but is empty as for one that
    // was never made.
    cache.ClearTotalImageMap("g");  // leaves an empty group
    EXPECT_FALSE(cache.GetFromTotalImageMap("g", "id", out));

    VTRef<VTMatrix> kept(new VTMatrix(cv::Mat(2, 2, CV_8UC1, cv::Scalar(1))));
    cache.AddToTotalImageMap("g", "kept", VTRef<ImageCacheData>(new ImageCacheData(kept)));
    // No reference to this image remains outside the cache, whereas the test still holds the one
    // stored before it.
    cache.AddToTotalImageMap("g", "loose",
                             VTRef<ImageCacheData>(new ImageCacheData(VTRef<VTMatrix>(new VTMatrix(cv::Mat(2, 2, CV_8UC1))))));
    ASSERT_TRUE(cache.GetFromTotalImageMap("g", "kept", out));
    EXPECT_EQ(out->GetImage(), kept.get());
    // Storing an image also writes its id into the image itself.
    EXPECT_EQ(kept->GetHashIdText(), "kept");
    // Lets go of the cached entry, so that the test's own lookup does not count as a use during
    // the release below.
    out.reset();

    EXPECT_TRUE(cache.UpdateTotalImageMap("g"));  // only the unused image goes
    EXPECT_FALSE(cache.GetFromTotalImageMap("g", "loose", out));
    EXPECT_TRUE(cache.GetFromTotalImageMap("g", "kept", out));
    out.reset();
    EXPECT_FALSE(cache.UpdateTotalImageMap("absent"));
    // Gives up the last reference outside the cache, so the next release may drop this image as
    // well.
    kept.reset();
    EXPECT_TRUE(cache.UpdateTotalImageMap(""));
    EXPECT_FALSE(cache.GetFromTotalImageMap("g", "kept", out));

    EXPECT_EQ(ImageCacheManager::GetInstance(), &ImageCacheManager::m_instance);
    EXPECT_EQ(ImageCacheManager::SetInstance(nullptr), &ImageCacheManager::m_instance);
}

}  // namespace
