#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "binding/QVL_ProductModuleLoader.h"
#include "binding/QVL_ProductModuleManager.h"
#include "ostrune/ErrorCode.h"
#include "ostrune/VTLog.h"
#include "stubs/StubAccess.h"
#include "../../../imageproc/testsupport/TempDir.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::zkr;
using basic_structures::QVLItemBase;
using basic_structures::ResultImpBase;

// A module name unique to this process, for files a test writes itself.
std::string UniqueModuleName(const char* stem)
{
    return std::string(stem) + std::to_string(getpid());
}

void CopyFile(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
}

// Level-9 text log into a fresh directory for the test's span.
class LogCapture {
public:
    LogCapture() { VTLog::m_instance.InitLogFromSetting(kLogModeText, 9, m_dir.path().c_str()); }
    ~LogCapture() { VTLog::m_instance.InitLogFromSetting(0, 0, ""); }
    int CountLines(const std::string& text) const
    {
        std::ifstream file(m_dir.File("Strigon.log"));
        int count = 0;
        for (std::string line; std::getline(file, line);)
            count += line.find(text) != std::string::npos;
        return count;
    }

private:
    testsupport::TempDir m_dir{"routerlog"};
};

struct ProductCase {
    const char* stubModule;
    const char* prefix;
    const char* itemFunction;
    const char* resultFunction;
    CapturedResultItemType kind;
};

const ProductCase kProducts[] = {
    {"KitTestRouterBarcode", "KJQ_", "KJQ_CreateBarcodeResultItem", "KJQ_CreateDecodedBarcodesResult",
     CRIT_DECODED_BARCODES},
    {"KitTestRouterTextLine", "LVZ_", "LVZ_CreateTextLineResultItem", "LVZ_CreateRecognizedTextLinesResult",
     CRIT_RECOGNIZED_TEXT_LINES},
    {"KitTestRouterDocument", "PGZ_", "PGZ_CreatePGZResultItem", "PGZ_CreatePGZResult", CRIT_DETECTED_QUADS},
};

std::string Name(const ProductCase& product, const char* function)
{
    return std::string(product.prefix) + function;
}

TEST(ProductModuleLoader, AbsentModuleFailsOnceWithItsMessageAndIsNeverSearchedAgain)
{
    const std::string late = UniqueModuleName("KitTestRouterLate");
    QVL_ProductModuleLoader loader("Strigon");
    ASSERT_TRUE(loader.SetSearchedModuleName(late));
    EXPECT_FALSE(loader.isLoadFailed());  // nothing tried yet

    LogCapture log;
    int errorCode = 0;
    void* setting = &errorCode;
    EXPECT_EQ(EC_MODULE_NOT_FOUND, loader.ReadTaskSetting("KJQ_ReadTaskSetting", nullptr, nullptr, errorCode, &setting));
    EXPECT_EQ(EC_MODULE_NOT_FOUND, errorCode);
    EXPECT_TRUE(loader.isLoadFailed());
    EXPECT_EQ("Strigon Module was not found.", loader.GetNotFoundMessage());
    EXPECT_EQ(1, loader.GetLookupCount());
    EXPECT_EQ(1, log.CountLines("KJQ_ReadTaskSetting Function Loading!"));
    EXPECT_EQ(1, log.CountLines("KJQ_ReadTaskSetting Function Load Fail!"));

    // The module appears afterwards: the failed loader does not look again.
    const std::string path = routerstub::ModulePath(late);
    CopyFile(routerstub::ModulePath("KitTestRouterBarcode"), path);
    errorCode = 0;
    EXPECT_EQ(EC_MODULE_NOT_FOUND, loader.ReadTaskSetting("KJQ_ReadTaskSetting", nullptr, nullptr, errorCode, &setting));
    EXPECT_EQ(EC_MODULE_NOT_FOUND, errorCode);
    EXPECT_EQ(EC_OK, loader.CreateParameters("KJQ_CreateParameters", nullptr, "FailProduct", nullptr, 0));
    EXPECT_FALSE(loader.CreateProductTaskAlgEntity("KJQ_CreateTaskAlgEntity"));
    loader.CreateTargetRoiDefConditionFilter("KJQ_CreateTargetRoiDefConditionFilter", nullptr);
    EXPECT_EQ(nullptr, loader.CreateResultItem("KJQ_CreateBarcodeResultItem", nullptr));
    ResultItemList items;
    EXPECT_EQ(nullptr, loader.CreateResult("KJQ_CreateDecodedBarcodesResult", items, nullptr, CRIT_DECODED_BARCODES));
    EXPECT_EQ(1, loader.GetLookupCount());
    EXPECT_EQ(1, log.CountLines("Function Loading!"));

    // A loader that has not failed finds the file.
    QVL_ProductModuleLoader fresh("Strigon");
    ASSERT_TRUE(fresh.SetSearchedModuleName(late));
    errorCode = -1;
    VTTargetTaskSetting task("bt", TT_BARCODE);
    EXPECT_EQ(EC_OK, fresh.ReadTaskSetting("KJQ_ReadTaskSetting", nullptr, &task, errorCode, &setting));
    EXPECT_FALSE(fresh.isLoadFailed());
    std::remove(path.c_str());
}

void PrintTo(const ProductCase& c, std::ostream* os) { *os << c.stubModule; }

class EveryProduct : public ::testing::TestWithParam<ProductCase> {};

TEST_P(EveryProduct, EachSlotResolvesOnceAndForwards)
{
    const ProductCase& product = GetParam();
    QVL_ProductModuleLoader loader("Product");
    ASSERT_TRUE(loader.SetSearchedModuleName(product.stubModule));
    const int entitiesBefore = std::max(0, routerstub::CallCount(product.stubModule, "CreateTaskAlgEntity"));
    VTTargetTaskSetting task("t", TT_BARCODE);
    VTTargetTaskSetting missing("missing", TT_BARCODE);
    for (int round = 0; round < 2; ++round) {
        char buffer[64] = "untouched";
        EXPECT_EQ(EC_OK, loader.CreateParameters(Name(product, "CreateParameters").c_str(), nullptr, "t", buffer,
                                                 sizeof(buffer)));
        EXPECT_STREQ("untouched", buffer);
        EXPECT_EQ(EC_PARAMETER_VALUE_INVALID,
                  loader.CreateParameters(Name(product, "CreateParameters").c_str(), nullptr, "FailProduct", buffer,
                                          sizeof(buffer)));
        EXPECT_EQ(std::string(product.prefix, 3) + " refused the template", buffer);

        int errorCode = 1;
        void* setting = nullptr;
        EXPECT_EQ(EC_OK, loader.ReadTaskSetting(Name(product, "ReadTaskSetting").c_str(), nullptr, &task, errorCode,
                                                &setting));
        EXPECT_EQ(EC_OK, errorCode);
        EXPECT_EQ(&task, setting);
        EXPECT_EQ(EC_PARAMETER_VALUE_INVALID, loader.ReadTaskSetting(Name(product, "ReadTaskSetting").c_str(), nullptr,
                                                                     &missing, errorCode, &setting));
        EXPECT_EQ(nullptr, setting);

        VTRef<VT_TaskObjectBase> entity = loader.CreateProductTaskAlgEntity(Name(product, "CreateTaskAlgEntity").c_str());
        ASSERT_TRUE(entity);
        EXPECT_EQ(1, entity->GetReferenceCount());

        loader.CreateTargetRoiDefConditionFilter(Name(product, "CreateTargetRoiDefConditionFilter").c_str(), nullptr);

        VTRef<QVLItemBase> item(loader.CreateResultItem(product.itemFunction, nullptr));
        ASSERT_TRUE(item);
        EXPECT_EQ(product.kind, item->GetType());
        ResultItemList items{item, item};
        VTRef<ResultImpBase> result(loader.CreateResult(product.resultFunction, items, nullptr, product.kind));
        ASSERT_TRUE(result);
        EXPECT_EQ(2, result->GetResultItemsCount());
        EXPECT_EQ(5, item->GetReferenceCount());  // ours, the list, the result
    }
    EXPECT_EQ(6, loader.GetLookupCount());
    EXPECT_EQ(entitiesBefore + 2, routerstub::CallCount(product.stubModule, "CreateTaskAlgEntity"));
    EXPECT_EQ(0, routerstub::CallCount(product.stubModule, "CreateTargetRoiDefConditionFilter"));  // null filter
}

INSTANTIATE_TEST_SUITE_P(Products, EveryProduct, ::testing::ValuesIn(kProducts),
                         [](const ::testing::TestParamInfo<ProductCase>& info) {
                             return std::string(info.param.prefix, 3);
                         });

TEST(ProductModuleLoader, MissingFunctionOfALoadedModuleIsLookedUpAgain)
{
    const int readsBefore = std::max(0, routerstub::CallCount("KitTestRouterPartial", "CreateParameters"));
    QVL_ProductModuleLoader loader("Strigon");
    ASSERT_TRUE(loader.SetSearchedModuleName("KitTestRouterPartial"));
    EXPECT_EQ(EC_OK, loader.CreateParameters("KJQ_CreateParameters", nullptr, "t", nullptr, 0));
    for (int call = 1; call <= 3; ++call) {
        int errorCode = 0;
        void* setting = nullptr;
        EXPECT_EQ(EC_MODULE_NOT_FOUND,
                  loader.ReadTaskSetting("KJQ_ReadTaskSetting", nullptr, nullptr, errorCode, &setting));
        EXPECT_EQ(EC_MODULE_NOT_FOUND, errorCode);
        EXPECT_EQ(1 + call, loader.GetLookupCount());
    }
    EXPECT_FALSE(loader.isLoadFailed());  // the module is there
    EXPECT_EQ(readsBefore + 1, routerstub::CallCount("KitTestRouterPartial", "CreateParameters"));
}

TEST(ProductModuleLoader, ConcurrentFirstCallsAllGetTheFunction)
{
    QVL_ProductModuleLoader loader("Quillet");
    ASSERT_TRUE(loader.SetSearchedModuleName("KitTestRouterTextLine"));
    std::atomic<int> found{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            VTTargetTaskSetting task("t", TT_TEXT);
            int errorCode = 1;
            void* setting = nullptr;
            if (loader.ReadTaskSetting("LVZ_ReadTaskSetting", nullptr, &task, errorCode, &setting) == EC_OK &&
                setting == &task)
                ++found;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(8, found.load());
    EXPECT_TRUE(loader.IsLoaded());
    EXPECT_GE(loader.GetLookupCount(), 1);
    EXPECT_LE(loader.GetLookupCount(), 8);
}

TEST(ProductModuleManager, BindsTheKitModulesByTheirNames)
{
    QVL_ProductModuleManager& manager = QVL_ProductModuleManager::m_Instance;
    EXPECT_EQ("Planwick", manager.GetDocumentLoader().GetModuleName());
    EXPECT_EQ("Quillet", manager.GetTextLineLoader().GetModuleName());
    EXPECT_EQ("Strigon", manager.GetBarcodeLoader().GetModuleName());
    EXPECT_EQ("Grellow", manager.GetDirectoryFetcherLoader().GetModuleName());
    EXPECT_EQ("Vornex", manager.GetCodeParserLoader().GetModuleName());
    EXPECT_EQ("Falvex", manager.GetImageProcessLoader().GetModuleName());
    EXPECT_EQ("Vornex Module was not found.", manager.GetCodeParserLoader().GetNotFoundMessage());
    // Nothing is loaded before an operation needs it.
    EXPECT_FALSE(manager.GetDocumentLoader().IsLoaded());
    EXPECT_FALSE(manager.GetCodeParserLoader().IsLoaded());
    // A loader not yet loaded takes another plain module name.
    QVL_ProductModuleManager fresh;
    EXPECT_TRUE(fresh.GetBarcodeLoader().SetSearchedModuleName("KitTestRouterBarcode"));
    EXPECT_FALSE(fresh.GetBarcodeLoader().SetSearchedModuleName("../evil"));
    EXPECT_EQ("Strigon", fresh.GetBarcodeLoader().GetModuleName());
}

}  // namespace

namespace {

// The process-wide loaders bind the stub barcode module, once.
const bool kStubBarcodeChosen =
    QVL_ProductModuleManager::m_Instance.GetBarcodeLoader().SetSearchedModuleName("KitTestRouterBarcode");

TEST(ProductModuleManager, LoadingAllModulesReportsTheImageProcessingLibrary)
{
    ASSERT_TRUE(kStubBarcodeChosen);
    QVL_ProductModuleManager& manager = QVL_ProductModuleManager::m_Instance;
    EXPECT_TRUE(ZKR_LoadRuntimeDlls());
    EXPECT_TRUE(manager.GetImageProcessLoader().IsLoaded());
    EXPECT_FALSE(manager.GetDocumentLoader().IsLoaded());  // not part of this build
    // Loaded once: a second round searches nothing.
    const int lookups = manager.GetImageProcessLoader().GetLookupCount();
    EXPECT_TRUE(ZKR_LoadRuntimeDlls());
    EXPECT_EQ(lookups, manager.GetImageProcessLoader().GetLookupCount());
}

}  // namespace
