#include "QVL_ProductModuleLoader.h"

#include <type_traits>

#include "ostrune/ErrorCode.h"
#include "ostrune/VTLog.h"
#include "strigon/StrigonExports.h"

namespace veltrosan {
namespace zkr {

// The barcode library's exports must keep the shapes the router calls them by.
static_assert(std::is_same<productfunc::CreateTaskAlgEntity, decltype(&KJQ_CreateTaskAlgEntity)>::value, "");
static_assert(std::is_same<productfunc::CreateResultItem, decltype(&KJQ_CreateBarcodeResultItem)>::value, "");
static_assert(std::is_same<productfunc::CreateResult, decltype(&KJQ_CreateDecodedBarcodesResult)>::value, "");

namespace {

void logLoading(const char* format, const char* name)
{
    if (VTLog::m_instance.AllowLogging(9, kLogModeText))
        VTLog::m_instance.WriteTextLog(9, format, name);
}

}  // namespace

QVL_ProductModuleLoader::QVL_ProductModuleLoader(const char* moduleName)
    : QVLModuleLoaderCommon(moduleName), m_resolutionTried(false), m_slots{}
{
}

bool QVL_ProductModuleLoader::isLoadFailed() const
{
    return m_resolutionTried.load() && !IsLoaded();
}

template <typename F>
F QVL_ProductModuleLoader::Find(SlotIndex index, const char* name, bool logged)
{
    if (isLoadFailed())
        return nullptr;
    void* function = m_slots[index].load(std::memory_order_acquire);
    if (!function && name) {
        if (logged)
            logLoading("%s Function Loading!", name);
        function = Resolve(m_slots[index], name);
        m_resolutionTried = true;
        if (logged)
            logLoading(function ? "%s Function Load Success!" : "%s Function Load Fail!", name);
    }
    return reinterpret_cast<F>(function);
}

int QVL_ProductModuleLoader::CreateParameters(const char* name, QVLParameterBase* settings, const char* templateName,
                                              char* buffer, int length)
{
    auto function = Find<productfunc::CreateParameters>(kCreateParameters, name, true);
    return function ? function(settings, templateName, buffer, length) : EC_OK;
}

int QVL_ProductModuleLoader::ReadTaskSetting(const char* name, QVLParameterBase* settings,
                                             VTTargetTaskSetting* taskSetting, int& errorCode,
                                             void** productTaskSetting)
{
    auto function = Find<productfunc::ReadTaskSetting>(kReadTaskSetting, name, true);
    if (!function) {
        errorCode = EC_MODULE_NOT_FOUND;
        return EC_MODULE_NOT_FOUND;
    }
    return function(settings, taskSetting, &errorCode, productTaskSetting);
}

VTRef<VT_TaskObjectBase> QVL_ProductModuleLoader::CreateProductTaskAlgEntity(const char* name)
{
    auto function = Find<productfunc::CreateTaskAlgEntity>(kCreateTaskAlgEntity, name, true);
    return function ? VTRef<VT_TaskObjectBase>(function()) : VTRef<VT_TaskObjectBase>();
}

void QVL_ProductModuleLoader::CreateTargetRoiDefConditionFilter(const char* name, VTReferenceFilterBase* filter)
{
    auto function = Find<productfunc::CreateTargetRoiDefConditionFilter>(kCreateConditionFilter, name, false);
    if (function)
        function(filter);
}

basic_structures::QVLItemBase* QVL_ProductModuleLoader::CreateResultItem(const char* name, VTRegionObject* region)
{
    auto function = Find<productfunc::CreateResultItem>(kCreateResultItem, name, true);
    return function ? function(region) : nullptr;
}

basic_structures::ResultImpBase* QVL_ProductModuleLoader::CreateResult(const char* name, ResultItemList& items,
                                                                       basic_structures::CCapturedResult* capturedResult,
                                                                       CapturedResultItemType type)
{
    auto function = Find<productfunc::CreateResult>(kCreateResult, name, true);
    return function ? function(&items, capturedResult, type) : nullptr;
}

}  // namespace zkr
}  // namespace veltrosan
