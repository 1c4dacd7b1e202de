#pragma once

#include "ProductModuleFunctions.h"
#include "QVLModuleLoaderCommon.h"

namespace veltrosan {
namespace zkr {

// One loader class for the three product libraries: each operation takes
// the exported function name, so one class serves every prefix. Once a
// lookup found no module the loader has failed for good: every later call
// answers at once with its missing value, without searching or logging.
class QVL_ProductModuleLoader : public QVLModuleLoaderCommon {
public:
    explicit QVL_ProductModuleLoader(const char* moduleName);

    bool isLoadFailed() const;

    // 0 without calling anything when the module or function is missing.
    int CreateParameters(const char* name, QVLParameterBase* settings, const char* templateName, char* buffer,
                         int length);
    // -10065 (also stored in errorCode) when the module or function is missing.
    int ReadTaskSetting(const char* name, QVLParameterBase* settings, VTTargetTaskSetting* taskSetting,
                        int& errorCode, void** productTaskSetting);
    VTRef<VT_TaskObjectBase> CreateProductTaskAlgEntity(const char* name);
    void CreateTargetRoiDefConditionFilter(const char* name, VTReferenceFilterBase* filter);
    basic_structures::QVLItemBase* CreateResultItem(const char* name, VTRegionObject* region);
    basic_structures::ResultImpBase* CreateResult(const char* name, ResultItemList& items,
                                                  basic_structures::CCapturedResult* capturedResult,
                                                  CapturedResultItemType type);

private:
    enum SlotIndex { kCreateParameters, kReadTaskSetting, kCreateTaskAlgEntity, kCreateConditionFilter,
                     kCreateResultItem, kCreateResult, kSlotCount };

    template <typename F>
    F Find(SlotIndex index, const char* name, bool logged);

    std::atomic<bool> m_resolutionTried;
    Slot m_slots[kSlotCount];
};

}  // namespace zkr
}  // namespace veltrosan
