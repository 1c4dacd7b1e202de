// The deblur modes a zone runs: the default lists by kind of zone and level,
// the node's own list, and the modes a located kind refuses.
#include <mutex>
#include <vector>

#include "falvex/BarcodeFormats.h"
#include "sections/DW_DeblurModes.h"
#include "sections/LocBinDecodeFlag.h"

namespace veltrosan {
namespace kjq {

namespace {

// The default list of a zone of located class zoneClass at a deblur level.
void addDefaultModes(int zoneClass, int level, std::vector<DeblurModeStruct>& modes)
{
    const auto add = [&modes](DeblurMode mode) { modes.emplace_back(mode); };
    add(DM_BASED_ON_LOC_BIN);
    add(DM_THRESHOLD_BINARIZATION);
    if (zoneClass == LBF_PDF417) {
        if (level > 0)
            add(DM_DIRECT_BINARIZATION);
        if (level > 3)
            add(DM_SMOOTHING);
        if (level > 6)
            add(DM_GRAY_EQUALIZATION);
        if (level > 8) {
            add(DM_MORPHING);
            add(DM_DEEP_ANALYSIS);
        }
        return;
    }
    if (zoneClass & LBF_ONED)
        add(DM_THRESHOLD_BINARIZATION);
    if (level > 0)
        add(DM_DIRECT_BINARIZATION);
    if (level > 8)
        add(DM_DEEP_ANALYSIS);
    if (level > 3)
        add(DM_SMOOTHING);
    if (level > 6)
        add(DM_GRAY_EQUALIZATION);
    if (level > 8)
        add(DM_MORPHING);
}

// The default lists differ only by three kinds of zone and the five bands
// of levels the builder tells apart: each is made once, when a zone first
// needs it, not for every zone.
const std::vector<DeblurModeStruct>& defaultModes(int zoneClass, int level)
{
    constexpr int kKinds = 3;
    constexpr int kBands = 5;
    constexpr int kKindClasses[kKinds] = {LBF_PDF417, LBF_ONED, 0};
    // The lowest level of each band.
    constexpr int kBandLevels[kBands] = {0, 1, 4, 7, 9};
    static std::once_flag made[kKinds][kBands];
    static std::vector<DeblurModeStruct> lists[kKinds][kBands];
    const int kind = zoneClass == LBF_PDF417 ? 0 : (zoneClass & LBF_ONED) ? 1 : 2;
    int band = 0;
    while (band + 1 < kBands && level >= kBandLevels[band + 1])
        ++band;
    std::vector<DeblurModeStruct>& list = lists[kind][band];
    std::call_once(made[kind][band], [&] { addDefaultModes(kKindClasses[kind], kBandLevels[band], list); });
    return list;
}

}  // namespace

void DW_DeblurModes::InitDecodePrecess(int zoneClass, std::vector<DeblurModeStruct>& modes) const
{
    if (m_modes && !m_modes->empty())
        modes = *m_modes;
    else
        modes = defaultModes(zoneClass, m_deblurLevel);
}

void DW_DeblurModes::ModeList(std::vector<DeblurModeStruct>& modes) const
{
    modes = zoneModes();
}

const std::vector<DeblurModeStruct>& DW_DeblurModes::zoneModes() const
{
    const int flag = m_zone ? m_zone->GetBasedOnLocBinAndDeepAnalysisFlag() : LBDF_NONE;
    if (flag == LBDF_LOC_BIN_ONLY) {
        static const std::vector<DeblurModeStruct> kLocBinOnly{DeblurModeStruct(DM_BASED_ON_LOC_BIN)};
        return kLocBinOnly;
    }
    if (flag == LBDF_LOC_BIN_WITH_DEEP_ANALYSIS) {
        static const std::vector<DeblurModeStruct> kLocBinAndDeepAnalysis{DeblurModeStruct(DM_BASED_ON_LOC_BIN),
                                                                          DeblurModeStruct(DM_DEEP_ANALYSIS)};
        return kLocBinAndDeepAnalysis;
    }
    // The node's list is read, not copied: nodes are not changed while
    // zones decode.
    if (m_modes && !m_modes->empty())
        return *m_modes;
    return defaultModes(m_zone ? m_zone->formatContainer.locatedType : 0, m_deblurLevel);
}

bool DW_DeblurModes::ModeRunsOn(DeblurMode mode, int located, bool pendingThreshold, std::uint64_t formats)
{
    if (located == LBF_MAXICODE && mode != DM_DIRECT_BINARIZATION && mode != DM_THRESHOLD_BINARIZATION &&
        mode != DM_SMOOTHING)
        return false;
    if ((located & LBF_POSTALCODE) && mode == DM_DEEP_ANALYSIS)
        return false;
    return !(mode == DM_THRESHOLD_BINARIZATION && !pendingThreshold && (located & LBF_ONED) &&
             (formats & BF_PHARMACODE_ONE_TRACK));
}

}  // namespace kjq
}  // namespace veltrosan
