/*
 * Moves the flat settings record to and from a parsed template through FKW_GetSimplifiedSettings
 * and FKW_UpdateSettings, with the barcode part handled by this library. KitTemplate keeps the
 * needed order: its constructor parses the JSON and then reads the barcode sections, and both Read
 * and Update work on that same parameter set. The tests change a record, update the template and
 * read it again, since a second read shows what was really stored.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "api/KJQParameterReaders.h"
#include "falvex/FKW_Functions.h"
#include "falvex/SimplifiedLumivexSettings.h"
#include "falvex/VT_TargetROIDef.h"
#include "strigon/StrigonExports.h"

namespace {

using namespace veltrosan;

// A capture template read the way the router reads it: the image-processing
// library parses it, then this library reads its barcode sections.
struct KitTemplate {
    VTRef<VT_QVLParameter> set = MakeRef<VT_QVLParameter>();

    // Fatal assertions cannot be used in a constructor, so a failed step is reported and the test
    // goes on.
    explicit KitTemplate(const char* json)
    {
        std::string text;
        EXPECT_EQ(0, set->InitParameterFromString(json, text)) << text;
        char message[256] = {};
        EXPECT_EQ(0, KJQ_CreateParameters(set.get(), nullptr, message, sizeof(message))) << message;
    }

    // The record is zeroed before the call, so fields the call does not write are equal in two
    // reads and whole records can be compared with memcmp.
    tagSimplifiedLumivexSettings Read(int expectedCode = 0)
    {
        // The record is packed: no padding bytes to compare.
        tagSimplifiedLumivexSettings s{};
        EXPECT_EQ(expectedCode, FKW_GetSimplifiedSettings(set.get(), "capture", &s));
        return s;
    }

    // Takes the record by value, so the caller's copy stays as it was for later comparison.
    int Update(tagSimplifiedLumivexSettings s, std::string* message = nullptr)
    {
        // Zeroed, so that the message is an empty string if the call writes none.
        char buffer[256] = {};
        const int code = FKW_UpdateSettings(set.get(), "capture", &s, buffer, sizeof(buffer));
        if (message)
            *message = buffer;
        return code;
    }
};

const char kCapture[] = R"({
    "LumivexTemplates": [{"Name": "capture", "ImageROIProcessingNameArray": ["region"]}],
    "TargetROIDefOptions": [{"Name": "region", "TaskSettingNameArray": ["bt"]}],
    "BarcodeReaderTaskSettingOptions": [{"Name": "bt"}]
})";

TEST(SimplifiedSettingsThroughTheKit, BarcodePartRoundTripsThroughThisLibrary)
{
    KitTemplate capture(kCapture);
    tagSimplifiedLumivexSettings s = capture.Read();
    const SimplifiedBarcodeReaderSettings& barcode = s.barcodeSettings;
    // The default modes fill the front of the array and zeros fill the rest.
    const int localization[8] = {2, 16, 4, 8, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(localization, barcode.localizationModes, sizeof(localization)));
    for (int mode : barcode.deblurModes)
        EXPECT_EQ(0, mode);

    // A zero in the middle is skipped, not an end mark.
    const int changed[8] = {2, 0, 16, 0, 0, 0, 0, 0};
    std::memcpy(s.barcodeSettings.localizationModes, changed, sizeof(changed));
    s.barcodeSettings.expectedBarcodesCount = 3;
    std::string message;
    ASSERT_EQ(0, capture.Update(s, &message)) << message;
    tagSimplifiedLumivexSettings back = capture.Read();
    // The gap is closed on the way through the template: {2, 0, 16} comes back as {2, 16, 0}.
    const int expected[8] = {2, 16, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(expected, back.barcodeSettings.localizationModes, sizeof(expected)));
    EXPECT_EQ(3, back.barcodeSettings.expectedBarcodesCount);

    // A refused barcode part leaves the template as it was.
    tagSimplifiedLumivexSettings refused = back;
    // One bad value and one good one: if the update applied fields as it went, the count would
    // read 8 afterwards instead of 3.
    refused.barcodeSettings.minResultConfidence = -1;
    refused.barcodeSettings.expectedBarcodesCount = 8;
    EXPECT_NE(0, capture.Update(refused));
    tagSimplifiedLumivexSettings after = capture.Read();
    EXPECT_EQ(0, std::memcmp(&back, &after, sizeof(back)));
}

// The record has eight mode slots while the template lists nine modes. Reading must still succeed,
// with code 0, and fill the eight slots.
TEST(SimplifiedSettingsThroughTheKit, NineLocalizationModesAreReportedAsEight)
{
    KitTemplate capture(R"({
        "LumivexTemplates": [{"Name": "capture", "ImageROIProcessingNameArray": ["region"]}],
        "TargetROIDefOptions": [{"Name": "region", "TaskSettingNameArray": ["bt"]}],
        "BarcodeReaderTaskSettingOptions": [{"Name": "bt", "LocalizationModes": [
            {"Mode": "LM_CONNECTED_BLOCKS"}, {"Mode": "LM_SCAN_DIRECTLY"}, {"Mode": "LM_STATISTICS"},
            {"Mode": "LM_LINES"}, {"Mode": "LM_STATISTICS_MARKS"}, {"Mode": "LM_STATISTICS_POSTAL_CODE"},
            {"Mode": "LM_CENTRE"}, {"Mode": "LM_ONED_FAST_SCAN"}, {"Mode": "LM_LINES", "ScanStride": 4}]}]
    })");
    const tagSimplifiedLumivexSettings s = capture.Read();
    for (int mode : s.barcodeSettings.localizationModes)
        EXPECT_NE(0, mode);
}

// The region names just a label task, so the update has to create a barcode task and attach it to
// the region.
TEST(SimplifiedSettingsThroughTheKit, AMissingBarcodeTaskComesFromThisLibrary)
{
    KitTemplate capture(R"({
        "LumivexTemplates": [{"Name": "capture", "ImageROIProcessingNameArray": ["region"]}],
        "TargetROIDefOptions": [{"Name": "region", "TaskSettingNameArray": ["lt"]}],
        "LabelRecognizerTaskSettingOptions": [{"Name": "lt"}]
    })");
    tagSimplifiedLumivexSettings s = capture.Read();
    // Sets one more bit and keeps the result types that were already requested.
    s.capturedResultItemTypes |= 2;
    s.barcodeSettings.expectedBarcodesCount = 5;
    std::string message;
    ASSERT_EQ(0, capture.Update(s, &message)) << message;
    VTRef<VT_TargetROIDef> region = capture.set->GetParameter<VT_TargetROIDef>("region");
    ASSERT_TRUE(region);
    // Without this flag the test would pass if the region had no barcode task at all.
    bool found = false;
    for (const std::string& name : region->GetTaskSettingNameArray()) {
        if (region->GetTaskType(name) != TT_BARCODE)
            continue;
        found = true;
        // Position 0 means a prefix match: the created name may carry a suffix after the default
        // name.
        EXPECT_EQ(0u, name.find("kjq_task_default")) << name;
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(5, capture.Read().barcodeSettings.expectedBarcodesCount);
}

}  // namespace
