#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "binding/QVL_CodeParserModuleLoader.h"
#include "binding/QVL_DirectoryFetcherLoader.h"
#include "binding/QVL_ImageProcessModuleLoader.h"
#include "falvex/SimplifiedLumivexSettings.h"
#include "falvex/VT_DirectoryFetcherSetting.h"
#include "ostrune/ErrorCode.h"
#include "stubs/StubAccess.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::zkr;
using basic_structures::CImageSourceAdapter;
using basic_structures::CPDFReadingParameter;
using basic_structures::CQuadrilateral;
using basic_structures::QVLItemBase;
using basic_structures::ResultImpBase;

// One call of every wrapper with arguments the library answers without a
// settings object; what each returned.
struct ImageProcessAnswers {
    bool madeSettings = false;
    int settingsCode = 1;
    std::string settingsMessage;
    int toFile = 1;
    int simplified = 1;
    int update = 1;
    bool madeFetcher = false;
    int pages = 1;
    bool flagsCleared = false;
};

ImageProcessAnswers CallEveryWrapper(QVL_ImageProcessModuleLoader& loader)
{
    ImageProcessAnswers answers;
    char message[64] = "untouched";
    VTRef<QVLParameterBase> settings(loader.CreateQVLParameter(answers.settingsCode, nullptr, message, sizeof(message)));
    answers.madeSettings = static_cast<bool>(settings);
    answers.settingsMessage = message;
    EXPECT_EQ(nullptr, loader.ConvertCImageDataToVTMatrix(nullptr, CCUT_UNSET));
    int graphCode = 7;
    EXPECT_EQ(nullptr, loader.CreateDependencyGraph(nullptr, "t", &graphCode));
    bool flags[4] = {true, true, true, true};
    loader.CheckTaskType(nullptr, "t", &flags[0], &flags[1], &flags[2], &flags[3]);
    answers.flagsCleared = !flags[0] && !flags[1] && !flags[2] && !flags[3];
    int outputCode = 0;
    EXPECT_EQ(nullptr, loader.OutputQVLSettings(nullptr, "t", outputCode));
    answers.toFile = loader.OutputQVLSettingsToFile(nullptr, "t", "/nonexistent/x.json");
    tagSimplifiedLumivexSettings simplified{};
    answers.simplified = loader.GetSimplifiedSettings(nullptr, "t", &simplified);
    answers.update = loader.UpdateSettings(nullptr, "t", &simplified, nullptr, 0);
    EXPECT_EQ(nullptr, loader.GetQVLSettingName(nullptr, "t"));
    EXPECT_EQ(nullptr, loader.GetQVLSettingInfos(nullptr, "t", nullptr, nullptr, nullptr, nullptr));
    int type = -1;
    EXPECT_EQ(nullptr, loader.GetImageSourceSetting(nullptr, nullptr, type));
    EXPECT_EQ(nullptr, loader.CreateSemanticProcessors(nullptr, nullptr));
    EXPECT_FALSE(loader.FilterCodeParseInput(ROET_DECODED_BARCODE, "r", 0, "text", nullptr));
    CImageSourceAdapter* fetcher = loader.CreateFileFetcher(CPDFReadingParameter());
    answers.madeFetcher = fetcher != nullptr;
    EXPECT_EQ(EC_OK, loader.FileFetcherSetPath(nullptr, "x.png"));
    EXPECT_EQ(EC_OK, loader.FileFetcherSetFileBytes(nullptr, nullptr, 0));
    EXPECT_EQ(EC_OK, loader.FileFetcherSetBufferBytes(nullptr, nullptr));
    answers.pages = loader.FileFetcherGetMaxPageCount(fetcher);
    loader.DeleteFileFetcher(fetcher);
    return answers;
}

TEST(ImageProcessModuleLoader, EveryFunctionOfTheLibraryResolvesOnce)
{
    QVL_ImageProcessModuleLoader loader("Falvex");
    for (int round = 0; round < 2; ++round) {
        const ImageProcessAnswers answers = CallEveryWrapper(loader);
        EXPECT_TRUE(answers.madeSettings);
        EXPECT_EQ(EC_OK, answers.settingsCode);
        EXPECT_EQ("Successful.", answers.settingsMessage);
        EXPECT_TRUE(answers.flagsCleared);
        EXPECT_EQ(EC_UNKNOWN, answers.toFile);
        EXPECT_EQ(EC_NULL_POINTER, answers.simplified);
        EXPECT_EQ(EC_NULL_POINTER, answers.update);
        EXPECT_TRUE(answers.madeFetcher);
        EXPECT_EQ(0, answers.pages);  // no file set
    }
    EXPECT_EQ(19, loader.GetLookupCount());
}

TEST(ImageProcessModuleLoader, WithoutTheLibraryEveryCallGivesItsMissingValueAndSearchesAgain)
{
    QVL_ImageProcessModuleLoader loader("Falvex");
    ASSERT_TRUE(loader.SetSearchedModuleName("KitTestRouterNoImageProcessing"));
    const ImageProcessAnswers first = CallEveryWrapper(loader);
    EXPECT_FALSE(first.madeSettings);
    EXPECT_EQ(EC_NULL_POINTER, first.settingsCode);
    EXPECT_EQ("failed to load FKW_CreateQVLParameter", first.settingsMessage);
    EXPECT_FALSE(first.flagsCleared);  // untouched
    EXPECT_EQ(EC_OK, first.toFile);
    EXPECT_EQ(EC_OK, first.simplified);
    EXPECT_EQ(EC_OK, first.update);
    EXPECT_FALSE(first.madeFetcher);
    EXPECT_EQ(0, first.pages);
    EXPECT_EQ(19, loader.GetLookupCount());
    CallEveryWrapper(loader);
    EXPECT_EQ(38, loader.GetLookupCount());
    EXPECT_FALSE(loader.IsLoaded());
}

TEST(CodeParserModuleLoader, ForwardsToTheParserAndFillsEachPosition)
{
    const int destroyedBefore = std::max(0, routerstub::CallCount("KitTestRouterCodeParser", "SJK_DestroyInstance"));
    QVL_CodeParserModuleLoader loader("Vornex");
    ASSERT_TRUE(loader.SetSearchedModuleName("KitTestRouterCodeParser"));
    ASSERT_TRUE(loader.LoadDll());
    for (int round = 0; round < 2; ++round) {
        void* parser = loader.CreateCodeParser();
        ASSERT_NE(nullptr, parser);
        char buffer[32] = "";
        EXPECT_EQ(EC_OK, loader.SetCodeParserSettings(parser, "{}", buffer, sizeof(buffer)));
        EXPECT_EQ(EC_NULL_POINTER, loader.SetCodeParserSettings(nullptr, "{}", buffer, sizeof(buffer)));
        EXPECT_STREQ("Null pointer.", buffer);

        const unsigned char text[] = "P<UTO";
        int errorCode = 1;
        VTRef<QVLItemBase> single(loader.ParseData(parser, text, 5, "mrz", &errorCode));
        ASSERT_TRUE(single);
        EXPECT_EQ(CRIT_PARSED_RESULTS, single->GetType());

        const unsigned char* inputs[3] = {text, nullptr, text};
        const int lengths[3] = {5, 0, 5};
        CQuadrilateral locations[3];
        QVLItemBase* parsed[3] = {nullptr, nullptr, nullptr};
        loader.ParseDataArray(parser, 3, inputs, lengths, locations, parsed, "id", &errorCode);
        EXPECT_NE(nullptr, parsed[0]);
        EXPECT_EQ(nullptr, parsed[1]);
        ResultItemList items{VTRef<QVLItemBase>(parsed[0]), VTRef<QVLItemBase>(parsed[2])};
        VTRef<ResultImpBase> result(loader.CreateResult(items, nullptr));
        ASSERT_TRUE(result);
        EXPECT_EQ(2, result->GetResultItemsCount());
        loader.DestroyCodeParser(parser);
    }
    EXPECT_EQ(6, loader.GetLookupCount());
    EXPECT_EQ(destroyedBefore + 2, routerstub::CallCount("KitTestRouterCodeParser", "SJK_DestroyInstance"));
}

TEST(CodeParserModuleLoader, FailedLoadIsNotRetriedByLoadDll)
{
    const std::string late = "KitTestRouterLateParser" + std::to_string(getpid());
    QVL_CodeParserModuleLoader loader("Vornex");
    ASSERT_TRUE(loader.SetSearchedModuleName(late));
    EXPECT_FALSE(loader.LoadDll());
    const std::string path = routerstub::ModulePath(late);
    {
        std::ifstream in(routerstub::ModulePath("KitTestRouterCodeParser"), std::ios::binary);
        std::ofstream out(path, std::ios::binary);
        out << in.rdbuf();
    }
    EXPECT_FALSE(loader.LoadDll());
    EXPECT_EQ("Vornex Module was not found.", loader.GetNotFoundMessage());
    // Missing values: null parser, 0 for the settings.
    QVL_CodeParserModuleLoader absent("Vornex");
    ASSERT_TRUE(absent.SetSearchedModuleName("KitTestRouterNoParser"));
    EXPECT_EQ(nullptr, absent.CreateCodeParser());
    EXPECT_EQ(EC_OK, absent.SetCodeParserSettings(nullptr, "{}", nullptr, 0));
    QVLItemBase* parsed[1] = {nullptr};
    const unsigned char* inputs[1] = {reinterpret_cast<const unsigned char*>("x")};
    const int lengths[1] = {1};
    int errorCode = 0;
    absent.ParseDataArray(nullptr, 1, inputs, lengths, nullptr, parsed, "t", &errorCode);
    EXPECT_EQ(nullptr, parsed[0]);
    EXPECT_EQ(EC_OK, errorCode);
    std::remove(path.c_str());
}

TEST(DirectoryFetcherLoader, CreatesAndDeletesThroughTheUtilityOrGivesNull)
{
    const int deletedBefore = std::max(0, routerstub::CallCount("KitTestRouterDirectory", "DeleteDirectoryFetcher"));
    QVL_DirectoryFetcherLoader loader("Grellow");
    ASSERT_TRUE(loader.SetSearchedModuleName("KitTestRouterDirectory"));
    int errorCode = 1;
    EXPECT_EQ(nullptr, loader.CreateFetcher(nullptr, errorCode));
    EXPECT_EQ(EC_NULL_POINTER, errorCode);
    VT_DirectoryFetcherSetting setting;
    CImageSourceAdapter* fetcher = loader.CreateFetcher(&setting, errorCode);
    ASSERT_NE(nullptr, fetcher);
    EXPECT_EQ(EC_OK, errorCode);
    loader.DeleteFetcher(fetcher);
    EXPECT_EQ(deletedBefore + 1, routerstub::CallCount("KitTestRouterDirectory", "DeleteDirectoryFetcher"));

    QVL_DirectoryFetcherLoader absent("Grellow");
    ASSERT_TRUE(absent.SetSearchedModuleName("KitTestRouterNoUtility"));
    errorCode = 5;
    EXPECT_EQ(nullptr, absent.CreateFetcher(&setting, errorCode));
    EXPECT_EQ(5, errorCode);  // no error for a missing utility
    absent.DeleteFetcher(nullptr);
}

}  // namespace
