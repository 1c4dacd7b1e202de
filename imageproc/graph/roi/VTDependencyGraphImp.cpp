/*
 * Turns the target ROI definitions of a template, and the definitions they refer to, into a graph
 * running from a begin node to an end node, and opens a cache for an image loaded onto it.
 * BuildFromDefinitions appends nodes parents first, activates tasks, links the loose ends to begin
 * and end, computes levels and picks the output nodes. LoadSourceImageToQueue relies on the
 * levels, priority step and topological order left by that, so it belongs after a successful
 * build. Loads share a counter and a priority under m_lock, and the pool files their caches by
 * graph pointer and load index.
 */
#include "falvex/VTDependencyGraphImp.h"

#include <algorithm>
#include <map>

#include "falvex/SectionDependencyGraph.h"
#include "falvex/VTMatrix.h"
#include "falvex/VTTransform.h"
#include "falvex/VT_LumivexSetting.h"
#include "ostrune/ErrorCode.h"
#include "ostrune/VTDataManagerPool.h"
#include "ostrune/VTLog.h"
#include "ostrune/VTRegionObject.h"
#include "ostrune/VTTaskOutputAtomResult.h"

namespace veltrosan {

namespace {

VTTargetROIDefImp* AsImp(VTTargetROIDef* node)
{
    // Every node of this graph is created here.
    return static_cast<VTTargetROIDefImp*>(node);
}

// The template's definitions in the order its name array gives them.
std::vector<VTRef<VT_TargetROIDef>> InTemplateOrder(std::vector<VTRef<VT_TargetROIDef>> definitions,
                                                     const std::vector<std::string>& names)
{
    // A name missing from the array ranks as names.size() and so sorts last. With names {B, A},
    // the definitions A, C, B get ranks 1, 2, 0 and come out as B, A, C.
    auto rank = [&names](const VTRef<VT_TargetROIDef>& d) {
        return std::find(names.begin(), names.end(), d->GetName()) - names.begin();
    };
    // The sort has to be stable so that definitions missing from the array, which share one rank,
    // keep their incoming order.
    std::stable_sort(definitions.begin(), definitions.end(),
                     [&rank](const VTRef<VT_TargetROIDef>& a, const VTRef<VT_TargetROIDef>& b) {
                         return rank(a) < rank(b);
                     });
    return definitions;
}

}  // namespace

// Null entries are skipped, the first of several equal names wins, and an empty reference means
// nothing matched.
VTRef<VT_TargetROIDef> FindTargetROIDefByName(const std::vector<VTRef<VT_TargetROIDef>>& definitions,
                                              const std::string& name)
{
    for (const VTRef<VT_TargetROIDef>& definition : definitions) {
        if (definition && definition->GetName() == name)
            return definition;
    }
    return VTRef<VT_TargetROIDef>();
}

// Turns the pixels in place until the image is upright, stores the inverse of that turn on it and
// resets its angle to 0. A null image, or an orientation other than 90, 180 or 270, leaves things
// as they are.
void ProcessSourceImageRotation(VTSourceImageObject* sourceImage)
{
    VTMatrix* image = sourceImage ? VTMatrix::Of(sourceImage->GetImage()) : nullptr;
    if (!image)
        return;
    VTLog::m_instance.WriteTextLog(9, "ProcessSourceImageRotation before: orientation %d, width %d, height %d",
                                   image->GetOrientation(), image->GetWidth(), image->GetHeight());
    const int orientation = image->GetOrientation();
    if (orientation != 90 && orientation != 180 && orientation != 270)
        return;
    // The id names the picture as loaded; turning it does not rename it.
    const bool hadId = image->HasHashId();
    const std::string id = image->GetHashIdText();
    VTMatrix rotation;
    // The count is the number of quarter turns that complete the circle: orientation 90 gives (360
    // - 90) / 90 = 3, 180 gives 2 and 270 gives 1.
    VTTransform::RotateFast(image, image, (360 - orientation) / 90, &rotation);
    VTRef<VTMatrix> toUpright = VTTransform::GetIdentityMatrix();
    VTTransform::AddRotateMatToOperateMat(toUpright.get(), &rotation);
    toUpright->Invert();
    const cv::Mat& m = toUpright->GetMat();
    // at<double> does not convert elements, so the matrix is read just when it is 3x3 with one
    // double per element. Otherwise no transform is stored.
    if (m.rows == 3 && m.cols == 3 && m.type() == CV_64FC1) {
        double nine[9];
        // Copied row by row: i = 5 reads row 1, column 2.
        for (int i = 0; i < 9; ++i)
            nine[i] = m.at<double>(i / 3, i % 3);
        image->SetRotationTransformMatrix(nine);
    }
    // The pixels are upright now, and an angle left in place would make another call turn them
    // again.
    image->SetOrientationAngle(0);
    if (hadId)
        image->SetHashIdText(id);
    VTLog::m_instance.WriteTextLog(9, "ProcessSourceImageRotation after: orientation %d, width %d, height %d",
                                   image->GetOrientation(), image->GetWidth(), image->GetHeight());
}

// The begin and end nodes exist from the start but stay unlinked until ConnectBeginEndDefNodes.
// The step of 1 holds until that call derives one from the depth of the graph.
VTDependencyGraphImp::VTDependencyGraphImp(const std::string& name)
{
    m_name = name;
    m_beginNode = VTRef<VTTargetROIDef>(new VTTargetROIDefImp(this, BeginTargetROIDefName));
    m_endNode = VTRef<VTTargetROIDef>(new VTTargetROIDefImp(this, EndTargetROIDefName));
    m_loadCount = 0;
    m_priorityStep = 1;
    m_priorityCounter = 0;
    // Every image gets its section graph unless a caller installs another builder.
    m_sectionGraphBuilder = &SectionDependencyGraph::CreateForImage;
}

VTDependencyGraphImp::~VTDependencyGraphImp()
{
    // Cache entries are filed under this graph's pointer and a load index that starts at 1 in a
    // new graph. Entries left behind could be found by a later graph at the same address, whose
    // loads would then be refused.
    VTDataManagerPool::GetInstance()->GetCacheManager()->CleanAllCacheMap(this);
}

// The caller's graph is assigned only after a successful build. On an error it keeps its earlier
// value, and the half-built graph goes away with the local reference.
int VTDependencyGraphImp::CreateRegionDependencyGraph(VT_QVLParameter* parameter, const std::string& templateName,
                                                      VTRef<VTDependencyGraph>& graph)
{
    if (!parameter || !parameter->GetParameter<VT_LumivexSetting>(templateName))
        return EC_TEMPLATE_NAME_INVALID;
    VTRef<VTDependencyGraphImp> built(new VTDependencyGraphImp(templateName));
    const int code = InitRegionDependencyGraph(parameter, templateName, built.get());
    if (code != 0)
        return code;
    graph = VTRef<VTDependencyGraph>(built.get());
    return 0;
}

// Passes two lists on: the template's own definitions, sorted, as the roots to build from, and the
// parameter's definitions as the place to look references up. A definition outside the template
// enters the graph only when a root refers to it, directly or through others.
int VTDependencyGraphImp::InitRegionDependencyGraph(VT_QVLParameter* parameter, const std::string& templateName,
                                                    VTDependencyGraphImp* graph)
{
    if (!graph)
        return EC_NULL_POINTER;
    VTRef<VT_LumivexSetting> setting =
        parameter ? parameter->GetParameter<VT_LumivexSetting>(templateName) : VTRef<VT_LumivexSetting>();
    if (!setting)
        return EC_TEMPLATE_NAME_INVALID;
    return graph->BuildFromDefinitions(
        InTemplateOrder(parameter->GetTargetROIDefArray(templateName), setting->GetImageROIProcessingNameArray()),
        parameter->GetTargetROIDefArray());
}

// The order of the steps matters. Activation follows the recorded references and needs their
// nodes, and a node is known to be parentless or childless only once the last definition is in. On
// failure the nodes and reference entries added so far stay behind, and an entry without a node
// reads as a cycle, so a graph that returned an error must not be built again.
int VTDependencyGraphImp::BuildFromDefinitions(const std::vector<VTRef<VT_TargetROIDef>>& templateDefinitions,
                                               const std::vector<VTRef<VT_TargetROIDef>>& allDefinitions)
{
    const DefinitionIndex index = IndexByName(allDefinitions);
    std::vector<std::string> names;
    for (const VTRef<VT_TargetROIDef>& definition : templateDefinitions) {
        if (!definition)
            continue;
        names.push_back(definition->GetName());
        // A definition already pulled in as a reference of an earlier one is accepted here without
        // getting a second node.
        if (!appendDefinition(definition, allDefinitions, index))
            return EC_PARAMETER_VALUE_INVALID;
    }
    ActivateGraphTasks(names);
    ConnectBeginEndDefNodes();
    SetOutputDefNodes(templateDefinitions);
    return 0;
}

VTDependencyGraphImp::DefinitionIndex VTDependencyGraphImp::IndexByName(
    const std::vector<VTRef<VT_TargetROIDef>>& definitions)
{
    DefinitionIndex index;
    for (const VTRef<VT_TargetROIDef>& definition : definitions) {
        // emplace keeps the first definition when a name occurs twice, which agrees with
        // FindTargetROIDefByName.
        if (definition)
            index.emplace(definition->GetName(), definition);
    }
    return index;
}

// Indexes the names anew on each call. BuildFromDefinitions makes the index once and calls
// appendDefinition directly, which saves that work when a template has many definitions.
bool VTDependencyGraphImp::AppendTargetROIDefRecursively(VTRef<VT_TargetROIDef> definition,
                                                         const std::vector<VTRef<VT_TargetROIDef>>& allDefinitions)
{
    return appendDefinition(definition, allDefinitions, IndexByName(allDefinitions));
}

// Walks depth first, because a node's constructor needs its parents to exist. If A refers to B and
// C, and C refers to B, the nodes are made in the order B, C, A, with B made once. Returns false
// on a cycle, including a definition that names itself. A null definition counts as done.
bool VTDependencyGraphImp::appendDefinition(VTRef<VT_TargetROIDef> definition,
                                            const std::vector<VTRef<VT_TargetROIDef>>& allDefinitions,
                                            const DefinitionIndex& index)
{
    // One frame per definition being appended: its references, the next one
    // to look at, and the nodes of those done so far.
    struct Frame {
        VTRef<VT_TargetROIDef> definition;
        std::string name;
        std::vector<std::string> references;
        std::size_t next = 0;
        bool awaiting = false;  // the reference at next is being appended above
        std::vector<VTTargetROIDef*> parents;
    };
    std::vector<Frame> stack;
    // False when the definition is being appended further down the stack.
    auto enter = [&](const VTRef<VT_TargetROIDef>& entered) {
        const std::string name = entered->GetName();
        // This test has to come before the next one. A finished definition keeps its entry in
        // m_referenceNames, so with the tests swapped a reference shared by two definitions would
        // be taken for a cycle.
        if (m_targetDefNodes.count(name) != 0)
            return true;
        // An entry without a node: the definition is still being appended.
        if (m_referenceNames.count(name) != 0)
            return false;
        Frame frame;
        frame.definition = entered;
        frame.name = name;
        if (const VTRef<VT_ReferenceObjectFilter>& filter = entered->GetLocation().GetReferenceObjectFilter()) {
            frame.references = filter->GetReferenceTargetROIDefNameArray();
            // No names: every other definition of the document.
            if (frame.references.empty()) {
                // Two definitions whose filters both lack names therefore refer to each other,
                // which is a cycle and fails the build.
                for (const VTRef<VT_TargetROIDef>& other : allDefinitions) {
                    if (other && other->GetName() != name)
                        frame.references.push_back(other->GetName());
                }
            }
        }
        stack.push_back(std::move(frame));
        return true;
    };
    if (!definition)
        return true;
    if (!enter(definition))
        return false;
    while (!stack.empty()) {
        Frame& top = stack.back();
        // The last reference is handled, so parents is complete. A definition without references
        // gets here at once and becomes a node without parents.
        if (top.next == top.references.size()) {
            AddTargetROIDefNode(top.name, new VTTargetROIDefImp(this, top.definition, top.parents));
            stack.pop_back();
            continue;
        }
        const std::string& reference = top.references[top.next];
        if (!top.awaiting) {
            auto referenced = index.find(reference);
            // The template check rejects unknown names; one that slips by is ignored.
            if (referenced == index.end()) {
                ++top.next;
                continue;
            }
            // Recorded before enter is called, because enter recognises a cycle by this entry. A
            // frame with another one on top of it has thus already left its mark.
            m_referenceNames[top.name].push_back(reference);
            top.awaiting = true;
            const std::size_t depth = stack.size();
            if (!enter(referenced->second))
                return false;
            // An unchanged depth means the reference already had its node, so it can be linked in
            // this same pass.
            if (stack.size() != depth)
                continue;  // top is no longer valid: the new frame runs first
        }
        // Reached at once when the reference had its node, or on a later pass after the frame
        // above has been popped. In both cases the node can now be looked up as a parent.
        Frame& done = stack.back();
        done.awaiting = false;
        auto node = m_targetDefNodes.find(done.references[done.next]);
        if (node != m_targetDefNodes.end())
            done.parents.push_back(node->second.get());
        ++done.next;
    }
    return true;
}

// The template's own definitions get their tasks switched on whatever their type. ActivateAllTask
// stands outside the visited check, so this also holds for one that an earlier walk has passed
// through. The walks of one call share the visited set.
void VTDependencyGraphImp::ActivateGraphTasks(const std::vector<std::string>& definitionNames)
{
    m_activationVisited.clear();
    for (const std::string& name : definitionNames) {
        if (VTTargetROIDef* node = GetTargetROIDefNode(name)) {
            node->ActivateAllTask();
            ActivateTaskRecursively(name);
        }
    }
    m_activationVisited.clear();
}

// Passes the result types that a definition's filter asks for to the definitions it refers to,
// then repeats this from each of those with its own filter.
void VTDependencyGraphImp::ActivateTaskRecursively(const std::string& definitionName)
{
    // What a definition activates below it depends only on its own filter,
    // so one visit per definition suffices (shared references would
    // otherwise be walked once per path); a stack of names stands in for
    // recursion along long reference chains.
    std::vector<std::string> pending{definitionName};
    while (!pending.empty()) {
        const std::string name = std::move(pending.back());
        pending.pop_back();
        if (!m_activationVisited.insert(name).second)
            continue;
        auto entry = m_referenceNames.find(name);
        if (entry == m_referenceNames.end())
            continue;
        VTTargetROIDef* node = GetTargetROIDefNode(name);
        auto* filter = node ? AsImp(node)->GetFilter() : nullptr;
        if (!filter)
            continue;
        bool flags[3] = {false, false, false};  // text, barcode, document
        const std::vector<AtomicResultType> types = filter->GetAtomicResultTypeArray();
        // A filter without types sets no limit, so the three groups are all needed. A list of
        // ART_BARCODE and ART_TABLE_CELL gives {false, true, true}.
        if (types.empty())
            flags[0] = flags[1] = flags[2] = true;
        for (AtomicResultType type : types) {
            switch (type) {
            case ART_TEXT_LINE: flags[0] = true; break;
            case ART_BARCODE: flags[1] = true; break;
            case ART_FRAME:
            case ART_TABLE_CELL: flags[2] = true; break;
            case ART_COLOUR_REGION: flags[0] = flags[1] = flags[2] = true; break;
            default: break;
            }
        }
        for (const std::string& reference : entry->second) {
            // Flags are applied before the reference meets the visited check. A definition named
            // by two filters thus receives the flags of both, although its own references are
            // expanded once.
            if (VTTargetROIDef* referenced = GetTargetROIDefNode(reference))
                referenced->ActivateTaskByAtomicTypeFlag(flags);
            pending.push_back(reference);
        }
    }
}

// Gives the graph one entry and one exit. Parentless nodes listen to begin, so a region announced
// there reaches them. Childless nodes get end as their child, which lets the levels and the finish
// cascade arrive at it.
void VTDependencyGraphImp::ConnectBeginEndDefNodes()
{
    VTTargetROIDef* begin = m_beginNode.get();
    VTTargetROIDef* end = m_endNode.get();
    for (auto& entry : m_targetDefNodes) {
        VTTargetROIDef* node = entry.second.get();
        if (node->GetParentDefNodes().empty()) {
            node->AddParentDefNode(begin);
            begin->RegisterListener(node);
        }
        if (node->GetChildDefNodes().empty())
            node->AddChildDefNode(end);
    }
    ComputeTopologicalOrder();
    // The step is the next multiple of ten above the end node's level: level 3 gives 10, level 12
    // gives 20. Because it exceeds the deepest level, successive images get separate priority
    // ranges. With step 20 and end level 12, the bases 20 and 40 cover 8 to 20 and 28 to 40.
    m_priorityStep = static_cast<unsigned>((end->GetPriorityLevel() / 10) * 10 + 10);
}

void VTDependencyGraphImp::ComputeTopologicalOrder()
{
    // Every node lies below the begin node, and each edge leads to a higher
    // level, so ordering by level puts every node after its parents.
    AsImp(m_beginNode.get())->UpdatePriorityLevelRecursively(0);
    m_topologicalOrder.clear();
    m_topologicalOrder.push_back(AsImp(m_beginNode.get()));
    for (auto& entry : m_targetDefNodes)
        m_topologicalOrder.push_back(AsImp(entry.second.get()));
    m_topologicalOrder.push_back(AsImp(m_endNode.get()));
    // Nodes on the same level keep the order in which they were pushed.
    std::stable_sort(m_topologicalOrder.begin(), m_topologicalOrder.end(),
                     [](const VTTargetROIDefImp* a, const VTTargetROIDefImp* b) {
                         return a->GetPriorityLevel() < b->GetPriorityLevel();
                     });
}

// Output nodes follow the order of the template. The pointers are borrowed from m_targetDefNodes,
// which holds the nodes.
void VTDependencyGraphImp::SetOutputDefNodes(const std::vector<VTRef<VT_TargetROIDef>>& templateDefinitions)
{
    m_outputDefNodes.clear();
    for (const VTRef<VT_TargetROIDef>& definition : templateDefinitions) {
        auto node = definition ? m_targetDefNodes.find(definition->GetName()) : m_targetDefNodes.end();
        if (node != m_targetDefNodes.end())
            m_outputDefNodes.push_back(node->second.get());
    }
}

// Begin and end are kept outside m_targetDefNodes, so their names are tested first. An unknown
// name gives null.
VTTargetROIDef* VTDependencyGraphImp::GetTargetROIDefNode(const std::string& name)
{
    if (name == BeginTargetROIDefName)
        return m_beginNode.get();
    if (name == EndTargetROIDefName)
        return m_endNode.get();
    auto node = m_targetDefNodes.find(name);
    return node == m_targetDefNodes.end() ? nullptr : node->second.get();
}

// Adds to m_outputResultTypes without clearing it. The types come from activated tasks, so this
// has to follow the build.
void VTDependencyGraphImp::SetOutputResultTypes()
{
    for (VTTargetROIDef* node : m_outputDefNodes)
        AsImp(node)->InsertCapturedResultTypes(m_outputResultTypes);
}

// Begin and end are not in this map and get no priority entry here.
void VTDependencyGraphImp::FillTargetDefPriorityLevel(VTSourceImageObject* sourceImage)
{
    for (auto& entry : m_targetDefNodes)
        AsImp(entry.second.get())->FillTargetDefPriorityLevel(sourceImage);
}

// Topological order ensures that a parent's phase is in the map before a child looks for it. A
// parent not found would be left out silently, and the child could then finish ahead of it. The
// parent pointers are borrowed from phases that the map holds.
void VTDependencyGraphImp::CreatePhaseCaches(SourceImagePhaseCache* cache) const
{
    std::map<std::string, VTRef<TargetROIDefPhaseCache>>& phases = cache->GetDefinitionPhases();
    for (VTTargetROIDefImp* node : m_topologicalOrder) {
        VTRef<TargetROIDefPhaseCache> phase = MakeRef<TargetROIDefPhaseCache>();
        for (VTTargetROIDef* parent : node->GetParentDefNodes()) {
            auto parentPhase = phases.find(parent->GetTargetDefName());
            if (parentPhase != phases.end())
                phase->GetParents().push_back(parentPhase->second.get());
        }
        phases[node->GetTargetDefName()] = phase;
    }
}

bool VTDependencyGraphImp::LoadSourceImageToQueue(VTImageData* image, VTRef<VTTaskOutput>& output, int timeoutTicks)
{
    if (!image)
        return false;
    // One lock covers the whole load, so the index, the priority and the cache entry stay matched
    // when several threads load. The count goes up even if the slot turns out to be taken, so
    // another try uses a new index.
    std::lock_guard<std::mutex> guard(m_lock);
    const unsigned loadIndex = static_cast<unsigned>(++m_loadCount);
    DataCacheManager* pool = VTDataManagerPool::GetInstance()->GetCacheManager();
    if (pool->GetFromCacheMap(this, loadIndex))
        return false;
    // Wraps on purpose; CheckPriorityOverflow renormalises a negative counter.
    m_priorityCounter = static_cast<int>(static_cast<unsigned>(m_priorityCounter) + m_priorityStep);

    // The same picture loaded twice must get two ids. An id the image
    // already carries (the application's, or an earlier load's) is kept.
    image->CalcHashID();
    // An id of abc at load index 3 becomes abc[3].
    const std::string hashId = image->GetHashIdText() + "[" + std::to_string(loadIndex) + "]";
    image->SetHashIdText(hashId);

    VTRef<VTSourceImageObject> sourceImage(
        new VTSourceImageObject(image, loadIndex, static_cast<unsigned>(m_priorityCounter), timeoutTicks));
    // The turn comes before the region and the cache are made, so both start from upright pixels.
    ProcessSourceImageRotation(sourceImage.get());
    FillTargetDefPriorityLevel(sourceImage.get());

    VTRef<VTRegionObject> wholeImage(new VTRegionObject(sourceImage, ROET_SOURCE_IMAGE));
    wholeImage->SetTargetROIDefName(BeginTargetROIDefName);
    // The begin node has no task to run, so its output is made by hand: no reference region, the
    // whole image as both target and result, and a state that is already finished.
    output = VTRef<VTTaskOutput>(new VTTaskOutput(VTRef<VTRegionObject>(), wholeImage));
    output->AddTaskResult(MakeRef<VTTaskOutputAtomResult>(wholeImage));
    output->SetState(VTTaskOutput::kFinished);

    VTRef<SourceImagePhaseCache> cache(new SourceImagePhaseCache(sourceImage));
    CreatePhaseCaches(cache.get());
    // The builder receives the cache, so the phases have to be in it by now. Without a builder the
    // image has no section graph, which is why the nodes test for null before using it.
    if (m_sectionGraphBuilder)
        cache->SetSectionGraph(m_sectionGraphBuilder(m_beginNode.get(), cache.get()));
    // Filed last, so a lookup in the pool cannot find a cache that still lacks its phases or its
    // section graph.
    pool->AddToCacheMap(this, loadIndex, cache.get());

    const std::string info = "[SourceHashID:" + hashId + "][LoadIndex:" + std::to_string(loadIndex) + "]";
    VTLog::m_instance.WriteTextLog(9, "TaskPriorityInfo LoadSourceImage: %s", info.c_str());
    return true;
}

}  // namespace veltrosan
