#include "api/DeformationResistingModeStruct.h"

#include <vector>

namespace veltrosan {

DeformationResistingModeStruct::DeformationResistingModeStruct()
    : KJQ_ModeRecord(DRM_GENERAL, kjqtables::kDeformationResistingModes),
      level(kDefaultLevel),
      grayscaleEnhancementMode(GEM_GENERAL, -1, -1, -1, -1, -1),
      binarizationMode(BM_LOCAL_BLOCK, 0, 0, 0, -1, 10, -1, VTLX_MO_CLOSE, VTLX_MS_RECTANGLE, -1, -1)
{
}

DeformationResistingModeStruct::DeformationResistingModeStruct(DeformationResistingMode mode, int level)
    : KJQ_ModeRecord(mode, kjqtables::kDeformationResistingModes), level(mode == DRM_GENERAL ? level : kDefaultLevel)
{
}

void DeformationResistingModeStruct::init()
{
    KJQ_ModeRecord::init();
    static const std::vector<std::string> keys = {"Level"};
    static const std::vector<int> minimums = {1};
    static const std::vector<int> maximums = {9};
    InitIntMembers(keys, {&level}, minimums, maximums);
    RegisterReader("GrayscaleEnhancementMode", [this](const Json::Value& object, std::string& errorText) {
        return grayscaleEnhancementMode.ReadJson(object["GrayscaleEnhancementMode"], errorText);
    });
    RegisterReader("BinarizationMode", [this](const Json::Value& object, std::string& errorText) {
        return binarizationMode.ReadJson(object["BinarizationMode"], errorText);
    });
}

Json::Value DeformationResistingModeStruct::GenerateJson(bool flag) const
{
    Json::Value out = KJQ_ModeRecord::GenerateJson(flag);
    out["GrayscaleEnhancementMode"] = grayscaleEnhancementMode.GenerateJson(flag);
    out["BinarizationMode"] = binarizationMode.GenerateJson(flag);
    out["Level"] = level;
    return out;
}

}  // namespace veltrosan
