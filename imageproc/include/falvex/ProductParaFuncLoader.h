#pragma once

#include <map>
#include <string>
#include <utility>

#include "ostrune/TaskType.h"
#include "ostrune/VTExport.h"
#include "ostrune/VTModuleLoaderBase.h"

namespace veltrosan {

class VT_QVLParameter;

// Finds each product library's simplified-task factory by module name on
// first use. A module that failed to load is never tried again.
//
// The maps are not locked: callers serialise CreateSimplifiedTask (the
// router does, under its settings lock).
class VT_API ProductParaFuncLoader : public VTModuleLoaderBase {
public:
    // (set, record part, error code, message buffer, buffer length): the
    // shape every product library exports.
    using SimplifiedTaskFactory = void* (*)(VT_QVLParameter* set, void* settingsPart, int* errorCode,
                                            char* errorMessage, int errorMessageLength);

    static ProductParaFuncLoader* GetInstance();

    // Module names "Strigon", "Quillet" and "Planwick".
    ProductParaFuncLoader();
    ~ProductParaFuncLoader() override;
    ProductParaFuncLoader(const ProductParaFuncLoader&) = delete;
    ProductParaFuncLoader& operator=(const ProductParaFuncLoader&) = delete;

    // A new product task setting (reference count 0) or null with errorCode
    // and its message set: -10065 "<module> Module was not found." for a
    // missing module or factory, -10038 for a kind without a product module.
    void* CreateSimplifiedTask(TaskType type, void* set, void* settingsPart, int& errorCode, char* errorMessage,
                               int errorMessageLength);

    // Test seam: loads the kind's factory from another module of the kit's
    // directories. Only takes effect before that kind's first load; false
    // for a kind without a module or an invalid module name.
    bool SetModuleName(TaskType type, const std::string& moduleName);

    static const char* TypeToStr(TaskType type);

private:
    std::map<TaskType, std::pair<void*, bool>> moduleHandles;
    std::map<TaskType, SimplifiedTaskFactory> factoryFunctions;
    std::map<TaskType, std::string> m_moduleNames;
};

}  // namespace veltrosan
