/*
 * Creates simplified text, barcode and table tasks through factory functions that are looked up by
 * name in each product's module at first use. A constant table ties a task type to its factory and
 * default module; the constructor copies the module names into maps, where SetModuleName can
 * replace one until that module has been tried. CreateSimplifiedTask loads the module, remembers
 * the factory or the failure, and forwards the call.
 */
#include "falvex/ProductParaFuncLoader.h"

#include <type_traits>

#include "falvex/VT_QVLParameter.h"
#include "ostrune/ErrorCode.h"
#include "ostrune/QVLParameterBase.h"
#include "strigon/StrigonExports.h"

namespace veltrosan {

// The looked-up address is cast to this type without a check, so the compiler compares the
// signature here. Only the barcode factory is compared, yet all three are called through the same
// type.
static_assert(std::is_same<ProductParaFuncLoader::SimplifiedTaskFactory, decltype(&KJQ_CreateSimplifiedTask)>::value,
              "the loader calls the barcode library's factory by its exported shape");

namespace {

struct ProductModule {
    TaskType type;
    const char* factoryName;
    const char* moduleName;
};

// A type without a row, such as TT_CODEPARSER, can be neither renamed nor created.
constexpr ProductModule kProductModules[] = {
    {TT_TEXT, "LVZ_CreateSimplifiedTask", "Quillet"},
    {TT_BARCODE, "KJQ_CreateSimplifiedTask", "Strigon"},
    {TT_TABLE, "PGZ_CreateSimplifiedTask", "Planwick"},
};

const ProductModule* findProduct(TaskType type)
{
    for (const ProductModule& product : kProductModules) {
        if (product.type == type)
            return &product;
    }
    return nullptr;
}

// Returns null as its result so that a caller can report and leave in one statement.
void* fail(int code, const std::string& text, int& errorCode, char* errorMessage, int errorMessageLength)
{
    errorCode = code;
    QVLParameterBase::CopyStringToBuffer(text, errorMessage, errorMessageLength);
    return nullptr;
}

}  // namespace

ProductParaFuncLoader* ProductParaFuncLoader::GetInstance()
{
    static ProductParaFuncLoader instance;
    return &instance;
}

ProductParaFuncLoader::ProductParaFuncLoader()
{
    for (const ProductModule& product : kProductModules) {
        // The pair holds the module's handle and whether loading it has been tried.
        moduleHandles[product.type] = {nullptr, false};
        m_moduleNames[product.type] = product.moduleName;
    }
}

// Modules stay loaded: objects they created may outlive the loader.
ProductParaFuncLoader::~ProductParaFuncLoader() = default;

const char* ProductParaFuncLoader::TypeToStr(TaskType type)
{
    // Without a default label a compiler can warn when a new task type lacks a name here.
    // TT_UNKNOWN and values outside the enum reach the last return.
    switch (type) {
    case TT_TEXT:
        return "TT_TEXT";
    case TT_BARCODE:
        return "TT_BARCODE";
    case TT_TABLE:
        return "TT_TABLE";
    case TT_CODEPARSER:
        return "TT_CODEPARSER";
    case TT_UNKNOWN:
        break;
    }
    return "TT_UNKNOWN";
}

bool ProductParaFuncLoader::SetModuleName(TaskType type, const std::string& moduleName)
{
    auto entry = moduleHandles.find(type);
    // After the first try the handle and factory are cached, so a new name would no longer match
    // what is in use.
    if (entry == moduleHandles.end() || entry->second.second || !IsValidModuleName(moduleName))
        return false;
    m_moduleNames[type] = moduleName;
    return true;
}

void* ProductParaFuncLoader::CreateSimplifiedTask(TaskType type, void* set, void* settingsPart, int& errorCode,
                                                  char* errorMessage, int errorMessageLength)
{
    auto entry = moduleHandles.find(type);
    const ProductModule* product = findProduct(type);
    if (entry == moduleHandles.end() || !product)
        return fail(EC_PARAMETER_VALUE_INVALID,
                    std::string("CreateSimplifiedTask failed. TaskType: ") + TypeToStr(type), errorCode,
                    errorMessage, errorMessageLength);

    const std::string& moduleName = m_moduleNames[type];
    const std::string notFound = moduleName + " Module was not found.";
    // A reference into the map, so the handle and the flag set below are kept for the next call.
    std::pair<void*, bool>& module = entry->second;
    // A module that failed once is not searched for again.
    if (!module.first && module.second)
        return fail(EC_MODULE_NOT_FOUND, notFound, errorCode, errorMessage, errorMessageLength);

    auto factory = factoryFunctions.find(type);
    if (factory == factoryFunctions.end()) {
        void* symbol = VeltricLoadDllFunc(module.first, moduleName.c_str(), product->factoryName, 0, false, "Ostrune");
        // A null symbol is stored as well: later calls then report the missing factory without
        // another lookup.
        factory = factoryFunctions.emplace(type, reinterpret_cast<SimplifiedTaskFactory>(symbol)).first;
        module.second = true;
        if (!module.first)
            return fail(EC_MODULE_NOT_FOUND, notFound, errorCode, errorMessage, errorMessageLength);
    }
    if (!factory->second)
        return fail(EC_MODULE_NOT_FOUND, std::string(product->factoryName) + " was not found in " + moduleName + ".",
                    errorCode, errorMessage, errorMessageLength);
    // The cast from void* adjusts nothing, so set must have been passed as a VT_QVLParameter
    // pointer, not as a pointer to its base.
    return factory->second(static_cast<VT_QVLParameter*>(set), settingsPart, &errorCode, errorMessage,
                           errorMessageLength);
}

}  // namespace veltrosan
