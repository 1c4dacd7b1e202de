// A product library's plain-C functions with plain behaviour: a template
// whose name contains "FailProduct" is refused, a task named "missing" has
// no setting, everything made carries the module's item kind.
#include <cstring>

#include "StubObjects.h"

#define STUB_CONCAT2(a, b) a##_##b
#define STUB_CONCAT(a, b) STUB_CONCAT2(a, b)
#define STUB_NAME(function) STUB_CONCAT(STUB_PREFIX, function)
#define STUB_TEXT2(x) #x
#define STUB_TEXT(x) STUB_TEXT2(x)

using namespace routerstub;

namespace {
constexpr CapturedResultItemType kItemKind = static_cast<CapturedResultItemType>(STUB_ITEM_KIND);

class StubTask : public VT_TaskObjectBase {
public:
    int ExecuteTask(VTTaskOutput*, VTSemaphore*) override { return 0; }
    int InitTaskSetting(void*, const std::string& targetROIDefName, const std::string& taskName) override
    {
        m_targetROIDefName = targetROIDefName;
        m_taskName = taskName;
        return 0;
    }
};
}  // namespace

VT_EXTERN_C VT_API int STUB_NAME(CreateParameters)(QVLParameterBase*, const char* templateName, char* buffer,
                                                    int length)
{
    Record("CreateParameters");
    if (templateName && std::strstr(templateName, "FailProduct")) {
        QVLParameterBase::CopyStringToBuffer(STUB_TEXT(STUB_PREFIX) " refused the template", buffer, length);
        return EC_PARAMETER_VALUE_INVALID;
    }
    return EC_OK;
}

#ifndef STUB_PARTIAL
VT_EXTERN_C VT_API int STUB_NAME(ReadTaskSetting)(QVLParameterBase*, VTTargetTaskSetting* taskSetting, int* errorCode,
                                                   void** productTaskSetting)
{
    Record("ReadTaskSetting");
    const bool missing = !taskSetting || taskSetting->GetTaskName() == "missing";
    *errorCode = missing ? EC_PARAMETER_VALUE_INVALID : EC_OK;
    *productTaskSetting = missing ? nullptr : taskSetting;
    return *errorCode;
}

VT_EXTERN_C VT_API VT_TaskObjectBase* STUB_NAME(CreateTaskAlgEntity)()
{
    Record("CreateTaskAlgEntity");
    return new StubTask();
}

VT_EXTERN_C VT_API void STUB_NAME(CreateTargetRoiDefConditionFilter)(VTReferenceFilterBase* filter)
{
    if (filter)
        Record("CreateTargetRoiDefConditionFilter");
}

VT_EXTERN_C VT_API QVLItemBase* STUB_NAME(STUB_ITEM)(VTRegionObject*)
{
    Record("CreateResultItem");
    return new StubItem(kItemKind);
}

VT_EXTERN_C VT_API ResultImpBase* STUB_NAME(STUB_RESULT)(zkr::ResultItemList* items, CCapturedResult* captured,
                                                           CapturedResultItemType kind)
{
    Record("CreateResult");
    return new StubResult(items, captured, kind);
}
#endif
