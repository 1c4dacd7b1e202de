#pragma once

#include <vector>

#include "falvex/DW_Base.h"
#include "falvex/ParameterNodeBase.h"
#include "falvex/VTMatrix.h"
#include "ostrune/VTArray.h"
#include "sections/LocalizedBarcodeObject.h"

namespace veltrosan {
namespace kjq {

// How the localization section reaches the two last nodes of a branch: the
// candidate-zone node of one localization mode and the typed-zone node below
// it (unit type IRUT_LOCALIZED_BARCODES). The part of the library that defines
// those nodes installs the binding; without one the section runs no branch.
struct LocalizationBranchNodes {
    // The localization mode of a candidate-zone node; -1 for any other node.
    int (*localizationMode)(ParameterNodeBase* candidateNode) = nullptr;
    // The node's data fetch (its GetData) for a candidate-zone or typed-zone
    // node; empty for any other node, and on time-out.
    VTRef<DW_Base> (*fetch)(ParameterNodeBase* node, VTRegionObject* region, void* userData,
                            bool prepare) = nullptr;
    // The zones of a typed-zone unit, computed on demand, and their
    // transform from the source image; false for any other unit.
    bool (*typedZones)(DW_Base* unit, std::vector<VTRef<LocalizedBarcodeObject>>& zones,
                       VTRef<VTMatrix>& transform) = nullptr;

    bool IsBound() const { return localizationMode && fetch && typedZones; }
};

VT_API void SetLocalizationBranchNodes(const LocalizationBranchNodes& nodes);
VT_API LocalizationBranchNodes GetLocalizationBranchNodes();

// The binding of node types built on the graph's templates: TypedPN is a
// VTDelayObj<TypedDW, CandidatePN> whose unit's process has a VTVector of
// localized-barcode references as its entity; Mode reads a candidate-zone
// node's localization mode.
template <typename TypedPN, typename TypedDW, typename CandidatePN, typename CandidateDW,
          int (*Mode)(const CandidatePN&)>
struct LocalizationBranchNodeBinding {
    static int localizationMode(ParameterNodeBase* node)
    {
        const auto* candidate = dynamic_cast<const CandidatePN*>(node);
        return candidate ? Mode(*candidate) : -1;
    }
    static VTRef<DW_Base> fetch(ParameterNodeBase* node, VTRegionObject* region, void* userData, bool prepare)
    {
        if (auto* typed = dynamic_cast<TypedPN*>(node)) {
            VTRef<TypedDW> unit = typed->GetData(region, userData, prepare);
            return VTRef<DW_Base>(unit.get());
        }
        if (auto* candidate = dynamic_cast<CandidatePN*>(node)) {
            VTRef<CandidateDW> unit = candidate->GetData(region, userData, prepare);
            return VTRef<DW_Base>(unit.get());
        }
        return VTRef<DW_Base>();
    }
    static bool typedZones(DW_Base* unit, std::vector<VTRef<LocalizedBarcodeObject>>& zones,
                           VTRef<VTMatrix>& transform)
    {
        auto* typed = dynamic_cast<TypedDW*>(unit);
        if (!typed)
            return false;
        auto* process = typed->GetData(true);
        if (!process)
            return true;
        auto entity = process->GetEntityData(true);
        if (entity)
            zones = entity->values();
        transform = process->GetTransformMatFromSourceImage();
        return true;
    }
    static LocalizationBranchNodes Make()
    {
        LocalizationBranchNodes nodes;
        nodes.localizationMode = &localizationMode;
        nodes.fetch = &fetch;
        nodes.typedZones = &typedZones;
        return nodes;
    }
};

}  // namespace kjq
}  // namespace veltrosan
