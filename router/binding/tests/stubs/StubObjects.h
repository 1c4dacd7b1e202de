#pragma once

// Objects and call records shared by the test-only stub modules.

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "binding/ProductModuleFunctions.h"
#include "ostrune/ErrorCode.h"
#include "ostrune/VTExport.h"

namespace routerstub {

using namespace veltrosan;
using namespace veltrosan::basic_structures;

// Internal linkage: every stub module keeps its own records.
namespace {

// How often each exported function of this module was called.
std::map<std::string, int>& Calls()
{
    static std::map<std::string, int> calls;
    return calls;
}

std::mutex& CallsLock()
{
    static std::mutex lock;
    return lock;
}

void Record(const char* function)
{
    std::lock_guard<std::mutex> hold(CallsLock());
    ++Calls()[function];
}

}  // namespace

class StubItem : public CCapturedResultItem, public QVLItemBase {
public:
    // text: what the item was made from, for the tests to read back.
    explicit StubItem(CapturedResultItemType kind, std::string text = std::string())
        : m_kind(kind), m_text(std::move(text))
    {
        SetCCapturedResultItemPtr(this);
    }
    CapturedResultItemType GetType() const override { return m_kind; }
    const CCapturedResultItem* GetReferenceItem() const override
    {
        QVLItemBase* reference = GetReferenceQVLItem();
        return reference ? reference->GetCCapturedResultItemPtr() : nullptr;
    }

    const std::string& Text() const { return m_text; }

private:
    CapturedResultItemType m_kind;
    std::string m_text;
};

class StubResult : public ResultImpBase {
public:
    StubResult(zkr::ResultItemList* items, CCapturedResult* captured, CapturedResultItemType kind)
        : ResultImpBase(captured ? captured->GetOriginalImageHashId() : nullptr,
                        captured ? captured->GetOriginalImageTag() : nullptr),
          m_kind(kind)
    {
        // The public face handed to filters and receivers is the object.
        SetCProductResultPtr(static_cast<ResultImpBase*>(this));
        if (items) {
            for (auto& item : *items)
                AddResultItem(item);
        }
    }
    CapturedResultItemType GetKind() const { return m_kind; }

private:
    CapturedResultItemType m_kind;
};

}  // namespace routerstub

// How often function was called in this module.
VT_EXTERN_C VT_API int KitTestRouterStub_CallCount(const char* function)
{
    std::lock_guard<std::mutex> hold(routerstub::CallsLock());
    auto found = routerstub::Calls().find(function ? function : "");
    return found == routerstub::Calls().end() ? 0 : found->second;
}

// The text of an item this module made.
VT_EXTERN_C VT_API const char* KitTestRouterStub_ItemText(const veltrosan::basic_structures::CCapturedResultItem* item)
{
    return item ? static_cast<const routerstub::StubItem*>(item)->Text().c_str() : "";
}
