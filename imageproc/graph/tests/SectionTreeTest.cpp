/*
 * Checks how mode settings are turned into section trees and how a section processor keeps its
 * part of the graph's cache. Mode lists are first filtered and expanded; the tree is then built up
 * to the enhancement stage, and the binary nodes with their texture chains are added in a second
 * step. The later tests cover task and section ids, the region bookkeeping of a processor and the
 * limits of an empty result.
 */
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "falvex/DW_ColourImage.h"
#include "falvex/DataProcessHashIds.h"
#include "falvex/SectionTreeModes.h"
#include "falvex/VTIntermediateResult.h"
#include "falvex/VTSectionProcessorBase.h"
#include "falvex/VT_CommonTaskObject.h"
#include "falvex/VT_ImageParameter.h"

using namespace veltrosan;

namespace {

// Reduces the structs to their mode numbers, in order, so that results compare directly with the
// integer lists of the cases.
std::vector<int> Modes(const std::vector<VTLX_GrayscaleTransformationModeStruct>& modes)
{
    std::vector<int> values;
    for (const auto& mode : modes)
        values.push_back(mode.mode);
    return values;
}

TEST(SectionTreeModes, TransformationFilter)
{
    // The cases fix the rules: 4 expands to 2 and 1, a mode already present is not added again,
    // the order of first appearance is kept, and 0 yields nothing. So {1, 4} becomes {1, 2} and
    // {2, 2, 1} becomes {2, 1}.
    struct Case {
        std::vector<int> in;
        std::vector<int> out;
    } cases[] = {{{1}, {1}}, {{2}, {2}}, {{4}, {2, 1}}, {{1, 4}, {1, 2}}, {{0}, {}}, {{}, {}}, {{2, 2, 1}, {2, 1}}};
    for (const Case& c : cases) {
        std::vector<VTLX_GrayscaleTransformationModeStruct> in;
        for (int v : c.in)
            in.emplace_back(static_cast<GrayscaleTransformationMode>(v));
        // Starts with three entries on purpose: the filter must replace the old content, or the
        // cases with an empty result would fail.
        std::vector<VTLX_GrayscaleTransformationModeStruct> out(3);
        FilterGrayscaleTransformationMode(in, out);
        EXPECT_EQ(Modes(out), c.out) << c.in.size();
    }
}

// Each input mode gives one group. The compensation -10000 is expanded into two modes with 10 and
// 2, in that order, while an ordinary value such as 5 stays a group of one.
TEST(SectionTreeModes, BinarizationGroups)
{
    VTLX_BinarizationModeStruct twin;
    twin.mode = BM_LOCAL_BLOCK;
    twin.thresholdCompensation = -10000;
    VTLX_BinarizationModeStruct single;
    single.mode = BM_LOCAL_BLOCK;
    single.thresholdCompensation = 5;
    std::vector<std::vector<VTLX_BinarizationModeStruct>> groups;
    ExtandBinarizationMode({twin, single}, groups);
    ASSERT_EQ(groups.size(), 2u);
    ASSERT_EQ(groups[0].size(), 2u);
    EXPECT_EQ(groups[0][0].thresholdCompensation, 10);
    EXPECT_EQ(groups[0][1].thresholdCompensation, 2);
    ASSERT_EQ(groups[1].size(), 1u);
    EXPECT_EQ(groups[1][0].thresholdCompensation, 5);
}

TEST(SectionTree, Part2ChainsFromAnImageParameter)
{
    VT_ImageParameter parameter;
    // Two equal entries, to see that they do not lead to two branches.
    parameter.GetColourConversionModes() = {VTLX_ColourConversionModeStruct(), VTLX_ColourConversionModeStruct()};
    parameter.GetGrayscaleTransformationModes() = {VTLX_GrayscaleTransformationModeStruct(GTM_ORIGINAL)};
    VTLX_GrayscaleEnhancementModeStruct enhancement;
    enhancement.mode = GEM_GENERAL;
    parameter.GetGrayscaleEnhancementModes() = {enhancement};
    VTLX_BinarizationModeStruct twin;
    twin.mode = BM_LOCAL_BLOCK;
    twin.thresholdCompensation = -10000;

    // Builds only the part above the binary nodes; those need the tree that this call returns.
    VTRef<VTParameterTree> tree = BuildPart2TreeBeforeBinNodes(parameter, "roi", "task", ST_BARCODE_LOCALIZATION);
    ASSERT_TRUE(tree);
    // Two equal colour modes give one branch: the second node is refused.
    EXPECT_EQ(tree->GetNodesFromMap(IRUT_GRAYSCALE_IMAGE).size(), 1u);
    // The refused second node must not hang below the root either, or the chain would be walked
    // twice.
    EXPECT_EQ(tree->GetRootNode()->GetChildren().size(), 1u);
    // One branch with one transformation and one enhancement gives a single entry.
    ASSERT_EQ(tree->GetEnhanceNodesRelation().size(), 1u);

    AddBinNodesFromImageParameter(parameter, tree.get(), {twin}, 4);
    // One binarization mode makes one group, although it expands to two nodes.
    ASSERT_EQ(tree->GetBinNodeGroups().size(), 1u);
    EXPECT_EQ(tree->GetBinNodeGroups()[0].GetGroupNodes().size(), 2u);  // compensations 10 and 2
    EXPECT_EQ(tree->GetNodesFromMap(IRUT_BINARY_IMAGE).size(), 2u);
    // Each of the two binary nodes gets a texture chain of its own, so the last stage also has two
    // nodes.
    EXPECT_EQ(tree->GetNodesFromMap(IRUT_TEXTURE_REMOVED_BINARY_IMAGE).size(), 2u);
    // The texture chain below each binary node shares the texture detection.
    for (ParameterNodeBase* binary : tree->GetNodesFromMap(IRUT_BINARY_IMAGE))
        EXPECT_EQ(binary->GetChildren().size(), 1u);
}

// The smallest task that can be built: execution does nothing, and the using declaration makes the
// id calculation callable from the test.
class TestTask : public VT_CommonTaskObject {
public:
    int ExecuteTask(VTTaskOutput*, VTSemaphore*) override { return 0; }
    std::vector<SectionType> GetTaskAllSections() override { return {ST_BARCODE_LOCALIZATION, ST_BARCODE_DECODING}; }
    using VT_CommonTaskObject::CalcTaskUnitHashId;
};

TEST(SectionTree, TaskObjectIds)
{
    TestTask a;
    // Null settings are refused with an error code and no tree group is made, but the task name is
    // already in place afterwards.
    EXPECT_EQ(a.InitTaskSetting(nullptr, "roi", "a"), EC_PARAMETER_VALUE_INVALID);
    EXPECT_EQ(a.GetTreeGroup(), nullptr);
    EXPECT_STREQ(a.GetTaskExtraInfo()->taskName, "a");

    VTRef<VTMatrix> image(new VTMatrix(cv::Mat(10, 10, CV_8UC1, cv::Scalar(3))));
    VTRef<VTSourceImageObject> source(new VTSourceImageObject(image.get(), 1, 0, 100));
    VTRef<VTRegionObject> region(new VTRegionObject(source, ROET_SOURCE_IMAGE));
    EXPECT_EQ(a.CalcTaskUnitHashId(region.get(), ST_BARCODE_DECODING), "");  // no tree group yet
}

// Supplies only the execution step, which does nothing, so the test sees the base class's
// bookkeeping alone.
class Processor : public VTSectionProcessorBase {
public:
    using VTSectionProcessorBase::VTSectionProcessorBase;
    int ExecuteSection(VTRef<VTRegionObject>, VTRef<SectionResultUnitBase>&, SectionOutputStruct*, bool) override
    {
        return 0;
    }
};

TEST(SectionProcessor, CacheIsKeptWhenTheRegionIsPassedOn)
{
    VTRef<VTParameterTree> tree(new VTParameterTree("roi", "task", ST_REGION_PREDETECTION));
    Processor processor(nullptr, tree.get(), nullptr, nullptr);
    EXPECT_TRUE(processor.GetSectionExtraInfo()->isSectionLevelResult);
    const int sectionType = processor.GetSectionExtraInfo()->sectionType;
    EXPECT_EQ(sectionType, ST_REGION_PREDETECTION);

    VTRef<VTMatrix> image(new VTMatrix(cv::Mat(10, 10, CV_8UC1, cv::Scalar(3))));
    VTRef<VTSourceImageObject> source(new VTSourceImageObject(image.get(), 1, 0, 100));
    VTRef<VTRegionObject> region(new VTRegionObject(source, ROET_SOURCE_IMAGE));
    // The section carries the name of the tree that the processor was built with.
    VTRef<SectionNode> section(new SectionNode(tree->GetTreeName(), tree));
    SectionDependencyGraph graph;
    graph.addVertex(section);
    processor.AddPendingRegionToSection(&graph, region);
    EXPECT_FALSE(section->IsEmptyRegions());
    // The section id joins the tree name and the region id, in this order, before hashing.
    EXPECT_EQ(processor.CalcSectionUnitHashId(region.get()), GenerateHashId(tree->GetTreeName() + region->GetRegionHashId()));
    // A tree name past the length hashed whole: the joined id is sampled.
    VTRef<VTParameterTree> longTree(new VTParameterTree("roi", std::string(40000, 't'), ST_REGION_PREDETECTION));
    Processor longNamed(nullptr, longTree.get(), nullptr, nullptr);
    EXPECT_EQ(longNamed.CalcSectionUnitHashId(region.get()),
              GenerateHashId(longTree->GetTreeName() + region->GetRegionHashId()));

    VTRef<DW_Base> unit(new DW_ColourImage("u", region));
    section->AddData(region->GetRegionHashId(), "u", 1, unit);
    // The edge makes this section the follower whose entry is kept or released when the first
    // section is done.
    VTRef<SectionNode> next(new SectionNode("next", tree));
    graph.addVertex(next);
    graph.addEdge(section, next);
    next->AddData(region->GetRegionHashId(), "u", 1, unit);

    // Another object over the same whole image. It has the same hash id, so the match must be made
    // by id and not by address.
    std::vector<VTRef<VTRegionObject>> passedOn{VTRef<VTRegionObject>(new VTRegionObject(source, ROET_SOURCE_IMAGE))};
    processor.ClearCacheAfterSection(&graph, region, passedOn);  // same id goes on: keep
    EXPECT_TRUE(next->GetData(region->GetRegionHashId(), "u"));
    std::vector<VTRef<VTRegionObject>> none;
    // With nothing passed on, the follower has no more use for the region's data and its entry
    // goes.
    processor.ClearCacheAfterSection(&graph, region, none);
    EXPECT_FALSE(next->GetData(region->GetRegionHashId(), "u"));
}

// An empty result has no valid index: both 0 and a negative one give null instead of reading
// outside.
TEST(SectionProcessor, IntermediateResultBounds)
{
    VTIntermediateResult result;
    EXPECT_EQ(result.GetCount(), 0);
    EXPECT_EQ(result.GetIntermediateResultUnit(0), nullptr);
    EXPECT_EQ(result.GetIntermediateResultUnit(-1), nullptr);
}

}  // namespace
