#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SectionTestCapture.h"

namespace veltrosan {
namespace {

using sectiontest::Capture;
using sectiontest::SectionId;

const SectionType kLoc = ST_BARCODE_LOCALIZATION;
const SectionType kDec = ST_BARCODE_DECODING;

std::vector<std::string> Ids(const std::vector<VTRef<SectionNode>>& nodes)
{
    std::vector<std::string> ids;
    for (const auto& node : nodes)
        ids.push_back(node->GetSectionID());
    return ids;
}

// b works on what a found; both run localisation and decoding.
class SectionsOfTwoDefinitions : public testing::Test {
protected:
    void SetUp() override
    {
        capture.Build({{"a", {}, {{kLoc, {"shared", "a-only"}}, {kDec, {"shared"}}}},
                       {"b", {"a"}, {{kLoc, {"shared"}}, {kDec, {}}}}});
    }
    Capture capture;
};

TEST_F(SectionsOfTwoDefinitions, SectionsChainWithinTasksAndAlongDefinitions)
{
    SectionNode* aLoc = capture.Section("a", kLoc);
    SectionNode* aDec = capture.Section("a", kDec);
    SectionNode* bLoc = capture.Section("b", kLoc);
    SectionNode* bDec = capture.Section("b", kDec);
    ASSERT_TRUE(aLoc && aDec && bLoc && bDec);
    EXPECT_EQ(aLoc->GetNextNodeInSameTask(), aDec);
    EXPECT_EQ(aDec->GetNextNodeInSameTask(), nullptr);
    EXPECT_EQ(Ids(aLoc->GetChildren()), std::vector<std::string>{SectionId("a", kDec)});
    EXPECT_EQ(Ids(aDec->GetChildren()), std::vector<std::string>{SectionId("b", kLoc)});
    EXPECT_EQ(Ids(bLoc->GetParents()), std::vector<std::string>{SectionId("a", kDec)});
    EXPECT_TRUE(aLoc->GetParents().empty());

    TaskPhaseCache* task = capture.cache->GetDefinitionPhase("a")->GetTaskPhase("t");
    ASSERT_NE(nullptr, task);
    EXPECT_EQ(task->GetSectionIds(), (std::vector<std::string>{SectionId("a", kLoc), SectionId("a", kDec)}));
    ASSERT_EQ(capture.sections->GetTaskChains("b")->size(), 1u);
    EXPECT_EQ(capture.sections->GetTaskChains("b")->front().front().get(), bLoc);
    EXPECT_EQ(capture.cache->GetDefinitionPhase("b")->GetParents(),
              std::vector<TargetROIDefPhaseCache*>{capture.cache->GetDefinitionPhase("a")});

    // Only ids held by two or more nodes stay shared.
    ASSERT_EQ(capture.sections->GetSharedDataNodes().size(), 1u);
    EXPECT_EQ(capture.sections->GetSharedDataNodes().begin()->second.size(), 3u);
    EXPECT_FALSE(capture.sections->BuildGraph(nullptr, capture.cache.get()));
    EXPECT_FALSE(capture.sections->BuildGraph(capture.Graph().GetBeginNode(), nullptr));
}

TEST_F(SectionsOfTwoDefinitions, FinishCascadesThroughSectionsAndDefinitions)
{
    const std::string aLoc = SectionId("a", kLoc);
    VTRef<VTRegionObject> second = capture.Region(3);
    capture.sections->AddProcessingRegion(aLoc, capture.region);
    capture.sections->AddProcessingRegion(aLoc, second);

    capture.Graph().GetBeginNode()->CheckFinishStatus(capture.cache.get());
    // a has no output in flight, so b's input completes at once and its empty sections finish.
    EXPECT_TRUE(capture.sections->GetIsFinished(SectionId("b", kLoc)));
    EXPECT_TRUE(capture.sections->GetIsFinished(SectionId("b", kDec)));
    EXPECT_TRUE(capture.cache->IsCompleted());
    // a's localisation still holds two regions.
    EXPECT_TRUE(*capture.Section("a", kLoc)->GetIsCompletedInput());
    EXPECT_FALSE(capture.sections->GetIsFinished(aLoc));
    capture.sections->RemoveProcessingRegion(aLoc, capture.region);
    EXPECT_FALSE(capture.sections->GetIsFinished(aLoc));
    EXPECT_FALSE(*capture.Section("a", kDec)->GetIsCompletedInput());
    capture.sections->RemoveProcessingRegion(aLoc, second);
    EXPECT_TRUE(capture.sections->GetIsFinished(aLoc));
    EXPECT_TRUE(capture.sections->GetIsFinished(SectionId("a", kDec)));
}

TEST_F(SectionsOfTwoDefinitions, UnitIsCachedOncePerLaterSectionAndDroppedWhenTheyFinish)
{
    DataUnitSourceType source = DUST_NOT_FOUND;
    VTRef<DW_Base> unit = capture.Node("a", kLoc, "shared")->GetDataBase(source, capture.region.get(), nullptr, true);
    ASSERT_TRUE(unit);
    EXPECT_EQ(source, DUST_CREATED);
    const std::string region = capture.region->GetRegionHashId();
    const std::string id = unit->GetDataHashID();
    for (SectionType type : {kLoc, kDec})
        EXPECT_EQ(capture.Section("a", type)->GetDataCount(region, id), 1u);
    EXPECT_EQ(capture.Section("b", kLoc)->GetDataCount(region, id), 1u);
    EXPECT_EQ(capture.Section("b", kDec)->GetDataCount(region, id), 0u);  // holds no such node

    DataUnitSourceType later = DUST_NOT_FOUND;
    EXPECT_EQ(capture.Node("b", kLoc, "shared")->GetDataBase(later, capture.region.get(), nullptr, true).get(),
              unit.get());
    EXPECT_EQ(later, DUST_SECTION_CACHE);
    EXPECT_EQ(capture.Node("b", kLoc, "shared")->created.load(), 0);

    capture.Graph().GetBeginNode()->CheckFinishStatus(capture.cache.get());  // every section finishes empty
    EXPECT_EQ(capture.sections->FindDataInCache(id), nullptr);
}

// The one-lock step a section ends a region with leaves the graph as the two
// calls it stands for do, region by region.
TEST(SectionRegionEnd, ClearAndRemoveMatchesClearThenRemove)
{
    Capture twoSteps, oneStep;
    for (Capture* c : {&twoSteps, &oneStep})
        c->Build({{"a", {}, {{kLoc, {"shared", "a-only"}}, {kDec, {"shared"}}}},
                  {"b", {"a"}, {{kLoc, {"shared"}}, {kDec, {}}}}});
    const std::string aLoc = SectionId("a", kLoc);
    std::vector<VTRef<VTRegionObject>> regions[2];
    std::string dataId;
    for (int k = 0; k < 2; ++k) {
        Capture& c = k == 0 ? twoSteps : oneStep;
        regions[k] = {c.region, c.Region(3)};
        DataUnitSourceType source = DUST_NOT_FOUND;
        VTRef<DW_Base> unit = c.Node("a", kLoc, "shared")->GetDataBase(source, c.region.get(), nullptr, true);
        ASSERT_TRUE(unit);
        dataId = unit->GetDataHashID();
        for (const VTRef<VTRegionObject>& region : regions[k])
            c.sections->AddProcessingRegion(aLoc, region);
        c.Graph().GetBeginNode()->CheckFinishStatus(c.cache.get());
    }
    auto state = [&](Capture& c) {
        std::vector<std::size_t> seen;
        for (const char* definition : {"a", "b"}) {
            for (SectionType type : {kLoc, kDec}) {
                seen.push_back(c.Section(definition, type)->GetDataCount(c.region->GetRegionHashId(), dataId));
                seen.push_back(c.sections->GetIsFinished(SectionId(definition, type)) ? 1u : 0u);
            }
        }
        return seen;
    };
    ASSERT_EQ(state(twoSteps), state(oneStep));
    for (std::size_t r = 0; r < 2; ++r) {
        twoSteps.sections->ClearSection(aLoc, regions[0][r]);
        twoSteps.sections->RemoveProcessingRegion(aLoc, regions[0][r]);
        oneStep.sections->ClearAndRemoveRegion(aLoc, regions[1][r]);
        EXPECT_EQ(state(twoSteps), state(oneStep)) << "after region " << r;
    }
    EXPECT_TRUE(oneStep.sections->GetIsFinished(aLoc));
    // Unknown sections and null regions change nothing.
    oneStep.sections->ClearAndRemoveRegion("no such section", oneStep.region);
    oneStep.sections->ClearAndRemoveRegion(aLoc, VTRef<VTRegionObject>());
    EXPECT_EQ(state(twoSteps), state(oneStep));
}

// A diamond of definitions whose four tasks share one parameter id.
class SectionDiamond : public testing::Test {
protected:
    void SetUp() override
    {
        const sectiontest::SectionIds shared{{kLoc, {"shared"}}};
        capture.Build({{"top", {}, shared},
                       {"left", {"top"}, shared},
                       {"right", {"top"}, shared},
                       {"bottom", {"left", "right"}, shared}});
        DataUnitSourceType source = DUST_NOT_FOUND;
        unit = capture.Node("top", kLoc, "shared")->GetDataBase(source, capture.region.get(), nullptr, true);
        ASSERT_TRUE(unit);
    }
    std::size_t Count(const std::string& definition) const
    {
        return capture.Section(definition, kLoc)->GetDataCount(capture.region->GetRegionHashId(), unit->GetDataHashID());
    }
    Capture capture;
    VTRef<DW_Base> unit;
};

TEST_F(SectionDiamond, OneReferencePerDistinctUpwardPath)
{
    EXPECT_EQ(Count("top"), 1u);
    EXPECT_EQ(Count("left"), 1u);
    EXPECT_EQ(Count("right"), 1u);
    EXPECT_EQ(Count("bottom"), 2u);  // through left and through right
    EXPECT_EQ(capture.cache->GetDefinitionPhase("bottom")->GetParents().size(), 2u);

    // Releasing the region at the top drops one reference per path below it.
    capture.sections->ClearSection(SectionId("top", kLoc), capture.region);
    EXPECT_EQ(Count("top"), 1u);
    EXPECT_EQ(Count("left"), 0u);
    EXPECT_EQ(Count("right"), 0u);
    EXPECT_EQ(Count("bottom"), 0u);
}

TEST_F(SectionDiamond, FinishedSectionsCutThePaths)
{
    SectionNode* bottom = capture.Section("bottom", kLoc);
    EXPECT_EQ(capture.sections->CountReferences(bottom, "shared"), 2u);
    capture.sections->SetCompletedInput(SectionId("left", kLoc), true);  // no region: finishes
    // [bottom] (cut before left) and [bottom, right, top] differ.
    EXPECT_EQ(capture.sections->CountReferences(bottom, "shared"), 2u);
    capture.sections->SetCompletedInput(SectionId("right", kLoc), true);
    EXPECT_EQ(capture.sections->CountReferences(bottom, "shared"), 1u);  // both cut to [bottom]
    EXPECT_EQ(capture.sections->CountReferences(bottom, "unshared"), 1u);
}

}  // namespace
}  // namespace veltrosan
