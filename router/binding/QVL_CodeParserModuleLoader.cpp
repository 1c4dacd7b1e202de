#include "QVL_CodeParserModuleLoader.h"

#include "QVL_ProductModuleManager.h"
#include "ostrune/ErrorCode.h"

namespace veltrosan {
namespace zkr {

using basic_structures::CQuadrilateral;
using basic_structures::QVLItemBase;

namespace {
// The code parser's exported shapes.
using CreateInstanceFunc = void* (*)();
using DestroyInstanceFunc = void (*)(void*);
using InitSettingsFunc = int (*)(void*, const char*, char*, int);
using ParseFunc = QVLItemBase* (*)(void*, const unsigned char*, int, const char*, int*);
using ParseForQVLFunc = void (*)(void*, int, const unsigned char* const*, const int*, const CQuadrilateral*,
                                 QVLItemBase**, const char*, int*);
}  // namespace

QVL_CodeParserModuleLoader::QVL_CodeParserModuleLoader(const char* moduleName)
    : QVLModuleLoaderCommon(moduleName), m_slots{}
{
}

void* QVL_CodeParserModuleLoader::CreateCodeParser()
{
    auto function = reinterpret_cast<CreateInstanceFunc>(Resolve(m_slots[kCreateInstance], "SJK_CreateInstance"));
    return function ? function() : nullptr;
}

void QVL_CodeParserModuleLoader::DestroyCodeParser(void* handle)
{
    auto function = reinterpret_cast<DestroyInstanceFunc>(Resolve(m_slots[kDestroyInstance], "SJK_DestroyInstance"));
    if (function)
        function(handle);
}

int QVL_CodeParserModuleLoader::SetCodeParserSettings(void* handle, const char* settingsText, char* buffer, int length)
{
    auto function = reinterpret_cast<InitSettingsFunc>(Resolve(m_slots[kInitSettings], "SJK_InitSettings"));
    return function ? function(handle, settingsText, buffer, length) : EC_OK;
}

QVLItemBase* QVL_CodeParserModuleLoader::ParseData(void* handle, const unsigned char* bytes, int length,
                                                   const char* taskSettingName, int* errorCode)
{
    auto function = reinterpret_cast<ParseFunc>(Resolve(m_slots[kParse], "SJK_Parse"));
    return function ? function(handle, bytes, length, taskSettingName, errorCode) : nullptr;
}

void QVL_CodeParserModuleLoader::ParseDataArray(void* handle, int count, const unsigned char* const* bytes,
                                                const int* lengths, const CQuadrilateral* locations,
                                                QVLItemBase** parsedItems, const char* taskSettingName,
                                                int* errorCode)
{
    auto function = reinterpret_cast<ParseForQVLFunc>(Resolve(m_slots[kParseForQVL], "SJK_ParseForQVL"));
    if (function)
        function(handle, count, bytes, lengths, locations, parsedItems, taskSettingName, errorCode);
}

basic_structures::ResultImpBase* QVL_CodeParserModuleLoader::CreateResult(
    ResultItemList& items, basic_structures::CCapturedResult* capturedResult)
{
    auto function =
        reinterpret_cast<productfunc::CreateResult>(Resolve(m_slots[kCreateParsedResult], "SJK_CreateParsedResult"));
    return function ? function(&items, capturedResult, CRIT_PARSED_RESULTS) : nullptr;
}

void DestroySJKUnitFunc(void* handle)
{
    QVL_ProductModuleManager::m_Instance.GetCodeParserLoader().DestroyCodeParser(handle);
}

}  // namespace zkr
}  // namespace veltrosan
