/*
 * Builds a small working dependency graph for section tests, with nodes whose parameter ids the
 * test chooses and whose units are cheap to make. A test hands Capture a list of definitions;
 * Build turns them into target definitions, gives each a FixedTask and then loads one image, which
 * produces the section graph. The trees come from FixedTask, which fills them with FixedNode and
 * ChildNode objects by id. After that the test reaches sections and nodes by definition name,
 * section type and id. Build has to succeed before the lookups or the public members are used.
 */
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "falvex/DW_ColourImage.h"
#include "falvex/DW_ColourImageAfterScalingDown.h"
#include "falvex/SectionDependencyGraph.h"
#include "falvex/SourceImagePhaseCache.h"
#include "falvex/VTDependencyGraphImp.h"
#include "falvex/VT_CommonTaskObject.h"
#include "graph/roi/tests/RoiTestHelpers.h"
#include "parameters/tests/TemplateTestDoubles.h"

namespace veltrosan {
namespace sectiontest {

// A data node with a fixed parameter id; counts the units it creates.
class FixedNode : public ParameterNodeBase {
public:
    FixedNode(VTParameterTree* tree, const std::string& parameterId) : ParameterNodeBase(IRUT_COLOUR_IMAGE, tree)
    {
        // The id is set to the given text, so nodes in different trees that get the same text
        // share one id. That is how a test makes several sections hold the same data.
        SetSectionUUID(parameterId);
    }
    VTRef<DW_Base> CalcData(const std::string& dataId, VTRegionObject* region, void*) override
    {
        // Counted before the sleep, so a call that is still waiting already shows. The counter is
        // atomic because calls may come from several threads at once.
        ++created;
        if (delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));  // widens the race window
        return VTRef<DW_Base>(new DW_ColourImage(dataId, VTRef<VTRegionObject>(region)));
    }

    std::atomic<int> created{0};
    // A plain int that CalcData reads without a lock: set it before threads start to ask for data.
    int delayMs = 0;
};

// A scaled-down node below another node of its tree; creating its unit asks
// the parent for its own through the section graph.
class ChildNode : public ParameterNodeBase {
public:
    ChildNode(VTParameterTree* tree, const std::string& parameterId, ParameterNodeBase* parent)
        : ParameterNodeBase(IRUT_SCALED_DOWN_COLOUR_IMAGE, tree, parent)
    {
        SetSectionUUID(parameterId);
    }
    VTRef<DW_Base> CalcData(const std::string& dataId, VTRegionObject* region, void* context) override
    {
        DataUnitSourceType source = DUST_NOT_FOUND;
        // The parent's unit is only tested for here; without it no unit is made and the caller
        // gets an empty reference. The link to it is set in SetRequiredData.
        if (!GetParentNode()->GetDataBase(source, region, context, true))
            return VTRef<DW_Base>();
        return VTRef<DW_Base>(
            new DW_ColourImageAfterScalingDown(dataId, region->GetSourceImageObject()->GetImage(), 512));
    }
    void SetRequiredData(VTRegionObject* region, void* context, DW_Base* unit) override
    {
        DataUnitSourceType source = DUST_NOT_FOUND;
        // Passes false where CalcData passes true. If no parent unit comes back, the unit keeps
        // its flag as it was and gets no parent.
        if (VTRef<DW_Base> parent = GetParentNode()->GetDataBase(source, region, context, false)) {
            unit->SetParentData(parent.get());
            unit->SetRequiredDataAvailableFlag(true);
        }
    }
};

// Per section, the parameter ids of its nodes; "child<parent" makes a child
// node below the node of id parent.
using SectionIds = std::map<SectionType, std::vector<std::string>>;

// A barcode-like task whose sections hold fixed nodes of the given parameter ids.
class FixedTask : public VT_CommonTaskObject {
public:
    explicit FixedTask(SectionIds sections) : m_sections(std::move(sections)) {}
    // Does no work: the tests drive nodes and sections themselves and need the task just for its
    // trees.
    int ExecuteTask(VTTaskOutput*, VTSemaphore*) override { return 0; }
    // Names both sections whatever ids were given; for one without ids, Tree returns an empty
    // reference.
    std::vector<SectionType> GetTaskAllSections() override { return {ST_BARCODE_LOCALIZATION, ST_BARCODE_DECODING}; }
    VTRef<VTParameterTree> CreateLocalizedBarcodeSectionTree(VT_TaskSettingBase*, const std::string& definition,
                                                             const std::string& task) override
    {
        return Tree(ST_BARCODE_LOCALIZATION, definition, task);
    }
    VTRef<VTParameterTree> CreateDecodeBarcodeSectionTree(VT_TaskSettingBase*, const std::string& definition,
                                                          const std::string& task) override
    {
        return Tree(ST_BARCODE_DECODING, definition, task);
    }
    // The node of parameterId in the section's tree.
    ParameterNodeBase* Node(SectionType section, const std::string& parameterId) const
    {
        // Searches the trees of this task's own group, so the same id in another definition is not
        // found here. A section without a tree gives nullptr.
        for (const auto& tree : GetTreeGroup()->GetSectionTrees()) {
            if (tree->GetSectionType() == section)
                return tree->FindTreeNodeFromMapByID(parameterId).get();
        }
        return nullptr;
    }

private:
    // Makes a new tree on each call, with nodes in the order of the id list.
    VTRef<VTParameterTree> Tree(SectionType section, const std::string& definition, const std::string& task)
    {
        auto ids = m_sections.find(section);
        if (ids == m_sections.end())
            return VTRef<VTParameterTree>();
        VTRef<VTParameterTree> tree(new VTParameterTree(definition, task, section));
        for (const std::string& id : ids->second) {
            // For "thumb<image" the sign is at 5: the child's id is substr(0, 5), "thumb", and the
            // parent's is substr(6), "image".
            const std::size_t below = id.find('<');
            if (below == std::string::npos) {
                tree->PushBackNode(VTRef<ParameterNodeBase>(new FixedNode(tree.get(), id)));
                continue;
            }
            // The parent is looked up in the tree as filled so far, so its id has to stand before
            // the child's in the list.
            ParameterNodeBase* parent = tree->FindTreeNodeFromMapByID(id.substr(below + 1)).get();
            tree->PushBackNode(VTRef<ParameterNodeBase>(new ChildNode(tree.get(), id.substr(0, below), parent)));
        }
        return tree;
    }

    SectionIds m_sections;
};

// Gives, for example, "[top][t][" followed by the section's name and "]". The text has to equal
// the id under which the graph files the section, and "t" is the task name that Build uses
// throughout.
inline std::string SectionId(const std::string& definition, SectionType section)
{
    return "[" + definition + "][t][" + VTParameterTree::GetSectionName(section) + "]";
}

// One capture template whose definitions each run task "t", with one image
// loaded through the graph's own section-graph builder.
class Capture {
public:
    // Leaves cache, sections and region empty; Build fills them.
    Capture() : m_graph("capture"), m_setting(MakeRef<testdoubles::BarcodeTaskSetting>()) {}

    // definitions: name, referenced names (none: the whole image), sections of its task.
    struct Definition {
        std::string name;
        std::vector<std::string> references;
        SectionIds sections;
    };

    // Returns void because the ASSERT macros need it. A failed one returns early and leaves the
    // later members unset, so callers check for a fatal failure afterwards.
    void Build(const std::vector<Definition>& definitions)
    {
        std::vector<VTRef<VT_TargetROIDef>> defs;
        // The flag before the names tells whether the definition references others; it is false
        // for one that works on the whole image.
        for (const Definition& d : definitions)
            defs.push_back(roitest::MakeDefinition(d.name, {{"t", TT_BARCODE}}, !d.references.empty(), d.references));
        ASSERT_EQ(0, m_graph.BuildFromDefinitions(defs, defs));
        // The tasks go in before the image is loaded, because the section graph made for the image
        // takes its sections from their trees.
        for (const Definition& d : definitions) {
            VTRef<FixedTask> task(new FixedTask(d.sections));
            ASSERT_EQ(0, task->InitTaskSetting(m_setting.get(), d.name, "t"));
            m_graph.GetTargetROIDefNode(d.name)->GetTargetDefSetting()->taskSettings.at("t")->SetTaskObject(
                VTRef<VT_TaskObjectBase>(task.get()));
            m_tasks[d.name] = task;
        }
        VTRef<VTMatrix> image = roitest::MakeImage(40, 30);
        VTRef<VTTaskOutput> first;
        ASSERT_TRUE(m_graph.LoadSourceImageToQueue(image.get(), first, 100000));
        cache = SourceImagePhaseCache::GetFromCachePool(&m_graph, 1);
        ASSERT_TRUE(cache);
        // A raw pointer into the phase cache: it is good for as long as cache holds that object.
        sections = dynamic_cast<SectionDependencyGraph*>(cache->GetSectionGraph());
        ASSERT_NE(nullptr, sections);
        VTRef<VTSourceImageObject> source = cache->GetSourceImage();
        region = VTRef<VTRegionObject>(new VTRegionObject(source, ROET_SOURCE_IMAGE));
    }

    // A 10 x 10 region of the image at column x: each x its own hash id.
    VTRef<VTRegionObject> Region(int x) const
    {
        // The corners are inclusive: x = 20 gives columns 20 to 29 and rows 0 to 9, ten of each.
        const VTPoint_<int> four[4] = {{x, 0}, {x + 9, 0}, {x + 9, 9}, {x, 9}};
        VTRef<VTSourceImageObject> source = cache->GetSourceImage();
        VTRef<VTRegionObject> part(new VTRegionObject(ROET_SOURCE_IMAGE, source->GetImage(), VT_Quad(four)));
        part->SetSourceImageObject(source);
        return part;
    }

    SectionNode* Section(const std::string& definition, SectionType type) const
    {
        return sections->GetSection(SectionId(definition, type));
    }
    FixedNode* Node(const std::string& definition, SectionType type, const std::string& parameterId) const
    {
        // An unknown definition makes at() throw. An id that belongs to a ChildNode gives nullptr
        // through the cast; use Child for those.
        return dynamic_cast<FixedNode*>(m_tasks.at(definition)->Node(type, parameterId));
    }
    ChildNode* Child(const std::string& definition, SectionType type, const std::string& parameterId) const
    {
        return dynamic_cast<ChildNode*>(m_tasks.at(definition)->Node(type, parameterId));
    }
    VTDependencyGraphImp& Graph() { return m_graph; }

    VTRef<SourceImagePhaseCache> cache;
    SectionDependencyGraph* sections = nullptr;
    VTRef<VTRegionObject> region;

private:
    // Members are destroyed in reverse order, so the graph goes before the region and the cache
    // reference above it.
    VTDependencyGraphImp m_graph;
    // One setting for the tasks of all definitions, which receive it as a raw pointer.
    VTRef<testdoubles::BarcodeTaskSetting> m_setting;
    // Keeps the tasks by definition name in their concrete type, so that Node and Child can search
    // their trees.
    std::map<std::string, VTRef<FixedTask>> m_tasks;
};

}  // namespace sectiontest
}  // namespace veltrosan
