/*
 * Drives the router through its public class as a caller would: JSON settings go in, a template
 * comes back by name, and a reset must make it unavailable again. The second test pins the version
 * string, both from the static getter and from the exported C symbol, and two preset names.
 */
#include <dlfcn.h>

#include <string>

#include <gtest/gtest.h>

#include "binding/tests/stubs/StubAccess.h"
#include "marshan/LumivexRouter.h"
#include "marshan/LumivexRouterModule.h"
#include "marshan/PresetTemplate.h"

namespace {

using namespace veltrosan::zkr;

TEST(LumivexRouter, SettingsRoundTripThroughThePublicClass)
{
    CLumivexRouterEx router;
    char message[128] = "";
    ASSERT_EQ(0, router.InitSettings(R"({"LumivexTemplates": [{"Name": "mine",
        "ImageROIProcessingNameArray": ["r"]}], "TargetROIDefOptions": [{"Name": "r"}]})",
                                     message, sizeof(message)))
        << message;
    char* text = router.OutputSettings("mine");  // no error-code pointer
    ASSERT_NE(nullptr, text);
    EXPECT_NE(std::string::npos, std::string(text).find("\"mine\""));
    // The caller owns the returned text and hands it back here; a null pointer must be accepted
    // too.
    CLumivexRouter::FreeString(text);
    CLumivexRouter::FreeString(nullptr);

    int code = 0;
    EXPECT_EQ(nullptr, router.OutputSettings("absent", &code));
    EXPECT_EQ(-10000, code);

    // All four start true, so the check below passes only if the call itself clears them for a
    // template whose region names no task.
    bool barcode = true, textLine = true, document = true, codeParser = true;
    EXPECT_EQ(0, router.ContainsTask("mine", barcode, textLine, document, codeParser));
    EXPECT_FALSE(barcode || textLine || document || codeParser);
    EXPECT_EQ(0, router.ResetSettings());
    EXPECT_EQ(nullptr, router.OutputSettings("mine", &code));
}

TEST(LumivexRouter, VersionAndPresetNames)
{
    EXPECT_STREQ("2.0.31.5142", CLumivexRouterModule::GetVersion());
    // The library's own VT_GetLibVersion, as a tool looking it up finds it.
    void* handle = dlopen((routerstub::LibraryDirectory() + "libMarshan.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD yields a handle only if the library is already loaded, so null means that path
    // is not the copy in use.
    ASSERT_NE(nullptr, handle);
    auto version = reinterpret_cast<const char* (*)()>(dlsym(handle, "VT_GetLibVersion"));
    ASSERT_NE(nullptr, version);
    EXPECT_STREQ("2.0.31.5142", version());
    dlclose(handle);
    EXPECT_STREQ("ReadBarcodes_Default", CPresetTemplate::PT_READ_BARCODES);
    EXPECT_STREQ("RecognizeNumbersAndUppercaseLetters", CPresetTemplate::PT_RECOGNIZE_NUMBERS_AND_UPPERCASE_LETTERS);
}

}  // namespace
