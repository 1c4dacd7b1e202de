/*
 * Checks the lazily computed colour and scaled-down image units, the pool that keeps extra
 * references to them, and the filter that decides which units a receiver gets. Chain links a
 * source, a region over it, a colour unit and a scaled unit fed by the colour unit; the scaled
 * image does not exist until a test asks with GetData(true) or GenerateDataIfEmpty. The tests then
 * compare image pointers, sizes, ids and reference counts. Equal pointers matter here, because
 * they show that an image was shared or handed on rather than copied.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <opencv2/core.hpp>

#include "falvex/DW_ColourImageAfterScalingDown.h"
#include "falvex/DataProcessHashIds.h"
#include "falvex/VTIntermediateResultRefPool.h"

using namespace veltrosan;
using namespace veltrosan::intermediate_results;

namespace {

VTRef<VTSourceImageObject> MakeSource(int width, int height, int type = CV_8UC3)
{
    // cv::Mat takes rows before columns, so height goes first here although callers pass width
    // first.
    VTRef<VTMatrix> image(new VTMatrix(cv::Mat(height, width, type, cv::Scalar(40, 80, 120))));
    return VTRef<VTSourceImageObject>(new VTSourceImageObject(image.get(), 1, 0, 1000));
}

VTRef<VTRegionObject> WholeImage(VTRef<VTSourceImageObject>& source)
{
    return VTRef<VTRegionObject>(new VTRegionObject(source, ROET_SOURCE_IMAGE));
}

// A linked colour and scaled-down pair, as a stage node would set them up.
struct Chain {
    Chain(VTRef<VTSourceImageObject> src, int threshold)
        : source(std::move(src)), region(WholeImage(source)),
          colour(new DW_ColourImage("colour-id", region)),
          scaled(new DW_ColourImageAfterScalingDown("scaled-id", source->GetImage(), threshold))
    {
        colour->SetRequiredDataAvailableFlag(true);
        // Without a parent the scaled unit has no input, and GetData(true) returns null even when
        // its flag is set.
        scaled->SetParentData(colour.get());
        scaled->SetRequiredDataAvailableFlag(true);
        colour->TransToCIntermediateResultUnitPtr();
        scaled->TransToCIntermediateResultUnitPtr();
    }
    // The constructor's initialisers run in this declaration order: region needs source, colour
    // needs region, and scaled needs the image in source. Moving a member up would make it read
    // one that is not built yet.
    VTRef<VTSourceImageObject> source;
    VTRef<VTRegionObject> region;
    VTRef<DW_ColourImage> colour;
    VTRef<DW_ColourImageAfterScalingDown> scaled;
};

TEST(DataWrapper, ScaledDownChainHalvesToTheThreshold)
{
    // The shorter side decides: 2000 is halved to 1000 and then to 500, which is within 512, so
    // the level is 4. The longer side may stay above the threshold, here 3000 / 4 = 750.
    Chain chain(MakeSource(2000, 3000), 512);
    // Reading the level or the image does not start any work, so both still show their empty
    // values until GetData(true) runs.
    EXPECT_EQ(chain.scaled->GetScaleLv(), -1);
    EXPECT_EQ(chain.scaled->GetImageData(), nullptr);

    ASSERT_NE(chain.scaled->GetData(true), nullptr);
    EXPECT_EQ(chain.scaled->GetScaleLv(), 4);
    const basic_structures::CImageData* image = chain.scaled->GetImageData();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 500);
    EXPECT_EQ(image->GetHeight(), 750);
    // The whole-image colour unit hands out the source matrix itself.
    EXPECT_EQ(chain.colour->GetImageData(), chain.source->GetImage());

    // Ids come from the region's id, which carries no pixels of its own.
    const std::string regionId = chain.region->GetRegionHashId();
    EXPECT_EQ(chain.colour->GetData(false)->GetOutputHashId(), regionId);
    // The level is part of the id, which keeps a reduced image apart from the full-size one of the
    // same region.
    EXPECT_EQ(chain.scaled->GetData(false)->GetOutputHashId(), UpdateImageHashByScaleLevel(regionId, 4));

    double first[9];
    chain.scaled->GetTransformMatrix(TMT_FIRST_MATRIX, first);  // scaled image back to the source
    // Entries 0 and 4 lie on the diagonal of the 3x3 matrix and scale x and y, so x = 10 in the
    // scaled image corresponds to x = 40 in the source.
    EXPECT_DOUBLE_EQ(first[0], 4.0);
    EXPECT_DOUBLE_EQ(first[4], 4.0);
    EXPECT_EQ(std::string(chain.scaled->GetOriginalImageHashId()), chain.source->GetHashID());
    EXPECT_EQ(chain.scaled->GetSourceHashID(), chain.source->GetHashID());
    EXPECT_EQ(chain.scaled->GetDataHashID(), "scaled-id");
}

TEST(DataWrapper, ThresholdCases)
{
    // A threshold of 0 or below turns scaling off, and an image already within the threshold stays
    // at level 1. The last case is the boundary: 1024 halves to exactly 512, and a side equal to
    // the threshold is not halved again.
    struct Case {
        int width, height, threshold, level;
    } cases[] = {{2000, 3000, 512, 4}, {400, 300, 512, 1}, {400, 300, 0, 1}, {400, 300, -1, 1}, {1024, 1025, 512, 2}};
    for (const Case& c : cases) {
        Chain chain(MakeSource(c.width, c.height), c.threshold);
        chain.scaled->GenerateDataIfEmpty();
        EXPECT_EQ(chain.scaled->GetScaleLv(), c.level) << c.width << "x" << c.height << " at " << c.threshold;
        ASSERT_NE(chain.scaled->GetImageData(), nullptr);
        EXPECT_EQ(chain.scaled->GetImageData()->GetWidth(), c.width / c.level);
        if (c.level == 1) {  // unchanged: the same object is handed on
            EXPECT_EQ(chain.scaled->GetImageData(), chain.colour->GetImageData());
        }
    }
}

TEST(DataWrapper, NotReadyNeverCreatesItsProcess)
{
    VTRef<VTSourceImageObject> source = MakeSource(8, 8);
    VTRef<DW_ColourImageAfterScalingDown> scaled(new DW_ColourImageAfterScalingDown("id", source->GetImage(), 4));
    // Neither the flag nor the parent is set yet. Null is the normal answer of a unit that cannot
    // compute, not an exception.
    EXPECT_EQ(scaled->GetData(true), nullptr);
    scaled->SetRequiredDataAvailableFlag(true);  // ready but without a parent
    EXPECT_EQ(scaled->GetData(true), nullptr);
}

TEST(DataWrapper, TwoThreadsGenerateOnce)
{
    // Each round needs a fresh chain, since the two threads can only race while the process does
    // not exist yet.
    for (int round = 0; round < 20; ++round) {
        Chain chain(MakeSource(640, 480), 100);
        DP_ScalingDownImage* seen[2] = {nullptr, nullptr};
        const basic_structures::CImageData* images[2] = {nullptr, nullptr};
        // Each thread writes to its own array slot and the slots are read after both joins, so the
        // test needs no lock of its own.
        std::thread a([&] { seen[0] = chain.scaled->GetData(true); images[0] = chain.scaled->GetImageData(); });
        std::thread b([&] { seen[1] = chain.scaled->GetData(true); images[1] = chain.scaled->GetImageData(); });
        a.join();
        b.join();
        ASSERT_NE(seen[0], nullptr);
        EXPECT_EQ(seen[0], seen[1]);
        ASSERT_NE(images[0], nullptr);  // whoever finds the process finds its image
        EXPECT_EQ(images[0], images[1]);
    }
}

TEST(DataWrapper, WhitePointFilterLeavesTheSourceImageAlone)
{
    cv::Mat pixels(6, 6, CV_8UC1, cv::Scalar(0));
    // Halving 6x6 gives 3x3, and row 2, column 3 falls into row 1, column 1 of the result, the
    // pixel checked below.
    pixels.at<unsigned char>(2, 3) = 255;  // an isolated white speck where the scan looks
    VTRef<VTMatrix> image(new VTMatrix(pixels));
    image->SetBinaryImage(true);
    image->UpdateMatInfo();
    VTRef<VTSourceImageObject> source(new VTSourceImageObject(image.get(), 1, 0, 1000));
    Chain chain(source, 4);  // halved: the filter runs only where the image is scaled down
    chain.scaled->GenerateDataIfEmpty();
    const auto* scaled = dynamic_cast<const VTMatrix*>(chain.scaled->GetImageData());
    ASSERT_NE(scaled, nullptr);
    EXPECT_NE(scaled, image.get());
    ASSERT_EQ(scaled->rows(), 3);
    EXPECT_EQ(scaled->GetMat().at<unsigned char>(1, 1), 0);
    // The filter must work on pixels of its own, because the source matrix is shared with the
    // colour unit and its speck has to survive.
    EXPECT_EQ(image->GetMat().at<unsigned char>(2, 3), 255);
}

TEST(DataWrapper, CloneOutlivesItsOriginal)
{
    Chain chain(MakeSource(64, 48), 16);
    // This has to come before Clone: the clone gets neither the parent nor the ready flag, so it
    // has only the results that already exist.
    chain.scaled->GenerateDataIfEmpty();
    const basic_structures::CImageData* image = chain.scaled->GetImageData();
    VTRef<DW_ColourImageAfterScalingDown> clone(
        dynamic_cast<DW_ColourImageAfterScalingDown*>(chain.scaled->Clone()));
    ASSERT_TRUE(clone);
    EXPECT_EQ(std::string(clone->GetHashId()), "scaled-id");
    EXPECT_FALSE(clone->IsRequiredDataAvailable());
    EXPECT_EQ(clone->GetParentData(), nullptr);
    chain.scaled.reset();
    chain.colour.reset();
    // The same pointer shows that the clone shares the image. At level 4 this is not the source
    // matrix, so once both original units are gone the clone's own hold keeps it alive.
    EXPECT_EQ(clone->GetImageData(), image);
    EXPECT_EQ(clone->GetScaleLv(), 4);
}

TEST(RefPool, ReleaseDropsTheSameObjectOnly)
{
    VTRef<VTSourceImageObject> source = MakeSource(8, 8);
    VTRef<DW_ColourImageAfterScalingDown> unit(new DW_ColourImageAfterScalingDown("pool-id", source->GetImage(), 4));
    // Both objects carry the id "pool-id", so the pool has to tell them apart by object and not by
    // id alone.
    VTRef<DW_ColourImageAfterScalingDown> clone(dynamic_cast<DW_ColourImageAfterScalingDown*>(unit->Clone()));
    VTIntermediateResultRefPool* pool = VTIntermediateResultRefPool::GetInstance();

    unit->Release();  // nothing retained: nothing happens
    EXPECT_EQ(unit->GetReferenceCount(), 1);
    clone->Retain();
    unit->Release();  // same hash id, other object: the clone keeps its reference
    EXPECT_EQ(clone->GetReferenceCount(), 2);
    // The count goes from 1 to 3 with these two calls, and each Release below takes back one, so
    // every Retain needs its own Release.
    unit->Retain();
    unit->Retain();
    unit->Release();
    EXPECT_EQ(unit->GetReferenceCount(), 2);
    unit->Release();
    clone->Release();
    EXPECT_EQ(unit->GetReferenceCount(), 1);
    EXPECT_EQ(clone->GetReferenceCount(), 1);
    EXPECT_FALSE(pool->HasReference("pool-id"));

    // A kept unit survives the capture's own references.
    clone->Retain();
    DW_ColourImageAfterScalingDown* kept = clone.get();
    clone.reset();
    EXPECT_EQ(kept->GetReferenceCount(), 1);
    // This gives up the last reference, so kept must not be used afterwards.
    kept->Release();
}

TEST(RefPool, ConcurrentKeysAreSafe)
{
    VTRef<VTSourceImageObject> source = MakeSource(8, 8);
    std::vector<VTRef<DW_ColourImage>> units;
    for (int i = 0; i < 8; ++i)
        units.emplace_back(new DW_ColourImage("concurrent-" + std::to_string(i), WholeImage(source)));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The threads add and drop pool entries under eight ids at once. Each Retain is paired
        // with a Release, so whatever the interleaving every count must return to 1.
        threads.emplace_back([&] {
            for (int round = 0; round < 200; ++round)
                for (auto& unit : units) {
                    unit->Retain();
                    unit->Release();
                }
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (auto& unit : units)
        EXPECT_EQ(unit->GetReferenceCount(), 1);
}

class Receiver : public CIntermediateResultReceiver {
public:
    void OnColourImageUnitReceived(CColourImageUnit* unit, const IntermediateResultExtraInfo*) override
    {
        // Only the raw pointer is stored and no reference is taken, so an entry is usable only
        // while its unit lives.
        colour.push_back(unit);
    }
    std::vector<CColourImageUnit*> colour;
};

TEST(ReceiverFilter, TypesAndTasks)
{
    Receiver receiver;
    IntermediateResultExtraInfo read{"roi", "read", false, 2};
    IntermediateResultExtraInfo other{"roi", "other", false, 2};
    // A new receiver has no task list and accepts any task; after AddObservedTask only the listed
    // names pass.
    EXPECT_TRUE(NeedExecuteIntermediateResultCallback(&receiver, IRUT_COLOUR_IMAGE, &read));
    receiver.GetObservationParameters()->SetObservedResultUnitTypes(IRUT_BINARY_IMAGE);
    EXPECT_FALSE(NeedExecuteIntermediateResultCallback(&receiver, IRUT_COLOUR_IMAGE, &read));
    EXPECT_TRUE(NeedExecuteIntermediateResultCallback(&receiver, IRUT_BINARY_IMAGE, &read));
    receiver.GetObservationParameters()->AddObservedTask("read");
    EXPECT_FALSE(NeedExecuteIntermediateResultCallback(&receiver, IRUT_BINARY_IMAGE, &other));
    // Type 0 asks about the task only.
    EXPECT_TRUE(NeedExecuteIntermediateResultCallback(&receiver, IRUT_NULL, &read));
    EXPECT_FALSE(NeedExecuteIntermediateResultCallback(&receiver, IRUT_NULL, &other));
    EXPECT_FALSE(NeedExecuteIntermediateResultCallback(nullptr, IRUT_NULL, &read));

    VTRef<VTSourceImageObject> source = MakeSource(8, 8);
    VTRef<DW_ColourImage> unit(new DW_ColourImage("cb", WholeImage(source)));
    // The receiver observes binary images only at this point, yet the colour unit arrives: this
    // call delivers without filtering, so callers must ask NeedExecuteIntermediateResultCallback
    // first.
    unit->StageReceiverCallback(&receiver, &read);
    ASSERT_EQ(receiver.colour.size(), 1u);
    EXPECT_EQ(receiver.colour[0], static_cast<CColourImageUnit*>(unit.get()));

    ASSERT_TRUE(unit->TransToCIntermediateResultUnitPtr());
    // The cast goes to the DW_Base part first and then across to the unit interface of the same
    // object. The two parts can have different addresses, so a plain reinterpretation of the
    // pointer would not do.
    EXPECT_EQ(unit->GetUnitView(), dynamic_cast<CIntermediateResultUnit*>(static_cast<DW_Base*>(unit.get())));
    Json::Value record;
    unit->OutputLogInfoToJSON(record);
    EXPECT_EQ(record["Stage"].asString(), "IRUT_COLOUR_IMAGE");
    EXPECT_EQ(record["HashId"].asString(), "cb");
}

}  // namespace
