#pragma once

#include "falvex/ParameterNodeBase.h"
#include "falvex/VTParameterTree.h"
#include "ostrune/ExactTypeFirstCast.h"

namespace veltrosan {

// Typed stage node: produces DW units and sits below a ParentPN node.
template <typename DW, typename ParentPN>
class VTDelayObj : public ParameterNodeBase {
public:
    VTDelayObj(IntermediateResultUnitType stage, VTParameterTree* tree) : ParameterNodeBase(stage, tree) {}
    VTDelayObj(IntermediateResultUnitType stage, VTParameterTree* tree, ParentPN* parent)
        : ParameterNodeBase(stage, tree, parent)
    {
    }

    ParentPN* GetPreviousNode() const { return static_cast<ParentPN*>(m_parent); }

    // The node's unit for region, prepared and computed when prepare is set;
    // with prepare false only what the node already holds. Null on time-out.
    VTRef<DW> GetData(VTRegionObject* region, void* context, bool prepare)
    {
        if (!region)
            return VTRef<DW>();
        if (prepare)
            PrepareParentData(region, context);
        if (TimedOut(region))
            return VTRef<DW>();
        DataUnitSourceType source = DUST_NOT_FOUND;
        VTRef<DW_Base> unit = GetDataBase(source, region, context, prepare);
        if (unit)
            unit->GenerateDataIfEmpty();
        if (TimedOut(region))
            return VTRef<DW>();
        VTRef<DW> typed(ExactTypeFirstCast<DW>(unit.get()));
        if (typed)
            DealIntermediateReceivers(unit.get(), source);
        return typed;
    }

protected:
    virtual void PrepareParentData(VTRegionObject* region, void* context)
    {
        if (ParentPN* parent = GetPreviousNode())
            parent->GetData(region, context, true);
    }
    // Prepares a node of any stage type for region, dropping the result.
    template <typename Node>
    static void Prepare(Node* node, VTRegionObject* region, void* context)
    {
        if (node)
            node->GetData(region, context, true);
    }
    bool TimedOut(VTRegionObject* region) const
    {
        VTSourceImageObject* source = region->GetSourceImageObject().get();
        if (!source || !source->IsTimeOut())
            return false;
        source->AddErrorCodeInfo(EC_TIMEOUT, m_tree ? m_tree->GetTargetDefName().c_str() : "",
                                 m_tree ? m_tree->GetTaskName().c_str() : "",
                                 m_tree ? m_tree->GetSectionTypeName().c_str() : "", m_stageName.c_str());
        return true;
    }
    // The plain link: the parent's unit for region, when it has one.
    bool LinkParent(VTRegionObject* region, void* context, DW_Base* unit)
    {
        ParentPN* parent = GetPreviousNode();
        auto parentUnit = parent ? parent->GetData(region, context, false) : nullptr;
        if (!parentUnit)
            return false;
        unit->SetParentData(parentUnit.get());
        unit->SetRequiredDataAvailableFlag(true);
        return true;
    }
};

}  // namespace veltrosan
