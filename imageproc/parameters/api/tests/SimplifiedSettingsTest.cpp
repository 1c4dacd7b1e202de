/*
 * Tests how a capture template is read into one flat record and updated from it, and how the
 * loader reports products it cannot supply. The usual path is to parse a JSON template, read the
 * record, edit it, apply it, and read it again; refusals are also checked against the set's whole
 * JSON output. The fixture points the process-wide loader at test modules before any task is
 * created, because a module's name is fixed once it has been tried. The loader test uses instances
 * of its own and so leaves the shared one alone.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "ApiTestUtil.h"

namespace {

using namespace veltrosan;
using apitest::Parse;

// One region with a barcode and a label task, the simple shape that a record can express. The
// numbers differ from each other so that swapped fields would show.
const char kTwoTasks[] = R"({
    "LumivexTemplates": [{"Name": "simple", "ImageROIProcessingNameArray": ["region"], "MaxParallelTasks": 2,
                          "Timeout": 500, "MinImageCaptureInterval": 5}],
    "TargetROIDefOptions": [{"Name": "region", "TaskSettingNameArray": ["bt", "lt"],
        "Location": {"Offset": {"MeasuredByPercentage": 1, "FirstPoint": [10, 20], "SecondPoint": [90, 20],
                                "ThirdPoint": [90, 80], "FourthPoint": [10, 80]}}}],
    "BarcodeReaderTaskSettingOptions": [{"Name": "bt"}],
    "LabelRecognizerTaskSettingOptions": [{"Name": "lt"}]
})";

// Returns the record even when the read fails, which lets a test look at what a failed read leaves
// in it. Pass code to learn the result.
tagSimplifiedLumivexSettings Read(VT_QVLParameter* set, const char* name, int* code = nullptr)
{
    tagSimplifiedLumivexSettings s{};
    const int result = FKW_GetSimplifiedSettings(set, name, &s);
    if (code)
        *code = result;
    return s;
}

// Taking the array by reference lets the compiler deduce its size, so the limit always fits the
// field and a bare pointer does not compile.
template <std::size_t N>
void Put(char (&field)[N], const char* text)
{
    simplifiedtest::CopyField(text, field, N);
}

// Compares raw bytes, so padding and the characters behind a string's terminator count too. A
// difference in any field is found without listing the fields.
bool SameRecord(const tagSimplifiedLumivexSettings& a, const tagSimplifiedLumivexSettings& b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

struct Update {
    int code;
    std::string message;
};

// The record is taken by value, so the caller's copy remains what was asked for and can be
// compared with a later read.
Update Apply(VT_QVLParameter* set, const char* name, tagSimplifiedLumivexSettings s)
{
    char message[256];
    // Leaves the buffer without a terminator or readable text, so the message can only match if
    // the call wrote and terminated it.
    std::memset(message, 'x', sizeof(message));
    Update result;
    result.code = FKW_UpdateSettings(set, name, &s, message, sizeof(message));
    result.message = message;
    return result;
}

class SimplifiedSettings : public testing::Test {
protected:
    // Runs before every test, but the modules are named only the first time; later calls just
    // check that this worked.
    void SetUp() override { apitest::UseTestProductModules(); }
};

TEST_F(SimplifiedSettings, ReadsTheTemplateAndAnUpdateReadsBack)
{
    apitest::ParsedSet parsed = Parse(kTwoTasks);
    ASSERT_EQ(0, parsed.code) << parsed.message;
    int code = 1;
    tagSimplifiedLumivexSettings s = Read(parsed.set.get(), "", &code);
    ASSERT_EQ(0, code);
    // Bit 2 stands for the barcode task and bit 4 for the label task, so the region's two tasks
    // give 6.
    EXPECT_EQ(2 | 4, s.capturedResultItemTypes);
    EXPECT_EQ(10, s.roi.points[0].x);
    EXPECT_EQ(80, s.roi.points[3].y);
    EXPECT_EQ(1, s.roiMeasuredInPercentage);
    EXPECT_EQ(2, s.maxParallelTasks);
    EXPECT_EQ(500, s.timeout);
    EXPECT_EQ(5, s.minImageCaptureInterval);
    // The template sets neither this nor the character model below, so both values are defaults.
    EXPECT_EQ(1, s.barcodeSettings.expectedBarcodesCount);
    EXPECT_STREQ("NumberLetter", s.labelSettings.characterModelName);

    // The value becomes 7. The template has no task for bit 1, and the last check shows that the
    // bit is kept all the same.
    s.capturedResultItemTypes |= 1;
    s.roi.points[2] = {95, 85};
    s.roiMeasuredInPercentage = 1;
    // The highest count accepted; the next test has 257 refused.
    s.maxParallelTasks = 256;
    s.timeout = 0;
    s.minImageCaptureInterval = 40;
    s.barcodeSettings.barcodeFormatIds = 0x3;
    // Also the upper limit, as 101 is refused in the next test.
    s.barcodeSettings.expectedBarcodesCount = 100;
    Put(s.barcodeSettings.barcodeTextRegExPattern, "[0-9]+");
    s.labelSettings.maxThreadsInOneTask = 2;
    Put(s.labelSettings.characterModelName, "Letter");
    const Update update = Apply(parsed.set.get(), "simple", s);
    ASSERT_EQ(0, update.code) << update.message;
    EXPECT_EQ("Successful.", update.message);

    const tagSimplifiedLumivexSettings back = Read(parsed.set.get(), "simple");
    // Covers every field at once, including those the edits above did not touch.
    EXPECT_TRUE(SameRecord(s, back));
    EXPECT_EQ(3, back.capturedResultItemTypes & 3);
}

TEST_F(SimplifiedSettings, ARefusedUpdateLeavesTheSetUnchanged)
{
    const struct {
        const char* what;
        void (*edit)(tagSimplifiedLumivexSettings&);
        int code;
        std::string message;
    } cases[] = {
        {"product refuses after changing its formats",
         [](tagSimplifiedLumivexSettings& s) {
             // The format is valid and the count is not, so a change already made inside one
             // product has to be undone.
             s.barcodeSettings.barcodeFormatIds = 1;
             s.barcodeSettings.expectedBarcodesCount = 101;
         },
         -10038, "SimplifiedBarcodeReaderSettings::expectedBarcodesCount The parameter value invalid or out of range."},
        {"second product refuses after the first was updated",
         [](tagSimplifiedLumivexSettings& s) {
             // The barcode value is acceptable and the label value is not, so the refusal of one
             // product has to undo the update of another.
             s.barcodeSettings.expectedBarcodesCount = 7;
             s.labelSettings.maxThreadsInOneTask = 100000;
         },
         -10038, "SimplifiedLabelRecognizerSettings::maxThreadsInOneTask The parameter value invalid or out of range."},
        {"capture template refuses its thread count",
         [](tagSimplifiedLumivexSettings& s) {
             // Both products accept their values here; the refusal comes from the capture template
             // itself.
             s.barcodeSettings.expectedBarcodesCount = 7;
             s.maxParallelTasks = 257;
         },
         -10038, "tagSimplifiedLumivexSettings::maxParallelTasks The parameter value invalid or out of range."},
        {"negative timeout", [](tagSimplifiedLumivexSettings& s) { s.timeout = -2; }, -10038,
         "tagSimplifiedLumivexSettings::timeout The parameter value invalid or out of range."},
        {"percentage over 100", [](tagSimplifiedLumivexSettings& s) { s.roi.points[1].x = 101; }, -10038,
         "tagSimplifiedLumivexSettings::roi The parameter value invalid or out of range."},
        {"negative percentage", [](tagSimplifiedLumivexSettings& s) { s.roi.points[3].y = -1; }, -10038,
         "tagSimplifiedLumivexSettings::roi The parameter value invalid or out of range."},
        {"percentage flag not 0 or 1", [](tagSimplifiedLumivexSettings& s) { s.roiMeasuredInPercentage = 2; },
         -10038, "tagSimplifiedLumivexSettings::roiMeasuredInPercentage The parameter value invalid or out of range."},
        {"both document bits", [](tagSimplifiedLumivexSettings& s) { s.capturedResultItemTypes |= 8 | 16; }, -10061,
         "The template is complex."},
    };
    // Each case starts from a newly parsed set, so one that wrongly changes its set cannot spoil
    // the next.
    for (const auto& c : cases) {
        apitest::ParsedSet parsed = Parse(kTwoTasks);
        ASSERT_EQ(0, parsed.code) << parsed.message;
        const tagSimplifiedLumivexSettings before = Read(parsed.set.get(), "simple");
        // The JSON shows parts of the set that the record leaves out, such as an added task
        // setting.
        const std::string json = apitest::OutputAll(parsed.set.get());
        tagSimplifiedLumivexSettings s = before;
        // A valid change added to every case, so that even an edit of a single bad field has
        // something that must not be applied.
        s.roi.points[0] = {1, 2};
        c.edit(s);
        const Update update = Apply(parsed.set.get(), "simple", s);
        EXPECT_EQ(c.code, update.code) << c.what;
        EXPECT_EQ(c.message, update.message) << c.what;
        EXPECT_TRUE(SameRecord(before, Read(parsed.set.get(), "simple"))) << c.what;
        EXPECT_EQ(json, apitest::OutputAll(parsed.set.get())) << c.what;
    }

    // Pixel coordinates are not percentages.
    apitest::ParsedSet parsed = Parse(kTwoTasks);
    tagSimplifiedLumivexSettings s = Read(parsed.set.get(), "simple");
    // With the flag at 0 the upper limit of 100 no longer applies, so 1920 is accepted and read
    // back.
    s.roiMeasuredInPercentage = 0;
    s.roi.points[2] = {1920, 1080};
    EXPECT_EQ(0, Apply(parsed.set.get(), "simple", s).code);
    EXPECT_EQ(1920, Read(parsed.set.get(), "simple").roi.points[2].x);
}

TEST_F(SimplifiedSettings, MissingTasksComeFromTheProductModules)
{
    // The region has only a document task, and the default barcode name belongs to a setting that
    // the region does not use. The update therefore has to create a barcode task and a label task,
    // the first under another name.
    apitest::ParsedSet parsed = Parse(R"({
        "LumivexTemplates": [{"Name": "doc", "ImageROIProcessingNameArray": ["region"]}],
        "TargetROIDefOptions": [{"Name": "region", "TaskSettingNameArray": ["dt"]}],
        "BarcodeReaderTaskSettingOptions": [{"Name": "simplified_barcode_task"}],
        "DocumentNormalizerTaskSettingOptions": [{"Name": "dt"}]
    })");
    ASSERT_EQ(0, parsed.code) << parsed.message;
    tagSimplifiedLumivexSettings s = Read(parsed.set.get(), "doc");
    EXPECT_EQ(16, s.capturedResultItemTypes);
    // Asks for 14: bits 2 and 4 add the new tasks, while 8 in place of 16 changes how far the
    // document task runs.
    s.capturedResultItemTypes = 2 | 4 | 8;
    s.barcodeSettings.expectedBarcodesCount = 9;
    Put(s.labelSettings.lineStringRegExPattern, "[A-Z]{3}");
    const Update update = Apply(parsed.set.get(), "doc", s);
    ASSERT_EQ(0, update.code) << update.message;

    VTRef<VT_TargetROIDef> region = parsed.set->GetParameter<VT_TargetROIDef>("region");
    const std::vector<std::string> names = region->GetTaskSettingNameArray();
    // The two new tasks and the existing one; the checks below fix their order as barcode, label,
    // document.
    ASSERT_EQ(3u, names.size());
    // The default name is taken, so the new one carries the time.
    EXPECT_EQ(0u, names[0].find("simplified_barcode_task"));
    EXPECT_NE("simplified_barcode_task", names[0]);
    // No label setting had this name, so it is used without a suffix.
    EXPECT_EQ("simplified_label_task", names[1]);
    EXPECT_EQ("dt", names[2]);
    EXPECT_EQ(TT_BARCODE, region->GetTaskType(names[0]));
    EXPECT_TRUE(parsed.set->GetTaskSetting(TT_TEXT, "simplified_label_task"));

    // The set keeps the task alive behind this raw pointer. It is used again after the second
    // update, which shows that the same object is changed in place.
    auto* document = dynamic_cast<VT_TaskSettingBase*>(parsed.set->GetTaskSetting(TT_TABLE, "dt").get());
    ASSERT_NE(nullptr, document);
    EXPECT_EQ(ST_REGION_PREDETECTION, document->GetStartSetion());
    // Bit 8 ends the document task at detection. The second update asks for bit 16, and the same
    // task then ends at normalization.
    EXPECT_EQ(ST_DOCUMENT_DETECTION, document->GetTerminateSetting().section);

    const tagSimplifiedLumivexSettings back = Read(parsed.set.get(), "doc");
    EXPECT_EQ(2 | 4 | 8, back.capturedResultItemTypes);
    EXPECT_EQ(9, back.barcodeSettings.expectedBarcodesCount);
    EXPECT_STREQ("[A-Z]{3}", back.labelSettings.lineStringRegExPattern);

    // Clearing a bit drops the task from the region but not from the set.
    s = back;
    // Asks for 20: the label task stays, the barcode task goes, and the document task switches to
    // its other end section.
    s.capturedResultItemTypes = 4 | 16;
    ASSERT_EQ(0, Apply(parsed.set.get(), "doc", s).code);
    EXPECT_EQ(4 | 16, Read(parsed.set.get(), "doc").capturedResultItemTypes);
    // The region fetched before this update already shows the change, leaving the label and
    // document tasks. The names copied earlier still hold the barcode task's name for the next
    // check.
    EXPECT_EQ(2u, region->GetTaskSettingNameArray().size());
    EXPECT_TRUE(parsed.set->GetTaskSetting(TT_BARCODE, names[0]));
    EXPECT_EQ(ST_DOCUMENT_NORMALIZATION, document->GetTerminateSetting().section);
}

TEST_F(SimplifiedSettings, ARefusedNewTaskIsNotRegistered)
{
    apitest::ParsedSet parsed = Parse(R"({
        "LumivexTemplates": [{"Name": "doc", "ImageROIProcessingNameArray": ["region"]}],
        "TargetROIDefOptions": [{"Name": "region", "TaskSettingNameArray": ["dt"]}],
        "DocumentNormalizerTaskSettingOptions": [{"Name": "dt"}]
    })");
    tagSimplifiedLumivexSettings s = Read(parsed.set.get(), "doc");
    const std::string json = apitest::OutputAll(parsed.set.get());
    s.capturedResultItemTypes = 2 | 4;
    // The barcode part of the request is valid, so the refused label count must also keep the new
    // barcode task out of the set.
    s.labelSettings.maxThreadsInOneTask = 0;
    const Update update = Apply(parsed.set.get(), "doc", s);
    EXPECT_EQ(-10038, update.code);
    EXPECT_EQ("SimplifiedLabelRecognizerSettings::maxThreadsInOneTask The parameter value invalid or out of range.",
              update.message);
    EXPECT_EQ(json, apitest::OutputAll(parsed.set.get()));
    // The region still lists its document task alone, although the update asked for bits 2 and 4
    // without 16.
    EXPECT_EQ(16, Read(parsed.set.get(), "doc").capturedResultItemTypes);
}

TEST_F(SimplifiedSettings, TemplatesTheRecordCannotExpress)
{
    tagSimplifiedLumivexSettings defaults{};
    apitest::ParsedSet parsed = Parse(kTwoTasks);
    // An unknown template name is reported by its code, and the record keeps its defaults, as the
    // next two checks show.
    EXPECT_EQ(-10036, FKW_GetSimplifiedSettings(parsed.set.get(), "missing", &defaults));
    EXPECT_EQ(1, defaults.barcodeSettings.expectedBarcodesCount);
    EXPECT_EQ(16, defaults.barcodeSettings.localizationModes[1]);
    const Update unknown = Apply(parsed.set.get(), "missing", defaults);
    EXPECT_EQ(-10036, unknown.code);
    EXPECT_EQ("The template name invalid.", unknown.message);
    EXPECT_EQ(-10002, FKW_GetSimplifiedSettings(parsed.set.get(), "simple", nullptr));
    EXPECT_EQ(-10002, FKW_GetSimplifiedSettings(nullptr, "simple", &defaults));
    char message[32];
    // A null record is refused with a message as well as a code; the 13 characters and their
    // terminator fit the 32 bytes.
    EXPECT_EQ(-10002, FKW_UpdateSettings(parsed.set.get(), "simple", nullptr, message, sizeof(message)));
    EXPECT_STREQ("Null pointer.", message);

    // Two shapes with no place in a flat record: a template with two regions, and a region with
    // two barcode tasks. The first is refused even though both regions share one task.
    const char* complex[] = {
        R"({"LumivexTemplates": [{"Name": "t", "ImageROIProcessingNameArray": ["a", "b"]}],
            "TargetROIDefOptions": [{"Name": "a", "TaskSettingNameArray": ["bt"]},
                                    {"Name": "b", "TaskSettingNameArray": ["bt"]}],
            "BarcodeReaderTaskSettingOptions": [{"Name": "bt"}]})",
        R"({"LumivexTemplates": [{"Name": "t", "ImageROIProcessingNameArray": ["a"]}],
            "TargetROIDefOptions": [{"Name": "a", "TaskSettingNameArray": ["b1", "b2"]}],
            "BarcodeReaderTaskSettingOptions": [{"Name": "b1"}, {"Name": "b2"}]})",
    };
    for (const char* json : complex) {
        apitest::ParsedSet two = Parse(json);
        ASSERT_EQ(0, two.code) << two.message;
        int code = 0;
        // The failed read leaves a record equal to the defaults, with nothing of the template half
        // copied into it.
        EXPECT_TRUE(SameRecord(defaults, Read(two.set.get(), "t", &code)));
        EXPECT_EQ(-10061, code);
        const Update update = Apply(two.set.get(), "t", defaults);
        EXPECT_EQ(-10061, update.code);
        EXPECT_EQ("The template is complex.", update.message);
    }

    // A region without points reads as the whole image, with its own flag.
    apitest::ParsedSet pixels = Parse(R"({
        "LumivexTemplates": [{"Name": "t", "ImageROIProcessingNameArray": ["a"]}],
        "TargetROIDefOptions": [{"Name": "a", "TaskSettingNameArray": ["lt"],
                                 "Location": {"Offset": {"MeasuredByPercentage": 0}}}],
        "LabelRecognizerTaskSettingOptions": [{"Name": "lt"}]})");
    const tagSimplifiedLumivexSettings whole = Read(pixels.set.get(), "t");
    EXPECT_EQ(4, whole.capturedResultItemTypes);
    // The flag comes from the template even though the corners are filled in as 0 and 100.
    EXPECT_EQ(0, whole.roiMeasuredInPercentage);
    EXPECT_EQ(100, whole.roi.points[2].x);
    EXPECT_EQ(100, whole.roi.points[2].y);
    EXPECT_EQ(0, whole.roi.points[3].x);
    // The region has no barcode task, so that part of the record keeps its defaults.
    EXPECT_TRUE(std::memcmp(&defaults.barcodeSettings, &whole.barcodeSettings, sizeof(whole.barcodeSettings)) == 0);
}

TEST(ProductParaFuncLoader, MissingModulesAndKindsAreReportedOnce)
{
    // An instance of its own, so that the failed module is not remembered by the loader the other
    // tests share.
    ProductParaFuncLoader loader;
    ASSERT_TRUE(loader.SetModuleName(TT_BARCODE, "KitTestMissingProduct"));
    // Refused because the loader has no entry for this type, although the module name itself is
    // valid.
    EXPECT_FALSE(loader.SetModuleName(TT_CODEPARSER, "KitTestBarcodeProduct"));
    EXPECT_FALSE(loader.SetModuleName(TT_TEXT, "../lib/evil"));
    // The first attempt tries to load the module and the second answers from the stored flag; both
    // must give the same code and message.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int code = 0;
        char message[96];
        EXPECT_EQ(nullptr, loader.CreateSimplifiedTask(TT_BARCODE, nullptr, nullptr, code, message, sizeof(message)));
        EXPECT_EQ(-10065, code);
        EXPECT_STREQ("KitTestMissingProduct Module was not found.", message);
    }
    // Once tried, the module name is fixed.
    EXPECT_FALSE(loader.SetModuleName(TT_BARCODE, "KitTestBarcodeProduct"));

    int code = 0;
    char message[96];
    // A type without a product is refused before any module is looked for, hence a code different
    // from that of a missing module.
    EXPECT_EQ(nullptr, loader.CreateSimplifiedTask(TT_CODEPARSER, nullptr, nullptr, code, message, sizeof(message)));
    EXPECT_EQ(-10038, code);
    EXPECT_STREQ("CreateSimplifiedTask failed. TaskType: TT_CODEPARSER", message);

    // A module without the factory.
    ProductParaFuncLoader wrongModule;
    // The module exists but holds another product's factory. The code equals that of a missing
    // module, so only the message tells the two apart.
    ASSERT_TRUE(wrongModule.SetModuleName(TT_TEXT, "KitTestBarcodeProduct"));
    EXPECT_EQ(nullptr, wrongModule.CreateSimplifiedTask(TT_TEXT, nullptr, nullptr, code, message, sizeof(message)));
    EXPECT_EQ(-10065, code);
    EXPECT_STREQ("LVZ_CreateSimplifiedTask was not found in KitTestBarcodeProduct.", message);
}

}  // namespace
