// The code parser's plain-C functions: a parser handle is a counter of the
// settings it was given. Every array parse is logged. The task setting's
// name chooses what it gives:
//   "fail..." error -10038 and nothing parsed;
//   "mrz..."  the non-empty inputs joined top to bottom (by their boxes) into
//             one item at position 0;
//   others    one item per non-empty input, with the input's text.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "StubObjects.h"
#include "ostrune/Quadrilateral.h"

using namespace routerstub;

namespace {
struct StubParser {
    int settingsGiven = 0;
};

std::vector<std::string>& ParseLog()
{
    static std::vector<std::string> log;
    return log;
}

bool Named(const char* name, const char* prefix)
{
    return name && std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

std::string TextOf(const unsigned char* bytes, int length)
{
    return bytes && length > 0 ? std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length))
                               : std::string();
}

// "task: text@top text@top", the inputs in the order given.
std::string Describe(int count, const unsigned char* const* bytes, const int* lengths, const CQuadrilateral* boxes,
                     const char* taskSettingName)
{
    std::string line = std::string(taskSettingName ? taskSettingName : "") + ":";
    for (int i = 0; i < count; ++i)
        line += " " + TextOf(bytes[i], lengths[i]) + "@" + (boxes ? std::to_string(boxes[i].points[0].y) : "?");
    return line;
}

QVLItemBase* JoinTopToBottom(int count, const unsigned char* const* bytes, const int* lengths,
                             const CQuadrilateral* boxes)
{
    std::vector<int> order;
    for (int i = 0; i < count; ++i) {
        if (!TextOf(bytes[i], lengths[i]).empty())
            order.push_back(i);
    }
    if (order.empty())
        return nullptr;
    if (boxes) {
        std::stable_sort(order.begin(), order.end(),
                         [boxes](int a, int b) { return boxes[a].points[0].y < boxes[b].points[0].y; });
    }
    std::string joined;
    for (int i : order)
        joined += TextOf(bytes[i], lengths[i]);
    return new StubItem(CRIT_PARSED_RESULTS, joined);
}
}  // namespace

// The array parses since the last call, one line each (see Describe),
// copied into buffer; the log is emptied.
VT_EXTERN_C VT_API void KitTestRouterStub_TakeParseLog(char* buffer, int length)
{
    std::string all;
    {
        std::lock_guard<std::mutex> hold(CallsLock());
        for (const std::string& line : ParseLog())
            all += line + "\n";
        ParseLog().clear();
    }
    QVLParameterBase::CopyStringToBuffer(all.c_str(), buffer, length);
}

VT_EXTERN_C VT_API void* SJK_CreateInstance()
{
    Record("SJK_CreateInstance");
    return new StubParser();
}

VT_EXTERN_C VT_API void SJK_DestroyInstance(void* handle)
{
    Record("SJK_DestroyInstance");
    delete static_cast<StubParser*>(handle);
}

VT_EXTERN_C VT_API int SJK_InitSettings(void* handle, const char*, char* buffer, int length)
{
    Record("SJK_InitSettings");
    if (!handle) {
        QVLParameterBase::CopyStringToBuffer(OQ_GetErrorString(EC_NULL_POINTER), buffer, length);
        return EC_NULL_POINTER;
    }
    ++static_cast<StubParser*>(handle)->settingsGiven;
    return EC_OK;
}

VT_EXTERN_C VT_API QVLItemBase* SJK_Parse(void*, const unsigned char* bytes, int length, const char*, int* errorCode)
{
    Record("SJK_Parse");
    if (errorCode)
        *errorCode = EC_OK;
    return bytes && length > 0 ? new StubItem(CRIT_PARSED_RESULTS) : nullptr;
}

VT_EXTERN_C VT_API void SJK_ParseForQVL(void*, int count, const unsigned char* const* bytes, const int* lengths,
                                        const CQuadrilateral* boxes, QVLItemBase** items, const char* taskSettingName,
                                        int* errorCode)
{
    Record("SJK_ParseForQVL");
    {
        std::lock_guard<std::mutex> hold(CallsLock());
        ParseLog().push_back(Describe(count, bytes, lengths, boxes, taskSettingName));
    }
    if (errorCode)
        *errorCode = Named(taskSettingName, "fail") ? EC_PARAMETER_VALUE_INVALID : EC_OK;
    if (Named(taskSettingName, "fail"))
        return;
    if (Named(taskSettingName, "mrz")) {
        if (count > 0)
            items[0] = JoinTopToBottom(count, bytes, lengths, boxes);
        return;
    }
    for (int i = 0; i < count; ++i) {
        const std::string text = TextOf(bytes[i], lengths[i]);
        items[i] = text.empty() ? nullptr : new StubItem(CRIT_PARSED_RESULTS, text);
    }
}

VT_EXTERN_C VT_API ResultImpBase* SJK_CreateParsedResult(zkr::ResultItemList* items, CCapturedResult* captured,
                                                         CapturedResultItemType kind)
{
    Record("SJK_CreateParsedResult");
    return new StubResult(items, captured, kind);
}
