// A program of its own: it binds no image-processing library at all.
#include <string>

#include <gtest/gtest.h>

#include "binding/QVL_ProductModuleManager.h"
#include "ostrune/ErrorCode.h"
#include "settings/LumivexInner.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::zkr;

// Set while statics are initialised, before the test constructs a LumivexInner, whose constructor
// already looks for the library.
const bool kNoImageProcessing =
    QVL_ProductModuleManager::m_Instance.GetImageProcessLoader().SetSearchedModuleName("KitTestRouterNoFalvex");

TEST(WithoutImageProcessing, SettingsOperationsReportTheMissingLibrary)
{
    ASSERT_TRUE(kNoImageProcessing);
    LumivexInner inner;
    // The constructor completes without the library and leaves the settings null.
    EXPECT_EQ(nullptr, inner.GetSettings());

    char message[128] = "";
    // The text shows that the message comes from the lookup of the library's function, not from
    // parsing the content.
    EXPECT_EQ(EC_NULL_POINTER, inner.InitSettingsFromString("{}", message, sizeof(message)));
    EXPECT_STREQ("failed to load FKW_CreateQVLParameter", message);
    EXPECT_EQ(EC_NULL_POINTER, inner.ResetSettings());

    // The flags start as true so that the check below proves they were cleared on the failing
    // path.
    bool barcode = true, textLine = true, document = true, codeParser = true;
    EXPECT_EQ(EC_NULL_POINTER, inner.CheckTaskType("Default", barcode, textLine, document, codeParser, message,
                                                   sizeof(message)));
    EXPECT_STREQ("null zkr parameter", message);
    EXPECT_FALSE(barcode || textLine || document || codeParser);
    EXPECT_EQ(EC_NULL_POINTER, inner.ContainsTask("default", barcode, textLine, document, codeParser));

    // Starts as 0, so the error must have been written by the call.
    int code = 0;
    EXPECT_EQ(nullptr, inner.OutputSettings("Default", &code));
    EXPECT_EQ(EC_NULL_POINTER, code);
    EXPECT_EQ(EC_NULL_POINTER, inner.OutputSettingsToFile("Default", "/nonexistent/x.json"));
    // These two stop at their own null check and do not ask for default settings first.
    EXPECT_EQ(EC_NULL_POINTER, inner.AppendParameterContent("{}"));
    EXPECT_EQ(EC_NULL_POINTER, inner.InitParameter());
    // Every operation tried again to make the settings object.
    EXPECT_GT(QVL_ProductModuleManager::m_Instance.GetImageProcessLoader().GetLookupCount(), 5);
}

}  // namespace
