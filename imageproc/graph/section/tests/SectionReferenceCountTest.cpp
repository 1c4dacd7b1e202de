/*
 * Compares the reference counts that the section graph keeps for shared data units with a count
 * made by walking the upward paths one by one. The first test does this on random graphs of nine
 * sections, the second on a graph that grows after a unit was cached. The last two use stacked
 * diamonds, where the number of paths doubles with each level: one is too deep to walk, the other
 * small enough to follow a unit from its creation to its release. In each test the graph is
 * complete before counts are asked for.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "SectionTestCapture.h"

namespace veltrosan {
namespace {

using sectiontest::Capture;
using sectiontest::FixedNode;
using sectiontest::SectionId;

// The count by its definition, over every upward path: for small graphs.
std::size_t CountByEnumeration(SectionNode* section, const std::set<SectionNode*>& holders)
{
    // Each distinct run of leading unfinished sections, taken from a path with at least two
    // holders, is one reference. Two paths that differ only beyond their first finished section
    // therefore count once. With no such path the result is 1, for the section alone; if such
    // paths exist but each begins with a finished section, it is 0.
    std::vector<SectionPath> paths;
    SectionDependencyGraph::getAllInPaths(paths, SectionPath(), VTRef<SectionNode>(section));
    std::vector<std::vector<SectionNode*>> prefixes;
    bool anyInPath = false;
    for (const SectionPath& path : paths) {
        const auto held = std::count_if(path.begin(), path.end(),
                                        [&](const VTRef<SectionNode>& s) { return holders.count(s.get()) != 0; });
        // The tests ask about sections that are holders themselves, so a path needs a second
        // holder before a unit can be shared along it.
        if (held < 2)
            continue;
        anyInPath = true;
        std::vector<SectionNode*> prefix;
        for (const auto& step : path) {
            if (*step->GetIsFinished())
                break;
            prefix.push_back(step.get());
        }
        if (!prefix.empty() && std::find(prefixes.begin(), prefixes.end(), prefix) == prefixes.end())
            prefixes.push_back(prefix);
    }
    return anyInPath ? prefixes.size() : 1;
}

TEST(SectionReferences, CountedCountsEqualEnumeratedOnesOnRandomGraphs)
{
    // The fixed seed makes the engine repeat its numbers, so a failing round comes up again on the
    // next run.
    std::mt19937 random(20261219);
    std::bernoulli_distribution coin(0.4);
    int compared = 0;
    int cachedIn = 0;
    for (int round = 0; round < 150; ++round) {
        SectionDependencyGraph graph;
        std::vector<VTRef<SectionNode>> sections;
        std::vector<VTRef<VTParameterTree>> trees;
        std::set<SectionNode*> holders;
        FixedNode* maker = nullptr;
        for (int i = 0; i < 9; ++i) {
            VTRef<VTParameterTree> tree(new VTParameterTree("d" + std::to_string(i), "t", ST_BARCODE_LOCALIZATION));
            // The coin is thrown before i is looked at, so section 0 uses up a draw too. It is a
            // holder in any case, which gives maker a node in each round.
            const bool holds = coin(random) || i == 0;
            auto* node = new FixedNode(tree.get(), holds ? "shared" : "own");
            tree->PushBackNode(VTRef<ParameterNodeBase>(node));
            if (i == 0)
                maker = node;
            VTRef<SectionNode> section(new SectionNode(tree->GetTreeName(), tree));
            graph.addVertex(section);
            if (holds)
                holders.insert(section.get());
            trees.push_back(tree);
            sections.push_back(section);
        }
        for (int child = 1; child < 9; ++child) {
            for (int parent = 0; parent < child; ++parent) {
                // Edges run from a lower index to a higher one, so the graph has no cycle and the
                // path walk ends.
                if (coin(random))
                    graph.addEdge(sections[parent], sections[child]);
            }
        }
        // Runs after the last edge is in and before sections are marked finished, so the counts
        // below have to respect marks that were set later.
        graph.FinishSharedDataNodes();
        for (const auto& section : sections) {
            if (coin(random))
                section->SetIsFinished(true);
        }
        for (SectionNode* holder : holders) {
            if (*holder->GetIsFinished())
                continue;
            ASSERT_EQ(graph.CountReferences(holder, "shared"), CountByEnumeration(holder, holders)) << round;
            ++compared;
        }
        // A unit made through the graph goes to each unfinished holder with
        // that many references, and to no finished one; an id only one
        // section holds is not kept at all.
        const std::string region = "region" + std::to_string(round);
        DataUnitSourceType source = DUST_NOT_FOUND;
        VTRef<DW_Base> unit = graph.GetData(maker, region, "datum", nullptr, nullptr, source);
        ASSERT_TRUE(unit);
        EXPECT_EQ(source, DUST_CREATED);
        for (SectionNode* holder : holders) {
            // Holders that no path links still keep the unit, with a count of 1 each.
            const bool kept = holders.size() >= 2 && !*holder->GetIsFinished();
            ASSERT_EQ(holder->GetDataCount(region, unit->GetDataHashID()),
                      kept ? CountByEnumeration(holder, holders) : 0u)
                << round;
            cachedIn += kept ? 1 : 0;
        }
    }
    // Guards against a pass without comparisons: the 150 rounds have to yield more than one
    // checked holder each on average.
    EXPECT_GT(cachedIn, 150);
    EXPECT_GT(compared, 150);
}

// A section added after units were cached counts as a holder of its
// parameter id for the units made after it.
TEST(SectionReferences, SectionAddedLaterHoldsLaterUnits)
{
    SectionDependencyGraph graph;
    std::vector<VTRef<VTParameterTree>> trees;
    std::vector<VTRef<SectionNode>> sections;
    std::set<SectionNode*> holders;
    FixedNode* maker = nullptr;
    // Each new section goes below every earlier one, so adding c after a and b gives the edges
    // a-b, a-c and b-c.
    const auto addHolder = [&](const std::string& name) {
        VTRef<VTParameterTree> tree(new VTParameterTree(name, "t", ST_BARCODE_LOCALIZATION));
        auto* node = new FixedNode(tree.get(), "shared");
        tree->PushBackNode(VTRef<ParameterNodeBase>(node));
        if (!maker)
            maker = node;
        VTRef<SectionNode> section(new SectionNode(tree->GetTreeName(), tree));
        graph.addVertex(section);
        for (const VTRef<SectionNode>& above : sections)
            graph.addEdge(above, section);
        holders.insert(section.get());
        trees.push_back(tree);
        sections.push_back(section);
    };
    addHolder("a");
    addHolder("b");
    graph.FinishSharedDataNodes();
    // The round's name is also the region id, so the second unit is new and not the cached first.
    // Before, a and b count 1 each; after, a and b still count 1 and c counts 2.
    for (const char* round : {"before", "after"}) {
        if (std::string(round) == "after") {
            addHolder("c");
            graph.FinishSharedDataNodes();
        }
        DataUnitSourceType source = DUST_NOT_FOUND;
        VTRef<DW_Base> unit = graph.GetData(maker, round, std::string("datum-") + round, nullptr, nullptr, source);
        ASSERT_TRUE(unit);
        EXPECT_EQ(source, DUST_CREATED);
        for (const VTRef<SectionNode>& section : sections) {
            EXPECT_EQ(section->GetDataCount(round, unit->GetDataHashID()),
                      CountByEnumeration(section.get(), holders))
                << round << " " << section->GetSectionID();
        }
    }
    // c is below a and b and directly below a: two prefixes lead to it.
    EXPECT_GT(CountByEnumeration(sections.back().get(), holders), 1u);
}

// top, then levels of two definitions each referencing both of the level
// above, then bottom: 2^levels paths from bottom to top. Only top and
// bottom hold the shared id.
void BuildDiamonds(Capture& capture, int levels)
{
    // Definitions are pushed after the ones they reference.
    std::vector<Capture::Definition> definitions{{"top", {}, {{ST_BARCODE_LOCALIZATION, {"shared"}}}}};
    std::vector<std::string> above{"top"};
    for (int level = 1; level <= levels; ++level) {
        // Counting from 101 keeps the numbers at three digits, so the names sort as text in level
        // order: level101a, level101b, level102a.
        const std::string name = "level" + std::to_string(100 + level);
        for (const char* side : {"a", "b"})
            definitions.push_back({name + side, above, {{ST_BARCODE_LOCALIZATION, {"own"}}}});
        // Replaced after both sides are in, so that they reference the level above and not each
        // other.
        above = {name + "a", name + "b"};
    }
    definitions.push_back({"zbottom", above, {{ST_BARCODE_LOCALIZATION, {"shared"}}}});
    capture.Build(definitions);
}

TEST(SectionReferences, DeepDiamondsAreBuiltAndFinishedOnceNodeByNode)
{
    Capture capture;
    BuildDiamonds(capture, 40);  // about 10^12 paths
    // A failed ASSERT inside Build returns from Build alone, so the failure has to be looked up
    // here before the capture is used.
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    SectionNode* bottom = capture.Section("zbottom", ST_BARCODE_LOCALIZATION);
    ASSERT_NE(nullptr, bottom);
    EXPECT_EQ(1u, bottom->GetParaIdInPath().count("shared"));
    // 2^40 paths exceed the cap, so the count stops there. CountByEnumeration is no help at this
    // depth, since it lists the paths.
    EXPECT_EQ(capture.sections->CountReferences(bottom, "shared"), SectionNode::kMaxPathCount);
    // Parents are kept per node: two, however many paths run through them.
    EXPECT_EQ(capture.cache->GetDefinitionPhase("zbottom")->GetParents().size(), 2u);
    EXPECT_EQ(bottom->GetParents().size(), 2u);

    // One call at the begin node has to carry the finish down to the bottom section, which is
    // practical only when nodes and not paths are visited.
    capture.Graph().GetBeginNode()->CheckFinishStatus(capture.cache.get());
    EXPECT_TRUE(capture.cache->IsCompleted());
    EXPECT_TRUE(capture.sections->GetIsFinished(SectionId("zbottom", ST_BARCODE_LOCALIZATION)));
}

TEST(SectionReferences, EveryPathHoldsAndReleasesItsReference)
{
    Capture capture;
    BuildDiamonds(capture, 12);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    DataUnitSourceType source = DUST_NOT_FOUND;
    VTRef<DW_Base> unit =
        capture.Node("top", ST_BARCODE_LOCALIZATION, "shared")->GetDataBase(source, capture.region.get(), nullptr, true);
    ASSERT_TRUE(unit);
    const std::string region = capture.region->GetRegionHashId();
    SectionNode* bottom = capture.Section("zbottom", ST_BARCODE_LOCALIZATION);
    // Bottom has two parents, levels 12 down to 2 have two each and level 1 has just top: 2 * 2^11
    // = 4096 paths.
    EXPECT_EQ(bottom->GetDataCount(region, unit->GetDataHashID()), 4096u);

    // The last section releases only in later sections: there are none, and
    // its own references stay for the sections above to give back.
    capture.sections->ClearSection(SectionId("zbottom", ST_BARCODE_LOCALIZATION), capture.region);
    EXPECT_EQ(bottom->GetDataCount(region, unit->GetDataHashID()), 4096u);

    // The top section is done with the region: each of the 4096 paths gives one back.
    capture.sections->ClearSection(SectionId("top", ST_BARCODE_LOCALIZATION), capture.region);
    EXPECT_EQ(bottom->GetDataCount(region, unit->GetDataHashID()), 0u);
    // At zero the section gives up the unit itself, not just the count.
    EXPECT_FALSE(bottom->GetData(region, unit->GetDataHashID()));
}

}  // namespace
}  // namespace veltrosan
