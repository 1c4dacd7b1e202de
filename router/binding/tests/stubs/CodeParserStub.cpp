// The code parser's plain-C functions: a parser handle is a counter of the
// settings it was given; every non-empty input gives one parsed item.
#include "StubObjects.h"
#include "ostrune/Quadrilateral.h"

using namespace routerstub;

namespace {
struct StubParser {
    int settingsGiven = 0;
};
}  // namespace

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
                                        const CQuadrilateral*, QVLItemBase** items, const char*, int* errorCode)
{
    Record("SJK_ParseForQVL");
    for (int i = 0; i < count; ++i)
        items[i] = bytes[i] && lengths[i] > 0 ? new StubItem(CRIT_PARSED_RESULTS) : nullptr;
    if (errorCode)
        *errorCode = EC_OK;
}

VT_EXTERN_C VT_API ResultImpBase* SJK_CreateParsedResult(zkr::ResultItemList* items, CCapturedResult* captured,
                                                         CapturedResultItemType kind)
{
    Record("SJK_CreateParsedResult");
    return new StubResult(items, captured, kind);
}
