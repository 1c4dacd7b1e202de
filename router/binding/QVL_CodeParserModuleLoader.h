#pragma once

#include "ProductModuleFunctions.h"
#include "QVLModuleLoaderCommon.h"
#include "ostrune/Quadrilateral.h"

namespace veltrosan {
namespace zkr {

// The code parser's SJK_ functions. Parser handles are opaque; parsed items
// come with no reference. Missing functions give null or 0.
class QVL_CodeParserModuleLoader : public QVLModuleLoaderCommon {
public:
    explicit QVL_CodeParserModuleLoader(const char* moduleName);

    void* CreateCodeParser();
    void DestroyCodeParser(void* handle);
    int SetCodeParserSettings(void* handle, const char* settingsText, char* buffer, int length);
    basic_structures::QVLItemBase* ParseData(void* handle, const unsigned char* bytes, int length,
                                             const char* taskSettingName, int* errorCode);
    // Fills parsedItems[i] (count entries, null on entry) with the item
    // parsed from input i, or leaves it null; nothing is filled when the
    // function is missing.
    void ParseDataArray(void* handle, int count, const unsigned char* const* bytes, const int* lengths,
                        const basic_structures::CQuadrilateral* locations, basic_structures::QVLItemBase** parsedItems,
                        const char* taskSettingName, int* errorCode);
    basic_structures::ResultImpBase* CreateResult(ResultItemList& items,
                                                  basic_structures::CCapturedResult* capturedResult);

private:
    enum SlotIndex { kCreateInstance, kDestroyInstance, kInitSettings, kParse, kParseForQVL, kCreateParsedResult,
                     kSlotCount };

    Slot m_slots[kSlotCount];
};

// The destroy function the router hands to every code-parsing task object.
void DestroySJKUnitFunc(void* handle);

}  // namespace zkr
}  // namespace veltrosan
