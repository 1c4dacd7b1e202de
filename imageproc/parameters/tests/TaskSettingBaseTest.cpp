/*
 * Tests the behaviour shared by the task settings, using barcode, label and document test doubles.
 * Reading JSON yields a list of sections with their image parameters, a start section, a terminate
 * setting and a thread count, and sections that were not given are filled in with the product's
 * default. The simplified-settings helpers are tested directly, since they change values passed in
 * by the caller. Values coming from JSON are checked, whereas the setters store what they get.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "ParameterTestUtil.h"
#include "TemplateTestDoubles.h"

using namespace veltrosan;
using testdoubles::BarcodeTaskSetting;
using testdoubles::DocumentTaskSetting;
using testdoubles::LabelTaskSetting;

namespace {

// Reduces the section entries to pairs in their stored order, so that one comparison checks the
// sections, their image parameters and the order together.
std::vector<std::pair<SectionType, std::string>> Sections(VT_TaskSettingBase& setting)
{
    std::vector<std::pair<SectionType, std::string>> out;
    for (const VTLX_SectionImageParameterStruct& entry : setting.GetSectionImageParameters())
        out.emplace_back(entry.section, entry.imageParameterName);
    return out;
}

TEST(TaskSettingBase, NameOnlyGivesTheDefaults)
{
    BarcodeTaskSetting setting;
    ASSERT_EQ(0, Read(setting, R"({"Name": "b"})"));
    // No sections were given, so all three of the barcode task are added, in the order region
    // predetection, localization, decoding.
    EXPECT_EQ((std::vector<std::pair<SectionType, std::string>>{{ST_REGION_PREDETECTION, "ip_default"},
                                                                {ST_BARCODE_LOCALIZATION, "ip_default"},
                                                                {ST_BARCODE_DECODING, "ip_default"}}),
              Sections(setting));
    EXPECT_EQ(ST_REGION_PREDETECTION, setting.GetStartSetion());
    // The null section with the null stage stands for no early end, and the checks further down
    // accept that pair as valid.
    EXPECT_EQ(ST_NULL, setting.GetTerminateSetting().section);
    EXPECT_EQ(IRUT_NULL, setting.GetTerminateSetting().stage);
    EXPECT_EQ(4, setting.GetMaxThreadsInOneTask());
}

// Each product's sections get that product's default image parameter.
TEST(TaskSettingBase, DefaultImageParameterPerProduct)
{
    LabelTaskSetting label;
    ASSERT_EQ(0, Read(label, "{}"));
    EXPECT_EQ((std::vector<std::pair<SectionType, std::string>>{{ST_REGION_PREDETECTION, "ip_lvzDefault"},
                                                                {ST_TEXT_LINE_LOCALIZATION, "ip_lvzDefault"},
                                                                {ST_TEXT_LINE_RECOGNITION, "ip_lvzDefault"}}),
              Sections(label));
    // This setting is never read from JSON, yet its sections are already there, so the defaults do
    // not depend on a read.
    DocumentTaskSetting document;
    EXPECT_EQ((std::vector<std::pair<SectionType, std::string>>{{ST_REGION_PREDETECTION, "ip_pgzDefault"},
                                                                {ST_DOCUMENT_DETECTION, "ip_pgzDefault"},
                                                                {ST_DOCUMENT_NORMALIZATION, "ip_pgzDefault"}}),
              Sections(document));
    // Written out even when never read.
    EXPECT_EQ(3u, document.GenerateJson()["SectionImageParameterArray"].size());
}

TEST(TaskSettingBase, GivenSectionsStayFirst)
{
    BarcodeTaskSetting setting;
    // Only the last section is given. It keeps its own image parameter and its place at the front,
    // and the two missing sections are added behind it without a second entry for decoding.
    ASSERT_EQ(0, Read(setting, R"({"SectionImageParameterArray": [
        {"Section": "ST_BARCODE_DECODING", "ImageParameterName": "ip_mine"}]})"));
    EXPECT_EQ((std::vector<std::pair<SectionType, std::string>>{{ST_BARCODE_DECODING, "ip_mine"},
                                                                {ST_REGION_PREDETECTION, "ip_default"},
                                                                {ST_BARCODE_LOCALIZATION, "ip_default"}}),
              Sections(setting));
}

TEST(TaskSettingBase, StartSectionInBothForms)
{
    // The ST_ prefix is optional, and spaces and case are ignored. All three spellings are written
    // back in the one full form.
    for (const char* name : {"BARCODE_DECODING", "ST_BARCODE_DECODING", " st_barcode_decoding "}) {
        BarcodeTaskSetting setting;
        ASSERT_EQ(0, Read(setting, std::string(R"({"StartSection": ")") + name + "\"}")) << name;
        EXPECT_EQ(ST_BARCODE_DECODING, setting.GetStartSetion());
        EXPECT_EQ("ST_BARCODE_DECODING", setting.GenerateJson()["StartSection"].asString());
    }
    BarcodeTaskSetting setting;
    // Only the prefix may be dropped: a shortened section name is refused.
    EXPECT_EQ(-10033, Read(setting, R"({"StartSection": "DECODING"})"));
}

TEST(TaskSettingBase, TerminateSettingChecks)
{
    // A stage must be one that its section can produce, so IRUT_LOCALIZED_TEXT_LINES passes with
    // text line localization but fails with recognition. IRUT_NULL is accepted with a real section
    // too, while a real stage with ST_NULL is refused. The section need not belong to the task:
    // this barcode setting accepts document and text line sections.
    const struct {
        const char* section;
        const char* stage;
        bool valid;
    } cases[] = {
        {"ST_BARCODE_DECODING", "IRUT_DECODED_BARCODES", true},
        {"BARCODE_DECODING", "IRUT_BINARY_IMAGE", false},
        {"ST_NULL", "IRUT_COLOUR_IMAGE", false},
        {"ST_NULL", "IRUT_NULL", true},
        {"ST_DOCUMENT_NORMALIZATION", "IRUT_NULL", true},
        {"ST_REGION_PREDETECTION", "IRUT_PREDETECTED_REGIONS", true},
        {"ST_REGION_PREDETECTION", "IRUT_BINARY_IMAGE", false},
        {"ST_BARCODE_LOCALIZATION", "IRUT_LOCALIZED_BARCODES", true},
        {"ST_TEXT_LINE_LOCALIZATION", "IRUT_LOCALIZED_TEXT_LINES", true},
        {"ST_TEXT_LINE_RECOGNITION", "IRUT_LOCALIZED_TEXT_LINES", false},
        {"ST_DOCUMENT_DETECTION", "IRUT_DETECTED_QUADS", true},
        {"ST_DOCUMENT_NORMALIZATION", "IRUT_DETECTED_QUADS", false},
        {"ST_DOCUMENT_NORMALIZATION", "irut_normalized_images", true},
    };
    for (const auto& c : cases) {
        BarcodeTaskSetting setting;
        std::string text;
        // The row is put together as text so that it takes the same path as a template, including
        // the matching of names.
        const std::string json =
            std::string(R"({"TerminateSetting": {"Section": ")") + c.section + R"(", "Stage": ")" + c.stage + "\"}}";
        const int code = Read(setting, json, &text);
        if (c.valid) {
            EXPECT_EQ(0, code) << json;
        } else {
            EXPECT_EQ(-10033, code) << json;
            // This message stands alone, without the class prefix that other failures in these
            // tests carry.
            EXPECT_EQ("Invalid TerminateSetting", text);
        }
    }
}

TEST(TaskSettingBase, TerminateSettingIsWrittenByName)
{
    BarcodeTaskSetting setting;
    ASSERT_EQ(0, Read(setting, R"({"TerminateSetting": {"Section": "BARCODE_LOCALIZATION", "Stage": "IRUT_CONTOURS"}})"));
    // The section was given without its prefix and comes back with it, so the output does not
    // depend on the spelling used in the input.
    EXPECT_EQ(ParseJson(R"({"Section": "ST_BARCODE_LOCALIZATION", "Stage": "IRUT_CONTOURS"})"),
              setting.GenerateJson()["TerminateSetting"]);
    // An unknown key and an unknown stage name are told apart by their codes.
    EXPECT_EQ(-10032, Read(setting, R"({"TerminateSetting": {"Name": "x"}})"));
    EXPECT_EQ(-10033, Read(setting, R"({"TerminateSetting": {"Stage": "IRUT_UNKNOWN"}})"));
}

TEST(TaskSettingBase, ThreadBounds)
{
    // Both ends of the range, 1 and 256, are allowed, and -1 is accepted in addition. The loop
    // below takes the nearest values outside, 0 and 257.
    for (int value : {1, 256, -1}) {
        BarcodeTaskSetting setting;
        EXPECT_EQ(0, Read(setting, R"({"MaxThreadsInOneTask": )" + std::to_string(value) + "}")) << value;
    }
    for (int value : {0, 257}) {
        BarcodeTaskSetting setting;
        EXPECT_EQ(-10033, Read(setting, R"({"MaxThreadsInOneTask": )" + std::to_string(value) + "}")) << value;
    }
    // -1 ("not given") is the default thread count, not -1 threads.
    BarcodeTaskSetting setting;
    ASSERT_EQ(0, Read(setting, R"({"MaxThreadsInOneTask": -1})"));
    EXPECT_EQ(4, setting.GetMaxThreadsInOneTask());
}

TEST(TaskSettingBase, ReadIntFromSimplifiedSettings)
{
    BarcodeTaskSetting setting;
    int target = 2;
    std::string text = "Prefix::count ";
    char buffer[128];
    // Filling the buffer with a non-zero character makes sure that the end of the string below was
    // written by the call and was not there before.
    std::memset(buffer, 'x', sizeof buffer);
    // The value 5 lies above the range 1 to 4, so the call fails, leaves the target at 2 and
    // writes the given text followed by the reason into the buffer.
    EXPECT_EQ(-10038, setting.readIntFromSimplifiedSettings(5, target, {1, 4}, text, buffer, sizeof buffer));
    EXPECT_EQ(2, target);
    EXPECT_STREQ("Prefix::count The parameter value invalid or out of range.", buffer);
    // The upper limit itself is valid, and only now is the target changed.
    EXPECT_EQ(0, setting.readIntFromSimplifiedSettings(4, target, {1, 4}, text, buffer, sizeof buffer));
    EXPECT_EQ(4, target);
    // A short buffer is cut and still terminated.
    char small[8];
    std::string again = "abc";
    EXPECT_EQ(-10038, setting.readIntFromSimplifiedSettings(0, target, {1, 4}, again, small, sizeof small));
    // Of the 8 bytes, one is needed for the terminator, which leaves 7 characters of the message.
    EXPECT_EQ(7u, std::strlen(small));
}

TEST(TaskSettingBase, ReadModesKeepsUnchangedArguments)
{
    BarcodeTaskSetting setting;
    std::vector<VTLX_GrayscaleEnhancementModeStruct> list = {
        VTLX_GrayscaleEnhancementModeStruct(GEM_GRAY_SMOOTH, 3, 5, 5, -1, -1),
        VTLX_GrayscaleEnhancementModeStruct(GEM_GENERAL, -1, -1, -1, -1, -1)};
    const GrayscaleEnhancementMode modes[] = {GEM_GRAY_SMOOTH, GEM_SKIP, GEM_GRAY_EQUALIZE};
    // GEM_SKIP entries are dropped, so three modes give a list of two. The first entry already had
    // the requested mode and keeps its arguments 3, 5, 5. The second had GEM_GENERAL and is
    // replaced by GEM_GRAY_EQUALIZE, with the default sensitivity and not the old entry's
    // arguments.
    EXPECT_EQ(0, setting.readModesFromSimplifiedSettings(modes, 3, GEM_SKIP, list));
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(VTLX_GrayscaleEnhancementModeStruct(GEM_GRAY_SMOOTH, 3, 5, 5, -1, -1).ToString(), list[0].ToString());
    EXPECT_EQ(GEM_GRAY_EQUALIZE, list[1].mode);
    EXPECT_EQ(VTLX_GrayscaleEnhancementModeStruct().sensitivity, list[1].sensitivity);
}

TEST(TaskSettingBase, SettersAreUnchecked)
{
    BarcodeTaskSetting setting;
    // A barcode task has no such section by default, and the setter stores it all the same.
    setting.SetStartSetion(ST_DOCUMENT_NORMALIZATION);
    EXPECT_EQ(ST_DOCUMENT_NORMALIZATION, setting.GetStartSetion());
    VTLX_TerminateSettingStruct terminate;
    terminate.section = ST_NULL;
    terminate.stage = IRUT_CONTOURS;
    setting.SetTerminateSetting(terminate);
    EXPECT_EQ(IRUT_CONTOURS, setting.GetTerminateSetting().stage);
    // The stored pair breaks the rule that a null section takes no stage. Code that uses the
    // setter has to call the check itself, as only reading from JSON refuses such a pair.
    EXPECT_FALSE(VT_TaskSettingBase::CheckTerminateSetting(setting.GetTerminateSetting()));
}

TEST(TaskSettingBase, ImageParameterNeedsADocument)
{
    BarcodeTaskSetting setting;
    // Both lookups return an empty result when the setting stands alone, so callers have to test
    // the result before using it.
    EXPECT_FALSE(setting.GetImageParameter(ST_BARCODE_DECODING));
    EXPECT_FALSE(setting.getImageParaForSimplifiedSetting());
}

}  // namespace
