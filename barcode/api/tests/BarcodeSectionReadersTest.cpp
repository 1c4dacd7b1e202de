/*
 * Feeds JSON templates to a parameter document, reads the format specification section and then
 * the task section, and checks codes, messages and the objects registered. A shared helper
 * performs the three steps in that order and stops at the first nonzero code, so a test sees the
 * code and text of the step that failed. The tests cover inheritance between tasks, the two
 * built-in specifications and their names, repeated reads after success and after failure, and
 * writing settings back to JSON.
 */
#include <string>

#include <gtest/gtest.h>

#include "ParameterTestUtil.h"
#include "api/KJQParameterReaders.h"
#include "falvex/TemplateJsonKeys.h"

namespace {

using namespace veltrosan;

// The document travels with the outcome, so a test can look at what was registered, or read again,
// after the helper has returned. The code starts at -1, which no successful step leaves behind.
struct Read {
    VTRef<VT_QVLParameter> document = MakeRef<VT_QVLParameter>();
    int code = -1;
    std::string text;
};

// Parses a template and reads both barcode sections, as the barcode
// library's create-parameters does.
Read ReadSections(const std::string& json)
{
    Read read;
    read.code = read.document->InitParameterFromString(json.c_str(), read.text);
    if (read.code != 0)
        return read;
    // Specifications come before tasks because a task refers to them by name. An unknown name such
    // as "nope" ends in -10037.
    read.code = read.document->CreateParameters<KJQ_BarcodeFormatSpecification>(read.text);
    if (read.code == 0)
        read.code = read.document->CreateParameters<KJQ_BarcodeReaderTaskSetting>(read.text);
    return read;
}

// Lists just the built-in specifications the document added, in their stored order. Specifications
// from the template are found through the map or by name instead.
std::vector<std::string> DefaultNames(VT_QVLParameter& document)
{
    std::vector<std::string> names;
    for (const auto& spec : document.GetDefaultBarcodeFormatSpecifications())
        names.push_back(spec->GetName());
    return names;
}

TEST(BarcodeSectionReaders, ReadFailuresGiveTheirCodesAndMessages)
{
    // A null message means that only the code is compared. In these cases -10031 goes with a wrong
    // JSON type, -10033 with an empty or out-of-range value, -10034 with a missing name, -10035
    // with a repeated name, -10037 with an unknown specification name and -10038 with a task that
    // names itself as its base.
    struct Case {
        const char* json;
        int code;
        const char* message;
    } const cases[] = {
        {R"({"BarcodeFormatSpecificationOptions": {}})", -10031, nullptr},
        {R"({"BarcodeReaderTaskSettingOptions": {}})", -10031, "BarcodeReaderTaskSettingOptions"},
        {R"({"BarcodeReaderTaskSettingOptions": [{"Name": "A"}, {"Name": "A"}]})", -10035, nullptr},
        {R"({"BarcodeReaderTaskSettingOptions": [{"ExpectedBarcodesCount": 1}]})", -10034, nullptr},
        {R"({"BarcodeReaderTaskSettingOptions": [{"Name": 5}]})", -10031, nullptr},
        {R"({"BarcodeReaderTaskSettingOptions": [{"Name": ""}]})", -10033, nullptr},
        {R"({"BarcodeReaderTaskSettingOptions": [{"Name": "A", "BarcodeFormatSpecificationNameArray": ["nope"]}]})",
         -10037, "nope is a invalid BarcodeFormatSpecification name."},
        {R"({"BarcodeReaderTaskSettingOptions": [{"Name": "A", "BaseBarcodeReaderTaskSettingName": "A"}]})", -10038,
         "BarcodeReaderTaskSetting: invalid baseName"},
        {R"({"BarcodeReaderTaskSettingOptions": [{"Name": "A", "LocalizationModes": []}]})", -10033,
         "BarcodeReaderTaskSetting:LocalizationModes invalid"},
        {R"({"BarcodeFormatSpecificationOptions": [{"Name": "S", "MinResultConfidence": 101}]})", -10033,
         "BarcodeFormatSpecification:MinResultConfidence invalid"},
    };
    for (const Case& c : cases) {
        // Each case gets a new document, so names registered by one case cannot collide with those
        // of the next.
        Read read = ReadSections(c.json);
        EXPECT_EQ(c.code, read.code) << c.json;
        if (c.message) {
            EXPECT_EQ(c.message, read.text) << c.json;
        }
    }
}

TEST(BarcodeSectionReaders, DefaultsAndBasesDefinedLater)
{
    // The child stands before its base, so the base cannot be looked up while the child's own
    // entry is being read. The child sets only the clarity flag; the count 7 and the specification
    // name "qr" reach it from "zbase".
    Read read = ReadSections(R"({
        "BarcodeFormatSpecificationOptions": [{"Name": "qr", "BarcodeFormatIds": ["BF_QR_CODE"]}],
        "BarcodeReaderTaskSettingOptions": [
            {"Name": "child", "BaseBarcodeReaderTaskSettingName": "zbase", "ReturnBarcodeZoneClarity": 1},
            {"Name": "zbase", "ExpectedBarcodesCount": 7, "BarcodeFormatSpecificationNameArray": ["qr"]}]})");
    ASSERT_EQ(0, read.code) << read.text;
    EXPECT_EQ((std::vector<std::string>{"bfs1_default", "bfs2_default"}), DefaultNames(*read.document));

    VTRef<KJQ_BarcodeReaderTaskSetting> child = read.document->GetParameter<KJQ_BarcodeReaderTaskSetting>("child");
    // The assertion has to stop the test here, since the lines below dereference the pointer.
    ASSERT_TRUE(child);
    EXPECT_EQ(7, child->GetExpectedBarcodesCount());
    EXPECT_EQ(1, child->GetReturnBarcodeZoneClarity());
    EXPECT_EQ(read.document.get(), child->GetQVLParameter());
    const auto& resolved = child->GetBarcodeFormatSpecificationArray();
    // Three entries are one named specification plus the two built-in ones. The named one comes
    // first, so index 1 is the first built-in, the one that reads mirrored symbols.
    ASSERT_EQ(3u, resolved.size());
    EXPECT_EQ("qr", resolved[0]->GetName());
    EXPECT_EQ(kjq::MM_BOTH, resolved[1]->GetMirrorMode());
    EXPECT_EQ(KJQ_BarcodeFormatSpecification::SpecialMirrorModeFormatUnion(), resolved[1]->GetBarcodeFormatIds());
    EXPECT_FALSE(read.document->GetParameter<KJQ_BarcodeReaderTaskSetting>("missing"));

    // Without the section the built-in task is still registered.
    Read bare = ReadSections("{}");
    ASSERT_EQ(0, bare.code) << bare.text;
    VTRef<VT_ParameterFieldBase> task = bare.document->GetTaskSetting(TT_BARCODE, "kjq_task_default");
    // The lookup by task type returns the common base class, so the cast also proves which kind of
    // setting was registered.
    auto* builtIn = dynamic_cast<KJQ_BarcodeReaderTaskSetting*>(task.get());
    ASSERT_NE(nullptr, builtIn);
    // With no specification named, only the two built-in ones are resolved.
    EXPECT_EQ(2u, builtIn->GetBarcodeFormatSpecificationArray().size());

    // A second call reads nothing.
    std::string text;
    EXPECT_EQ(0, read.document->CreateParameters<KJQ_BarcodeReaderTaskSetting>(text));
    EXPECT_EQ(0, read.document->CreateParameters<KJQ_BarcodeFormatSpecification>(text));
    // Still two: the repeated call has not added the built-in specifications again.
    EXPECT_EQ(2u, read.document->GetDefaultBarcodeFormatSpecifications().size());
}

TEST(BarcodeSectionReaders, UserSpecificationsNamedLikeTheBuiltInOnes)
{
    // Same formats under the plain name: the user's replaces the built-in.
    Read same = ReadSections(R"({"BarcodeFormatSpecificationOptions": [{"Name": "bfs1_default",
        "BarcodeFormatIds": ["BF_QR_CODE", "BF_DATAMATRIX", "BF_PDF417", "BF_AZTEC", "BF_MICRO_QR",
                             "BF_MICRO_PDF417", "BF_DOTCODE"]}]})");
    ASSERT_EQ(0, same.code) << same.text;
    // Only the second built-in is left in the list, because the user's entry has taken the place
    // of the first.
    EXPECT_EQ((std::vector<std::string>{"bfs2_default"}), DefaultNames(*same.document));

    // Other formats: the built-in one is added under a stamped name, and
    // every stamped name already taken moves it on to a counter.
    const std::string stamped = "bfs2_default" + std::to_string(static_cast<long>(std::time(nullptr)));
    // Both plain names are taken by entries with formats unlike those of the built-in ones, so
    // neither built-in is replaced and both need a new name.
    Json::Value root = ParseJson(R"({"BarcodeFormatSpecificationOptions": [
        {"Name": "bfs1_default", "BarcodeFormatIds": ["BF_QR_CODE"]},
        {"Name": "bfs2_default", "BarcodeFormatIds": ["BF_CODE_39"]}]})");
    // If the second does not change before the read, the stamped name and its first two counters
    // are all occupied, so the search for a free name has to go past "_2".
    for (const std::string& taken : {stamped, stamped + "_1", stamped + "_2"}) {
        Json::Value entry(Json::objectValue);
        entry["Name"] = taken;
        root["BarcodeFormatSpecificationOptions"].append(entry);
    }
    Json::StreamWriterBuilder writer;
    Read other = ReadSections(Json::writeString(writer, root));
    ASSERT_EQ(0, other.code) << other.text;
    const std::vector<std::string> names = DefaultNames(*other.document);
    ASSERT_EQ(2u, names.size());
    // rfind with position 0 can match only at the start, so 0 means "begins with". The final 1 is
    // the leading digit of the clock's count of seconds, which shows that the stamp was appended.
    EXPECT_EQ(0u, names[0].rfind("bfs1_default1", 0)) << names[0];
    // The clock may tick between the two; the name is free either way.
    EXPECT_EQ(0u, names[1].rfind("bfs2_default", 0)) << names[1];
    // The map holds the user's names, so a count of zero means the built-in one did not settle on
    // a name already taken.
    EXPECT_FALSE(other.document->GetBarcodeFormatSpecificationMap().count(names[1]));
}

TEST(BarcodeSectionReaders, AFailedReadKeepsNothingSoARetryFailsAlike)
{
    // In both sections "a" is valid and "b" is not, so the failure comes after one good entry. If
    // that entry stayed behind, the map would not be empty, and a retry could meet "a" as a
    // duplicate.
    const std::string json = R"({
        "BarcodeFormatSpecificationOptions": [{"Name": "a"}, {"Name": "b", "MirrorMode": "MM_UPSIDE_DOWN"}],
        "BarcodeReaderTaskSettingOptions": [{"Name": "a"}, {"Name": "b", "DeblurModes": 3}]})";
    Read read = ReadSections(json);
    ASSERT_EQ(-10033, read.code);
    EXPECT_TRUE(read.document->GetBarcodeFormatSpecificationMap().empty());
    EXPECT_TRUE(read.document->GetDefaultBarcodeFormatSpecifications().empty());
    std::string text;
    // The same code again shows that a failed section is not marked as read. After a success the
    // second call returns 0 without reading.
    EXPECT_EQ(-10033, read.document->CreateParameters<KJQ_BarcodeFormatSpecification>(text));

    // The specification section is left out here, because its failure would end the helper before
    // it reached the tasks. DeblurModes is a number instead of an array, hence -10031.
    Read tasks = ReadSections(R"({"BarcodeReaderTaskSettingOptions": [{"Name": "a"}, {"Name": "b", "DeblurModes": 3}]})");
    ASSERT_EQ(-10031, tasks.code);
    EXPECT_TRUE(tasks.document->GetTaskMapPointer(TT_BARCODE)->empty());
    EXPECT_EQ(-10031, tasks.document->CreateParameters<KJQ_BarcodeReaderTaskSetting>(text));
}

TEST(BarcodeSectionReaders, EveryKeyRoundTrips)
{
    const std::string json = R"({
        "BarcodeFormatSpecificationOptions": [{"Name": "s", "BarcodeFormatIds": ["BF_PDF417"],
            "MinResultConfidence": 50, "BarcodeTextRegExPattern": "[A-Z]+", "MirrorMode": "MM_BOTH",
            "BarcodeTextLengthRangeArray": [{"MinValue": 3}]}],
        "BarcodeReaderTaskSettingOptions": [{"Name": "t", "ExpectedBarcodesCount": 2, "MaxThreadsInOneTask": 2,
            "BarcodeFormatIds": ["BF_ALL"], "BarcodeFormatSpecificationNameArray": ["s"],
            "DeblurModes": [{"Mode": "DM_SHARPENING"}],
            "LocalizationModes": [{"Mode": "LM_STATISTICS", "ScanStride": 5, "ModuleSize": 4}],
            "DPMCodeReadingModes": [{"Mode": "DPMCRM_GENERAL"}],
            "BarcodeColourModes": [{"Mode": "BICM_LIGHT_ON_DARK", "LightReflection": 0}],
            "BarcodeComplementModes": [{"Mode": "BCM_AUTO"}],
            "DeformationResistingModes": [{"Mode": "DRM_GENERAL", "Level": 3}],
            "ReturnBarcodeZoneClarity": 1, "TextResultOrderModes": [{"Mode": "TROM_FORMAT"}]}]})";
    Read first = ReadSections(json);
    ASSERT_EQ(0, first.code) << first.text;
    VTRef<KJQ_BarcodeReaderTaskSetting> task = first.document->GetParameter<KJQ_BarcodeReaderTaskSetting>("t");
    VTRef<KJQ_BarcodeFormatSpecification> spec = first.document->GetParameter<KJQ_BarcodeFormatSpecification>("s");
    ASSERT_TRUE(task && spec);

    // The written objects go back into arrays under the two section keys, since GenerateJson
    // yields a single entry and not a whole template.
    Json::Value written(Json::objectValue);
    written["BarcodeFormatSpecificationOptions"].append(spec->GenerateJson());
    written["BarcodeReaderTaskSettingOptions"].append(task->GenerateJson());
    Json::StreamWriterBuilder writer;
    Read second = ReadSections(Json::writeString(writer, written));
    ASSERT_EQ(0, second.code) << second.text;
    VTRef<KJQ_BarcodeReaderTaskSetting> task2 = second.document->GetParameter<KJQ_BarcodeReaderTaskSetting>("t");
    VTRef<KJQ_BarcodeFormatSpecification> spec2 = second.document->GetParameter<KJQ_BarcodeFormatSpecification>("s");
    ASSERT_TRUE(task2 && spec2);
    // Two generated forms are compared, not the source text, because writing may add defaults or
    // order keys differently. A key left out by both writings would pass here, so the checks below
    // compare a few values with the source directly.
    EXPECT_EQ(task->GenerateJson(), task2->GenerateJson());
    EXPECT_EQ(spec->GenerateJson(), spec2->GenerateJson());
    EXPECT_EQ(BF_ALL, task2->GetBarcodeFormatIds());
    EXPECT_EQ(5, task2->GetLocalizationModes()[0].scanStride);
    // The pattern must still work as a compiled expression after the second read, not just survive
    // as a string.
    EXPECT_TRUE(spec2->GetRegEx()->MatchesWholeText("PDF"));
}

}  // namespace
