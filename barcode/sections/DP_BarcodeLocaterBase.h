#pragma once

#include <cstdint>
#include <vector>

#include "api/KJQ_CodeArea.h"
#include "falvex/VT_TaskSettingBase.h"
#include "scanlocators/CodeAreaBoundDetector.h"

namespace veltrosan {
namespace kjq {

// The shared part of the candidate-zone and typed-zone processors: turns
// suspected zones into zones with known bounds, sorting them into found,
// low-confidence and rejected ones.
class VT_API DP_BarcodeLocaterBase {
public:
    enum PartitionOutcome : int { PO_REJECTED = 0, PO_FOUND = 1, PO_LOW_CONFIDENCE = 2 };

    DP_BarcodeLocaterBase(unsigned long long formats, VT_TaskSettingBase* setting);
    virtual ~DP_BarcodeLocaterBase();

    // Whether a zone at quad (source-image coordinates) may still be
    // searched; decoded codes are asked about by the derived processors.
    virtual bool IsCodeAreaPostionValidAccordingToSucessDecodeResult(VT_Quad& quad);
    virtual bool DetectCodeAreaBds(VTRef<KJQCodeAreaUnit> unit, BoundStatus& status, VTRef<VTMatrix> image);

    // On return candidates holds the accepted zones in their order, less
    // the duplicates, and foundUnits one unit per accepted zone in the same
    // order followed by the accepted second-chance zones. transform maps
    // source-image coordinates to the zones'.
    void FindBoundaryBySuspectedArea(std::vector<VTRef<KJQ_CodeArea>>& candidates, VTRef<VTMatrix> image,
                                     VTMatrix* transform, std::vector<VTRef<KJQCodeAreaUnit>>& foundUnits,
                                     std::vector<VTRef<KJQCodeAreaUnit>>& lowConfidenceUnits,
                                     std::vector<VTRef<KJQ_CodeArea>>* secondChanceZones);
    // One of PartitionOutcome; a low-confidence unit is appended to
    // lowConfidenceUnits.
    int PartitionBarcodeZone(VTRef<KJQCodeAreaUnit> unit, std::vector<VTRef<KJQCodeAreaUnit>>& lowConfidenceUnits,
                             VTRef<VTMatrix> image);

    // a lies inside b: no larger, and no vertex outside b.
    static bool IsCodeAreaInsideTheRestrictedArea(const KJQ_CodeArea& a, const KJQ_CodeArea& b);

    std::uint64_t formats;
    VT_TaskSettingBase* setting;
    VTRef<VTMatrix> locaterTransform;

private:
    // Whether zone is inside an accepted zone (some of those land in
    // secondChance) or inside a low-confidence zone of its own type.
    bool isInsideFoundZone(KJQ_CodeArea& zone, const std::vector<VTRef<KJQ_CodeArea>>& restricted,
                           const std::vector<VTRef<KJQCodeAreaUnit>>& lowConfidenceUnits,
                           std::vector<VTRef<KJQ_CodeArea>>& secondChance) const;
    static void removeDuplicates(std::vector<VTRef<KJQ_CodeArea>>& candidates,
                                 std::vector<VTRef<KJQCodeAreaUnit>>& foundUnits);
    static void removeOneWideMicroPdf417(std::vector<VTRef<KJQ_CodeArea>>& candidates,
                                         std::vector<VTRef<KJQCodeAreaUnit>>& foundUnits);
};

}  // namespace kjq
}  // namespace veltrosan
