/*
 * Exercises parameter trees, their nodes and the section graph that lets sections of one task
 * reuse each other's units. Two small node classes stand in for real stages. A lookup through
 * GetDataBase reports whether the unit came from the node's own store, from the section cache or
 * from a fresh creation, and the tests steer on that report. The fixture builds two trees with
 * equal settings, joins them in a graph and registers the image's cache before a lookup is made.
 * The remaining tests cover id hashing, delivery to receivers, the order in which sections finish
 * and the removal of a region's data.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>

#include "falvex/DW_ColourImageAfterScalingDown.h"
#include "falvex/DataProcessHashIds.h"
#include "falvex/SectionDependencyGraph.h"
#include "falvex/SourceImagePhaseCache.h"
#include "falvex/VTParameterTreeGroup.h"
#include "ostrune/VTDataManagerPool.h"
#include "ostrune/VTHashAlgorithm.h"

using namespace veltrosan;
using namespace veltrosan::intermediate_results;

namespace {

// Test stage nodes: a colour root and a scaled-down child, as the stage
// nodes of the library build them.
class ColourNode : public ParameterNodeBase {
public:
    // The default UUID is deliberately the same for each node: two such nodes collide within one
    // tree, while in two trees they count as shared data.
    explicit ColourNode(VTParameterTree* tree, const std::string& uuid = "colour-root")
        : ParameterNodeBase(IRUT_COLOUR_IMAGE, tree)
    {
        // A root has no parent whose UUID could be hashed in, so its UUID is set directly and
        // carries no suffix.
        SetSectionUUID(uuid);
    }
    VTRef<DW_Base> CalcData(const std::string& dataId, VTRegionObject* region, void*) override
    {
        // Counted on entry, so a second creation shows up in the counter even if its unit is later
        // dropped in favour of another.
        ++created;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // widen the race window
        return VTRef<DW_Base>(new DW_ColourImage(dataId, VTRef<VTRegionObject>(region)));
    }
    // Atomic because CalcData may run on either thread of the two-thread test.
    std::atomic<int> created{0};
};

// Takes its picture from the region's source image, but still makes sure the parent unit exists,
// which gives the nested lookup that the two-thread test relies on.
class ScaledNode : public ParameterNodeBase {
public:
    ScaledNode(VTParameterTree* tree, ParameterNodeBase* parent, int threshold)
        : ParameterNodeBase(IRUT_SCALED_DOWN_COLOUR_IMAGE, tree, parent), m_threshold(threshold)
    {
        // The threshold enters the ids only through this hash, so nodes with thresholds 100 and
        // 300 under one parent get different UUIDs, and two with 512 get the same one.
        m_modeHash = GenerateHashId("threshold" + std::to_string(threshold));
        // Has to follow the assignment of m_modeHash, because the section UUID is built from the
        // parent's UUID and that hash.
        CommonFillAllHashId();
    }
    VTRef<DW_Base> CalcData(const std::string& dataId, VTRegionObject* region, void* context) override
    {
        // Creating this unit looks up the parent's through the same section graph.
        DataUnitSourceType source = DUST_NOT_FOUND;
        // The final true allows creation, so asking for a scaled unit also creates a missing
        // colour unit. An empty result here makes this creation give an empty reference too.
        VTRef<DW_Base> parent = GetParentNode()->GetDataBase(source, region, context, true);
        if (!parent)
            return VTRef<DW_Base>();
        VTSourceImageObject* image = region->GetSourceImageObject().get();
        return VTRef<DW_Base>(new DW_ColourImageAfterScalingDown(dataId, image->GetImage(), m_threshold));
    }
    // Links the unit to its parent's. The lookup passes false, so it never creates anything: if
    // the parent unit is not found, the unit stays unlinked and its required-data flag is not set.
    void SetRequiredData(VTRegionObject* region, void* context, DW_Base* unit) override
    {
        DataUnitSourceType source = DUST_NOT_FOUND;
        VTRef<DW_Base> parent = GetParentNode()->GetDataBase(source, region, context, false);
        if (parent) {
            unit->SetParentData(parent.get());
            unit->SetRequiredDataAvailableFlag(true);
        }
    }

private:
    int m_threshold;
};

// Follows nodes from construction to acceptance. A node knows its parent as soon as it is built,
// but the parent lists it as a child only after PushBackNode has accepted it, so a refused node
// leaves no trace in the tree.
TEST(ParameterTree, NamesAndNodeRegistration)
{
    VTParameterTree tree("roi", "task", ST_BARCODE_LOCALIZATION);
    EXPECT_EQ(tree.GetTreeName(), "[roi][task][BARCODE_LOCALIZATION]");
    // A value outside the named section types must still give a usable name, with ST_NULL in the
    // last bracket.
    EXPECT_EQ(VTParameterTree("roi", "task", static_cast<SectionType>(42)).GetTreeName(), "[roi][task][ST_NULL]");
    EXPECT_STREQ(tree.GetIntermediateResultExtraInfo()->taskName, "task");
    // EXPECT_EQ binds its arguments to references, which does not work for a packed field, hence
    // the local copy.
    const int sectionType = tree.GetIntermediateResultExtraInfo()->sectionType;  // packed: copy before comparing
    EXPECT_EQ(sectionType, ST_BARCODE_LOCALIZATION);
    EXPECT_EQ(VTParameterTreeGroup("roi", "task").GetName(), "[roi][task]");

    VTRef<ColourNode> root(new ColourNode(&tree));
    EXPECT_TRUE(tree.PushBackNode(root));
    VTRef<ColourNode> twin(new ColourNode(&tree));
    EXPECT_FALSE(tree.PushBackNode(twin));  // same UUID
    VTRef<ColourNode> nameless(new ColourNode(&tree, ""));
    // An empty UUID is refused as well, since nodes are found by it.
    EXPECT_FALSE(tree.PushBackNode(nameless));

    VTRef<ScaledNode> child(new ScaledNode(&tree, root.get(), 512));
    EXPECT_TRUE(root->GetChildren().empty());  // not before the tree accepts it
    ASSERT_TRUE(tree.PushBackNode(child));
    EXPECT_EQ(root->GetChildren(), std::vector<ParameterNodeBase*>{child.get()});
    // A refused child never appears among its parent's children.
    VTRef<ScaledNode> duplicate(new ScaledNode(&tree, root.get(), 512));
    EXPECT_FALSE(tree.PushBackNode(duplicate));
    EXPECT_EQ(root->GetChildren().size(), 1u);

    // Traced by hand: hash "threshold512", append the result to "colour-root", hash again, then
    // add "+2". The suffix stays outside the hash.
    EXPECT_EQ(child->GetSectionUUID(), GenerateHashId("colour-root" + GenerateHashId("threshold512")) + "+2");
    EXPECT_EQ(child->GetStageName(), "IRUT_SCALED_DOWN_COLOUR_IMAGE");
    EXPECT_EQ(child->GetAncestorNode(IRUT_COLOUR_IMAGE), root.get());
    EXPECT_EQ(child->GetAncestorNode(IRUT_BINARY_IMAGE), nullptr);
    EXPECT_EQ(tree.FindTreeNodeFromMapByID(child->GetSectionUUID()).get(), child.get());
    // An unknown id gives an empty reference, not an error.
    EXPECT_FALSE(tree.FindTreeNodeFromMapByID("absent"));
    EXPECT_EQ(tree.GetNodeByHashIdAndStageType(child->GetSectionUUID(), IRUT_SCALED_DOWN_COLOUR_IMAGE), child.get());
    // Both the id and the stage have to match. The right id with the wrong stage finds nothing.
    EXPECT_EQ(tree.GetNodeByHashIdAndStageType(child->GetSectionUUID(), IRUT_COLOUR_IMAGE), nullptr);
    EXPECT_EQ(tree.GetNodesFromMap(IRUT_COLOUR_IMAGE).size(), 1u);

    // A grandchild of the same stage sees the nearer ancestor.
    ScaledNode grandChild(&tree, child.get(), 256);
    // grandChild is a local that is never pushed, so the search for ancestors must work on the
    // parent links alone and start above the node itself.
    EXPECT_EQ(grandChild.GetAncestorNode(IRUT_SCALED_DOWN_COLOUR_IMAGE), child.get());
    EXPECT_EQ(grandChild.GetAncestorNode(IRUT_COLOUR_IMAGE), root.get());
}

// Node and data ids are the hash of the joined texts, whether the texts are
// read whole or, from the sampled lengths on, every few bytes.
TEST(ParameterTree, IdsHashTheJoinedTextsAtEveryLength)
{
    VTParameterTree tree("roi", "task", ST_BARCODE_LOCALIZATION);
    VTRef<VTMatrix> image(new VTMatrix(cv::Mat(30, 40, CV_8UC3, cv::Scalar(5, 6, 7))));
    VTRef<VTSourceImageObject> source(new VTSourceImageObject(image.get(), 1, 0, 100000));
    VTRef<VTRegionObject> region(new VTRegionObject(source, ROET_SOURCE_IMAGE));
    // The joined text begins with this id, so its length decides which UUID lengths reach the
    // limit tested below.
    const std::string regionId = region->GetRegionHashId();
    ASSERT_FALSE(regionId.empty());
    const unsigned whole = VTHashAlgorithm::kWholeTextLength;
    // The third and fourth lengths bring region id plus UUID to one character below the limit and
    // exactly to it; the last two let the UUID alone reach and pass it. The subtraction is
    // unsigned and so needs a region id shorter than the limit.
    for (std::size_t length : {std::size_t{1}, std::size_t{11}, whole - regionId.size() - 1, whole - regionId.size(),
                               std::size_t{whole}, std::size_t{3 * whole + 7}}) {
        std::string uuid(length, 'u');
        // Breaks up the run of equal letters, so that reading the wrong bytes changes the hash.
        // Positions 0, 13 and 26 become 'a', 'n' and 'd'; the remainder stays below 23, so the
        // letters end at 'w'.
        for (std::size_t k = 0; k < uuid.size(); k += 13)
            uuid[k] = static_cast<char>('a' + k % 23);
        // Neither node is pushed into the tree: the ids need only the UUIDs and the parent link.
        ColourNode root(&tree, uuid);
        EXPECT_EQ(root.CalcDataHashId(region.get()), GenerateHashId(regionId + uuid) + "-1") << length;
        ScaledNode child(&tree, &root, 512);
        EXPECT_EQ(child.GetSectionUUID(), GenerateHashId(uuid + GenerateHashId("threshold512")) + "+2") << length;
        // The child's whole UUID, "+2" included, goes into the text that is hashed for the data
        // id.
        EXPECT_EQ(child.CalcDataHashId(region.get()), GenerateHashId(regionId + child.GetSectionUUID()) + "-2")
            << length;
    }
}

// Records what is delivered, repeats included, so the vector sizes show how often a unit was
// published.
class Receiver : public CIntermediateResultReceiver {
public:
    void OnColourImageUnitReceived(CColourImageUnit* unit, const IntermediateResultExtraInfo*) override
    {
        colour.push_back(unit);
    }
    void OnScaledDownColourImageUnitReceived(CScaledDownColourImageUnit* unit, const IntermediateResultExtraInfo*) override
    {
        scaled.push_back(unit);
    }
    // Plain pointers that own nothing: they can be used only while a node or cache still holds the
    // units.
    std::vector<CColourImageUnit*> colour;
    std::vector<CScaledDownColourImageUnit*> scaled;
};

// One image with two sections (localisation, decoding) of one task, each with
// a colour root and a scaled-down node of equal settings.
class SectionGraphFixture : public testing::Test {
protected:
    // Order matters: the trees are filled first, then wrapped in sections, then joined in the
    // graph, and the shared nodes are worked out only when both sections are in. The cache is
    // registered last, once it has its graph.
    void SetUp() override
    {
        VTRef<VTMatrix> image(new VTMatrix(cv::Mat(600, 800, CV_8UC3, cv::Scalar(10, 20, 30))));
        source = VTRef<VTSourceImageObject>(new VTSourceImageObject(image.get(), 1, 0, 100000));
        region = VTRef<VTRegionObject>(new VTRegionObject(source, ROET_SOURCE_IMAGE));
        for (SectionType type : {ST_BARCODE_LOCALIZATION, ST_BARCODE_DECODING}) {
            VTRef<VTParameterTree> tree(new VTParameterTree("roi", "task", type));
            VTRef<ColourNode> colour(new ColourNode(tree.get()));
            VTRef<ScaledNode> scaled(new ScaledNode(tree.get(), colour.get(), 100));
            tree->PushBackNode(colour);
            tree->PushBackNode(scaled);
            // The trees get the address of the fixture's list, so a test can fill the list later
            // and still be served.
            tree->SetIntermediateResultReceivers(&receivers);
            trees.push_back(tree);
            // The local references end with this loop pass. The plain pointers stay valid because
            // the tree, kept in trees, holds its nodes.
            colours.push_back(colour.get());
            scaledNodes.push_back(scaled.get());
            sections.emplace_back(new SectionNode(tree->GetTreeName(), tree));
        }
        graph = VTRef<SectionDependencyGraph>(new SectionDependencyGraph());
        for (auto& section : sections)
            graph->addVertex(section);
        sections[0]->SetNextNodeInSameTask(sections[1]);
        graph->addEdge(sections[0], sections[1]);
        graph->FinishSharedDataNodes();
        cache = VTRef<SourceImagePhaseCache>(new SourceImagePhaseCache(source));
        cache->SetSectionGraph(graph);
        // Registered with the fixture's address as owner and the number 1 that the source image
        // was given above. TearDown clears by the same owner.
        VTDataManagerPool::GetInstance()->GetCacheManager()->AddToCacheMap(this, 1, cache.get());
    }
    // The pool outlives the fixture, and a later fixture may get the same address, so entries left
    // behind could be taken for its own.
    void TearDown() override { VTDataManagerPool::GetInstance()->GetCacheManager()->CleanAllCacheMap(this); }

    IntermediateResultReceiverVector receivers;
    VTRef<VTSourceImageObject> source;
    VTRef<VTRegionObject> region;
    std::vector<VTRef<VTParameterTree>> trees;
    std::vector<ColourNode*> colours;
    std::vector<ScaledNode*> scaledNodes;
    std::vector<VTRef<SectionNode>> sections;
    VTRef<SectionDependencyGraph> graph;
    VTRef<SourceImagePhaseCache> cache;
};

TEST_F(SectionGraphFixture, SharedDataIsCachedForLaterSections)
{
    EXPECT_EQ(graph->GetSharedDataNodes().size(), 2u);  // both UUIDs occur in both trees
    DataUnitSourceType source1 = DUST_NOT_FOUND;
    // The first lookup finds neither a stored nor a cached unit and has to create one.
    VTRef<DW_Base> first = colours[0]->GetDataBase(source1, region.get(), nullptr, true);
    ASSERT_TRUE(first);
    EXPECT_EQ(source1, DUST_CREATED);
    EXPECT_EQ(first->GetDataHashID(), colours[0]->CalcDataHashId(region.get()));

    DataUnitSourceType again = DUST_NOT_FOUND;
    // With creation switched off, only a unit that is already held can come back, here from the
    // node's own store.
    EXPECT_EQ(colours[0]->GetDataBase(again, region.get(), nullptr, false).get(), first.get());
    EXPECT_EQ(again, DUST_NODE_STORE);

    DataUnitSourceType source2 = DUST_NOT_FOUND;
    // This node belongs to the other tree and has nothing in its own store. Creation is allowed,
    // yet the section cache has to be consulted first.
    VTRef<DW_Base> second = colours[1]->GetDataBase(source2, region.get(), nullptr, true);
    EXPECT_EQ(second.get(), first.get());  // the decoding section reuses it
    EXPECT_EQ(source2, DUST_SECTION_CACHE);
    EXPECT_EQ(colours[0]->created.load(), 1);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(graph->LogCacheDataInfo("s", first->GetDataHashID()).rfind("[SectionID:s][DataID:", 0), 0u);
}

// A lock kept during creation that the same thread could not pass again would hang this test, and
// a missing one could give two colour units.
TEST_F(SectionGraphFixture, NestedLookupsOnTwoThreadsShareOneUnit)
{
    for (int round = 0; round < 10; ++round) {
        VTRef<VTRegionObject> fresh(new VTRegionObject(source, ROET_SOURCE_IMAGE));
        fresh->GetRegionQuad();
        VTRef<DW_Base> viaChild;
        VTRef<DW_Base> direct;
        DataUnitSourceType s1 = DUST_NOT_FOUND;
        DataUnitSourceType s2 = DUST_NOT_FOUND;
        // The scaled node's creation asks the colour node, which asks the
        // section graph again, while the other thread asks the colour node.
        std::thread a([&] { viaChild = scaledNodes[0]->GetDataBase(s1, fresh.get(), nullptr, true); });
        std::thread b([&] { direct = colours[0]->GetDataBase(s2, fresh.get(), nullptr, true); });
        // The references and source values are written by the threads and may be read only after
        // both joins.
        a.join();
        b.join();
        ASSERT_TRUE(viaChild);
        ASSERT_TRUE(direct);
        // Comparing addresses proves that both threads ended with the same colour unit, not merely
        // with equal ones.
        EXPECT_EQ(viaChild->GetParentData(), direct.get());
        viaChild->GenerateDataIfEmpty();
        auto* scaled = dynamic_cast<DW_ColourImageAfterScalingDown*>(viaChild.get());
        ASSERT_NE(scaled, nullptr);
        // Dividing 800 by 600 by 8 gives 100 by 75, which just fits the threshold of 100.
        EXPECT_EQ(scaled->GetScaleLv(), 8);
    }
}

// Delivery is decided by the receiver's observed types and tasks and by where the unit came from.
// Only the first lookup of each unit may lead to a delivery.
TEST_F(SectionGraphFixture, ReceiversGetWhatTheyObserveOnce)
{
    Receiver wantsColour;
    wantsColour.GetObservationParameters()->SetObservedResultUnitTypes(IRUT_COLOUR_IMAGE);
    Receiver otherTask;
    otherTask.GetObservationParameters()->AddObservedTask("other");
    receivers.receivers = {&wantsColour, &otherTask};

    // The casts give the list one element type. The colour node comes first, so the scaled node
    // finds its parent unit in place.
    for (ParameterNodeBase* node : {static_cast<ParameterNodeBase*>(colours[0]), static_cast<ParameterNodeBase*>(scaledNodes[0])}) {
        DataUnitSourceType source1 = DUST_NOT_FOUND;
        VTRef<DW_Base> unit = node->GetDataBase(source1, region.get(), nullptr, true);
        ASSERT_TRUE(unit);
        // Filled before delivery, because the receiver's unit is later expected to have image
        // data.
        unit->GenerateDataIfEmpty();
        node->DealIntermediateReceivers(unit.get(), source1);
        DataUnitSourceType source2 = DUST_NOT_FOUND;
        // Only the reported source is of interest here, so the returned unit is dropped.
        node->GetDataBase(source2, region.get(), nullptr, false);
        node->DealIntermediateReceivers(unit.get(), source2);  // from the node's store: not again
    }
    ASSERT_EQ(wantsColour.colour.size(), 1u);
    EXPECT_TRUE(wantsColour.scaled.empty());
    EXPECT_NE(wantsColour.colour[0]->GetImageData(), nullptr);
    // The trees belong to the task named "task", so a receiver that observes only "other" gets
    // nothing.
    EXPECT_TRUE(otherTask.colour.empty());
    EXPECT_TRUE(otherTask.scaled.empty());
}

// A section is finished once its input is complete and it has no region in process. Finishing
// passes completeness on to the next section and, at the end, leaves no cached data behind.
TEST_F(SectionGraphFixture, SectionsFinishFrontToBack)
{
    const std::string first = sections[0]->GetSectionID();
    const std::string second = sections[1]->GetSectionID();
    graph->AddProcessingRegion(first, region);
    VTRef<VTRegionObject> other(new VTRegionObject(source, ROET_SOURCE_IMAGE));
    // The second section gets its own region, so it is still busy when the first one finishes.
    graph->AddProcessingRegion(second, other);
    DataUnitSourceType source1 = DUST_NOT_FOUND;
    ASSERT_TRUE(colours[0]->GetDataBase(source1, region.get(), nullptr, true));

    graph->SetCompletedInput(first, true);
    EXPECT_FALSE(graph->GetIsFinished(first));  // a region is still in process
    graph->RemoveProcessingRegion(first, region);
    EXPECT_TRUE(graph->GetIsFinished(first));
    // Nobody set this directly: it follows from the first section being finished.
    EXPECT_TRUE(*sections[1]->GetIsCompletedInput());
    EXPECT_FALSE(graph->GetIsFinished(second));
    graph->RemoveProcessingRegion(second, other);
    EXPECT_TRUE(graph->GetIsFinished(second));
    EXPECT_EQ(sections[1]->FindDataInCache(colours[0]->CalcDataHashId(region.get())), nullptr);
    EXPECT_FALSE(graph->GetIsFinished("unknown"));
}

TEST_F(SectionGraphFixture, RegionEndReleasesOneReferenceDownstream)
{
    DataUnitSourceType source1 = DUST_NOT_FOUND;
    VTRef<DW_Base> unit = colours[0]->GetDataBase(source1, region.get(), nullptr, true);
    ASSERT_TRUE(unit);
    const std::string id = unit->GetDataHashID();
    // Creating the unit in the first section also entered it in the second section's cache, where
    // later lookups would find it.
    ASSERT_EQ(sections[1]->GetData(region->GetRegionHashId(), id).get(), unit.get());
    graph->ClearSection(sections[0]->GetSectionID(), region);  // the first section is done with the region
    EXPECT_FALSE(sections[1]->GetData(region->GetRegionHashId(), id));
    EXPECT_EQ(sections[0]->GetData(region->GetRegionHashId(), id).get(), unit.get());  // its own entry stays

    // The form without a region clears a whole section, and only after its input was declared
    // complete.
    graph->ClearSection(sections[0]->GetSectionID());  // input not complete: nothing happens
    EXPECT_TRUE(sections[0]->GetData(region->GetRegionHashId(), id));
}

// A region's removal reaches the nodes of every stage, pushed in whatever
// order, and leaves other regions' data; a node emptied and filled again is
// reached again.
TEST_F(SectionGraphFixture, RemovingARegionEmptiesEveryNodeForItAlone)
{
    VTParameterTree& tree = *trees[0];
    // Kept in the order of pushing, parents ahead of their children, as the filling loop below
    // needs.
    std::vector<ParameterNodeBase*> nodes{colours[0], scaledNodes[0]};
    // Both values differ from the fixture's 100, as an equal threshold would give an equal UUID
    // and the push would be refused.
    for (int threshold : {300, 50}) {
        VTRef<ScaledNode> more(new ScaledNode(&tree, colours[0], threshold));
        ASSERT_TRUE(tree.PushBackNode(more));
        nodes.push_back(more.get());
    }
    VTRef<ColourNode> lateRoot(new ColourNode(&tree, "a-late-root"));  // an earlier stage, pushed last
    ASSERT_TRUE(tree.PushBackNode(lateRoot));
    nodes.push_back(lateRoot.get());

    const VTPoint_<int> corners[4] = {{100, 100}, {300, 100}, {300, 200}, {100, 200}};
    VTRef<VTRegionObject> other(new VTRegionObject(source, ROET_DECODED_BARCODE));
    other->InitVTRegionObject(ROET_DECODED_BARCODE, source->GetImage(), VT_Quad(corners));
    // With equal ids the two regions could not be told apart, and the checks below would mean
    // nothing.
    ASSERT_NE(other->GetRegionHashId(), region->GetRegionHashId());
    // Looks with creation switched off, so that asking does not fill the node again.
    auto held = [](ParameterNodeBase* node, VTRegionObject* where) {
        DataUnitSourceType found = DUST_NOT_FOUND;
        return static_cast<bool>(node->GetDataBase(found, where, nullptr, false));
    };
    // The second pass fills nodes that were emptied before, which shows that removal still reaches
    // them after a first removal.
    for (int round = 0; round < 2; ++round) {
        for (ParameterNodeBase* node : nodes) {  // parents first: a scaled node needs its parent's
            for (VTRegionObject* where : {region.get(), other.get()}) {
                DataUnitSourceType found = DUST_NOT_FOUND;
                ASSERT_TRUE(node->GetDataBase(found, where, nullptr, true)) << round;
            }
        }
        tree.RemoveData(region->GetRegionHashId());
        for (ParameterNodeBase* node : nodes) {
            EXPECT_FALSE(held(node, region.get())) << node->GetSectionUUID() << " round " << round;
            EXPECT_TRUE(held(node, other.get())) << node->GetSectionUUID() << " round " << round;
        }
        // Clears the second region too, so the next pass starts with empty nodes.
        tree.RemoveData(other->GetRegionHashId());
        for (ParameterNodeBase* node : nodes)
            EXPECT_FALSE(held(node, other.get())) << node->GetSectionUUID() << " round " << round;
    }
}

}  // namespace
