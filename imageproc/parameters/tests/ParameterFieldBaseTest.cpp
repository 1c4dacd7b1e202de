#include <atomic>
#include <climits>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ParameterTestUtil.h"
#include "falvex/VTHandleError.h"
#include "falvex/VTLX_GrayscaleTransformationModeStruct.h"
#include "falvex/VT_CommonFunc.h"
#include "falvex/VT_ParameterFieldBase.h"

using namespace veltrosan;

namespace {

enum ProbeColour : int { PC_RED = 1, PC_GREEN = 2 };
const char* const kColourNames[] = {"PC_RED", "PC_GREEN"};
const int kColourValues[] = {PC_RED, PC_GREEN};

// One key of every reader kind, so each kind's codes and texts can be seen.
class ProbeParameter : public VT_ParameterFieldBase {
public:
    std::string GetParaName() const override { return "Probe"; }
    void init() override
    {
        VT_ParameterFieldBase::init();
        InitIntMembers({"Count", "Wide"}, {&count, &wide}, {5, INT_MIN + 1}, {10, INT_MAX});
        InitStringMembers({"Label"}, {&label});
        InitStringArrayMembers({"Tags", "Notes"}, {&tags, &notes}, {false, true});
        InitIntArrayMembers({"Pair"}, {&pair}, {{0, 0}}, {{100, 100}});
        InitEnumMemberReader("Colour", &colour, kColourNames, kColourValues, 2);
        initModeArray("Modes", &modes, false);
        RegisterReader("Groups", [this](const Json::Value& object, std::string& errorText) {
            return ReadMutiIntArray(object, "Groups", groups, errorText);
        });
    }
    int checkMembers(std::string& errorText) override
    {
        ++checks;
        if (count == 9) {
            errorText = "nine";
            return EC_PARAMETER_VALUE_INVALID;
        }
        return EC_OK;
    }

    int count = 7;
    int wide = 0;
    std::string label = "start";
    std::vector<std::string> tags = {"t"};
    std::vector<std::string> notes = {"n"};
    std::vector<int> pair = {1, 2};
    ProbeColour colour = PC_RED;
    std::vector<VTLX_GrayscaleTransformationModeStruct> modes = {VTLX_GrayscaleTransformationModeStruct()};
    std::vector<std::vector<int>> groups;
    int checks = 0;

    // The readers' own texts, before the member walk replaces them.
    std::string ReaderText(const std::string& json, const std::string& key)
    {
        RebuildKeyTable();
        std::string errorText;
        (*FindReader(key))(ParseJson(json), errorText);
        return errorText;
    }
};

struct ReadCase {
    const char* json;
    int code;
    const char* text;  // error text left for a failure
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.json; }

class ProbeReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ProbeReadTest, GivesCodeAndText)
{
    const ReadCase& c = GetParam();
    ProbeParameter probe;
    std::string errorText;
    EXPECT_EQ(c.code, probe.ReadJson(ParseJson(c.json), errorText)) << c.json;
    if (c.code != EC_OK) {
        EXPECT_EQ(c.text, errorText) << c.json;
    }
}

INSTANTIATE_TEST_SUITE_P(
    ReaderKinds, ProbeReadTest,
    ::testing::Values(
        ReadCase{R"({"Unknown": 1})", EC_JSON_KEY_INVALID, "Probe:Unknown invalid"},
        // Two unknown keys: the one first in byte order is named.
        ReadCase{R"({"zeta": 1, "Beta": 2})", EC_JSON_KEY_INVALID, "Probe:Beta invalid"},
        ReadCase{R"({"Count": "7"})", EC_JSON_TYPE_INVALID, "Probe:Count invalid"},
        ReadCase{R"({"Count": true})", EC_JSON_TYPE_INVALID, "Probe:Count invalid"},
        ReadCase{R"({"Count": 3.5})", EC_JSON_TYPE_INVALID, "Probe:Count invalid"},
        ReadCase{R"({"Count": 3000000000})", EC_JSON_TYPE_INVALID, "Probe:Count invalid"},
        ReadCase{R"({"Count": 11})", EC_JSON_VALUE_INVALID, "Probe:Count invalid"},
        ReadCase{R"({"Count": 4})", EC_JSON_VALUE_INVALID, "Probe:Count invalid"},
        ReadCase{R"({"Count": -1})", EC_OK, ""},
        ReadCase{R"({"Count": 5.0})", EC_OK, ""},
        ReadCase{R"({"Count": null})", EC_JSON_VALUE_INVALID, "Probe:Count invalid"},
        ReadCase{R"({"Wide": null})", EC_OK, ""},
        ReadCase{R"({"Label": 3})", EC_JSON_TYPE_INVALID, "Probe:Label invalid"},
        ReadCase{R"({"Tags": []})", EC_JSON_VALUE_INVALID, "Probe:Tags invalid"},
        ReadCase{R"({"Tags": ["a", 2]})", EC_JSON_TYPE_INVALID, "Probe:Tags invalid"},
        ReadCase{R"({"Tags": "a"})", EC_JSON_TYPE_INVALID, "Probe:Tags invalid"},
        ReadCase{R"({"Notes": []})", EC_OK, ""},
        ReadCase{R"({"Pair": [1, 2, 3]})", EC_JSON_VALUE_INVALID, "Probe:Pair invalid"},
        ReadCase{R"({"Pair": [1, 101]})", EC_JSON_VALUE_INVALID, "Probe:Pair invalid"},
        ReadCase{R"({"Pair": [1, -1]})", EC_JSON_VALUE_INVALID, "Probe:Pair invalid"},
        ReadCase{R"({"Pair": null})", EC_JSON_VALUE_INVALID, "Probe:Pair invalid"},
        ReadCase{R"({"Pair": [1, "2"]})", EC_JSON_TYPE_INVALID, "Probe:Pair invalid"},
        ReadCase{R"({"Colour": "PC_BLUE"})", EC_JSON_VALUE_INVALID, "Probe:Colour invalid"},
        ReadCase{R"({"Colour": ""})", EC_JSON_VALUE_INVALID, "Probe:Colour invalid"},
        ReadCase{R"({"Colour": null})", EC_JSON_VALUE_INVALID, "Probe:Colour invalid"},
        ReadCase{R"({"Colour": 2})", EC_JSON_TYPE_INVALID, "Probe:Colour invalid"},
        ReadCase{R"({"Modes": []})", EC_JSON_VALUE_INVALID, "Probe:Modes invalid"},
        ReadCase{R"({"Modes": {}})", EC_JSON_TYPE_INVALID, "Probe:Modes invalid"},
        ReadCase{R"({"Modes": [{"Mode": "GTM_NOPE"}]})", EC_JSON_VALUE_INVALID, "Probe:Modes invalid"},
        ReadCase{R"({"Modes": ["GTM_AUTO"]})", EC_JSON_TYPE_INVALID, "Probe:Modes invalid"},
        ReadCase{R"({"Groups": [1]})", EC_JSON_TYPE_INVALID, "Probe:Groups invalid"},
        ReadCase{R"({"Groups": "[1-2000000000]"})", EC_JSON_VALUE_INVALID, "Probe:Groups invalid"},
        ReadCase{R"({"Count": 9})", EC_PARAMETER_VALUE_INVALID, "nine"}));

TEST(ParameterFieldBase, ReaderTexts)
{
    ProbeParameter probe;
    EXPECT_EQ("Probe Count: ReadInt failed", probe.ReaderText(R"({"Count": "x"})", "Count"));
    EXPECT_EQ("Probe Count: : Value out of range;", probe.ReaderText(R"({"Count": 11})", "Count"));
    EXPECT_EQ("Probe Label: ReadString failed", probe.ReaderText(R"({"Label": 1})", "Label"));
    EXPECT_EQ("Probe:Tags[1] inValid", probe.ReaderText(R"({"Tags": ["a", 1]})", "Tags"));
    EXPECT_EQ("Null Probeis invalid", probe.ReaderText(R"({"Tags": []})", "Tags"));
    EXPECT_EQ("Probe Pair: Array format error", probe.ReaderText(R"({"Pair": [1]})", "Pair"));
    EXPECT_EQ("Probe Pair: ReadIntArray failed", probe.ReaderText(R"({"Pair": [1, "2"]})", "Pair"));
    EXPECT_EQ("Probe Colour: : Value out of range;", probe.ReaderText(R"({"Colour": "PC_BLUE"})", "Colour"));
}

TEST(ParameterFieldBase, ReadersStoreWhatTheyRead)
{
    ProbeParameter probe;
    std::string errorText;
    ASSERT_EQ(EC_OK, probe.ReadJson(ParseJson(R"({"Name": "p", "LibraryFileName": "libx", "Count": 5.0,
        "Wide": -7, "Label": null, "Tags": ["a", "b"], "Notes": null, "Pair": [0, 100],
        "Colour": "  pc_Green ", "Modes": [{"Mode": "GTM_INVERTED"}, {}],
        "Groups": "x[1,3-5]y[7][][9"})"),
                                    errorText));
    EXPECT_EQ("p", probe.GetName());
    EXPECT_EQ("libx", probe.GetLibFileName());
    EXPECT_EQ(5, probe.count);
    EXPECT_EQ(-7, probe.wide);
    EXPECT_EQ("", probe.label);  // null clears a text
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), probe.tags);
    EXPECT_TRUE(probe.notes.empty());  // null clears a list that may be empty
    EXPECT_EQ((std::vector<int>{0, 100}), probe.pair);
    EXPECT_EQ(PC_GREEN, probe.colour);
    ASSERT_EQ(2u, probe.modes.size());
    EXPECT_EQ(GTM_INVERTED, probe.modes[0].mode);
    EXPECT_EQ(GTM_AUTO, probe.modes[1].mode);
    // An unclosed group ends the text; an empty group adds nothing.
    EXPECT_EQ((std::vector<std::vector<int>>{{1, 3, 4, 5}, {7}}), probe.groups);
    EXPECT_EQ(1, probe.checks);
}

TEST(ParameterFieldBase, MinusOneIsStoredWhateverTheBounds)
{
    ProbeParameter probe;
    std::string errorText;
    ASSERT_EQ(EC_OK, probe.ReadJson(ParseJson(R"({"Count": -1})"), errorText));
    EXPECT_EQ(-1, probe.count);
    EXPECT_EQ(12, VT_ParameterFieldBase::ValueOrDefault(-1, 12));
    EXPECT_EQ(0, VT_ParameterFieldBase::ValueOrDefault(0, 12));
}

TEST(ParameterFieldBase, FailedReadKeepsEarlierMembersAndEmptyListOldValue)
{
    ProbeParameter probe;
    std::string errorText;
    EXPECT_EQ(EC_JSON_VALUE_INVALID, probe.ReadJson(ParseJson(R"({"Count": 6, "Tags": []})"), errorText));
    EXPECT_EQ(6, probe.count);
    EXPECT_EQ(std::vector<std::string>{"t"}, probe.tags);
}

TEST(ParameterFieldBase, NonObjectValues)
{
    ProbeParameter probe;
    std::string errorText = "earlier";
    EXPECT_EQ(EC_JSON_TYPE_INVALID, probe.ReadJson(Json::Value("text"), errorText));
    EXPECT_EQ("Probe:earlier", errorText);
    errorText.clear();
    EXPECT_EQ(EC_JSON_TYPE_INVALID, probe.ReadJson(Json::Value(3), errorText));
    EXPECT_EQ("Probe", errorText);

    // Null reads nothing but still validates.
    ProbeParameter nine;
    nine.count = 9;
    EXPECT_EQ(EC_PARAMETER_VALUE_INVALID, nine.ReadJson(Json::Value(), errorText));
    EXPECT_EQ(1, nine.checks);
    EXPECT_EQ(7, probe.count);
}

TEST(ParameterFieldBase, SkipKeysAreNotRead)
{
    ProbeParameter probe;
    std::string errorText;
    EXPECT_EQ(EC_OK, probe.ReadJson(ParseJson(R"({"Unknown": 1, "Count": 6})"), errorText, {"Unknown"}));
    EXPECT_EQ(6, probe.count);
}

TEST(ParameterFieldBase, CopyKeepsTextsAndReadsIntoItsOwnMembers)
{
    ProbeParameter source;
    std::string errorText;
    ASSERT_EQ(EC_OK, source.ReadJson(ParseJson(R"({"Name": "a", "Count": 6})"), errorText));
    source.SetHashValueText("BKDR_1");
    ProbeParameter copy(source);
    EXPECT_EQ("a", copy.GetName());
    EXPECT_EQ("BKDR_1", copy.GetHashValueText());
    ASSERT_EQ(EC_OK, copy.ReadJson(ParseJson(R"({"Count": 8})"), errorText));
    EXPECT_EQ(8, copy.count);
    EXPECT_EQ(6, source.count);
}

TEST(ParameterFieldBase, HashValueTextIsFilledOnce)
{
    ProbeParameter probe;
    int calls = 0;
    auto make = [&calls] {
        ++calls;
        return std::string("BKDR_42");
    };
    EXPECT_EQ("BKDR_42", probe.FillHashValueText(make));
    EXPECT_EQ("BKDR_42", probe.FillHashValueText(make));
    EXPECT_EQ(1, calls);
    std::string errorText;
    ASSERT_EQ(EC_OK, probe.ReadJson(ParseJson(R"({"Count": 6})"), errorText));
    EXPECT_EQ("BKDR_42", probe.GetHashValueText());  // reading leaves it
}

TEST(ParameterFieldBase, HashValueTextIsFilledOnceAcrossThreads)
{
    ProbeParameter probe;
    std::atomic<int> calls{0};
    std::vector<std::string> seen(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] {
            seen[i] = probe.FillHashValueText([&calls, i] {
                ++calls;
                return "BKDR_" + std::to_string(i);
            });
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(1, calls.load());
    for (const std::string& text : seen)
        EXPECT_EQ(probe.GetHashValueText(), text);
}

TEST(ParameterFieldBase, Writers)
{
    ProbeParameter probe;
    probe.SetName("w");
    Json::Value json = probe.GenerateJson(false);
    EXPECT_EQ(1u, json.size());
    EXPECT_EQ("w", json["Name"].asString());

    EXPECT_TRUE(VT_ParameterFieldBase::GenerateJson<int>({}, false).isNull());
    EXPECT_TRUE(VT_ParameterFieldBase::GenerateJson<std::string>({}, false).isNull());
    EXPECT_EQ(ParseJson(R"(["a", "b"])"), VT_ParameterFieldBase::GenerateJson<std::string>({"a", "b"}, false));

    Json::Value out(Json::objectValue);
    VT_ParameterFieldBase::AppendArrayJson({"A", "B"}, {{1, 2}, {}}, out);
    EXPECT_EQ(ParseJson(R"([1, 2])"), out["A"]);
    EXPECT_TRUE(out.isMember("B"));
    EXPECT_TRUE(out["B"].isNull());
}

TEST(CommonFunc, ConvertStringToInt)
{
    struct Case {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"", 7},
        {"12", 12},
        {" -34 ", -34},
        {"+5", 5},
        {"12a", VT_CommonFunc::kInvalidNumber},
        {"a", VT_CommonFunc::kInvalidNumber},
        {"2147483647", 2147483647},
        {"-2147483648", INT_MIN},
        {"2147483648", VT_CommonFunc::kInvalidNumber},
        {"1 2", VT_CommonFunc::kInvalidNumber},
        {"   ", VT_CommonFunc::kInvalidNumber},
        // One sign only, and it must touch the digits.
        {"--5", VT_CommonFunc::kInvalidNumber},
        {"- 5", VT_CommonFunc::kInvalidNumber},
        {"+-5", VT_CommonFunc::kInvalidNumber},
        {"-+5", VT_CommonFunc::kInvalidNumber},
        {"-", VT_CommonFunc::kInvalidNumber},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, VT_CommonFunc::ConvertStringToInt(c.text, 7)) << '"' << c.text << '"';
}

TEST(CommonFunc, ParseNumberString)
{
    struct Case {
        const char* text;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"", {}},
        {"3-1,7", {1, 2, 3, 7}},
        {"1,3-5", {1, 3, 4, 5}},
        {"-5,2", {-5, 2}},
        {"2,-5,3", {2, -5, 3}},
        {"2,-5", {2, -5}},
        {"1,,2, ,3", {1, 2, 3}},
        {"2,2", {2, 2}},
        {" 4 - 6 ", {4, 5, 6}},
        {"-3", {-3}},
        {"x", {VT_CommonFunc::kInvalidNumber}},
        {"2147483646-2147483647", {2147483646, 2147483647}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, VT_CommonFunc::ParseNumberStringToIntArray(c.text)) << '"' << c.text << '"';
}

TEST(CommonFunc, ParseNumberStringRefusesTextsOverTheLimit)
{
    std::vector<int> out = {9};
    EXPECT_EQ(EC_JSON_VALUE_INVALID, VT_CommonFunc::ParseNumberStringToIntArray("1-2000000000", out));
    EXPECT_TRUE(out.empty());
    // A range ending at INT_MAX terminates.
    EXPECT_EQ(EC_JSON_VALUE_INVALID, VT_CommonFunc::ParseNumberStringToIntArray("0-2147483647", out));
    // The limit counts the whole text, bounds included.
    EXPECT_EQ(EC_OK, VT_CommonFunc::ParseNumberStringToIntArray("1-65536", out));
    EXPECT_EQ(65536u, out.size());
    EXPECT_EQ(EC_JSON_VALUE_INVALID, VT_CommonFunc::ParseNumberStringToIntArray("1-65536,7", out));
    EXPECT_EQ(EC_JSON_VALUE_INVALID, VT_CommonFunc::ParseNumberStringToIntArray("1-40000,1-40000", out));
    EXPECT_EQ(EC_OK, VT_CommonFunc::ParseNumberStringToIntArray("1-3", out, 3));
    EXPECT_EQ(EC_JSON_VALUE_INVALID, VT_CommonFunc::ParseNumberStringToIntArray("1-3,4", out, 3));
}

TEST(CommonFunc, EnumConversions)
{
    const char* const names[] = {"ONE", "Two", "UNO"};
    const int values[] = {1, 2, 1};
    EXPECT_EQ(2, VT_CommonFunc::ConvertJsonValueToEnum<int>(names, 3, " tWO  ", values, -9));
    EXPECT_EQ(-9, VT_CommonFunc::ConvertJsonValueToEnum<int>(names, 3, "three", values, -9));
    EXPECT_EQ(-9, VT_CommonFunc::ConvertJsonValueToEnum<int>(names, 3, "", values, -9));
    EXPECT_EQ("ONE", VT_CommonFunc::ConvertEnumToJsonValue<int>(1, names, 3, values));
    EXPECT_EQ("ONE", VT_CommonFunc::ConvertEnumToJsonValue<int>(5, names, 3, values));

    const unsigned long long masks[] = {0x1ULL, 0x8000000000000000ULL};
    const char* const maskNames[] = {"LOW", "HIGH"};
    EXPECT_EQ(0x8000000000000000ULL,
              VT_CommonFunc::ConvertJsonValueToEnum<unsigned long long>(maskNames, 2, "high", masks, 0ULL));
    EXPECT_EQ("HIGH", VT_CommonFunc::ConvertEnumToJsonValue<unsigned long long>(0x8000000000000000ULL, maskNames, 2,
                                                                               masks));
}

TEST(HandleError, ComposesSubjectAndDetail)
{
    std::string text;
    EXPECT_EQ(-5, VTHandleError(-5, "K", "detail", text));
    EXPECT_EQ("K:detail", text);
    EXPECT_EQ(-6, VTHandleError(-6, "K", "", text));
    EXPECT_EQ("K", text);
    text = "inner";
    VTHandleError(-7, "Outer", text, text);
    EXPECT_EQ("Outer:inner", text);
}

TEST(NameList, KeepsDistinctNamesInOrder)
{
    std::vector<std::string> names;
    EXPECT_TRUE(addName(names, "b"));
    EXPECT_FALSE(addName(names, "b"));
    addNames(names, {"a", "b", "c", "a"});
    EXPECT_EQ((std::vector<std::string>{"b", "a", "c"}), names);
}

}  // namespace
