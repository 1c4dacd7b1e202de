// A product library's plain-C functions with plain behaviour: a template
// whose name contains "FailProduct" is refused, a task named "missing" has
// no setting, everything made carries the module's item kind. A task's name
// chooses what it does on a region:
//   "found..."   appends one region of the module's result kind;
//   "slow..."    takes 200 ms;
//   "nap..."     takes 1 ms (appending one region like "found");
//   "gated..."   waits until the test opens the gate;
//   "publish..." calls each intermediate-result receiver once;
//   "read:A,B@20,-" appends, in order, a region per listed item: a barcode
//                or text line with that text whose box has its top at the
//                given y (10 per place without one), or for "-" a region of
//                a kind that holds no element;
//   "slowread:..." takes 200 ms, then reads as "read:".
#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <thread>

#include "StubObjects.h"
#include "StubRegions.h"
#include "falvex/IntermediateResultReceiverVector.h"
#include "ostrune/VTSemaphore.h"
#include "ostrune/VTTaskOutput.h"

#define STUB_CONCAT2(a, b) a##_##b
#define STUB_CONCAT(a, b) STUB_CONCAT2(a, b)
#define STUB_NAME(function) STUB_CONCAT(STUB_PREFIX, function)
#define STUB_TEXT2(x) #x
#define STUB_TEXT(x) STUB_TEXT2(x)

using namespace routerstub;

namespace {
constexpr CapturedResultItemType kItemKind = static_cast<CapturedResultItemType>(STUB_ITEM_KIND);

RegionObjectElementType RegionKind()
{
    switch (kItemKind) {
    case CRIT_DECODED_BARCODES:
        return ROET_DECODED_BARCODE;
    case CRIT_RECOGNIZED_TEXT_LINES:
        return ROET_RECOGNIZED_TEXT_LINE;
    default:
        return ROET_DETECTED_QUAD;
    }
}

// The gate the "gated" tasks wait at, and how many have reached it.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    int started = 0;
};

Gate& TheGate()
{
    static Gate gate;
    return gate;
}

bool Named(const std::string& name, const char* prefix)
{
    return name.compare(0, std::strlen(prefix), prefix) == 0;
}

VTRef<VTRegionObject> FoundRegion(VTRef<VTSourceImageObject>& source, const std::string& item, int place)
{
    if (item == "-")
        return VTRef<VTRegionObject>(new VTRegionObject(
            source, kItemKind == CRIT_RECOGNIZED_TEXT_LINES ? ROET_LOCALIZED_TEXT_LINE : ROET_LOCALIZED_BARCODE));
    const size_t at = item.rfind('@');
    const std::string text = item.substr(0, at);
    const int y = at == std::string::npos ? 10 * place : std::atoi(item.c_str() + at + 1);
    switch (kItemKind) {
    case CRIT_DECODED_BARCODES:
        return VTRef<VTRegionObject>(new StubBarcodeRegion(source, text, y));
    case CRIT_RECOGNIZED_TEXT_LINES:
        return VTRef<VTRegionObject>(new StubTextLineRegion(source, text, y));
    default:
        return VTRef<VTRegionObject>(new VTRegionObject(source, RegionKind()));
    }
}

// Appends the regions a "read:" list names.
void Read(const std::string& list, const std::string& targetROIDefName, VTTaskOutput* output, VTSemaphore* semaphore)
{
    VTRef<VTSourceImageObject> source = output->GetTargetRegion()->GetSourceImageObject();
    size_t start = 0;
    for (int place = 0; start <= list.size(); ++place) {
        size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        VTRef<VTRegionObject> region = FoundRegion(source, list.substr(start, end - start), place);
        region->SetTargetROIDefName(targetROIDefName);
        output->AddTaskResult(VTRef<VTTaskOutputAtomResult>(new VTTaskOutputAtomResult(region)));
        semaphore->Produce();
        start = end + 1;
    }
}

class StubTask : public VT_TaskObjectBase {
public:
    int ExecuteTask(VTTaskOutput* output, VTSemaphore* semaphore) override
    {
        Record("ExecuteTask");
        if (Named(m_taskName, "nap"))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (Named(m_taskName, "slowread:"))
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const bool slowRead = Named(m_taskName, "slowread:");
        if ((slowRead || Named(m_taskName, "read:")) && output && output->GetTargetRegion()) {
            Read(m_taskName.substr(slowRead ? 9 : 5), m_targetROIDefName, output, semaphore);
            return 0;
        }
        if ((Named(m_taskName, "found") || Named(m_taskName, "nap")) && output && output->GetTargetRegion()) {
            VTRef<VTSourceImageObject> source = output->GetTargetRegion()->GetSourceImageObject();
            VTRef<VTRegionObject> region(new VTRegionObject(source, RegionKind()));
            region->SetTargetROIDefName(m_targetROIDefName);
            output->AddTaskResult(VTRef<VTTaskOutputAtomResult>(new VTTaskOutputAtomResult(region)));
            semaphore->Produce();
        } else if (Named(m_taskName, "slow")) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        } else if (Named(m_taskName, "gated")) {
            Gate& gate = TheGate();
            std::unique_lock<std::mutex> hold(gate.lock);
            ++gate.started;
            gate.changed.notify_all();
            gate.changed.wait(hold, [&gate] { return gate.open; });
        } else if (Named(m_taskName, "publish")) {
            auto* receivers = static_cast<IntermediateResultReceiverVector*>(GetContext());
            if (receivers) {
                std::shared_lock<std::shared_mutex> hold(receivers->lock);
                for (auto* receiver : receivers->receivers)
                    receiver->OnTaskResultsReceived(nullptr, nullptr);
            }
        }
        return 0;
    }
    int InitTaskSetting(void*, const std::string& targetROIDefName, const std::string& taskName) override
    {
        m_targetROIDefName = targetROIDefName;
        m_taskName = taskName;
        return 0;
    }
};
}  // namespace

// Opens (1) or closes (0) the gate; closing also forgets who came.
VT_EXTERN_C VT_API void KitTestRouterStub_SetGate(int open)
{
    Gate& gate = TheGate();
    std::lock_guard<std::mutex> hold(gate.lock);
    gate.open = open != 0;
    if (!gate.open)
        gate.started = 0;
    gate.changed.notify_all();
}

// Returns once count gated tasks have reached the gate.
VT_EXTERN_C VT_API void KitTestRouterStub_WaitAtGate(int count)
{
    Gate& gate = TheGate();
    std::unique_lock<std::mutex> hold(gate.lock);
    gate.changed.wait(hold, [&gate, count] { return gate.started >= count; });
}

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

VT_EXTERN_C VT_API QVLItemBase* STUB_NAME(STUB_ITEM)(VTRegionObject* region)
{
    Record("CreateResultItem");
    return new StubItem(kItemKind, ElementText(region));
}

VT_EXTERN_C VT_API ResultImpBase* STUB_NAME(STUB_RESULT)(zkr::ResultItemList* items, CCapturedResult* captured,
                                                           CapturedResultItemType kind)
{
    Record("CreateResult");
    return new StubResult(items, captured, kind);
}
#endif
