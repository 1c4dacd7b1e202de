/*
 * Checks how region definitions and the names in a template become a levelled dependency graph,
 * and which kinds of result that graph reports. The level and build tests hand definitions to
 * Build, then read nodes back by name: parents, levels, active tasks, output nodes, and the error
 * code of a failed build. Two tests start from a parsed template document instead. The result-kind
 * tests at the end work on section trees, added to a group by hand or supplied by stub tasks,
 * which must be installed and initialised before SetOutputResultTypes is called.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "RoiTestHelpers.h"
#include "falvex/VTDependencyGraphImp.h"
#include "falvex/VTParameterTreeGroup.h"
#include "falvex/VT_CommonTaskObject.h"
#include "falvex/VT_QVLParameter.h"
#include "ostrune/ErrorCode.h"

namespace veltrosan {
namespace {

using roitest::MakeDefinition;
using Defs = std::vector<VTRef<VT_TargetROIDef>>;

// templateDefs are the definitions the template names, which become the output nodes; all is the
// pool in which references are looked up. Returns 0 on success and a negative code on failure,
// such as a cycle.
int Build(VTDependencyGraphImp& graph, const Defs& templateDefs, const Defs& all)
{
    return graph.BuildFromDefinitions(templateDefs, all);
}

// A task the node lacks counts as inactive, so false does not tell the two cases apart. The
// definition itself must be in the graph, as its node is dereferenced straight away.
bool IsActive(VTDependencyGraphImp& graph, const std::string& def, const std::string& task)
{
    VTTargetROIDef* node = graph.GetTargetROIDefNode(def);
    auto& tasks = node->GetTargetDefSetting()->taskSettings;
    auto it = tasks.find(task);
    return it != tasks.end() && it->second->IsActivatedTask();
}

TEST(DependencyGraphLevels, OneDefinitionSitsBetweenBeginAndEnd)
{
    VTDependencyGraphImp graph("capture");
    Defs defs{MakeDefinition("only", {{"bt", TT_BARCODE}})};
    ASSERT_EQ(0, Build(graph, defs, defs));

    // With no references the node hangs on the begin node, and as nothing refers to it, the end
    // node is its only child. Levels count up from the begin node: 0, 1, 2.
    VTTargetROIDef* node = graph.GetTargetROIDefNode("only");
    ASSERT_NE(nullptr, node);
    ASSERT_EQ(1u, node->GetParentDefNodes().size());
    EXPECT_EQ(graph.GetBeginNode(), node->GetParentDefNodes()[0]);
    ASSERT_EQ(1u, node->GetChildDefNodes().size());
    EXPECT_EQ(graph.GetEndNode(), node->GetChildDefNodes()[0]);
    // Being in the parent list is not enough: NotifyListeners works from the listener side, so the
    // link has to be present there too.
    EXPECT_EQ(1u, graph.GetBeginNode()->GetListeners().count(node));
    EXPECT_EQ(0, graph.GetBeginNode()->GetPriorityLevel());
    EXPECT_EQ(1, node->GetPriorityLevel());
    EXPECT_EQ(2, graph.GetEndNode()->GetPriorityLevel());
    EXPECT_EQ(10u, graph.GetPriorityStep());
    ASSERT_EQ(1u, graph.GetOutputDefNodes().size());
    EXPECT_EQ(node, graph.GetOutputDefNodes()[0]);
    EXPECT_TRUE(IsActive(graph, "only", "bt"));
    // Both end points can be looked up by fixed names, although GetTargetDefNodesMap does not
    // count them, as the sizes in the chain test show.
    EXPECT_EQ(graph.GetBeginNode(), graph.GetTargetROIDefNode("TargetROIDef_Begin_Node"));
    EXPECT_EQ(graph.GetEndNode(), graph.GetTargetROIDefNode("TargetROIDef_End_Node"));
    EXPECT_EQ(nullptr, graph.GetTargetROIDefNode("missing"));
}

TEST(DependencyGraphLevels, ChainLengthSetsThePriorityStep)
{
    // The step is the first multiple of ten above the end node's level: level 9 gives 10, level 10
    // gives 20, level 20 gives 30. The lengths are picked to fall on both sides of these limits.
    const struct {
        int length;
        int endLevel;
        unsigned step;
    } cases[] = {{2, 3, 10}, {8, 9, 10}, {9, 10, 20}, {11, 12, 20}, {19, 20, 30}};
    for (const auto& c : cases) {
        Defs defs;
        // Names start at d100, so definition i refers to number 99 + i: d103 refers to d102. The
        // first has no reference and ends the chain.
        for (int i = 0; i < c.length; ++i) {
            const std::string name = "d" + std::to_string(100 + i);
            if (i == 0)
                defs.push_back(MakeDefinition(name));
            else
                defs.push_back(MakeDefinition(name, {}, true, {"d" + std::to_string(99 + i)}));
        }
        VTDependencyGraphImp graph("chain");
        // The template names just the last definition; the others get in by being referenced. For
        // length 8 the map holds 8 nodes, the last at level 8 and the end node at 9.
        ASSERT_EQ(0, Build(graph, {defs.back()}, defs)) << c.length;
        EXPECT_EQ(static_cast<std::size_t>(c.length), graph.GetTargetDefNodesMap().size());
        EXPECT_EQ(c.endLevel, graph.GetEndNode()->GetPriorityLevel()) << c.length;
        EXPECT_EQ(c.step, graph.GetPriorityStep()) << c.length;
        EXPECT_EQ(c.length, graph.GetTargetROIDefNode(defs.back()->GetName())->GetPriorityLevel());
    }
}

// There is no timer here. A build that walked the chain again from each definition would take
// about 5 billion steps, and one that called itself per definition would nest 100000 calls deep,
// so either would show.
TEST(DependencyGraphLevels, LongReferenceChainsBuildInLinearTime)
{
    // Each definition references the one before; the template names the
    // last, so building walks the whole chain from there.
    const int length = 100000;
    // Six padded digits keep the names equally long and their text order the same as the chain
    // order. The letter, the digits and the terminator take 8 of the 16 bytes.
    auto name = [](int i) {
        char text[16];
        std::snprintf(text, sizeof(text), "d%06d", i);
        return std::string(text);
    };
    Defs defs;
    defs.push_back(MakeDefinition(name(0), {{"bt", TT_BARCODE}}));
    for (int i = 1; i < length; ++i)
        defs.push_back(MakeDefinition(name(i), {{"bt", TT_BARCODE}}, true, {name(i - 1)}, {ART_BARCODE}));
    VTDependencyGraphImp graph("chain");
    ASSERT_EQ(0, Build(graph, {defs.back()}, defs));
    EXPECT_EQ(static_cast<std::size_t>(length), graph.GetTargetDefNodesMap().size());
    EXPECT_EQ(1, graph.GetTargetROIDefNode(name(0))->GetPriorityLevel());
    EXPECT_EQ(length, graph.GetTargetROIDefNode(name(length - 1))->GetPriorityLevel());
    EXPECT_EQ(length + 1, graph.GetEndNode()->GetPriorityLevel());
    // The barcode results each definition asks for activate the one before.
    EXPECT_TRUE(IsActive(graph, name(0), "bt"));
    EXPECT_TRUE(IsActive(graph, name(length / 2), "bt"));

    // Closed into a ring the chain fails to build.
    defs[0] = MakeDefinition(name(0), {{"bt", TT_BARCODE}}, true, {name(length - 1)}, {ART_BARCODE});
    // The first definition now refers to the last, so no definition is left to start from and no
    // level can be given. A second graph object keeps the earlier build out of this result.
    VTDependencyGraphImp ring("ring");
    EXPECT_EQ(-10038, Build(ring, {defs.back()}, defs));
}

TEST(DependencyGraphLevels, LevelIsTheLongestPathFromTheBeginNode)
{
    // c references a directly and through b.
    Defs defs{MakeDefinition("a"), MakeDefinition("b", {}, true, {"a"}), MakeDefinition("c", {}, true, {"a", "b"})};
    // By its direct reference alone c would get level 2, one above a. The path through b makes it
    // 3, and the longer path must win or c would share a level with its parent b.
    VTDependencyGraphImp graph("capture");
    ASSERT_EQ(0, Build(graph, {defs[2]}, defs));
    EXPECT_EQ(1, graph.GetTargetROIDefNode("a")->GetPriorityLevel());
    EXPECT_EQ(2, graph.GetTargetROIDefNode("b")->GetPriorityLevel());
    EXPECT_EQ(3, graph.GetTargetROIDefNode("c")->GetPriorityLevel());
    EXPECT_EQ(4, graph.GetEndNode()->GetPriorityLevel());
    // Parents keep the order of the reference names.
    const auto& parents = graph.GetTargetROIDefNode("c")->GetParentDefNodes();
    ASSERT_EQ(2u, parents.size());
    EXPECT_EQ(graph.GetTargetROIDefNode("a"), parents[0]);
    EXPECT_EQ(graph.GetTargetROIDefNode("b"), parents[1]);
}

// Stages of two definitions, each referencing both of the stage before: 2^n
// paths from the first stage to the last.
Defs DiamondStages(int stages)
{
    // The first stage has neither tasks nor references, so the walk ends there, and s01 is the
    // earliest stage on which activation can be observed.
    Defs defs{MakeDefinition("s00a"), MakeDefinition("s00b")};
    for (int s = 1; s < stages; ++s) {
        char prev[16];
        char cur[16];
        std::snprintf(prev, sizeof prev, "s%02d", s - 1);
        std::snprintf(cur, sizeof cur, "s%02d", s);
        // Both definitions of a stage share these references, which doubles the paths per stage:
        // s02a refers to s01a and s01b, and each of those to s00a and s00b.
        const std::vector<std::string> refs{std::string(prev) + "a", std::string(prev) + "b"};
        defs.push_back(MakeDefinition(std::string(cur) + "a", {{"t", TT_BARCODE}}, true, refs, {ART_BARCODE}));
        defs.push_back(MakeDefinition(std::string(cur) + "b", {{"t", TT_BARCODE}}, true, refs, {ART_BARCODE}));
    }
    return defs;
}

TEST(DependencyGraphLevels, DiamondsAreWalkedOncePerNode)
{
    const int stages = 48;  // 2^47 paths: any per-path walk never ends
    Defs defs = DiamondStages(stages);
    VTDependencyGraphImp graph("diamonds");
    ASSERT_EQ(0, Build(graph, {defs[defs.size() - 2], defs.back()}, defs));

    const auto& order = graph.GetTopologicalOrder();
    // 96 definitions plus the begin and end nodes make 98 entries. The set then shows that none is
    // listed twice, which would mean another is left out.
    ASSERT_EQ(defs.size() + 2, order.size());
    std::set<VTTargetROIDef*> seen(order.begin(), order.end());
    EXPECT_EQ(order.size(), seen.size());
    EXPECT_EQ(graph.GetBeginNode(), order.front());
    EXPECT_EQ(graph.GetEndNode(), order.back());
    // Every node comes after its parents.
    std::map<VTTargetROIDef*, std::size_t> position;
    // Records each node's place so that the loop below can check every edge; a parent at the same
    // or a later place than its child fails.
    for (std::size_t i = 0; i < order.size(); ++i)
        position[order[i]] = i;
    for (VTTargetROIDef* node : order)
        for (VTTargetROIDef* parent : node->GetParentDefNodes())
            EXPECT_LT(position[parent], position[node]);
    // 48 stages give levels 1 to 48, so the end node is at 49 and the step is the next multiple of
    // ten, 50.
    EXPECT_EQ(stages, graph.GetTargetROIDefNode("s47a")->GetPriorityLevel());
    EXPECT_EQ(stages + 1, graph.GetEndNode()->GetPriorityLevel());
    EXPECT_EQ(50u, graph.GetPriorityStep());
    // Activation reached the first stages through every referencing stage.
    EXPECT_TRUE(IsActive(graph, "s01a", "t"));
}

TEST(DependencyGraphBuild, CyclesFailWithParameterValueInvalid)
{
    {
        Defs defs{MakeDefinition("a", {}, true, {"b"}), MakeDefinition("b", {}, true, {"a"})};
        VTDependencyGraphImp graph("cycle");
        EXPECT_EQ(-10038, Build(graph, {defs[0]}, defs));
    }
    {
        Defs defs{MakeDefinition("a", {}, true, {"c"}), MakeDefinition("b", {}, true, {"a"}),
                  MakeDefinition("c", {}, true, {"b"})};
        // From b the walk goes to a, then c, and is back at b: the ring must be noticed wherever
        // the template enters it. Expecting the constant here and the number elsewhere pins the
        // value that callers get.
        VTDependencyGraphImp graph("long cycle");
        EXPECT_EQ(EC_PARAMETER_VALUE_INVALID, Build(graph, {defs[1]}, defs));
    }
    {
        // The shortest ring, a definition that names itself. An empty list, by contrast, leaves
        // the definition's own name out, as the next test shows.
        Defs defs{MakeDefinition("self", {}, true, {"self"})};
        VTDependencyGraphImp graph("self");
        EXPECT_EQ(-10038, Build(graph, defs, defs));
    }
}

TEST(DependencyGraphBuild, EmptyReferenceListReferencesEveryOtherDefinition)
{
    // "extra" is not named by the template but is still referenced.
    Defs defs{MakeDefinition("all", {}, true), MakeDefinition("base"), MakeDefinition("extra")};
    VTDependencyGraphImp graph("capture");
    // The template names two definitions and the empty list brings in the third, so the map holds
    // three nodes while only two are output nodes.
    ASSERT_EQ(0, Build(graph, {defs[0], defs[1]}, defs));
    EXPECT_EQ((std::vector<std::string>{"base", "extra"}), graph.GetReferenceNames().at("all"));
    const auto& parents = graph.GetTargetROIDefNode("all")->GetParentDefNodes();
    ASSERT_EQ(2u, parents.size());
    EXPECT_EQ(graph.GetTargetROIDefNode("base"), parents[0]);
    EXPECT_EQ(graph.GetTargetROIDefNode("extra"), parents[1]);
    EXPECT_EQ(3u, graph.GetTargetDefNodesMap().size());
    EXPECT_EQ(2u, graph.GetOutputDefNodes().size());

    // Two empty lists make one refer to two and two refer to one, so this fails like the cycles
    // above.
    Defs twice{MakeDefinition("one", {}, true), MakeDefinition("two", {}, true)};
    VTDependencyGraphImp failing("capture");
    EXPECT_EQ(-10038, Build(failing, {twice[0]}, twice));
}

TEST(DependencyGraphBuild, ReferencedOnlyDefinitionsRunTheTasksTheirUsersAsk)
{
    const roitest::Tasks both{{"text", TT_TEXT}, {"code", TT_BARCODE}, {"parse", TT_CODEPARSER}};
    // Each row gives the types that user asks of base, whether the template names base as well,
    // and which of its tasks should run. An empty list asks for text and barcodes, as does
    // ART_COLOUR_REGION; lines and corners ask for neither. Being named outweighs the filter: in
    // the third row text runs although only barcodes are asked for.
    const struct {
        std::vector<AtomicResultType> types;
        bool baseNamed;
        bool text, code;
    } cases[] = {
        {{ART_BARCODE}, false, false, true},
        {{}, false, true, true},
        {{ART_BARCODE}, true, true, true},
        {{ART_COLOUR_REGION}, false, true, true},
        {{ART_GEOMETRY_LINE, ART_CORNER}, false, false, false},
        {{ART_TEXT_LINE}, false, true, false},
    };
    for (const auto& c : cases) {
        Defs defs{MakeDefinition("base", both), MakeDefinition("user", {}, true, {"base"}, c.types)};
        Defs named{defs[1]};
        if (c.baseNamed)
            named.push_back(defs[0]);
        VTDependencyGraphImp graph("capture");
        ASSERT_EQ(0, Build(graph, named, defs));
        EXPECT_EQ(c.text, IsActive(graph, "base", "text")) << c.types.size() << c.baseNamed;
        EXPECT_EQ(c.code, IsActive(graph, "base", "code")) << c.types.size() << c.baseNamed;
        // No row's types turn parse on: it runs just when the template names base.
        EXPECT_EQ(c.baseNamed, IsActive(graph, "base", "parse"));
    }
}

TEST(DependencyGraphBuild, TasksOfUnknownKindAreLeftOut)
{
    VTRef<VT_TargetROIDef> def = MakeDefinition("d", {{"known", TT_TABLE}});
    // Adds a task name with no kind behind it. The build still succeeds and drops the entry, so
    // taskSettings can hold fewer tasks than the definition lists.
    def->AddTaskSettingName("unknown");
    Defs defs{def};
    VTDependencyGraphImp graph("capture");
    ASSERT_EQ(0, Build(graph, defs, defs));
    const auto& tasks = graph.GetTargetROIDefNode("d")->GetTargetDefSetting()->taskSettings;
    ASSERT_EQ(1u, tasks.size());
    EXPECT_EQ(TT_TABLE, tasks.at("known")->GetTaskType());
}

TEST(DependencyGraphBuild, FromTheTemplateDocument)
{
    VT_QVLParameter parameter;
    std::string error;
    // z_late comes first in the template but last by name, by declaration and by level, so the
    // output order checked below can only come from the template's array.
    const int parsed = parameter.InitParameterFromString(R"({
        "LumivexTemplates": [{"Name": "cap", "ImageROIProcessingNameArray": ["z_late", "a_first"]}],
        "TargetROIDefOptions": [
            {"Name": "a_first", "TaskSettingNameArray": ["bt"]},
            {"Name": "z_late", "TaskSettingNameArray": ["bt"],
             "Location": {"ReferenceObjectFilter": {"ReferenceTargetROIDefNameArray": ["a_first"]}}}],
        "BarcodeReaderTaskSettingOptions": [{"Name": "bt"}]
    })", error);
    ASSERT_EQ(0, parsed) << error;

    VTRef<VTDependencyGraph> graph;
    // An unknown template has its own code, distinct from the -10038 of a cycle, and leaves the
    // out parameter empty.
    EXPECT_EQ(-10036, VTDependencyGraphImp::CreateRegionDependencyGraph(&parameter, "nope", graph));
    EXPECT_FALSE(graph);
    ASSERT_EQ(0, VTDependencyGraphImp::CreateRegionDependencyGraph(&parameter, "cap", graph));
    ASSERT_TRUE(graph);
    EXPECT_EQ("cap", graph->GetName());
    // Output nodes follow the template's order.
    ASSERT_EQ(2u, graph->GetOutputDefNodes().size());
    EXPECT_EQ("z_late", graph->GetOutputDefNodes()[0]->GetTargetDefName());
    EXPECT_EQ(2, graph->GetTargetROIDefNode("z_late")->GetPriorityLevel());
    // The setting states no kind; TT_BARCODE follows from bt being declared under
    // BarcodeReaderTaskSettingOptions.
    EXPECT_EQ(TT_BARCODE, graph->GetTargetROIDefNode("a_first")->GetTargetDefSetting()->taskSettings.at("bt")->GetTaskType());
}

TEST(DependencyGraphBuild, CyclicTemplateGivesNoGraph)
{
    VT_QVLParameter parameter;
    std::string error;
    ASSERT_EQ(0, parameter.InitParameterFromString(R"({
        "LumivexTemplates": [{"Name": "cap", "ImageROIProcessingNameArray": ["a"]}],
        "TargetROIDefOptions": [
            {"Name": "a", "Location": {"ReferenceObjectFilter": {"ReferenceTargetROIDefNameArray": ["b"]}}},
            {"Name": "b", "Location": {"ReferenceObjectFilter": {"ReferenceTargetROIDefNameArray": ["a"]}}}]
    })", error)) << error;
    VTRef<VTDependencyGraph> graph;
    // The document parsed without error, so the cycle comes to light only here, by following a to
    // b and back. The caller gets the code and no half-built graph.
    EXPECT_EQ(-10038, VTDependencyGraphImp::CreateRegionDependencyGraph(&parameter, "cap", graph));
    EXPECT_FALSE(graph);
}

}  // namespace
}  // namespace veltrosan

namespace veltrosan {
namespace {

TEST(OutputResultTypes, LastSectionOfATaskDecidesItsResultKind)
{
    // Position counts, not presence: with decoding before localisation the last section is
    // ST_BARCODE_LOCALIZATION, which yields no kind. Detection followed by normalisation reports
    // just the images, not the quads as well.
    const struct {
        std::vector<SectionType> sections;
        std::set<CapturedResultItemType> expected;
    } cases[] = {
        {{ST_REGION_PREDETECTION, ST_BARCODE_LOCALIZATION, ST_BARCODE_DECODING}, {CRIT_DECODED_BARCODES}},
        {{ST_TEXT_LINE_LOCALIZATION, ST_TEXT_LINE_RECOGNITION}, {CRIT_RECOGNIZED_TEXT_LINES}},
        {{ST_DOCUMENT_DETECTION}, {CRIT_DETECTED_QUADS}},
        {{ST_DOCUMENT_DETECTION, ST_DOCUMENT_NORMALIZATION}, {CRIT_NORMALIZED_IMAGES}},
        {{ST_BARCODE_DECODING, ST_BARCODE_LOCALIZATION}, {}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        VTRef<VTParameterTreeGroup> group(new VTParameterTreeGroup("def", "task"));
        for (SectionType section : c.sections)
            group->AddTree(VTRef<VTParameterTree>(new VTParameterTree("def", "task", section)));
        std::set<CapturedResultItemType> types;
        VTTargetROIDefImp::InsertCapturedResultTypes(group.get(), types);
        EXPECT_EQ(c.expected, types) << c.sections.size();
    }
}

// A product task of the given sections, each with an (empty) tree.
class SectionsTask : public VT_CommonTaskObject {
public:
    explicit SectionsTask(std::vector<SectionType> sections) : m_sections(std::move(sections)) {}
    int ExecuteTask(VTTaskOutput*, VTSemaphore*) override { return 0; }
    // InitTaskSetting is not overridden, so the test's call goes to VT_CommonTaskObject, with this
    // class supplying the section list and the trees. The last section listed fixes the result
    // kind.
    std::vector<SectionType> GetTaskAllSections() override { return m_sections; }
    VTRef<VTParameterTree> CreateLocalizedBarcodeSectionTree(VT_TaskSettingBase*, const std::string& def,
                                                             const std::string& task) override
    {
        return Tree(def, task, ST_BARCODE_LOCALIZATION);
    }
    VTRef<VTParameterTree> CreateDecodeBarcodeSectionTree(VT_TaskSettingBase*, const std::string& def,
                                                          const std::string& task) override
    {
        return Tree(def, task, ST_BARCODE_DECODING);
    }
    VTRef<VTParameterTree> CreateLocalizedTextLineSectionTree(VT_TaskSettingBase*, const std::string& def,
                                                              const std::string& task) override
    {
        return Tree(def, task, ST_TEXT_LINE_LOCALIZATION);
    }
    VTRef<VTParameterTree> CreateRecognizeTextLineSectionTree(VT_TaskSettingBase*, const std::string& def,
                                                              const std::string& task) override
    {
        return Tree(def, task, ST_TEXT_LINE_RECOGNITION);
    }
    VTRef<VTParameterTree> CreateDetectQuadsSectionTree(VT_TaskSettingBase*, const std::string& def,
                                                        const std::string& task) override
    {
        return Tree(def, task, ST_DOCUMENT_DETECTION);
    }

private:
    static VTRef<VTParameterTree> Tree(const std::string& def, const std::string& task, SectionType section)
    {
        return VTRef<VTParameterTree>(new VTParameterTree(def, task, section));
    }
    std::vector<SectionType> m_sections;
};

// A task object that does not build section trees.
class TreelessTask : public VT_TaskObjectBase {
public:
    int ExecuteTask(VTTaskOutput*, VTSemaphore*) override { return 0; }
    // Accepts the setting and creates nothing, so the task can be active and still add no result
    // kind.
    int InitTaskSetting(void*, const std::string&, const std::string&) override { return 0; }
};

// Exists so that InitTaskSetting has a setting object to receive; it lists no sections of its own.
class AnySetting : public VT_TaskSettingBase {
public:
    int GetSimplifiedSettings(void*) override { return 0; }
    int UpdateSettings(void*, char*, int) override { return 0; }
    std::vector<SectionType> getAllSectionTypes() const override { return {}; }
};

TEST(OutputResultTypes, ActiveTasksOfTheOutputDefinitionsDecide)
{
    // "out" is the template's; "base" only serves it with barcodes, so its
    // text task stays inactive, and it is no output definition anyway.
    Defs defs{MakeDefinition("base", {{"codes", TT_BARCODE}, {"doc", TT_TABLE}}),
              MakeDefinition("out", {{"read", TT_BARCODE}, {"ocr", TT_TEXT}, {"plain", TT_TABLE}}, true, {"base"},
                             {ART_BARCODE})};
    VTDependencyGraphImp graph("capture");
    ASSERT_EQ(0, Build(graph, {defs[1]}, defs));
    AnySetting setting;
    // The entry must take its reference before the task is initialised: the temporary VTRef ends
    // with that statement, and object is used again on the next line.
    auto install = [&](const std::string& def, const std::string& task, VT_TaskObjectBase* object) {
        VTTargetTaskSetting* entry = graph.GetTargetROIDefNode(def)->GetTargetDefSetting()->taskSettings.at(task).get();
        entry->SetTaskObject(VTRef<VT_TaskObjectBase>(object));
        EXPECT_EQ(0, object->InitTaskSetting(&setting, def, task)) << def << "/" << task;
    };
    install("out", "read", new SectionsTask({ST_BARCODE_LOCALIZATION, ST_BARCODE_DECODING}));
    install("out", "ocr", new SectionsTask({ST_TEXT_LINE_LOCALIZATION, ST_TEXT_LINE_RECOGNITION}));
    install("out", "plain", new TreelessTask);
    install("base", "codes", new SectionsTask({ST_BARCODE_LOCALIZATION, ST_BARCODE_DECODING}));
    // Detection would add CRIT_DETECTED_QUADS if the tasks of base counted, so this entry shows
    // that they do not. codes could not show it, as read already brings in the barcode kind.
    install("base", "doc", new SectionsTask({ST_DOCUMENT_DETECTION}));

    // Has to follow the installs, since the kinds come from the section trees of the tasks put in
    // place there.
    graph.SetOutputResultTypes();
    EXPECT_EQ((std::set<CapturedResultItemType>{CRIT_DECODED_BARCODES, CRIT_RECOGNIZED_TEXT_LINES}),
              graph.GetOutputResultTypes());
}

}  // namespace
}  // namespace veltrosan
