/*
 * Gives a localization mode its integer arguments, its JSON form and its label in the text form.
 * The init method adds readers for the five arguments to the base's reader for "Mode", and
 * GenerateJson adds the same five to the base's object. ModeLabel is the hook the base's ToString
 * calls before it appends the library texts. A new argument needs its key, its member pointer and
 * both its bounds in init, and a line in GenerateJson.
 */
#include "api/LocalizationModeStruct.h"

#include <climits>
#include <vector>

namespace veltrosan {

LocalizationModeStruct::LocalizationModeStruct(LocalizationMode mode, int scanStride, int scanDirection,
                                               int moduleSize)
    : KJQ_ModeRecord(mode, kjqtables::kLocalizationModes),
      scanStride(scanStride),
      scanDirection(scanDirection),
      moduleSize(moduleSize)
{
}

void LocalizationModeStruct::init()
{
    KJQ_ModeRecord::init();
    // The three lists and the member pointers below match by position: ScanDirection stands second
    // in each, so its bounds are 0 and 2.
    static const std::vector<std::string> keys = {"ScanStride", "ScanDirection", "ModuleSize", "ConfidenceThreshold",
                                                  "IsOneDStacked"};
    static const std::vector<int> minimums = {0, 0, 0, 0, 0};
    static const std::vector<int> maximums = {INT_MAX, 2, INT_MAX, 100, 1};
    InitIntMembers(keys, {&scanStride, &scanDirection, &moduleSize, &confidenceThreshold, &isOneDStacked}, minimums,
                   maximums);
}

Json::Value LocalizationModeStruct::GenerateJson(bool flag) const
{
    Json::Value out = KJQ_ModeRecord::GenerateJson(flag);
    out["ScanStride"] = scanStride;
    out["ScanDirection"] = scanDirection;
    out["ConfidenceThreshold"] = confidenceThreshold;
    out["IsOneDStacked"] = isOneDStacked;
    out["ModuleSize"] = moduleSize;
    return out;
}

std::string LocalizationModeStruct::ModeLabel() const
{
    // Skipping runs nothing, so it names no node; the patch-code mode has
    // no template name but its own nodes.
    if (mode == LM_SKIP)
        return std::string();
    if (mode == LM_PATCH_CODE)
        return "[LM_PATCH_CODE]";
    return KJQ_ModeRecord::ModeLabel();
}

}  // namespace veltrosan
