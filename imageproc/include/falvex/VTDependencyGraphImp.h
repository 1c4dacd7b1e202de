#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "falvex/SourceImagePhaseCache.h"
#include "falvex/VTTargetROIDefImp.h"
#include "falvex/VT_QVLParameter.h"
#include "falvex/VT_TargetROIDef.h"
#include "ostrune/VTDependencyGraph.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// Builds an image's section graph from the begin node once its phase caches
// exist; it may add task phases to them. Returns the graph (may be null).
using SectionGraphBuilder =
    std::function<VTRef<SectionGraphLink>(VTTargetROIDef* beginNode, SourceImagePhaseCache* cache)>;

// First definition named name, else empty.
VT_API VTRef<VT_TargetROIDef> FindTargetROIDefByName(const std::vector<VTRef<VT_TargetROIDef>>& definitions,
                                                     const std::string& name);
// Turns the image upright when its orientation is 90, 180 or 270.
VT_API void ProcessSourceImageRotation(VTSourceImageObject* sourceImage);

// A capture template as a directed acyclic graph of its target ROI
// definitions between a begin and an end node. Built once before the
// capture; afterwards only image loading (under the graph's lock) and the
// capture thread's event handling touch it.
class VT_API VTDependencyGraphImp : public VTDependencyGraph {
public:
    explicit VTDependencyGraphImp(const std::string& name);
    // Drops the cache entries of images this graph still has in flight.
    ~VTDependencyGraphImp() override;

    // 0, -10036 (no such capture template) or -10038 (cyclic references).
    static int CreateRegionDependencyGraph(VT_QVLParameter* parameter, const std::string& templateName,
                                           VTRef<VTDependencyGraph>& graph);
    static int InitRegionDependencyGraph(VT_QVLParameter* parameter, const std::string& templateName,
                                         VTDependencyGraphImp* graph);
    // The building steps over the template's definitions and all definitions
    // of the document: 0 or -10038.
    int BuildFromDefinitions(const std::vector<VTRef<VT_TargetROIDef>>& templateDefinitions,
                             const std::vector<VTRef<VT_TargetROIDef>>& allDefinitions);

    // Adds the definition's node after the nodes of all it references
    // (directly or not); false for a reference cycle. Walked with a stack
    // of its own, so a long chain of references costs no call stack.
    bool AppendTargetROIDefRecursively(VTRef<VT_TargetROIDef> definition,
                                       const std::vector<VTRef<VT_TargetROIDef>>& allDefinitions);
    void ActivateGraphTasks(const std::vector<std::string>& definitionNames);
    // Activates what the definition's filter asks of the definitions it
    // references, and so on down; each definition is walked once.
    void ActivateTaskRecursively(const std::string& definitionName);
    void ConnectBeginEndDefNodes();
    void SetOutputDefNodes(const std::vector<VTRef<VT_TargetROIDef>>& templateDefinitions);

    VTTargetROIDef* GetTargetROIDefNode(const std::string& name) override;
    bool LoadSourceImageToQueue(VTImageData* image, VTRef<VTTaskOutput>& output, int timeoutTicks) override;
    std::vector<VTTargetROIDef*>& GetOutputDefNodes() override { return m_outputDefNodes; }
    std::set<CapturedResultItemType>& GetOutputResultTypes() override { return m_outputResultTypes; }
    void SetOutputResultTypes() override;
    void FillTargetDefPriorityLevel(VTSourceImageObject* sourceImage);

    // The image section graph's own builder is installed at construction;
    // an empty builder leaves images without a section graph.
    void SetSectionGraphBuilder(SectionGraphBuilder builder) { m_sectionGraphBuilder = std::move(builder); }
    const std::map<std::string, std::vector<std::string>>& GetReferenceNames() const { return m_referenceNames; }
    // Begin node, definitions, end node: every node after all its parents.
    const std::vector<VTTargetROIDefImp*>& GetTopologicalOrder() const { return m_topologicalOrder; }

private:
    // Definitions by name; the first of a repeated name.
    using DefinitionIndex = std::map<std::string, VTRef<VT_TargetROIDef>>;
    static DefinitionIndex IndexByName(const std::vector<VTRef<VT_TargetROIDef>>& definitions);
    bool appendDefinition(VTRef<VT_TargetROIDef> definition, const std::vector<VTRef<VT_TargetROIDef>>& allDefinitions,
                          const DefinitionIndex& index);
    void ComputeTopologicalOrder();
    void CreatePhaseCaches(SourceImagePhaseCache* cache) const;

    std::map<std::string, std::vector<std::string>> m_referenceNames;
    std::vector<VTTargetROIDef*> m_outputDefNodes;
    std::set<CapturedResultItemType> m_outputResultTypes;
    std::vector<VTTargetROIDefImp*> m_topologicalOrder;
    std::set<std::string> m_activationVisited;
    SectionGraphBuilder m_sectionGraphBuilder;
};

}  // namespace veltrosan
