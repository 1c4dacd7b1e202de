/*
 * Runs the library's own stage nodes from the colour image to the texture-removed binary image and
 * checks ids, reuse and publishing. Asking the last node for its datum pulls in the earlier
 * stages, and a unit once held is neither computed nor published again. The fixture sets up one
 * picture with one section; a derived fixture adds a second picture whose graph joins two tasks
 * with equal settings. Several tests let two threads ask at once and expect a single shared unit
 * with its parent linked.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "falvex/DataProcessHashIds.h"
#include "falvex/PN_TextureRemovedBinaryImage.h"
#include "falvex/SectionDependencyGraph.h"
#include "falvex/SourceImagePhaseCache.h"
#include "falvex/TargetRoiObject.h"
#include "falvex/VTTransform.h"
#include "ostrune/VTDataManagerPool.h"

using namespace veltrosan;
using namespace veltrosan::intermediate_results;

namespace {

// The common image chain of one section, built as a tree builder does.
struct ImageTree {
    // Each node takes the one before it as its parent, so the order of creation is the order of
    // the stages. Only the two binary nodes receive maxThreads.
    ImageTree(SectionType section, int maxThreads, const char* task = "task")
        : tree(new VTParameterTree("roi", task, section))
    {
        // Hands the new node to the tree and returns it with its own type. The plain pointer stays
        // usable only because the tree accepts the node and keeps it.
        auto add = [this](auto* node) {
            tree->PushBackNode(VTRef<ParameterNodeBase>(node));
            return node;
        };
        colour = add(new PN_ColourImage(tree.get()));
        tree->SetRootNode(colour);
        scaled = add(new PN_ColourImageAfterScalingDown(tree.get(), colour, 0));
        gray = add(new PN_GrayscaleImage(tree.get(), scaled, VTLX_ColourConversionModeStruct()));
        transformed = add(new PN_TransformedGrayscaleImage(tree.get(), gray, VTLX_GrayscaleTransformationModeStruct(GTM_ORIGINAL)));
        enhanced = add(new PN_EnhancedGrayscaleImage(tree.get(), transformed, VTLX_GrayscaleEnhancementModeStruct()));
        binary = add(new PN_BinaryImage(tree.get(), enhanced, VTLX_BinarizationModeStruct(), maxThreads));
        texture = add(new PN_TextureDetectionResult(tree.get(), binary, {VTLX_TextureDetectionModeStruct()}));
        textureGray = add(new PN_TextureRemovedGrayscaleImage(tree.get(), texture, VTLX_GrayscaleEnhancementModeStruct()));
        textureBinary = add(new PN_TextureRemovedBinaryImage(tree.get(), textureGray, VTLX_BinarizationModeStruct(), maxThreads));
    }
    // Holds the nodes that the pointers below refer to.
    VTRef<VTParameterTree> tree;
    PN_ColourImage* colour;
    PN_ColourImageAfterScalingDown* scaled;
    PN_GrayscaleImage* gray;
    PN_TransformedGrayscaleImage* transformed;
    PN_EnhancedGrayscaleImage* enhanced;
    PN_BinaryImage* binary;
    PN_TextureDetectionResult* texture;
    PN_TextureRemovedGrayscaleImage* textureGray;
    PN_TextureRemovedBinaryImage* textureBinary;
};

// Keeps each delivery, so that a unit published twice would be seen twice.
class Receiver : public CIntermediateResultReceiver {
public:
    void OnBinaryImageUnitReceived(CBinaryImageUnit* unit, const IntermediateResultExtraInfo*) override
    {
        binary.push_back(unit);
    }
    std::vector<CBinaryImageUnit*> binary;
};

class StageNodes : public testing::Test {
protected:
    void SetUp() override
    {
        // OpenCV takes rows first, so the picture is 400 wide and 300 high. One dark block on a
        // light ground gives the binary image clear content without any stripes.
        cv::Mat picture(300, 400, CV_8UC3, cv::Scalar(230, 230, 230));
        cv::rectangle(picture, cv::Rect(100, 80, 150, 120), cv::Scalar(15, 15, 15), cv::FILLED);
        VTRef<VTMatrix> image(new VTMatrix(picture));
        source = VTRef<VTSourceImageObject>(new VTSourceImageObject(image.get(), 1, 0, 100000));
        region = VTRef<VTRegionObject>(new VTRegionObject(source, ROET_SOURCE_IMAGE));
        // The member tree is built before SetUp runs, so its name and nodes are ready here.
        section = VTRef<SectionNode>(new SectionNode(first.tree->GetTreeName(), first.tree));
        graph = VTRef<SectionDependencyGraph>(new SectionDependencyGraph());
        graph->addVertex(section);
        graph->FinishSharedDataNodes();
        cache = VTRef<SourceImagePhaseCache>(new SourceImagePhaseCache(source));
        cache->SetSectionGraph(graph);
        // The number 1 is the one given to the source image above; the fixture's address is the
        // owner.
        VTDataManagerPool::GetInstance()->GetCacheManager()->AddToCacheMap(this, 1, cache.get());
        first.tree->SetIntermediateResultReceivers(&receivers);
    }
    // Clears by owner, which also covers the second picture that the derived fixture registers
    // under the same address.
    void TearDown() override { VTDataManagerPool::GetInstance()->GetCacheManager()->CleanAllCacheMap(this); }

    ImageTree first{ST_BARCODE_LOCALIZATION, 1};
    IntermediateResultReceiverVector receivers;
    VTRef<VTSourceImageObject> source;
    VTRef<VTRegionObject> region;
    VTRef<SectionNode> section;
    VTRef<SectionDependencyGraph> graph;
    VTRef<SourceImagePhaseCache> cache;
};

TEST_F(StageNodes, MaxThreadsNeverEnterTheIds)
{
    // Units are shared by id, so a thread count inside the id would keep sections with equal
    // settings from reusing each other's work.
    ImageTree other(ST_BARCODE_LOCALIZATION, 8);
    EXPECT_EQ(other.binary->GetSectionUUID(), first.binary->GetSectionUUID());
    EXPECT_EQ(other.textureBinary->GetSectionUUID(), first.textureBinary->GetSectionUUID());
    // Guards the comparisons above: they would also hold if all stages had the same UUID.
    EXPECT_NE(first.binary->GetSectionUUID(), first.enhanced->GetSectionUUID());
    EXPECT_EQ(first.colour->GetChildren(), std::vector<ParameterNodeBase*>{first.scaled});
}

TEST_F(StageNodes, ColourIdDependsOnImageAndCrop)
{
    // A second object for the same whole image has to lead to the same id.
    VTRef<VTRegionObject> same(new VTRegionObject(source, ROET_SOURCE_IMAGE));
    const std::string id = first.colour->CalcDataHashId(region.get());
    EXPECT_EQ(first.colour->CalcDataHashId(same.get()), id);
    // No crop: the whole image's size enters the id.
    std::string text;
    // The identity transform, row by row. Each entry is printed with six decimals and a comma, so
    // the text starts with "1.000000,0.000000,".
    for (double v : {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0}) {
        char cell[32];
        std::snprintf(cell, sizeof(cell), "%f,", v);
        text += cell;
    }
    // The text already ends in a comma and the size begins with one, so two commas meet before
    // 400. Width comes before height.
    EXPECT_EQ(id, GenerateHashId(source->GetHashID() + text + ",400,300"));

    VTRef<VTMatrix> otherImage(new VTMatrix(cv::Mat(300, 400, CV_8UC3, cv::Scalar(1, 2, 3))));
    // Same size and no crop, so only the image's own hash can make the ids differ.
    VTRef<VTSourceImageObject> otherSource(new VTSourceImageObject(otherImage.get(), 2, 0, 100));
    VTRef<VTRegionObject> otherRegion(new VTRegionObject(otherSource, ROET_SOURCE_IMAGE));
    EXPECT_NE(first.colour->CalcDataHashId(otherRegion.get()), id);
}

// A crop's transform enters the id as printf's "%f," text of each entry:
// shifts, turned and tilted quads give fractions and negative values.
TEST_F(StageNodes, ColourIdOfACropCarriesItsTransformAsPrinted)
{
    // The first quad is upright with its corner at (100, 80), the second is turned and the third
    // has no parallel sides.
    const std::vector<std::vector<VTPoint_<int>>> quads = {
        {{100, 80}, {249, 80}, {249, 199}, {100, 199}},
        {{120, 60}, {270, 86}, {249, 204}, {99, 178}},
        {{90, 70}, {300, 95}, {280, 230}, {110, 190}},
    };
    std::set<std::string> ids;
    for (const auto& corners : quads) {
        VTRef<VTRegionObject> crop(new TargetRoiObject(source, VT_Quad(corners.data())));
        VTRef<VTMatrix> transform = VTTransform::GetIdentityMatrix();
        // Start at the whole picture's size and are handed to the call below. The id is expected
        // to carry the values they have afterwards.
        int width = 400, height = 300;
        crop->GetCropROITransMat(transform.get(), width, height);
        std::string text;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                char cell[64];
                // Reading entries as double is valid only for a matrix of that element type.
                std::snprintf(cell, sizeof(cell), "%f,", transform->GetMat().at<double>(r, c));
                text += cell;
            }
        }
        const std::string id = first.colour->CalcDataHashId(crop.get());
        EXPECT_EQ(id, GenerateHashId(source->GetHashID() + text + "," + std::to_string(width) + "," +
                                     std::to_string(height)))
            << text;
        ids.insert(id);
    }
    // Three different ids show that the crop really enters the hash; a set would merge equal ones.
    EXPECT_EQ(ids.size(), quads.size());
}

// A single request at the end of the chain has to produce the stages before it and publish on the
// way what a receiver observes.
TEST_F(StageNodes, LastStageComputesTheChainAndPublishesObservedUnits)
{
    Receiver binaryOnly;
    binaryOnly.GetObservationParameters()->SetObservedResultUnitTypes(IRUT_BINARY_IMAGE);
    receivers.receivers = {&binaryOnly};

    // Creation is switched off, so an empty reference is the right answer here.
    EXPECT_FALSE(first.textureBinary->GetData(region.get(), nullptr, false));  // nothing computed yet
    VTRef<DW_TextureRemovedBinaryImage> result = first.textureBinary->GetData(region.get(), nullptr, true);
    ASSERT_TRUE(result);
    ASSERT_NE(result->GetImageData(), nullptr);
    // Also without creation: the binary unit must have been left in its node by the request for
    // the last stage.
    VTRef<DW_BinaryImage> binary = first.binary->GetData(region.get(), nullptr, false);
    ASSERT_TRUE(binary);
    // The addresses are equal, so with nothing to remove the last stage passes on the binary image
    // instead of a copy.
    EXPECT_EQ(result->GetImageData(), binary->GetImageData());  // no stripes on this picture
    ASSERT_EQ(binaryOnly.binary.size(), 1u);
    // The receiver was given the very unit that the node holds.
    EXPECT_EQ(binaryOnly.binary[0], static_cast<CBinaryImageUnit*>(binary.get()));

    first.textureBinary->GetData(region.get(), nullptr, true);  // held already: not published again
    EXPECT_EQ(binaryOnly.binary.size(), 1u);
}

TEST_F(StageNodes, TwoThreadsGetOneDatum)
{
    Receiver binaryOnly;
    binaryOnly.GetObservationParameters()->SetObservedResultUnitTypes(IRUT_BINARY_IMAGE);
    receivers.receivers = {&binaryOnly};
    // Each thread writes only its own element, so no lock is needed, and the elements are read
    // after both joins.
    VTRef<DW_BinaryImage> seen[2];
    std::thread a([&] { seen[0] = first.binary->GetData(region.get(), nullptr, true); });
    std::thread b([&] { seen[1] = first.binary->GetData(region.get(), nullptr, true); });
    a.join();
    b.join();
    ASSERT_TRUE(seen[0]);
    EXPECT_EQ(seen[0].get(), seen[1].get());
    EXPECT_EQ(seen[0]->GetImageData(), seen[1]->GetImageData());
    EXPECT_NE(seen[0]->GetImageData(), nullptr);
    // The thread that came second must get the finished unit without causing another delivery.
    EXPECT_EQ(binaryOnly.binary.size(), 1u);  // published once
}

// Two tasks whose trees have the same settings share every unit through the
// image's section cache; each task asks its own nodes.
class TwoTasks : public StageNodes {
protected:
    // Extends the base setup by a second picture with its own graph and cache. The base part has
    // to run first, as it fills the tree's receivers and registers the first picture.
    void SetUp() override
    {
        StageNodes::SetUp();
        cv::Mat picture(300, 400, CV_8UC3, cv::Scalar(200, 200, 200));
        cv::circle(picture, cv::Point(200, 150), 60, cv::Scalar(10, 10, 10), cv::FILLED);
        VTRef<VTMatrix> image(new VTMatrix(picture));
        shared = VTRef<VTSourceImageObject>(new VTSourceImageObject(image.get(), 2, 0, 100000));
        sections = VTRef<SectionDependencyGraph>(new SectionDependencyGraph());
        // Both tasks' trees go into one graph before the shared nodes are worked out, so that
        // equal UUIDs are found across them.
        for (ImageTree* tree : {&first, &second})
            sections->addVertex(VTRef<SectionNode>(new SectionNode(tree->tree->GetTreeName(), tree->tree)));
        sections->FinishSharedDataNodes();
        sharedCache = VTRef<SourceImagePhaseCache>(new SourceImagePhaseCache(shared));
        sharedCache->SetSectionGraph(sections);
        // Same owner as the first picture but number 2, matching the number of the shared source
        // image.
        VTDataManagerPool::GetInstance()->GetCacheManager()->AddToCacheMap(this, 2, sharedCache.get());
    }
    // A region whose hash id is first computed when a node asks for it.
    VTRef<VTRegionObject> LazyRegion(int x)
    {
        // A quad 200 wide and 240 high. The largest x used by the tests is 110, which ends at 310
        // and so stays inside the 400 pixel width.
        const VTPoint_<int> four[4] = {{x, 20}, {x + 200, 20}, {x + 200, 260}, {x, 260}};
        VTRef<VTRegionObject> region(new VTRegionObject(ROET_SOURCE_IMAGE, shared->GetImage(), VT_Quad(four)));
        // The constructor used here gets only the image, so the source image object has to be set
        // afterwards.
        region->SetSourceImageObject(shared);
        return region;
    }

    // Differs from the first tree only in the task name, which does not enter the nodes' UUIDs.
    ImageTree second{ST_BARCODE_LOCALIZATION, 1, "other task"};
    VTRef<VTSourceImageObject> shared;
    VTRef<SectionDependencyGraph> sections;
    VTRef<SourceImagePhaseCache> sharedCache;
};

TEST_F(TwoTasks, BothLinkTheSharedDatumOnce)
{
    ASSERT_EQ(first.binary->GetSectionUUID(), second.binary->GetSectionUUID());
    for (int round = 0; round < 12; ++round) {
        // The quad moves by 10 pixels each round, so earlier rounds leave nothing to reuse and
        // both threads really compete for a new unit.
        VTRef<VTRegionObject> region = LazyRegion(10 * round);
        // A starting gate: both threads wait on the shared future, so neither gains a lead from
        // being created first.
        std::promise<void> go;
        std::shared_future<void> start = go.get_future().share();
        VTRef<DW_BinaryImage> seen[2];
        std::thread a([&] {
            start.wait();
            seen[0] = first.binary->GetData(region.get(), nullptr, true);
        });
        std::thread b([&] {
            start.wait();
            seen[1] = second.binary->GetData(region.get(), nullptr, true);
        });
        // Opens the gate for both threads at once.
        go.set_value();
        a.join();
        b.join();
        ASSERT_TRUE(seen[0]) << round;
        EXPECT_EQ(seen[0].get(), seen[1].get()) << round;
        ASSERT_NE(seen[0]->GetImageData(), nullptr);
        // Creation is off, so the enhanced unit must already exist as a result of the binary
        // requests.
        VTRef<DW_EnhancedGrayscaleImage> enhanced = first.enhanced->GetData(region.get(), nullptr, false);
        ASSERT_TRUE(enhanced);
        EXPECT_EQ(seen[0]->GetParentData(), enhanced.get()) << round;
        // The second task's own node has to give the same parent unit, again without creating one.
        EXPECT_EQ(second.enhanced->GetData(region.get(), nullptr, false).get(), enhanced.get()) << round;
    }
}

TEST_F(TwoTasks, ALinkStepWaitsForTheUnitsLinkLock)
{
    VTRef<VTRegionObject> region = LazyRegion(50);
    // Creates the unit through the first task, so that the second task's request only has to find
    // and link it.
    VTRef<DW_BinaryImage> unit = first.binary->GetData(region.get(), nullptr, true);
    ASSERT_TRUE(unit);
    // Declared outside the locked block: the destructor of a future from std::async waits for its
    // task, and inside the block it would wait while the lock is still held.
    std::future<VTRef<DW_BinaryImage>> later;
    {
        std::lock_guard<std::mutex> held(unit->GetLinkLock());
        // The launch policy forces a thread of its own. A deferred task would not start, and the
        // wait below would report deferred instead of timeout.
        later = std::async(std::launch::async, [&] { return second.binary->GetData(region.get(), nullptr, true); });
        EXPECT_EQ(std::future_status::timeout, later.wait_for(std::chrono::milliseconds(200)))
            << "the second task's node linked the unit without its link lock";
    }
    // The lock is released by now, so the request completes and gives the same unit.
    EXPECT_EQ(later.get().get(), unit.get());
}

TEST_F(StageNodes, TimedOutImageGivesNothingAndOneRecord)
{
    VTRef<VTMatrix> image(new VTMatrix(cv::Mat(50, 50, CV_8UC3, cv::Scalar(9, 9, 9))));
    // The last argument is 0, where the other pictures get 100000; together with the tick added
    // below this makes the image count as timed out.
    VTRef<VTSourceImageObject> late(new VTSourceImageObject(image.get(), 3, 0, 0));
    late->AddElapsedTick();
    VTRef<VTRegionObject> lateRegion(new VTRegionObject(late, ROET_SOURCE_IMAGE));
    // Creation is allowed, and still the reference stays empty once the time is over.
    EXPECT_FALSE(first.colour->GetData(lateRegion.get(), nullptr, true));
    std::vector<ErrorCodeInfoStruct> errors = late->GetErrorCodeInfos();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(late->GetErrorCode(), EC_TIMEOUT);
    // The record names the bare section type, without the region and task names that the tree name
    // also carries.
    EXPECT_EQ(errors[0].sectionName, "BARCODE_LOCALIZATION");
    EXPECT_EQ(errors[0].dataName, "IRUT_COLOUR_IMAGE");
}

}  // namespace
