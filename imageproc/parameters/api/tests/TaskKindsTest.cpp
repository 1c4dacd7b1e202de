#include <string>

#include <gtest/gtest.h>

#include "ApiTestUtil.h"
#include "falvex/SemanticProcessorGroup.h"

namespace {

using namespace veltrosan;
using apitest::Parse;

struct Kinds {
    bool barcode, text, document, codeParser;
    bool operator==(const Kinds& o) const
    {
        return barcode == o.barcode && text == o.text && document == o.document && codeParser == o.codeParser;
    }
};

std::ostream& operator<<(std::ostream& out, const Kinds& k)
{
    return out << k.barcode << k.text << k.document << k.codeParser;
}

Kinds Check(QVLParameterBase* set, const char* name)
{
    Kinds k{true, true, true, true};
    FKW_CheckTaskType(set, name, &k.barcode, &k.text, &k.document, &k.codeParser);
    return k;
}

const char kChained[] = R"({
    "LumivexTemplates": [
        {"Name": "chain", "ImageROIProcessingNameArray": ["first"]},
        {"Name": "parse", "ImageROIProcessingNameArray": ["idle"], "SemanticProcessingNameArray": ["sem"]},
        {"Name": "mixed", "ImageROIProcessingNameArray": ["idle"]}],
    "TargetROIDefOptions": [
        {"Name": "first", "TaskSettingNameArray": ["bt"],
         "Location": {"ReferenceObjectFilter": {"ReferenceTargetROIDefNameArray": ["second"]}}},
        {"Name": "second", "TaskSettingNameArray": ["dt"],
         "Location": {"ReferenceObjectFilter": {"ReferenceTargetROIDefNameArray": ["third", "first"]}}},
        {"Name": "third", "TaskSettingNameArray": ["lt"]},
        {"Name": "idle", "TaskSettingNameArray": ["dt"]}],
    "SemanticProcessingOptions": [{"Name": "sem", "TaskSettingNameArray": ["cp"]}],
    "CodeParserTaskSettingOptions": [{"Name": "cp"}],
    "BarcodeReaderTaskSettingOptions": [{"Name": "bt"}],
    "LabelRecognizerTaskSettingOptions": [{"Name": "lt"}],
    "DocumentNormalizerTaskSettingOptions": [{"Name": "dt"}]
})";

TEST(CheckTaskType, FollowsReferenceFilterChainsAndSemanticSettings)
{
    apitest::ParsedSet parsed = Parse(kChained);
    ASSERT_EQ(0, parsed.code) << parsed.message;
    QVLParameterBase* set = parsed.set.get();
    const struct {
        const char* name;
        Kinds expected;
    } cases[] = {
        {"chain", {true, true, true, false}},  // first -> second -> third, and back to first
        {"parse", {false, false, true, true}},
        {"", {true, true, true, false}},  // the first template
        {"missing", {false, false, false, false}},
        {"*", {true, true, true, false}},  // every region; never the code parser
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Check(set, c.name)) << c.name;
    EXPECT_EQ((Kinds{false, false, false, false}), Check(set, nullptr));
    EXPECT_EQ((Kinds{false, false, false, false}), Check(nullptr, "chain"));
}

TEST(CheckTaskType, SemanticFilterRegionsAndTheBuiltInRegion)
{
    apitest::ParsedSet parsed = Parse(R"({
        "LumivexTemplates": [{"Name": "t", "ImageROIProcessingNameArray": ["a"], "SemanticProcessingNameArray":
                              ["sem"]}],
        "TargetROIDefOptions": [{"Name": "a", "TaskSettingNameArray": ["dt"]},
                                {"Name": "b", "TaskSettingNameArray": ["bt"]}],
        "SemanticProcessingOptions": [{"Name": "sem", "ReferenceObjectFilter":
                                       {"ReferenceTargetROIDefNameArray": ["b"]}}],
        "BarcodeReaderTaskSettingOptions": [{"Name": "bt"}],
        "DocumentNormalizerTaskSettingOptions": [{"Name": "dt"}]})");
    ASSERT_EQ(0, parsed.code) << parsed.message;
    EXPECT_EQ((Kinds{true, false, true, false}), Check(parsed.set.get(), "t"));

    apitest::ParsedSet builtIn = Parse(nullptr);
    EXPECT_EQ((Kinds{true, true, true, false}), Check(builtIn.set.get(), ""));
}

TEST(CreateSemanticProcessors, OneProcessorPerSettingWithItsParserTasks)
{
    apitest::ParsedSet parsed = Parse(R"({
        "LumivexTemplates": [{"Name": "t", "ImageROIProcessingNameArray": ["r"],
                              "SemanticProcessingNameArray": ["second", "first"]}],
        "TargetROIDefOptions": [{"Name": "r", "TaskSettingNameArray": ["lt"]}],
        "LabelRecognizerTaskSettingOptions": [{"Name": "lt"}],
        "SemanticProcessingOptions": [{"Name": "first", "TaskSettingNameArray": ["cp1", "cp2"]},
                                      {"Name": "second", "TaskSettingNameArray": ["cp2"]}],
        "CodeParserTaskSettingOptions": [{"Name": "cp1"}, {"Name": "cp2"}]})");
    ASSERT_EQ(0, parsed.code) << parsed.message;
    VTRef<VT_LumivexSetting> capture = parsed.set->GetParameter<VT_LumivexSetting>("t");
    VTRef<SemanticProcessorGroup> group(FKW_CreateSemanticProcessors(parsed.set.get(), capture.get()));
    ASSERT_TRUE(group);
    EXPECT_EQ(1, group->GetReferenceCount());
    const std::vector<VTRef<SemanticProcessor>>& processors = group->GetProcessors();
    ASSERT_EQ(2u, processors.size());
    EXPECT_EQ("second", processors[0]->GetName());
    EXPECT_EQ(parsed.set->GetParameter<VT_SemanticSetting>("second").get(), processors[0]->GetSetting());
    ASSERT_EQ(2u, processors[1]->GetTaskObjects().size());
    const SJKTaskObject& task = *processors[1]->GetTaskObjects()[1];
    EXPECT_EQ("cp2", task.GetTaskName());
    EXPECT_FALSE(task.GetParserSettings().empty());
    EXPECT_EQ(parsed.set->GetCodeParserSetting(), task.GetParserSettings());

    // Without code-parser settings there is nothing to parse with.
    apitest::ParsedSet bare = Parse(R"({
        "LumivexTemplates": [{"Name": "t", "ImageROIProcessingNameArray": ["r"],
                              "SemanticProcessingNameArray": ["first"]}],
        "TargetROIDefOptions": [{"Name": "r", "TaskSettingNameArray": ["lt"]}],
        "LabelRecognizerTaskSettingOptions": [{"Name": "lt"}],
        "SemanticProcessingOptions": [{"Name": "first"}]})");
    ASSERT_EQ(0, bare.code) << bare.message;
    capture = bare.set->GetParameter<VT_LumivexSetting>("t");
    group = FKW_CreateSemanticProcessors(bare.set.get(), capture.get());
    ASSERT_TRUE(group);
    ASSERT_EQ(1u, group->GetProcessors().size());
    EXPECT_TRUE(group->GetProcessors()[0]->GetTaskObjects().empty());

    EXPECT_EQ(nullptr, FKW_CreateSemanticProcessors(nullptr, capture.get()));
    EXPECT_EQ(nullptr, FKW_CreateSemanticProcessors(bare.set.get(), nullptr));
}

class FilterCodeParseInput : public testing::Test {
protected:
    void SetUp() override
    {
        m_parsed = Parse(R"({
            "LumivexTemplates": [{"Name": "t", "ImageROIProcessingNameArray": ["lines"]}],
            "TargetROIDefOptions": [{"Name": "lines", "TaskSettingNameArray": ["lt"]}],
            "LabelRecognizerTaskSettingOptions": [{"Name": "lt"}],
            "SemanticProcessingOptions": [
                {"Name": "numbered", "ReferenceObjectFilter": {"ReferenceTargetROIDefNameArray": ["lines"],
                 "AtomicResultTypeArray": ["ART_TEXT_LINE"],
                 "TextLineFilteringCondition": {"LineNumbers": "1,3"}}},
                {"Name": "pattern", "ReferenceObjectFilter": {"ReferenceTargetROIDefNameArray": ["lines"],
                 "TextLineFilteringCondition": {"LineStringRegExPattern": "[A-Z]{2}"}}},
                {"Name": "broken", "ReferenceObjectFilter": {"ReferenceTargetROIDefNameArray": ["lines"],
                 "TextLineFilteringCondition": {"LineStringRegExPattern": "([A-Z"}}},
                {"Name": "repeat", "ReferenceObjectFilter": {"ReferenceTargetROIDefNameArray": ["lines"],
                 "TextLineFilteringCondition": {"LineStringRegExPattern": "(A|B)*"}}},
                {"Name": "unconditioned", "ReferenceObjectFilter": {"ReferenceTargetROIDefNameArray": ["lines"]}},
                {"Name": "unfiltered"}]})");
        ASSERT_EQ(0, m_parsed.code) << m_parsed.message;
    }
    VT_SemanticSetting* Setting(const char* name)
    {
        return m_parsed.set->GetParameter<VT_SemanticSetting>(name).get();
    }

    apitest::ParsedSet m_parsed;
};

TEST_F(FilterCodeParseInput, AppliesRegionTypeLineAndWholeTextPattern)
{
    const std::string longest(2048, 'A');
    const std::string tooLong(2049, 'A');
    const struct {
        const char* setting;
        RegionObjectElementType type;
        const char* region;
        int line;
        const char* text;
        bool expected;
    } cases[] = {
        {"numbered", ROET_RECOGNIZED_TEXT_LINE, "lines", 3, "x", true},
        {"numbered", ROET_RECOGNIZED_TEXT_LINE, "lines", 2, "x", false},
        {"numbered", ROET_DECODED_BARCODE, "lines", 1, "x", false},  // not a text line
        {"numbered", ROET_RECOGNIZED_TEXT_LINE, "Lines", 1, "x", false},  // names compare exactly
        {"pattern", ROET_DECODED_BARCODE, "lines", 9, "AB", true},  // no type list: every type
        {"pattern", ROET_RECOGNIZED_TEXT_LINE, "lines", 0, "ABC", false},  // the whole text must match
        {"pattern", ROET_RECOGNIZED_TEXT_LINE, "lines", 0, "xAB", false},
        {"pattern", ROET_RECOGNIZED_TEXT_LINE, "lines", 0, nullptr, false},  // null is the empty text
        {"pattern", ROET_RECOGNIZED_TEXT_LINE, "lines", 0, "AB", true},  // compiled pattern reused
        {"broken", ROET_RECOGNIZED_TEXT_LINE, "lines", 0, "AB", false},
        {"unconditioned", ROET_RECOGNIZED_TEXT_LINE, "lines", 0, "AB", false},
        {"repeat", ROET_RECOGNIZED_TEXT_LINE, "lines", 0, longest.c_str(), true},
        {"repeat", ROET_RECOGNIZED_TEXT_LINE, "lines", 0, tooLong.c_str(), false},  // refused, not recursed
        {"unfiltered", ROET_RECOGNIZED_TEXT_LINE, "lines", 0, "AB", false},
    };
    for (const auto& c : cases) {
        const std::string shown = c.text ? std::string(c.text).substr(0, 8) : "(null)";
        EXPECT_EQ(c.expected, FKW_FilterCodeParseInput(c.type, c.region, c.line, c.text, Setting(c.setting)))
            << c.setting << " " << c.region << " " << c.line << " " << shown;
    }
    EXPECT_FALSE(FKW_FilterCodeParseInput(ROET_RECOGNIZED_TEXT_LINE, nullptr, 0, "AB", Setting("pattern")));
    EXPECT_FALSE(FKW_FilterCodeParseInput(ROET_RECOGNIZED_TEXT_LINE, "lines", 0, "AB", nullptr));
}

}  // namespace
