/*
 * Supplies the stub modules and the one settings text that the capture tests run on. A test picks
 * a template by name, and the template leads through its ROI entry to one barcode task whose stub
 * decides how the work behaves. The modules are chosen while a test file's statics are
 * initialised, before a fixture loads kTemplates.
 */
#pragma once

// The templates and module choice of the capture tests: every task is a
// stub barcode task whose name says what it does (see the product stub).

#include "binding/QVL_ProductModuleManager.h"

namespace capturetest {

// The chain ends at the first loader that refuses its name, so the later ones stay unset and the
// tests assert the result before anything else. The code parser's name has to be one that cannot
// be found, since the "parsing" template is expected to fail on it.
inline bool ChooseModules()
{
    veltrosan::zkr::QVL_ProductModuleManager& modules = veltrosan::zkr::QVL_ProductModuleManager::m_Instance;
    return modules.GetBarcodeLoader().SetSearchedModuleName("KitTestRouterBarcode") &&
           modules.GetTextLineLoader().SetSearchedModuleName("KitTestRouterTextLine") &&
           modules.GetDocumentLoader().SetSearchedModuleName("KitTestRouterDocument") &&
           modules.GetCodeParserLoader().SetSearchedModuleName("KitTestRouterNoCodeParser") &&
           modules.GetDirectoryFetcherLoader().SetSearchedModuleName("KitTestRouterDirectory");
}

// Has to equal the name given in ChooseModules, as the tests reach a stub's gate and call counts
// by it.
constexpr char kBarcodeModule[] = "KitTestRouterBarcode";
constexpr char kDirectoryModule[] = "KitTestRouterDirectory";

// Tests depend on these numbers: 200 ms of work overruns the 100 of "slow" but fits the 350 of
// "slowEnough", and "gated" needs at least three workers to hold three images at once.
constexpr char kTemplates[] = R"({
    "LumivexTemplates": [
        {"Name": "inline", "ImageROIProcessingNameArray": ["f"], "MaxParallelTasks": 0, "OutputOriginalImage": 1},
        {"Name": "pooled", "ImageROIProcessingNameArray": ["f"], "MaxParallelTasks": 4},
        {"Name": "slow", "ImageROIProcessingNameArray": ["s"], "MaxParallelTasks": 2, "Timeout": 100},
        {"Name": "slowEnough", "ImageROIProcessingNameArray": ["s"], "MaxParallelTasks": 0, "Timeout": 350},
        {"Name": "gated", "ImageROIProcessingNameArray": ["g"], "MaxParallelTasks": 4},
        {"Name": "spaced", "ImageROIProcessingNameArray": ["f"], "MaxParallelTasks": 0,
         "MinImageCaptureInterval": 50, "OutputOriginalImage": 1},
        {"Name": "parsing", "ImageROIProcessingNameArray": ["f"], "SemanticProcessingNameArray": ["sem"]},
        {"Name": "publishInline", "ImageROIProcessingNameArray": ["p"], "MaxParallelTasks": 0},
        {"Name": "publishPooled", "ImageROIProcessingNameArray": ["p"], "MaxParallelTasks": 2},
        {"Name": "directory", "ImageROIProcessingNameArray": ["f"], "ImageSource": "files"}],
    "ImageSourceOptions": [{"Name": "files", "Type": "IST_DIRECTORY_FETCHER", "DirectoryPath": "/in"}],
    "TargetROIDefOptions": [
        {"Name": "f", "TaskSettingNameArray": ["found"]},
        {"Name": "s", "TaskSettingNameArray": ["slow"]},
        {"Name": "g", "TaskSettingNameArray": ["gated"]},
        {"Name": "p", "TaskSettingNameArray": ["publish"]}],
    "BarcodeReaderTaskSettingOptions": [{"Name": "found"}, {"Name": "slow"}, {"Name": "gated"}, {"Name": "publish"}],
    "SemanticProcessingOptions": [{"Name": "sem", "TaskSettingNameArray": ["cp"]}],
    "CodeParserTaskSettingOptions": [{"Name": "cp"}]
})";

}  // namespace capturetest
