/*
 * Loads pictures into a VTDependencyGraphImp and checks what one load leaves behind: a load index,
 * an id, priorities, a finished first output and a SourceImagePhaseCache in the pool. A load goes
 * through LoadSourceImageToQueue, and the cache is then fetched from the pool by graph and load
 * index. The fixture tests start from a small two-definition graph, while the others build their
 * own for rotation, finishing and deep graphs. Finishing is driven by hand through
 * CheckFinishStatus, starting at the begin node.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "RoiTestHelpers.h"
#include "falvex/SourceImagePhaseCache.h"
#include "falvex/VTDependencyGraphImp.h"
#include "ostrune/VTDataManagerPool.h"

namespace veltrosan {
namespace {

using roitest::FakeSectionGraph;
using roitest::MakeDefinition;
using roitest::MakeImage;
using Defs = std::vector<VTRef<VT_TargetROIDef>>;

// The size test has to come first: the sizes are unsigned, so a tail longer than the text would
// make the subtraction wrap round.
bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// a -> b, with one task each.
class LoadedGraph : public ::testing::Test {
protected:
    void SetUp() override
    {
        defs = {MakeDefinition("a", {{"ta", TT_BARCODE}}),
                MakeDefinition("b", {{"tb", TT_TEXT}}, true, {"a"}, {ART_BARCODE})};
        // Only b is asked for; a comes in because b's filter refers to it. The tests rely on both
        // being in the graph.
        ASSERT_EQ(0, graph.BuildFromDefinitions({defs[1]}, defs));
    }

    // Loads the image and returns its phase cache, or an empty reference when the load is refused.
    // The index is read back from the output rather than assumed, so this also works for the
    // second and later images of a graph.
    VTRef<SourceImagePhaseCache> Load(VTImageData* image, VTRef<VTTaskOutput>& output)
    {
        if (!graph.LoadSourceImageToQueue(image, output, 100))
            return VTRef<SourceImagePhaseCache>();
        const unsigned index =
            output->GetTargetRegion()->GetSourceImageObject()->GetLoadIndex();
        return SourceImagePhaseCache::GetFromCachePool(&graph, index);
    }

    Defs defs;
    VTDependencyGraphImp graph{"capture"};
};

TEST_F(LoadedGraph, SamePictureTwiceGetsTwoIds)
{
    VTRef<VTMatrix> first = MakeImage(64, 48, 3);
    VTRef<VTMatrix> second = MakeImage(64, 48, 3);
    VTRef<VTTaskOutput> out1;
    VTRef<VTTaskOutput> out2;
    VTRef<SourceImagePhaseCache> cache1 = Load(first.get(), out1);
    VTRef<SourceImagePhaseCache> cache2 = Load(second.get(), out2);
    ASSERT_TRUE(cache1);
    ASSERT_TRUE(cache2);

    VTSourceImageObject* s1 = cache1->GetSourceImage().get();
    VTSourceImageObject* s2 = cache2->GetSourceImage().get();
    EXPECT_EQ(1u, s1->GetLoadIndex());
    EXPECT_EQ(2u, s2->GetLoadIndex());
    const std::string id1 = s1->GetHashID();
    const std::string id2 = s2->GetHashID();
    ASSERT_TRUE(EndsWith(id1, "[1]")) << id1;
    ASSERT_TRUE(EndsWith(id2, "[2]")) << id2;
    EXPECT_EQ(0, id1.compare(0, 5, "BKDR_"));
    // Cutting the three characters of [1] and [2] leaves the part that equal pixels make equal.
    // The cut fits one-digit indexes only.
    EXPECT_EQ(id1.substr(0, id1.size() - 3), id2.substr(0, id2.size() - 3));
    // Regions of the image take their ids from the image's.
    EXPECT_EQ(id1, out1->GetTargetRegion()->GetRegionHashId());
    // The second load lies one priority step above the first. The first image has 10, so a at
    // level 1 gets 9 and b at level 2 gets 8.
    EXPECT_EQ(s1->GetPriority() + graph.GetPriorityStep(), s2->GetPriority());
    EXPECT_EQ(10u, s1->GetPriority());
    // Per-definition priorities: image priority less the level.
    EXPECT_EQ(s1->GetPriority() - 1, s1->GetDefinitionPriorities().at("a"));
    EXPECT_EQ(s1->GetPriority() - 2, s1->GetDefinitionPriorities().at("b"));

    // Loading the same object again still gives it an id of its own.
    VTRef<VTTaskOutput> out3;
    VTRef<SourceImagePhaseCache> cache3 = Load(first.get(), out3);
    ASSERT_TRUE(cache3);
    // The index is appended to the id the matrix already carries, so this id ends in [1][3].
    EXPECT_EQ(id1 + "[3]", cache3->GetSourceImage()->GetHashID());
}

TEST_F(LoadedGraph, FirstOutputHoldsTheWholeImageAndIsFinished)
{
    VTRef<VTMatrix> image = MakeImage(40, 30);
    VTRef<VTTaskOutput> output;
    VTRef<SourceImagePhaseCache> cache = Load(image.get(), output);
    ASSERT_TRUE(cache);
    EXPECT_EQ(VTTaskOutput::kFinished, output->GetState());
    EXPECT_FALSE(output->GetReferenceRegion());
    ASSERT_EQ(1, output->GetResultCount());
    VTRegionObject* whole = output->GetTaskResult(0)->GetRegion().get();
    ASSERT_NE(nullptr, whole);
    EXPECT_EQ(whole, output->GetTargetRegion().get());
    EXPECT_EQ(ROET_SOURCE_IMAGE, whole->GetRegionType());
    EXPECT_EQ("TargetROIDef_Begin_Node", whole->GetTargetROIDefName());
    // Vertices are inclusive pixel positions: a picture 40 wide and 30 high has its bottom right
    // vertex at (39, 29).
    EXPECT_EQ(VTPoint_<int>(39, 29), whole->GetVertex(2));
    // One phase cache per node, begin and end included.
    EXPECT_EQ(4u, cache->GetDefinitionPhases().size());
    ASSERT_EQ(1u, cache->GetDefinitionPhase("b")->GetParents().size());
    EXPECT_EQ(cache->GetDefinitionPhase("a"), cache->GetDefinitionPhase("b")->GetParents()[0]);
}

TEST_F(LoadedGraph, LoadIndexInUseLoadsNothing)
{
    VTRef<SourceImagePhaseCache> squatter(new SourceImagePhaseCache(VTRef<VTSourceImageObject>()));
    DataCacheManager* pool = VTDataManagerPool::GetInstance()->GetCacheManager();
    pool->AddToCacheMap(&graph, 1, squatter.get());
    VTRef<VTMatrix> image = MakeImage(16, 16);
    VTRef<VTTaskOutput> output;
    // Noted before the refused load, which must leave the priorities as they were: a failed image
    // takes no step.
    const int counter = graph.GetPriorityCounter();
    EXPECT_FALSE(graph.LoadSourceImageToQueue(image.get(), output, 100));
    EXPECT_FALSE(output);
    EXPECT_EQ(counter, graph.GetPriorityCounter());
    EXPECT_EQ(squatter.get(), SourceImagePhaseCache::GetFromCachePool(&graph, 1).get());
    // The index stays used up: the next image gets 2.
    ASSERT_TRUE(graph.LoadSourceImageToQueue(image.get(), output, 100));
    EXPECT_EQ(2u, output->GetTargetRegion()->GetSourceImageObject()->GetLoadIndex());
}

TEST_F(LoadedGraph, TwoGraphsKeepTheirOwnImages)
{
    // Both graphs number their images from 1, so the pool has to tell the two index-1 entries
    // apart by the graph.
    VTDependencyGraphImp other("other");
    ASSERT_EQ(0, other.BuildFromDefinitions({defs[0]}, defs));
    VTRef<VTMatrix> image1 = MakeImage(16, 16, 1);
    VTRef<VTMatrix> image2 = MakeImage(16, 16, 2);
    VTRef<VTTaskOutput> out1;
    VTRef<VTTaskOutput> out2;
    ASSERT_TRUE(graph.LoadSourceImageToQueue(image1.get(), out1, 100));
    ASSERT_TRUE(other.LoadSourceImageToQueue(image2.get(), out2, 100));
    EXPECT_EQ(image1.get(), SourceImagePhaseCache::GetFromCachePool(&graph, 1)->GetSourceImage()->GetImage());
    EXPECT_EQ(image2.get(), SourceImagePhaseCache::GetFromCachePool(&other, 1)->GetSourceImage()->GetImage());

    // By index alone, as the product libraries ask: the capture whose task
    // this thread runs decides which of the two index-1 images is meant.
    EXPECT_FALSE(SourceImagePhaseCache::GetFromCachePool(1u));
    for (VTDependencyGraphImp* owner : {&graph, &other}) {
        DataCacheManager::CurrentOwnerScope running(owner);
        EXPECT_EQ(SourceImagePhaseCache::GetFromCachePool(1u).get(),
                  SourceImagePhaseCache::GetFromCachePool(owner, 1).get());
        EXPECT_FALSE(SourceImagePhaseCache::GetFromCachePool(2u));
    }
}

TEST_F(LoadedGraph, ConcurrentLoadsGetDistinctIndexesAndIds)
{
    const int perThread = 25;
    std::vector<std::string> ids[2];
    auto load = [this, perThread](std::vector<std::string>* out) {
        for (int i = 0; i < perThread; ++i) {
            // The seed is the same each time, so equal pictures are loaded and the load index
            // alone can keep the 50 ids apart.
            VTRef<VTMatrix> image = MakeImage(12, 12, 5);
            VTRef<VTTaskOutput> output;
            if (graph.LoadSourceImageToQueue(image.get(), output, 100))
                out->push_back(output->GetTargetRegion()->GetSourceImageObject()->GetHashID());
        }
    };
    std::thread a(load, &ids[0]);
    std::thread b(load, &ids[1]);
    a.join();
    b.join();
    std::set<std::string> distinct(ids[0].begin(), ids[0].end());
    distinct.insert(ids[1].begin(), ids[1].end());
    EXPECT_EQ(static_cast<std::size_t>(2 * perThread), distinct.size());
    for (int n = 1; n <= 2 * perThread; ++n)
        EXPECT_TRUE(SourceImagePhaseCache::GetFromCachePool(&graph, static_cast<unsigned>(n))) << n;
    EXPECT_EQ(static_cast<int>(2 * perThread * graph.GetPriorityStep()), graph.GetPriorityCounter());
}

TEST(LoadSourceImage, QuarterTurnsAreMadeUprightFirst)
{
    // The sizes are those after loading a picture of 50 by 30. Turns of 90 and 270 swap them, 180
    // keeps them, and 45 is no quarter turn, so that picture and its angle are left alone.
    const struct {
        int orientation;
        int width, height;  // after loading
        int turnedOrientation;
    } cases[] = {{90, 30, 50, 0}, {180, 50, 30, 0}, {270, 30, 50, 0}, {45, 50, 30, 45}, {0, 50, 30, 0}};
    for (const auto& c : cases) {
        Defs defs{MakeDefinition("a")};
        // A new graph for each case makes every load the first one, which the [1] below depends
        // on.
        VTDependencyGraphImp graph("capture");
        ASSERT_EQ(0, graph.BuildFromDefinitions(defs, defs));
        VTRef<VTMatrix> image = MakeImage(50, 30);
        // Row 29, column 0 holds (29 * 13) & 0xff = 121, while the captured top left pixel is 0,
        // so the two corners cannot be confused.
        const unsigned char corner = image->GetMat().at<unsigned char>(29, 0);  // bottom left
        image->SetOrientationAngle(c.orientation);
        VTRef<VTTaskOutput> output;
        ASSERT_TRUE(graph.LoadSourceImageToQueue(image.get(), output, 100));
        EXPECT_EQ(c.width, image->GetWidth()) << c.orientation;
        EXPECT_EQ(c.height, image->GetHeight()) << c.orientation;
        EXPECT_EQ(c.turnedOrientation, image->GetOrientation()) << c.orientation;
        // Turning keeps the id the picture was loaded under.
        EXPECT_TRUE(EndsWith(output->GetTargetRegion()->GetSourceImageObject()->GetHashID(), "[1]"));
        EXPECT_EQ(output->GetTargetRegion()->GetSourceImageObject()->GetHashID(),
                  output->GetTargetRegion()->GetRegionHashId());
        EXPECT_EQ(VTPoint_<int>(c.width - 1, c.height - 1), output->GetTargetRegion()->GetVertex(2));
        if (c.orientation == 90) {
            // A clockwise quarter turn brings the bottom left corner to the top left.
            EXPECT_EQ(corner, image->GetMat().at<unsigned char>(0, 0));
            // A 3x3 matrix, row by row, from upright to captured positions: x is nine[0] * X +
            // nine[1] * Y + nine[2], and y uses nine[3] to nine[5] likewise. With X = 29 and Y = 0
            // the second row must give 0, so nine[3] is -1.
            double nine[9];
            image->GetRotationTransformMatrix(nine);
            // Upright (0, 0) came from the captured (0, 29), upright (29, 0) from (0, 0).
            EXPECT_NEAR(0.0, nine[2], 1e-9);
            EXPECT_NEAR(29.0, nine[5], 1e-9);
            EXPECT_NEAR(0.0, nine[0] * 29 + nine[2], 1e-9);
            EXPECT_NEAR(0.0, nine[3] * 29 + nine[5], 1e-9);
        }
    }
}

TEST(LoadSourceImage, FinishCascadesToTheEndNode)
{
    // a -> b -> c, and a -> c; b's task runs a section tree.
    Defs defs{MakeDefinition("a"), MakeDefinition("b", {{"tb", TT_BARCODE}}, true, {"a"}),
              MakeDefinition("c", {}, true, {"a", "b"})};
    VTDependencyGraphImp graph("capture");
    ASSERT_EQ(0, graph.BuildFromDefinitions({defs[2]}, defs));
    std::vector<std::string> removed;
    VTRef<FakeSectionGraph> sections(new FakeSectionGraph);
    sections->removedSources = &removed;
    // Gives b's task two section ids and hands back the recorder. The phase cache of b must
    // already exist when the builder runs, as it is used here directly.
    graph.SetSectionGraphBuilder([&sections](VTTargetROIDef*, SourceImagePhaseCache* cache) {
        cache->GetDefinitionPhase("b")->GetTaskPhases()["tb"] =
            MakeRef<TaskPhaseCache>(std::vector<std::string>{"[b][tb][BARCODE_LOCALIZATION]", "[b][tb][X]"});
        return VTRef<SectionGraphLink>(sections.get());
    });
    VTRef<VTMatrix> image = MakeImage(20, 20);
    VTRef<VTTaskOutput> first;
    ASSERT_TRUE(graph.LoadSourceImageToQueue(image.get(), first, 100));
    std::string imageId;
    {
        VTRef<SourceImagePhaseCache> cache = SourceImagePhaseCache::GetFromCachePool(&graph, 1);
        ASSERT_TRUE(cache);
        imageId = cache->GetSourceImage()->GetHashID();
        TargetROIDefPhaseCache* b = cache->GetDefinitionPhase("b");
        // An output in flight keeps b from finishing. The set holds a bare pointer to this local,
        // so it has to be taken out again before the scope ends.
        VTTaskOutput pending{VTRef<VTRegionObject>(), VTRef<VTRegionObject>()};
        b->GetOutputsInFlight().insert(&pending);

        // a has nothing in flight and finishes at once, which completes the input of b. The
        // cascade stops at b, and c must wait because one of its two parents is still open.
        graph.GetBeginNode()->CheckFinishStatus(cache.get());
        EXPECT_TRUE(cache->GetDefinitionPhase("a")->IsFinished());
        EXPECT_TRUE(b->IsInputComplete());
        EXPECT_FALSE(b->IsFinished());
        EXPECT_FALSE(cache->GetDefinitionPhase("c")->IsInputComplete());
        EXPECT_FALSE(cache->IsCompleted());
        // Only the first section of the chain is told that its input is complete; [b][tb][X] gets
        // no call from the definition graph.
        ASSERT_EQ(1u, sections->completedInputs.size());
        EXPECT_EQ("[b][tb][BARCODE_LOCALIZATION]", sections->completedInputs[0].first);
        EXPECT_TRUE(sections->completedInputs[0].second);

        graph.GetTargetROIDefNode("b")->RemoveTaskOutput(cache.get(), &pending);
        graph.GetTargetROIDefNode("b")->RemoveTaskOutput(cache.get(), &pending);  // absent: nothing
        // With the output gone, one check at b carries on through c to the end node without
        // further calls.
        graph.GetTargetROIDefNode("b")->CheckFinishStatus(cache.get());
        EXPECT_TRUE(cache->GetDefinitionPhase("c")->IsFinished());
        EXPECT_TRUE(cache->GetDefinitionPhase("TargetROIDef_End_Node")->IsFinished());
        EXPECT_TRUE(cache->IsCompleted());
        EXPECT_EQ(1u, sections->completedInputs.size());
    }
    // Dropping the entry drops the image's section data.
    EXPECT_TRUE(VTDataManagerPool::GetInstance()->GetCacheManager()->UpdateCacheMap(&graph));
    ASSERT_EQ(1u, removed.size());
    EXPECT_EQ(imageId, removed[0]);
}

TEST(LoadSourceImage, DiamondFinishIsLinear)
{
    Defs defs{MakeDefinition("s00a"), MakeDefinition("s00b")};
    // Forty stages of two definitions, each referring to both of the stage before, give 2^39 paths
    // to the last one. A finish that went down each path separately would not end in useful time.
    const int stages = 40;
    for (int s = 1; s < stages; ++s) {
        const std::string prev = "s" + std::to_string(100 + s - 1);
        const std::string cur = "s" + std::to_string(100 + s);
        // For s = 1 prev would be s100, which no definition is called, so the first stage is named
        // directly.
        const std::vector<std::string> refs = s == 1 ? std::vector<std::string>{"s00a", "s00b"}
                                                     : std::vector<std::string>{prev + "a", prev + "b"};
        defs.push_back(MakeDefinition(cur + "a", {}, true, refs));
        defs.push_back(MakeDefinition(cur + "b", {}, true, refs));
    }
    VTDependencyGraphImp graph("diamonds");
    ASSERT_EQ(0, graph.BuildFromDefinitions({defs.back()}, defs));
    VTRef<VTMatrix> image = MakeImage(8, 8);
    VTRef<VTTaskOutput> first;
    ASSERT_TRUE(graph.LoadSourceImageToQueue(image.get(), first, 100));
    VTRef<SourceImagePhaseCache> cache = SourceImagePhaseCache::GetFromCachePool(&graph, 1);
    graph.GetBeginNode()->CheckFinishStatus(cache.get());
    EXPECT_TRUE(cache->IsCompleted());
}

}  // namespace
}  // namespace veltrosan
