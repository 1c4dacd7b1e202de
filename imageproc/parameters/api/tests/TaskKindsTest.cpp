/*
 * Parses small JSON templates into a parameter set and checks what the FKW_ functions derive from
 * it: the kinds of task a template needs, the semantic processors it gets, and whether a
 * recognised item may go to a code parser. The tests check the code that Parse reports before they
 * use the set, then pass raw pointers out of it to the function under test. The ParsedSet must
 * therefore outlive those pointers, which is why it sits in a local or in the fixture's member.
 * The last test ends at the parsing step and looks only at the code and message.
 */
#include <pthread.h>

#include <string>

#include <gtest/gtest.h>
#include <json/json.h>

#include "ApiTestUtil.h"
#include "falvex/SemanticProcessorGroup.h"
#include "falvex/VTReferenceFilter.h"

namespace {

using namespace veltrosan;
using apitest::Parse;

// Holds the four output flags of FKW_CheckTaskType in the order of its parameters, so that one
// comparison covers them all. The brace lists in the tests depend on this order: barcode, text,
// document, code parser.
struct Kinds {
    bool barcode, text, document, codeParser;
    bool operator==(const Kinds& o) const
    {
        return barcode == o.barcode && text == o.text && document == o.document && codeParser == o.codeParser;
    }
};

// Lets a failed EXPECT_EQ print the flags as digits in field order, so {true, true, true, false}
// reads as 1110.
std::ostream& operator<<(std::ostream& out, const Kinds& k)
{
    return out << k.barcode << k.text << k.document << k.codeParser;
}

// Runs the check with a mutable set pointer and name, either of which may be null, and returns the
// flags by value.
Kinds Check(QVLParameterBase* set, const char* name)
{
    // The flags start as true, so a false in the result shows that the function cleared it, even
    // for a null set or an unknown name.
    Kinds k{true, true, true, true};
    FKW_CheckTaskType(set, name, &k.barcode, &k.text, &k.document, &k.codeParser);
    return k;
}

// The regions form a chain with a loop: first refers to second, and second refers to third and
// back to first. Their tasks differ in kind (bt, dt, lt), so each flag shows how far the search
// went. The region idle stands outside the chain, and the code parser task cp can be reached only
// through sem.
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

// For "parse", the region idle brings dt and the semantic setting brings cp, which gives {false,
// false, true, true}. For "chain" the template lists only first, so the text and document flags
// must come from the regions behind it, and the search must stop although second leads back to
// first.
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
    // A null name is not the same as an empty one: the empty name picks the first template, while
    // null clears every flag.
    EXPECT_EQ((Kinds{false, false, false, false}), Check(set, nullptr));
    EXPECT_EQ((Kinds{false, false, false, false}), Check(nullptr, "chain"));
}

TEST(CheckTaskType, SemanticFilterRegionsAndTheBuiltInRegion)
{
    // The template lists only region a, which brings the document task. Region b is named nowhere
    // but in the filter of sem, so the barcode flag is set only if that filter is followed. Since
    // sem has no task settings of its own, the code parser flag stays false.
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

    // Without any JSON text the set still has a first template, and its regions cover barcode,
    // text and document tasks but no code parser.
    apitest::ParsedSet builtIn = Parse(nullptr);
    EXPECT_EQ((Kinds{true, true, true, false}), Check(builtIn.set.get(), ""));
}

TEST(CreateSemanticProcessors, OneProcessorPerSettingWithItsParserTasks)
{
    // The template names second before first, while the options define them the other way round,
    // so the test can tell which of the two orders the processors follow.
    apitest::ParsedSet parsed = Parse(R"({
        "LumivexTemplates": [{"Name": "t", "ImageROIProcessingNameArray": ["r"],
                              "SemanticProcessingNameArray": ["second", "first"]}],
        "TargetROIDefOptions": [{"Name": "r", "TaskSettingNameArray": ["lt"]}],
        "LabelRecognizerTaskSettingOptions": [{"Name": "lt"}],
        "SemanticProcessingOptions": [{"Name": "first", "TaskSettingNameArray": ["cp1", "cp2"],
                                       "ReferenceObjectFilter": {"ReferenceTargetROIDefNameArray": ["r"],
                                                                 "AtomicResultTypeArray": ["ART_TEXT_LINE"]}},
                                      {"Name": "second", "TaskSettingNameArray": ["cp2"]}],
        "CodeParserTaskSettingOptions": [{"Name": "cp1"}, {"Name": "cp2"}]})");
    ASSERT_EQ(0, parsed.code) << parsed.message;
    VTRef<VT_LumivexSetting> capture = parsed.set->GetParameter<VT_LumivexSetting>("t");
    // The function returns a raw pointer, and the VTRef made here takes the reference that the
    // count of one below stands for.
    VTRef<SemanticProcessorGroup> group(FKW_CreateSemanticProcessors(parsed.set.get(), capture.get()));
    ASSERT_TRUE(group);
    EXPECT_EQ(1, group->GetReferenceCount());
    // Bound by reference to what the group returns, so it must not be used after group is assigned
    // again further down.
    const std::vector<VTRef<SemanticProcessor>>& processors = group->GetProcessors();
    ASSERT_EQ(2u, processors.size());
    // The processors follow the template's list, not the order of the options section.
    EXPECT_EQ("second", processors[0]->GetName());
    EXPECT_EQ(parsed.set->GetParameter<VT_SemanticSetting>("second").get(), processors[0]->GetSetting());
    // Index 1 is the setting first, whose tasks are cp1 and cp2 in that order, so the task at
    // index 1 must be cp2.
    ASSERT_EQ(2u, processors[1]->GetTaskObjects().size());
    const SJKTaskObject& task = *processors[1]->GetTaskObjects()[1];
    EXPECT_EQ("cp2", task.GetTaskName());
    // Checked before the comparison, because two empty strings would also be equal.
    EXPECT_FALSE(task.GetParserSettings().empty());
    EXPECT_EQ(parsed.set->GetCodeParserSetting(), task.GetParserSettings());

    // The reference filter is built from the setting's filter.
    EXPECT_EQ(nullptr, processors[0]->GetReferenceFilter());
    // The cast gives null both when there is no filter and when it is of another type, so the next
    // assertion covers both cases.
    auto* filter = dynamic_cast<VTReferenceFilter*>(processors[1]->GetReferenceFilter());
    ASSERT_NE(nullptr, filter);
    VTRef<VT_SemanticSetting> first = parsed.set->GetParameter<VT_SemanticSetting>("first");
    // Compares addresses: the filter must refer to the setting's own filter object, not to an
    // equal one.
    EXPECT_EQ(first->GetReferenceObjectFilter().get(), filter->GetSettings());
    EXPECT_EQ(std::vector<AtomicResultType>{ART_TEXT_LINE}, filter->GetAtomicResultTypeArray());
    EXPECT_EQ(1, filter->GetReferenceCount()) << "held by the processor alone";

    // Without code-parser settings there is nothing to parse with.
    apitest::ParsedSet bare = Parse(R"({
        "LumivexTemplates": [{"Name": "t", "ImageROIProcessingNameArray": ["r"],
                              "SemanticProcessingNameArray": ["first"]}],
        "TargetROIDefOptions": [{"Name": "r", "TaskSettingNameArray": ["lt"]}],
        "LabelRecognizerTaskSettingOptions": [{"Name": "lt"}],
        "SemanticProcessingOptions": [{"Name": "first"}]})");
    ASSERT_EQ(0, bare.code) << bare.message;
    capture = bare.set->GetParameter<VT_LumivexSetting>("t");
    // The assignment lets go of the earlier group. A setting without parser tasks still gets its
    // processor, only with an empty task list.
    group = FKW_CreateSemanticProcessors(bare.set.get(), capture.get());
    ASSERT_TRUE(group);
    ASSERT_EQ(1u, group->GetProcessors().size());
    EXPECT_TRUE(group->GetProcessors()[0]->GetTaskObjects().empty());

    // Either null argument gives a null group.
    EXPECT_EQ(nullptr, FKW_CreateSemanticProcessors(nullptr, capture.get()));
    EXPECT_EQ(nullptr, FKW_CreateSemanticProcessors(bare.set.get(), nullptr));
}

// Parses one set before each test, with semantic settings that differ in their filter: line
// numbers, a text pattern, a region with no condition, or no filter at all.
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
                {"Name": "runaway", "ReferenceObjectFilter": {"ReferenceTargetROIDefNameArray": ["lines"],
                 "TextLineFilteringCondition": {"LineStringRegExPattern": "([A-Z0-9]+-?)+"}}},
                {"Name": "repeat", "ReferenceObjectFilter": {"ReferenceTargetROIDefNameArray": ["lines"],
                 "TextLineFilteringCondition": {"LineStringRegExPattern": "(A|B)*"}}},
                {"Name": "unconditioned", "ReferenceObjectFilter": {"ReferenceTargetROIDefNameArray": ["lines"]}},
                {"Name": "unfiltered"}]})");
        // A fatal failure in SetUp keeps the test body from running, so the tests never work on a
        // set that failed to parse.
        ASSERT_EQ(0, m_parsed.code) << m_parsed.message;
    }
    // The temporary reference ends with the return, so the raw pointer is valid only while the set
    // in m_parsed holds the setting.
    VT_SemanticSetting* Setting(const char* name)
    {
        return m_parsed.set->GetParameter<VT_SemanticSetting>(name).get();
    }

    apitest::ParsedSet m_parsed;
};

TEST_F(FilterCodeParseInput, AppliesRegionTypeLineAndWholeTextPattern)
{
    // Both strings must outlive the table below, which keeps only their c_str() pointers. At 2048
    // and 100000 characters they are expected to match alike.
    const std::string longest(2048, 'A');
    const std::string tooLong(100000, 'A');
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
        {"pattern", ROET_RECOGNIZED_TEXT_LINE, "lines", 0, "AB", true},
        {"unconditioned", ROET_RECOGNIZED_TEXT_LINE, "lines", 0, "AB", false},
        {"repeat", ROET_RECOGNIZED_TEXT_LINE, "lines", 0, longest.c_str(), true},
        {"repeat", ROET_RECOGNIZED_TEXT_LINE, "lines", 0, tooLong.c_str(), true},  // no length limit
        {"unfiltered", ROET_RECOGNIZED_TEXT_LINE, "lines", 0, "AB", false},
    };
    for (const auto& c : cases) {
        // Shortens the text to eight characters so that a failure does not print 100000 letters,
        // and avoids building a std::string from null.
        const std::string shown = c.text ? std::string(c.text).substr(0, 8) : "(null)";
        EXPECT_EQ(c.expected, FKW_FilterCodeParseInput(c.type, c.region, c.line, c.text, Setting(c.setting)))
            << c.setting << " " << c.region << " " << c.line << " " << shown;
    }
    // The text "AB" would pass this pattern, so the refusal comes from the null region name; the
    // next line does the same for a null setting.
    EXPECT_FALSE(FKW_FilterCodeParseInput(ROET_RECOGNIZED_TEXT_LINE, nullptr, 0, "AB", Setting("pattern")));
    EXPECT_FALSE(FKW_FilterCodeParseInput(ROET_RECOGNIZED_TEXT_LINE, "lines", 0, "AB", nullptr));
}

// Runs body on a thread with a small stack, as a host's worker may have.
template <typename Body>
void OnSmallStack(Body body)
{
    pthread_attr_t attributes;
    ASSERT_EQ(0, pthread_attr_init(&attributes));
    // A stack of 256 KiB makes a matcher that recurses for each character overflow on text of a
    // few thousand characters.
    ASSERT_EQ(0, pthread_attr_setstacksize(&attributes, 256 * 1024));
    pthread_t thread;
    // pthread_create takes a plain function pointer, so the lambda captures nothing and receives
    // body through the void pointer argument.
    auto run = [](void* argument) -> void* {
        (*static_cast<Body*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(0, pthread_create(&thread, &attributes, run, &body));
    // The join must come before the return: the thread uses body, and whatever body captured, on
    // the caller's stack.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

TEST_F(FilterCodeParseInput, NestedRepetitionOnLongTextEndsQuickly)
{
    // A backtracking engine tries every split of the letters before the
    // final "!" fails, and recurses once per character.
    const std::string failing = std::string(2047, 'A') + "!";
    // Also 2048 characters, but a match: the group takes the letters with the hyphen in one round
    // and the digits in another.
    const std::string matching = std::string(1000, 'A') + "-" + std::string(1047, '7');
    // Short enough that recursion depth does not matter, so this one is about time: 28 letters can
    // be split into runs in 2^27 ways, about 134 million.
    const std::string shortFailing = std::string(28, 'A') + "!";
    VT_SemanticSetting* runaway = Setting("runaway");
    // Each entry starts as the opposite of what is expected. An ASSERT that fails in OnSmallStack
    // returns only from that helper, so without this a body that never ran could go unnoticed
    // here.
    bool results[3] = {true, false, true};
    OnSmallStack([&] {
        results[0] = FKW_FilterCodeParseInput(ROET_RECOGNIZED_TEXT_LINE, "lines", 0, failing.c_str(), runaway);
        results[1] = FKW_FilterCodeParseInput(ROET_RECOGNIZED_TEXT_LINE, "lines", 0, matching.c_str(), runaway);
        results[2] = FKW_FilterCodeParseInput(ROET_RECOGNIZED_TEXT_LINE, "lines", 0, shortFailing.c_str(), runaway);
    });
    EXPECT_FALSE(results[0]);
    EXPECT_TRUE(results[1]);
    EXPECT_FALSE(results[2]);
}

// Bad patterns must fail while the template is read, for text line and barcode conditions alike,
// and not later at matching. Anchors, \d and counted repeats are accepted, and so is an empty
// pattern.
TEST(TemplatePatterns, PatternsTheEngineCannotCompileAreRefusedWhenRead)
{
    const struct {
        const char* condition;
        const char* key;
        const char* pattern;
        int code;
    } cases[] = {
        {"TextLineFilteringCondition", "LineStringRegExPattern", "([A-Z", -10033},
        {"TextLineFilteringCondition", "LineStringRegExPattern", "(a)\\1", -10033},  // back-reference
        {"TextLineFilteringCondition", "LineStringRegExPattern", "(?=A)A", -10033},  // look-ahead
        {"BarcodeFilteringCondition", "BarcodeTextRegExPattern", "[z-a]", -10033},
        {"BarcodeFilteringCondition", "BarcodeTextRegExPattern", "^\\d{3}-[A-Z]+$", 0},
        {"TextLineFilteringCondition", "LineStringRegExPattern", "", 0},
    };
    for (const auto& c : cases) {
        // Building the document as a Json::Value leaves the escaping of backslashes in the
        // patterns to the writer. Indexing a missing key or element creates it.
        Json::Value root;
        root["LumivexTemplates"][0]["Name"] = "t";
        root["LumivexTemplates"][0]["ImageROIProcessingNameArray"][0] = "lines";
        root["TargetROIDefOptions"][0]["Name"] = "lines";
        root["TargetROIDefOptions"][0]["TaskSettingNameArray"][0] = "lt";
        root["LabelRecognizerTaskSettingOptions"][0]["Name"] = "lt";
        // A reference into root, so what is set through it is part of the text written below.
        Json::Value& semantic = root["SemanticProcessingOptions"][0];
        semantic["Name"] = "s";
        semantic["ReferenceObjectFilter"]["ReferenceTargetROIDefNameArray"][0] = "lines";
        semantic["ReferenceObjectFilter"][c.condition][c.key] = c.pattern;
        // The temporary string lives until the end of this statement, so the pointer is valid for
        // the whole call to Parse.
        apitest::ParsedSet parsed = Parse(root.toStyledString().c_str());
        EXPECT_EQ(c.code, parsed.code) << c.pattern << ": " << parsed.message;
        // The framework names the outermost failing key.
        if (c.code != 0) {
            EXPECT_EQ("SemanticSetting:ReferenceObjectFilter invalid", parsed.message);
        }
    }
}

}  // namespace
